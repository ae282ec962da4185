// Requests and replies, on both sides of the kelvane-http module.
#include "platform/http/HttpServer.h"

#include <strings.h>

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    // Equal sizes are required first, so a prefix never matches: "Host" equals "HOST" but not
    // "Hosts".
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

std::optional<std::string> HttpRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (SameName(key, name))
            return value;
    return std::nullopt;
}

std::optional<std::string> HttpRequest::Query(const std::string& name) const
{
    // Case counts here, unlike in Header; with a=1 and a=2 the result is "1".
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return std::nullopt;
}

HttpReply HttpReply::Text(unsigned status, std::string body, std::string contentType)
{
    HttpReply reply;
    // kind keeps its default, Body.
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

HttpReply HttpReply::Later()
{
    HttpReply reply;
    // status stays at its default 200, so only kind tells this from a finished reply.
    reply.kind = Kind::Later;
    return reply;
}
