// SPDX-License-Identifier: GPL-3.0-or-later
// The dice table, the chat line, shared sounds and shared web addresses, with real windows over
// loopback: either two windows playing together, or one window and a raw socket that speaks and
// reads the exact bytes.

#include "share/url_dialogs.h"
#include "support/modal.h"
#include "support/raw_peer.h"
#include "support/screenshots.h"
#include "support/session_helpers.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

namespace pellory {
namespace {

using namespace pellory::testing;

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
// On the wire and in chatColour() red is the lowest byte and blue the third: this blue is 255 *
// 65536 = 16711680 and the red above is 255.
const QColor kBlue(0, 0, 255);

// The notes that open each history: the session began, with the partner's address.
const QString kRawJoined = QStringLiteral("Your partner joined from 10.1.2.3.");
const QString kHostJoined = QStringLiteral("Your partner joined from 192.168.1.20.");
// The notes name different addresses because the host quotes the client's address message, while
// the client names the address it connected to.
const QString kClientJoined = QStringLiteral("Connected to your partner at 127.0.0.1.");

// ---------------------------------------------------------------------------------------------
// Helpers

// A window hosting, with a raw socket as its connected client.
class RawPartner : public ::testing::Test {
protected:
    // Goes through the handshake by hand: the accept gives ACCEPTED, and the address message
    // completes the connection. The greeting and the connection sound are then cleared away, so a
    // test sees just the bytes and sounds it causes itself. A failed ASSERT here keeps the test
    // body from running.
    void SetUp() override {
        startHosting(host);
        raw = RawPeer::connectTo(port);
        ASSERT_TRUE(raw);
        ASSERT_TRUE(raw->waitForReceived("ACCEPTED"));
        raw->send("I10.1.2.3");
        ASSERT_TRUE(waitFor([&] { return connectedAsHost(host); }));
        raw->take();
        host.sound.log.clear();
    }

    // Comes before the window, whose constructor reads it. The raw socket is declared last and so
    // goes away before the window does.
    std::uint16_t port = freePort();
    Table host{port};
    std::unique_ptr<RawPeer> raw;
};

// Two real windows, already connected, for what must look alike at both ends. Both sound logs
// start out empty.
class TwoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(playTogether(host, client));
        host.sound.log.clear();
        client.sound.log.clear();
    }

    // Both windows are built with this port, so it has to be initialised before them.
    std::uint16_t port = freePort();
    Table host{port};
    Table client{port};
};

// Runs the test in a working folder of its own, with a folder sounds holding bell.wav.
class SoundFolder {
public:
    // The old working folder is read in the initialiser, before the body changes it. The temporary
    // folder exists by then, since folder_ is declared first.
    SoundFolder() : previous_(QDir::currentPath()) {
        QDir::setCurrent(folder_.path());
        QDir().mkdir(QStringLiteral("sounds"));
        writeWave(bell());
    }
    // Leaves the folder before the member folder_ removes it; some systems refuse to delete a
    // folder that is in use as the working folder.
    ~SoundFolder() { QDir::setCurrent(previous_); }

    // Where the window looks for a received sound: the working folder as it is now.
    static QString cwd() { return QDir::currentPath(); }
    // Built from the temporary folder's own path. This can be spelled otherwise than cwd(), for
    // example where a symbolic link leads to the temporary files, so a chosen file is compared
    // with bell() and a received one with cwd().
    QString bell() const {
        return QDir(folder_.path()).filePath(QStringLiteral("sounds/bell.wav"));
    }

private:
    // A short 8 kHz, 16-bit mono wave of a 880 Hz tone: a RIFF header and PCM samples.
    static void writeWave(const QString& path) {
        constexpr std::uint32_t rate = 8000;
        constexpr std::uint16_t bits = 16;
        constexpr std::uint16_t channels = 1;
        // 800 samples at 8000 a second make a tenth of a second, or 1600 bytes of data.
        constexpr int samples = 800;
        QByteArray data;
        for (int i = 0; i < samples; ++i) {
            const double t = static_cast<double>(i) / rate;
            // The peak of 8000 is well inside the 16-bit range of 32767, so the conversion cannot
            // overflow.
            const auto value =
                static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 880 * t));
            appendLe(data, static_cast<std::uint16_t>(value));
        }
        QByteArray wave;
        wave.append("RIFF");
        // The RIFF size counts what follows this field: 4 bytes for WAVE, 8 + 16 for the format
        // chunk and 8 for the data chunk's header make 36, plus the samples. Here that is 36 +
        // 1600 = 1636.
        appendLe(wave, static_cast<std::uint32_t>(36 + data.size()));
        wave.append("WAVEfmt ");
        // The length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes. The type
        // given to each value decides its width in the file, so a type changed here would shift
        // the fields after it.
        appendLe(wave, std::uint32_t{16});
        appendLe(wave, std::uint16_t{1}); // PCM
        appendLe(wave, channels);
        appendLe(wave, rate);
        // Bytes per second, 8000 * 1 * 16 / 8 = 16000; the next field is the size of one sample
        // frame, 2 bytes.
        appendLe(wave, static_cast<std::uint32_t>(rate * channels * bits / 8));
        appendLe(wave, static_cast<std::uint16_t>(channels * bits / 8));
        appendLe(wave, bits);
        wave.append("data");
        appendLe(wave, static_cast<std::uint32_t>(data.size()));
        wave.append(data);
        QFile file(path);
        // Records the failure and lets the fixture be built; the tests that need the file then
        // fail on their own checks as well.
        if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    template <class T> static void appendLe(QByteArray& bytes, T value) {
        // Wave files are little-endian whatever the machine is. The number of bytes appended is
        // the size of T.
        const T little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
    }

    QTemporaryDir folder_;
    QString previous_;
};

// Types as a keyboard would: QTest::keyClicks knows only ASCII, so a letter like é goes as the key
// event of its own key.
void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // ASCII goes through keyClick. For the rest the key code is the upper-case letter's own:
        // é, U+00E9, is sent as the key 0xC9 with é as its text, since Qt's key codes for Latin-1
        // letters equal the characters.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
    }
}

// Types a line and sends it with Return, through the same key events a player causes.
void say(Table& table, const QString& text) {
    typeInto(table->controls().chatInput, text);
    QTest::keyClick(table->controls().chatInput, Qt::Key_Return);
}

// Ctrl+Return starts a new line within the message, where Return alone would send it.
void breakLine(Table& table) {
    QTest::keyClick(table->controls().chatInput, Qt::Key_Return, Qt::ControlModifier);
}

