// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A random source that plays back a scripted sequence, and a clock stopped at one second, so a
// test decides every draw and every seed.

#include "platform/random_source.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace pellory::testing {

class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<std::int32_t> values) : script(values) {}

    void seed(std::uint32_t value) override { seeds.push_back(value); }

    // Running past the script is a fault of the test, not a reason to loop for ever.
    std::int32_t next() override {
        if (position >= script.size())
            throw std::logic_error("the scripted random sequence ran out");
        return script[position++];
    }

    std::size_t drawsTaken() const { return position; }

    std::vector<std::int32_t> script;
    std::size_t position = 0;
    std::vector<std::uint32_t> seeds;
};

class FixedSeed : public SeedSource {
public:
    explicit FixedSeed(std::uint32_t value = 1'700'000'000u) : value(value) {}
    std::uint32_t nextSeed() override {
        ++reads;
        return value;
    }

    std::uint32_t value;
    int reads = 0;
};

} // namespace pellory::testing
