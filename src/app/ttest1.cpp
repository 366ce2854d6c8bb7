#include "ttest1.h"

#include "app/about_box.h"
#include "app/menu_shortcuts.h"
#include "platform/tsock.h"
#include "platform/widgets.h"
#include "resources/resources.h"
#include "session/protocol.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include <cstdio>
#include <iostream>

namespace pellory {

namespace {

constexpr int kNarrowWidth = 323;
constexpr int kWideWidth = 747;
constexpr int kClientWidth = 739;
constexpr int kClientHeight = 365;

} // namespace

// ---------------------------------------------------------------------------------------------
// Status bar and chat input

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setFont(layoutFont(FontFace::MsSansSerif, 12));
}

void TStatusBar::setSimpleText(const QString& text) {
    text_ = text;
    update();
}

QString TStatusBar::simpleText() const {
    return text_;
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(4, 1, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

TChatInput::TChatInput(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
}

void TChatInput::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown)
        onKeyDown();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        if (onKeyPress)
            onKeyPress(13);
        return;
    }
    if (enter) {
        // Ctrl+Enter breaks the line, as in the edit boxes of the program's home desktop.
        textCursor().insertBlock();
        return;
    }
    QTextEdit::keyPressEvent(event);
    if (onKeyPress && !event->text().isEmpty())
        onKeyPress(event->text().front().unicode());
}

void TChatInput::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    if (onEnter)
        onEnter();
}

// ---------------------------------------------------------------------------------------------
// Construction

TTest1::TTest1(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    if (services_.errors) {
        errors_ = services_.errors;
    } else {
        ownErrors_ = std::make_unique<MessageBoxErrorDisplay>(this);
        errors_ = ownErrors_.get();
    }
    if (!services_.out)
        services_.out = &std::cout;
    if (!services_.err)
        services_.err = &std::cerr;
    if (!services_.exitProcess) {
        services_.exitProcess = [](int status) {
            std::fflush(nullptr);
            std::_Exit(status);
        };
    }

    setWindowTitle(QStringLiteral("Pellory  2.11"));
    setWindowIcon(resources::icon(1068));
    setFont(layoutFont(FontFace::MsSansSerif, 12));

    buildControls();
    buildMenu();
    wireSockets();

    StatusText.clear();
    Cards.PendingCard.clear();
    Role.clear();
    const int height = kClientHeight + menuBar()->sizeHint().height();
    setFixedSize(kNarrowWidth, height);
    RichEdit1->clear();
    storeStatus(kOfflineStatus);
    Role = "NOT CONNECTED";
    StatusBar1->setFocus();
}

TTest1::~TTest1() = default;