// Gives null when the dialog has no button box or the box has no such button, so callers check
// before they click.
QAbstractButton* standardButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// Opens the colour chooser with the colour button, picks colour and confirms or cancels. Gives the
// colour the chooser opened on.
QColor chooseColour(Table& table, const QColor& colour, bool confirm = true) {
    // Stays an invalid colour if the chooser does not open, which equals none of the colours the
    // tests expect.
    QColor openedOn;
    bool customVisible = false;
    // Prepared before the click below, which returns only once the chooser has been closed. The
    // handler therefore has to close it whatever it finds: if the wanted button is missing, done()
    // ends the dialog instead.
    whenOpen<QColorDialog>([&](QColorDialog* chooser) {
        openedOn = chooser->currentColor();
        // A visible button with Custom in its text would let the player define colours of their
        // own; it is noted here and judged after the chooser has closed.
        for (auto* button : chooser->findChildren<QPushButton*>()) {
            if (button->text().contains(QStringLiteral("Custom")) && button->isVisible())
                customVisible = true;
        }
        chooser->setCurrentColor(colour);
        QAbstractButton* button =
            standardButton(chooser, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            static_cast<QDialog*>(chooser)->done(-1);
    });
    table->controls().colourButton->click();
    EXPECT_FALSE(customVisible) << "custom colours cannot be defined";
    return openedOn;
}

// Picks the file in the chooser and presses its Open button.
void chooseFile(QFileDialog* chooser, const QString& path) {
    chooser->selectFile(path);
    QAbstractButton* open = standardButton(chooser, QDialogButtonBox::Open);
    // If there is nothing to press, the chooser is rejected, because the code that opened it is
    // waiting for it to close and the test would hang.
    if (!open || !open->isEnabled()) {
        ADD_FAILURE() << "the chooser cannot open " << path.toStdString();
        static_cast<QDialog*>(chooser)->reject();
        return;
    }
    QTest::mouseClick(open, Qt::LeftButton);
}

// Walks back from the end and puts each line in front, so the result reads from top to bottom. A
// shorter history gives fewer lines than asked for, and the comparison then fails.
QStringList lastLines(const QPlainTextEdit* view, int count) {
    QStringList lines;
    for (QTextBlock block = view->document()->lastBlock(); block.isValid() && lines.size() < count;
         block = block.previous())
        lines.prepend(block.text());
    return lines;
}

// The one colour of every character of the line; invalid when they differ.
QColor lineColour(const QTextBlock& block) {
    // Collects the colours of the block's fragments, which are its runs of equal format. ">> hi"
    // in one colour gives one entry; a prefix in another colour would give two. A line without
    // text has no fragments, so it gives the invalid colour as well.
    std::set<QRgb> colours;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        colours.insert(it.fragment().charFormat().foreground().color().rgb());
    return colours.size() == 1 ? QColor(*colours.begin()) : QColor();
}

// Matches lastLines(): one colour per line, the oldest first, with an invalid one for a line of
// mixed colours.
std::vector<QColor> lastColours(const QPlainTextEdit* view, int count) {
    std::vector<QColor> colours;
    for (QTextBlock block = view->document()->lastBlock();
         block.isValid() && static_cast<int>(colours.size()) < count; block = block.previous())
        colours.insert(colours.begin(), lineColour(block));
    return colours;
}

// Compares as many lines as were passed in, so whatever stands above them does not matter.
bool endsWithLines(const QPlainTextEdit* view, const QStringList& lines) {
    return lastLines(view, static_cast<int>(lines.size())) == lines;
}

std::string text(const QString& s) {
    return s.toStdString();
}

// A screenshot that cannot be saved fails the test but does not stop it.
void screenshot(QWidget* widget, const QString& name) {
    EXPECT_TRUE(saveScreenshot(widget, name)) << name.toStdString();
}

// True when the dice have just been set up: the window at its full width, both dice on face 1
// (picture 1057), and the card controls both hidden and disabled. A roll normally makes it false
// again, since it asks for face 1 on both dice.
bool diceTableShown(const Table& table) {
    const MainWindow& w = *table.window;
    return w.outerWidth() == 747 &&
           w.controls().tableToggle->text() == QStringLiteral("Hide Table ") &&
           !w.controls().firstDie->isHidden() && !w.controls().secondDie->isHidden() &&
           w.table().pictureNumber(DiceElement::FirstDie) == 1057 &&
           w.table().pictureNumber(DiceElement::SecondDie) == 1057 &&
           !w.controls().rollButton->isHidden() && w.controls().rollButton->isEnabled() &&
           w.controls().flipButton->isHidden() && !w.controls().flipButton->isEnabled() &&
           w.controls().shuffleButton->isHidden() && !w.controls().shuffleButton->isEnabled() &&
           w.controls().deck->isHidden() && !w.controls().deck->isEnabled() &&
           w.controls().ownPile->isHidden() && w.controls().partnerPile->isHidden() &&
           w.controls().faceUpCard->isHidden() && w.controls().ownCard->isHidden() &&
           w.controls().partnerCard->isHidden();
}

// ---------------------------------------------------------------------------------------------
// Dice

class DiceChosenBy : public TwoWindows, public ::testing::WithParamInterface<bool> {};

// The chooser's partner sits at a card table with its window narrowed; both end at the dice.
TEST_P(DiceChosenBy, SetsUpTheDiceTableOnBothSides) {
    // The parameter says which end chooses the dice: true for the host.
    Table& chooser = GetParam() ? host : client;
    Table& partner = GetParam() ? client : host;
    // Brings the partner away from the wanted state first. The deck reaches the chooser by
    // message, and the toggle then narrows the partner's window to 323, so the dice have to widen
    // it and clear the cards away.
    partner->controls().oneDeckAction->trigger();
    ASSERT_TRUE(waitFor([&] { return !chooser->controls().deck->isHidden(); }));
    partner->controls().tableToggle->click();
    ASSERT_EQ(partner->outerWidth(), 323);
    host.sound.log.clear();
    client.sound.log.clear();

    chooser->controls().diceAction->trigger();
    // The chooser's own table changes within the trigger; the partner's changes when the message
    // arrives, hence the wait.
    EXPECT_TRUE(diceTableShown(chooser));
    ASSERT_TRUE(waitFor([&] { return diceTableShown(partner); }));
    // Setting up plays nothing.
    EXPECT_TRUE(host.sound.log.empty());
    EXPECT_TRUE(client.sound.log.empty());

    // Rolls from either side show the same faces on both tables.
    std::set<int> seen;
    for (int roll = 0; roll < 12; ++roll) {
        // Takes turns, the partner first: even rolls are the partner's and odd ones the chooser's.
        Table& roller = roll % 2 ? chooser : partner;
        Table& other = roll % 2 ? partner : chooser;
        roller->controls().rollButton->click();
        // One sound in the other window means that the roll has arrived, so its dice can be
        // compared. The logs are cleared at the end of each turn to keep this count true.
        ASSERT_TRUE(waitFor([&] { return other.sound.log.size() == 1; })) << "roll " << roll;
        EXPECT_EQ(other->table().pictureNumber(DiceElement::FirstDie),
                  roller->table().pictureNumber(DiceElement::FirstDie));
        EXPECT_EQ(other->table().pictureNumber(DiceElement::SecondDie),
                  roller->table().pictureNumber(DiceElement::SecondDie));
        // The pictures 1057 to 1062 are the faces 1 to 6.
        for (DiceElement die : {DiceElement::FirstDie, DiceElement::SecondDie}) {
            EXPECT_GE(roller->table().pictureNumber(die), 1057);
            EXPECT_LE(roller->table().pictureNumber(die), 1062);
            seen.insert(roller->table().pictureNumber(die));
        }
        EXPECT_EQ(roller.sound.log, std::vector<std::string>{"wave 1064"});
        EXPECT_EQ(other.sound.log, std::vector<std::string>{"wave 1064"});
        roller.sound.log.clear();
        other.sound.log.clear();
    }
    // Twelve rolls of two dice give 24 faces. With fair dice all of them would agree about once in
    // 6 to the power 23, so a single face means that the dice do not vary.
    EXPECT_GT(seen.size(), 1u) << "twelve rolls all showed one face";

    // Choosing the dice again resets both tables to face 1.
    partner->controls().diceAction->trigger();
    EXPECT_TRUE(diceTableShown(partner));
    EXPECT_TRUE(waitFor([&] { return diceTableShown(chooser); }));
    EXPECT_TRUE(host.errors.shown.empty());
    EXPECT_TRUE(client.errors.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Dice, DiceChosenBy, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "host" : "client"; });

TEST_F(RawPartner, DiceMessagesOnTheWireInBothDirections) {
    host->controls().diceAction->trigger();
    ASSERT_TRUE(raw->waitForReceived("START_DICE"));
    raw->take();

    host->controls().rollButton->click();
    // A roll is exactly three bytes, D and one digit for each die.
    ASSERT_TRUE(waitFor([&] { return raw->received().size() == 3; }));
    const std::string roll = raw->take();
    ASSERT_EQ(roll[0], 'D');
    // The picture is 1056 plus the face, so D35 stands for the pictures 1059 and 1061.
    EXPECT_EQ(host->table().pictureNumber(DiceElement::FirstDie), 1056 + (roll[1] - '0')) << roll;
    EXPECT_EQ(host->table().pictureNumber(DiceElement::SecondDie), 1056 + (roll[2] - '0')) << roll;
    EXPECT_EQ(host.sound.log, std::vector<std::string>{"wave 1064"});

    // What one message does to dice that both show 6: the pictures afterwards, whether the roll
    // sounds, and the error if there is one.
    struct Case {
        const char* message;
        int dicey1; // the faces start at 6 and 6
        int dicey2;
        bool sound;
        const char* error; // nullptr: none
    };
    // The dice are set one after the other. A digit outside 1 to 6 leaves its die as it was, so
    // D07 keeps both sixes and still sounds. A character that is no digit stops the work there:
    // Dx5 changes nothing, while D3 and D1x have already set the first die when the second fails,
    // and no sound follows.
    const std::vector<Case> cases = {
        {"D35", 1059, 1061, true, nullptr},
        {"D07", 1062, 1062, true, nullptr},
        {"D16", 1057, 1062, true, nullptr},
        {"Dx5", 1062, 1062, false, "'x' is not a valid integer value"},
        {"D3", 1059, 1062, false, "'' is not a valid integer value"},
        {"D1x", 1057, 1062, false, "'x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host.sound.log.clear();
        // Puts both dice back to 6 before each message, so that a die left alone shows 1062.
        // Waiting for the sound makes sure that this roll is finished before the next message is
        // sent.
        raw->send("D66");
        ASSERT_TRUE(waitFor([&] { return !host.sound.log.empty(); }));
        ASSERT_EQ(host->table().pictureNumber(DiceElement::FirstDie), 1062);
        ASSERT_EQ(host->table().pictureNumber(DiceElement::SecondDie), 1062);
        host.sound.log.clear();
        raw->send(c.message);
        // Either outcome ends the wait, so a message that has the wrong effect fails the checks
        // below and not by running out of time.
        ASSERT_TRUE(waitFor([&] { return !host.sound.log.empty() || !host.errors.shown.empty(); }));
        EXPECT_EQ(host->table().pictureNumber(DiceElement::FirstDie), c.dicey1);
        EXPECT_EQ(host->table().pictureNumber(DiceElement::SecondDie), c.dicey2);
        EXPECT_EQ(host.sound.log,
                  c.sound ? std::vector<std::string>{"wave 1064"} : std::vector<std::string>{});
        EXPECT_EQ(host.errors.shown,
                  c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        // The log of errors is not reset at the top of the loop, so it is emptied here for the
        // next message.
        host.errors.shown.clear();
    }
    EXPECT_TRUE(raw->take().empty()) << "the receiver answers nothing";
}

// No table has been set up, so the dice are hidden. The roll must still reach them, ready for when
// they are shown.
TEST_F(RawPartner, ARollWhileTheDiceAreHiddenChangesThemAndPlays) {
    raw->send("D35");
    ASSERT_TRUE(waitFor([&] { return !host.sound.log.empty(); }));
    EXPECT_EQ(host->table().pictureNumber(DiceElement::FirstDie), 1059);
    EXPECT_EQ(host->table().pictureNumber(DiceElement::SecondDie), 1061);
    EXPECT_TRUE(host->controls().firstDie->isHidden());
    EXPECT_TRUE(host->controls().secondDie->isHidden());
    EXPECT_EQ(host.sound.log, std::vector<std::string>{"wave 1064"});
}

// ---------------------------------------------------------------------------------------------
// Chat

struct SendCase {
    // One way of typing a message, with the exact bytes it must send and the lines it must show.
    // wire holds the whole message, and shown leaves out the note that opens the history.
    const char* name;
    QColor colour; // chosen first unless black
    std::function<void(Table&)> type;
    std::string wire;
    QStringList shown;
};

// googletest looks this function up by the type of the parameter to print a case; without it the
// report would show the raw bytes of the struct.
void PrintTo(const SendCase& c, std::ostream* out) {
    *out << c.name;
}

class ChatSend : public RawPartner, public ::testing::WithParamInterface<SendCase> {};

// The message is F, the number of digits in the colour, the colour in decimal, then the text. Red
// "hello" is F, 3, 255, hello; black has the colour 0 and so begins with F10; blue, 16711680, has
// 8 digits.
TEST_P(ChatSend, ShowsTheLineInItsColourAndSendsItExactly) {
    const SendCase& c = GetParam();
    // Black is the colour a new window starts with, so that case also shows that no choice is
    // needed.
    if (c.colour != kBlack)
        chooseColour(host, c.colour);
    c.type(host);
    ASSERT_TRUE(raw->waitForReceived(c.wire)) << raw->received();
    // Asks for one line more than was sent: the extra one must be the opening note, so no stray
    // line can stand between the two. The block count then rules out lines above it.
    EXPECT_EQ(lastLines(host->controls().chatHistory, static_cast<int>(c.shown.size()) + 1),
              QStringList{kRawJoined} + c.shown);
    EXPECT_EQ(host->controls().chatHistory->document()->blockCount(), c.shown.size() + 1);
    for (const QColor& colour :
         lastColours(host->controls().chatHistory, static_cast<int>(c.shown.size())))
        EXPECT_EQ(colour, c.colour);
    // A line that was sent leaves the box empty and ready for the next.
    EXPECT_TRUE(host->controls().chatInput->toPlainText().isEmpty());
    EXPECT_TRUE(host.errors.shown.empty());
}

// The accented letter travels as the single Latin-1 byte E9. Its literal is split in two because a
// hex escape takes in as many hex digits as follow, and the c of "clair" is one of them.
INSTANTIATE_TEST_SUITE_P(
    Chat, ChatSend,
    ::testing::Values(SendCase{"BlackHello",
                               kBlack,
                               [](Table& t) { say(t, QStringLiteral("hello")); },
                               "F10hello",
                               {QStringLiteral("hello")}},
                      SendCase{"RedHello",
                               kRed,
                               [](Table& t) { say(t, QStringLiteral("hello")); },
                               "F3255hello",
                               {QStringLiteral("hello")}},
                      SendCase{"BlueHello",
                               kBlue,
                               [](Table& t) { say(t, QStringLiteral("hello")); },
                               "F816711680hello",
                               {QStringLiteral("hello")}},
                      SendCase{
                          "SeveralLinesTravelWithCrLf",
                          kBlack,
                          [](Table& t) {
                              // Three lines in one message: the breaks inside it travel as CR LF,
                              // while the history shows three separate lines.
                              typeInto(t->controls().chatInput, QStringLiteral("one"));
                              breakLine(t);
                              typeInto(t->controls().chatInput, QStringLiteral("two"));
                              breakLine(t);
                              say(t, QStringLiteral("three"));
                          },
                          "F10one\r\ntwo\r\nthree",
                          {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
                      SendCase{"AccentedFirstLetterArrivesWhole",
                               kBlack,
                               [](Table& t) { say(t, QStringLiteral("\u00e9clair")); },
                               "F10\xE9"
                               "clair",
                               {QStringLiteral("\u00e9clair")}},
                      SendCase{"ALeadingLineBreakIsDropped",
                               kBlack,
                               [](Table& t) {
                                   // The message starts with an empty line, which is neither sent
                                   // nor shown: the text begins at "hi".
                                   breakLine(t);
                                   say(t, QStringLiteral("hi"));
                               },
                               "F10hi",
                               {QStringLiteral("hi")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawPartner, EnterOnNothingToSaySendsAndShowsNothing) {
    // Both inputs contain no text to send. The Return afterwards must also clear away the lone
    // line break, so the box is empty in either case.
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"empty box", [] {}},
        {"a line break alone", [&] { breakLine(host); }},
    };
    for (const auto& [what, type] : inputs) {
        SCOPED_TRACE(what);
        type();
        QTest::keyClick(host->controls().chatInput, Qt::Key_Return);
        EXPECT_TRUE(host->controls().chatInput->toPlainText().isEmpty());
        EXPECT_EQ(host->controls().chatHistory->toPlainText(), kRawJoined);
    }
    // A line said afterwards is the first thing on the wire and the first line after the note.
    say(host, QStringLiteral("x"));
    // The bytes are not cleared in between, so anything the two empty inputs had sent would stand
    // in front of this line.
    EXPECT_TRUE(raw->waitForReceived("F10x")) << raw->received();
    EXPECT_EQ(host->controls().chatHistory->toPlainText(), kRawJoined + QStringLiteral("\nx"));
}

// The receiving side of the same format. Each line of a message gets its own ">> " prefix, in the
// sender's colour, and a message without text still shows a line with the prefix alone.
TEST_F(RawPartner, PartnersLinesShowWithThePrefixInTheirColour) {
    struct Case {
        const char* message;
        QStringList shown;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {"F10hello", {QStringLiteral(">> hello")}, kBlack},
        {"F3255hello", {QStringLiteral(">> hello")}, kRed},
        {"F816711680hi", {QStringLiteral(">> hi")}, kBlue},
        {"F3255one\r\ntwo", {QStringLiteral(">> one"), QStringLiteral(">> two")}, kRed},
        {"F10\xE9"
         "clair",
         {QStringLiteral(">> \u00e9clair")},
         kBlack},
        {"F3255", {QStringLiteral(">> ")}, kRed},
    };
    // The player is halfway through a line of their own, in green.
    const QColor green(0, 128, 0);
    // Green is 128 * 256 = 32768, or 0x008000, which has five digits. That is why the player's own
    // line goes out as F532768draft further down.
    chooseColour(host, green);
    typeInto(host->controls().chatInput, QStringLiteral("dra"));
    // Counts the lines the history should have so far; a message of two lines adds two. The wait
    // below uses it to tell when a message has been shown completely.
    int lines = 1; // the note that the partner joined
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        raw->send(c.message);
        lines += static_cast<int>(c.shown.size());
        ASSERT_TRUE(waitFor([&] {
            return !host->controls().chatHistory->document()->isEmpty() &&
                   host->controls().chatHistory->document()->blockCount() == lines;
        }));
        EXPECT_EQ(lastLines(host->controls().chatHistory, static_cast<int>(c.shown.size())),
                  c.shown);
        for (const QColor& colour :
             lastColours(host->controls().chatHistory, static_cast<int>(c.shown.size())))
            EXPECT_EQ(colour, c.colour);
    }
    EXPECT_TRUE(host.errors.shown.empty());

    // Nothing of that touched the player's own line or colour.
    EXPECT_EQ(host->chat().chatColour(), 0x008000);
    // Finishes the word begun before the partner's messages came: "dra" and "ft" must join into
    // one green line, which shows that neither the text, the caret nor the typing colour was
    // disturbed.
    typeInto(host->controls().chatInput, QStringLiteral("ft"));
    EXPECT_EQ(host->controls().chatInput->toPlainText(), QStringLiteral("draft"));
    EXPECT_EQ(lineColour(host->controls().chatInput->document()->firstBlock()), green);
    QTest::keyClick(host->controls().chatInput, Qt::Key_Return);
    ASSERT_TRUE(raw->waitForReceived("F532768draft")) << raw->received();
    EXPECT_EQ(lastLines(host->controls().chatHistory, 1), QStringList{QStringLiteral("draft")});
    EXPECT_EQ(lastColours(host->controls().chatHistory, 1), std::vector<QColor>{green});
}

TEST_F(RawPartner, ABadChatMessageIsReportedAndShowsNoLine) {
    // The two numbers of the message fail separately. In Fxhello the count of digits is no number;
    // in F3ab5hi the count is 3, but the three characters it covers, ab5, are none.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Fxhello", "'x' is not a valid integer value"},
        {"F3ab5hi", "'ab5' is not a valid integer value"},
    };
    for (const auto& [message, error] : cases) {
        SCOPED_TRACE(message);
        raw->send(message);
        ASSERT_TRUE(waitFor([&] { return !host.errors.shown.empty(); }));
        EXPECT_EQ(host.errors.shown, std::vector<std::string>{error});
        EXPECT_EQ(host->controls().chatHistory->toPlainText(), kRawJoined);
        host.errors.shown.clear();
    }
}

// chooseColour() returns the colour the chooser opened on, so each call checks the effect of the
// one before: the blue that was cancelled must leave red for the third call to find.
TEST_F(RawPartner, TheColourChooserOpensOnTheColourAndCancelKeepsIt) {
    EXPECT_EQ(chooseColour(host, kRed), kBlack);
    EXPECT_EQ(host->chat().chatColour(), 255);
    EXPECT_EQ(chooseColour(host, kBlue, false), kRed);
    EXPECT_EQ(host->chat().chatColour(), 255);
    EXPECT_EQ(chooseColour(host, kBlue), kRed);
    EXPECT_EQ(host->chat().chatColour(), 16711680);
    say(host, QStringLiteral("hi"));
    EXPECT_TRUE(raw->waitForReceived("F816711680hi")) << raw->received();
}

// The history and the chosen colour belong to the window and not to the connection: a disconnect
// disables the history but keeps its text, and a new session adds its lines below the old ones.
TEST_F(TwoWindows, ChatHistoryOutlivesTheConnection) {
    chooseColour(host, kRed);
    say(host, QStringLiteral("before"));
    ASSERT_TRUE(
        waitFor([&] { return endsWithLines(client->controls().chatHistory, {">> before"}); }));

    client->controls().disconnectButton->click();
    ASSERT_TRUE(waitFor([&] { return !host->controls().chatHistory->isEnabled(); }));
    EXPECT_FALSE(client->controls().chatHistory->isEnabled());
    // The host hears that the partner left; the client, who left, is told nothing.
    EXPECT_EQ(host->controls().chatHistory->toPlainText(),
              kHostJoined + QStringLiteral("\nbefore\nYour partner left."));
    EXPECT_EQ(client->controls().chatHistory->toPlainText(),
              kClientJoined + QStringLiteral("\n>> before"));

    // Connecting again writes a second opening note into both histories, under the lines of the
    // first session.
    ASSERT_TRUE(playTogether(host, client));
    EXPECT_TRUE(host->controls().chatHistory->isEnabled());
    EXPECT_EQ(host->chat().chatColour(), 255) << "the colour lasts across connections";
    say(client, QStringLiteral("after"));
    ASSERT_TRUE(waitFor([&] { return endsWithLines(host->controls().chatHistory, {">> after"}); }));
    EXPECT_EQ(host->controls().chatHistory->toPlainText(),
              kHostJoined + QStringLiteral("\nbefore\nYour partner left.\n") + kHostJoined +
                  QStringLiteral("\n>> after"));
    EXPECT_EQ(client->controls().chatHistory->toPlainText(),
              kClientJoined + QStringLiteral("\n>> before\n") + kClientJoined +
                  QStringLiteral("\nafter"));
    const QColor grey(0x80, 0x80, 0x80);
    // Host: first note, its own red line, the note that the partner left, the second note, the
    // client's black line. The client has four lines, as it left by itself and got no note of
    // that.
    EXPECT_EQ(lastColours(host->controls().chatHistory, 5),
              (std::vector<QColor>{grey, kRed, grey, grey, kBlack}));
    EXPECT_EQ(lastColours(client->controls().chatHistory, 4),
              (std::vector<QColor>{grey, kRed, grey, kBlack}));
}

// A long line is shown as it is read: the newest line in view, and a run without a space
// wrapped at the edge of the history, with no stub of a line left after each piece of it.
TEST_F(RawPartner, ALongRunWrapsAtTheEdgeAndTheNewestLineIsInView) {
    // Repeats the piece until the text has at least 32768 characters; "Wail" fits exactly, 8192
    // times.
    const auto repeated = [](const std::string& piece) {
        std::string text;
        while (text.size() < 32768)
            text += piece;
        return text;
    };
    // Wide and narrow letters put very different numbers of characters on a line, and the last
    // case has a long run between two ordinary words, where a break at a space is possible too.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"wide letters", std::string(32768, 'w')},
        {"narrow letters", std::string(32768, 'i')},
        {"mixed letters", repeated("Wail")},
        {"between words", "hello " + std::string(5000, 'W') + " world"},
    };
    QPlainTextEdit* history = host->controls().chatHistory;
    int lines = 1; // the note that the partner joined
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        raw->send("F10" + text);
        ++lines;
        const QString expected = toQt(">> " + text);
        ASSERT_TRUE(waitFor([&] {
            // Leaves out zero-width spaces (U+200B) before comparing. The history may hold them as
            // places to break a long run, and they are no part of what the partner wrote.
            return history->document()->blockCount() == lines &&
                   history->document()->lastBlock().text().remove(QChar(0x200B)) == expected;
        }));
        // Lets layout and scrolling that are still waiting in the event queue take place before
        // positions are measured.
        QCoreApplication::processEvents();

        const QTextBlock block = history->document()->lastBlock();
        // Called for its side effect: the layout of a block may not be worked out until it is
        // asked for, and without this the line count below could be out of date.
        history->document()->documentLayout()->blockBoundingRect(block); // laid out, if not yet
        const QTextLayout* layout = block.layout();
        ASSERT_GT(layout->lineCount(), 2);
        int wrappedInRun = 0;
        // Stops before the last line, which is as short as what is left of the text.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (block.text().mid(line.textStart(), line.textLength()).contains(QLatin1Char(' ')))
                continue; // a line that ends at a space, not inside the run
            ++wrappedInRun;
            // A line broken inside the run must fill at least nine tenths of the width: with 500
            // pixels to fill, 450 or more. A short stub left after a piece of the run would fall
            // below that.
            EXPECT_GE(line.naturalTextWidth(), 0.9 * line.width()) << "line " << i;
        }
        // Makes sure that the loop measured something; if every line held a space, its check would
        // not have run at all.
        EXPECT_GT(wrappedInRun, 0);

        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        // The end of the newest line must lie in the visible part, and the scroll bar must stand
        // at its very end.
        EXPECT_TRUE(history->viewport()->rect().contains(history->cursorRect(end)));
        EXPECT_EQ(history->verticalScrollBar()->value(), history->verticalScrollBar()->maximum());
    }
}

// ---------------------------------------------------------------------------------------------
// Sound

class SharedSound : public RawPartner {
protected:
    // The window is a member of the base class and so is built before this changes the working
    // folder. The tests therefore rely on the folder being looked up when a sound arrives, not
    // when the window is made.
    SoundFolder sounds;
};

TEST_F(SharedSound, AReceivedPathPlaysItsNameFromTheSoundsFolder) {
    const QString folder = SoundFolder::cwd() + QStringLiteral("/sounds/");
    // The name is what follows the last separator, a backslash or a slash, and it is put behind
    // the working folder's sounds folder. A path ending in a separator leaves the folder alone,
    // and a message without a separator leaves an empty name. A file that is not there, such as
    // gong.wav, is asked for all the same.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ZD:\\Media\\Sounds\\bell.wav", "file " + text(folder) + "bell.wav"},
        {"Z\\bell.wav", "file " + text(folder) + "bell.wav"},
        {"Z/home/ann/sounds/gong.wav", "file " + text(folder) + "gong.wav"},
        {"ZD:\\Media\\Sounds\\", "file " + text(folder)},
        {"Zbell.wav", "file "},
    };
    for (const auto& [message, request] : cases) {
        SCOPED_TRACE(message);
        raw->send(message);
        ASSERT_TRUE(waitFor([&] { return !host.sound.log.empty(); }));
        EXPECT_EQ(host.sound.log, std::vector<std::string>{request});
        host.sound.log.clear();
    }
    EXPECT_TRUE(raw->take().empty()) << "the receiver answers nothing";
}

