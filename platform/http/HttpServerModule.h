#pragma once
// The kelvane-http module: the HTTP server over libmicrohttpd (MicrohttpdServer.h) and,
// through it, GnuTLS, p11-kit, nettle, hogweed, gmp, tasn1, unistring, idn2 and ffi. The
// program's HttpServer loads it (platform/module/ProgramModule.h) on its first Start, so
// only a run that serves the remote view maps them.
#include "platform/http/HttpServer.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr char HTTP_SERVER_MODULE_NAME[] = "kelvane-http";
inline constexpr char HTTP_SERVER_MODULE_ENTRY[] = "kelvane_http_module";
// The interface's build id, made when the build is configured from this header and every
// header of ours it includes (HttpServerEngine, HttpServerOptions, HttpRequest,
// HttpReply...): a module whose interface differs in any of them is refused.
#ifndef KELVANE_HTTP_SERVER_BUILD_ID
#error "KELVANE_HTTP_SERVER_BUILD_ID comes from linking kelvane_http_module_headers"
#endif
inline constexpr std::uint32_t HTTP_SERVER_MODULE_BUILD_ID = KELVANE_HTTP_SERVER_BUILD_ID;

// One server, as HttpServer describes it.
class HttpServerEngine {
public:
    virtual ~HttpServerEngine() = default; // stops
    virtual bool Start(const HttpServerOptions& options, HttpHandler handler, std::string* error) = 0;
    virtual void Stop() = 0;
    virtual std::uint16_t Port() const = 0;
    virtual void Wake() = 0;
};

struct HttpServerModuleInterface {
    // A server, not started yet.
    std::unique_ptr<HttpServerEngine> (*makeServer)();
    // Whether the module's libmicrohttpd can speak TLS.
    bool (*tlsSupported)();
};

// Tests: servers come from `linked` (the in-process server, LinkedHttpServer() of
// MicrohttpdServer.h, or the module loaded from elsewhere) instead of the program's
// module; null goes back to the module.
void SetHttpServerForTesting(const HttpServerModuleInterface* linked);
