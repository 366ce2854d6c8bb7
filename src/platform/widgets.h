#pragma once

// Stand-ins for the designer controls the windows are laid out with: each is placed at a fixed
// position and size in its parent's client pixels.

#include "platform/modal_result.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace pellory {

// The fonts the layouts name, mapped once to the nearest installed ones.
enum class FontFace { MsSansSerif, Tahoma, ComicSans, Impact };
// A font of the given face and character height in pixels.
QFont layoutFont(FontFace face, int pixelHeight, bool bold = false, bool underline = false);

// Places a control at left, top, width x height of its parent.
void place(QWidget* widget, int left, int top, int width, int height);

// A lowered (sunken) or raised box drawn as a frame, or an etched frame line (Frame, the groove
// around a dialog's contents); transparent inside, takes no input.
class Bevel : public QWidget {
    Q_OBJECT
public:
    enum class Style { Lowered, Raised, Frame };
    Bevel(QWidget* parent, Style style = Style::Lowered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
};

// A rounded rectangle with a fill and an outline; takes no input.
class RoundedShape : public QWidget {
    Q_OBJECT
public:
    RoundedShape(QWidget* parent, QColor fill, QColor outline, int outlineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawShape(QPaintDevice& device) const;

    QColor fill_, outline_;
    int outlineWidth_;
    QPixmap drawn_; // the shape at its current size, copied on each repaint
};

// An image control: draws its picture unscaled at its top-left corner (or stretched to the control
// when stretch is set, or centred when centre is set). A click calls onClick only while the
// control is shown and enabled; onClick is set before the picture, which then keeps the whole
// control for clicks. A picture without transparency repaints only itself (what is beside a
// narrower one is still the table below).
class PictureControl : public QWidget {
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // The catalogue number last loaded with setPictureNumber, 0 when none or when setPicture has
    // replaced that picture since.
    int pictureNumber() const { return number_; }
    void setPictureNumber(int number); // loads resources::bitmap(number)
    void setStretch(bool stretch);
    // Centred in the control; a picture larger than the control is shrunk to fit it, keeping its
    // proportions, so that no part of it is cut off.
    void setCenter(bool center);
    std::function<void()> onClick;

    // What a screen reader says for the picture, worked out only when it asks (a picture may
    // change thousands of times a second); empty: the accessible name. Call spokenNameChanged
    // when what it would say changes.
    void setSpokenName(std::function<QString()> spoken);
    QString spokenName() const;
    void spokenNameChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCovering();

    // What decides whether the picture covers what is below it, as last looked at.
    struct Covering {
        QSize picture, control;
        bool alpha = false, stretch = false, center = false, clickable = false, window = false;
        bool operator==(const Covering&) const = default;
    };
    Covering covering_{QSize(-2, -2), {}};

    QPixmap picture_;
    int number_ = 0;
    bool stretch_ = false;
    bool center_ = false;
    std::function<QString()> spoken_;
};

// A flat button with a glyph (the tool row, the colour and sound buttons). While disabled it
// shows the greyed form of its glyph.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    ToolButton(QWidget* parent, const QPixmap& glyph, const QString& hint);
};

// A push button with a caption and optionally a glyph. The glyph sits left of the caption unless
// glyphRight is set.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    GlyphButton(QWidget* parent, const QString& caption, const QPixmap& glyph = {},
                bool glyphRight = false);
    void setGlyph(const QPixmap& glyph);
    const QPixmap& glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap glyph_;
    bool glyphRight_;
};

// The greyed form of a glyph that a disabled button shows.
QPixmap greyedGlyph(const QPixmap& glyph);

// A panel with bevels, used as a container: a lowered outer bevel, and a raised inner one when
// raisedInner is set. An optional caption is drawn centred, under any child that covers it.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent, bool raisedInner = false);
    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool raisedInner_;
    QString caption_;
};

// A dialog form of the layouts: fixed client size, the window font "MS Sans Serif" 12-pixel,
// centred on the screen when shown, closed with a ModalResult. The close box closes it with
// mrCancel. Esc does the same only when escapeCloses is set, as in a form with a cancel button;
// otherwise Esc does nothing.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight,
                bool escapeCloses);

    // The close box and Esc come here.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool escapeCloses_;
};

// A label at its natural size.
QLabel* makeLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font,
                  QColor colour = Qt::black);

// A label of a designed size. The installed faces are a few pixels wider than the ones the layouts
// were measured with, so a label too narrow for its text grows to the right instead of cutting it.
QLabel* makeSizedLabel(QWidget* parent, const QString& text, int left, int top, int width,
                       int height, const QFont& font, QColor colour = Qt::black);

// A one-line edit field that keeps its selection when it loses the focus, as the platform's edit
// fields do: clicking a dialog's Paste or Copy button takes the focus, and the button acts on the
// selection the player made.
class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A dialog's push button with a caption, at its place.
QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height);

// A one-line edit field with its text and font, at its place.
LineEdit* makeEdit(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   const QFont& font);

} // namespace pellory