// The player's own folder of the program's data, with home as HOME.
QString ownDataFolder(const QString& home) {
#ifdef _WIN32
    (void)home;
    // The home passed in plays no part on Windows; the test mode switched on by
    // useTestDataFolder() is what moves this location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pellory");
#else
    return home + QStringLiteral("/.local/share/Pellory");
#endif
}

// Windows finds the player's own folder among its known folders, whatever HOME says: there the
// test mode keeps the test out of the real one, and the test's folder goes at each end.
void useTestDataFolder(bool on) {
#ifdef _WIN32
    // Must come before the removal below, so that the path removed is the one of the test mode.
    if (on)
        QStandardPaths::setTestModeEnabled(true);
    QDir(ownDataFolder(QString())).removeRecursively();
    // Switched off only after the removal. In the other order ownDataFolder() would name the
    // player's real folder, and that would be deleted.
    if (!on)
        QStandardPaths::setTestModeEnabled(false);
#else
    (void)on;
#endif
}

// The three places a sound is looked for, each a temporary folder: the working folder, the home
// (its ~/.local/share/Pellory/sounds; on Windows the local application data) and the installed
// folder. HOME is the test's own for its run, so nothing of the real home is looked in or made.
class SoundPlaces : public RawPartner {
protected:
    // The surroundings are prepared in full before RawPartner::SetUp() starts to host: the three
    // folders, the environment and the working folder. The installed folder is set on the window
    // afterwards.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (const char* name : {"work", "home", "installed"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(name)));
        useTestDataFolder(true);
        previousHome_ = qgetenv("HOME");
        previousDataHome_ = qgetenv("XDG_DATA_HOME");
        // Kept apart from the value, because an unset variable and an empty one both read as
        // empty, and TearDown has to put back the right one of the two.
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("HOME", home().toLocal8Bit());
        // With this variable set, the data folder would be taken from there and not from
        // .local/share below the test's home.
        qunsetenv("XDG_DATA_HOME");
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(work());
        RawPartner::SetUp();
        host->sharing().setInstalledSoundFolder(installed());
    }
    void TearDown() override {
        // Leaves the temporary folder before root_ removes it, then undoes the changes to the
        // environment. XDG_DATA_HOME was unset by SetUp, so it needs putting back only if it
        // existed.
        QDir::setCurrent(previousFolder_);
        qputenv("HOME", previousHome_);
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", previousDataHome_);
        useTestDataFolder(false);
    }

    QString work() const { return root_.filePath(QStringLiteral("work")); }
    QString home() const { return root_.filePath(QStringLiteral("home")); }
    QString installed() const { return root_.filePath(QStringLiteral("installed")); }
    QString ownRoot() const { return ownDataFolder(home()); }
    // The sounds folder of each place, in the order they are looked in.
    QStringList places() const {
        // The index is the number the tests use for a place: 0 working, 1 own, 2 installed. The
        // first two have a sounds folder inside them, while the installed folder holds the files
        // directly.
        return {work() + QStringLiteral("/sounds"), ownRoot() + QStringLiteral("/sounds"),
                installed()};
    }
    // Makes the folder with its parents if need be. The four bytes are no playable sound, which is
    // enough here: the tests look at which path is asked for.
    void putBell(int place) {
        ASSERT_TRUE(QDir().mkpath(places()[place]));
        QFile bell(places()[place] + QStringLiteral("/bell.wav"));
        ASSERT_TRUE(bell.open(QIODevice::WriteOnly));
        bell.write("RIFF");
    }