void TTest1::buildControls() {
    client_ = new QWidget(this);
    client_->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client_);
    QWidget* c = client_;

    Bevel1 = new TBevel(c);
    place(Bevel1, 0, 0, 739, 346);
    Bevel3 = new TBevel(c);
    place(Bevel3, 0, 0, 306, 26);
    Bevel2 = new TBevel(c);
    place(Bevel2, 8, 232, 297, 41);
    Shape2 = new TShape(c, QColor(0x80, 0x80, 0x80), Qt::black, 2);
    place(Shape2, 352, 24, 361, 233);
    Shape1 = new TShape(c, QColor(0x00, 0x80, 0x00), QColor(0xC0, 0xC0, 0xC0), 1);
    place(Shape1, 360, 32, 345, 217);

    auto image = [c](int left, int top, int width, int height) {
        auto* picture = new TImage(c);
        place(picture, left, top, width, height);
        picture->hide();
        picture->setEnabled(false);
        return picture;
    };
    Dicey2 = image(552, 96, 105, 105);
    Dicey1 = image(408, 96, 105, 105);
    Deck = image(424, 96, 81, 97);
    Deck->setCursor(Qt::UpArrowCursor);
    CardUp = image(560, 96, 76, 97);
    Deck2 = image(392, 48, 76, 97);
    Deck1 = image(600, 136, 76, 97);
    CardUp1 = image(496, 144, 76, 97);
    CardUp2 = image(496, 40, 76, 97);
    // The dice images start enabled; only their visibility ever changes.
    Dicey1->setEnabled(true);
    Dicey2->setEnabled(true);

    Bevel4 = new TBevel(c);
    place(Bevel4, 380, 270, 311, 46);

    SoundButton = new TSpeedButton(c, resources::glyph(QStringLiteral("sound")),
                                   QStringLiteral("Play a sound file"));
    place(SoundButton, 235, 240, 61, 25);
    SoundButton->hide();
    ColorButton = new TSpeedButton(c, resources::glyph(QStringLiteral("colour")),
                                   QStringLiteral("Change the text color"));
    place(ColorButton, 16, 240, 55, 25);
    ColorButton->hide();
    SpeedButtonC =
        new TSpeedButton(c, resources::glyph(QStringLiteral("connect")), QStringLiteral("Connect"));
    place(SpeedButtonC, 0, 0, 25, 25);
    SpeedButtonH =
        new TSpeedButton(c, resources::glyph(QStringLiteral("host")), QStringLiteral("Host"));
    place(SpeedButtonH, 24, 0, 25, 25);
    SpeedButtonS =
        new TSpeedButton(c, resources::glyph(QStringLiteral("cancel")), QStringLiteral("Cancel"));
    place(SpeedButtonS, 48, 0, 25, 25);
    SpeedButtonS->setEnabled(false);
    SpeedButtonD = new TSpeedButton(c, resources::glyph(QStringLiteral("disconnect")),
                                    QStringLiteral("Disconnect"));
    place(SpeedButtonD, 72, 0, 25, 25);
    SpeedButtonD->setEnabled(false);

    Rich1 = new QTextEdit(c);
    place(Rich1, 8, 35, 297, 182);
    Rich1->setReadOnly(true);
    Rich1->setEnabled(false);
    Rich1->setFont(layoutFont(FontFace::ComicSans, 13, true));
    Rich1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Rich1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Rich1->viewport()->setCursor(Qt::IBeamCursor);

    Panel1 = new TPanel(c);
    place(Panel1, 95, 0, 111, 24);

    RichEdit1 = new TChatInput(c);
    place(RichEdit1, 8, 285, 297, 50);
    RichEdit1->setEnabled(false);
    RichEdit1->setFont(layoutFont(FontFace::ComicSans, 15, true));
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    StatusBar1 = new TStatusBar(c);
    place(StatusBar1, 0, 346, 739, 19);
    StatusBar1->setFocusPolicy(Qt::ClickFocus);

    SizerButton = new TBitBtn(c, QStringLiteral("Show Table "),
                              resources::glyph(QStringLiteral("hand-right")), true);
    place(SizerButton, 204, 0, 102, 25);
    SizerButton->setToolTip(QStringLiteral("View game table"));

    FlipButton =
        new TBitBtn(c, QStringLiteral("Flip Card"), resources::glyph(QStringLiteral("flip")));
    place(FlipButton, 395, 280, 106, 26);
    FlipButton->setFont(layoutFont(FontFace::ComicSans, 12));
    FlipButton->hide();
    RollButton =
        new TBitBtn(c, QStringLiteral("Roll Dice"), resources::glyph(QStringLiteral("roll")));
    place(RollButton, 475, 280, 126, 26);
    RollButton->hide();
    ShuffleButton =
        new TBitBtn(c, QStringLiteral("Shuffle"), resources::glyph(QStringLiteral("shuffle")));
    place(ShuffleButton, 570, 280, 106, 26);
    ShuffleButton->hide();
    LeftButton = new TBitBtn(c, QString(), resources::glyph(QStringLiteral("hand-right")));
    place(LeftButton, 320, 280, 36, 31);
    LeftButton->hide();
    RightButton = new TBitBtn(c, QString(), resources::glyph(QStringLiteral("hand-left")));
    place(RightButton, 315, 240, 36, 31);
    RightButton->hide();

    URLButton = new QPushButton(QStringLiteral("Send URL"), c);
    place(URLButton, 90, 240, 126, 25);
    URLButton->setFont(layoutFont(FontFace::MsSansSerif, 12, false, true));
    QPalette linkPalette = URLButton->palette();
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    URLButton->setPalette(linkPalette);
    URLButton->setToolTip(QStringLiteral("Send a URL to the remote user"));
    URLButton->hide();

    // Flat buttons take no focus, as on the desktop the layout comes from.
    for (QWidget* flat : {static_cast<QWidget*>(SoundButton), static_cast<QWidget*>(ColorButton),
                          static_cast<QWidget*>(SpeedButtonC), static_cast<QWidget*>(SpeedButtonH),
                          static_cast<QWidget*>(SpeedButtonS), static_cast<QWidget*>(SpeedButtonD)})
        flat->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Rich1, URLButton);
    setTabOrder(URLButton, SizerButton);
    setTabOrder(SizerButton, RichEdit1);
    setTabOrder(RichEdit1, FlipButton);
    setTabOrder(FlipButton, RollButton);
    setTabOrder(RollButton, ShuffleButton);

    auto on = [this](auto* sender, auto signal, void (TTest1::*handler)()) {
        connect(sender, signal, this, [this, handler] { guard([&] { (this->*handler)(); }); });
    };
    on(SpeedButtonC, &QToolButton::clicked, &TTest1::ConnectClick);
    on(SpeedButtonH, &QToolButton::clicked, &TTest1::HostClick);
    on(SpeedButtonS, &QToolButton::clicked, &TTest1::SpeedButtonSClick);
    on(SpeedButtonD, &QToolButton::clicked, &TTest1::DisconnectClick);
    on(SoundButton, &QToolButton::clicked, &TTest1::SoundButtonClick);
    on(ColorButton, &QToolButton::clicked, &TTest1::ColorButtonClick);
    on(SizerButton, &QPushButton::clicked, &TTest1::SizerButtonClick);
    on(FlipButton, &QPushButton::clicked, &TTest1::FlipButton2Click);
    on(RollButton, &QPushButton::clicked, &TTest1::RollButtonClick);
    on(ShuffleButton, &QPushButton::clicked, &TTest1::ShuffleButtonClick);
    on(URLButton, &QPushButton::clicked, &TTest1::URLButtonClick);
    on(RichEdit1, &QTextEdit::textChanged, &TTest1::RichEdit1Change);
    Deck->onClick = [this] { guard([&] { FlipButton2Click(); }); };
    RichEdit1->onKeyPress = [this](int key) { guard([&] { ShowText(key); }); };
    RichEdit1->onKeyDown = [this] { guard([&] { RichEdit1Change(); }); };
    RichEdit1->onEnter = [this] { guard([&] { RichEdit1Change(); }); };
}

