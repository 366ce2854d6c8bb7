// SPDX-License-Identifier: GPL-3.0-or-later
// The guard around every event handler, and the error box it shows.

#include "app/program_name.h"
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

// Checks that an exception thrown inside a guarded handler becomes one shown error, and that the
// real error box presents it correctly. The first tests pass the guard a recording display, whose
// message and reason lists grow in step, so the same index in both belongs to one error. The later
// tests open a real modal box, which blocks its caller. They therefore start a timer first, and
// its callback reads the box and presses OK from inside the box's own event loop.
class RecordingErrorDisplay : public ErrorDisplay {
public:
    void showError(const Text& message, const Text& reason) override {
        shown.push_back(message);
        reasons.push_back(reason);
    }
    std::vector<Text> shown;
    std::vector<Text> reasons;
};

TEST(Guard, AnEscapingErrorIsShownAndTheRestOfTheHandlerSkipped) {
    RecordingErrorDisplay display;
    std::vector<std::string> steps;
    guarded(display, [&] {
        steps.push_back("before");
        toInt("12x"); // fails as a received value does
        steps.push_back("after");
    });
    EXPECT_EQ(steps, std::vector<std::string>{"before"});
    EXPECT_EQ(display.shown, std::vector<Text>{"'12x' is not a valid integer value"});

    // The program goes on: the next handler runs normally.
    guarded(display, [&] { steps.push_back("next"); });
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "next"}));
    EXPECT_EQ(display.shown.size(), 1u);
}

TEST(Guard, ShowsErrorsOfEveryKindItCatches) {
    RecordingErrorDisplay display;
    guarded(display, [] { throw PlatformError("Send - Socket Not Connected"); });
    // A standard exception, not a PlatformError, must reach the display too, with its what() text
    // as the message.
    guarded(display, [] { throw std::out_of_range("out of range"); });
    guarded(display, [] { throw PlatformError("Connect - No Answer", "Check the address."); });
    EXPECT_EQ(display.shown, (std::vector<Text>{"Send - Socket Not Connected", "out of range",
                                                "Connect - No Answer"}));
    EXPECT_EQ(display.reasons, (std::vector<Text>{"", "", "Check the address."}));
}

// The defaults for format and icon differ from the values the tests expect, so a box that was
// never read cannot pass those checks.
struct SeenBox {
    bool found = false;
    QString title;
    QString text;
    QString informative;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Shows the error of throwing through the real display and reports what the box showed.
template <class Throw> SeenBox showThroughTheBox(Throw throwing) {
    SeenBox seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box may be up yet on an early tick. Once one has been read, later ticks must not
        // overwrite the record or click again.
        if (box == nullptr || seen.found)
            return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informative = box->informativeText();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        // Button texts can carry a mnemonic marker, so "&OK" is recorded as "OK".
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text().remove(QLatin1Char('&'));
        // Closing comes last, after everything has been read from the box, and it lets the blocked
        // guarded call below return.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    // The callback captures nothing, because it can still fire after this function and its locals
    // are gone.
    QTimer::singleShot(5000, [] {
        if (QWidget* stuck = QApplication::activeModalWidget())
            stuck->close(); // a fault must not hang the test
    });

    MessageBoxErrorDisplay display(programName());
    // The poll must already be running here, since control comes back only once the box is closed.
    guarded(display, throwing);
    poll.stop();
    return seen;
}

TEST(MessageBoxErrorDisplay, ShowsAStopBoxCaptionedQuornixWithAFullStop) {
    const SeenBox seen =
        showThroughTheBox([] { throw PlatformError("Host Lookup - Could Not Find Host Entry"); });
    ASSERT_TRUE(seen.found) << "no modal box was shown";
    EXPECT_EQ(seen.title, QStringLiteral("Quornix"));
    // The thrown message ends in "Entry" and the box shows "Entry.", so the display adds the full
    // stop.
    EXPECT_EQ(seen.text, QStringLiteral("Host Lookup - Could Not Find Host Entry."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(seen.informative, QString()) << "an error without a reason has no second line";
}

TEST(MessageBoxErrorDisplay, ShowsTheReasonOnALineOfItsOwnUnderTheUnchangedMessage) {
    const SeenBox seen = showThroughTheBox([] {
        throw PlatformError("Listen - Error Binding Socket",
                            "Port 123 is below 1024 <b>and</b> needs an administrator.");
    });
    ASSERT_TRUE(seen.found) << "no modal box was shown";
    EXPECT_EQ(seen.text, QStringLiteral("Listen - Error Binding Socket."));
    EXPECT_EQ(seen.informative,
              QStringLiteral("Port 123 is below 1024 <b>and</b> needs an administrator."));
}

TEST(MessageBoxErrorDisplay, ShowsAPartnersTextAsPlainTextNotAsMarkUp) {
    // A received value ends up in the conversion error's message.
    const SeenBox seen = showThroughTheBox([] { toInt("<b>12</b>"); });
    ASSERT_TRUE(seen.found) << "no modal box was shown";
    EXPECT_EQ(seen.text, QStringLiteral("'<b>12</b>' is not a valid integer value."));
    // text() returns the tags unchanged in either format, so only this check shows that they are
    // not rendered as bold.
    EXPECT_EQ(seen.format, Qt::PlainText);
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
    MessageBoxErrorDisplay display(programName());
    display.showError("'\x80\xE9' is not a valid integer value");
    poll.stop();
    // In Windows-1252, byte 0x80 is the euro sign U+20AC and 0xE9 is U+00E9. Reading the bytes as
    // Latin-1 would turn the first into a control character.
    EXPECT_EQ(text, QString::fromUtf16(u"'\u20AC\u00E9' is not a valid integer value."));
}

} // namespace
} // namespace pellory
