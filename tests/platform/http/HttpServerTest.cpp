// The embedded HTTP server on loopback: its bounds (connections, request time and size,
// a reader that stops reading) and its replies that wait (Later, streams), run in-process;
// and the kelvane-http module the program loads it from.
#include "platform/http/HttpServer.h"
#include "platform/module/ProgramModule.h"
#include "tests/support/LinkedHttpServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpTestClient.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Closes its descriptors at the end of the test.
struct Sockets {
    std::vector<int> fds;
    ~Sockets()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
};

// A stream that sends `piece` whenever asked, until the server drops it.
class EndlessStream : public HttpStream {
public:
    EndlessStream(std::string piece, std::atomic<int>* alive) : m_piece(std::move(piece)), m_alive(alive)
    {
        ++*m_alive;
    }
    ~EndlessStream() override { --*m_alive; }
    Next Read(std::string* piece) override
    {
        *piece = m_piece;
        return Next::Data;
    }

private:
    std::string m_piece;
    std::atomic<int>* m_alive;
};

// Says each number it is woken with, once: Wait until Wake has a new one.
class CountingStream : public HttpStream {
public:
    explicit CountingStream(std::atomic<int>* value) : m_value(value) {}
    Next Read(std::string* piece) override
    {
        const int now = m_value->load();
        if (now < 0)
            return Next::End;
        if (now == m_sent)
            return Next::Wait;
        m_sent = now;
        *piece = std::to_string(now) + "\n";
        return Next::Data;
    }

private:
    std::atomic<int>* m_value;
    int m_sent = 0;
};

class HttpServerTest : public ::testing::Test {
protected:
    // Starts the server with the handler below on a free loopback port.
    void Start(HttpServerOptions options = {})
    {
        std::string error;
        ASSERT_TRUE(m_server.Start(options, [this](const HttpRequest& r) { return Handle(r); }, &error)) << error;
        m_port = m_server.Port();
        ASSERT_NE(m_port, 0);
    }

    HttpReply Handle(const HttpRequest& request)
    {
        if (request.path == "/echo") {
            std::string body = request.method + " " + request.path;
            if (auto q = request.Query("q"))
                body += " q=" + *q;
            if (auto h = request.Header("x-probe"))
                body += " probe=" + *h;
            return HttpReply::Text(200, body);
        }
        if (request.path == "/later") {
            if (m_ready.load())
                return HttpReply::Text(200, "ready");
            ++m_laterAsked;
            return HttpReply::Later();
        }
        if (request.path == "/count") {
            HttpReply reply;
            reply.kind = HttpReply::Kind::Stream;
            reply.contentType = "text/plain";
            reply.stream = std::make_unique<CountingStream>(&m_count);
            return reply;
        }
        if (request.path == "/flood") {
            HttpReply reply;
            reply.kind = HttpReply::Kind::Stream;
            reply.stream = std::make_unique<EndlessStream>(std::string(64 * 1024, 'x'), &m_floods);
            return reply;
        }
        return HttpReply::Text(404, "no\n");
    }

    ScopedLinkedHttpServer m_linked;
    HttpServer m_server;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_ready{false};
    std::atomic<int> m_laterAsked{0};
    std::atomic<int> m_count{0};
    std::atomic<int> m_floods{0};
};

