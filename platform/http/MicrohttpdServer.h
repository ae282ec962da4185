#pragma once
// The HTTP server itself, over libmicrohttpd: what the kelvane-http module hands out, and
// what tests link to run it in-process (SetHttpServerForTesting).
#include "platform/http/HttpServerModule.h"

const HttpServerModuleInterface& LinkedHttpServer();
