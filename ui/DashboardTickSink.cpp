/*
 * Keeps the current sink, null for none, in one pointer that nested scopes replace and put back.
 */
#include "ui/DashboardTickSink.h"

namespace {

IDashboardTickSink* g_sink = nullptr;

} // namespace

IDashboardTickSink* CurrentDashboardTickSink() { return g_sink; }

ScopedDashboardTickSink::ScopedDashboardTickSink(IDashboardTickSink* sink) : m_previous(g_sink) { g_sink = sink; }

ScopedDashboardTickSink::~ScopedDashboardTickSink() { g_sink = m_previous; }