private:
    QTemporaryDir root_;
    QByteArray previousHome_, previousDataHome_;
    bool hadDataHome_ = false;
    QString previousFolder_;
};

TEST_F(SoundPlaces, AReceivedSoundIsTheFirstFoundOfTheWorkingTheOwnAndTheInstalledFolder) {
    struct Case {
        const char* name;
        std::vector<int> holding; // the places with a bell.wav (0 work, 1 own, 2 installed)
        int played;               // the place whose bell plays; -1 none
    };
    const std::vector<Case> cases = {
        {"OnlyInstalled", {2}, 2},
        {"OwnBeforeInstalled", {1, 2}, 1},
        {"WorkBeforeAll", {0, 1, 2}, 0},
        {"WorkBeforeOwn", {0, 1}, 0},
        {"Nowhere", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears all three places, so that a bell from the case before cannot be found again.
        for (const QString& place : places())
            QDir(place).removeRecursively();
        for (int place : c.holding)
            putBell(place);
        // Counted before the message, because the notes of earlier cases stay in the history.
        const int before = host->controls().chatHistory->document()->blockCount();
        raw->send("ZC:\\Sounds\\bell.wav");
        ASSERT_TRUE(waitFor([&] { return !host.sound.log.empty(); }));
        // Found nowhere, the working folder's name plays all the same (the player's default
        // sound), and the history says what is missing.
        const QString played = places()[c.played < 0 ? 0 : c.played] + QStringLiteral("/bell.wav");
        // For example, with bells in places 1 and 2 the request names the one in place 1. With
        // none, index 0 is used, so the request names the working folder although nothing is
        // there.
        EXPECT_EQ(host.sound.log, std::vector<std::string>{"file " + text(played)});
        const QString last = host->controls().chatHistory->document()->lastBlock().text();
        if (c.played < 0) {
            EXPECT_EQ(last,
                      QStringLiteral("Your partner played bell.wav; you have no sounds/bell.wav"));
        } else {
            EXPECT_EQ(host->controls().chatHistory->document()->blockCount(), before)
                << "a sound that was found needs no note";
        }
        host.sound.log.clear();
    }
}

TEST_F(SoundPlaces, TheChooserStartsInTheFirstFolderThereIs) {
    // The folders there (0 work, 1 own), and the one the chooser opens in; the installed folder
    // is there in each case, the last resort.
    const std::vector<std::pair<std::vector<int>, int>> cases = {
        {{}, 2}, {{1}, 1}, {{0, 1}, 0}, {{0}, 0}};
    for (const auto& [present, expected] : cases) {
        // The installed folder is left standing; the other two are made anew as the case needs
        // them.
        for (int place : {0, 1})
            QDir(places()[place]).removeRecursively();
        for (int place : present)
            ASSERT_TRUE(QDir().mkpath(places()[place]));
        // The chooser is made at its first use: a new window for each case.
        Table fresh{freePort()};
        // The new window has its own setting for the installed folder, and without this it would
        // not know the test's.
        fresh->sharing().setInstalledSoundFolder(installed());
        QString openedIn;
        // Notes where the chooser opened and rejects it, which lets shareSound() below return
        // without sharing anything.
        whenOpen<QFileDialog>([&](QFileDialog* chooser) {
            openedIn = chooser->directory().absolutePath();
            chooser->reject();
        });
        fresh->sharing().shareSound();
        EXPECT_EQ(openedIn, places()[expected]) << "with " << present.size() << " folders";
    }
}

TEST_F(SoundPlaces, OpenSoundsFolderMakesThePlayersOwnFolderAndOpensIt) {
    QAction* open = nullptr;
    // Finds the menu entry by its text without the & that marks its shortcut key. text() returns a
    // copy, so removing the & does not change the menu.
    for (QAction* action : host->controls().viewMenu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Open Sounds Folder"))
            open = action;
    }
    ASSERT_TRUE(open) << "no View > Open Sounds Folder";
    const QString own = places()[1];
    // The folder must not exist yet, or the first turn of the loop would not show that the command
    // makes it.
    ASSERT_FALSE(QFileInfo::exists(own));
    // The first turn makes the folder and the second finds it there; both must open it, so the
    // list of opened addresses grows by one each time.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time == 0 ? "made" : "there already");
        open->trigger();
        EXPECT_TRUE(QFileInfo(own).isDir());
        ASSERT_EQ(host.urls.opened.size(), static_cast<std::size_t>(time + 1));
        EXPECT_EQ(host.urls.opened.back(), text(QUrl::fromLocalFile(own).toString()));
    }
    EXPECT_TRUE(host.errors.shown.empty());
    // Where the program cannot make it, the player is told, and nothing opens.
    QFile blocker(ownRoot());
    // Removes the folder and puts a file with the same name in its place, so that making a sounds
    // folder below it must fail.
    QDir(blocker.fileName()).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    open->trigger();
    // Still the two from the loop: the failed attempt opened nothing and gave one error.
    EXPECT_EQ(host.urls.opened.size(), 2u);
    ASSERT_EQ(host.errors.shown.size(), 1u);
    EXPECT_NE(host.errors.shown.front().find("sounds folder"), std::string::npos);
}

