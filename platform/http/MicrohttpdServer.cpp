// The HTTP server over libmicrohttpd, in the kelvane-http module.
#include "platform/http/MicrohttpdServer.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The listen queue: a burst of connections reaches accept(), where the limit refuses the
// excess at once.
constexpr int LISTEN_BACKLOG = 512;

// What libmicrohttpd itself may hold per connection: room for a request at the limit,
// the reply's headers and its buffers. A request past it gets libmicrohttpd's own 431.
std::size_t ConnectionMemory(std::size_t maxRequestBytes)
{
    // A limit of 8192 bytes gives 16384 either way; one of 20000 gives 40000. The doubling leaves
    // space for the reply beside a request that fills its limit.
    return std::max<std::size_t>(16 * 1024, 2 * maxRequestBytes);
}

// One open connection, made and freed by OnConnection. libmicrohttpd carries it as the socket
// context, where RecordOf finds it, and Impl::connections lists it too, so CloseLateRequests can
// walk them all.
struct ConnectionRecord {
    // Borrowed from libmicrohttpd, which closes it. This code only shuts it down; -1 when it could
    // not be learnt, and such a record has no deadline enforced.
    int fd = -1;
    // Counts only while awaitingRequest is true, so a slow handler or a long stream is not cut off
    // by it.
    Clock::time_point deadline;
    bool awaitingRequest = true; // no whole request has arrived since the last reply
    // Set once the socket has been shut down. The record stays listed until libmicrohttpd closes
    // the connection, and its past deadline must not make poll() return at once meanwhile.
    bool shut = false;
};

// Holds nothing: its address is the non-null mark by which OnRequest tells the first call for a
// request from later ones.
struct RequestState {};

// The server's state and its libmicrohttpd callbacks. One thread in Run polls the listening
// socket, the daemon's epoll descriptor and wakeFd. AcceptAll hands sockets to the daemon, MHD_run
// calls OnRequest, and the handler's reply goes to Queue. A reply or stream that is not ready
// suspends its connection until Wake, after which it is asked again.
struct Impl {
    HttpServerOptions options;
    HttpHandler handler;
    // Has no thread of its own: it advances only when Run calls MHD_run.
    MHD_Daemon* daemon = nullptr;
    int listenFd = -1;
    // An eventfd, atomic because Wake reads it from other threads while Start and Stop replace it;
    // -1 when there is none.
    std::atomic<int> wakeFd{-1};
    std::uint16_t port = 0;
    std::thread thread;
    // Written by Start and Stop, read by the server's thread: it ends Run's loop, turns new
    // requests into 503 and ends streams.
    std::atomic<bool> stopping{false};
    // Neither Start nor Stop takes a lock around this, so the two must not run at the same time.
    bool started = false;

    // The server's thread alone touches these.
    std::set<ConnectionRecord*> connections;
    // Connections waiting for a Wake, each suspended in libmicrohttpd and listed here once by
    // Suspend.
    std::vector<MHD_Connection*> suspended;

    // Feeds one streamed reply to libmicrohttpd. The response owns it from creation on and frees
    // it through FreeStream.
    struct StreamReader {
        Impl* impl = nullptr;
        MHD_Connection* connection = nullptr;
        std::unique_ptr<HttpStream> stream;
        // The piece last read from the stream; `sent` counts how much of it has gone out. A new
        // piece is read only once the two are equal.
        std::string pending;
        std::size_t sent = 0;
    };

    // Null when libmicrohttpd has no socket context for the connection, so callers check before
    // use.
    static ConnectionRecord* RecordOf(MHD_Connection* connection)
    {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<ConnectionRecord*>(info->socket_context) : nullptr;
    }

    // The two steps belong together: a suspended connection missing from the list would never be
    // resumed.
    void Suspend(MHD_Connection* connection)
    {
        MHD_suspend_connection(connection);
        suspended.push_back(connection);
    }

    void ResumeAll()
    {
        // Wake does not say which connection has news, so all are resumed, and those still without
        // anything suspend again. The list is emptied first so that those go into a fresh one.
        std::vector<MHD_Connection*> waiting;
        waiting.swap(suspended);
        for (MHD_Connection* connection : waiting)
            MHD_resume_connection(connection);
    }

