// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writer of RIFF WAVE files: PCM, mono, 8 or 16 bits.

#include <QString>
#include <vector>

namespace artgen {

constexpr int sampleRate = 22050;

// `samples` are in -1..1 and clipped there; 8-bit files store them unsigned around 128.
bool writeWave(const QString& path, const std::vector<double>& samples, int bitsPerSample);

} // namespace artgen
