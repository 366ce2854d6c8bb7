// The guard around every event handler, and the error box it shows.

#include "platform/error.h"
#include "platform/error_display.h"
#include "platform/text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pellory {
namespace {

// Checks that guarded ends a handler at an exception, hands the error's text to an ErrorDisplay
// and lets later handlers run. The first tests use a display that only records what it is given.
// The later ones open the real modal box, which holds up the test until it is dismissed, so a
// polling timer started beforehand reads the box and clicks OK from inside its event loop.
class RecordingErrorDisplay : public ErrorDisplay {
public:
    void showError(const Text& message) override { shown.push_back(message); }
    std::vector<Text> shown;
};

TEST(Guard, AnEscapingErrorIsShownAndTheRestOfTheHandlerSkipped) {
    RecordingErrorDisplay display;
    std::vector<std::string> steps;
    guarded(display, [&] {
        steps.push_back("before");
        toInt("12x"); // fails as a received value does
        steps.push_back("after");
    });
    // The missing "after" shows that toInt's exception left the lambda; getting here at all shows
    // that guarded did not pass it on.
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    EXPECT_EQ(display.shown, std::vector<Text>{"'12x' is not a valid integer value"});

    // The program goes on: the next handler runs normally.
    guarded(display, [&] { steps.push_back("next"); });
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "next"}));
    EXPECT_EQ(display.shown.size(), 1u);
}

TEST(Guard, ShowsErrorsOfEveryKindItCatches) {
    RecordingErrorDisplay display;
    guarded(display, [] { throw PlatformError("Send - Socket Not Connected"); });
    // A standard exception's what() text must reach the display just as the PlatformError's
    // message does.
    guarded(display, [] { throw std::out_of_range("out of range"); });
    EXPECT_EQ(display.shown, (std::vector<Text>{"Send - Socket Not Connected", "out of range"}));
}

struct SeenBox {
    bool found = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

TEST(MessageBoxErrorDisplay, ShowsAStopBoxCaptionedQuornixWithAFullStop) {
    SeenBox seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick may come before the box is up or after it was read; both are passed over, so seen
        // keeps the first box's values.
        if (box == nullptr || seen.found)
            return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // A button's text may hold an & marking its shortcut key; with it removed, "&OK" compares
        // equal to "OK".
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTimer::singleShot(5000, [] {
        if (QWidget* stuck = QApplication::activeModalWidget())
            stuck->close(); // a fault must not hang the test
    });

    MessageBoxErrorDisplay display;
    guarded(display, [] { throw PlatformError("Host Lookup - Could Not Find Host Entry"); });
    poll.stop();

    ASSERT_TRUE(seen.found) << "no modal box was shown";
    EXPECT_EQ(seen.title, QStringLiteral("Quornix"));
    // The full stop comes from the display: the thrown text ends at "Entry".
    EXPECT_EQ(seen.text, QStringLiteral("Host Lookup - Could Not Find Host Entry."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
}

TEST(MessageBoxErrorDisplay, ShowsWindows1252TextAsItsCharacters) {
    QString text;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    MessageBoxErrorDisplay display;
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells
    // the two conversions apart; 0xE9 is the same letter in both.
    display.showError("'\x80\xE9' is not a valid integer value");
    poll.stop();
    EXPECT_EQ(text, QString::fromUtf16(u"'\u20AC\u00E9' is not a valid integer value."));
}

} // namespace
} // namespace pellory
