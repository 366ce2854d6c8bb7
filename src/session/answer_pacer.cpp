// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/answer_pacer.h"

#include <QTimer>

#include <utility>

namespace pellory {

AnswerPacer::AnswerPacer(QObject* parent, Write write, Failed guard)
    : QObject(parent), write_(std::move(write)), guard_(std::move(guard)),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    // A coarse timer may fire early, and the gap is the point.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { guard_([this] { drain(); }); });
}

void AnswerPacer::answer(const Text& message) {
    waiting_.push_back({message, true});
    drain(waiting_.size() <= kMostWaiting);
}

void AnswerPacer::send(const Text& message) {
    waiting_.push_back({message, false});
    drain();
}

void AnswerPacer::clear() {
    waiting_.clear();
    timer_->stop();
}

void AnswerPacer::drain(bool paced) {
    using namespace std::chrono;
    if (!paced)
        timer_->stop();
    while (!waiting_.empty()) {
        const Waiting& front = waiting_.front();
        if (paced && front.answer && answered_) {
            const steady_clock::duration since = steady_clock::now() - lastAnswer_;
            if (since < milliseconds(kGapMs)) {
                const auto left = duration_cast<milliseconds>(milliseconds(kGapMs) - since);
                // Whole milliseconds, rounded up, so the gap is never short.
                timer_->start(static_cast<int>(left.count()) + 1);
                return;
            }
        }
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.answer) {
            lastAnswer_ = steady_clock::now();
            answered_ = true;
        }
        // A write that throws (the connection went) leaves the rest waiting for clear().
        write_(next.message);
    }
}

} // namespace pellory
