/*
 * Shows a widget as a sheet along the bottom of a window by making it the child of an ordinary
 * ZeltoDialog. show() clears the focus, waits, wraps the widget in a SheetHost and awaits the
 * dialog's result. The host keeps itself as large as its parent, sizes the sheet, slides it up
 * when it is given that parent and afterwards just repositions it. A press above the sheet closes
 * the dialog through the frame the host sits in.
 */
#include "kit/dialogs/ZeltoBottomSheet.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/KeyboardAvoiding.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace kit {

namespace {

// The route's content: as large as the window, the sheet at its bottom. A
// tap above the sheet dismisses it (the barrier behind only dims).
class SheetHost : public QWidget {
public:
    // Takes the widget over as a child, so deleting the host deletes the sheet too, also when the
    // dialog finds no window and drops its child.
    explicit SheetHost(QWidget* sheet) : sheet_(sheet)
    {
        setObjectName(QStringLiteral("ZeltoBottomSheetHost"));
        setAttribute(Qt::WA_TranslucentBackground);
        sheet_->setParent(this);
    }

    QSize sizeHint() const override { return parentWidget() ? parentWidget()->size() : QSize(800, 600); }

    QWidget* sheet() const { return sheet_; }

protected:
    // The dialog frame adopts the host after construction, so this is the first moment a parent
    // size is known. The filter installed here keeps the host in step with later resizes of that
    // parent.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ParentChange && parentWidget()) {
            parentWidget()->installEventFilter(this);
            resize(parentWidget()->size());
            place(true);
        }
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parentWidget() && e->type() == QEvent::Resize) {
            resize(parentWidget()->size());
            place(false);
        }
        // False lets the parent handle its own resize as well.
        return false;
    }
    void resizeEvent(QResizeEvent*) override { place(false); }
    // A press the sheet itself leaves unhandled also arrives here. Its position then lies inside
    // the sheet's geometry, so it closes nothing.
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        if (sheet_ && !sheet_->geometry().contains(e->position().toPoint()))
            ZeltoDialog::closeDialogOf(this);
    }

private:
    // Sizes the sheet first, because its resting place depends on its height: in a host 600 high,
    // a sheet of 300 rests at y 300 and the animation starts at y 600, just out of sight.
    void place(bool animate)
    {
        if (!sheet_)
            return;
        // A plain widget gets its size hint's height, capped at the host's, without the 150
        // minimum that fitTo() applies.
        if (auto* s = dynamic_cast<ZeltoBottomSheet*>(sheet_.data()))
            s->fitTo(size());
        else
            sheet_->resize(width(), std::min(height(), sheet_->sizeHint().height()));
        const QPoint end(0, height() - sheet_->height());
        if (animate) {
            // Rises from the bottom edge.
            auto* a = new QPropertyAnimation(sheet_, "pos", sheet_);
            a->setDuration(200);
            a->setEasingCurve(QEasingCurve::OutCubic);
            a->setStartValue(QPoint(0, height()));
            a->setEndValue(end);
            a->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            sheet_->move(end);
        }
        // setParent() hides a widget, so the sheet has to be shown explicitly.
        sheet_->show();
    }

    QPointer<QWidget> sheet_;
};

} // namespace

ZeltoBottomSheet::ZeltoBottomSheet(QWidget* context, QWidget* header, QWidget* content, bool scrollable)
    : QWidget(nullptr), header_(header), content_(content), scrollable_(scrollable)
{
    Q_UNUSED(context);
    setObjectName(QStringLiteral("ZeltoBottomSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (header_) {
        header_->setParent(this);
        column->addWidget(header_);
    }
    auto* area = new QWidget(this);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 15, 0, 15);
    if (content_) {
        if (scrollable_) {
            scroll_ = new QScrollArea(area);
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setWidgetResizable(true);
            scroll_->setWidget(content_);
            new ZeltoKeyboardAvoider(scroll_);
            areaLayout->addWidget(scroll_);
        } else {
            content_->setParent(area);
            areaLayout->addWidget(content_);
        }
    }
    // The stretch gives the content area whatever height the header leaves.
    column->addWidget(area, 1);
}

void ZeltoBottomSheet::fitTo(QSize screen)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a screen 180 high gives 124, raised to 150.
    const int maxHeight = std::max(minHeight, screen.height() - 56);
    int wanted = layout()->sizeHint().height();
    // The scroll area's own hint doesn't follow the content's full height, so the parts are added
    // up; 30 is the area's top and bottom margin. A header of 50 and content of 400 want 480,
    // which fits a screen of 600 (limit 544); content of 600 wants 680 and is cut to 544.
    if (scroll_ && content_) {
        // A scrollable sheet asks for its content's whole height and scrolls the rest.
        wanted = (header_ ? header_->sizeHint().height() : 0) + 30 + content_->sizeHint().expandedTo(content_->minimumSize()).height();
    }
    setFixedSize(screen.width(), std::clamp(wanted, minHeight, maxHeight));
}

void ZeltoBottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() + 1 - radius, r.top());
    path.quadTo(QPointF(r.right() + 1, r.top()), QPointF(r.right() + 1, r.top() + radius));
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, palette().color(QPalette::Base));
}

QCoro::Task<QVariant> ZeltoBottomSheet::show(QWidget* context, QWidget* widget)
{
    QPointer<QWidget> ctx(context);
    // Whatever input had the focus loses it now (an on-screen keyboard closes).
    if (QWidget* window = overlayWindow(context)) {
        if (QWidget* focused = window->focusWidget())
            focused->clearFocus();
    }
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // The widget has no owner during the wait and may be deleted meanwhile; the pointers turn null
    // instead of dangling, and a lost widget ends as a dismissal.
    QPointer<QWidget> guard(widget);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (!guard)
        co_return QVariant();
    ZeltoDialog dialog(ctx);
    dialog.child = new SheetHost(widget);
    const DialogHandle handle = dialog.showDetached();
    co_return co_await handle.result();
}

} // namespace kit
