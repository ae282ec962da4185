// The program's side of the kelvane-http module: HttpServer hands every call to a server
// the module made.
#include "platform/http/HttpServer.h"

#include "platform/http/HttpServerModule.h"
#include "platform/module/ProgramModule.h"

#include <atomic>

namespace {

std::atomic<const HttpServerModuleInterface*> g_linked{nullptr};

// The module, loaded on first use and kept: a second server of the same run meets the
// same module, or the same refusal.
const HttpServerModuleInterface* Module(std::string* error)
{
    if (const HttpServerModuleInterface* linked = g_linked.load())
        return linked;
    static std::string refusal;
    static const auto* const module = static_cast<const HttpServerModuleInterface*>(
        OpenProgramModule(HTTP_SERVER_MODULE_NAME, HTTP_SERVER_MODULE_ENTRY, HTTP_SERVER_MODULE_BUILD_ID, &refusal));
    if (!module)
        *error = "HTTP server support could not be loaded: " + refusal;
    return module;
}

} // namespace

void SetHttpServerForTesting(const HttpServerModuleInterface* linked) { g_linked = linked; }

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::TlsSupported()
{
    std::string error;
    const HttpServerModuleInterface* module = Module(&error);
    return module && module->tlsSupported();
}

bool HttpServer::Start(const HttpServerOptions& options, HttpHandler handler, std::string* error)
{
    if (!m_engine) {
        const HttpServerModuleInterface* module = Module(error);
        if (!module)
            return false;
        m_engine = module->makeServer();
    }
    return m_engine->Start(options, std::move(handler), error);
}

void HttpServer::Stop()
{
    if (m_engine)
        m_engine->Stop();
}

std::uint16_t HttpServer::Port() const { return m_engine ? m_engine->Port() : 0; }

void HttpServer::Wake()
{
    if (m_engine)
        m_engine->Wake();
}