TEST_F(SharedSound, ChoosingAFileSendsItsPathAndPlaysItHere) {
    QString openedIn;
    QStringList filters;
    // The chooser is answered from this handler, which keeps what it showed for the checks that
    // follow the click.
    whenOpen<QFileDialog>([&](QFileDialog* chooser) {
        openedIn = chooser->directory().absolutePath();
        filters = chooser->nameFilters();
        chooseFile(chooser, sounds.bell());
    });
    host->controls().soundButton->click();
    EXPECT_EQ(openedIn, SoundFolder::cwd() + QStringLiteral("/sounds"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Wave sound files (*.wav)")});
    // The path as the system writes it (backslashes on Windows), sent and played alike.
    const std::string chosen = text(QDir::toNativeSeparators(sounds.bell()));
    ASSERT_TRUE(raw->waitForReceived("Z" + chosen)) << raw->received();
    // The player's own window plays the chosen file by its full path. It does not look the name up
    // in the sounds folder as the receiving side does.
    EXPECT_EQ(host.sound.log, std::vector<std::string>{"file " + chosen});
    raw->take();
    host.sound.log.clear();

    // The chooser comes back on the file chosen last; cancelling it sends and plays nothing.
    QStringList offered;
    // The second use starts on the file of the first. If the chooser has no Cancel button,
    // rejecting it does the same and keeps the test from hanging.
    whenOpen<QFileDialog>([&](QFileDialog* chooser) {
        offered = chooser->selectedFiles();
        if (QAbstractButton* cancel = standardButton(chooser, QDialogButtonBox::Cancel))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            chooser->reject();
    });
    host->controls().soundButton->click();
    EXPECT_EQ(offered, QStringList{sounds.bell()});
    // A chat line sent afterwards must be the first thing to arrive, which shows that the
    // cancelled choice put nothing on the wire.
    say(host, QStringLiteral("x"));
    EXPECT_TRUE(raw->waitForReceived("F10x")) << raw->received();
    EXPECT_TRUE(host.sound.log.empty());
}

// ---------------------------------------------------------------------------------------------
// Web addresses

struct SendUrlCase {
    // One way of using the dialog. act must end by closing it, since the click that opened it
    // waits for that; wire is the whole message, or nothing when the dialog is left without
    // sending.
    const char* name;
    const char* clipboard; // put on the clipboard first; nullptr: left alone
    std::function<void(SendUrlDialog*)> act;
    std::optional<std::string> wire; // nullopt: nothing sent
};

void PrintTo(const SendUrlCase& c, std::ostream* out) {
    *out << c.name;
}

class SendUrl : public RawPartner, public ::testing::WithParamInterface<SendUrlCase> {};

TEST_P(SendUrl, SendsWhatTheFieldHoldsOnlyOnSend) {
    const SendUrlCase& c = GetParam();
    if (c.clipboard)
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
    bool opened = false;
    // opened shows that the handler ran; if the dialog had not appeared, the checks inside would
    // have been passed over without a failure.
    whenOpen<SendUrlDialog>([&](SendUrlDialog* dialog) {
        opened = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Send URL to remote"));
        EXPECT_EQ(dialog->addressEdit->text(), QStringLiteral("http://"));
        EXPECT_EQ(dialog->addressEdit->selectedText(), QStringLiteral("http://"));
        EXPECT_EQ(dialog->focusWidget(), dialog->addressEdit);
        c.act(dialog);
    });
    host->controls().sendUrlButton->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A chat line after it shows what went before it on the wire.
    say(host, QStringLiteral("x"));
    const std::string expected = c.wire.value_or("") + "F10x";
    EXPECT_TRUE(raw->waitForReceived(expected)) << raw->received();
}

INSTANTIATE_TEST_SUITE_P(
    Url, SendUrl,
    ::testing::Values(
        SendUrlCase{"UntouchedSend", nullptr,
                    [](SendUrlDialog* d) { pressButton(d, QStringLiteral("sendButton")); },
                    "Uhttp://"},
        SendUrlCase{"EnterSends", nullptr, [](SendUrlDialog* d) { pressKey(d, Qt::Key_Return); },
                    "Uhttp://"},
        SendUrlCase{"TypingReplacesTheSelection", nullptr,
                    [](SendUrlDialog* d) {
                        typeText(d, QStringLiteral("https://example.com/a?b=1"));
                        pressButton(d, QStringLiteral("sendButton"));
                    },
                    "Uhttps://example.com/a?b=1"},
        SendUrlCase{"PasteReplacesTheSelection", "http://example.org/pasted",
                    [](SendUrlDialog* d) {
                        pressButton(d, QStringLiteral("pasteButton"));
                        EXPECT_TRUE(d->isVisible()) << "Paste keeps the dialog open";
                        EXPECT_EQ(d->addressEdit->text(),
                                  QStringLiteral("http://example.org/pasted"));
                        pressButton(d, QStringLiteral("sendButton"));
                    },
                    "Uhttp://example.org/pasted"},
        SendUrlCase{"PasteAtTheCaret", "example.org",
                    [](SendUrlDialog* d) {
                        pressKey(d, Qt::Key_End);
                        pressButton(d, QStringLiteral("pasteButton"));
                        pressButton(d, QStringLiteral("sendButton"));
                    },
                    "Uhttp://example.org"},
        SendUrlCase{"EmptySendSendsTheLetterAlone", nullptr,
                    [](SendUrlDialog* d) {
                        pressKey(d, Qt::Key_Backspace);
                        pressButton(d, QStringLiteral("sendButton"));
                    },
                    "U"},
        SendUrlCase{"CancelSendsNothing", nullptr,
                    [](SendUrlDialog* d) {
                        typeText(d, QStringLiteral("http://example.com/"));
                        pressButton(d, QStringLiteral("cancelButton"));
                    },
                    std::nullopt},
        SendUrlCase{"EscapeSendsNothing", nullptr,
                    [](SendUrlDialog* d) { pressKey(d, Qt::Key_Escape); }, std::nullopt},
        SendUrlCase{"ClosingTheFrameSendsNothing", nullptr,
                    [](SendUrlDialog* d) { closeByFrame(d); }, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct IncomingCase {
    // message is what arrives, with its U, and act is what the player does. opened lists the
    // addresses handed on for opening, and an empty clipboard value means that the clipboard must
    // still hold what it held before.
    const char* name;
    std::string message;
    std::function<void(IncomingUrlDialog*)> act;
    std::vector<std::string> opened;
    bool refused; // the box saying only web addresses can be opened
    std::optional<QString> clipboard;
    std::optional<QString> shown = std::nullopt; // what the field shows, if not the address sent
};

// Runs act on the first Incoming URL dialog on screen, from a timer, whether the dialog waits in
// an event loop of its own or not; skips the dialogs in passOver.
void whenIncomingUrlShown(std::function<void(IncomingUrlDialog*)> act,
                          std::vector<QPointer<IncomingUrlDialog>> passOver = {}) {
    // Made on the heap because it outlives this function; it is stopped and deleted on either way
    // out, when a dialog is found or when time runs out.
    auto* poll = new QTimer;
    // Shared, because the handler keeps its captures as constants and needs a counter that lasts
    // from one tick to the next.
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, waited, passOver] {
        *waited += poll->interval();
        // Searches all top-level widgets of the program, so it finds the dialog of any window,
        // modal or not.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<IncomingUrlDialog*>(top);
            if (dialog && dialog->isVisible() &&
                std::find(passOver.begin(), passOver.end(), dialog) == passOver.end()) {
                // Stopped before act runs. act may run an event loop of its own, and a timer still
                // going would call it a second time for the same dialog.
                poll->stop();
                poll->deleteLater();
                act(dialog);
                return;
            }
        }
        // Counts the timer's 5 ms steps, so it gives up after about 2000 of them; on a busy
        // machine the real time can be longer.
        if (*waited > 10000) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no Incoming URL dialog showed";
        }
    });
    poll->start(5);
}

// Asks whether such a dialog is on screen in any window; the tests wait for this to become false
// before they look at the results.
bool incomingUrlShown() {
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(), [](QWidget* top) {
        return qobject_cast<IncomingUrlDialog*>(top) && top->isVisible();
    });
}

