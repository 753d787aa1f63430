/*
 * Draws the radio, the tick box and the on/off icon, and turns a left-button release inside them
 * into a callback. None of them changes its own value on a tap: the owner hears of it and calls
 * the setter, which brings the picture up to date. The radio does so by building its whole row
 * anew, the tick box by showing one of its two widgets and hiding the other, and the icon by
 * repainting. The setters do not call back, so an owner may call them from inside its callback.
 */
#include "kit/fields/ChoiceControls.h"

#include "kit/icons/IconFont.h"
#include "kit/widgets/ZeltoContainer.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

namespace kit {

namespace {
const QString blue = QStringLiteral("#2288FC");
const QString grey = QStringLiteral("#D5D6D7");
} // namespace

RadioBase::RadioBase(RadioLook look, QWidget* parent) : QWidget(parent), look_(std::move(look))
{
    // The layout has to be in place before rebuildMark() runs, which adds the row through
    // layout().
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (look_.title) {
        title_ = new QLabel;
        const TextStyle style = look_.titleStyle.value_or(TextStyle{QColor(Qt::black), 14.0});
        title_->setFont(style.font(title_->font()));
        QPalette pal = title_->palette();
        pal.setColor(QPalette::WindowText, style.color.value_or(QColor(Qt::black)));
        title_->setPalette(pal);
        // One line, cut with an ellipsis when it does not fit.
        const QFontMetrics fm(title_->font());
        title_->setText(*look_.title);
        title_->setToolTip(*look_.title);
        // The minimum is just one ellipsis wide, so a long title does not force the radio to be as
        // wide as its text.
        title_->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("…")));
        title_->setTextFormat(Qt::PlainText);
    }
    rebuildMark();
}

// Replaces the row with one that fits chosen_. It runs once from the constructor and then on each
// change of choice, so mark_ can point to a new widget afterwards and a pointer from mark() should
// not be kept over a change.
void RadioBase::rebuildMark()
{
    // The caller's icons and the title outlive a rebuilt row: they stay ours.
    for (QWidget* keep : {static_cast<QWidget*>(title_), look_.selectedIcon, look_.unselectedIcon}) {
        if (keep) {
            keep->hide();
            keep->setParent(this);
        }
    }
    // Deleting a widget deletes its children, so this has to follow the loop above: a title or
    // caller's icon still inside the old row would go with it.
    if (row_) {
        delete row_;
        row_ = nullptr;
    }
    QWidget* own = chosen_ ? look_.selectedIcon : look_.unselectedIcon;
    // Without a caller's icon for the present state markIconName() holds a name, so reading it in
    // the else branch is valid. Both functions must keep choosing by the same chosen_ and icon
    // pair.
    if (own)
        mark_ = own;
    else
        mark_ = new ZeltoIconFont(*markIconName(), look_.iconSize, markColor().name(QColor::HexRgb).toUpper());
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    std::vector<QWidget*> children{mark_};
    if (title_) {
        auto* gap = new QWidget;
        gap->setFixedWidth(5);
        children.push_back(gap);
        children.push_back(title_);
        title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    ZeltoContainerOptions o;
    o.height = 50;
    o.mainAxisAlignment = MainAxisAlignment::spaceEvenly;
    o.mainAxisSize = MainAxisSize::max;
    row_ = new ZeltoContainer(children, o, this);
    // With the row transparent to the mouse, a press on the mark, the gap or the title lands on
    // the radio itself, which handles the tap in one place.
    row_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(row_);
    // The kept widgets were hidden before they changed parents and would stay invisible in the new
    // row without this.
    for (QWidget* c : children)
        c->show();
}

std::optional<QString> RadioBase::markIconName() const
{
    if (chosen_)
        return look_.selectedIcon ? std::nullopt : std::optional<QString>(QStringLiteral("danxuankuangliang"));
    return look_.unselectedIcon ? std::nullopt : std::optional<QString>(QStringLiteral("danxuankuanghui"));
}

// Blue needs both conditions: a chosen radio that is disabled keeps the chosen icon but draws it
// in grey.
QColor RadioBase::markColor() const { return QColor(chosen_ && look_.enabled ? blue : grey); }

void RadioBase::setChosen(bool chosen)
{
    // The constructor has already built the unchosen row, so a radio that starts unchosen stops
    // here and is not built twice.
    if (chosen == chosen_ && mark_)
        return;
    chosen_ = chosen;
    rebuildMark();
}

// Accepting the press keeps it from passing on to the parent, also when the radio is disabled.
void RadioBase::mousePressEvent(QMouseEvent* e) { e->accept(); }

void RadioBase::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // Sliding off the radio before letting go cancels the tap.
    if (look_.enabled && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        tapped();
}

ZeltoCheckBox::ZeltoCheckBox(QWidget* uncheckedWidget, std::function<void(bool)> onChanged, QWidget* checkedWidget,
                             bool value, bool enabled, double imageSize, QWidget* parent)
    : QWidget(parent), unchecked_(uncheckedWidget), checked_(checkedWidget), onChanged_(std::move(onChanged)),
      value_(value), enabled_(enabled), imageSize_(imageSize)
{
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {unchecked_, checked_}) {
        if (!w)
            continue;
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Both widgets sit in the same layout, but a hidden one takes no room, so the visible one
        // has the place to itself. Either may be null; then nothing shows in its state.
        l->addWidget(w, 0, Qt::AlignCenter);
    }
    apply();
}

