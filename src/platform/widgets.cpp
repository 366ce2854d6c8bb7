#include "platform/widgets.h"

#include "resources/resources.h"

#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>
#include <initializer_list>

namespace pellory {

namespace {

// The first of the candidates that is installed, else the first candidate (fontconfig then picks
// its own nearest match).
QString firstInstalled(std::initializer_list<const char*> candidates) {
    const QStringList installed = QFontDatabase::families();
    for (const char* candidate : candidates) {
        if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
            return QString::fromLatin1(candidate);
        }
    }
    return QString::fromLatin1(*candidates.begin());
}

// The old system faces mapped to installed ones, looked up once. Liberation Sans comes first for
// the two interface faces because it is about as wide as they are, so the labels sized for them
// keep their texts whole.
const QString& familyOf(FontFace face) {
    static const QString sans = firstInstalled({"Liberation Sans", "DejaVu Sans"});
    static const QString comic = firstInstalled({"Comic Neue", "DejaVu Sans"});
    static const QString condensed =
        firstInstalled({"Liberation Sans Narrow", "DejaVu Sans Condensed", "Liberation Sans"});
    switch (face) {
    case FontFace::MsSansSerif:
    case FontFace::Tahoma:
        return sans;
    case FontFace::ComicSans:
        return comic;
    case FontFace::Impact:
        return condensed;
    }
    return sans;
}

const QColor bevelShadow(128, 128, 128);
const QColor bevelHighlight(255, 255, 255);

// A one-pixel box: top and left edges in one colour, bottom and right in the other.
void drawBox(QPainter& painter, QRect box, QColor topLeft, QColor bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.bottomRight());
}

} // namespace

QFont layoutFont(FontFace face, int pixelHeight, bool bold, bool underline) {
    QFont font(familyOf(face));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    // Impact has only its heavy weight.
    font.setBold(bold || face == FontFace::Impact);
    font.setUnderline(underline);
    return font;
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
}

Bevel::Bevel(QWidget* parent, Style style) : QWidget(parent), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    switch (style_) {
    case Style::Lowered:
        drawBox(painter, box, bevelShadow, bevelHighlight);
        break;
    case Style::Raised:
        drawBox(painter, box, bevelHighlight, bevelShadow);
        break;
    case Style::Frame:
        // A groove: a shadow box with a highlight box one pixel down and right.
        painter.setPen(bevelHighlight);
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        painter.setPen(bevelShadow);
        painter.drawRect(box.adjusted(0, 0, -2, -2));
        break;
    }
}

RoundedShape::RoundedShape(QWidget* parent, QColor fill, QColor outline, int outlineWidth)
    : QWidget(parent), fill_(fill), outline_(outline), outlineWidth_(outlineWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::paintEvent(QPaintEvent*) {
    // The smooth outline is costly to draw, and the card or die on top of it repaints a part of
    // it at every turn: it is drawn once for each size and copied from then on.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (drawn_.size() != pixels || drawn_.devicePixelRatio() != ratio) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        drawShape(drawn_);
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}

void RoundedShape::drawShape(QPaintDevice& device) const {
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill_);
    if (outlineWidth_ > 0) {
        painter.setPen(QPen(outline_, outlineWidth_));
    } else {
        painter.setPen(Qt::NoPen);
    }
    // The corners are quarter ellipses a quarter of the shorter side across.
    const double radius = std::min(width(), height()) / 8.0;
    const double inset = outlineWidth_ / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

namespace {

// To a screen reader an image control is a picture, named by what it shows.
class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(PictureControl* image)
        : QAccessibleWidget(image, QAccessible::Graphic) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString spoken = static_cast<const PictureControl*>(widget())->spokenName();
            if (!spoken.isEmpty())
                return spoken;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* imageAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("pellory::PictureControl") && object->isWidgetType())
        return new ImageAccessible(static_cast<PictureControl*>(object));
    return nullptr;
}

} // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(imageAccessible);
        return true;
    }();
    (void)installed;
}

