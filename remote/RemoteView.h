#pragma once
// The dashboard served to browsers, read only: the page, the current tick's readings as
// JSON, the same once a tick as Server-Sent Events, and both screens as PNG images drawn
// as the device draws them.
//
// Threads: the dialog's thread only hands each tick over (OnDashboardTick copies it and
// returns); a worker of our own turns ticks into JSON and, when a browser asks for a
// screen that changed, draws it off-screen and encodes it once for every browser; the
// HTTP server's thread answers from what the worker published and never waits on either.
// A browser that reads slowly misses events, never holds anything up.
#include "platform/gdi/GdiObjects.h"
#include "platform/http/HttpServer.h"
#include "core/ServeAddress.h"
#include "ui/DashboardTickSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct RemoteViewOptions {
    ServeAddress listen{"127.0.0.1", 0};
    // Asked of every request when not empty (a ?token= argument or Authorization: Bearer).
    std::string token;
    std::string certificatePem; // with keyPem: HTTPS only
    std::string keyPem;
    unsigned maxConnections = 32;
    std::chrono::seconds requestTimeout{5};
};

class RemoteView : public IDashboardTickSink {
public:
    RemoteView();
    ~RemoteView() override; // stops
    RemoteView(const RemoteView&) = delete;
    RemoteView& operator=(const RemoteView&) = delete;

    bool Start(const RemoteViewOptions& options, std::string* error);
    void Stop();
    std::uint16_t Port() const { return m_server.Port(); }

    // The dialog's thread: copies the tick and returns.
    void OnDashboardTick(const DashboardTickView& view) override;

    // What the server answers to a request (its thread, or a test's).
    HttpReply Handle(const HttpRequest& request);

    enum Screen { SATELLITE_SCREEN = 0, DETAIL_SCREEN = 1, SCREEN_COUNT = 2 };

private:
    struct PendingTick {
        DashboardTick tick;
        int width = 0;
        int height = 0;
        std::int64_t at = 0; // when the dialog handed it over, ms since 1970
    };
    // A screen as browsers get it: drawn when it changed and one asked, then sent whole
    // (compressed) to a browser that shows nothing or an older frame, and as the patch from
    // the frame before to one that shows that.
    struct Frame {
        std::uint64_t version = 0;  // the tick at which the screen last changed
        std::uint64_t rendered = 0; // the version `bitmap` shows
        CBitmap bitmap;             // written by the worker alone
        std::shared_ptr<const std::string> full;  // `bitmap` as PNG, once asked for
        std::shared_ptr<const std::string> patch; // from `patchFrom` to `rendered`
        std::uint64_t patchFrom = 0;
        std::string patchRects;
        bool renderWanted = false;
        bool fullWanted = false;
    };
    class EventStream;

    void Work();
    HttpReply Screen(int screen, const HttpRequest& request);
    bool HostAllowed(const HttpRequest& request) const;
    bool Authorized(const HttpRequest& request) const;

    RemoteViewOptions m_options;
    HttpServer m_server;
    std::thread m_worker;
    bool m_running = false;

    std::mutex m_lock; // guards everything below
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::optional<PendingTick> m_pending;
    std::uint64_t m_sequence = 0;               // ticks published
    std::shared_ptr<const std::string> m_json; // the last one's readings
    Frame m_frames[SCREEN_COUNT];
};

// The page, served at "/".
extern const char REMOTE_PAGE_HTML[];
