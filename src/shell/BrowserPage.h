#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace shell {

// Web pages outside the till (the back office, the installer of an update)
// open in the system browser: the desktop till has no web view of its own.
// Only http and https addresses with a host are handed on, and an address
// is never written to the log, since it may carry an access token.
class BrowserPage {
public:
    // The address when it is http or https with a host; none otherwise.
    static std::optional<QUrl> checkedAddress(const QString& address);
    // `address` with name=value added to its query, the value
    // percent-encoded (a token may hold "+", "&" or "=").
    static QString withQueryValue(const QString& address, const QString& name, const QString& value);
    // Opens a checked address in the system browser. A refused address or a
    // browser that does not start gives a toast over `context` and false.
    static bool open(QWidget* context, const QString& address);

    static inline const QString kRefusedMessage = QStringLiteral("网页地址无效，无法打开");
    static inline const QString kNoBrowserMessage = QStringLiteral("无法打开系统浏览器");
};

} // namespace shell
