// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small HTTP/1.1 client for the router's description and its SOAP control: one request per
// connection, to an IPv4 address only (no name is ever looked up for a router), bounded by a
// deadline and by a cap on what is read. A device that trickles its answer or sends without end
// costs the search its deadline or the cap, and never more memory than the cap.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellory::router {

struct HttpUrl {
    std::string host; // dotted IPv4
    std::uint16_t port = 80;
    std::string path; // from the first '/', "/" when none
};

// Only "http://A.B.C.D[:port][/path]".
std::optional<HttpUrl> parseHttpUrl(std::string_view url);

struct HttpResult {
    enum class Outcome {
        Ok,       // a whole answer came; see status
        TooLarge, // the body would pass the cap: nothing of it is kept
        TimedOut, // the deadline passed first
        Failed,   // no connection, or no HTTP answer
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    std::string body;
};

struct HttpRequest {
    std::string method = "GET";
    std::string headers; // extra header lines, each ending in "\r\n"
    std::string body;
};

inline constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;

HttpResult httpFetch(const HttpUrl& url, const HttpRequest& request, std::size_t maxBodyBytes,
                     std::chrono::steady_clock::time_point deadline);

} // namespace pellory::router
