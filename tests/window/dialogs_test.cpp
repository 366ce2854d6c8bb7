// The program's dialogs, driven as a person would: real clicks on the real buttons and keys typed
// into whatever has the focus, while exec() runs.

#include "app/about_box.h"
#include "platform/modal_result.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "session/ip_info_dialog.h"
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

using Factory = std::function<std::unique_ptr<TForm>()>;

// The incoming address and the local address are filled in by the window before exec().
std::unique_ptr<TForm> makeIncomingUrl() {
    auto dialog = std::make_unique<TURLdialog>();
    dialog->Edit1->setText(QStringLiteral("http://example.org/page?a=1"));
    return dialog;
}

std::unique_ptr<TForm> makeIpInfo() {
    auto dialog = std::make_unique<TIP_About1>();
    dialog->Edit1->setText(QStringLiteral("192.168.1.20"));
    return dialog;
}

const Factory connectDialog = [] { return std::make_unique<TDialog1>(); };
const Factory hostDialog = [] { return std::make_unique<TDialogH>(); };
const Factory ipInfoDialog = makeIpInfo;
const Factory sendUrlDialog = [] { return std::make_unique<TSendURLdialog>(); };
const Factory incomingUrlDialog = makeIncomingUrl;
const Factory aboutBox = [] { return std::make_unique<TAboutBox>(); };

// One thing a person does to an open dialog.
struct Step {
    enum Kind { Click, Key, ShiftKey, Type, CloseBox } kind;
    QString what; // button name for Click, text for Type
    Qt::Key key = Qt::Key_unknown;
};

Step click(const char* button) {
    return {Step::Click, QString::fromLatin1(button)};
}
Step key(Qt::Key key) {
    return {Step::Key, {}, key};
}
Step shiftKey(Qt::Key key) {
    return {Step::ShiftKey, {}, key};
}
Step type(const char* text) {
    return {Step::Type, QString::fromUtf8(text)};
}
Step closeBox() {
    return {Step::CloseBox, {}};
}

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
void performAll(TForm& dialog, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        perform(&dialog, steps[i]);
        QCoreApplication::processEvents();
        if (i + 1 < steps.size()) {
            ASSERT_TRUE(dialog.isVisible()) << "closed early, at step " << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Layout: caption, fixed client size, exact texts, the default button, the first focus, the tab
// order, and texts that the fonts installed here do not clip.

struct LayoutCase {
    const char* name;
    Factory make;
    const char* caption;
    QSize client;
    std::vector<std::pair<const char*, const char*>> buttons; // name, caption
    std::vector<std::pair<const char*, const char*>> labels;  // name, text
    const char* defaultButton;
    const char* firstFocus;
    std::vector<const char*> tabOrder; // focus after each Tab from firstFocus
};

const std::vector<LayoutCase> layoutCases = {
    {"connect",
     connectDialog,
     "Connect To Remote Host",
     {364, 157},
     {{"ConnectButton", "Connect"}, {"PasteButton", "Paste"}, {"CancelBtn", "Cancel"}},
     {{"Label1", "Enter the IP Address of the remote host:"}},
     "ConnectButton",
     "Edit1",
     // Connect is disabled at open, so Tab passes it by.
     {"CancelBtn", "PasteButton", "Edit1"}},
    {"host",
     hostDialog,
     "Host a Game",
     {315, 135},
     {{"OKBtn", "Yes"}, {"CancelBtn", "No"}},
     {{"Label1", "Are you sure you want to host"}, {"Label2", "a new session on your computer?"}},
     "OKBtn",
     "OKBtn",
     {"CancelBtn", "OKBtn"}},
    {"ip-info",
     ipInfoDialog,
     "Local IP Info",
     {298, 132},
     {{"OKButton", "Close"}, {"CopyButton", "Copy"}},
     {{"Label1", "Your Locall IP address is:"}},
     "OKButton",
     "Edit1",
     {"OKButton", "CopyButton", "Edit1"}},
    {"send-url",
     sendUrlDialog,
     "Send URL to remote",
     {479, 177},
     {{"SendButton", "Send"}, {"PasteButton", "Paste"}, {"CancelBtn", "Cancel"}},
     {{"Label1", "Enter the URL to send to remote user:"},
      {"Label2", "W"},
      {"Label3", "W"},
      {"Label4", "W"}},
     "SendButton",
     "Edit1",
     {"SendButton", "CancelBtn", "PasteButton", "Edit1"}},
    {"incoming-url",
     incomingUrlDialog,
     "Incoming URL",
     {452, 165},
     {{"LaunchButton", "Launch"}, {"Button1", "Copy"}, {"CloseButton", "Close"}},
     {{"Label1", "Remote user has sent you the following URL:"},
      {"Label2", "W"},
      {"Label3", "W"},
      {"Label4", "W"}},
     "LaunchButton",
     "Edit1",
     {"Button1", "LaunchButton", "CloseButton", "Edit1"}},
    {"about",
     aboutBox,
     "About Pellory",
     {298, 232},
     {{"OKButton", "OK"}},
     {{"Comments", "~ Pellory ~"}, {"Label1", "Version:  2.11"}},
     "OKButton",
     "OKButton",
     {"OKButton"}},
};

void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogLayout : public ::testing::TestWithParam<LayoutCase> {};

std::string caseName(const char* name) {
    std::string id;
    for (const char* c = name; *c; ++c) {
        id += (*c == '-') ? '_' : *c;
    }
    return id;
}

TEST_P(DialogLayout, ShowsItsCaptionSizeTextsAndDefaultButton) {
    const LayoutCase& row = GetParam();
    auto dialog = row.make();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(row.caption));
    EXPECT_EQ(dialog->size(), row.client);
    EXPECT_EQ(dialog->minimumSize(), row.client);
    EXPECT_EQ(dialog->maximumSize(), row.client);

    for (const auto& [name, caption] : row.buttons) {
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << name;
        EXPECT_EQ(button->isDefault(), std::string(name) == row.defaultButton) << name;
    }
    for (const auto& [name, text] : row.labels) {
        auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text)) << name;
    }
}