void TTest1::buildMenu() {
    QMenuBar* bar = menuBar();
    shortcuts_ = new MenuShortcuts(this, this);
    auto item = [this](QMenu* menu, const QString& caption, QKeySequence key,
                       void (TTest1::*handler)(), std::vector<QMenu*> chain) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this,
                [this, handler] { guard([&] { (this->*handler)(); }); });
        if (!key.isEmpty())
            shortcuts_->add(action, std::move(chain));
        return action;
    };

    File = bar->addMenu(QStringLiteral("File"));
    Connect = item(File, QStringLiteral("Connect to Host..."), QKeySequence(Qt::CTRL | Qt::Key_C),
                   &TTest1::ConnectClick, {File});
    Host = item(File, QStringLiteral("Host a Game..."), QKeySequence(Qt::CTRL | Qt::Key_H),
                &TTest1::HostClick, {File});
    Cancel = item(File, QStringLiteral("Cancel"), QKeySequence(Qt::Key_Delete),
                  &TTest1::SpeedButtonSClick, {File});
    Cancel->setEnabled(false);
    Disconnect = item(File, QStringLiteral("Disconnect"), QKeySequence(Qt::CTRL | Qt::Key_D),
                      &TTest1::DisconnectClick, {File});
    Disconnect->setEnabled(false);
    File->addSeparator();
    Quit = item(File, QStringLiteral("Exit (Vorn)"), QKeySequence(Qt::CTRL | Qt::Key_X),
                &TTest1::QuitClick, {File});

    Game1 = bar->addMenu(QStringLiteral("Game"));
    Cards1 = Game1->addMenu(QStringLiteral("Cards"));
    Cards1->menuAction()->setEnabled(false);
    OneDeck1 = item(Cards1, QStringLiteral("One Deck"), QKeySequence(Qt::Key_F1),
                    &TTest1::OneDeck1Click, {Game1, Cards1});
    SplitDeck1 = item(Cards1, QStringLiteral("Split Deck"), QKeySequence(Qt::Key_F2),
                      &TTest1::SplitDeck1Click, {Game1, Cards1});
    ShuffleCards1 = item(Cards1, QStringLiteral("Shuffle Cards"), QKeySequence(),
                         &TTest1::ShuffleButtonClick, {Game1, Cards1});
    Dice1 =
        item(Game1, QStringLiteral("Dice"), QKeySequence(Qt::Key_F3), &TTest1::Dice1Click, {Game1});
    Dice1->setEnabled(false);

    View1 = bar->addMenu(QStringLiteral("View"));
    ShowlocalIPAddress1 =
        item(View1, QStringLiteral("Show local IP Address..."), QKeySequence(Qt::Key_F12),
             &TTest1::ShowlocalIPAddress1Click, {View1});

    Help = bar->addMenu(QStringLiteral("Help"));
    About1 = item(Help, QStringLiteral("About..."), QKeySequence(), &TTest1::About1Click, {Help});
}

