/*
 * Shows the personal data notice with links to two agreements and the choice to accept or to quit.
 * A click on a link goes from the label through activateLink to openAgreement, which uses the
 * system browser on Windows and pushes a page on the navigator elsewhere. Accepting calls
 * setFirstInstall and closes the dialog with true; declining quits without that call. The browser
 * launch and the quit can each be replaced by a handler.
 */
#include "login/SafeTipWidget.h"

#include "backend/LoginCenter.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/DialogCard.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace login {

using kit::ScreenAdapter;

namespace {

// While these are empty the real browser and the real quit are used. The launcher is consulted
// only on the Windows road.
std::function<void(const QUrl&)> g_launcher;
std::function<void()> g_quit;

QString siteBase()
{
    QString base = settings::SpTool::getOfficialSiteUrl();
    // The callers append a path that starts with a slash, so trailing ones are removed first:
    // "host//" becomes "host", and the joined address has a single slash there.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// The agreement on the roads without the system browser: a page with its
// title and the address, left with the back key.
class AgreementPage : public QWidget {
public:
    AgreementPage(const QUrl& url, const QString& title)
    {
        setObjectName(QStringLiteral("1"));
        setAutoFillBackground(true);
        auto* col = new QVBoxLayout(this);
        auto* back = new kit::ZeltoButton(kit::ZeltoButtonType::textButton,
                                          {.text = QStringLiteral("返回"), .onPressed = [] { kit::NavigateUtil::pop(); }});
        auto* heading = new QLabel(title);
        QFont f = heading->font();
        f.setPixelSize(ScreenAdapter::wi(36));
        heading->setFont(f);
        // Both %1 markers are filled by the one arg() call. Escaping keeps an "&" or a quote in
        // the address from breaking the markup or ending the href early.
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url.toString().toHtmlEscaped()));
        // The label opens the link itself, so linkActivated is not emitted and needs no handler
        // here.
        link->setOpenExternalLinks(true);
        col->addWidget(back, 0, Qt::AlignLeft);
        col->addWidget(heading);
        col->addWidget(link);
        col->addStretch(1);
    }
};

} // namespace

// Built anew on each call, so a changed site setting applies the next time a link is opened.
QUrl serviceAgreementUrl()
{
    return QUrl(siteBase() + QStringLiteral("/Agreement/index.html"));
}

QUrl privacyTermsUrl()
{
    return QUrl(siteBase() + QStringLiteral("/Agreement/qxrappprivate.html"));
}

void setUrlLauncherForTests(std::function<void(const QUrl&)> launcher)
{
    g_launcher = std::move(launcher);
}

void setQuitHandlerForTests(std::function<void()> quit)
{
    g_quit = std::move(quit);
}

void quitApplication()
{
    // Either way control returns to the caller; QCoreApplication::quit ends the event loop, not
    // the function that called it.
    if (g_quit)
        g_quit();
    else
        QCoreApplication::quit();
}

void openAgreement(QWidget* context, const QUrl& url, const QString& title)
{
    if (kit::PlatformUtil::isWindows()) {
        if (g_launcher)
            g_launcher(url);
        else
            QDesktopServices::openUrl(url);
        return;
    }
    // The page is created only once a navigator is found, so nothing is left without an owner when
    // there is none. The title is used on this road only.
    if (auto* nav = kit::Navigator::of(context))
        nav->push(new AgreementPage(url, title));
}

SafeTipWidget::SafeTipWidget(QWidget* parent) : QWidget(parent)
{
    auto* col = buildDialogCard(this, 700, 24, QStringLiteral("温馨提示"));

    // %1 takes a short token, not an address; activateLink turns the token into the page to open.
    const QString link = QStringLiteral("<a href=\"%1\" style=\"color:#2288FC;font-weight:500;text-decoration:none\">%2</a>");
    const QString phone = settings::SpTool::getSupportPhone();
    // The plain pieces are escaped separately, the phone number from the settings included.
    // Escaping the joined text would turn the two anchors into visible markup.
    const QString text =
        QStringLiteral("亲爱的用户，感谢您信任并使用QarvoPondix.Brelmont（以下简称“我们”）深知个人信息对您的重要性，"
                       "并会尽全力保护您的个人信息安全可靠。请仔细阅读Qarvo")
            .toHtmlEscaped()
        + link.arg(QStringLiteral("service"), QStringLiteral("《服务协议》"))
        + QStringLiteral("<span style=\"color:#999999\">与</span>")
        + link.arg(QStringLiteral("privacy"), QStringLiteral("《隐私条款》"))
        + (QStringLiteral(" 。阅读过程中，如您有任何疑问，可联系我们的客服热线咨询") + phone).toHtmlEscaped();
    notice_ = new QLabel(this);
    notice_->setTextFormat(Qt::RichText);
    notice_->setWordWrap(true);
    // The "%" of "140%" survives because arg() replaces only a "%" followed by a digit.
    notice_->setText(QStringLiteral("<div style=\"color:#666666;line-height:140%\">%1</div>").arg(text));
    QFont nf = notice_->font();
    nf.setPixelSize(ScreenAdapter::wi(28));
    nf.setWeight(QFont::Normal);
    notice_->setFont(nf);
    // Makes the links clickable without letting the text be selected. External opening stays off,
    // so that a click arrives as linkActivated.
    notice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(notice_, &QLabel::linkActivated, this, &SafeTipWidget::activateLink);
    col->addWidget(notice_);

    agree_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton,
                                  {.text = QStringLiteral("同意"), .onPressed = [this] {
                                       // Called before closing, so it is done by the time code
                                       // waiting for the dialog's answer goes on.
                                       backend::LoginCenter::setFirstInstall();
                                       kit::ZeltoDialog::closeDialogOf(this, true);
                                   }},
                                  this);
    col->addWidget(agree_);
    quit_ = new kit::ZeltoButton(kit::ZeltoButtonType::textButton,
                                 {.text = QStringLiteral("不同意并退出"), .textColor = QColor(0x99, 0x99, 0x99),
                                  .onPressed = [] { quitApplication(); }},
                                 this);
    col->addWidget(quit_, 0, Qt::AlignHCenter);
}

void SafeTipWidget::activateLink(const QString& link)
{
    // The tokens must match those put into the links by the constructor; any other link is
    // ignored.
    if (link == QLatin1String("service"))
        openAgreement(this, serviceAgreementUrl(), QStringLiteral("服务协议"));
    else if (link == QLatin1String("privacy"))
        openAgreement(this, privacyTermsUrl(), QStringLiteral("隐私条款"));
}

void SafeTipWidget::paintEvent(QPaintEvent*)
{
    // Draws the card that belongs to the layout made by buildDialogCard in the constructor.
    paintDialogCard(this);
}

} // namespace login
