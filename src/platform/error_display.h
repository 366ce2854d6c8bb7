#pragma once

#include "error.h"
#include "text.h"

#include <exception>
#include <utility>

class QWidget;

namespace pellory {

// Where an error that escapes an event handler is shown.
class ErrorDisplay {
public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(const Text& message) = 0;
};

// The real one: a modal message box captioned "Quornix" with the message and a full stop, a
// stop icon and an OK button.
class MessageBoxErrorDisplay final : public ErrorDisplay {
public:
    explicit MessageBoxErrorDisplay(QWidget* owner = nullptr) : owner_(owner) {}
    void showError(const Text& message) override;
    void setOwner(QWidget* owner) { owner_ = owner; }

private:
    QWidget* owner_;
};

// Runs one event handler. An error that escapes it abandons the rest of the handler and is shown;
// the program goes on. Qt forbids exceptions crossing its event loop, so every signal connection
// of the program goes through here.
template <class Handler> void guarded(ErrorDisplay& display, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const PlatformError& error) {
        display.showError(error.message());
    } catch (const std::exception& error) {
        display.showError(error.what());
    }
}

} // namespace pellory
