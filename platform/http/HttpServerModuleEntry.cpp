// The entry of the kelvane-http module.
#include "platform/http/HttpServerModule.h"

#include "platform/http/MicrohttpdServer.h"
#include "platform/module/ModuleEntry.h"

#include <type_traits>

KELVANE_MODULE_ENTRY const void* kelvane_http_module(std::uint32_t wanted, std::uint32_t* offered)
{
    *offered = HTTP_SERVER_MODULE_BUILD_ID;
    // The address outlives this call, since LinkedHttpServer() hands out a static table.
    return wanted == HTTP_SERVER_MODULE_BUILD_ID ? &LinkedHttpServer() : nullptr;
}

// The loader casts the symbol to this type unchecked, so a changed signature must fail the build.
static_assert(std::is_same_v<decltype(kelvane_http_module), ProgramModuleEntry>);
