#pragma once

// The game table as the card and dice rules see it: the window's table controls by element.

#include "platform/table_view.h"

#include <array>
#include <functional>

class QWidget;

namespace pellory {

class WindowTable final : public TableView {
public:
    // controls: the widget of each element, in the order of TableElement. showTable widens the
    // window and turns the sizer to its table-shown state.
    WindowTable(std::array<QWidget*, kTableElementCount> controls, std::function<void()> showTable);

    void setPicture(TableElement element, int bitmap) override;
    void setShown(TableElement element, bool shown) override;
    void setEnabled(TableElement element, bool enabled) override;
    void showTable() override;

    QWidget* widget(TableElement element) const;

private:
    std::array<QWidget*, kTableElementCount> controls_;
    std::function<void()> showTable_;
};

} // namespace pellory
