// SPDX-License-Identifier: GPL-3.0-or-later
// The program's dialogs, driven as a person would: real clicks on the real buttons and keys typed
// into whatever has the focus, while exec() runs.

#include "app/about_dialog.h"
#include "app/how_to_play_dialog.h"
#include "platform/widgets/fixed_dialog.h"
#include "platform/widgets/modal_result.h"
#include "resources/resources.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "session/local_address_dialog.h"
#include "share/url_dialogs.h"
#include "support/modal.h"
#include "support/screenshots.h"

#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pellory {
namespace {

using testing::closeByFrame;
using testing::execWith;
using testing::pressButton;
using testing::pressKey;
using testing::typeText;

using Factory = std::function<std::unique_ptr<FixedDialog>()>;

// The incoming address and the local address are filled in by the window before exec().
std::unique_ptr<FixedDialog> makeIncomingUrl() {
    // The type's own pointer is needed here, because addressEdit is set through IncomingUrlDialog
    // and only then is the dialog handed over as a FixedDialog.
    auto dialog = std::make_unique<IncomingUrlDialog>();
    dialog->addressEdit->setText(QStringLiteral("http://example.org/page?a=1"));
    return dialog;
}

std::unique_ptr<FixedDialog> makeIpInfo() {
    auto dialog = std::make_unique<LocalAddressDialog>();
    // The last two characters matter to copyCases below: End and two Shift+Left on this address
    // select "20".
    dialog->addressEdit->setText(QStringLiteral("192.168.1.20"));
    return dialog;
}

// Each factory builds a new dialog when it is called, so no text, focus or selection passes from
// one case to the next. Nothing is built when these constants are initialised, which matters
// because a widget may only be made once the application object exists. They must stay above the
// tables, which copy them during the same start-up.
const Factory connectDialog = [] { return std::make_unique<ConnectDialog>(); };
const Factory hostDialog = [] { return std::make_unique<HostDialog>(); };
const Factory ipInfoDialog = makeIpInfo;
const Factory sendUrlDialog = [] { return std::make_unique<SendUrlDialog>(); };
const Factory incomingUrlDialog = makeIncomingUrl;
const Factory aboutBox = [] { return std::make_unique<AboutDialog>(); };
const Factory howToPlay = [] { return std::make_unique<HowToPlayDialog>(); };

// One thing a person does to an open dialog.
struct Step {
    // The kind decides which of the two fields below counts: CloseBox reads neither, and Key and
    // ShiftKey read only the key.
    enum Kind { Click, Key, ShiftKey, Type, CloseBox } kind;
    QString what; // button name for Click, text for Type
    // Left at this value by the steps that press no key; perform() does not read it for them.
    Qt::Key key = Qt::Key_unknown;
};

Step click(const char* button) {
    return {Step::Click, QString::fromLatin1(button)};
}
Step key(Qt::Key key) {
    return {Step::Key, {}, key};
}
// Shift with an arrow, Home or End extends a selection, and Shift with Tab walks the focus
// backwards; the tables use it for both.
Step shiftKey(Qt::Key key) {
    return {Step::ShiftKey, {}, key};
}
// Decoded as UTF-8, unlike the button names, so a typed text may hold characters outside Latin-1.
Step type(const char* text) {
    return {Step::Type, QString::fromUtf8(text)};
}
Step closeBox() {
    return {Step::CloseBox, {}};
}

// Turns a step of a table into the matching helper call. A new kind needs a case here, or its step
// would pass without doing anything.
void perform(QWidget* dialog, const Step& step) {
    switch (step.kind) {
    case Step::Click:
        pressButton(dialog, step.what);
        break;
    case Step::Key:
        pressKey(dialog, step.key);
        break;
    case Step::ShiftKey:
        pressKey(dialog, step.key, Qt::ShiftModifier);
        break;
    case Step::Type:
        typeText(dialog, step.what);
        break;
    case Step::CloseBox:
        closeByFrame(dialog);
        break;
    }
}

// Performs the steps in order; every step but the last must leave the dialog open.
void performAll(FixedDialog& dialog, const std::vector<Step>& steps) {
    // The index tells the last step from the others. With Enter and then a click on Cancel, the
    // dialog must be visible after step 0, while nothing is asked after step 1, which is expected
    // to close it.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        perform(&dialog, steps[i]);
        // Events posted by the step are handled before the dialog is judged, so a close that was
        // only queued is noticed at the step that caused it.
        QCoreApplication::processEvents();
        if (i + 1 < steps.size()) {
            // A failed ASSERT returns from this function only: the remaining steps are skipped,
            // but the caller carries on with its own checks. It also needs the function to return
            // void.
            ASSERT_TRUE(dialog.isVisible()) << "closed early, at step " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Layout: caption, fixed client size, exact texts, the default button, the first focus, the tab
// order, and texts that the fonts installed here do not clip.

struct LayoutCase {
    // Serves as the test's name, after caseName(), and as a part of the screenshot's name.
    const char* name;
    Factory make;
    const char* caption;
    // Compared with the size and with both size limits, so a row also states that the dialog
    // cannot be resized.
    QSize client;
    std::vector<std::pair<const char*, const char*>> buttons; // name, caption
    std::vector<std::pair<const char*, const char*>> labels;  // name, text
    // An empty string matches no button name, so then every button listed in the row must not be
    // the default.
    const char* defaultButton;
    const char* firstFocus;
    // Each row ends on its firstFocus again, which shows that the order is a closed ring and that
    // no further control takes part in it.
    std::vector<const char*> tabOrder; // focus after each Tab from firstFocus
};

// Only the controls named in a row have their texts checked; a label left out of it goes unnoticed
// by the text test. Captions are compared as stored, so a mnemonic such as the one in "&Launch"
// keeps its ampersand here.
const std::vector<LayoutCase> layoutCases = {
    {"connect",
     connectDialog,
     "Connect To Remote Host",
     {364, 157},
     {{"connectButton", "Connect"}, {"pasteButton", "Paste"}, {"cancelButton", "Cancel"}},
     {{"promptLabel", "Enter the IP Address of the remote host:"}, {"portLabel", "Port"}},
     "connectButton",
     "addressEdit",
     // Connect is disabled at open, so Tab passes it by.
     {"portBox", "cancelButton", "pasteButton", "addressEdit"}},
    {"host",
     hostDialog,
     "Host a Game",
     {315, 135},
     {{"okButton", "Yes"}, {"cancelButton", "No"}},
     {{"questionFirstLine", "Are you sure you want to host"},
      {"questionSecondLine", "a new session on your computer?"},
      {"portLabel", "Port"}},
     "okButton",
     "okButton",
     {"cancelButton", "portBox", "okButton"}},
    {"ip-info",
     ipInfoDialog,
     "Local IP Info",
     {298, 132},
     {{"okButton", "Close"}, {"copyButton", "Copy"}},
     {{"promptLabel", "Your Locall IP address is:"}},
     "okButton",
     "addressEdit",
     {"okButton", "copyButton", "addressEdit"}},
    {"send-url",
     sendUrlDialog,
     "Send URL to remote",
     {479, 177},
     {{"sendButton", "Send"}, {"pasteButton", "Paste"}, {"cancelButton", "Cancel"}},
     {{"promptLabel", "Enter the URL to send to remote user:"},
      {"firstLetterW", "W"},
      {"secondLetterW", "W"},
      {"thirdLetterW", "W"}},
     "sendButton",
     "addressEdit",
     {"sendButton", "cancelButton", "pasteButton", "addressEdit"}},
    {"incoming-url",
     incomingUrlDialog,
     "Incoming URL",
     {452, 165},
     {{"launchButton", "&Launch"}, {"copyButton", "Copy"}, {"closeButton", "Close"}},
     {{"promptLabel", "Remote user has sent you the following URL:"},
      {"firstLetterW", "W"},
      {"secondLetterW", "W"},
      {"thirdLetterW", "W"}},
     "", // none: the partner's address is opened only by a deliberate choice
     "addressEdit",
     {"copyButton", "launchButton", "closeButton", "addressEdit"}},
    {"about",
     aboutBox,
     "About Pellory",
     {298, 232},
     {{"okButton", "OK"}},
     {{"comments", "~ Pellory ~"},
      {"versionLabel", "Version:  2.11"},
      {"licenceLabel", "Free software: GPL-3.0-or-later"}},
     "okButton",
     "okButton",
     {"okButton"}},
    {"how-to-play",
     howToPlay,
     "How to Play",
     {420, 360},
     {{"okButton", "OK"}},
     {},
     "okButton",
     "page",
     {"okButton", "page"}},
};

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it a row
// would be printed as raw bytes. It has to stay in the same namespace as LayoutCase.
void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

// Holds no state of its own; it only carries the row to the three layout tests, each of which runs
// once for every row.
class DialogLayout : public ::testing::TestWithParam<LayoutCase> {};

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised case, so
// "how-to-play" becomes "how_to_play". Any other character goes through unchanged, and two rows
// must not end up with the same name.
std::string caseName(const char* name) {
    std::string id;
    for (const char* c = name; *c; ++c) {
        id += (*c == '-') ? '_' : *c;
    }
    return id;
}

// The dialog is never shown here, so the size, texts and default button must already be right when
// its constructor returns.
TEST_P(DialogLayout, ShowsItsCaptionSizeTextsAndDefaultButton) {
    const LayoutCase& row = GetParam();
    auto dialog = row.make();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(row.caption));
    EXPECT_EQ(dialog->size(), row.client);
    // With the minimum and the maximum both equal to the size, the user has no room to resize the
    // dialog.
    EXPECT_EQ(dialog->minimumSize(), row.client);
    EXPECT_EQ(dialog->maximumSize(), row.client);

    for (const auto& [name, caption] : row.buttons) {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        // ASSERT rather than EXPECT, since the following lines use the pointer and a missing
        // button would crash the whole run.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << name;
        // One side is made a std::string so that the characters are compared and not two pointers.
        // Checked for every button, this catches a wrong default as well as a missing one.
        EXPECT_EQ(button->isDefault(), std::string(name) == row.defaultButton) << name;
    }
    for (const auto& [name, text] : row.labels) {
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << name;
    }
}

// This needs a running dialog, because a widget only has the application's focus while its window
// is shown and active.
TEST_P(DialogLayout, OpensWithTheFocusWhereThePlayerTypesAndTabsInOrder) {
    const LayoutCase& row = GetParam();
    auto dialog = row.make();
    // Names are gathered during exec() and compared once afterwards, so a failure prints the whole
    // path and not just the first wrong stop.
    std::vector<std::string> visited;
    execWith<FixedDialog>(*dialog, [&](FixedDialog& open) {
        EXPECT_EQ(QApplication::focusWidget(),
                  open.findChild<QWidget*>(QString::fromLatin1(row.firstFocus)));
        for (std::size_t i = 0; i < row.tabOrder.size(); ++i) {
            pressKey(&open, Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // Lost focus is recorded as a name that no control in the table has, so it shows up as
            // a mismatch in place of a null dereference.
            visited.push_back(focus ? focus->objectName().toStdString() : "(none)");
        }
        // No button is pressed in this test, so the dialog has to be closed by hand for exec() to
        // return; the code is not looked at.
        open.done(mrNone);
    });
    // The row's C strings are copied to std::string first, so that the comparison is by content.
    EXPECT_EQ(visited, std::vector<std::string>(row.tabOrder.begin(), row.tabOrder.end()));
}

// What the fonts installed here make of the layouts: every text inside its control, and every
// control inside the dialog. A screenshot of each dialog goes to the build folder to look at.
TEST_P(DialogLayout, KeepsItsTextsWholeWithTheInstalledFonts) {
    const LayoutCase& row = GetParam();
    auto dialog = row.make();
    execWith<FixedDialog>(*dialog, [&](FixedDialog& open) {
        // The dialog's own coordinates, starting at 0,0, to which the positions of the labels are
        // mapped.
        const QRect client = open.rect();
        for (auto* label : open.findChildren<QLabel*>()) {
            const QString name = label->objectName();
            // findChildren() also returns labels nested in other widgets, whose geometry is
            // relative to their own parent. Mapping the corner to the dialog gives a position that
            // can be compared with its client area.
            const QRect onDialog(label->mapTo(&open, QPoint(0, 0)), label->size());
            EXPECT_TRUE(client.contains(onDialog)) << name.toStdString();
            const QFontMetrics metrics(label->font());
            // Measures the text as laid out inside the label, with its alignment and, where the
            // label wraps, with line breaks. A wrapped text is therefore judged by its widest line
            // and not by its full length on one line.
            const QRect needed = metrics.boundingRect(
                QRect(QPoint(0, 0), label->size()),
                int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0),
                label->text());
            EXPECT_LE(needed.width(), label->width()) << name.toStdString();
            // Asks for the height of one line of the font, whatever number of lines the text
            // takes.
            EXPECT_LE(metrics.height(), label->height()) << name.toStdString();
        }
        for (auto* button : open.findChildren<QPushButton*>()) {
            const QFontMetrics metrics(button->font());
            // Beyond the text, 12 pixels are kept for the button's frame and padding: a caption 40
            // pixels wide needs a button of at least 52. The ampersand of a mnemonic is measured
            // too although it is not drawn, which makes the check slightly stricter.
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + 12, button->width())
                << button->objectName().toStdString();
            EXPECT_TRUE(client.contains(button->geometry())) << button->objectName().toStdString();
        }
        for (auto* edit : open.findChildren<QLineEdit*>()) {
            // The frame takes two pixels on each side; the text needs its line height inside.
            EXPECT_LE(QFontMetrics(edit->font()).height() + 4, edit->height());
        }

        const QString name = QStringLiteral("dialog-%1").arg(QString::fromLatin1(row.name));
        // Taken before done(), while the dialog is still on the screen.
        EXPECT_TRUE(testing::saveScreenshot(&open, name)) << name.toStdString();
        open.done(mrNone);
    });
}

// Only this table needs caseName(), because its names contain hyphens; the other tables already
// use underscores and pass their names as they are.
INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return caseName(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Which result each way of closing gives.

struct ResultCase {
    const char* name;
    Factory make;
    // The last step is the one expected to close the dialog; performAll() fails the case if an
    // earlier one does.
    std::vector<Step> steps;
    int result;
};

// Where a key or click must have no effect, a second step with a different result follows. In
// "ip_escape_does_nothing" Escape is followed by Copy, and mrYes shows that the dialog was still
// open for it. Shift+Tab in "incoming_space_on_focused_close" goes backwards from the address
// field to Close, the last stop in that dialog's tab order.
const std::vector<ResultCase> resultCases = {
    {"connect_after_typing", connectDialog, {type("10.0.0.7"), click("connectButton")}, mrOk},
    {"connect_enter_after_typing", connectDialog, {type("x"), key(Qt::Key_Return)}, mrOk},
    {"connect_enter_ignored_while_disabled",
     connectDialog,
     {key(Qt::Key_Return), click("cancelButton")},
     mrCancel},
    {"connect_click_ignored_while_disabled",
     connectDialog,
     {click("connectButton"), key(Qt::Key_Escape)},
     mrCancel},
    {"connect_cancel", connectDialog, {type("10.0.0.7"), click("cancelButton")}, mrCancel},
    {"connect_escape", connectDialog, {type("10.0.0.7"), key(Qt::Key_Escape)}, mrCancel},
    {"connect_close_box", connectDialog, {type("10.0.0.7"), closeBox()}, mrCancel},

    {"host_yes", hostDialog, {click("okButton")}, mrOk},
    {"host_no", hostDialog, {click("cancelButton")}, mrCancel},
    {"host_enter", hostDialog, {key(Qt::Key_Return)}, mrOk},
    {"host_escape", hostDialog, {key(Qt::Key_Escape)}, mrCancel},
    {"host_close_box", hostDialog, {closeBox()}, mrCancel},

    {"ip_close", ipInfoDialog, {click("okButton")}, mrOk},
    {"ip_copy", ipInfoDialog, {click("copyButton")}, mrYes},
    {"ip_enter_closes", ipInfoDialog, {key(Qt::Key_Return)}, mrOk},
    {"ip_escape_does_nothing", ipInfoDialog, {key(Qt::Key_Escape), click("copyButton")}, mrYes},
    {"ip_close_box_is_neither", ipInfoDialog, {closeBox()}, mrCancel},

    {"send_url_send", sendUrlDialog, {click("sendButton")}, mrOk},
    {"send_url_enter", sendUrlDialog, {key(Qt::Key_Return)}, mrOk},
    {"send_url_paste_stays_open", sendUrlDialog, {click("pasteButton"), click("sendButton")}, mrOk},
    {"send_url_cancel", sendUrlDialog, {click("cancelButton")}, mrCancel},
    {"send_url_escape", sendUrlDialog, {key(Qt::Key_Escape)}, mrCancel},
    {"send_url_close_box", sendUrlDialog, {closeBox()}, mrCancel},

    {"incoming_launch", incomingUrlDialog, {click("launchButton")}, mrOk},
    {"incoming_copy", incomingUrlDialog, {click("copyButton")}, mrYes},
    {"incoming_close", incomingUrlDialog, {click("closeButton")}, mrCancel},
    // Enter chooses no button: the dialog is still open for the Close that follows.
    {"incoming_enter_in_field_chooses_nothing",
     incomingUrlDialog,
     {key(Qt::Key_Return), click("closeButton")},
     mrCancel},
    {"incoming_enter_on_focused_copy_chooses_nothing",
     incomingUrlDialog,
     {key(Qt::Key_Tab), key(Qt::Key_Return), click("closeButton")},
     mrCancel},
    {"incoming_space_on_focused_copy",
     incomingUrlDialog,
     {key(Qt::Key_Tab), key(Qt::Key_Space)},
     mrYes},
    {"incoming_space_on_focused_close",
     incomingUrlDialog,
     {shiftKey(Qt::Key_Tab), key(Qt::Key_Space)},
     mrCancel},
    {"incoming_escape", incomingUrlDialog, {key(Qt::Key_Escape)}, mrCancel},
    {"incoming_close_box", incomingUrlDialog, {closeBox()}, mrCancel},

    {"about_ok", aboutBox, {click("okButton")}, mrOk},
    {"about_enter", aboutBox, {key(Qt::Key_Return)}, mrOk},
    {"about_escape", aboutBox, {key(Qt::Key_Escape)}, mrCancel},
    {"about_close_box", aboutBox, {closeBox()}, mrCancel},

    {"how_to_play_ok", howToPlay, {click("okButton")}, mrOk},
    {"how_to_play_enter", howToPlay, {key(Qt::Key_Tab), key(Qt::Key_Return)}, mrOk},
    {"how_to_play_escape", howToPlay, {key(Qt::Key_Escape)}, mrCancel},
    {"how_to_play_close_box", howToPlay, {closeBox()}, mrCancel},
};

void PrintTo(const ResultCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(DialogResult, ClosesWithTheResultOfWhatThePlayerPressed) {
    const ResultCase& row = GetParam();
    auto dialog = row.make();
    // The callback never calls done(), unlike those of the layout tests, so the result can only
    // come from the steps themselves.
    const int result = execWith<FixedDialog>(
        *dialog, [&](FixedDialog& open) { performAll(open, row.steps); }, 5000);
    EXPECT_EQ(result, row.result);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, DialogResult, ::testing::ValuesIn(resultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Paste in the Connect and Send URL dialogs: the clipboard's text at the caret, in place of the
// selection, untrimmed; the dialog stays open.

struct PasteCase {
    const char* name;
    Factory make;
    // None of these steps may close the dialog, since Paste is pressed after them. An empty list
    // tests the selection the dialog opens with.
    std::vector<Step> before; // what the player does before pressing Paste
    const char* clipboard;
    // The whole text of the field after Paste, not just the part that was inserted.
    const char* expected;
};

const std::vector<PasteCase> pasteCases = {
    {"connect_into_empty_field_untrimmed", connectDialog, {}, " 10.0.0.5 ", " 10.0.0.5 "},
    {"connect_replaces_the_selection",
     connectDialog,
     {type("abcd"), key(Qt::Key_Home), key(Qt::Key_Right), shiftKey(Qt::Key_Right),
      shiftKey(Qt::Key_Right)},
     "XY",
     "aXYd"},
    {"connect_inserts_at_the_caret",
     connectDialog,
     {type("abcd"), key(Qt::Key_Home), key(Qt::Key_Right), key(Qt::Key_Right)},
     "-",
     "ab-cd"},
    {"connect_empty_clipboard_keeps_the_selection",
     connectDialog,
     {type("abcd"), key(Qt::Key_Home), shiftKey(Qt::Key_End)},
     "",
     "abcd"},
    {"send_url_right_after_open_replaces_http",
     sendUrlDialog,
     {},
     "https://example.org/a b",
     "https://example.org/a b"},
    {"send_url_at_the_caret",
     sendUrlDialog,
     {key(Qt::Key_End)},
     "example.org",
     "http://example.org"},
    {"send_url_untrimmed", sendUrlDialog, {}, "  http://x.test/  ", "  http://x.test/  "},
};

void PrintTo(const PasteCase& row, std::ostream* out) {
    *out << row.name;
}

// The fixture bears the button's object name, which so becomes a part of the reported test names.
class pasteButton : public ::testing::TestWithParam<PasteCase> {};

TEST_P(pasteButton, PutsTheClipboardTextInPlaceOfTheSelection) {
    const PasteCase& row = GetParam();
    // The clipboard is shared by the whole process, so each case sets it, even to an empty text,
    // rather than paste what an earlier test left there.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(row.clipboard));
    auto dialog = row.make();
    QString text;
    execWith<FixedDialog>(*dialog, [&](FixedDialog& open) {
        performAll(open, row.before);
        // Both dialogs use the same object names for the button and the field, which lets one test
        // body serve the two of them.
        pressButton(&open, QStringLiteral("pasteButton"));
        EXPECT_TRUE(open.isVisible());
        // Read while the dialog is still open, so the value is the direct effect of Paste and not
        // of anything done on closing.
        text = open.findChild<QLineEdit*>(QStringLiteral("addressEdit"))->text();
        open.done(mrNone);
    });
    EXPECT_EQ(text, QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(ConnectAndSendUrl, pasteButton, ::testing::ValuesIn(pasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The Connect dialog's button.

TEST(ConnectDialog, ConnectIsDisabledUntilTheAddressChangesAndThenStaysEnabled) {
    ConnectDialog dialog;
    QString address;
    const int result = execWith<ConnectDialog>(dialog, [&](ConnectDialog& open) {
        EXPECT_FALSE(open.connectButton->isEnabled());
        typeText(&open, QStringLiteral("1"));
        EXPECT_TRUE(open.connectButton->isEnabled());
        pressKey(&open, Qt::Key_Backspace);
        EXPECT_EQ(open.addressEdit->text(), QString());
        EXPECT_TRUE(open.connectButton->isEnabled()) << "emptying the field is a change too";
        // The spaces at both ends are there on purpose: the field must still hold them after
        // Connect, as the last check shows.
        typeText(&open, QStringLiteral(" host.example "));
        pressButton(&open, QStringLiteral("connectButton"));
        // Connect has already closed the dialog, but the object belongs to the test, so its field
        // can still be read.
        address = open.addressEdit->text();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(address, QStringLiteral(" host.example "));
}

TEST(ConnectDialog, PasteEnablesConnect) {
    // Set before the dialog exists, so Paste finds this text whatever ran earlier.
    QGuiApplication::clipboard()->setText(QStringLiteral("10.0.0.9"));
    ConnectDialog dialog;
    const int result = execWith<ConnectDialog>(dialog, [&](ConnectDialog& open) {
        EXPECT_FALSE(open.connectButton->isEnabled());
        pressButton(&open, QStringLiteral("pasteButton"));
        // A pasted text has to count as a change of the address just as a typed one does.
        EXPECT_TRUE(open.connectButton->isEnabled());
        // Paste took the focus; Enter now would press Paste, so the player clicks Connect.
        pressButton(&open, QStringLiteral("connectButton"));
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog.addressEdit->text(), QStringLiteral("10.0.0.9"));
}

// ---------------------------------------------------------------------------------------------
// The address fields the dialogs open with.

// The port field of the Host and Connect dialogs: what it was given shows, what is typed is read.
template <class Dialog> void checkPortField(const char* typed, int expected) {
    // A template because the port members are reached through the concrete type: Dialog must offer
    // setPort(), port() and portBox.
    Dialog dialog;
    // Differs from every number typed below, so a result of 5123 can only mean that the typed text
    // was refused.
    dialog.setPort(5123);
    EXPECT_EQ(dialog.portBox->text(), QStringLiteral("5123"));
    const int result = execWith<Dialog>(dialog, [&](Dialog& open) {
        open.portBox->setFocus();
        // With the old number selected, the typed digits replace it; otherwise they would be added
        // to "5123".
        open.portBox->selectAll();
        typeText(&open, QString::fromLatin1(typed));
        QCoreApplication::processEvents();
        // Makes the box turn its text into a value now, as it would on Enter or on losing the
        // focus, so that port() does not depend on either.
        open.portBox->interpretText();
        open.done(mrOk);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog.port(), expected) << typed;
}

TEST(PortField, ShowsThePortAndReadsTheOneTyped) {
    // Both numbers are inside the allowed range and come back as typed.
    checkPortField<HostDialog>("6000", 6000);
    checkPortField<ConnectDialog>("6001", 6001);
    // No port 0 and nothing above 65535: the field keeps a port that can be used.
    checkPortField<HostDialog>("0", 5123);
    // The first four digits give 9999, which is allowed; a fifth would make 99999, above the
    // limit, so it is not taken and 9999 stays.
    checkPortField<ConnectDialog>("99999", 9999);
}

TEST(HowToPlay, TellsHowToHostChooseThePortConnectAndUseEachTable) {
    // The text is available without a dialog, so its content is checked first and the widget is
    // then compared with it.
    const QString page = HowToPlayDialog::text();
    for (const char* topic :
         {"Host a Game", "port", "123", "1024", "Connect to Host", "One Deck", "Split Deck", "Dice",
          "Mute Sounds", ".wav", "Send URL", "Show local IP Address"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(topic))) << topic;
    HowToPlayDialog dialog;
    EXPECT_TRUE(dialog.page->isReadOnly());
    // Equality shows that the widget displays the text unaltered, with nothing lost or read as
    // markup.
    EXPECT_EQ(dialog.page->toPlainText(), page);
}

// The selection is what makes an immediate Paste or typing replace the prefix, which the paste
// cases above rely on.
TEST(SendUrlDialog, OpensWithHttpWhollySelectedInTheFocusedField) {
    SendUrlDialog dialog;
    execWith<SendUrlDialog>(dialog, [](SendUrlDialog& open) {
        EXPECT_EQ(QApplication::focusWidget(), open.addressEdit);
        EXPECT_EQ(open.addressEdit->text(), QStringLiteral("http://"));
        // The selected text equals the full text, which proves that the selection covers the whole
        // field.
        EXPECT_EQ(open.addressEdit->selectedText(), QStringLiteral("http://"));
        // Typing replaces the selection, as the selection promises.
        typeText(&open, QStringLiteral("ftp"));
        EXPECT_EQ(open.addressEdit->text(), QStringLiteral("ftp"));
        open.done(mrNone);
    });
}

TEST(IncomingUrlDialog, OpensWithTheAddressWhollySelectedAndEditable) {
    IncomingUrlDialog dialog;
    // Set before exec(), as the selection made on opening has to cover an address that is already
    // there.
    dialog.addressEdit->setText(QStringLiteral("http://example.org/x"));
    const int result = execWith<IncomingUrlDialog>(dialog, [](IncomingUrlDialog& open) {
        EXPECT_EQ(QApplication::focusWidget(), open.addressEdit);
        EXPECT_EQ(open.addressEdit->selectedText(), QStringLiteral("http://example.org/x"));
        // End drops the selection and puts the caret last, so "yz" is appended to ".../x" and
        // gives ".../xyz" instead of replacing the address.
        pressKey(&open, Qt::Key_End);
        typeText(&open, QStringLiteral("yz"));
        EXPECT_EQ(open.addressEdit->text(), QStringLiteral("http://example.org/xyz"));
        pressButton(&open, QStringLiteral("launchButton"));
    });
    EXPECT_EQ(result, mrOk);
}

TEST(IpInfoDialog, OpensWithTheAddressWhollySelectedAndReadOnly) {
    LocalAddressDialog dialog;
    dialog.addressEdit->setText(QStringLiteral("10.1.2.3"));
    execWith<LocalAddressDialog>(dialog, [](LocalAddressDialog& open) {
        // The dialog is activated in the event loop's own time.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == open.addressEdit; }, 2000));
        EXPECT_EQ(open.addressEdit->selectedText(), QStringLiteral("10.1.2.3"));
        // The whole address is selected at this point, so in an editable field either the
        // character or the Backspace would wipe it out. Both are tried because they change a text
        // in different ways.
        typeText(&open, QStringLiteral("9"));
        pressKey(&open, Qt::Key_Backspace);
        EXPECT_EQ(open.addressEdit->text(), QStringLiteral("10.1.2.3"));
        open.done(mrNone);
    });
}

// Compares two pictures of the panel, one with its caption and one without. If they are identical,
// the controls on the panel hide every pixel the caption draws.
TEST(IpInfoDialog, TheFieldCoversThePanelCaption) {
    LocalAddressDialog dialog;
    // Makes sure there is a caption to hide; with an empty one the two pictures would match and
    // prove nothing.
    EXPECT_EQ(dialog.panel->caption(), QStringLiteral("Panel1"));
    // grab() draws the panel together with its children, so the field is in the picture on top of
    // the caption.
    const QImage withCaption = dialog.panel->grab().toImage();
    dialog.panel->setCaption(QString());
    EXPECT_EQ(dialog.panel->grab().toImage(), withCaption) << "a part of the caption shows";
}

// The window copies the field's selected text after Copy has closed the dialog, so the click that
// takes the focus to Copy must leave the player's selection as it was.
struct CopyCase {
    const char* name;
    Factory make;
    // Keys pressed before Copy to shape the selection; an empty list keeps the one the dialog
    // opened with.
    std::vector<Step> select;
    const char* copyButton;
    // Empty when the player has dropped the selection: Copy must not select the address again by
    // itself.
    const char* selected;
};

// In "ip_part_selected_backwards" the caret ends at the left of the selection, and the text must
// still read "20" from left to right. In "incoming_part_selected" Home and four Shift+Right cover
// exactly "http".
const std::vector<CopyCase> copyCases = {
    {"ip_untouched", ipInfoDialog, {}, "copyButton", "192.168.1.20"},
    {"ip_part_selected_backwards",
     ipInfoDialog,
     {key(Qt::Key_End), shiftKey(Qt::Key_Left), shiftKey(Qt::Key_Left)},
     "copyButton",
     "20"},
    {"ip_nothing_selected", ipInfoDialog, {key(Qt::Key_End)}, "copyButton", ""},
    {"incoming_untouched", incomingUrlDialog, {}, "copyButton", "http://example.org/page?a=1"},
    {"incoming_part_selected",
     incomingUrlDialog,
     {key(Qt::Key_Home), shiftKey(Qt::Key_Right), shiftKey(Qt::Key_Right), shiftKey(Qt::Key_Right),
      shiftKey(Qt::Key_Right)},
     "copyButton",
     "http"},
};

void PrintTo(const CopyCase& row, std::ostream* out) {
    *out << row.name;
}

class copyButton : public ::testing::TestWithParam<CopyCase> {};

TEST_P(copyButton, LeavesTheSelectionForTheWindowToCopy) {
    const CopyCase& row = GetParam();
    auto dialog = row.make();
    // Copy itself must end exec(), since nothing here calls done(); the mrYes below confirms that
    // it did.
    const int result = execWith<FixedDialog>(*dialog, [&](FixedDialog& open) {
        performAll(open, row.select);
        pressButton(&open, QString::fromLatin1(row.copyButton));
    });
    EXPECT_EQ(result, mrYes);
    // Read after exec() has returned, at the same moment as the window would read it; the dialog
    // still exists because the test owns it.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("addressEdit"))->selectedText(),
              QString::fromUtf8(row.selected));
}

INSTANTIATE_TEST_SUITE_P(IpInfoAndIncomingUrl, copyButton, ::testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AboutBox, ShowsTheCardBackStretchedToTheIcon) {
    AboutDialog box;
    // Stops the test here if there is no picture, as the comparisons below would have nothing to
    // work on.
    ASSERT_FALSE(box.programIcon->picture().isNull());
    // The control keeps the picture as it is in the resources; the stretching is done only when it
    // is drawn.
    EXPECT_EQ(box.programIcon->picture().toImage(), resources::bitmap(1052).toImage());
    EXPECT_EQ(box.programIcon->size(), QSize(73, 89));
    // Stretched: the picture covers the whole image, corners included, scaled as a whole.
    const QImage shown = box.programIcon->grab().toImage();
    // The expected image: the same picture brought to 73 by 89 without keeping its proportions,
    // which is what stretching means here.
    const QImage card = box.programIcon->picture().toImage().scaled(73, 89, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
    // The first and the last pixel of a 73 by 89 image, its centre, and a point near the lower
    // left. A picture drawn unscaled or with margins would differ at some of them if the colours
    // there differ.
    for (const QPoint at : {QPoint(0, 0), QPoint(72, 88), QPoint(36, 44), QPoint(10, 80)}) {
        const QColor a = shown.pixelColor(at);
        const QColor b = card.pixelColor(at);
        // Adds up the differences of the three channels. Colours of 200,100,50 and 205,98,60
        // differ by 5 + 2 + 10 = 17, which is within the limit of 24; the margin allows for the
        // two ways of scaling rounding differently.
        const int difference = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                               std::abs(a.blue() - b.blue());
        EXPECT_LE(difference, 24) << at.x() << "," << at.y();
    }
}

} // namespace
} // namespace pellory

namespace pellory {
namespace {

// A dialog opens over the window it belongs to, and inside the screen where that window is near
// an edge; without a window it opens in the middle of the screen. Judged by the frames as the
// platform shows them: a window manager may frame the owner or keep it inside the screen.
TEST(FixedDialogPlacement, OpensOverItsWindowInsideTheScreen) {
    // Never shown; it only serves to find the screen and the part of it that is free for windows.
    QWidget probe;
    const QRect area = probe.screen()->availableGeometry();
    struct Case {
        const char* name;
        QRect owner;       // asked for; empty: no owner
        // QRect::right() is the last column inside, so right() + 1 - 120 is the left edge of an
        // owner 120 wide that touches the border: with a right() of 1919 it covers 1800 to 1919.
        // Centred over it, a dialog 200 wide would run about 40 pixels off the screen, so it has
        // to be moved back to the edge.
        bool clampedRight; // the dialog touches the screen's right edge
    } cases[] = {
        {"over the owner", {40, 30, 300, 200}, false},
        // Narrower than the dialog and wholly inside the screen, so no window manager moves it.
        {"owner at the right edge", {area.right() + 1 - 120, 60, 120, 200}, true},
        {"no owner", {}, false},
    };
    for (const Case& c : cases) {
        QWidget owner;
        // An empty rectangle stands for the case without an owner; the widget is then neither
        // shown nor passed on.
        if (!c.owner.isEmpty()) {
            owner.setFixedSize(c.owner.size());
            owner.move(c.owner.topLeft());
            owner.show();
            // Gives the platform the chance to place and frame the owner before the dialog takes
            // its position from it.
            QCoreApplication::processEvents();
        }
        // Declared after the owner so that it is destroyed first. The other way round, the owner
        // would delete its child, which lives on the stack and would then be destroyed twice.
        FixedDialog dialog(c.owner.isEmpty() ? nullptr : &owner, QStringLiteral("Test"), 200, 100,
                           true);
        dialog.show();
        QCoreApplication::processEvents();
        const QRect frame = dialog.frameGeometry();
        // Uses the frame the owner really got, not the rectangle asked for, so a shift by the
        // window manager does not fail the test.
        const QPoint expectedCentre =
            c.owner.isEmpty() ? area.center() : owner.frameGeometry().center();
        EXPECT_TRUE(area.contains(frame)) << c.name;
        // Within 2 px: under wine the frame Qt reads back is 2 px narrower than the client area
        // (wine's own frame sizes under another window manager), so the edge it computes is off.
        if (c.clampedRight)
            EXPECT_NEAR(frame.right(), area.right(), 2) << c.name;
        else
            EXPECT_NEAR(frame.center().x(), expectedCentre.x(), 1) << c.name;
        // Checked for every case: the one at the right edge is moved sideways only, and its height
        // must still be centred on the owner.
        EXPECT_NEAR(frame.center().y(), expectedCentre.y(), 1) << c.name;
        dialog.hide();
    }
}

} // namespace
} // namespace pellory
