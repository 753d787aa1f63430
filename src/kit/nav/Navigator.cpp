#include "kit/nav/Navigator.h"

#include "kit/nav/BringToFront.h"
#include "kit/nav/CodeBox.h"
#include "kit/nav/MainWindow.h"
#include "kit/widgets/PressGuard.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

#include <algorithm>
#include <utility>

namespace kit {

namespace {

QPointer<Navigator> globalNavigator;

// Covers the whole window under a dialog: dims what is below, keeps taps
// from reaching it and centres the dialog box.
class Barrier : public QWidget {
public:
    Barrier(QWidget* host, QWidget* box, DialogOptions options, std::function<void()> dismiss)
        : QWidget(host), box_(box), options_(options), dismiss_(std::move(dismiss))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        box_->setParent(this);
        host->installEventFilter(this);
        setGeometry(host->rect());
        raise();
        show();
        box_->show();
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            place();
        }
        return false;
    }
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), options_.barrierColor);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (options_.barrierDismissible && box_ && !box_->geometry().contains(event->position().toPoint()))
            dismiss_();
    }

private:
    void place()
    {
        if (!box_)
            return;
        QSize s = box_->size();
        const QSize hint = box_->sizeHint();
        // A box that asks for at least the whole window (the checkout) fills
        // it, and follows it when the window changes size.
        const bool fills = hint.width() >= width() && hint.height() >= height();
        if (s.isEmpty() || !box_->testAttribute(Qt::WA_Resized) || fills)
            s = hint.boundedTo(size());
        box_->resize(s);
        box_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
    }

    QPointer<QWidget> box_;
    DialogOptions options_;
    std::function<void()> dismiss_;
};

// Whether `w` may hold the keyboard under the dialogs on top: a code box
// (kit::CodeBox) under dialogs that all leave it the keyboard.
template <class Routes>
bool codeBoxUnderLoading(const Routes& routes, const QWidget* w)
{
    if (!CodeBox::isMarked(w))
        return false;
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        const QWidget* root = it->barrier ? it->barrier.data() : it->content.data();
        if (root && (root == w || root->isAncestorOf(w)))
            return true;
        if (!it->barrier || !it->content || !CodeBox::leavesKeyboard(it->content))
            return false;
    }
    return false;
}

} // namespace

void RouteCompletion::complete(const QVariant& v)
{
    if (done)
        return;
    done = true;
    value = v;
    if (auto h = std::exchange(waiter, nullptr))
        h.resume();
}

Navigator::Navigator(QStackedWidget* pages, QWidget* overlayHost, QObject* parent)
    : QObject(parent), pages_(pages), overlayHost_(overlayHost)
{
    if (!globalNavigator)
        globalNavigator = this;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &Navigator::keepFocus);
    PressGuard::watchClicks();
}

Navigator::~Navigator()
{
    // Whoever still waits for a route hears "no result" instead of waiting forever.
    auto routes = std::move(routes_);
    routes_.clear();
    for (auto& r : routes)
        r.completion->complete({});
}

Navigator* Navigator::global() { return globalNavigator; }
void Navigator::setGlobal(Navigator* navigator) { globalNavigator = navigator; }

Navigator* Navigator::of(const QWidget* widget)
{
    if (widget) {
        if (auto* w = qobject_cast<MainWindow*>(widget->window()))
            return w->navigator();
    }
    return global();
}

QCoro::Task<QVariant> Navigator::awaitCompletion(std::shared_ptr<RouteCompletion> completion)
{
    RouteAwaiter awaiter{completion.get()};
    QVariant result = co_await awaiter;
    co_return result;
}

