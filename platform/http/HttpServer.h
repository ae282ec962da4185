#pragma once
// A small HTTP server for embedding, over libmicrohttpd: one thread of its own, bounded
// connections and requests, replies made by one handler.
//
// libmicrohttpd brings GnuTLS and with it some eight more libraries (p11-kit, nettle, gmp,
// ...), so the server itself lives in the kelvane-http module (HttpServerModule.h), which
// the first Start loads: a run that serves nothing never maps any of them.
//
// The server's thread accepts every connection itself, so one beyond the limit is closed
// at once rather than left waiting in the kernel's queue, and it closes a connection whose
// request has not arrived whole within the request timeout (a slow drip of bytes keeps a
// connection active, not alive). A connection that makes no progress for that long, a
// browser that stops reading included, is closed by libmicrohttpd's own timeout.
//
// The handler runs on the server's thread and must not block: what it does not have yet
// it answers with HttpReply::Later (the request is asked again after the next Wake) or
// with a stream whose pieces come when they come. Wake may be called from any thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string path; // decoded, without the query
    std::vector<std::pair<std::string, std::string>> query;   // decoded
    std::vector<std::pair<std::string, std::string>> headers; // as sent
    std::size_t size = 0; // of the request line and headers, about as sent

    // The first header of that name (any case), or nullopt.
    std::optional<std::string> Header(const std::string& name) const;
    // The first query argument of that name, or nullopt.
    std::optional<std::string> Query(const std::string& name) const;
};

// A reply whose body comes piece by piece (an event stream).
class HttpStream {
public:
    enum class Next {
        Data, // *piece holds the next piece
        Wait, // nothing yet: asked again after the next Wake
        End,  // the body is complete
    };
    virtual ~HttpStream() = default;
    virtual Next Read(std::string* piece) = 0;
};

struct HttpReply {
    enum class Kind { Body, Stream, Later };
    Kind kind = Kind::Body;
    unsigned status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::unique_ptr<HttpStream> stream;

    static HttpReply Text(unsigned status, std::string body, std::string contentType = "text/plain; charset=utf-8");
    static HttpReply Later();
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

struct HttpServerOptions {
    std::string address = "127.0.0.1"; // a numeric IPv4 or IPv6 address; "::" takes IPv4 too
    std::uint16_t port = 0;            // 0: any free port (Port() says which)
    unsigned maxConnections = 32;
    // The longest a request may take to arrive whole, and a connection to make no progress.
    std::chrono::seconds requestTimeout{5};
    std::size_t maxRequestBytes = 8 * 1024; // request line and headers; beyond: 431
    // PEM texts; with both, the server speaks TLS only.
    std::string certificatePem;
    std::string keyPem;
};

class HttpServerEngine;

class HttpServer {
public:
    HttpServer();
    ~HttpServer(); // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds, listens and starts the thread; false with the reason in *error, also when the
    // module cannot be loaded ("HTTP server support could not be loaded: ...").
    bool Start(const HttpServerOptions& options, HttpHandler handler, std::string* error);
    // Closes every connection and ends the thread. Safe to call twice.
    void Stop();
    std::uint16_t Port() const;

    // Every request answered Later and every stream that said Wait is asked again.
    void Wake();

    // Whether this libmicrohttpd can speak TLS (false when the module cannot be loaded).
    static bool TlsSupported();

private:
    // Made by the first Start and kept until the end, so Wake and Port never meet a
    // server that is going away.
    std::unique_ptr<HttpServerEngine> m_engine;
};
