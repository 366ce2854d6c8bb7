// SPDX-License-Identifier: GPL-3.0-or-later
#include "local_address.h"

#include <algorithm>
#include <ostream>

namespace pellory {

namespace {

bool isLoopback(const std::string& dotted) {
    return dotted.starts_with("127.");
}

} // namespace

Text localAddress(NameService& names, std::ostream& out, std::ostream& err) {
    Text result = "Not Connected";
    std::optional<std::string> name = names.hostName();
    if (!name) {
        err << "Error " << names.lastError() << " when getting local host name." << std::endl;
        return result;
    }
    out << "Host name is " << *name << "." << std::endl;
    std::optional<std::vector<std::string>> addresses = names.lookUp(*name);
    if (!addresses) {
        err << "Yow!  Bad host lookup." << std::endl;
        return result;
    }
    std::vector<std::string> list = *addresses;
    // all_of is true for an empty list, so without the first test a name with no addresses would
    // take the interfaces' instead of staying "Not Connected". A single address outside 127. keeps
    // the resolver's list.
    if (!list.empty() && std::all_of(list.begin(), list.end(), isLoopback)) {
        std::vector<std::string> interfaces = names.interfaceAddresses();
        if (!interfaces.empty())
            list = interfaces;
    }
    for (const std::string& address : list)
        result = address;
    return result;
}

} // namespace pellory
