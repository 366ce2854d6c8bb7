#pragma once

#include <cstdint>
#include <random>

namespace pellory {

// The one generator that the card and dice tables draw from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(std::uint32_t value) = 0;
    // A value in 0..2147483647.
    virtual std::int32_t next() = 0;
};

class StdRandomSource final : public RandomSource {
public:
    void seed(std::uint32_t value) override { engine_.seed(value); }
    std::int32_t next() override { return static_cast<std::int32_t>(engine_() >> 1); }

private:
    std::mt19937 engine_{0};
};

// Whole seconds of the current time, for seeding.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t nowSeconds() = 0;
};

class SystemClock final : public Clock {
public:
    std::uint32_t nowSeconds() override;
};

} // namespace pellory
