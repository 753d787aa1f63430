/*
 * Moves content out of the way of an on-screen keyboard. One shared object stores the inset and
 * signals each report of it; a wrapper answers by animating its child upwards, while the scroll
 * area's helper scrolls the focused input into the part left uncovered. Both work with the
 * adjusted inset, not the raw one the platform reported.
 */
#include "kit/widgets/KeyboardAvoiding.h"

#include "kit/theme/PlatformUtil.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace kit {

ZeltoKeyboardMediaQuery& ZeltoKeyboardMediaQuery::instance()
{
    static ZeltoKeyboardMediaQuery query;
    return query;
}

void ZeltoKeyboardMediaQuery::setPlatformBottomInset(double inset)
{
    instance().platformInset_ = std::max(0.0, inset);
    emit instance().bottomInsetChanged(bottomInset());
}

double ZeltoKeyboardMediaQuery::platformBottomInset() { return instance().platformInset_; }

double ZeltoKeyboardMediaQuery::bottomInset()
{
    // On iOS a reported 300 becomes 345, while 0 stays 0 so that a closed keyboard leaves no gap.
    const double inset = instance().platformInset_;
    return PlatformUtil::isIOS() && inset > 0 ? inset + 45 : inset;
}

ZeltoKeyboardAvoiding::ZeltoKeyboardAvoiding(QWidget* child, double factor, QWidget* parent)
    : QWidget(parent), child_(child), factor_(factor)
{
    if (child_)
        child_->setParent(this);
    animation_ = new QPropertyAnimation(this, "offset", this);
    animation_->setDuration(200);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(&ZeltoKeyboardMediaQuery::instance(), &ZeltoKeyboardMediaQuery::bottomInsetChanged, this,
            &ZeltoKeyboardAvoiding::follow);
    // A wrapper made while the keyboard is up starts at its lifted place without animation; the
    // first resize puts the child there.
    offset_ = ZeltoKeyboardMediaQuery::bottomInset() * factor_;
}

void ZeltoKeyboardAvoiding::follow(double inset)
{
    const double target = inset * factor_;
    // Stopping first leaves offset_ where the child is now, so a change halfway through continues
    // from there without a jump.
    animation_->stop();
    // qFuzzyCompare is of no use against 0, the usual resting offset, hence the 1 added to both
    // sides.
    if (qFuzzyCompare(target + 1, offset_ + 1))
        return;
    animation_->setStartValue(offset_);
    animation_->setEndValue(target);
    animation_->start();
}

void ZeltoKeyboardAvoiding::setOffset(double offset)
{
    // The animation writes here at each step through the "offset" property.
    offset_ = offset;
    if (child_)
        child_->move(0, -qRound(offset_));
}

QSize ZeltoKeyboardAvoiding::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void ZeltoKeyboardAvoiding::resizeEvent(QResizeEvent*)
{
    // The child keeps the wrapper's size; only its drawing position moves.
    if (child_)
        child_->setGeometry(0, -qRound(offset_), width(), height());
}

ZeltoKeyboardAvoider::ZeltoKeyboardAvoider(QScrollArea* area) : QObject(area), area_(area)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (area_ && now && area_->widget() && area_->widget()->isAncestorOf(now))
            reveal();
    });
    connect(&ZeltoKeyboardMediaQuery::instance(), &ZeltoKeyboardMediaQuery::bottomInsetChanged, this, [this] { reveal(); });
}

void ZeltoKeyboardAvoider::reveal()
{
    if (!area_ || !area_->widget())
        return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !area_->widget()->isAncestorOf(focused))
        return;
    // The part of the viewport under the keyboard does not count as visible.
    const int covered = qRound(ZeltoKeyboardMediaQuery::bottomInset());
    // Taken in the content's coordinates, which are also those of the scroll bar's value.
    const QRect inArea(focused->mapTo(area_->widget(), QPoint(0, 0)), focused->size());
    const int visibleBottom = area_->verticalScrollBar()->value() + area_->viewport()->height() - covered;
    QScrollBar* bar = area_->verticalScrollBar();
    int target = bar->value();
    // With a viewport of 600, a covered 200 and the bar at 0, the visible part ends at 400; an
    // input whose bottom is at 500 scrolls to 112. The bottom edge is tested first, so it wins
    // when an input is too tall for both.
    if (inArea.bottom() + 12 > visibleBottom)
        target += inArea.bottom() + 12 - visibleBottom;
    else if (inArea.top() - 12 < bar->value())
        target = inArea.top() - 12;
    // Near either end of the content the bar's range limits how much room is left.
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (target == bar->value())
        return;
    auto* a = new QPropertyAnimation(bar, "value", bar);
    a->setDuration(100);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setStartValue(bar->value());
    a->setEndValue(target);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kit
