// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/http_fetch.h"

#include "router/router_text.h"

#include "platform/net/socket_calls.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pellory::router {

namespace {

using Clock = std::chrono::steady_clock;

// What the header lines of an answer may take beyond its body.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

// Header names are case-insensitive, so look() compares lowered lines. The unsigned char parameter
// matters: std::tolower is undefined for negative values, which bytes above 0x7F can be as plain
// char.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Rounds down to whole milliseconds, so less than 1 ms left counts as passed. The cap of 60000
// keeps the value within int; with 90 s to go, await() waits 60 s, finds nothing ready and comes
// round for the remaining 30 s.
int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// Waits for `events` on fd until the deadline; false when it passed.
bool await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const int ms = msLeft(deadline);
        if (ms == 0)
            return false;
        pollfd p = net::pollEntry(fd, events);
        const int ready = net::waitFor(&p, 1, ms);
        if (ready > 0)
            return true;
        // A timeout or an interrupted wait goes round again with the time left worked out anew, so
        // interruptions cannot stretch the deadline. Other errors also return false, and httpFetch
        // reports them as TimedOut.
        if (ready < 0 && net::lastError() != net::kInterrupted)
            return false;
    }
}

// What look() concludes from the bytes so far. With neither complete nor tooLarge set, httpFetch
// keeps reading, or fails if the connection has ended.
struct Parsed {
    bool complete = false;
    bool tooLarge = false;
    int status = 0;
    std::string body;
};

// Decodes a chunked body; nullopt while it is not complete yet, or malformed.
std::optional<std::string> unchunk(std::string_view raw, bool* malformed) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        // at stands at the start of a size line on each pass. For "4\r\nWiki\r\n0\r\n" the first
        // line gives 4, the data starts at 3, the next size line at 9, and its 0 ends the body as
        // "Wiki".
        const std::size_t eol = raw.find("\r\n", at);
        if (eol == std::string_view::npos)
            return std::nullopt;
        std::size_t size = 0;
        const char* first = raw.data() + at;
        const char* last = raw.data() + eol;
        const auto [ptr, ec] = std::from_chars(first, last, size, 16);
        // The hexadecimal size must fill the line or be followed by ';', which starts a chunk
        // extension; that extension is skipped. "4;x" gives 4, while "4x" is malformed.
        if (ec != std::errc() || ptr == first || (ptr != last && *ptr != ';')) {
            *malformed = true;
            return std::nullopt;
        }
        at = eol + 2;
        if (size == 0)
            return out;
        if (raw.size() < at + size + 2)
            return std::nullopt;
        out.append(raw.substr(at, size));
        at += size + 2;
    }
}

// Looks at what came so far; `closed`: the device ended the connection.
Parsed look(const std::string& data, bool closed, std::size_t maxBody) {
    // Starts afresh on the whole data at each call and keeps no state between reads, so it does
    // not matter where the device's packets split a line or a chunk.
    Parsed parsed;
    const std::size_t end = data.find("\r\n\r\n");
    if (end == std::string::npos) {
        parsed.tooLarge = data.size() > kMaxHeaderBytes;
        return parsed;
    }
    // Both views point into data, which httpFetch goes on appending to; anything kept in the
    // result must be copied out, as parsed.body is.
    const std::string_view head(data.data(), end);
    const std::string_view rest(data.data() + end + 4, data.size() - end - 4);
    // 12 is the length of "HTTP/1.1 200", the shortest head that holds a three-digit status. A
    // head that fails here is never complete, so the fetch fails once the device closes.
    if (head.substr(0, 5) != "HTTP/" || head.size() < 12)
        return parsed;
    const std::size_t space = head.find(' ');
    // Reads at most three characters after the first space: in "HTTP/1.1 200 OK" the space is at
    // 8, so 9 to 11 give 200.
    if (space == std::string_view::npos ||
        std::from_chars(head.data() + space + 1, head.data() + std::min(head.size(), space + 4),
                        parsed.status)
                .ec != std::errc())
        return parsed;
    std::optional<std::size_t> length;
    bool chunked = false;
    // at is the line break before the header being read, so the status line is skipped. The last
    // header has no break after it: next is then npos, the line runs to the end of head, and the
    // loop stops.
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string line = lower(
            head.substr(at + 2, (next == std::string_view::npos ? head.size() : next) - at - 2));
        if (line.rfind("content-length:", 0) == 0) {
            std::string_view value = std::string_view(line).substr(15);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            std::size_t n = 0;
            if (std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc())
                length = n;
        } else if (line.rfind("transfer-encoding:", 0) == 0 &&
                   line.find("chunked") != std::string::npos) {
            chunked = true;
        }
        at = next;
    }
    // A declared length above the cap is refused at once, without waiting for the body to arrive.
    if (length && *length > maxBody) {
        parsed.tooLarge = true;
        return parsed;
    }
    // Covers bodies that declare no length. A chunked one gets 1024 bytes more, because its size
    // lines count in rest though they are not part of the body.
    if (rest.size() > maxBody + (chunked ? 1024 : 0)) {
        parsed.tooLarge = true;
        return parsed;
    }
    // Tested before length, so chunked framing decides where the body ends when both headers are
    // present.
    if (chunked) {
        bool malformed = false;
        if (auto body = unchunk(rest, &malformed)) {
            parsed.body = std::move(*body);
            parsed.complete = true;
        } else if (closed || malformed) {
            parsed.status = 0;
        }
        return parsed;
    }
    if (length) {
        // Bytes past the declared length are dropped. Too few leave the answer incomplete, even
        // when the device has closed, so a cut-off body is not passed on as whole.
        if (rest.size() >= *length) {
            parsed.body = std::string(rest.substr(0, *length));
            parsed.complete = true;
        }
        return parsed;
    }
    // With neither length nor chunks, only the end of the connection marks the end of the body.
    if (closed) {
        parsed.body = std::string(rest);
        parsed.complete = true;
    }
    return parsed;
}

