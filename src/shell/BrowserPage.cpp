/*
 * Checks web addresses, adds query values to them and hands them to the system browser. open()
 * puts the address through checkedAddress first, so a refused one does not reach the browser;
 * withQueryValue only builds text and refuses nothing.
 */
#include "shell/BrowserPage.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/pages/ZeltoWebViewWidget.h"

namespace shell {

std::optional<QUrl> BrowserPage::checkedAddress(const QString& address)
{
    // StrictMode makes a malformed address invalid instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!kit::ZeltoWebViewWidget::isOpenable(url))
        return std::nullopt;
    return url;
}

QString BrowserPage::withQueryValue(const QString& address, const QString& name, const QString& value)
{
    QUrl url(address.trimmed(), QUrl::StrictMode);
    // Kept fully encoded so that existing escapes survive: adding t with "x+y" to "a=1" gives
    // "a=1&t=x%2By".
    QString query = url.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += QLatin1Char('&');
    query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
             QString::fromLatin1(QUrl::toPercentEncoding(value));
    url.setQuery(query, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

bool BrowserPage::open(QWidget* context, const QString& address)
{
    const auto url = checkedAddress(address);
    if (!url) {
        // The address itself stays out of the log: it may carry a token.
        qWarning("browser: refused an address that is not http(s) with a host");
        kit::ZeltoToast::show(context, kRefusedMessage);
        return false;
    }
    if (!kit::ZeltoWebViewWidget::openExternally(*url)) {
        qWarning("browser: the system browser did not start");
        kit::ZeltoToast::show(context, kNoBrowserMessage);
        return false;
    }
    return true;
}

} // namespace shell