void PictureControl::setPicture(const QPixmap& picture) {
    picture_ = picture;
    number_ = 0;
    showCovering();
}

void PictureControl::setPictureNumber(int number) {
    setPicture(resources::bitmap(number));
    number_ = number;
}

void PictureControl::setSpokenName(std::function<QString()> spoken) {
    spoken_ = std::move(spoken);
}

QString PictureControl::spokenName() const {
    return spoken_ ? spoken_() : QString();
}

void PictureControl::spokenNameChanged() {
    // Only a listening screen reader is told; otherwise this costs nothing.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void PictureControl::setStretch(bool stretch) {
    stretch_ = stretch;
    showCovering();
}

void PictureControl::setCenter(bool center) {
    center_ = center;
    showCovering();
}

void PictureControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showCovering();
}

void PictureControl::showCovering() {
    // A picture without transparency hides everything below it: marked opaque, a new picture
    // repaints only itself, not the shapes, bevels and window under it (about half of a card
    // flip's cost otherwise). A card is a little narrower than its control, so the control is
    // cut to the picture (a mask); one that takes clicks keeps its whole area for them.
    // The same kind of picture as before (every die and card face is) changes nothing else.
    const Covering now{picture_.isNull() ? QSize() : picture_.deviceIndependentSize().toSize(),
                       size(),
                       picture_.hasAlphaChannel(),
                       stretch_,
                       center_,
                       bool(onClick),
                       isWindow()};
    if (now == covering_) {
        update();
        return;
    }
    covering_ = now;
    // A picture on its own, as a window, has nothing below it to spare.
    QRegion shape;
    bool opaque = !isWindow() && !picture_.isNull() && !picture_.hasAlphaChannel();
    if (opaque && !stretch_) {
        const QSize natural = picture_.deviceIndependentSize().toSize();
        if (center_)
            opaque = natural == size();
        else if (natural.width() < width() || natural.height() < height())
            shape = QRegion(QRect(QPoint(0, 0), natural.boundedTo(size())));
    }
    if (!shape.isEmpty() && onClick)
        opaque = false;
    if (!opaque || shape.isEmpty()) {
        if (!mask().isEmpty())
            clearMask();
    } else if (mask() != shape) {
        setMask(shape);
    }
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    update();
}

void PictureControl::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    // A catalogue picture is drawn at the resolution of the screen this control is on, which may
    // not be the one the picture was loaded for.
    const QPixmap shown = number_ != 0 ? resources::bitmap(number_, devicePixelRatioF()) : picture_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretch_) {
        painter.drawPixmap(rect(), shown);
        return;
    }
    if (center_) {
        const QSize natural = shown.deviceIndependentSize().toSize();
        const QSize fitted = natural.boundedTo(size()) == natural
                                 ? natural
                                 : natural.scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawPixmap(target, shown);
        return;
    }
    // At its natural size: at a ratio the picture was drawn for, pixel for pixel.
    painter.drawPixmap(0, 0, shown);
}

void PictureControl::mousePressEvent(QMouseEvent* event) {
    // Taking the press makes the release come here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PictureControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    if (isVisible() && isEnabled() && onClick) {
        onClick();
    }
}

QPixmap greyedGlyph(const QPixmap& glyph) {
    if (glyph.isNull()) {
        return glyph;
    }
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A light grey of the pixel's brightness: the shape stays readable, the colour goes.
            const int grey = 96 + qGray(line[x]) * 5 / 8;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    QPixmap greyed = QPixmap::fromImage(image);
    greyed.setDevicePixelRatio(glyph.devicePixelRatio());
    return greyed;
}