std::shared_ptr<RouteCompletion> Navigator::addPage(QWidget* page)
{
    auto completion = std::make_shared<RouteCompletion>();
    // A page goes under any dialogs that are open; it becomes the top page.
    std::size_t at = routes_.size();
    while (at > 0 && routes_[at - 1].barrier)
        --at;
    routes_.insert(routes_.begin() + std::ptrdiff_t(at), Route{page, nullptr, nullptr, completion});
    // The click that opened the page may be the first of a double click:
    // its second press would land on whatever the page put under the
    // pointer (a payment page's "确定").
    new PressGuard(page);
    if (pages_)
        pages_->addWidget(page);
    showTopPage();
    return completion;
}

QCoro::Task<QVariant> Navigator::push(QWidget* page)
{
    auto completion = addPage(page);
    emit routesChanged();
    return awaitCompletion(completion);
}

QCoro::Task<QVariant> Navigator::pushReplacement(QWidget* page)
{
    // The replaced route is the top page route.
    std::optional<std::size_t> old;
    for (std::size_t i = routes_.size(); i-- > 0;) {
        if (!routes_[i].barrier) {
            old = i;
            break;
        }
    }
    QPointer<QWidget> oldContent = old ? routes_[*old].content : nullptr;
    auto completion = addPage(page);
    if (oldContent)
        removeRoute(oldContent, {});
    emit routesChanged();
    return awaitCompletion(completion);
}

QCoro::Task<QVariant> Navigator::showDialog(QWidget* box, DialogOptions options)
{
    auto completion = std::make_shared<RouteCompletion>();
    QPointer<QWidget> content = box;
    QWidget* host = overlayHost_ ? overlayHost_.data() : nullptr;
    // The route it covers keeps what had its focus, for when it is on top again.
    QWidget* had = QApplication::focusWidget();
    if (!routes_.empty() && had && holds(routes_.back(), had))
        routes_.back().focus = had;
    auto* barrier = new Barrier(host, box, options, [this, content] {
        if (content)
            removeRoute(content, {});
    });
    new PressGuard(barrier);
    routes_.push_back(Route{box, barrier, nullptr, completion});
    const bool takesKeyboard = !CodeBox::leavesKeyboard(box);
    if (!takesKeyboard && had && codeBoxUnderLoading(routes_, had)) {
        // Codes go on into the box while the dialog waits.
    } else if (QWidget* field = takesKeyboard ? CodeBox::within(box) : nullptr) {
        field->setFocus(Qt::OtherFocusReason);
    } else {
        box->setFocus(Qt::OtherFocusReason);
    }
    // A dialog of the start: another window may lie over the till's and
    // hold the keyboard, and the dialog's buttons must be reachable.
    if (DialogsToFront::held())
        bringToFront(host);
    emit routesChanged();
    return awaitCompletion(completion);
}

bool Navigator::pop(const QVariant& result)
{
    if (routes_.empty())
        return false;
    if (!routes_.back().barrier && pageCount() <= 1)
        return false;
    finish(routes_.size() - 1, result);
    return true;
}

bool Navigator::removeRoute(QWidget* content, const QVariant& result)
{
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        if (routes_[i].content == content) {
            finish(i, result);
            return true;
        }
    }
    return false;
}

void Navigator::finish(std::size_t index, const QVariant& result)
{
    Route route = routes_[index];
    const bool wasTop = index + 1 == routes_.size();
    const QWidget* focused = QApplication::focusWidget();
    const bool heldKeyboard = route.barrier && focused && holds(route, focused);
    routes_.erase(routes_.begin() + std::ptrdiff_t(index));
    // Handed back before the dialog hides: hiding it would pass the
    // keyboard on to whatever field comes next in the window.
    if (wasTop && heldKeyboard && !routes_.empty()) {
        if (routes_.back().barrier) {
            focusTopDialog();
        } else if (QWidget* box = CodeBox::within(routes_.back().content)) {
            // A screen that starts with a code: the field that had the
            // keyboard, or its code box.
            const Route& top = routes_.back();
            QWidget* had = top.focus;
            QWidget* back = had && had->isVisible() && had->isEnabled() && holds(top, had) ? had : box;
            back->setFocus(Qt::OtherFocusReason);
        }
    }
    if (route.barrier) {
        route.barrier->hide();
        route.barrier->deleteLater();
    } else if (route.content) {
        if (pages_)
            pages_->removeWidget(route.content);
        route.content->hide();
        route.content->deleteLater();
    }
    showTopPage();
    // A code box under a loading dialog keeps the keyboard it has.
    if (wasTop && !codeBoxUnderLoading(routes_, QApplication::focusWidget()))
        focusTopDialog();
    emit routesChanged();
    // Completed last: the awaiting coroutine may push again right away.
    route.completion->complete(result);
}

