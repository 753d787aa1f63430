/*
 * Draws one button in three styles and fills in whatever its options leave open. The constructor
 * completes the measures from the kit defaults, lays out icon and caption in a centred row and
 * wires the click. After that the colour methods choose between given options, style and enabled
 * state each time they are asked; paintEvent asks them anew, but the caption label holds a copy of
 * its font and colour, which applyLook renews when the state or palette changes.
 */
#include "kit/widgets/ZeltoButton.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace kit {

QString toString(ZeltoButtonType type)
{
    switch (type) {
    case ZeltoButtonType::elevatedButton: return QStringLiteral("ZeltoButtonType.elevatedButton");
    case ZeltoButtonType::outlinedButton: return QStringLiteral("ZeltoButtonType.outlinedButton");
    case ZeltoButtonType::textButton: return QStringLiteral("ZeltoButtonType.textButton");
    }
    return {};
}

// The argument is ignored: every value gives the same text.
QString toString(ZeltoButtonIconPosition) { return QStringLiteral("ZeltoButtonIconPosition.left"); }

namespace {
// The platform's disabled look: black at 38 % for the content, 12 % for a fill.
const QColor kDisabledForeground(0, 0, 0, 97);
const QColor kDisabledFill(0, 0, 0, 31);
} // namespace

ZeltoButton::ZeltoButton(ZeltoButtonType type, ZeltoButtonOptions options, QWidget* parent)
    : QAbstractButton(parent), type_(type), options_(std::move(options))
{
    // After this block the five measures hold a value, which the dereferences in the layout, size
    // and paint code rely on. They come from the parent's scope at this moment, so moving the
    // button to another window later does not rescale it.
    const KitDefaults& d = ZeltoScreenUtil::defaults(parent);
    if (!options_.iconTextPadding)
        options_.iconTextPadding = d.iconTextPadding;
    if (!options_.fontSize)
        options_.fontSize = d.buttonFontSize;
    if (!options_.outLineWidth)
        options_.outLineWidth = d.outLineWidth;
    if (!options_.borderRadius)
        options_.borderRadius = d.buttonRadius;
    if (!options_.height)
        options_.height = d.buttonHeight;

    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setText(options_.text);

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 0, 16, 0);
    row_->setSpacing(0);
    // Equal stretches at both ends keep the content in the middle.
    row_->addStretch(1);
    if (options_.icon) {
        options_.icon->setParent(this);
        // Lets presses on the icon reach the button beneath it; the caption or text widget needs
        // the same.
        options_.icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(options_.icon, 0, Qt::AlignVCenter);
        row_->addSpacing(qRound(*options_.iconTextPadding));
    }
    // A text widget takes the place of the caption. captionLabel_ is then not created, and
    // applyLook leaves the widget's own look alone.
    if (options_.textWidget) {
        options_.textWidget->setParent(this);
        options_.textWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(options_.textWidget, 0, Qt::AlignVCenter);
    } else if (!options_.text.isEmpty()) {
        captionLabel_ = new QLabel(options_.text, this);
        captionLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        captionLabel_->setObjectName(QStringLiteral("caption"));
        row_->addWidget(captionLabel_, 0, Qt::AlignVCenter);
    }
    row_->addStretch(1);

    if (options_.width)
        setFixedWidth(qRound(*options_.width));
    // A minimum, not a fixed height: taller content may still raise the button through sizeHint.
    setMinimumHeight(qRound(*options_.height));
    setSizePolicy(options_.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (options_.onPressed)
            options_.onPressed();
    });
    // Comes after the label is made, since disabling already runs applyLook through changeEvent.
    setEnabled(options_.enabled);
    // Shown or hidden inside its parent. One made without a parent stays a
    // plain widget until it is placed: shown at once it would open as a
    // window of its own for a moment and take the focus from the screen.
    if (parentWidget() || !options_.visible)
        setVisible(options_.visible);
    // Needed for an enabled button too: setEnabled sends no change event when the state stays the
    // same.
    applyLook();
}

QColor ZeltoButton::fillColor() const
{
    // The enabled state is decided first, so a given backgroundColor does not show on a disabled
    // button.
    if (!isEnabled()) {
        if (options_.disabledBackgroundColor)
            return *options_.disabledBackgroundColor;
        return type_ == ZeltoButtonType::elevatedButton ? kDisabledFill : QColor(Qt::transparent);
    }
    if (options_.backgroundColor)
        return *options_.backgroundColor;
    return type_ == ZeltoButtonType::elevatedButton ? AppColorHelper(this).getAccentColor() : QColor(Qt::transparent);
}

