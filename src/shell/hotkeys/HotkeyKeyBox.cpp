/*
 * Draws one key box and turns a left-button release inside it into a call of onTap. The box does
 * not select itself on a tap: its owner answers by calling setSelected, which moves the keyboard
 * focus and repaints.
 */
#include "shell/hotkeys/HotkeyKeyBox.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace shell {

HotkeyKeyBox::HotkeyKeyBox(std::function<void()> onTap, QWidget* parent)
    : kit::HotkeyRecorder(parent), onTap_(std::move(onTap))
{
    // Only the selected box takes the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void HotkeyKeyBox::setLabel(const QString& label)
{
    label_ = label;
    update();
}

void HotkeyKeyBox::setSelected(bool selected)
{
    selected_ = selected;
    setFocusPolicy(selected ? Qt::StrongFocus : Qt::NoFocus);
    if (selected)
        setFocus(Qt::MouseFocusReason);
    else if (hasFocus())
        clearFocus();
    update();
}

void HotkeyKeyBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = kit::ScreenAdapter::w(4);
    QPainterPath path;
    // The inset of half a pixel puts the one-pixel border on pixel centres, so it stays sharp and
    // is not cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (selected_) {
        p.fillPath(path, Qt::white);
        p.setPen(QPen(QColor::fromRgba(0xFF4679FCu), 1));
        p.drawPath(path);
    } else {
        p.fillPath(path, QColor::fromRgba(0xFFE9E9E9u));
    }
    QFont f = font();
    f.setPixelSize(std::max(1, qRound(kit::ScreenAdapter::sp(18))));
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFF333333u));
    p.drawText(rect(), Qt::AlignCenter, label_);
}

// Accepting the press makes Qt deliver the matching release here, even when the pointer has left
// the box by then; such a release does not count as a tap.
void HotkeyKeyBox::mousePressEvent(QMouseEvent* event) { event->accept(); }

void HotkeyKeyBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

} // namespace shell