// An address of exactly this many characters.
std::string addressOf(std::size_t characters) {
    // The beginning has 19 characters and the rest is filled with the letter a. A smaller number
    // would cut the beginning short.
    std::string address = "http://example.com/";
    address.resize(characters, 'a');
    return address;
}

void PrintTo(const IncomingCase& c, std::ostream* out) {
    *out << c.name;
}

class IncomingUrl : public RawPartner, public ::testing::WithParamInterface<IncomingCase> {};

// A known text for the clipboard, so that a case in which nothing is copied can show that it was
// left alone.
constexpr const char* kBefore = "on the clipboard before";

// Runs a case from the arriving message to the closed dialog. The handlers for the dialog, and for
// the refusal box where one is expected, are in place before the message is sent.
TEST_P(IncomingUrl, LaunchOpensOnlyTheReceivedWebAddress) {
    const IncomingCase& c = GetParam();
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kBefore));
    // Without a text of its own the case expects the address as sent, which is the message without
    // its leading U.
    const QString address = c.shown.value_or(QString::fromLatin1(c.message.substr(1)));
    bool acted = false;
    whenIncomingUrlShown([&](IncomingUrlDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Incoming URL"));
        EXPECT_EQ(dialog->addressEdit->text(), address);
        EXPECT_EQ(dialog->addressEdit->selectedText(), address);
        EXPECT_EQ(dialog->focusWidget(), dialog->addressEdit);
        c.act(dialog);
        // Set after act has returned, so the wait below cannot end while the case is still
        // pressing buttons.
        acted = true;
    });
    std::optional<QString> boxText;
    if (c.refused) {
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            boxText = box->text();
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Quornix"));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    }
    raw->send(c.message);
    // Waits for the whole course: the case has acted, the refusal box has been read if there is
    // one, and no dialog is left open.
    ASSERT_TRUE(waitFor([&] {
        return acted && (!c.refused || boxText) && QApplication::activeModalWidget() == nullptr &&
               !incomingUrlShown();
    }));
    EXPECT_EQ(host.urls.opened, c.opened);
    if (c.refused) {
        EXPECT_EQ(boxText,
                  QStringLiteral("Only web addresses (http:// or https://) can be opened."));
    }
    // value_or gives the text from before when the case expects no copy.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard.value_or(kBefore));
    EXPECT_TRUE(host.errors.shown.empty());
    EXPECT_TRUE(raw->take().empty()) << "the receiver answers nothing";
}