    // Called by libmicrohttpd as a connection opens and closes. The record lives exactly between
    // the two calls.
    static void OnConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code)
    {
        Impl* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* record = new ConnectionRecord;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            record->fd = info ? info->connect_fd : -1;
            // The clock starts at the connection, not at its first byte, so a client that connects
            // and sends nothing is dropped too.
            record->deadline = Clock::now() + self->options.requestTimeout;
            *socketContext = record;
            self->connections.insert(record);
        } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            auto* record = static_cast<ConnectionRecord*>(*socketContext);
            // Out of the set before it is freed, or CloseLateRequests would follow a dangling
            // pointer.
            self->connections.erase(record);
            delete record;
            *socketContext = nullptr;
        }
    }

    // Called when a request is over, whether its reply went out or the connection broke off. The
    // mark is cleared so the next request on the connection is seen as a new one.
    static void OnCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                            MHD_RequestTerminationCode)
    {
        Impl* self = static_cast<Impl*>(cls);
        delete static_cast<RequestState*>(*requestContext);
        *requestContext = nullptr;
        // A kept-alive connection has the same time again for its next request.
        if (ConnectionRecord* record = RecordOf(connection)) {
            record->awaitingRequest = true;
            record->deadline = Clock::now() + self->options.requestTimeout;
        }
    }

    // %XX decoded as usual, except %00: a path or argument never holds a NUL that would
    // cut it short ("/readings%00x" is not "/readings").
    static std::size_t Unescape(void*, MHD_Connection*, char* text)
    {
        // The digit's value, or -1 for any other character.
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        char* out = text;
        // Decoding in place works because the output never grows past the input: "/a%20b" becomes
        // "/a b", and 4 is returned.
        for (const char* in = text; *in; ++in) {
            // Testing in[1] and in[2] first keeps a trailing "%" or "%4" from reading past the
            // end; such text is copied as it stands. The OR of the two digits is zero only for
            // %00, which therefore stays three plain characters.
            if (in[0] == '%' && in[1] && in[2] && hex(in[1]) >= 0 && hex(in[2]) >= 0 &&
                (hex(in[1]) | hex(in[2])) != 0) {
                *out++ = static_cast<char>(hex(in[1]) * 16 + hex(in[2]));
                in += 2;
            } else {
                *out++ = *in;
            }
        }
        *out = '\0';
        return static_cast<std::size_t>(out - text);
    }

    // Appends one header or query argument, in the order libmicrohttpd reports them, repeats
    // included. A query argument without "=" has a null value, stored as empty. MHD_YES asks for
    // the next pair.
    static MHD_Result CollectPair(void* cls, MHD_ValueKind, const char* key, const char* value)
    {
        auto* pairs = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
        pairs->emplace_back(key ? key : "", value ? value : "");
        return MHD_YES;
    }

    // Called by libmicrohttpd whenever it can send more of a stream. The position argument is not
    // needed, since `sent` keeps the place.
    static ssize_t ReadStream(void* cls, std::uint64_t, char* buffer, std::size_t max)
    {
        auto* reader = static_cast<StreamReader*>(cls);
        if (reader->sent == reader->pending.size()) {
            // Tested only when the last piece is used up, so a stop still lets a piece already
            // read go out whole.
            if (reader->impl->stopping)
                return MHD_CONTENT_READER_END_OF_STREAM;
            reader->pending.clear();
            reader->sent = 0;
            switch (reader->stream->Read(&reader->pending)) {
            case HttpStream::Next::End:
                return MHD_CONTENT_READER_END_OF_STREAM;
            case HttpStream::Next::Wait:
                // Whatever Read appended before answering Wait is dropped, so the emptiness test
                // below suspends the connection.
                reader->pending.clear();
                break;
            case HttpStream::Next::Data:
                break;
            }
            // Data with nothing in it is treated like Wait.
            if (reader->pending.empty()) {
                // Returning nothing without suspending would have the thread spin.
                reader->impl->Suspend(reader->connection);
                return 0;
            }
        }
        // A piece may be larger than the buffer: 10000 bytes with a max of 4096 go out as 4096,
        // 4096 and 1808 over three calls.
        const std::size_t n = std::min(max, reader->pending.size() - reader->sent);
        std::memcpy(buffer, reader->pending.data() + reader->sent, n);
        reader->sent += n;
        return static_cast<ssize_t>(n);
    }

    // Runs when the response's last reference goes, so the HttpStream is destroyed both after its
    // end and when the client leaves early.
    static void FreeStream(void* cls) { delete static_cast<StreamReader*>(cls); }

    // Turns a reply into a libmicrohttpd response and queues it. MHD_NO, returned through
    // OnRequest, makes libmicrohttpd close the connection.
    MHD_Result Queue(MHD_Connection* connection, HttpReply& reply)
    {
        MHD_Response* response = nullptr;
        if (reply.kind == HttpReply::Kind::Stream && reply.stream) {
            auto* reader = new StreamReader;
            reader->impl = this;
            reader->connection = connection;
            reader->stream = std::move(reply.stream);
            // The length is not known beforehand, so an HTTP/1.1 client gets the body in chunks,
            // and reading goes on until ReadStream reports the end.
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, ReadStream, reader, FreeStream);
            // Without a response nothing will call FreeStream, so the reader is still ours to
            // free.
            if (!response) {
                delete reader;
                return MHD_NO;
            }
        } else {
            // Copied because the reply is a local of OnRequest and is gone before the body has
            // been sent.
            response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
            if (!response)
                return MHD_NO;
        }
        if (!reply.contentType.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
        for (const auto& [name, value] : reply.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
        // Gives up only our reference; a queued response lives on until it has been sent.
        MHD_destroy_response(response);
        return queued;
    }

    // The daemon's request callback. It gathers the request, checks its size, asks the handler and
    // queues the answer. After a Later reply it runs again from the top once the connection is
    // resumed, so the handler may see the same request several times.
    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char*, std::size_t*, void** requestContext)
    {
        Impl* self = static_cast<Impl*>(cls);
        // First call for this request: its headers are complete, so the deadline stops counting
        // until OnCompleted sets a new one.
        if (*requestContext == nullptr) {
            *requestContext = new RequestState;
            if (ConnectionRecord* record = RecordOf(connection))
                record->awaitingRequest = false;
        }
        HttpRequest request;
        request.method = method ? method : "";
        request.path = url ? url : "";
        MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectPair, &request.headers);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectPair, &request.query);
        // The request line: method, target, version and their separators.
        request.size = request.method.size() + request.path.size() + (version ? std::strlen(version) : 0) + 4;
        // Two more per argument for its "=" and its "?" or "&", four per header for ": " and the
        // line end. "GET /a?b=1 HTTP/1.1" counts 3 + 2 + 8 + 4, then 1 + 1 + 2, so 21. Arguments
        // are counted as decoded.
        for (const auto& [key, value] : request.query)
            request.size += key.size() + value.size() + 2;
        for (const auto& [key, value] : request.headers)
            request.size += key.size() + value.size() + 4;

        HttpReply reply;
        // Checked before the handler, so no Later reply can suspend a connection once the server
        // is stopping.
        if (self->stopping)
            reply = HttpReply::Text(503, "stopping\n");
        else if (request.size > self->options.maxRequestBytes)
            reply = HttpReply::Text(431, "request header fields too large\n");
        else
            reply = self->handler(request);
        // MHD_YES with nothing queued is allowed here because the connection is suspended.
        if (reply.kind == HttpReply::Kind::Later) {
            self->Suspend(connection);
            return MHD_YES;
        }
        return self->Queue(connection, reply);
    }

    void AcceptAll()
    {
        // Takes everything waiting in one go; the non-blocking listening socket ends the loop with
        // EAGAIN.
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // A signal, or a client that gave up while queued, says nothing about the
                // connections behind it.
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return; // EAGAIN, or out of descriptors: the rest wait in the queue
            }
            // The set grows inside MHD_add_connection, through OnConnection, so each turn of the
            // loop compares with a current count.
            if (connections.size() >= options.maxConnections) {
                ::close(fd); // refused at once, not left waiting
                continue;
            }
            // On failure libmicrohttpd closes the socket itself.
            MHD_add_connection(daemon, fd, reinterpret_cast<sockaddr*>(&address), length);
        }
    }

    // Requests that did not arrive whole in time: shut, so libmicrohttpd reads their end.
    Clock::time_point CloseLateRequests()
    {
        const auto now = Clock::now();
        // Stays at max when no connection has a deadline, which Run reads as no limit on its wait.
        Clock::time_point next = Clock::time_point::max();
        for (ConnectionRecord* record : connections) {
            if (!record->awaitingRequest || record->shut || record->fd < 0)
                continue;
            if (record->deadline <= now) {
                ::shutdown(record->fd, SHUT_RDWR);
                record->shut = true;
            } else {
                next = std::min(next, record->deadline);
            }
        }
        return next;
    }

    // The server's thread. Each pass works out how long it may sleep, waits, resumes, accepts and
    // then lets libmicrohttpd work.
    void Run()
    {
        const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
        const int epollFd = info ? info->epoll_fd : -1;
        while (!stopping) {
            // -1 waits without limit; it remains only if neither libmicrohttpd nor a request
            // deadline asks for less.
            int timeout = -1;
            MHD_UNSIGNED_LONG_LONG mhdTimeout = 0;
            // Capped at a minute so the value fits poll()'s int; waking early only costs another
            // pass.
            if (MHD_get_timeout(daemon, &mhdTimeout) == MHD_YES)
                timeout = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(mhdTimeout, 60000));
            const Clock::time_point next = CloseLateRequests();
            if (next != Clock::time_point::max()) {
                // Rounded up: with 0.4 ms left, rounding down would give 0 and spin until the
                // deadline passed.
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
                const int until = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
                timeout = timeout < 0 ? until : std::min(timeout, until);
            }
            pollfd fds[3] = {{listenFd, POLLIN, 0}, {epollFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int ready = ::poll(fds, 3, timeout);
            // A signal is harmless and the pass goes on; any other failure ends the loop.
            if (ready < 0 && errno != EINTR)
                break;
            // One read resets the eventfd's counter, so several Wakes since the last pass cost one
            // ResumeAll. It comes before MHD_run so that the resumed connections are served in
            // this same pass.
            if (fds[2].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
                ResumeAll();
            }
            if (fds[0].revents & POLLIN)
                AcceptAll();
            // Run on every pass, even with no descriptor ready, because libmicrohttpd's own
            // timeouts are handled here too.
            MHD_run(daemon);
        }
        // libmicrohttpd must not be stopped with connections suspended.
        ResumeAll();
        // Lets resumed connections see `stopping` and finish. If the loop ended on a poll() error
        // instead, they may suspend again here, hence the second ResumeAll.
        MHD_run(daemon);
        ResumeAll();
    }
};