void ZeltoCheckBox::setValue(bool value)
{
    value_ = value;
    apply();
}

// A disabled box answers with the unticked widget even while value_ is true; value_ itself is
// kept.
QWidget* ZeltoCheckBox::shownWidget() const { return enabled_ && value_ ? checked_ : unchecked_; }

void ZeltoCheckBox::apply()
{
    if (unchecked_)
        unchecked_->setVisible(shownWidget() == unchecked_);
    if (checked_)
        checked_->setVisible(shownWidget() == checked_);
    update();
}

void ZeltoCheckBox::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ZeltoCheckBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Taps are always taken, so nothing below reacts; only an enabled box with
    // a callback reports them, with the value unchanged.
    e->accept();
    if (enabled_ && onChanged_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        onChanged_(value_);
}

void ZeltoCheckBox::paintEvent(QPaintEvent*)
{
    if (enabled_ || !unchecked_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(unchecked_->geometry()).adjusted(0, 0, 0, 0);
    QPainterPath path;
    // A square of imageSize_ around the middle of the unticked widget; corners of half its side
    // make it a disc. With size 18 and a widget of 20 by 20 at (0, 0), the centre is (10, 10) and
    // the disc reaches from 1 to 19 both ways. Children are painted after their parent, so the
    // widget lies on top of it.
    const QRectF square(box.center().x() - imageSize_ / 2, box.center().y() - imageSize_ / 2, imageSize_, imageSize_);
    path.addRoundedRect(square, imageSize_ / 2, imageSize_ / 2);
    p.fillPath(path, QColor("#D5D6D7"));
}

IconToggle::IconToggle(bool value, double width, double height, std::function<void(bool)> onChanged, IconNames onIcon,
                       IconNames offIcon, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), onIcon_(onIcon), offIcon_(offIcon)
{
    setFixedSize(int(std::lround(width)), int(std::lround(height)));
    if (onChanged_)
        setCursor(Qt::PointingHandCursor);
}

void IconToggle::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    update();
}

void IconToggle::mousePressEvent(QMouseEvent* e)
{
    // QWidget's own handler ignores the event, which lets Qt offer it to the parent. That is how
    // an icon without a callback stays out of the way of a clickable row.
    if (onChanged_)
        e->accept();
    else
        QWidget::mousePressEvent(e);
}

void IconToggle::mouseReleaseEvent(QMouseEvent* e)
{
    if (!onChanged_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        onChanged_(!value_);
}

void IconToggle::paintEvent(QPaintEvent*)
{
    const IconNames name = shownIcon();
    // The enum's number is the index into the drawings, so their order has to match that of
    // IconNames.
    const icons::IconDrawing& drawing = icons::applicationIcons()[std::size_t(name)];
    QSvgRenderer renderer(IconFont::svgText(name).toUtf8());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, iconDrawRect(drawing, QRectF(rect())));
}

ZeltoPosSwitch::ZeltoPosSwitch(bool value, std::function<void(bool)> onChanged, double width, double height, QWidget* parent)
    : IconToggle(value, width, height, std::move(onChanged), IconNames::kai_1, IconNames::guan, parent)
{
}

QString ZeltoPosSwitch::iconName() const { return IconFont::nameOf(shownIcon()); }

} // namespace kit
