#include "share/url_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShowEvent>

namespace pellory {

namespace {

// One of the big blue letters stacked down a URL dialog's left edge, a nod to the web's "www".
QLabel* makeLetterW(QWidget* parent, int left, int top) {
    QLabel* letter = makeLabel(parent, QStringLiteral("W"), left, top,
                               layoutFont(FontFace::Impact, 41, true), Qt::blue);
    letter->resize(35, 51);
    letter->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return letter;
}

// A screen reader names the field by its label, and reads the label with the dialog.
void nameForScreenReaders(QWidget* dialog, QLabel* label, QLineEdit* field) {
    label->setBuddy(field);
    dialog->setAccessibleDescription(label->text());
}

void focusAndSelectAll(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
}

} // namespace

TSendURLdialog::TSendURLdialog(QWidget* owner)
    : TForm(owner, QStringLiteral("Send URL to remote"), 479, 177, true) {
    Bevel1 = new TBevel(this, TBevel::Style::Frame);
    place(Bevel1, 72, 8, 385, 113);

    Label1 = makeSizedLabel(this, QStringLiteral("Enter the URL to send to remote user:"), 96, 32,
                            218, 16, layoutFont(FontFace::Tahoma, 13));
    Label2 = makeLetterW(this, 16, 16);
    Label3 = makeLetterW(this, 16, 56);
    Label4 = makeLetterW(this, 16, 96);

    Edit1 = makeEdit(this, QStringLiteral("http://"), 96, 56, 337, 26,
                     layoutFont(FontFace::Tahoma, 15, true));

    SendButton = makeButton(this, QStringLiteral("Send"), 96, 136, 75, 25);
    SendButton->setDefault(true);
    PasteButton = makeButton(this, QStringLiteral("Paste"), 216, 136, 75, 25);
    CancelBtn = makeButton(this, QStringLiteral("Cancel"), 336, 136, 75, 25);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SendButton->setObjectName(QStringLiteral("SendButton"));
    PasteButton->setObjectName(QStringLiteral("PasteButton"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    nameForScreenReaders(this, Label1, Edit1);

    setTabOrder(SendButton, CancelBtn);
    setTabOrder(CancelBtn, PasteButton);
    setTabOrder(PasteButton, Edit1);

    connect(SendButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(PasteButton, &QPushButton::clicked, this, [this] { PasteButtonClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TSendURLdialog::PasteButtonClick() {
    // An empty clipboard leaves the field, and its selection, as they are.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        Edit1->insert(text);
    }
}

void TSendURLdialog::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (!event->spontaneous()) {
        focusAndSelectAll(Edit1);
    }
}

TURLdialog::TURLdialog(QWidget* owner)
    : TForm(owner, QStringLiteral("Incoming URL"), 452, 165, true) {
    Bevel1 = new TBevel(this, TBevel::Style::Frame);
    place(Bevel1, 72, 8, 369, 105);

    Label1 = makeSizedLabel(this, QStringLiteral("Remote user has sent you the following URL:"), 96,
                            32, 257, 16, layoutFont(FontFace::Tahoma, 13));
    Label2 = makeLetterW(this, 16, 8);
    Label3 = makeLetterW(this, 16, 48);
    Label4 = makeLetterW(this, 16, 88);

    Edit1 = makeEdit(this, QString(), 96, 56, 329, 26, layoutFont(FontFace::Tahoma, 15, true));

    LaunchButton = makeButton(this, QStringLiteral("Launch"), 104, 128, 75, 25);
    // Copy was marked default too; Enter in the field takes the first, Launch.
    LaunchButton->setDefault(true);
    Button1 = makeButton(this, QStringLiteral("Copy"), 216, 128, 75, 25);
    CloseButton = makeButton(this, QStringLiteral("Close"), 328, 128, 75, 25);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    LaunchButton->setObjectName(QStringLiteral("LaunchButton"));
    Button1->setObjectName(QStringLiteral("Button1"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    nameForScreenReaders(this, Label1, Edit1);

    setTabOrder(LaunchButton, CloseButton);
    setTabOrder(CloseButton, Edit1);
    setTabOrder(Edit1, Button1);

    connect(LaunchButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TURLdialog::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (!event->spontaneous()) {
        focusAndSelectAll(Edit1);
    }
}

} // namespace pellory
