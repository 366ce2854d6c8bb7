#pragma once

// The game table as the card and dice rules see it: the window's table controls by element.

#include "platform/table_view.h"
#include "platform/text.h"

#include <array>
#include <functional>

class QWidget;

namespace pellory {

class WindowTable final : public TableView {
public:
    // controls: the widget of each element, in the order of TableElement. showTable widens the
    // window and turns the sizer to its table-shown state. cardName: what card n (1..52) is called
    // aloud, so that a face-up card says which card it is.
    WindowTable(std::array<QWidget*, kTableElementCount> controls, std::function<void()> showTable,
                std::function<Text(int card)> cardName);

    void setPicture(TableElement element, int bitmap) override;
    void setShown(TableElement element, bool shown) override;
    void setEnabled(TableElement element, bool enabled) override;
    void showTable() override;

    QWidget* widget(TableElement element) const;
    // The catalogue bitmap an image element shows, 0 before it is given one.
    int pictureNumber(TableElement element) const;

private:
    QString faceUpCardName(TableElement element) const;

    std::array<QWidget*, kTableElementCount> controls_;
    std::function<void()> showTable_;
    std::function<Text(int card)> cardName_;
    std::array<int, kTableElementCount> pictures_{}; // the bitmap each image shows
};

} // namespace pellory