void selectCharacters(IncomingUrlDialog* d, int from, int count) {
    pressKey(d, Qt::Key_Home);
    for (int i = 0; i < from; ++i)
        pressKey(d, Qt::Key_Right);
    for (int i = 0; i < count; ++i)
        pressKey(d, Qt::Key_Right, Qt::ShiftModifier);
}

INSTANTIATE_TEST_SUITE_P(
    Url, IncomingUrl,
    ::testing::Values(
        IncomingCase{"LaunchAfterEditingOpensTheReceivedText",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) {
                         // Typing replaces the text in the field, but Launch still opens the
                         // address that was received.
                         typeText(d, QStringLiteral("http://elsewhere.example/"));
                         pressButton(d, QStringLiteral("launchButton"));
                     },
                     {"http://example.com/x"},
                     false,
                     std::nullopt},
        // No key the player might be typing opens the partner's address: only a click, Alt+L or
        // Space on a focused Launch.
        IncomingCase{"EnterInTheFieldOpensNothing",
                     "Uhttps://example.com/",
                     [](IncomingUrlDialog* d) {
                         // Return and Enter are two keys to Qt, the second being the one on the
                         // number pad, so both are tried.
                         pressKey(d, Qt::Key_Return);
                         pressKey(d, Qt::Key_Enter);
                         EXPECT_TRUE(d->isVisible());
                         pressButton(d, QStringLiteral("closeButton"));
                     },
                     {},
                     false,
                     std::nullopt},
        IncomingCase{"EnterOnAFocusedLaunchOpensNothing",
                     "Uhttps://example.com/",
                     [](IncomingUrlDialog* d) {
                         // Enter would press a focused button in many dialogs; here Launch must
                         // ignore it, and the dialog must stay open.
                         d->launchButton->setFocus();
                         QTest::keyClick(d->launchButton, Qt::Key_Return);
                         EXPECT_TRUE(d->isVisible());
                         pressButton(d, QStringLiteral("closeButton"));
                     },
                     {},
                     false,
                     std::nullopt},
        IncomingCase{"AltLLaunches",
                     "Uhttps://example.com/",
                     [](IncomingUrlDialog* d) {
                         d->activateWindow();
                         // The shortcut goes to the active window, so the key is sent only once
                         // the dialog is that window.
                         ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == d; }));
                         // To the active dialog's own window, as the window system sends a
                         // key: under wine the focus window may lag behind the activation (a
                         // key sent there once launched nothing).
                         QTest::keyClick(d->windowHandle(), Qt::Key_L, Qt::AltModifier);
                     },
                     {"https://example.com/"},
                     false,
                     std::nullopt},
        IncomingCase{"SpaceOnAFocusedLaunchLaunches",
                     "Uhttps://example.com/",
                     [](IncomingUrlDialog* d) {
                         d->launchButton->setFocus();
                         QTest::keyClick(d->launchButton, Qt::Key_Space);
                     },
                     {"https://example.com/"},
                     false,
                     std::nullopt},
        // What the field shows is what Launch opens and Copy copies.
        IncomingCase{"AShortHostIsShownAsItOpens",
                     "Uhttp://0x7f.1",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {"http://127.0.0.1"},
                     false,
                     std::nullopt,
                     QStringLiteral("http://127.0.0.1")},
        IncomingCase{"ANumberHostIsCopiedAsItOpens",
                     "Uhttp://41/",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("copyButton")); },
                     {},
                     false,
                     QStringLiteral("http://0.0.0.41/"),
                     QStringLiteral("http://0.0.0.41/")},
        IncomingCase{"TheLongestAddressOpens",
                     "U" + addressOf(2048),
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {addressOf(2048)},
                     false,
                     std::nullopt},
        IncomingCase{"ALongerAddressIsNotOpened",
                     "U" + addressOf(2049),
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {},
                     true,
                     std::nullopt},
        IncomingCase{"AnAddressPastTheFieldIsNotOpened",
                     "U" + addressOf(100017),
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {},
                     true,
                     std::nullopt,
                     QString::fromLatin1(addressOf(32767))},
        IncomingCase{"AnAddressPastTheFieldCopiesWhatItShows",
                     "U" + addressOf(100017),
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("copyButton")); },
                     {},
                     false,
                     QString::fromLatin1(addressOf(32767)),
                     QString::fromLatin1(addressOf(32767))},
        IncomingCase{"LocalFileIsNotOpened",
                     "Ufile:///etc/passwd",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {},
                     true,
                     std::nullopt},
        IncomingCase{"ProgramNameIsNotOpened",
                     "Ucalc.exe",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {},
                     true,
                     std::nullopt},
        IncomingCase{"EmptyAddressIsNotOpened",
                     "U",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("launchButton")); },
                     {},
                     true,
                     std::nullopt},
        IncomingCase{"CopyTakesTheWholeUntouchedAddress",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("copyButton")); },
                     {},
                     false,
                     QStringLiteral("http://example.com/x")},
        IncomingCase{"CopyTakesOnlyTheSelectedPart",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) {
                         selectCharacters(d, 7, 7);
                         pressButton(d, QStringLiteral("copyButton"));
                     },
                     {},
                     false,
                     QStringLiteral("example")},
        IncomingCase{"CopyWithNothingSelectedLeavesTheClipboard",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) {
                         // End drops the selection that the dialog opens with. With nothing
                         // selected, Copy must not overwrite the clipboard with an empty text.
                         pressKey(d, Qt::Key_End);
                         pressButton(d, QStringLiteral("copyButton"));
                     },
                     {},
                     false,
                     std::nullopt},
        IncomingCase{"CloseOpensNothing",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) { pressButton(d, QStringLiteral("closeButton")); },
                     {},
                     false,
                     std::nullopt},
        IncomingCase{"EscapeOpensNothing",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) { pressKey(d, Qt::Key_Escape); },
                     {},
                     false,
                     std::nullopt},
        IncomingCase{"ClosingTheFrameOpensNothing",
                     "Uhttp://example.com/x",
                     [](IncomingUrlDialog* d) { closeByFrame(d); },
                     {},
                     false,
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RawPartner, ASecondIncomingAddressOpensBesideTheFirst) {
    // A QPointer becomes null when the dialog is deleted, so the inner handler can ask whether the
    // first one still exists.
    QPointer<IncomingUrlDialog> first;
    QString secondText;
    bool firstStillOpen = false;
    bool done = false;
    // Runs for the first dialog. It sets up a second search that passes this dialog over, and then
    // has the second address sent, so the first is certainly open when the other arrives.
    whenIncomingUrlShown([&](IncomingUrlDialog* dialog) {
        first = dialog;
        // The second address arrives while the first dialog waits for the player.
        whenIncomingUrlShown(
            [&](IncomingUrlDialog* second) {
                secondText = second->addressEdit->text();
                // Read before any button is pressed, since the second dialog must not have closed
                // or hidden the first.
                firstStillOpen = first && first->isVisible();
                pressButton(second, QStringLiteral("closeButton"));
                // Then the first is still there to be chosen.
                if (first)
                    pressButton(first, QStringLiteral("launchButton"));
                done = true;
            },
            {first});
        raw->send("Uhttp://b.example/");
    });
    raw->send("Uhttp://a.example/");
    // Waits for both handlers and for both dialogs to close. The time allowed is given here
    // because two searches run one after the other.
    ASSERT_TRUE(waitFor([&] { return done && !incomingUrlShown(); }, 10000));
    EXPECT_EQ(secondText, QStringLiteral("http://b.example/"));
    EXPECT_TRUE(firstStillOpen);
    EXPECT_EQ(host.urls.opened, std::vector<std::string>{"http://a.example/"});
}

