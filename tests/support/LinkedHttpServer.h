#pragma once
// The HTTP server in-process: a test program has no module folder beside it, so its
// HttpServer would find no kelvane-http module. Links kelvane_http_microhttpd.
#include "platform/http/MicrohttpdServer.h"

class ScopedLinkedHttpServer {
public:
    explicit ScopedLinkedHttpServer(const HttpServerModuleInterface* linked = &LinkedHttpServer())
    {
        SetHttpServerForTesting(linked);
    }
    ~ScopedLinkedHttpServer() { SetHttpServerForTesting(nullptr); }
    ScopedLinkedHttpServer(const ScopedLinkedHttpServer&) = delete;
    ScopedLinkedHttpServer& operator=(const ScopedLinkedHttpServer&) = delete;
};
