#pragma once
// Who else sees the dashboard's ticks: after each refresh the dialog hands the readings,
// the whole satellite table and the units to the installed sink, on its own thread. The
// sink must return at once (copy and hand over); without one the dialog does nothing more.
#include "ui/TickJson.h"

struct DashboardTickView {
    const DashboardTick& tick;
    int screenWidth = 0; // the emulated screen the dialog draws
    int screenHeight = 0;
};

class IDashboardTickSink {
public:
    virtual ~IDashboardTickSink() = default;
    virtual void OnDashboardTick(const DashboardTickView& view) = 0;
};

IDashboardTickSink* CurrentDashboardTickSink();

// Installs a sink for its lifetime and puts the earlier one back.
class ScopedDashboardTickSink {
public:
    explicit ScopedDashboardTickSink(IDashboardTickSink* sink);
    ~ScopedDashboardTickSink();
    ScopedDashboardTickSink(const ScopedDashboardTickSink&) = delete;
    ScopedDashboardTickSink& operator=(const ScopedDashboardTickSink&) = delete;

private:
    IDashboardTickSink* m_previous;
};
