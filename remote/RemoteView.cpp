/*
 * Serves the dashboard's readings and screens over HTTP, read only, with the drawing and PNG
 * encoding done on one worker thread. OnDashboardTick leaves the newest tick in m_pending; Work
 * turns it into JSON and version numbers; Handle answers from those, or marks a frame as wanted
 * and returns Later until Work has made it and wakes the server. m_lock guards what the threads
 * share, but the bitmaps are touched by the worker alone, so it can draw and encode with the lock
 * released. Stop ends the worker before the server, because the worker calls into the server.
 */
#include "remote/RemoteView.h"

#include "core/BoundedInteger.h"
#include "platform/gdi/PngFile.h"
#include "remote/FramePatch.h"
#include "remote/ServeToken.h"
#include "ui/DashboardSnapshot.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Every reply: nothing cached (a position is personal), nothing sniffed, no referrer.
void AddCommonHeaders(HttpReply& reply)
{
    reply.headers.emplace_back("Cache-Control", "no-store");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    reply.headers.emplace_back("X-Frame-Options", "DENY");
}

// The page loads nothing from elsewhere and is shown in no frame.
constexpr char PAGE_POLICY[] = "default-src 'none'; img-src 'self'; connect-src 'self'; style-src 'unsafe-inline'; "
                               "script-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The host part of a Host header: "[::1]:80" -> "::1", "localhost:80" -> "localhost".
std::string HostName(const std::string& header)
{
    if (!header.empty() && header.front() == '[') {
        // An unclosed bracket gives an empty name: "[::1" -> "".
        const std::size_t close = header.find(']');
        return close == std::string::npos ? std::string() : header.substr(1, close - 1);
    }
    return header.substr(0, header.find(':'));
}

// The tick's JSON with what the page needs around it: its number and wall-clock time
// (milliseconds since 1970), when each screen last changed, and the screens' size.
std::string EventJson(std::uint64_t sequence, std::int64_t at, const std::uint64_t versions[], int width, int height,
                      const DashboardTick& tick)
{
    // The readings are a JSON object of their own. Dropping its opening brace lets its members,
    // and its closing brace, finish the object begun here: {"a":1} is appended as "a":1}.
    const std::string readings = FormatTickJson(tick);
    return "{\"tick\":" + std::to_string(sequence) + ",\"at\":" + std::to_string(at) + ",\"frames\":{\"satellite\":" + std::to_string(versions[0]) +
           ",\"detail\":" + std::to_string(versions[1]) + "},\"screen\":{\"width\":" + std::to_string(width) +
           ",\"height\":" + std::to_string(height) + "}," + readings.substr(1);
}

} // namespace

// Each open /events: the greeting, then the latest tick whenever there is a newer one.
class RemoteView::EventStream : public HttpStream {
public:
    explicit EventStream(RemoteView* view) : m_view(view) {}

    Next Read(std::string* piece) override
    {
        if (!m_greeted) {
            m_greeted = true;
            *piece = "retry: 2000\n\n"; // a reconnecting browser waits 2 s
            return Next::Data;
        }
        std::lock_guard<std::mutex> hold(m_view->m_lock);
        // Tested before anything is sent, so a stream ends at shutdown even when a newer tick is
        // there.
        if (m_view->m_stopping)
            return Next::End;
        if (m_view->m_sequence == m_sent || !m_view->m_json)
            return Next::Wait;
        // Ticks that came between two reads are skipped: after tick 4, with m_sequence at 7, only
        // 7 goes out.
        m_sent = m_view->m_sequence;
        *piece = "data: " + *m_view->m_json + "\n\n";
        return Next::Data;
    }

private:
    // Borrowed, not owned: the view has to outlive its streams.
    RemoteView* m_view;
    bool m_greeted = false;
    std::uint64_t m_sent = 0;
};

RemoteView::RemoteView() = default;

// Destroying a std::thread that is still joinable ends the program, so the worker is joined here
// if nobody called Stop.
RemoteView::~RemoteView() { Stop(); }