QColor ZeltoButton::foregroundColor() const
{
    if (!isEnabled())
        return options_.disabledForegroundColor.value_or(kDisabledForeground);
    if (options_.foregroundColor)
        return *options_.foregroundColor;
    if (type_ != ZeltoButtonType::elevatedButton)
        return AppColorHelper(this).getAccentColor();
    return QColor(Qt::white);
}

// A given textColor also holds while the button is disabled; otherwise the caption follows the
// foreground.
QColor ZeltoButton::captionColor() const { return options_.textColor.value_or(foregroundColor()); }

QColor ZeltoButton::outlineColor() const
{
    if (type_ != ZeltoButtonType::outlinedButton)
        return {};
    // Does not depend on the enabled state, so a disabled outlined button keeps its border colour.
    return options_.borderColor.value_or(AppColorHelper(this).getAccentColor());
}

double ZeltoButton::outlineWidth() const { return type_ == ZeltoButtonType::outlinedButton ? *options_.outLineWidth : 0; }

double ZeltoButton::radius() const { return *options_.borderRadius; }

QFont ZeltoButton::captionFont() const
{
    QFont f = font();
    // At least 1, because Qt refuses a pixel size of 0 or less.
    f.setPixelSize(std::max(1, qRound(*options_.fontSize)));
    int weight = options_.fontWeight.value_or(type_ == ZeltoButtonType::textButton ? int(QFont::Normal) : 500);
    f.setWeight(QFont::Weight(weight));
    return f;
}

void ZeltoButton::applyLook()
{
    if (captionLabel_) {
        captionLabel_->setFont(captionFont());
        QPalette p = captionLabel_->palette();
        // Set on the label alone: changing the button's own palette here would send a
        // PaletteChange and call applyLook again.
        p.setColor(QPalette::WindowText, captionColor());
        captionLabel_->setPalette(p);
    }
    update();
}

QSize ZeltoButton::sizeHint() const
{
    QSize s = row_ ? row_->sizeHint() : QSize(0, 0);
    s.setHeight(std::max(s.height(), qRound(*options_.height)));
    if (options_.width)
        s.setWidth(qRound(*options_.width));
    return s;
}

// The same as the hint, so a layout does not squeeze the caption.
QSize ZeltoButton::minimumSizeHint() const { return sizeHint(); }

void ZeltoButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double ow = outlineWidth();
    // A pen draws half its width to each side of the path, so the shape moves in by half: an
    // outline of 3 insets it by 1.5 and stays uncut.
    QRectF r = QRectF(rect()).adjusted(ow / 2, ow / 2, -ow / 2, -ow / 2);
    QPainterPath shape;
    shape.addRoundedRect(r, radius(), radius());

    // One state decides, in this order: disabled, pressed, hovered, normal.
    double elevation = options_.elevation.normal;
    if (!isEnabled())
        elevation = options_.elevation.disabled;
    else if (isDown())
        elevation = options_.elevation.pressed;
    else if (hovered_)
        elevation = options_.elevation.hovered;
    if (elevation > 0) {
        // The shadow is a stack of faint copies, the farthest drawn first: elevation 2 gives
        // copies 1 and 0.5 pixels down, darkest where they overlap. The fraction is dropped, so
        // anything below 1 draws none.
        for (int i = int(elevation); i > 0; --i)
            p.fillPath(shape.translated(0, i * 0.5), QColor(0, 0, 0, 12));
    }
    p.fillPath(shape, fillColor());
    if (isEnabled() && (isDown() || hovered_ || hasFocus())) {
        QColor overlay = options_.overlayColor.value_or(foregroundColor());
        // A given overlay colour keeps its own alpha, pressed or not; just the derived one is
        // thinned, to 12 % when pressed and 4 % for hover or focus.
        if (!options_.overlayColor)
            overlay.setAlphaF(isDown() ? 0.12 : 0.04);
        p.fillPath(shape, overlay);
    }
    // Drawn last, so neither fill nor overlay tints the border.
    if (ow > 0) {
        p.setPen(QPen(outlineColor(), ow));
        p.drawPath(shape);
    }
}

void ZeltoButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The label's copied colour goes stale on these two changes; a repaint alone would not renew
    // it.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        applyLook();
}

void ZeltoButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ZeltoButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kit
