// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave_file.h"

#include "little_endian.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace artgen {

// The file is assembled in memory first because its header holds sizes that depend on the data.
// Widths other than 8 take the 16-bit branch, so pass only 8 or 16.
bool writeWave(const QString& path, const std::vector<double>& samples, int bitsPerSample) {
    const int bytesPerSample = bitsPerSample / 8;
    QByteArray data;
    data.reserve(static_cast<qsizetype>(samples.size()) * bytesPerSample);
    for (double s : samples) {
        const double v = std::clamp(s, -1.0, 1.0);
        if (bitsPerSample == 8) {
            // Maps -1, 0 and 1 to 1, 128 and 255.
            data.append(static_cast<char>(static_cast<quint8>(std::lround(128 + v * 127))));
        } else {
            put16(data, static_cast<quint16>(static_cast<qint16>(std::lround(v * 32767))));
        }
    }
    if (data.size() % 2 == 1)
        data.append('\0'); // chunks are word aligned; the size field keeps the true length

    // Counted from the samples, not from the padded buffer. Three 8-bit samples give 3 here, while
    // the RIFF size below counts 4 data bytes and comes to 40, the file's 48 bytes less the 8 of
    // the RIFF tag and size.
    const quint32 dataSize = static_cast<quint32>(samples.size()) * bytesPerSample;
    QByteArray file;
    file.append("RIFF", 4);
    put32(file, static_cast<quint32>(4 + 8 + 16 + 8 + data.size()));
    file.append("WAVE", 4);
    file.append("fmt ", 4);
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, sampleRate);
    put32(file, static_cast<quint32>(sampleRate * bytesPerSample));
    put16(file, static_cast<quint16>(bytesPerSample));
    put16(file, static_cast<quint16>(bitsPerSample));
    file.append("data", 4);
    put32(file, dataSize);
    file.append(data);

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too.
    return out.write(file) == file.size();
}

} // namespace artgen