bool RemoteView::Start(const RemoteViewOptions& options, std::string* error)
{
    if (m_running) {
        *error = "the remote view is already running";
        return false;
    }
    // Stored before the server starts, since HostAllowed and Authorized read the token without the
    // lock.
    m_options = options;
    HttpServerOptions http;
    http.address = options.listen.address;
    http.port = options.listen.port;
    http.maxConnections = options.maxConnections;
    http.requestTimeout = options.requestTimeout;
    http.certificatePem = options.certificatePem;
    http.keyPem = options.keyPem;
    {
        // Cleared before the first request can arrive: left over from an earlier Stop, the flag
        // would end each new stream at once.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = false;
    }
    // On failure no worker exists and m_running is still false, so Start may be called again.
    if (!m_server.Start(http, [this](const HttpRequest& request) { return Handle(request); }, error))
        return false;
    m_worker = std::thread([this] { Work(); });
    m_running = true;
    return true;
}

void RemoteView::Stop()
{
    // m_running is not under m_lock, so Start and Stop must not run at the same time. A second
    // Stop does nothing.
    if (!m_running)
        return;
    {
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
    m_server.Stop(); // ends the open streams
    m_running = false;
}

void RemoteView::OnDashboardTick(const DashboardTickView& view)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping)
            return;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        // A tick the worker has not taken yet is overwritten, so a slow drawing never builds up a
        // queue. The time is that of arrival here, not of processing.
        m_pending = PendingTick{view.tick, view.screenWidth, view.screenHeight,
                                std::chrono::duration_cast<std::chrono::milliseconds>(now).count()};
    }
    m_wake.notify_all();
}

