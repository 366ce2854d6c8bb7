// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/ssdp_search.h"

#include "router/http_fetch.h"

#include "platform/net/socket_calls.h"

#include <algorithm>
#include <cctype>

namespace pellory::router {

namespace {

using Clock = std::chrono::steady_clock;

// Multicasts one request per search target below, then collects the answers' URLs until the
// listening time, the deadline or a full list ends it. location() pulls the URL out of each
// datagram, and parseHttpUrl() decides whether it counts. Gateway URLs and the rest are gathered
// in two lists, both in order of arrival, and joined only at the end, so a late answer from the
// gateway still comes first.
constexpr const char* kSearched[] = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANPPPConnection:1",
};

// The LOCATION header of an SSDP answer; empty when there is none.
std::string location(std::string_view answer) {
    if (answer.substr(0, 12) != "HTTP/1.1 200" && answer.substr(0, 12) != "HTTP/1.0 200")
        return {};
    std::size_t at = 0;
    while ((at = answer.find("\r\n", at)) != std::string_view::npos) {
        at += 2;
        // On a last line without CRLF the inner find gives npos, and substr then cuts at the end
        // of the answer. The next search starts at this line's beginning, so it finds this line's
        // own end.
        const std::string_view line = answer.substr(at, answer.find("\r\n", at) - at);
        // "location:" is 9 characters, so a line must be longer to carry a value. Header names are
        // compared in lower case because HTTP ignores their case.
        if (line.size() > 9) {
            std::string name(line.substr(0, 9));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (name == "location:") {
                std::string_view value = line.substr(9);
                while (!value.empty() && value.front() == ' ')
                    value.remove_prefix(1);
                while (!value.empty() && value.back() == ' ')
                    value.remove_suffix(1);
                return std::string(value);
            }
        }
    }
    return {};
}

} // namespace

std::vector<std::string> searchDevices(const SsdpSearch& search, Clock::time_point deadline) {
    // Non-blocking, so that each wake-up reads every answer waiting: a flood of answers then
    // costs one wait for many of them, not one each.
    const int fd = net::openSocket(SOCK_DGRAM, true);
    if (fd < 0)
        return {};
#ifdef _WIN32
    const DWORD ttl = 2; // Winsock takes the time to live as a DWORD
#else
    const unsigned char ttl = 2;
#endif
    net::setOption(fd, IPPROTO_IP, IP_MULTICAST_TTL, ttl);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(search.port);
    inet_pton(AF_INET, search.target.c_str(), &to.sin_addr);
    for (const char* st : kSearched) {
        const std::string request = std::string("M-SEARCH * HTTP/1.1\r\nHOST: ") + search.target +
                                    ":" + std::to_string(search.port) +
                                    "\r\nMAN: \"ssdp:discover\"\r\nMX: 2\r\nST: " + st + "\r\n\r\n";
        net::sendBytesTo(fd, request.data(), request.size(), reinterpret_cast<sockaddr*>(&to),
                         sizeof to);
    }

    std::vector<std::string> preferred, others;
    // A device may answer several of the requests with the same URL; looking in both lists keeps
    // it from taking more than one place.
    const auto known = [&](const std::string& url) {
        return std::find(preferred.begin(), preferred.end(), url) != preferred.end() ||
               std::find(others.begin(), others.end(), url) != others.end();
    };
    const auto end = std::min(deadline, Clock::now() + search.listen);
    // Only a full preferred list ends the wait early. A full others list does not, as the gateway
    // may still answer.
    while (preferred.size() < search.maxDevices) {
        // Worked out anew each round, so time spent on interrupted waits or useless answers is not
        // granted again. Less than a millisecond rounds down to 0 and ends the search.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd readable = net::pollEntry(fd, POLLIN);
        const int ready = net::waitFor(&readable, 1, static_cast<int>(left));
        if (ready < 0 && net::lastError() != net::kInterrupted)
            break;
        if (ready <= 0)
            continue;
        // Within the listening time still: a flood that never pauses must not hold the search.
        while (preferred.size() < search.maxDevices && Clock::now() < end) {
            char buffer[2048];
            const long n = net::receiveBytes(fd, buffer, sizeof buffer);
            if (n < 0)
                break; // nothing more waiting (or an error of the last send, told once)
            const std::string url = location(std::string_view(buffer, static_cast<std::size_t>(n)));
            const auto parsed = parseHttpUrl(url);
            if (!parsed || known(url))
                continue;
            // With no known gateway every URL goes to others. That list needs no more than
            // maxDevices entries, since no more could be returned.
            if (!search.preferredHost.empty() && parsed->host == search.preferredHost)
                preferred.push_back(url);
            else if (others.size() < search.maxDevices)
                others.push_back(url);
        }
    }
    net::closeSocket(fd);
    // Fills the free places: with maxDevices 3, one gateway URL and three others, the result is
    // the gateway's and the first two others.
    for (std::string& url : others) {
        if (preferred.size() >= search.maxDevices)
            break;
        preferred.push_back(std::move(url));
    }
    return preferred;
}

} // namespace pellory::router