void TTest1::wireSockets() {
    auto onRead = [this](TSock* sender) { HandDataAvailable(sender); };
    auto onDisconnect = [this](TSock*) { guard([&] { DisconnectClick(); }); };
    ZSocket1 = new TSock(this);
    ZSocket1->PortName = toText(services_.port);
    ZSocket1->OnAccept = [this](TSock* listener) {
        guard([&] { ZSocket1ConnectionRequest(listener); });
    };
    ZSocket1->OnRead = onRead;
    ZSocket1->OnDisconnect = onDisconnect;
    // A roll or word cut by the transport waits for its rest, so a burst of rolls arrives whole.
    ZSocket1->UnfinishedTail = wire::unfinishedTail;
    ownSocket2_ = new TSock(this);
    ownSocket2_->OnRead = onRead;
    ownSocket2_->OnDisconnect = onDisconnect;
    ownSocket2_->UnfinishedTail = wire::unfinishedTail;
    ZSocket2 = ownSocket2_;
}

void TTest1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame is known only once the window is shown: widths are outer widths, frame included.
    setOuterWidth(outer_);
    if (centred_)
        return;
    centred_ = true;
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(area.left() + (area.width() - outer.width()) / 2,
             area.top() + (area.height() - outer.height()) / 2);
    }
}

// ---------------------------------------------------------------------------------------------
// Shell

void TTest1::UpdateStatusBar() {
    StatusBar1->setSimpleText(toQt(StatusText));
}

void TTest1::showStatus(const Text& text) {
    StatusBar1->setSimpleText(toQt(text));
}

void TTest1::storeStatus(const Text& text) {
    StatusText = text;
    UpdateStatusBar();
}

int TTest1::outerWidth() const {
    return isVisible() ? frameGeometry().width() : width();
}

void TTest1::setOuterWidth(int outer) {
    outer_ = outer;
    const int frame = isVisible() ? frameGeometry().width() - width() : 0;
    setFixedWidth(outer - frame);
}

void TTest1::showTableShownState() {
    setOuterWidth(kWideWidth);
    SizerButton->setText(QStringLiteral("Hide Table "));
    SizerButton->setGlyph(RightButton->glyph());
    SizerButton->setToolTip(QStringLiteral("Hide game table"));
}