void RemoteView::Work()
{
    // What the screens were last drawn from, to tell which changed; the worker's own.
    std::optional<PendingTick> current;
    // Each screen's drawing state, and the frame before the current one to draw the next
    // into: the worker's own.
    ScreenComposer composers[SCREEN_COUNT];
    CBitmap spares[SCREEN_COUNT];
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        // A wanted drawing counts only while the frame is out of date, and a wanted full picture
        // only while there is none; otherwise the worker sleeps on.
        m_wake.wait(hold, [this] {
            return m_stopping || m_pending || std::any_of(std::begin(m_frames), std::end(m_frames), [](const Frame& f) {
                       return (f.renderWanted && f.rendered != f.version) || (f.fullWanted && !f.full);
                   });
        });
        if (m_stopping)
            return;
        if (m_pending) {
            PendingTick next = std::move(*m_pending);
            m_pending.reset();
            // The first tick counts as a resize, which gives both screens their first version.
            const bool resized = !current || current->width != next.width || current->height != next.height;
            // Of the readings the Satellite view draws only the status line.
            const bool skyChanged = resized || current->tick.satellites != next.tick.satellites ||
                                    current->tick.readings.status != next.tick.readings.status;
            const bool detailChanged = resized || current->tick.units != next.tick.units ||
                                       !SameReadings(current->tick.readings, next.tick.readings);
            // A screen's version is the number of the tick that last changed it. If tick 8 changes
            // only the detail view, the versions become, say, 5 and 8. Only this thread writes
            // m_sequence, so the number still holds after the unlocked stretch below.
            const std::uint64_t sequence = m_sequence + 1;
            std::uint64_t versions[SCREEN_COUNT] = {skyChanged ? sequence : m_frames[SATELLITE_SCREEN].version,
                                                    detailChanged ? sequence : m_frames[DETAIL_SCREEN].version};
            hold.unlock();
            auto json = std::make_shared<const std::string>(
                EventJson(sequence, next.at, versions, next.width, next.height, next.tick));
            current = std::move(next);
            // Number, JSON and versions change under one hold of the lock, so a request never sees
            // a new number with old readings.
            hold.lock();
            m_sequence = sequence;
            m_json = std::move(json);
            for (int s = 0; s < SCREEN_COUNT; ++s)
                m_frames[s].version = versions[s];
        }
        for (int s = 0; s < SCREEN_COUNT; ++s) {
            Frame& frame = m_frames[s];
            if (frame.renderWanted && frame.rendered != frame.version && current) {
                const std::uint64_t version = frame.version;
                // Requests can go on reading the previous patch and full picture while this draws;
                // of the frame they change only the wanted flags.
                hold.unlock();
                CBitmap drawn = std::move(spares[s]);
                CBitmap stacked;
                std::string rects, patch;
                const bool ok = composers[s].Compose(s == SATELLITE_SCREEN ? DashboardScreen::Satellite
                                                                            : DashboardScreen::Detail,
                                                     current->width, current->height, current->tick.readings,
                                                     current->tick.satellites, current->tick.units, drawn);
                // Stored, not compressed: a patch costs about a copy and is a part of the frame.
                const bool patched = ok && frame.rendered != 0 && MakePatch(frame.bitmap, drawn, &stacked, &rects) &&
                                     EncodePng(stacked, &patch, nullptr, 0);
                hold.lock();
                // Cleared even when drawing failed, or the wait would return at once and the
                // worker would retry without pause. A later request sets it again.
                frame.renderWanted = false;
                if (ok) {
                    frame.patch = patched ? std::make_shared<const std::string>(std::move(patch)) : nullptr;
                    // The patch leads from exactly this version to the new one; 0 means there is
                    // none.
                    frame.patchFrom = patched ? frame.rendered : 0;
                    frame.patchRects = patched ? rects : std::string();
                    // The old bitmap must move out before the new one moves in. The two take
                    // turns, so drawing can reuse the older one.
                    spares[s] = std::move(frame.bitmap);
                    frame.bitmap = std::move(drawn);
                    frame.rendered = version;
                    // This PNG showed the previous frame. The new one is encoded only if someone
                    // asks for it.
                    frame.full.reset();
                }
            }
            if (frame.fullWanted && !frame.full && frame.rendered != 0) {
                hold.unlock();
                std::string png;
                const bool ok = EncodePng(frame.bitmap, &png, nullptr, 1);
                hold.lock();
                // Cleared on failure too, for the same reason as renderWanted.
                frame.fullWanted = false;
                if (ok)
                    frame.full = std::make_shared<const std::string>(std::move(png));
            }
        }
        // Released first, because the streams and Screen take this lock themselves. Work that
        // arrives meanwhile is not lost: the wait tests its condition before sleeping.
        hold.unlock();
        m_server.Wake(); // the streams and the screens waiting for this
        hold.lock();
    }
}

bool RemoteView::HostAllowed(const HttpRequest& request) const
{
    // Without a token only this machine is served, and only under its own names: a page
    // elsewhere that points a name of its own at 127.0.0.1 is refused.
    if (!m_options.token.empty())
        return true;
    const std::optional<std::string> host = request.Header("Host");
    if (!host)
        return true; // HTTP/1.0
    // Case and port do not count: "LOCALHOST:8080" is compared as "localhost".
    const std::string name = Lower(HostName(*host));
    return name == "localhost" || IsLoopbackAddress(name);
}

bool RemoteView::Authorized(const HttpRequest& request) const
{
    if (m_options.token.empty())
        return true;
    // The token may come in the query or in the header; a wrong one in one place does not cancel a
    // right one in the other.
    bool match = false;
    if (const std::optional<std::string> given = request.Query("token"))
        match = SameToken(*given, m_options.token);
    if (const std::optional<std::string> header = request.Header("Authorization")) {
        constexpr char BEARER[] = "bearer ";
        const std::size_t n = std::strlen(BEARER);
        // The scheme matches in any case, and at least one character must follow it. The token
        // itself is compared as given.
        if (header->size() > n && Lower(header->substr(0, n)) == BEARER)
            match = SameToken(header->substr(n), m_options.token) || match;
    }
    return match;
}

