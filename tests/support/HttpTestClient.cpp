/*
 * Reads HTTP/1.1 replies under a deadline by growing a buffer: ReadMore appends what arrives, and
 * ParseHead and Dechunk take from its front only what is complete, so both can be called again
 * after each read. ReadReply uses them for one reply, and RawRequest gives it a connection of its
 * own. EventStreamReader keeps its buffers between calls, moving bytes from m_raw to m_text and
 * then into lines and events; Open must succeed before Next is called.
 */
#include "tests/support/HttpTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// poll waits without end on a negative timeout, so a deadline already passed becomes 0.
int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

// Appends what arrives before the deadline; false at the end of the connection or time.
bool ReadMore(int fd, std::string& into, Clock::time_point deadline)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, Remaining(deadline)) <= 0)
        return false;
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Parses the status line and headers in `raw` up to the blank line; erases them.
bool ParseHead(std::string& raw, HttpTestReply& reply)
{
    const std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const std::string head = raw.substr(0, end);
    raw.erase(0, end + 4);
    std::size_t at = head.find("\r\n");
    const std::string statusLine = head.substr(0, at);
    const std::size_t space = statusLine.find(' ');
    // `HTTP/1.1 200 OK` has its first space at 8, and atoi reads 200 after it. A line without a
    // space gives -1, distinct from the 0 of no reply.
    reply.status = space == std::string::npos ? -1 : std::atoi(statusLine.c_str() + space + 1);
    while (at != std::string::npos) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            reply.headers[Lower(line.substr(0, colon))] = value;
        }
        at = next;
    }
    return true;
}

// Takes whole chunks from `raw` into `text`; true once the last chunk is in.
bool Dechunk(std::string& raw, std::string& text)
{
    for (;;) {
        const std::size_t line = raw.find("\r\n");
        if (line == std::string::npos)
            return false;
        // strtoul stops at the first character that is not a hex digit, so a chunk extension is
        // ignored: `1a;x` gives 26.
        const std::size_t size = std::strtoul(raw.substr(0, line).c_str(), nullptr, 16);
        // The last chunk counts once a further line break is in, and it stays in `raw`, so calling
        // again gives true without adding text.
        if (size == 0)
            return raw.find("\r\n", line + 2) != std::string::npos;
        // A chunk of 5 bytes with a one-digit size line needs 1 + 2 + 5 + 2 = 10 bytes; with
        // fewer, it is left for a later call.
        if (raw.size() < line + 2 + size + 2)
            return false;
        text.append(raw, line + 2, size);
        raw.erase(0, line + 2 + size + 2);
    }
}

} // namespace

int ConnectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and by default end the test program.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

HttpTestReply ReadReply(int fd, bool head, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    HttpTestReply reply;
    std::string raw;
    while (!ParseHead(raw, reply))
        if (!ReadMore(fd, raw, deadline))
            return {};
    // A HEAD reply may carry a Content-Length with no body behind it; reading on would wait until
    // the deadline or the close.
    if (head)
        return reply;
    if (auto length = reply.headers.find("content-length"); length != reply.headers.end()) {
        const std::size_t size = std::strtoul(length->second.c_str(), nullptr, 10);
        while (raw.size() < size)
            if (!ReadMore(fd, raw, deadline))
                break;
        reply.body = raw.substr(0, size);
    } else if (Lower(reply.headers["transfer-encoding"]) == "chunked") {
        std::string text;
        while (!Dechunk(raw, text))
            if (!ReadMore(fd, raw, deadline))
                break;
        reply.body = text;
    } else {
        // Without a length or chunks, the body runs until the connection ends or the deadline
        // passes.
        while (ReadMore(fd, raw, deadline)) {
        }
        reply.body = raw;
    }
    return reply;
}

HttpTestReply RawRequest(std::uint16_t port, const std::string& request, std::chrono::milliseconds timeout)
{
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return {};
    HttpTestReply reply;
    if (SendAll(fd, request))
        reply = ReadReply(fd, request.rfind("HEAD ", 0) == 0, timeout);
    else
        reply = ReadReply(fd, false, timeout); // it may have answered before it stopped reading
    ::close(fd);
    return reply;
}

HttpTestReply HttpGet(std::uint16_t port, const std::string& target, const std::string& method,
                      const std::string& extraHeaders)
{
    // `extraHeaders` needs a line break after each header, since the blank line follows it
    // directly.
    return RawRequest(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n" + extraHeaders + "\r\n");
}

bool WaitClosed(int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, Remaining(deadline)) <= 0)
            return false;
        char buffer[4096];
        // Pending data is read and dropped, because the close shows only behind it; an error
        // counts as closed.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
    }
}

bool StillOpen(int fd)
{
    char byte;
    // Peeking leaves the byte for a later read. Waiting data gives 1 and a closed peer 0, so both
    // return false.
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

bool EventStreamReader::Open(std::uint16_t port, const std::string& target)
{
    // Stored even if a later step fails, so the destructor closes it. Use a reader for one Open:
    // another would overwrite the descriptor.
    m_fd = ConnectLoopback(port);
    if (m_fd < 0 || !SendAll(m_fd, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                       "\r\nAccept: text/event-stream\r\n\r\n"))
        return false;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!ParseHead(m_raw, m_reply))
        if (!ReadMore(m_fd, m_raw, deadline))
            return false;
    m_chunked = Lower(m_reply.headers["transfer-encoding"]) == "chunked";
    return m_reply.status == 200;
}

EventStreamReader::~EventStreamReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool EventStreamReader::Fill(Clock::time_point deadline)
{
    if (!ReadMore(m_fd, m_raw, deadline))
        return false;
    if (m_chunked) {
        Dechunk(m_raw, m_text);
    } else {
        m_text += m_raw;
        m_raw.clear();
    }
    return true;
}

std::optional<std::string> EventStreamReader::Line(Clock::time_point deadline)
{
    // Body bytes that came with the headers still sit in m_raw; without this step a complete event
    // among them would wait for another read.
    if (m_chunked)
        Dechunk(m_raw, m_text);
    else {
        m_text += m_raw;
        m_raw.clear();
    }
    for (;;) {
        const std::size_t end = m_text.find('\n');
        if (end != std::string::npos) {
            std::string line = m_text.substr(0, end);
            m_text.erase(0, end + 1);
            return line;
        }
        // Giving up leaves an unfinished line in m_text, so a later call can complete it.
        if (!Fill(deadline))
            return std::nullopt;
    }
}

std::optional<std::string> EventStreamReader::Next(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::string data;
    for (;;) {
        const std::optional<std::string> line = Line(deadline);
        if (!line)
            return std::nullopt;
        if (line->empty()) {
            // A blank line ends an event; one without data, such as after a comment, is passed
            // over.
            if (!data.empty())
                return data;
            continue;
        }
        // Data lines are joined: `data: a`, `data: b` and a blank line give `a`, a line break and
        // `b`. Other fields are skipped.
        if (line->rfind("data: ", 0) == 0)
            data += (data.empty() ? "" : "\n") + line->substr(6);
    }
}
