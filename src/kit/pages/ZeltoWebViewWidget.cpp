/*
 * Hands a web address to an opener function, by default the system browser, and reports the
 * outcome on a status label. When the page starts, open() waits one turn of the event loop, checks
 * the address and calls the opener. The opener is one static function shared by every page and by
 * openExternally.
 */
#include "kit/pages/ZeltoWebViewWidget.h"

#include "core/Alive.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace kit {

namespace {
ZeltoWebViewWidget::UrlOpener& opener()
{
    static ZeltoWebViewWidget::UrlOpener o = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return o;
}
} // namespace

void ZeltoWebViewWidget::setUrlOpener(UrlOpener o)
{
    // An empty function restores the default, because calling an empty std::function would throw.
    opener() = o ? std::move(o) : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

bool ZeltoWebViewWidget::isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool ZeltoWebViewWidget::openExternally(const QUrl& url) { return isOpenable(url) && opener()(url); }

ZeltoWebViewWidget::ZeltoWebViewWidget(const QString& url, const QString& title, QWidget* parent)
    : BaseStatefulPage(PageOptions{0, true, false}, parent), url_(url), title_(title)
{
}

QWidget* ZeltoWebViewWidget::buildLeftBody()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    status_ = new QLabel(QStringLiteral("加载中....."), area);
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    column->addWidget(status_, 1);
    return area;
}

std::optional<QCoro::Task<void>> ZeltoWebViewWidget::onInitState() { return open(); }

// Each throw ends the task before opened_ is set, so opened() stays false on failure.
QCoro::Task<void> ZeltoWebViewWidget::open()
{
    const core::Alive alive(this);
    // Let the screen appear with its loading note before the browser takes over.
    QTimer t;
    t.setSingleShot(true);
    t.start(0);
    co_await t;
    // The page may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!alive)
        co_return;
    const QUrl url = QUrl::fromUserInput(url_);
    // Other schemes (file:, custom handlers) would run something on this computer.
    if (!isOpenable(url))
        throw std::runtime_error("无法打开该网页地址");
    if (!opener()(url))
        throw std::runtime_error("无法打开系统浏览器");
    opened_ = true;
    status_->setText(QStringLiteral("已在系统浏览器中打开"));
}

} // namespace kit