void TTest1::SizerButtonClick() {
    const int width = outerWidth();
    if (width == kNarrowWidth) {
        showTableShownState();
    } else if (width == kWideWidth) {
        setOuterWidth(kNarrowWidth);
        SizerButton->setText(QStringLiteral("Show Table "));
        SizerButton->setGlyph(LeftButton->glyph());
        SizerButton->setToolTip(QStringLiteral("Display game table"));
    }
}

void TTest1::About1Click() {
    TAboutBox box(this);
    box.exec();
}

void TTest1::QuitClick() {
    ZSocket1->close();
    services_.exitProcess(1);
}

void TTest1::apply(Transition transition, const Text& address) {
    for (const Setting& setting : settingsOf(transition))
        setControl(setting.control, setting.property, setting.value);
    const StatusChange status = statusOf(transition);
    switch (status.kind) {
    case StatusChange::Kind::Stored:
        storeStatus(status.text + address);
        break;
    case StatusChange::Kind::ShownOnly:
        showStatus(status.text);
        break;
    case StatusChange::Kind::Unchanged:
        break;
    }
}

void TTest1::setControl(Control control, Property property, bool value) {
    auto set = [&](QWidget* widget) {
        if (property == Property::Enabled)
            widget->setEnabled(value);
        else
            widget->setVisible(value);
    };
    switch (control) {
    case Control::Connect:
        Connect->setEnabled(value);
        set(SpeedButtonC);
        return;
    case Control::Host:
        Host->setEnabled(value);
        set(SpeedButtonH);
        return;
    case Control::Cancel:
        Cancel->setEnabled(value);
        set(SpeedButtonS);
        return;
    case Control::Disconnect:
        Disconnect->setEnabled(value);
        set(SpeedButtonD);
        return;
    case Control::Cards1:
        Cards1->menuAction()->setEnabled(value);
        return;
    case Control::Dice1:
        Dice1->setEnabled(value);
        return;
    case Control::RichEdit1:
        set(RichEdit1);
        return;
    case Control::Rich1:
        set(Rich1);
        return;
    case Control::ColorButton:
        set(ColorButton);
        return;
    case Control::URLButton:
        set(URLButton);
        return;
    case Control::SoundButton:
        set(SoundButton);
        return;
    case Control::FlipButton:
        set(FlipButton);
        return;
    case Control::ShuffleButton:
        set(ShuffleButton);
        return;
    case Control::RollButton:
        set(RollButton);
        return;
    case Control::Deck:
        set(Deck);
        return;
    case Control::Deck1:
        set(Deck1);
        return;
    case Control::Deck2:
        set(Deck2);
        return;
    case Control::CardUp:
        set(CardUp);
        return;
    case Control::CardUp1:
        set(CardUp1);
        return;
    case Control::CardUp2:
        set(CardUp2);
        return;
    case Control::Dicey1:
        set(Dicey1);
        return;
    case Control::Dicey2:
        set(Dicey2);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// The game table as the rules see it

QWidget* TTest1::tableWidget(TableElement element) const {
    switch (element) {
    case TableElement::Deck:
        return Deck;
    case TableElement::CardUp:
        return CardUp;
    case TableElement::Deck1:
        return Deck1;
    case TableElement::Deck2:
        return Deck2;
    case TableElement::CardUp1:
        return CardUp1;
    case TableElement::CardUp2:
        return CardUp2;
    case TableElement::FlipButton:
        return FlipButton;
    case TableElement::ShuffleButton:
        return ShuffleButton;
    case TableElement::Dicey1:
        return Dicey1;
    case TableElement::Dicey2:
        return Dicey2;
    case TableElement::RollButton:
        return RollButton;
    }
    return nullptr;
}

void TTest1::setPicture(TableElement element, int bitmap) {
    if (auto* picture = qobject_cast<TImage*>(tableWidget(element)))
        picture->setPictureNumber(bitmap);
}

void TTest1::setShown(TableElement element, bool shown) {
    tableWidget(element)->setVisible(shown);
}

void TTest1::setEnabled(TableElement element, bool enabled) {
    tableWidget(element)->setEnabled(enabled);
}

void TTest1::showTable() {
    showTableShownState();
}

} // namespace pellory
