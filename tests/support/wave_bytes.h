// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Wave files made by the tests themselves, field by field, so that each case can break exactly
// one thing: a chunk size, the format tag, the data's length.

#include <cstdint>
#include <string>
#include <vector>

namespace pellory::testing {

struct WaveShape {
    std::uint16_t formatTag = 1; // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 8;
    std::int32_t blockAlign = -1;  // -1: channels * bits / 8
    std::uint32_t formatSize = 16; // the fmt chunk's body; more than 16 is padded with zeros
    std::vector<std::uint8_t> data;
    std::int64_t dataSizeField = -1; // -1: the true size of `data`
    std::int64_t riffSizeField = -1; // -1: the true size
    bool withFormat = true;
    bool withData = true;
    std::string extraChunkBefore; // the tag of an odd-sized chunk put before the fmt chunk
};

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

inline std::vector<std::uint8_t> waveBytes(const WaveShape& s) {
    std::vector<std::uint8_t> body;
    putTag(body, "WAVE");
    if (!s.extraChunkBefore.empty()) {
        putTag(body, s.extraChunkBefore.c_str());
        put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0}); // three bytes and the pad byte
    }
    if (s.withFormat) {
        putTag(body, "fmt ");
        put32(body, s.formatSize);
        const std::uint32_t align =
            s.blockAlign >= 0 ? static_cast<std::uint32_t>(s.blockAlign) : s.channels * s.bits / 8u;
        std::vector<std::uint8_t> fmt;
        put16(fmt, s.formatTag);
        put16(fmt, s.channels);
        put32(fmt, s.rate);
        put32(fmt, s.rate * align);
        put16(fmt, align);
        put16(fmt, s.bits);
        fmt.resize(s.formatSize, 0);
        body.insert(body.end(), fmt.begin(), fmt.end());
    }
    if (s.withData) {
        putTag(body, "data");
        put32(body, s.dataSizeField >= 0 ? static_cast<std::uint32_t>(s.dataSizeField)
                                         : static_cast<std::uint32_t>(s.data.size()));
        body.insert(body.end(), s.data.begin(), s.data.end());
    }
    std::vector<std::uint8_t> file;
    putTag(file, "RIFF");
    put32(file, s.riffSizeField >= 0 ? static_cast<std::uint32_t>(s.riffSizeField)
                                     : static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace pellory::testing