void Navigator::maybePop()
{
    if (routes_.empty())
        return;
    QWidget* content = routes_.back().content;
    if (auto* handler = dynamic_cast<RouteBackHandler*>(content)) {
        handler->handleBack();
        return;
    }
    pop();
}

int Navigator::pageCount() const
{
    int n = 0;
    for (const auto& r : routes_)
        n += r.barrier ? 0 : 1;
    return n;
}

QWidget* Navigator::top() const { return routes_.empty() ? nullptr : routes_.back().content.data(); }

QWidget* Navigator::topPage() const
{
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (!it->barrier)
            return it->content;
    return nullptr;
}

bool Navigator::contains(const QWidget* content) const
{
    for (const auto& r : routes_)
        if (r.content == content)
            return true;
    return false;
}

bool Navigator::holds(const Route& route, const QWidget* w)
{
    const QWidget* root = route.barrier ? route.barrier.data() : route.content.data();
    return root && w && (root == w || root->isAncestorOf(w));
}

void Navigator::keepFocus(QWidget* old, QWidget* now)
{
    if (keepingFocus_ || routes_.empty() || !routes_.back().barrier)
        return;
    const Route& top = routes_.back();
    if (now && codeBoxUnderLoading(routes_, now))
        return;
    if (now) {
        // Only a screen or dialog under it is behind the dialog: not a popup,
        // another window of the program, or an overlay of the dialog's own.
        const bool behind = std::any_of(routes_.begin(), routes_.end() - 1,
                                        [now](const Route& r) { return holds(r, now); });
        if (!behind)
            return;
    } else if (!holds(top, old) || QApplication::activeWindow() != top.barrier->window()) {
        return;
    }
    // A widget of a covered route took the focus (a screen that asks for its
    // scan field), or the dialog's own field gave it up, which would leave
    // the keys to the window: the dialog keeps them.
    QWidget* back = now && holds(top, old) && old->isVisible() && old->isEnabled() ? old : top.content.data();
    if (!back)
        return;
    keepingFocus_ = true;
    back->setFocus(Qt::OtherFocusReason);
    keepingFocus_ = false;
}

void Navigator::focusTopDialog()
{
    if (routes_.empty() || !routes_.back().barrier)
        return;
    const Route& top = routes_.back();
    QWidget* had = top.focus;
    QWidget* back = had && had->isVisible() && had->isEnabled() && holds(top, had) ? had : top.content.data();
    if (back)
        back->setFocus(Qt::OtherFocusReason);
}

void Navigator::showTopPage()
{
    if (QWidget* page = topPage(); page && pages_)
        pages_->setCurrentWidget(page);
}

QCoro::Task<QVariant> NavigateUtil::navigateTo(QWidget* page, bool replace)
{
    return navigateTo(nullptr, page, replace);
}

QCoro::Task<QVariant> NavigateUtil::navigateTo(const QWidget* context, QWidget* page, bool replace)
{
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        // No window to show it in: the page is dropped, the caller hears no result.
        delete page;
        return [] () -> QCoro::Task<QVariant> { co_return QVariant(); }();
    }
    return replace ? nav->pushReplacement(page) : nav->push(page);
}

void NavigateUtil::pop(const QVariant& result) { pop(nullptr, result); }

void NavigateUtil::pop(const QWidget* context, const QVariant& result)
{
    if (Navigator* nav = Navigator::of(context))
        nav->pop(result);
}

} // namespace kit
