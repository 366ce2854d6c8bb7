// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sends the connection's outgoing messages in order, the answers ("GOOD", "BAD") at least kGapMs
// apart. Several flips that came in one read are answered one by one in a single pass; written
// back to back, the answers would reach the partner glued into one read, and a partner that takes
// one message per read would lose all but the first.

#include "platform/text.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

class QTimer;

namespace pellory {

class AnswerPacer final : public QObject {
public:
    // write hands one message to the connection; failed reports what a delayed write threw.
    using Write = std::function<void(const Text& message)>;
    using Failed = std::function<void(const std::function<void()>& write)>;

    AnswerPacer(QObject* parent, Write write, Failed guard);

    // An answer: it leaves kGapMs after the previous one at the earliest.
    void answer(const Text& message);
    // Any other message: at once, unless answers wait, then behind them.
    void send(const Text& message);
    // The connection has ended: what waits is dropped.
    void clear();

    static constexpr int kGapMs = 5;
    // A partner that floods flips reads no message at a time: past this many waiting, all that
    // waits leaves at once, so the answers meet the connection's own limit on what may wait to
    // leave (it stops reading) instead of piling up here.
    static constexpr std::size_t kMostWaiting = 64;

private:
    struct Waiting {
        Text message;
        bool answer;
    };
    void drain(bool paced = true);

    Write write_;
    Failed guard_;
    std::deque<Waiting> waiting_;
    QTimer* timer_;
    std::chrono::steady_clock::time_point lastAnswer_{};
    bool answered_ = false;
};

} // namespace pellory