// Owns the socket, so each early return in httpFetch closes it. Copying is deleted because two
// owners would close the same descriptor twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            net::closeSocket(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<HttpUrl> parseHttpUrl(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    url.remove_prefix(scheme.size());
    const std::size_t slash = url.find('/');
    const std::string_view authority = url.substr(0, slash);
    HttpUrl result;
    result.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    for (const char c : result.path) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return std::nullopt; // it goes into the request line as it is
    }
    const std::size_t colon = authority.find(':');
    result.host = std::string(authority.substr(0, colon));
    if (!isDottedIPv4(result.host))
        return std::nullopt;
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The port must be digits to its last character and lie in 1 to 65535, so "80x", "0" and a
        // bare colon are refused; with no colon the default of 80 stays.
        if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || value < 1 ||
            value > 65535)
            return std::nullopt;
        result.port = static_cast<std::uint16_t>(value);
    }
    return result;
}

HttpResult httpFetch(const HttpUrl& url, const HttpRequest& request, std::size_t maxBodyBytes,
                     Clock::time_point deadline) {
    HttpResult result;
    Fd fd(net::openSocket(SOCK_STREAM, true));
    if (fd.get() < 0)
        return result;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(url.port);
    if (inet_pton(AF_INET, url.host.c_str(), &to.sin_addr) != 1)
        return result;
    // The connection may still be under way when connect returns. The socket turns writable when
    // the attempt ends either way, so SO_ERROR must be read to tell success from failure.
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (net::lastError() != net::kInProgress)
            return result;
        if (!await(fd.get(), POLLOUT, deadline)) {
            result.outcome = HttpResult::Outcome::TimedOut;
            return result;
        }
        int error = 0;
        if (net::getOption(fd.get(), SOL_SOCKET, SO_ERROR, error) != 0 || error != 0)
            return result;
    }

    std::string out = request.method + " " + url.path + " HTTP/1.1\r\nHost: " + url.host + ":" +
                      std::to_string(url.port) + "\r\nConnection: close\r\n" + request.headers;
    // A POST states its length even when the body is empty, as "Content-Length: 0", so the device
    // does not wait for one.
    if (!request.body.empty() || request.method == "POST")
        out += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    out += "\r\n" + request.body;
    // One call may take only part of the request; sent marks where the next continues, and a full
    // send buffer is waited out under the same deadline.
    for (std::size_t sent = 0; sent < out.size();) {
        const long n = net::sendBytes(fd.get(), out.data() + sent, out.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && !net::retryable(net::lastError()))
            return result;
        if (!await(fd.get(), POLLOUT, deadline)) {
            result.outcome = HttpResult::Outcome::TimedOut;
            return result;
        }
    }

    std::string data;
    const std::size_t cap = maxBodyBytes + kMaxHeaderBytes;
    char buffer[4096];
    for (;;) {
        if (!await(fd.get(), POLLIN, deadline)) {
            result.outcome = HttpResult::Outcome::TimedOut;
            return result;
        }
        // Leaves room for one byte beyond the cap, enough to notice that it was passed. data never
        // exceeds cap here, so room is at least 1 and a result of 0 can only mean that the device
        // closed.
        const std::size_t room = std::min(sizeof buffer, cap + 1 - data.size());
        const long n = net::receiveBytes(fd.get(), buffer, room);
        if (n < 0) {
            if (net::retryable(net::lastError()))
                continue;
            return result;
        }
        const bool closed = n == 0;
        data.append(buffer, static_cast<std::size_t>(n));
        // Looked at before closed is acted on, because the close itself may be what completes the
        // body.
        Parsed parsed = look(data, closed, maxBodyBytes);
        if (parsed.tooLarge || data.size() > cap) {
            result.outcome = HttpResult::Outcome::TooLarge;
            return result;
        }
        if (parsed.complete) {
            result.outcome = HttpResult::Outcome::Ok;
            result.status = parsed.status;
            result.body = std::move(parsed.body);
            return result;
        }
        if (closed)
            return result;
    }
}

} // namespace pellory::router