TEST_P(DialogLayout, OpensWithTheFocusWhereThePlayerTypesAndTabsInOrder) {
    const LayoutCase& row = GetParam();
    auto dialog = row.make();
    std::vector<std::string> visited;
    execWith<TForm>(*dialog, [&](TForm& open) {
        EXPECT_EQ(QApplication::focusWidget(),
                  open.findChild<QWidget*>(QString::fromLatin1(row.firstFocus)));
        for (std::size_t i = 0; i < row.tabOrder.size(); ++i) {
            pressKey(&open, Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            visited.push_back(focus ? focus->objectName().toStdString() : "(none)");
        }
        open.done(mrNone);
    });
    EXPECT_EQ(visited, std::vector<std::string>(row.tabOrder.begin(), row.tabOrder.end()));
}

// What the fonts installed here make of the layouts: every text inside its control, and every
// control inside the dialog. A screenshot of each dialog goes to the build folder to look at.
TEST_P(DialogLayout, KeepsItsTextsWholeWithTheInstalledFonts) {
    const LayoutCase& row = GetParam();
    auto dialog = row.make();
    execWith<TForm>(*dialog, [&](TForm& open) {
        const QRect client = open.rect();
        for (auto* label : open.findChildren<QLabel*>()) {
            const QString name = label->objectName();
            const QRect onDialog(label->mapTo(&open, QPoint(0, 0)), label->size());
            EXPECT_TRUE(client.contains(onDialog)) << name.toStdString();
            const QFontMetrics metrics(label->font());
            const QRect needed = metrics.boundingRect(
                QRect(QPoint(0, 0), label->size()),
                int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0),
                label->text());
            EXPECT_LE(needed.width(), label->width()) << name.toStdString();
            EXPECT_LE(metrics.height(), label->height()) << name.toStdString();
        }
        for (auto* button : open.findChildren<QPushButton*>()) {
            const QFontMetrics metrics(button->font());
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + 12, button->width())
                << button->objectName().toStdString();
            EXPECT_TRUE(client.contains(button->geometry())) << button->objectName().toStdString();
        }
        for (auto* edit : open.findChildren<QLineEdit*>()) {
            // The frame takes two pixels on each side; the text needs its line height inside.
            EXPECT_LE(QFontMetrics(edit->font()).height() + 4, edit->height());
        }

        const QString name = QStringLiteral("dialog-%1").arg(QString::fromLatin1(row.name));
        EXPECT_TRUE(testing::saveScreenshot(&open, name)) << name.toStdString();
        open.done(mrNone);
    });
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogLayout, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return caseName(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Which result each way of closing gives.

struct ResultCase {
    const char* name;
    Factory make;
    std::vector<Step> steps;
    int result;
};

const std::vector<ResultCase> resultCases = {
    {"connect_after_typing", connectDialog, {type("10.0.0.7"), click("ConnectButton")}, mrOk},
    {"connect_enter_after_typing", connectDialog, {type("x"), key(Qt::Key_Return)}, mrOk},
    {"connect_enter_ignored_while_disabled",
     connectDialog,
     {key(Qt::Key_Return), click("CancelBtn")},
     mrCancel},
    {"connect_click_ignored_while_disabled",
     connectDialog,
     {click("ConnectButton"), key(Qt::Key_Escape)},
     mrCancel},
    {"connect_cancel", connectDialog, {type("10.0.0.7"), click("CancelBtn")}, mrCancel},
    {"connect_escape", connectDialog, {type("10.0.0.7"), key(Qt::Key_Escape)}, mrCancel},
    {"connect_close_box", connectDialog, {type("10.0.0.7"), closeBox()}, mrCancel},

    {"host_yes", hostDialog, {click("OKBtn")}, mrOk},
    {"host_no", hostDialog, {click("CancelBtn")}, mrCancel},
    {"host_enter", hostDialog, {key(Qt::Key_Return)}, mrOk},
    {"host_escape", hostDialog, {key(Qt::Key_Escape)}, mrCancel},
    {"host_close_box", hostDialog, {closeBox()}, mrCancel},

    {"ip_close", ipInfoDialog, {click("OKButton")}, mrOk},
    {"ip_copy", ipInfoDialog, {click("CopyButton")}, mrYes},
    {"ip_enter_closes", ipInfoDialog, {key(Qt::Key_Return)}, mrOk},
    {"ip_escape_does_nothing", ipInfoDialog, {key(Qt::Key_Escape), click("CopyButton")}, mrYes},
    {"ip_close_box_is_neither", ipInfoDialog, {closeBox()}, mrCancel},

    {"send_url_send", sendUrlDialog, {click("SendButton")}, mrOk},
    {"send_url_enter", sendUrlDialog, {key(Qt::Key_Return)}, mrOk},
    {"send_url_paste_stays_open", sendUrlDialog, {click("PasteButton"), click("SendButton")}, mrOk},
    {"send_url_cancel", sendUrlDialog, {click("CancelBtn")}, mrCancel},
    {"send_url_escape", sendUrlDialog, {key(Qt::Key_Escape)}, mrCancel},
    {"send_url_close_box", sendUrlDialog, {closeBox()}, mrCancel},

    {"incoming_launch", incomingUrlDialog, {click("LaunchButton")}, mrOk},
    {"incoming_copy", incomingUrlDialog, {click("Button1")}, mrYes},
    {"incoming_close", incomingUrlDialog, {click("CloseButton")}, mrCancel},
    {"incoming_enter_in_field_launches", incomingUrlDialog, {key(Qt::Key_Return)}, mrOk},
    {"incoming_enter_after_editing", incomingUrlDialog, {type("a.b"), key(Qt::Key_Return)}, mrOk},
    {"incoming_enter_on_focused_copy",
     incomingUrlDialog,
     {key(Qt::Key_Tab), key(Qt::Key_Return)},
     mrYes},
    {"incoming_enter_on_focused_close",
     incomingUrlDialog,
     {shiftKey(Qt::Key_Tab), key(Qt::Key_Return)},
     mrCancel},
    {"incoming_escape", incomingUrlDialog, {key(Qt::Key_Escape)}, mrCancel},
    {"incoming_close_box", incomingUrlDialog, {closeBox()}, mrCancel},

    {"about_ok", aboutBox, {click("OKButton")}, mrOk},
    {"about_enter", aboutBox, {key(Qt::Key_Return)}, mrOk},
    {"about_escape_does_nothing", aboutBox, {key(Qt::Key_Escape), click("OKButton")}, mrOk},
    {"about_close_box", aboutBox, {closeBox()}, mrCancel},
};

void PrintTo(const ResultCase& row, std::ostream* out) {
    *out << row.name;
}

class DialogResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(DialogResult, ClosesWithTheResultOfWhatThePlayerPressed) {
    const ResultCase& row = GetParam();
    auto dialog = row.make();
    const int result = execWith<TForm>(
        *dialog, [&](TForm& open) { performAll(open, row.steps); }, 5000);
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
    std::vector<Step> before; // what the player does before pressing Paste
    const char* clipboard;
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

class PasteButton : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteButton, PutsTheClipboardTextInPlaceOfTheSelection) {
    const PasteCase& row = GetParam();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(row.clipboard));
    auto dialog = row.make();
    QString text;
    execWith<TForm>(*dialog, [&](TForm& open) {
        performAll(open, row.before);
        pressButton(&open, QStringLiteral("PasteButton"));
        EXPECT_TRUE(open.isVisible());
        text = open.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        open.done(mrNone);
    });
    EXPECT_EQ(text, QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(ConnectAndSendUrl, PasteButton, ::testing::ValuesIn(pasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The Connect dialog's button.

TEST(ConnectDialog, ConnectIsDisabledUntilTheAddressChangesAndThenStaysEnabled) {
    TDialog1 dialog;
    QString address;
    const int result = execWith<TDialog1>(dialog, [&](TDialog1& open) {
        EXPECT_FALSE(open.ConnectButton->isEnabled());
        typeText(&open, QStringLiteral("1"));
        EXPECT_TRUE(open.ConnectButton->isEnabled());
        pressKey(&open, Qt::Key_Backspace);
        EXPECT_EQ(open.Edit1->text(), QString());
        EXPECT_TRUE(open.ConnectButton->isEnabled()) << "emptying the field is a change too";
        typeText(&open, QStringLiteral(" host.example "));
        pressButton(&open, QStringLiteral("ConnectButton"));
        address = open.Edit1->text();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(address, QStringLiteral(" host.example "));
}

TEST(ConnectDialog, PasteEnablesConnect) {
    QGuiApplication::clipboard()->setText(QStringLiteral("10.0.0.9"));
    TDialog1 dialog;
    const int result = execWith<TDialog1>(dialog, [&](TDialog1& open) {
        EXPECT_FALSE(open.ConnectButton->isEnabled());
        pressButton(&open, QStringLiteral("PasteButton"));
        EXPECT_TRUE(open.ConnectButton->isEnabled());
        // Paste took the focus; Enter now would press Paste, so the player clicks Connect.
        pressButton(&open, QStringLiteral("ConnectButton"));
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("10.0.0.9"));
}

// ---------------------------------------------------------------------------------------------
// The address fields the dialogs open with.

TEST(SendUrlDialog, OpensWithHttpWhollySelectedInTheFocusedField) {
    TSendURLdialog dialog;
    execWith<TSendURLdialog>(dialog, [](TSendURLdialog& open) {
        EXPECT_EQ(QApplication::focusWidget(), open.Edit1);
        EXPECT_EQ(open.Edit1->text(), QStringLiteral("http://"));
        EXPECT_EQ(open.Edit1->selectedText(), QStringLiteral("http://"));
        // Typing replaces the selection, as the selection promises.
        typeText(&open, QStringLiteral("ftp"));
        EXPECT_EQ(open.Edit1->text(), QStringLiteral("ftp"));
        open.done(mrNone);
    });
}

TEST(IncomingUrlDialog, OpensWithTheAddressWhollySelectedAndEditable) {
    TURLdialog dialog;
    dialog.Edit1->setText(QStringLiteral("http://example.org/x"));
    const int result = execWith<TURLdialog>(dialog, [](TURLdialog& open) {
        EXPECT_EQ(QApplication::focusWidget(), open.Edit1);
        EXPECT_EQ(open.Edit1->selectedText(), QStringLiteral("http://example.org/x"));
        pressKey(&open, Qt::Key_End);
        typeText(&open, QStringLiteral("yz"));
        EXPECT_EQ(open.Edit1->text(), QStringLiteral("http://example.org/xyz"));
        pressKey(&open, Qt::Key_Return);
    });
    EXPECT_EQ(result, mrOk);
}

TEST(IpInfoDialog, OpensWithTheAddressWhollySelectedAndReadOnly) {
    TIP_About1 dialog;
    dialog.Edit1->setText(QStringLiteral("10.1.2.3"));
    execWith<TIP_About1>(dialog, [](TIP_About1& open) {
        EXPECT_EQ(QApplication::focusWidget(), open.Edit1);
        EXPECT_EQ(open.Edit1->selectedText(), QStringLiteral("10.1.2.3"));
        typeText(&open, QStringLiteral("9"));
        pressKey(&open, Qt::Key_Backspace);
        EXPECT_EQ(open.Edit1->text(), QStringLiteral("10.1.2.3"));
        open.done(mrNone);
    });
}

TEST(IpInfoDialog, TheFieldCoversThePanelCaption) {
    TIP_About1 dialog;
    EXPECT_EQ(dialog.Panel1->caption(), QStringLiteral("Panel1"));
    const QImage withCaption = dialog.Panel1->grab().toImage();
    dialog.Panel1->setCaption(QString());
    EXPECT_EQ(dialog.Panel1->grab().toImage(), withCaption) << "a part of the caption shows";
}

// The window copies the field's selected text after Copy has closed the dialog, so the click that
// takes the focus to Copy must leave the player's selection as it was.
struct CopyCase {
    const char* name;
    Factory make;
    std::vector<Step> select;
    const char* copyButton;
    const char* selected;
};

const std::vector<CopyCase> copyCases = {
    {"ip_untouched", ipInfoDialog, {}, "CopyButton", "192.168.1.20"},
    {"ip_part_selected_backwards",
     ipInfoDialog,
     {key(Qt::Key_End), shiftKey(Qt::Key_Left), shiftKey(Qt::Key_Left)},
     "CopyButton",
     "20"},
    {"ip_nothing_selected", ipInfoDialog, {key(Qt::Key_End)}, "CopyButton", ""},
    {"incoming_untouched", incomingUrlDialog, {}, "Button1", "http://example.org/page?a=1"},
    {"incoming_part_selected",
     incomingUrlDialog,
     {key(Qt::Key_Home), shiftKey(Qt::Key_Right), shiftKey(Qt::Key_Right), shiftKey(Qt::Key_Right),
      shiftKey(Qt::Key_Right)},
     "Button1",
     "http"},
};

void PrintTo(const CopyCase& row, std::ostream* out) {
    *out << row.name;
}

class CopyButton : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyButton, LeavesTheSelectionForTheWindowToCopy) {
    const CopyCase& row = GetParam();
    auto dialog = row.make();
    const int result = execWith<TForm>(*dialog, [&](TForm& open) {
        performAll(open, row.select);
        pressButton(&open, QString::fromLatin1(row.copyButton));
    });
    EXPECT_EQ(result, mrYes);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->selectedText(),
              QString::fromUtf8(row.selected));
}

INSTANTIATE_TEST_SUITE_P(IpInfoAndIncomingUrl, CopyButton, ::testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AboutBox, ShowsTheCardBackStretchedToTheIcon) {
    TAboutBox box;
    EXPECT_EQ(box.ProgramIcon->pictureNumber(), 1052);
    ASSERT_FALSE(box.ProgramIcon->picture().isNull());
    EXPECT_EQ(box.ProgramIcon->size(), QSize(73, 89));
    // Stretched: the picture covers the whole image, corners included, scaled as a whole.
    const QImage shown = box.ProgramIcon->grab().toImage();
    const QImage card = box.ProgramIcon->picture().toImage().scaled(73, 89, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
    for (const QPoint at : {QPoint(0, 0), QPoint(72, 88), QPoint(36, 44), QPoint(10, 80)}) {
        const QColor a = shown.pixelColor(at);
        const QColor b = card.pixelColor(at);
        const int difference = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                               std::abs(a.blue() - b.blue());
        EXPECT_LE(difference, 24) << at.x() << "," << at.y();
    }
}

} // namespace
} // namespace pellory