HttpReply RemoteView::Screen(int screen, const HttpRequest& request)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Versions start with the first tick, so until then there is nothing to draw or wait for.
    if (m_sequence == 0) {
        HttpReply reply = HttpReply::Text(503, "no tick yet\n");
        reply.headers.emplace_back("Retry-After", "1");
        return reply;
    }
    Frame& frame = m_frames[screen];
    // A browser that asks for the frame of tick v takes that one or a later one; one that
    // says which it shows (from) may get only what changed since.
    std::uint64_t wanted = frame.version;
    // A number out of range falls back to the newest version. With version 8 and 6 drawn, v=5 is
    // served frame 6, while v=9 waits for 8.
    if (const std::optional<std::string> v = request.Query("v"))
        if (const std::optional<std::uint64_t> asked = ParseBoundedInteger(*v, 1, frame.version))
            wanted = *asked;
    std::uint64_t from = 0;
    // 0 stands for "shows nothing yet": a missing, unreadable or zero value gets the full picture.
    if (const std::optional<std::string> f = request.Query("from"))
        from = ParseBoundedInteger(*f, 1, UINT64_MAX).value_or(0);
    if (frame.rendered != 0 && frame.rendered >= wanted) {
        HttpReply reply;
        reply.contentType = "image/png";
        // Names the frame really sent, which may be later than the one asked for.
        reply.headers.emplace_back("X-Kelvane-Frame", std::to_string(frame.rendered));
        // Only the last step is kept. With a patch from 5 to 8, from=5 gets it, but from=4 gets
        // the full picture.
        if (from != 0 && frame.patch && frame.patchFrom == from) {
            reply.body = *frame.patch;
            reply.headers.emplace_back("X-Kelvane-Patch", frame.patchRects);
            return reply;
        }
        if (frame.full) {
            reply.body = *frame.full;
            return reply;
        }
        // Drawn but not encoded. A first full picture therefore takes two rounds of the worker:
        // one to draw, one to encode when the request is tried again.
        frame.fullWanted = true;
    } else {
        frame.renderWanted = true;
    }
    hold.unlock();
    m_wake.notify_all();
    return HttpReply::Later();
}

// The order of the tests matters: host, then token, then method, then path, so a caller without
// the token gets the same 401 whether or not a path exists.
HttpReply RemoteView::Handle(const HttpRequest& request)
{
    HttpReply reply;
    if (!HostAllowed(request)) {
        reply = HttpReply::Text(403, "this server answers to localhost and 127.0.0.1 only\n");
    } else if (!Authorized(request)) {
        reply = HttpReply::Text(401, "a token is needed: open the address kelvane printed when it made it\n");
        reply.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"kelvane\"");
    } else if (request.method != "GET" && request.method != "HEAD") {
        reply = HttpReply::Text(405, "read only: GET and HEAD\n");
        reply.headers.emplace_back("Allow", "GET, HEAD");
    } else if (request.path == "/") {
        reply = HttpReply::Text(200, REMOTE_PAGE_HTML, "text/html; charset=utf-8");
        reply.headers.emplace_back("Content-Security-Policy", PAGE_POLICY);
    } else if (request.path == "/readings") {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_json) {
            reply = HttpReply::Text(200, *m_json + "\n", "application/json");
        } else {
            reply = HttpReply::Text(503, "no tick yet\n");
            reply.headers.emplace_back("Retry-After", "1");
        }
    } else if (request.path == "/events") {
        reply.contentType = "text/event-stream";
        // HEAD gets the headers alone; no stream is opened for it.
        if (request.method == "GET") {
            reply.kind = HttpReply::Kind::Stream;
            reply.stream = std::make_unique<EventStream>(this);
        }
        // Asks a buffering proxy in between to pass each event on as it comes.
        reply.headers.emplace_back("X-Accel-Buffering", "no");
    } else if (request.path == "/screen/satellite.png") {
        reply = Screen(SATELLITE_SCREEN, request);
    } else if (request.path == "/screen/detail.png") {
        reply = Screen(DETAIL_SCREEN, request);
    } else {
        reply = HttpReply::Text(404, "not found\n");
    }
    // Later is no answer yet, so it gets no headers; errors do get them.
    if (reply.kind != HttpReply::Kind::Later)
        AddCommonHeaders(reply);
    return reply;
}
