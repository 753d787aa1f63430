#pragma once

#include "kit/pages/BaseStatefulPage.h"

#include <QUrl>

#include <functional>

class QLabel;

namespace kit {

// The web page screen. The till has no web view of its own: the page is
// handed to the system browser, and the screen shows the title and a
// loading note meanwhile. Only http and https addresses are opened.
class ZeltoWebViewWidget : public BaseStatefulPage {
    Q_OBJECT
public:
    ZeltoWebViewWidget(const QString& url, const QString& title, QWidget* parent = nullptr);

    // Opens an address outside the till; the system browser by default.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);
    static bool isOpenable(const QUrl& url);
    // Hands an openable address to the opener; false for another address or
    // when the opener fails.
    static bool openExternally(const QUrl& url);

    QString url() const { return url_; }
    QLabel* statusLabel() const { return status_; }
    bool opened() const { return opened_; }

protected:
    QString getActionBarTitle() override { return title_; }
    QWidget* buildLeftBody() override;
    std::optional<QCoro::Task<void>> onInitState() override;

private:
    QCoro::Task<void> open();
    QString url_;
    QString title_;
    QLabel* status_ = nullptr;
    bool opened_ = false;
};

} // namespace kit