ToolButton::ToolButton(QWidget* parent, const QPixmap& glyph, const QString& hint)
    : QToolButton(parent) {
    setAutoRaise(true);
    // A flat button is clicked, never tabbed to.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(hint);
    QIcon icon;
    icon.addPixmap(glyph, QIcon::Normal);
    icon.addPixmap(greyedGlyph(glyph), QIcon::Disabled);
    setIcon(icon);
    if (!glyph.isNull()) {
        setIconSize(glyph.deviceIndependentSize().toSize());
    }
}

GlyphButton::GlyphButton(QWidget* parent, const QString& caption, const QPixmap& glyph,
                         bool glyphRight)
    : QPushButton(caption, parent), glyph_(glyph), glyphRight_(glyphRight) {}

void GlyphButton::setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    update();
}

void GlyphButton::paintEvent(QPaintEvent* event) {
    if (glyph_.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style draws the button; the glyph and caption are laid out here, because the style can
    // only put a glyph left of the caption.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown() || isChecked()) {
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const QSize glyphSize = glyph_.deviceIndependentSize().toSize();
    const QString caption = text();
    // The caption's own blanks count, as the layouts use a trailing blank to set the glyph off.
    const int captionWidth = fontMetrics().horizontalAdvance(caption);
    const int spacing = caption.isEmpty() ? 0 : 4;
    const int left =
        contents.left() + (contents.width() - captionWidth - spacing - glyphSize.width()) / 2;
    const int glyphLeft = glyphRight_ ? left + captionWidth + spacing : left;
    const int captionLeft = glyphRight_ ? left : left + glyphSize.width() + spacing;

    const QRect glyphRect(
        QPoint(glyphLeft, contents.top() + (contents.height() - glyphSize.height()) / 2),
        glyphSize);
    // A glyph drawn for another ratio (the 2x one at 150 %) is resized smoothly rather than by
    // repeating pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(glyphRect, isEnabled() ? glyph_ : greyedGlyph(glyph_));
    painter.drawItemText(QRect(captionLeft, contents.top(), captionWidth, contents.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                         isEnabled(), caption, QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

Panel::Panel(QWidget* parent, bool raisedInner) : QFrame(parent), raisedInner_(raisedInner) {
    setFrameStyle(QFrame::NoFrame);
}

void Panel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBox(painter, rect(), bevelShadow, bevelHighlight);
    if (raisedInner_) {
        drawBox(painter, rect().adjusted(1, 1, -1, -1), bevelHighlight, bevelShadow);
    }
    if (!caption_.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

FixedDialog::FixedDialog(QWidget* owner, const QString& caption, int clientWidth, int clientHeight,
                         bool escapeCloses)
    : QDialog(owner), escapeCloses_(escapeCloses) {
    // A dialog frame: caption and close box, no help button, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(caption);
    setFont(layoutFont(FontFace::MsSansSerif, 12));
    setFixedSize(clientWidth, clientHeight);
}

void FixedDialog::reject() {
    done(mrCancel);
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if (!escapeCloses_ && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
}

QLabel* makeLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font,
                  QColor colour) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Label texts start at the top, as the layouts were designed.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->adjustSize();
    label->move(left, top);
    return label;
}

QLabel* makeSizedLabel(QWidget* parent, const QString& text, int left, int top, int width,
                       int height, const QFont& font, QColor colour) {
    QLabel* label = makeLabel(parent, text, left, top, font, colour);
    label->resize(std::max(width, label->width()), height);
    return label;
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
    const int start = selectionStart();
    const int length = int(selectedText().size());
    const bool caretAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start >= 0 && !hasSelectedText()) {
        // Put the selection back with the caret at the end it was on.
        if (caretAtStart) {
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    }
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
    auto* button = new QPushButton(caption, parent);
    place(button, left, top, width, height);
    return button;
}

LineEdit* makeEdit(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   const QFont& font) {
    auto* edit = new LineEdit(text, parent);
    edit->setFont(font);
    place(edit, left, top, width, height);
    return edit;
}

} // namespace pellory