bool TlsSupported() { return MHD_is_feature_supported(MHD_FEATURE_TLS) == MHD_YES; }

// Returns a listening socket the caller must close, or -1 with the reason in *error. Names are not
// looked up, so "localhost" is refused.
int ListenOn(const std::string& address, std::uint16_t port, std::uint16_t* bound, std::string* error)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        family = AF_INET6;
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        *error = "'" + address + "' is not a numeric IPv4 or IPv6 address";
        return -1;
    }
    // Non-blocking because AcceptAll calls accept until nothing is left; a blocking socket would
    // hang the server's thread there.
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return -1;
    }
    // Lets a restarted server bind its port again while old connections linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (family == AF_INET6) {
        // "::" takes IPv4 as well; any other IPv6 address only itself.
        const int v6only = IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr) ? 0 : 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, LISTEN_BACKLOG) != 0) {
        *error = "cannot listen on " + (family == AF_INET6 ? "[" + address + "]" : address) + ":" +
                 std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Port 0 lets the kernel choose, so the real port is read back for Port() to report.
    sockaddr_storage actual{};
    socklen_t actualLength = sizeof actual;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&actual), &actualLength);
    *bound = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&actual)->sin6_port
                                      : reinterpret_cast<sockaddr_in*>(&actual)->sin_port);
    return fd;
}

