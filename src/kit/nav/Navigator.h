#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QColor>

#include <coroutine>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

class QStackedWidget;

namespace kit {

// A route's content may answer the back key (Escape) itself: a page asks
// whether it may be left, a dialog runs its close hook. Content without it
// is simply popped.
class RouteBackHandler {
public:
    virtual ~RouteBackHandler() = default;
    virtual void handleBack() = 0;
};

// Completion of one route; awaited by whoever pushed it.
// The waiting coroutine is resumed at once when the route ends, so a caller
// that pops a page sees its awaiter finish before pop returns.
class RouteCompletion {
public:
    bool done = false;
    QVariant value;
    std::coroutine_handle<> waiter;
    void complete(const QVariant& v);
};

// Awaits a route's end. Kept trivially copyable: the compiler may copy an
// awaiter, and the awaiting frame keeps the completion alive.
struct RouteAwaiter {
    RouteCompletion* completion;
    bool await_ready() const noexcept { return completion->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { completion->waiter = h; }
    QVariant await_resume() const { return completion->value; }
};

struct DialogOptions {
    bool barrierDismissible = false;
    QColor barrierColor = QColor(0, 0, 0, 138);
};

// The stack of the main window: full-screen pages in a stacked widget and,
// above them, dialog routes shown as overlays over the whole window. Every
// push yields a task that completes with the route's result once the route
// is popped, replaced or the navigator goes away (then with no result), so
// awaiting a page never needs a nested event loop.
// A dialog on top holds the keyboard: no widget of the routes under it takes
// the focus while it is open (keys and scanned codes reach the dialog, never
// the screen behind), and when it closes the dialog under it gets back the
// widget that had its focus. Its presses are guarded (kit::PressGuard).
class Navigator : public QObject {
    Q_OBJECT
public:
    Navigator(QStackedWidget* pages, QWidget* overlayHost, QObject* parent = nullptr);
    ~Navigator() override;

    // The navigator of the till's main window; code without a widget at hand
    // reaches the screens through it.
    static Navigator* global();
    static void setGlobal(Navigator* navigator);
    // The navigator that shows `widget` (its window's), or the global one.
    static Navigator* of(const QWidget* widget);

    QCoro::Task<QVariant> push(QWidget* page);
    // Replaces the top page route; the replaced route completes with no result.
    QCoro::Task<QVariant> pushReplacement(QWidget* page);
    QCoro::Task<QVariant> showDialog(QWidget* box, DialogOptions options = {});

    // Pops the top route (a dialog before the page under it) with `result`.
    // The last page is never popped: the window would have nothing to show.
    bool pop(const QVariant& result = {});
    // Completes and removes the route whose content is `content`, wherever it is.
    bool removeRoute(QWidget* content, const QVariant& result = {});
    // The back key: asks the top route's handler, or pops it.
    void maybePop();

    int depth() const { return int(routes_.size()); }
    int pageCount() const;
    QWidget* top() const;
    QWidget* topPage() const;
    bool contains(const QWidget* content) const;

signals:
    void routesChanged();

private:
    struct Route {
        QPointer<QWidget> content;
        QPointer<QWidget> barrier; // set for dialog routes
        QPointer<QWidget> focus;   // what had the focus in it when a dialog covered it
        std::shared_ptr<RouteCompletion> completion;
    };
    std::shared_ptr<RouteCompletion> addPage(QWidget* page);
    void finish(std::size_t index, const QVariant& result);
    static QCoro::Task<QVariant> awaitCompletion(std::shared_ptr<RouteCompletion> completion);
    void showTopPage();
    static bool holds(const Route& route, const QWidget* w);
    // Keeps the focus inside a dialog on top.
    void keepFocus(QWidget* old, QWidget* now);
    void focusTopDialog();

    QPointer<QStackedWidget> pages_;
    QPointer<QWidget> overlayHost_;
    std::vector<Route> routes_;
    bool keepingFocus_ = false;
};

// The one-call form used by screens: push, replace and pop on the global navigator.
class NavigateUtil {
public:
    static QCoro::Task<QVariant> navigateTo(QWidget* page, bool replace = false);
    // The same on the navigator of `context`'s window (a second window has its own).
    static QCoro::Task<QVariant> navigateTo(const QWidget* context, QWidget* page, bool replace = false);
    static void pop(const QVariant& result = {});
    static void pop(const QWidget* context, const QVariant& result = {});
};

} // namespace kit