TEST_F(HttpServerTest, AnswersWithMethodPathQueryAndHeaders)
{
    Start();
    const HttpTestReply reply = HttpGet(m_port, "/echo?q=a%20b", "GET", "X-Probe: seen\r\n");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "GET /echo q=a b probe=seen");
    EXPECT_EQ(reply.headers.at("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(HttpGet(m_port, "/elsewhere").status, 404);
}

TEST_F(HttpServerTest, RequestsBeyondTheSizeBoundGet431)
{
    Start();
    struct Case {
        const char* what;
        std::size_t headerBytes;
    } cases[] = {
        {"just past the bound, inside libmicrohttpd's buffer", 9 * 1024},
        {"a 200 kB header", 200 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpTestReply reply = RawRequest(m_port, "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " +
                                                           std::string(c.headerBytes, 'a') + "\r\n\r\n");
        EXPECT_TRUE(reply.status == 431 || reply.status == 400) << reply.status;
    }
    // A request well inside the bound still answers.
    EXPECT_EQ(HttpGet(m_port, "/echo", "GET", "X-Probe: " + std::string(6 * 1024, 'b') + "\r\n").status, 200);
}

TEST_F(HttpServerTest, IdleConnectionsToTheLimitLeaveRoomForOneRequest)
{
    HttpServerOptions options;
    options.requestTimeout = 60s; // not what this test is about
    Start(options);
    Sockets idle;
    for (int i = 0; i < 31; ++i) {
        idle.fds.push_back(ConnectLoopback(m_port));
        ASSERT_GE(idle.fds.back(), 0);
    }
    const HttpTestReply reply = HttpGet(m_port, "/echo");
    EXPECT_EQ(reply.status, 200);
    // The answer came while every idle connection was still held open.
    for (int fd : idle.fds)
        EXPECT_TRUE(StillOpen(fd));
}

TEST_F(HttpServerTest, AConnectionBeyondTheLimitIsClosedAtOnce)
{
    HttpServerOptions options;
    options.maxConnections = 4;
    options.requestTimeout = 60s;
    Start(options);
    Sockets held;
    for (int i = 0; i < 4; ++i)
        held.fds.push_back(ConnectLoopback(m_port));
    // Accepted in order: once the server closed the fifth, the four are its connections.
    const HttpTestReply reply = HttpGet(m_port, "/echo");
    EXPECT_EQ(reply.status, 0);
    for (int fd : held.fds)
        EXPECT_TRUE(StillOpen(fd));
    // Room again once one goes.
    ::close(held.fds.back());
    held.fds.pop_back();
    HttpTestReply later;
    for (int attempt = 0; attempt < 300 && later.status != 200; ++attempt) {
        later = HttpGet(m_port, "/echo");
        if (later.status != 200)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(later.status, 200);
}

TEST_F(HttpServerTest, ARequestNotWholeInTimeIsClosedEvenWhileBytesDrip)
{
    HttpServerOptions options;
    options.requestTimeout = 1s;
    Start(options);
    const int fd = ConnectLoopback(m_port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "GET /echo HTTP/1.1\r\n"));
    // One header byte every 200 ms keeps the connection active, never finishing the request.
    bool closed = false;
    for (int i = 0; i < 300 && !closed; ++i) {
        if (!SendAll(fd, "X"))
            closed = true;
        else
            closed = WaitClosed(fd, 200ms);
    }
    EXPECT_TRUE(closed);
    ::close(fd);
    EXPECT_EQ(HttpGet(m_port, "/echo").status, 200);
}

TEST_F(HttpServerTest, ThreeHundredConnectionsAtOnceLeaveTheServerUp)
{
    HttpServerOptions options;
    options.requestTimeout = 2s;
    Start(options);
    Sockets burst;
    for (int i = 0; i < 300; ++i)
        burst.fds.push_back(ConnectLoopback(m_port));
    // Those beyond the limit are closed at once, those within it once their time is up:
    // then it answers again, with all 300 still open on this side.
    HttpTestReply reply;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (reply.status != 200 && std::chrono::steady_clock::now() < deadline) {
        reply = HttpGet(m_port, "/echo");
        if (reply.status != 200)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(reply.status, 200);
}

TEST_F(HttpServerTest, ALaterReplyIsAskedAgainAfterWake)
{
    Start();
    std::thread client([&] {
        const HttpTestReply reply = HttpGet(m_port, "/later");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "ready");
    });
    while (m_laterAsked.load() == 0)
        std::this_thread::sleep_for(5ms);
    m_server.Wake(); // nothing new yet: asked again, waits again
    m_ready = true;
    m_server.Wake();
    client.join();
}

TEST_F(HttpServerTest, AStreamSendsEachPieceAsItComes)
{
    Start();
    const int fd = ConnectLoopback(m_port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, "GET /count HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string seen;
    for (int n = 1; n <= 3; ++n) {
        m_count = n;
        m_server.Wake();
        std::string raw;
        // The chunk carrying "n\n" arrives; nothing else is sent in between.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (seen.find(std::to_string(n) + "\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        EXPECT_NE(seen.find(std::to_string(n) + "\n"), std::string::npos) << seen;
    }
    m_count = -1; // the end
    m_server.Wake();
    EXPECT_TRUE(WaitClosed(fd, 30s) || seen.find("0\r\n\r\n") != std::string::npos);
    ::close(fd);
}

TEST_F(HttpServerTest, AReaderThatStopsReadingIsDropped)
{
    HttpServerOptions options;
    options.requestTimeout = 1s;
    Start(options);
    const int fd = ConnectLoopback(m_port);
    ASSERT_GE(fd, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_TRUE(SendAll(fd, "GET /flood HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Never read: the buffers fill, the server can send nothing for its timeout, and lets go.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (m_floods.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(m_floods.load(), 1);
    while (m_floods.load() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(m_floods.load(), 0);
    ::close(fd);
    EXPECT_EQ(HttpGet(m_port, "/echo").status, 200);
}

TEST_F(HttpServerTest, StopEndsWaitingRequestsAndStreams)
{
    Start();
    const int later = ConnectLoopback(m_port);
    const int stream = ConnectLoopback(m_port);
    ASSERT_TRUE(SendAll(later, "GET /later HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(SendAll(stream, "GET /count HTTP/1.1\r\nHost: x\r\n\r\n"));
    while (m_laterAsked.load() == 0)
        std::this_thread::sleep_for(5ms);
    m_server.Stop();
    EXPECT_TRUE(WaitClosed(later, 30s));
    EXPECT_TRUE(WaitClosed(stream, 30s));
    ::close(later);
    ::close(stream);
}

TEST_F(HttpServerTest, WithACertificateItSpeaksTlsOnly)
{
    if (!HttpServer::TlsSupported())
        GTEST_SKIP() << "this libmicrohttpd has no TLS";
    if (!std::filesystem::exists("/usr/bin/openssl") || !std::filesystem::exists("/usr/bin/curl"))
        GTEST_SKIP() << "openssl and curl make and check the certificate";
    TemporaryDirectory dir;
    const std::string key = (dir.Path() / "key.pem").string(), cert = (dir.Path() / "cert.pem").string();
    const ProcessOutput made = RunProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days",
                                           "2", "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert},
                                          std::chrono::seconds(60));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    HttpServerOptions options;
    options.certificatePem = ReadFileText(cert);
    options.keyPem = ReadFileText(key);
    Start(options);
    const std::string url = "https://127.0.0.1:" + std::to_string(m_port) + "/echo";
    const ProcessOutput secure = RunProcess({"/usr/bin/curl", "-s", "--cacert", cert, url}, std::chrono::seconds(60));
    EXPECT_EQ(secure.exitCode, 0) << secure.err;
    EXPECT_EQ(secure.out, "GET /echo");
    // Plain HTTP on the same port gets no answer.
    EXPECT_NE(HttpGet(m_port, "/echo").status, 200);
    // A key that is not one refuses to start.
    HttpServer broken;
    HttpServerOptions bad = options;
    bad.keyPem = "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n";
    std::string error;
    EXPECT_FALSE(broken.Start(bad, [](const HttpRequest&) { return HttpReply::Text(200, ""); }, &error));
}

TEST(HttpServerStart, RefusesWhatItCannotListenOn)
{
    ScopedLinkedHttpServer linked;
    struct Case {
        const char* address;
        const char* says;
    } cases[] = {
        {"localhost", "numeric"},
        {"127.0.0.1.5", "numeric"},
    };
    for (const Case& c : cases) {
        HttpServer server;
        HttpServerOptions options;
        options.address = c.address;
        std::string error;
        EXPECT_FALSE(server.Start(options, [](const HttpRequest&) { return HttpReply::Text(200, ""); }, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A port another socket holds.
    HttpServer first;
    std::string error;
    ASSERT_TRUE(first.Start({}, [](const HttpRequest&) { return HttpReply::Text(200, ""); }, &error));
    HttpServer second;
    HttpServerOptions same;
    same.port = first.Port();
    EXPECT_FALSE(second.Start(same, [](const HttpRequest&) { return HttpReply::Text(200, ""); }, &error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
    // Half a TLS pair.
    HttpServer tls;
    HttpServerOptions half;
    half.certificatePem = "-----BEGIN CERTIFICATE-----\n";
    EXPECT_FALSE(tls.Start(half, [](const HttpRequest&) { return HttpReply::Text(200, ""); }, &error));
    EXPECT_NE(error.find("both"), std::string::npos) << error;
}

// The module the program loads, from the build tree, serves as the linked server does.
TEST(HttpServerModule, TheBuiltModuleServes)
{
    std::string error;
    const auto* module = static_cast<const HttpServerModuleInterface*>(OpenModule(
        KELVANE_BUILD_MODULE_DIR, HTTP_SERVER_MODULE_NAME, HTTP_SERVER_MODULE_ENTRY, HTTP_SERVER_MODULE_BUILD_ID, &error));
    ASSERT_NE(module, nullptr) << error;
    ScopedLinkedHttpServer fromModule(module);
    EXPECT_EQ(HttpServer::TlsSupported(), LinkedHttpServer().tlsSupported());
    HttpServer server;
    ASSERT_TRUE(server.Start({}, [](const HttpRequest& r) { return HttpReply::Text(200, r.method + " " + r.path); },
                             &error))
        << error;
    const HttpTestReply reply = HttpGet(server.Port(), "/module");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "GET /module");
    server.Stop();
}

// A test program has no module folder beside it, as a program installed without its
// modules: a server cannot start, says why each time, and its other calls do nothing.
TEST(HttpServerModule, WithoutTheModuleNoServerStarts)
{
    SetHttpServerForTesting(nullptr);
    EXPECT_FALSE(HttpServer::TlsSupported());
    HttpServer server;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string error;
        EXPECT_FALSE(server.Start({}, [](const HttpRequest&) { return HttpReply::Text(200, ""); }, &error));
        EXPECT_EQ(error.rfind("HTTP server support could not be loaded: ", 0), 0u) << error;
        EXPECT_NE(error.find(std::string(HTTP_SERVER_MODULE_NAME) + ".so"), std::string::npos) << error;
    }
    EXPECT_EQ(server.Port(), 0);
    server.Wake();
    server.Stop();
}

} // namespace
