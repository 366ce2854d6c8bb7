// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sound player that plays nothing but decides every request as the real one does, through the
// same SoundPolicy, and writes down what became of it. Whether a sound is still playing is up to
// the test: a started sound plays until finishPlaying() is called or another one cuts it off.

#include "platform/sound/sound.h"
#include "platform/sound/sound_policy.h"
#include "platform/text.h"

#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace pellory::testing {

class RecordingSound : public SoundPlayer {
public:
    struct Request {
        bool embedded = false;
        int number = 0; // the wave, for an embedded request
        Text path;      // the file, for a file request
        SoundOutcome outcome = SoundOutcome::Played;
        bool cutOff = false; // played, then stopped by a later request

        friend bool operator==(const Request&, const Request&) = default;
        friend std::ostream& operator<<(std::ostream& out, const Request& r) {
            if (r.embedded)
                out << "{wave " << r.number;
            else
                out << "{file '" << r.path << "'";
            const char* outcome = r.outcome == SoundOutcome::Played    ? "played"
                                  : r.outcome == SoundOutcome::Dropped ? "dropped"
                                                                       : "alert";
            return out << ", " << outcome << (r.cutOff ? ", cut off}" : "}");
        }
    };

    void playEmbedded(int number) override {
        const SoundDecision decision = SoundPolicy::forEmbedded(playing());
        apply(decision, Request{true, number, Text(), decision.outcome, false});
    }

    void playFile(const Text& path) override {
        const SoundDecision decision = SoundPolicy::forFile(playing(), fileExists(path));
        apply(decision, Request{false, 0, path, decision.outcome, false});
    }

    // The sound that is playing comes to its end.
    void finishPlaying() { current_.reset(); }
    bool playing() const { return current_.has_value(); }
    // The request whose sound is playing now.
    const Request* nowPlaying() const { return current_ ? &requests[*current_] : nullptr; }

    // Whether a file can be found. By default the real file system is asked, with the Windows-1252
    // text turned into the desktop's file name as the real player does it.
    std::function<bool(const Text&)> fileExists = [](const Text& path) {
        return SoundPolicy::fileFound(std::filesystem::path(toQt(path).toStdU16String()));
    };

    std::vector<Request> requests;

    std::size_t count(SoundOutcome outcome) const {
        std::size_t n = 0;
        for (const auto& r : requests)
            n += r.outcome == outcome ? 1 : 0;
        return n;
    }

private:
    void apply(const SoundDecision& decision, Request request) {
        if (decision.stopPlaying && current_) {
            requests[*current_].cutOff = true;
            current_.reset();
        }
        requests.push_back(std::move(request));
        // The desktop's alert is not a sound of ours: it does not hold off the next request.
        if (decision.outcome == SoundOutcome::Played)
            current_ = requests.size() - 1;
    }

    std::optional<std::size_t> current_;
};

} // namespace pellory::testing