// The server itself, as the module hands it out.
class MicrohttpdServer final : public HttpServerEngine {
public:
    ~MicrohttpdServer() override { Stop(); }
    bool Start(const HttpServerOptions& options, HttpHandler handler, std::string* error) override;
    void Stop() override;
    std::uint16_t Port() const override { return m_impl.port; }
    void Wake() override;

private:
    Impl m_impl;
};

// Every check and resource comes before the thread starts, so a failure leaves nothing running and
// Start can be tried again.
bool MicrohttpdServer::Start(const HttpServerOptions& options, HttpHandler handler, std::string* error)
{
    Impl& impl = m_impl;
    if (impl.started) {
        *error = "the server is already running";
        return false;
    }
    // Either one of the two asks for TLS. Half a pair is an error rather than a silent fall back
    // to plain HTTP.
    const bool tls = !options.certificatePem.empty() || !options.keyPem.empty();
    if (tls && (options.certificatePem.empty() || options.keyPem.empty())) {
        *error = "TLS needs both a certificate and its key";
        return false;
    }
    if (tls && !TlsSupported()) {
        *error = "this libmicrohttpd has no TLS support";
        return false;
    }
    // Copied before the daemon is made, since the TLS items below point into these strings and the
    // callbacks read the limits from here.
    impl.options = options;
    impl.handler = std::move(handler);
    impl.listenFd = ListenOn(options.address, options.port, &impl.port, error);
    if (impl.listenFd < 0)
        return false;
    impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

    // No thread flag is given, so Run drives the daemon. It gets no listening socket either:
    // AcceptAll adds the connections, which lets it refuse the excess.
    unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_NO_LISTEN_SOCKET;
    if (tls)
        flags |= MHD_USE_TLS;
    // At least 1, because libmicrohttpd takes 0 as no timeout at all. This one measures
    // inactivity; the deadline in ConnectionRecord also catches a request that trickles in.
    const unsigned timeoutSeconds = static_cast<unsigned>(std::max<long long>(1, options.requestTimeout.count()));
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(options.maxConnections), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(timeoutSeconds), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(ConnectionMemory(options.maxRequestBytes)),
         nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::OnConnection), &impl},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::OnCompleted), &impl},
        {MHD_OPTION_UNESCAPE_CALLBACK, reinterpret_cast<intptr_t>(&Impl::Unescape), &impl},
    };
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(impl.options.keyPem.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(impl.options.certificatePem.c_str())});
    }
    // Ends the array; the MHD_OPTION_END in the call below ends the argument list.
    items.push_back({MHD_OPTION_END, 0, nullptr});
    impl.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::OnRequest, &impl, MHD_OPTION_ARRAY,
                                   items.data(), MHD_OPTION_END);
    // Either may have failed, so each is released only if it exists, and wakeFd and listenFd
    // return to -1.
    if (impl.wakeFd < 0 || !impl.daemon) {
        *error = tls ? "cannot start the HTTPS server (is the certificate and key pair valid PEM?)"
                     : "cannot start the HTTP server";
        if (impl.daemon)
            MHD_stop_daemon(impl.daemon);
        impl.daemon = nullptr;
        ::close(impl.listenFd);
        impl.listenFd = -1;
        if (impl.wakeFd >= 0)
            ::close(impl.wakeFd.exchange(-1));
        return false;
    }
    // Cleared before the thread exists: after an earlier Stop it is still true, and Run would
    // leave its loop at once.
    impl.stopping = false;
    impl.started = true;
    impl.thread = std::thread([&impl] { impl.Run(); });
    return true;
}