TEST_F(RawPartner, PastTheMostDialogsAnAddressIsToldInTheHistory) {
    // Each in a read of its own: an address runs to the end of what arrives with it.
    for (int i = 0; i < Sharing::kMostUrlDialogs; ++i) {
        raw->send("Uhttp://" + std::to_string(i) + ".example/");
        // Waits for each dialog before the next address is sent, which keeps the addresses in
        // separate reads. ssize gives a signed count, which can be compared with the int.
        ASSERT_TRUE(
            waitFor([&] { return std::ssize(host->sharing().incomingUrlDialogs()) == i + 1; }));
    }
    // One address more than there may be dialogs: it must appear in the history, and the number of
    // dialogs must stay at the limit.
    raw->send("Uhttp://5.example/");
    ASSERT_TRUE(waitFor([&] {
        return host->controls().chatHistory->toPlainText().contains(
            QStringLiteral("http://5.example/"));
    }));
    EXPECT_EQ(std::ssize(host->sharing().incomingUrlDialogs()), Sharing::kMostUrlDialogs);
    // One closed makes room for the next.
    pressButton(host->sharing().incomingUrlDialogs().front(), QStringLiteral("closeButton"));
    raw->send("Uhttp://6.example/");
    ASSERT_TRUE(waitFor([&] {
        // The dialogs are listed in the order they came, so the newest is at the back. The count
        // alone would not show that the new address got the place that was freed.
        const auto open = host->sharing().incomingUrlDialogs();
        return std::ssize(open) == Sharing::kMostUrlDialogs &&
               open.back()->addressEdit->text() == QStringLiteral("http://6.example/");
    }));
    for (IncomingUrlDialog* dialog : host->sharing().incomingUrlDialogs())
        pressButton(dialog, QStringLiteral("closeButton"));
    EXPECT_TRUE(host.urls.opened.empty());
}

// ---------------------------------------------------------------------------------------------
// Two players

TEST_F(TwoWindows, APlayingSession) {
    // The working folder belongs to the whole process, so both windows look for received sounds
    // here.
    SoundFolder sounds;

    // A chat in two colours: the host picks red, the client stays black.
    chooseColour(host, kRed);
    say(host, QStringLiteral("hello there"));
    ASSERT_TRUE(
        waitFor([&] { return endsWithLines(client->controls().chatHistory, {">> hello there"}); }));
    say(client, QStringLiteral("hi, red player"));
    ASSERT_TRUE(waitFor(
        [&] { return endsWithLines(host->controls().chatHistory, {">> hi, red player"}); }));
    // Two lines in one message; the host must show them as two lines, each with the prefix.
    typeInto(client->controls().chatInput, QStringLiteral("two"));
    breakLine(client);
    say(client, QStringLiteral("lines"));
    ASSERT_TRUE(waitFor([&] {
        return endsWithLines(host->controls().chatHistory, {">> two", ">> lines"});
    }));
    EXPECT_EQ(host->controls().chatHistory->toPlainText(),
              kHostJoined + QStringLiteral("\nhello there\n>> hi, red player\n>> two\n>> lines"));
    EXPECT_EQ(client->controls().chatHistory->toPlainText(),
              kClientJoined + QStringLiteral("\n>> hello there\nhi, red player\ntwo\nlines"));
    // The colours of the four chat lines, read from top to bottom, are the same at both ends: a
    // line keeps its sender's colour in the sender's own history and in the partner's.
    const std::vector<QColor> voices = {kRed, kBlack, kBlack, kBlack};
    EXPECT_EQ(lastColours(host->controls().chatHistory, 4), voices);
    EXPECT_EQ(lastColours(client->controls().chatHistory, 4), voices);

    // A roll.
    client->controls().diceAction->trigger();
    // The client chooses the dice and the host rolls them, so messages about the dice travel both
    // ways.
    ASSERT_TRUE(waitFor([&] { return diceTableShown(host); }));
    host->controls().rollButton->click();
    ASSERT_TRUE(waitFor([&] { return !client.sound.log.empty(); }));
    EXPECT_EQ(client->table().pictureNumber(DiceElement::FirstDie),
              host->table().pictureNumber(DiceElement::FirstDie));
    EXPECT_EQ(client->table().pictureNumber(DiceElement::SecondDie),
              host->table().pictureNumber(DiceElement::SecondDie));
    EXPECT_EQ(host.sound.log, std::vector<std::string>{"wave 1064"});
    EXPECT_EQ(client.sound.log, std::vector<std::string>{"wave 1064"});
    screenshot(host.window.get(), QStringLiteral("dice_table_host"));
    screenshot(host.window.get(), QStringLiteral("chat_host"));
    screenshot(client.window.get(), QStringLiteral("chat_client"));
    // The next part waits for the client's log to fill, so the sound of the roll must not be left
    // in it.
    host.sound.log.clear();
    client.sound.log.clear();

    // A shared sound.
    whenOpen<QFileDialog>([&](QFileDialog* chooser) { chooseFile(chooser, sounds.bell()); });
    host->controls().soundButton->click();
    ASSERT_TRUE(waitFor([&] { return !client.sound.log.empty(); }));
    EXPECT_EQ(host.sound.log,
              std::vector<std::string>{"file " + text(QDir::toNativeSeparators(sounds.bell()))});
    // The two ends play the same bell by different routes: the host by the path that was chosen,
    // the client by the file name placed behind its own sounds folder.
    EXPECT_EQ(client.sound.log,
              std::vector<std::string>{"file " + text(SoundFolder::cwd()) + "/sounds/bell.wav"});

    // A web address, sent and copied.
    whenOpen<SendUrlDialog>([](SendUrlDialog* dialog) {
        typeText(dialog, QStringLiteral("https://example.com/rules"));
        screenshot(dialog, QStringLiteral("send_url_dialog"));
        pressButton(dialog, QStringLiteral("sendButton"));
    });
    bool copied = false;
    // Waits for the dialog at the client's end. It is set up before the host's click, because the
    // address may arrive while that click is still being handled.
    whenIncomingUrlShown([&](IncomingUrlDialog* dialog) {
        EXPECT_EQ(dialog->addressEdit->text(), QStringLiteral("https://example.com/rules"));
        screenshot(dialog, QStringLiteral("incoming_url_dialog"));
        pressButton(dialog, QStringLiteral("copyButton"));
        copied = true;
    });
    host->controls().sendUrlButton->click();
    // No modal dialog and no incoming address may be left on screen, so that both windows are at
    // rest for the final checks.
    ASSERT_TRUE(waitFor([&] {
        return copied && QApplication::activeModalWidget() == nullptr && !incomingUrlShown();
    }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/rules"));
    // Sending an address and copying it must not open it at either end.
    EXPECT_TRUE(host.urls.opened.empty());
    EXPECT_TRUE(client.urls.opened.empty());
    EXPECT_TRUE(host.errors.shown.empty());
    EXPECT_TRUE(client.errors.shown.empty());
}

} // namespace
} // namespace pellory
