// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads and decodes wave files on a worker thread of its own, one at a time, so that a damaged or
// huge file can neither hang nor flood the window. A load that is cancelled before it is done is
// thrown away when it comes back.

#include "wave_reader.h"

#include <QObject>
#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace pellory {

class WaveLoader final : public QObject {
public:
    using Done = std::function<void(WaveFile)>;

    WaveLoader();
    // Waits for the load in flight, whose result is then dropped.
    ~WaveLoader() override;

    // Reads `path` and converts it to `channels` at `rate`, at most `maxFrames` long. `done` is
    // called on this object's thread, unless the load was cancelled or another started meanwhile.
    void load(std::filesystem::path path, int rate, int channels, std::size_t maxFrames, Done done);
    void cancel();
    // Whether a load is in flight and not cancelled.
    bool busy() const { return loading_; }

private:
    void finish(std::uint64_t ticket, WaveFile file, const Done& done);

    QThreadPool pool_;
    bool loading_ = false;
    std::uint64_t ticket_ = 0;
};

} // namespace pellory