// Does nothing on a server that is not running, so the destructor may call it after an explicit
// Stop. It must not be called from the handler, which runs on the thread joined here.
void MicrohttpdServer::Stop()
{
    Impl& impl = m_impl;
    if (!impl.started)
        return;
    // Set before Wake, so the thread that wakes from poll() finds it true.
    impl.stopping = true;
    Wake();
    impl.thread.join();
    // After the join, so no MHD_run is under way and no connection is left suspended.
    MHD_stop_daemon(impl.daemon);
    impl.daemon = nullptr;
    // Frees the records whose closing was not reported; OnConnection has already removed the
    // others.
    for (ConnectionRecord* record : impl.connections)
        delete record;
    impl.connections.clear();
    ::close(impl.listenFd);
    impl.listenFd = -1;
    ::close(impl.wakeFd.exchange(-1));
    impl.started = false;
}

// Callable from any thread. It only adds to the eventfd's counter, and the server's thread does
// the resuming. A wake sent while that thread is busy is kept, because the counter stays set until
// read.
void MicrohttpdServer::Wake()
{
    const int fd = m_impl.wakeFd;
    if (fd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

std::unique_ptr<HttpServerEngine> MakeServer() { return std::make_unique<MicrohttpdServer>(); }

} // namespace

const HttpServerModuleInterface& LinkedHttpServer()
{
    // Static, so the reference stays valid for as long as the module is loaded.
    static constexpr HttpServerModuleInterface LINKED{MakeServer, TlsSupported};
    return LINKED;
}
