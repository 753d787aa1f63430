/*
 * Places a widget below an anchor on a mask that covers the whole window, and removes it when a
 * tap lands beside it. show() first closes an earlier pop-up, then hands the widget to a new mask;
 * disMiss() deletes that mask and the widget with it. The shared instance's entry_ records what is
 * open and clears itself if the window destroys the mask first.
 */
#include "kit/dialogs/ZeltoPopWindow.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kit {

namespace {

class PopMask : public QWidget {
public:
    PopMask(QWidget* window, QWidget* content, QColor color) : QWidget(window), content_(content), color_(color)
    {
        setObjectName(QStringLiteral("ZeltoPopWindowMask"));
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        window->installEventFilter(this);
        // The mask now owns the content. Changing the parent also hides a widget, so show() has to
        // show it again afterwards.
        content_->setParent(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parentWidget() && e->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The filter only watches for resizes; returning false lets the window handle its events
        // as usual.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        if (color_.alpha() == 0)
            return;
        QPainter p(this);
        p.fillRect(rect(), color_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A tap beside the widget closes the pop-up and goes no further.
        e->accept();
        if (!content_ || !content_->geometry().contains(e->position().toPoint()))
            ZeltoPopWindow::disMiss();
    }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

private:
    QPointer<QWidget> content_;
    QColor color_;
};

} // namespace

ZeltoPopWindow& ZeltoPopWindow::instance()
{
    static ZeltoPopWindow popWindow;
    return popWindow;
}

QPoint ZeltoPopWindow::getPosition(const QWidget* anchor, int left, int top)
{
    const QWidget* window = anchor->window();
    // With an anchor 40 high and top 5, the point is 45 below the anchor's top edge.
    return anchor->mapTo(window, QPoint(left, anchor->height() + top));
}

void ZeltoPopWindow::show(QWidget* anchor, QWidget* widget, int intervalLeft, int intervalTop)
{
    ZeltoPopWindow& self = instance();
    self.maskColor_ = Qt::transparent;
    if (!anchor || !widget)
        return;
    // Only one pop-up at a time.
    disMiss();
    QWidget* window = anchor->window();
    const QPoint at = getPosition(anchor, intervalLeft, intervalTop);
    auto* mask = new PopMask(window, widget, self.maskColor_);
    widget->adjustSize();
    widget->move(at);
    mask->raise();
    mask->show();
    widget->show();
    self.entry_ = mask;
}

void ZeltoPopWindow::disMiss()
{
    ZeltoPopWindow& self = instance();
    if (QWidget* entry = self.entry_) {
        self.entry_ = nullptr;
        entry->hide();
        // Deletion is deferred because a tap calls this from the mask's own mousePressEvent(),
        // which must return before the mask goes.
        entry->deleteLater();
    }
}

} // namespace kit
