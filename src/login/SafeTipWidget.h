#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace kit {
class ZeltoButton;
}

namespace login {

// The two agreement pages of the maker's web site (the address is a setting).
QUrl serviceAgreementUrl();
QUrl privacyTermsUrl();

// Opens an agreement page: on the Windows road in the system browser, else
// in a full page titled `title`. Tests replace the browser and the quit.
void openAgreement(QWidget* context, const QUrl& url, const QString& title);
void setUrlLauncherForTests(std::function<void(const QUrl&)> launcher);
void setQuitHandlerForTests(std::function<void()> quit);
void quitApplication();

// The privacy notice shown each time the login screen opens: "同意" closes
// it (nothing is recorded, so it comes back next time), "不同意并退出" ends
// the program.
class SafeTipWidget : public QWidget {
    Q_OBJECT
public:
    explicit SafeTipWidget(QWidget* parent = nullptr);

    QLabel* notice() const { return notice_; }
    kit::ZeltoButton* agreeButton() const { return agree_; }
    kit::ZeltoButton* quitButton() const { return quit_; }
    // What a tap on a link does ("service" or "privacy").
    void activateLink(const QString& link);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* notice_;
    kit::ZeltoButton* agree_;
    kit::ZeltoButton* quit_;
};

} // namespace login
