// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "error.h"
#include "text.h"

#include <QString>

#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

class QWidget;

namespace pellory {

// Where an error that escapes an event handler is shown.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    // reason: why it happened and the way out, or empty (see PlatformError).
    virtual void showError(const Text& message, const Text& reason) = 0;
    void showError(const Text& message) { showError(message, Text()); }
};

// The real one: a modal message box under the program's caption with the message and a full stop,
// a stop icon and an OK button; a reason goes on a line of its own under the message.
//
// Boxes stack while their nested event loops run, so a partner who keeps sending bad fields
// could pile them up without end. A box with the text of one still open adds nothing, and no
// more than kMostOpen boxes are open at once: what would go past that is not shown.
class MessageBoxErrorDisplay final : public ErrorDisplay {
public:
    explicit MessageBoxErrorDisplay(QString caption, QWidget* owner = nullptr)
        : caption_(std::move(caption)), owner_(owner) {}
    using ErrorDisplay::showError;
    void showError(const Text& message, const Text& reason) override;
    void setOwner(QWidget* owner) { owner_ = owner; }

    static constexpr std::size_t kMostOpen = 3;

private:
    QString caption_;
    QWidget* owner_;
    std::vector<Text> open_; // the texts of the boxes open now
};

// Runs one event handler. An error that escapes it abandons the rest of the handler and is shown;
// the program goes on. Qt forbids exceptions crossing its event loop, so every signal connection
// of the program goes through here.
template <class Handler> void guarded(ErrorDisplay& display, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const PlatformError& error) {
        display.showError(error.message(), error.reason());
    } catch (const std::exception& error) {
        display.showError(error.what());
    }
}

} // namespace pellory
