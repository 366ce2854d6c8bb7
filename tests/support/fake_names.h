// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A name service that answers what the test sets.

#include "platform/name_service.h"

namespace pellory::testing {

// Answers from public fields that a test may change between calls; by default the host has a name
// and one address, but no interfaces.
class FakeNames : public NameService {
public:
    std::optional<std::string> name = "tablehost";
    int error = 0;
    std::optional<std::vector<std::string>> addresses = std::vector<std::string>{"192.168.1.20"};
    std::vector<std::string> interfaces;
    int lookUps = 0;

    std::optional<std::string> hostName() override { return name; }
    int lastError() override { return error; }
    // Ignores the name asked for, and counts the call even when addresses is empty.
    std::optional<std::vector<std::string>> lookUp(const std::string&) override {
        ++lookUps;
        return addresses;
    }
    std::vector<std::string> interfaceAddresses() override { return interfaces; }
};

} // namespace pellory::testing
