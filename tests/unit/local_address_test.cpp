// SPDX-License-Identifier: GPL-3.0-or-later
// The local address lookup: which address it reports, and the diagnostic lines it writes.

#include "session/local_address.h"
#include "support/fake_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace pellory {
namespace {

using testing::FakeNames;
using Addresses = std::vector<std::string>;

// Checks how the local address is chosen and what is reported on the way, first against fake name
// services and then against the real ones. The lookup asks for the host name, then for that name's
// addresses, and turns to the interface addresses only when the name gives nothing but loopback.
// Each row sets the answers of the fake services and the expected result with the text of both
// output streams. A failure at either of the first two steps ends in "Not Connected" and a line on
// the error stream.
struct LookupCase {
    const char* name;
    std::optional<std::string> hostName;
    int error;
    std::optional<Addresses> addresses;
    Addresses interfaces;
    std::string result;
    std::string out;
    std::string err;
};

class LocalAddress : public ::testing::TestWithParam<LookupCase> {};

// The normal and the error output go to separate streams and are compared whole, so a line on the
// wrong stream or an additional line fails the row.
TEST_P(LocalAddress, ReportsAddressAndDiagnostics) {
    const LookupCase& c = GetParam();
    FakeNames names;
    names.name = c.hostName;
    names.error = c.error;
    names.addresses = c.addresses;
    names.interfaces = c.interfaces;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(localAddress(names, out, err), c.result);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, LocalAddress,
    ::testing::Values(
        LookupCase{"lastOfSeveral",
                   "tablehost",
                   0,
                   Addresses{"192.168.1.20", "10.0.0.7"},
                   {},
                   "10.0.0.7",
                   "Host name is tablehost.\n",
                   ""},
        LookupCase{"noHostName",
                   std::nullopt,
                   10093,
                   Addresses{"192.168.1.20"},
                   {},
                   "Not Connected",
                   "",
                   "Error 10093 when getting local host name.\n"},
        LookupCase{"badLookup",
                   "tablehost",
                   0,
                   std::nullopt,
                   {},
                   "Not Connected",
                   "Host name is tablehost.\n",
                   "Yow!  Bad host lookup.\n"},
        LookupCase{"noAddresses",
                   "tablehost",
                   0,
                   Addresses{},
                   {"192.168.1.20"},
                   "Not Connected",
                   "Host name is tablehost.\n",
                   ""},
        // Linux answers its own name with loopback only; the interfaces stand in for it.
        LookupCase{"loopbackOnlyUsesInterfaces",
                   "tablehost",
                   0,
                   Addresses{"127.0.1.1"},
                   {"192.168.1.20", "10.0.0.7"},
                   "10.0.0.7",
                   "Host name is tablehost.\n",
                   ""},
        LookupCase{"onlyLoopbackMachine",
                   "tablehost",
                   0,
                   Addresses{"127.0.0.1"},
                   {},
                   "127.0.0.1",
                   "Host name is tablehost.\n",
                   ""},
        LookupCase{"realAddressKeptOverInterfaces",
                   "tablehost",
                   0,
                   Addresses{"127.0.1.1", "192.168.1.20"},
                   {"10.0.0.7"},
                   "192.168.1.20",
                   "Host name is tablehost.\n",
                   ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

} // namespace
} // namespace pellory

namespace pellory {
namespace {

// The real name services on this machine: whatever its network, they answer in dotted IPv4.
TEST(SystemNames, AnswerWithDottedIpv4Addresses) {
    SystemNameService names;
    const std::optional<std::string> name = names.hostName();
    // Stops here when there is no name, since the next lines dereference it.
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->empty());
    EXPECT_LT(name->size(), 80u);

    const auto local = names.lookUp("localhost");
    ASSERT_TRUE(local);
    // Searches the whole list, because a machine may give localhost more than one address.
    EXPECT_NE(std::find(local->begin(), local->end(), "127.0.0.1"), local->end());

    // The top-level domain .invalid is reserved and never resolves, so this lookup fails with or
    // without a network. The error number is read straight after it, while it still belongs to
    // that failure.
    EXPECT_FALSE(names.lookUp("no-such-host.invalid"));
    EXPECT_NE(names.lastError(), 0);

    // A machine with no network has no interface addresses, and the loop then passes without
    // checking anything. Where there are some, loopback must already be filtered out, because the
    // lookup uses this list to replace a loopback answer. Three dots rule out the IPv6 form.
    for (const std::string& address : names.interfaceAddresses()) {
        EXPECT_FALSE(address.starts_with("127.")) << address;
        EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
    }
}

} // namespace
} // namespace pellory
