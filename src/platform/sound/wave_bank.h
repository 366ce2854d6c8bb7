// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The waves the program carries for the engine to play by number, decoded once into the stream's
// format. The program says which there are; the engine knows no numbers of its own.

#include "wave_reader.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace pellory {

struct EmbeddedWave {
    int number;
    QString path; // a file Qt opens: the program's embedded ones are resource paths
};

class WaveBank {
public:
    explicit WaveBank(std::vector<EmbeddedWave> waves) : waves_(std::move(waves)) {}

    // Decodes every wave into `channels` at `rate`, ahead of its first use.
    void decodeAll(int rate, int channels);
    // The wave `number` in the format decodeAll was given; null for a number the program did
    // not give, or a wave that does not decode (tried again at the next request).
    std::shared_ptr<const PcmSound> find(int number);

private:
    std::vector<EmbeddedWave> waves_;
    int rate_ = 0;
    int channels_ = 0;
    std::map<int, std::shared_ptr<const PcmSound>> decoded_;
};

} // namespace pellory
