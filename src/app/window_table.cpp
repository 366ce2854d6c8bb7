#include "window_table.h"

#include "platform/widgets.h"

#include <stdexcept>
#include <utility>

namespace pellory {

WindowTable::WindowTable(std::array<QWidget*, kTableElementCount> controls,
                         std::function<void()> showTable)
    : controls_(controls), showTable_(std::move(showTable)) {
    for (QWidget* control : controls_) {
        if (!control)
            throw std::invalid_argument("WindowTable: every table element needs its control");
    }
}

QWidget* WindowTable::widget(TableElement element) const {
    return controls_[static_cast<std::size_t>(element)];
}

void WindowTable::setPicture(TableElement element, int bitmap) {
    if (auto* picture = qobject_cast<TImage*>(widget(element)))
        picture->setPictureNumber(bitmap);
}

void WindowTable::setShown(TableElement element, bool shown) {
    widget(element)->setVisible(shown);
}

void WindowTable::setEnabled(TableElement element, bool enabled) {
    widget(element)->setEnabled(enabled);
}

void WindowTable::showTable() {
    showTable_();
}

} // namespace pellory
