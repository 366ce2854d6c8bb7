// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave_loader.h"

#include <memory>

namespace pellory {

WaveLoader::WaveLoader() {
    pool_.setMaxThreadCount(1);
}

WaveLoader::~WaveLoader() {
    cancel();
    pool_.clear();
    pool_.waitForDone();
}

void WaveLoader::load(std::filesystem::path path, int rate, int channels, std::size_t maxFrames,
                      Done done) {
    loading_ = true;
    const std::uint64_t ticket = ++ticket_;
    pool_.start(
        [this, ticket, path = std::move(path), rate, channels, maxFrames, done = std::move(done)] {
            WaveFile file = readWaveFile(path);
            if (file.error == WaveError::None)
                file.sound = convertPcm(file.sound, rate, channels, maxFrames);
            auto result = std::make_shared<WaveFile>(std::move(file));
            // The loader waits for its worker before it goes, so `this` outlives the call.
            QMetaObject::invokeMethod(
                this, [this, ticket, result, done] { finish(ticket, std::move(*result), done); },
                Qt::QueuedConnection);
        });
}

void WaveLoader::cancel() {
    ++ticket_;
    loading_ = false;
}

void WaveLoader::finish(std::uint64_t ticket, WaveFile file, const Done& done) {
    if (ticket != ticket_ || !loading_)
        return; // cancelled, or overtaken by a later load, while it loaded
    loading_ = false;
    done(std::move(file));
}

} // namespace pellory
