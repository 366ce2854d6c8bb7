// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_address.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pellory {

namespace {

bool IsControl(char c) {
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerWord) {
    return text.size() == lowerWord.size() &&
           std::equal(text.begin(), text.end(), lowerWord.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

bool isWebAddress(const Text& address) {
    if (std::any_of(address.begin(), address.end(), IsControl))
        return false;

    const std::string_view text = address;
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return false;
    const auto scheme = text.substr(0, schemeEnd);
    if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https"))
        return false;

    // An address must name a host: "http://" alone, or one that goes straight to a path, a port
    // or a query, would leave the choice of what to open to the URL handler.
    auto authority = text.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    return !authority.empty() && authority.front() != ':' &&
           authority.find(' ') == std::string_view::npos;
}

} // namespace pellory
