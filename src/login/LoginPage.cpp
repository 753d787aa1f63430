/*
 * Builds the login screen and connects it to the form, the SMS countdown and the login sequence.
 * Edits go from the fields into the form, whose changed signal leads to render(), which sets
 * visibility, texts and enabled states from the form's values. The login button starts the
 * sequence, which was given the page itself and can use its dialogs, toasts and navigation. The
 * first show starts a one-time chain: notices, then an offer of offline work or an automatic
 * login. Steps that wait must check that the page still exists before they touch it.
 */
#include "login/LoginPage.h"

#include "backend/Connectivity.h"
#include "backend/LoginUtil.h"
#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "core/Seams.h"
#include "core/StringUtil.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/FocusTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/CompanySelect.h"
#include "login/LoginSelectTab.h"
#include "login/SafeTipWidget.h"
#include "login/StoreSelector.h"
#include "login/TapLabel.h"
#include "login/ZeltoCheckCode.h"
#include "login/offline/OfflineDialog.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace login {

using kit::ScreenAdapter;

namespace {

// Shared by the whole process. While it is empty, makeHomePage() falls back to a blank widget.
std::function<QWidget*()> g_homeFactory;
TILL_SEAM("login::setHomePageFactory", g_homeFactory);
// Read once per page, shortly after its first show, so a later change does not affect a page that
// has already started.
bool g_showPrivacyNotice = true;

const QColor kAccent(0x22, 0x88, 0xFC);

QFont pixelFont(const QFont& base, double designSize, int weight = QFont::Normal)
{
    QFont f = base;
    // Qt rejects a pixel size of 0 or less, so a size that scales down to 0 is raised to 1.
    f.setPixelSize(std::max(1, ScreenAdapter::wi(designSize)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

// One input row of the login screen: the kit's bordered field with its
// glyph, hint and limits. Every edit goes to `onChanged`.
struct LoginRowSpec {
    QString hint;
    QString icon;
    // The limit is passed on even when it is 0, so a row has to name its own.
    int maxLength = 0;
    bool digitsOnly = false;
    kit::KeyboardType keyboard = kit::KeyboardType::text;
    bool obscure = false;
    // A widget placed at the end of the field: the eye, the code picture or the SMS button.
    QWidget* trailing = nullptr;
    std::function<void(const QString&)> onChanged;
};

kit::FocusTextField* loginRow(LoginRowSpec spec)
{
    kit::FocusTextFieldOptions o;
    o.hint = spec.hint;
    o.obscure = spec.obscure;
    o.keyboardType = spec.keyboard;
    o.trailing = spec.trailing;
    if (spec.digitsOnly)
        o.inputFormatters.push_back(kit::digitsOnlyFormatter());
    o.inputFormatters.push_back(kit::lengthLimitingFormatter(spec.maxLength));
    o.icon = new kit::IconFont(spec.icon, ScreenAdapter::w(36), QStringLiteral("#999999"));
    o.textStyle = kit::TextStyle{.color = QColor(0x33, 0x33, 0x33), .fontSize = ScreenAdapter::w(30)};
    o.padding = QMargins(ScreenAdapter::wi(24), 0, ScreenAdapter::wi(16), 0);
    o.borderColor = QColor(0xDC, 0xDF, 0xE6);
    o.onChanged = std::move(spec.onChanged);
    auto* field = new kit::FocusTextField(std::move(o));
    field->setFixedHeight(ScreenAdapter::wi(88));
    // A company, an account or a password may come from a card reader.
    kit::declareCodes(field, kit::ScannedCode::typed);
    // The outer field has its own border, so the inner line edit goes without one; otherwise two
    // frames would show.
    field->input()->setStyleSheet(QStringLiteral("border:none;background:transparent"));
    return field;
}

} // namespace

void setHomePageFactory(std::function<QWidget*()> factory)
{
    g_homeFactory = std::move(factory);
}

const std::function<QWidget*()>& homePageFactory() { return g_homeFactory; }

QWidget* makeHomePage()
{
    return g_homeFactory ? g_homeFactory() : new QWidget;
}

void LoginPage::setShowPrivacyNotice(bool show)
{
    g_showPrivacyNotice = show;
}

LoginPage::LoginPage(QWidget* parent)
    : QWidget(parent), form_(new LoginForm(this)), countdown_(new SmsCountdown(this)),
      sequence_(new LoginSequence(form_, this, this, this))
{
    setObjectName(QStringLiteral("LoginPage"));
    // The fields must exist before the saved values are put into them, so the widgets are built
    // first, while the form still holds its defaults.
    build();
    settings::LoginUserModel saved;
    try {
        saved = settings::SpTool::getLoginUser();
    } catch (const std::exception&) {
        // An unreadable saved user starts as a first login.
    }
    // Fills the form before the fields, which then take their text from it. The offline flag comes
    // from the stored mode, not from the saved user.
    form_->loadSaved(saved, backend::OfflineMode::isOffline());
    company_->setValue(form_->company);
    user_->setValue(form_->user);
    pwd_->setValue(form_->pwd);
    mobile_->setValue(form_->mobile);
    tab_->setPhoneSelected(form_->isPhoneSelect);
    version_->setText(QStringLiteral("Brelmont 版本 V") + QCoreApplication::applicationVersion());
    // Connected only after the form and the fields are filled, so the signals sent while loading
    // cause no redraws. The one render() below then shows the final state.
    connect(form_, &LoginForm::changed, this, &LoginPage::render);
    connect(countdown_, &SmsCountdown::changed, this, &LoginPage::render);
    render();
}

LoginPage::~LoginPage()
{
    // stop() sends no signal, so this cannot call render() on a page that is being destroyed.
    countdown_->stop();
}

void LoginPage::build()
{
    setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // This stretch and the one after the card share the spare height and keep the card in the
    // middle above the version line.
    outer->addStretch(1);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QWidget#loginCard{background:white;border-radius:%1px}").arg(ScreenAdapter::wi(24)));
    card->setFixedWidth(ScreenAdapter::wi(760));
    auto* col = new QVBoxLayout(card);
    const int pad = ScreenAdapter::wi(64);
    col->setContentsMargins(pad, ScreenAdapter::wi(56), pad, ScreenAdapter::wi(48));
    col->setSpacing(ScreenAdapter::wi(28));

    // Header: the logo picture (a file beside the program) and the title.
    auto* header = new QHBoxLayout;
    header->setSpacing(ScreenAdapter::wi(20));
    auto* logo = new QLabel(card);
    const QString logoPath = QCoreApplication::applicationDirPath() + QStringLiteral("/assets/images/logo.png");
    QPixmap pix(logoPath);
    const int logoSide = ScreenAdapter::wi(72);
    // When the picture is absent or unreadable, a mark is painted in its place, so the header
    // keeps its layout. The corner radius is a fifth of the side, for example 14.4 for a side of
    // 72.
    if (pix.isNull()) {
        pix = QPixmap(logoSide, logoSide);
        // A new pixmap has undefined content. Without this fill, the corners outside the rounded
        // square could show stray pixels.
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(0, 0, logoSide, logoSide), logoSide / 5.0, logoSide / 5.0);
        p.setPen(Qt::white);
        p.setFont(pixelFont(font(), 44, QFont::Bold));
        p.drawText(QRect(0, 0, logoSide, logoSide), Qt::AlignCenter, QStringLiteral("Q"));
    }
    // A picture that is not square is fitted into the square with its proportions kept, not
    // stretched.
    logo->setPixmap(pix.scaled(logoSide, logoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* title = new QLabel(QStringLiteral("QarvoPondix"), card);
    title->setFont(pixelFont(font(), 48, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color:#222222"));
    header->addStretch(1);
    header->addWidget(logo);
    header->addWidget(title);
    header->addStretch(1);
    col->addLayout(header);
    col->addSpacing(ScreenAdapter::wi(8));

    // The form still has its default tab here; the constructor moves the tab once the saved user
    // is loaded.
    tab_ = new LoginSelectTab(form_->isPhoneSelect,
                              kit::TextStyle{.color = kAccent, .fontSize = ScreenAdapter::w(32), .fontWeight = 500},
                              kit::TextStyle{.color = QColor(0x33, 0x33, 0x33), .fontSize = ScreenAdapter::w(28)},
                              [this](bool phone) { form_->selectTab(phone); }, card);
    col->addWidget(tab_);

    // The account block.
    accountBlock_ = new QWidget(card);
    auto* acc = new QVBoxLayout(accountBlock_);
    acc->setContentsMargins(0, 0, 0, 0);
    acc->setSpacing(ScreenAdapter::wi(24));
    // The eye holds both icons, and render() shows one of them, so a tap only has to flip the
    // form's flag.
    auto* eye = new TapBox;
    auto* eyeRow = new QHBoxLayout(eye);
    eyeRow->setContentsMargins(0, 0, 0, 0);
    eyeClosed_ = new kit::IconFont(QStringLiteral("yanjing_guan"), ScreenAdapter::w(36), QStringLiteral("#999999"), eye);
    eyeOpen_ = new kit::IconFont(QStringLiteral("yanjing_kai"), ScreenAdapter::w(36), QStringLiteral("#999999"), eye);
    eyeRow->addWidget(eyeClosed_);
    eyeRow->addWidget(eyeOpen_);
    eye_ = eye;
    connect(eye, &TapBox::tapped, this, [this] { form_->toggleObscure(); });
    company_ = loginRow({.hint = QStringLiteral("公司名"), .icon = QStringLiteral("gongsiming"), .maxLength = 100,
                         .onChanged = [this](const QString& t) { form_->setCompany(t); }});
    user_ = loginRow({.hint = QStringLiteral("账号"), .icon = QStringLiteral("yonghuming"), .maxLength = 200,
                      .onChanged = [this](const QString& t) { form_->setUser(t); }});
    pwd_ = loginRow({.hint = QStringLiteral("密码"), .icon = QStringLiteral("mima"), .maxLength = 200, .obscure = true,
                     .trailing = eye_, .onChanged = [this](const QString& t) {
                         // setPwd() may keep less than was typed, as it does on the first edit of
                         // a remembered password, and the field must then be set to the kept text.
                         // This cannot go round in circles: the remembered flag is off by then, so
                         // the same text passed in again comes back unchanged.
                         const QString kept = form_->setPwd(t);
                         if (kept != t)
                             pwd_->setValue(kept);
                     }});
    acc->addWidget(company_);
    acc->addWidget(user_);
    acc->addWidget(pwd_);
    // The picture starts without a code. render() gives it one when the row is first needed.
    checkPicture_ = new ZeltoCheckCode(QString(), 50, 120, 40);
    connect(checkPicture_, &ZeltoCheckCode::tapped, this, [this] { form_->refreshCheckCode(); });
    checkEdit_ = loginRow({.hint = QStringLiteral("请输入验证码"), .icon = QStringLiteral("tuxingyanzhengma"), .maxLength = 4,
                           .digitsOnly = true, .trailing = checkPicture_,
                           .onChanged = [this](const QString& t) { form_->setCheckCodeInput(t); }});
    // Both names point to the same widget: one is used for showing and hiding the row, the other
    // for its input.
    checkRow_ = checkEdit_;
    acc->addWidget(checkRow_);
    col->addWidget(accountBlock_);

    // The phone block.
    phoneBlock_ = new QWidget(card);
    auto* ph = new QVBoxLayout(phoneBlock_);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->setSpacing(ScreenAdapter::wi(24));
    // The button sits in the row of the SMS code, but its click reads the phone number from the
    // row above.
    smsButton_ = new QPushButton;
    smsButton_->setFlat(true);
    smsButton_->setCursor(Qt::PointingHandCursor);
    smsButton_->setFont(pixelFont(font(), 28));
    smsButton_->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#2288FC}QPushButton:disabled{color:#999999}"));
    connect(smsButton_, &QPushButton::clicked, this, [this] { onSmsClick(); });
    mobile_ = loginRow({.hint = QStringLiteral("手机号"), .icon = QStringLiteral("shoujihao_copy"), .maxLength = 11,
                        .digitsOnly = true, .keyboard = kit::KeyboardType::phone,
                        .onChanged = [this](const QString& t) { form_->setMobile(t); }});
    sms_ = loginRow({.hint = QStringLiteral("验证码"), .icon = QStringLiteral("yanzhengma"), .maxLength = 6,
                     .digitsOnly = true, .keyboard = kit::KeyboardType::number, .trailing = smsButton_,
                     .onChanged = [this](const QString& t) { form_->setSmsCodeInput(t); }});
    ph->addWidget(mobile_);
    ph->addWidget(sms_);
    col->addWidget(phoneBlock_);

    // The button, with the offline switch beside it on the account tab.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(ScreenAdapter::wi(24));
    loginButton_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton,
                                        {.text = QStringLiteral("登录"), .onPressed = [this] { sequence_->doLoginClick(); }},
                                        card);
    // The button takes the width that is left, so it fills the row when the offline switch beside
    // it is hidden on the phone tab.
    loginButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttonRow->addWidget(loginButton_, 1);
    offlineRow_ = new QWidget(card);
    auto* off = new QHBoxLayout(offlineRow_);
    off->setContentsMargins(0, 0, 0, 0);
    // The words are the switch's too, as "我已阅读并同意" is its box's: a
    // cashier taps "离线登录" as often as the small switch beside it.
    offlineText_ = new TapLabel(QStringLiteral("离线登录"), offlineRow_);
    offlineText_->setFont(pixelFont(font(), 26));
    // The words flip the form's current value, while the switch passes its own new state. Both go
    // through setOffline(), so the stored mode and the form stay the same.
    connect(offlineText_, &TapLabel::tapped, this, [this] { setOffline(!form_->offLine); });
    offlineSwitch_ = new kit::ZeltoPosSwitch(false, [this](bool on) { setOffline(on); }, ScreenAdapter::w(73),
                                             ScreenAdapter::w(40), offlineRow_);
    off->addWidget(offlineText_);
    off->addWidget(offlineSwitch_);
    buttonRow->addWidget(offlineRow_);
    col->addLayout(buttonRow);

    // The privacy row.
    auto* privacy = new QHBoxLayout;
    privacy->setSpacing(ScreenAdapter::wi(8));
    const double boxSide = ScreenAdapter::w(30);
    // The value the box reports is ignored: the form flips its own flag and render() sets the box
    // from it. The words beside it do the same, so both ways of tapping stay in step.
    privacyBox_ = new kit::ZeltoCheckBox(new kit::ZeltoIconFont(kit::ZeltoIconNames::square, boxSide, QStringLiteral("#999999")),
                                         [this](bool) { form_->togglePrivacy(); },
                                         new kit::ZeltoIconFont(kit::ZeltoIconNames::squarecheck, boxSide, QStringLiteral("#2288FC")),
                                         false, true, boxSide, card);
    privacyBox_->setCursor(Qt::PointingHandCursor);
    privacyText_ = new TapLabel(QStringLiteral("我已阅读并同意"), card);
    connect(privacyText_, &TapLabel::tapped, this, [this] { form_->togglePrivacy(); });
    auto* links = new QLabel(card);
    links->setTextFormat(Qt::RichText);
    // The link targets are only keys for the handler below. QLabel does not open links itself
    // unless told to, and emits linkActivated instead.
    links->setText(QStringLiteral("<a href=\"service\" style=\"color:#2288FC;text-decoration:none\">《服务协议》</a>"
                                  "<span style=\"color:#666666\">与</span>"
                                  "<a href=\"privacy\" style=\"color:#2288FC;text-decoration:none\">《隐私条款》</a>"));
    connect(links, &QLabel::linkActivated, this, [this](const QString& link) {
        if (link == QLatin1String("service"))
            openAgreement(this, serviceAgreementUrl(), QStringLiteral("服务协议"));
        else
            openAgreement(this, privacyTermsUrl(), QStringLiteral("隐私政策"));
    });
    for (QWidget* w : std::initializer_list<QWidget*>{privacyText_, links})
        w->setFont(pixelFont(font(), 24));
    privacyText_->setStyleSheet(QStringLiteral("color:#666666"));
    privacy->addWidget(privacyBox_);
    privacy->addWidget(privacyText_);
    privacy->addWidget(links);
    privacy->addStretch(1);
    col->addLayout(privacy);

    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    version_ = new QLabel(this);
    version_->setAlignment(Qt::AlignCenter);
    version_->setFont(pixelFont(font(), 24));
    version_->setStyleSheet(QStringLiteral("color:#8A94A6"));
    version_->setContentsMargins(0, 0, 0, ScreenAdapter::wi(32));
    outer->addWidget(version_);
}

// Can be called at any time after build() and as often as needed, since everything is set from the
// current form and countdown values.
void LoginPage::render()
{
    const bool phone = form_->isPhoneSelect;
    accountBlock_->setVisible(!phone);
    phoneBlock_->setVisible(phone);
    offlineRow_->setVisible(form_->offlineSwitchShown());
    offlineSwitch_->setValue(form_->offLine);
    privacyBox_->setValue(form_->privacyCheck);
    loginButton_->setEnabled(form_->loginEnable);
    // A remembered password stays masked whatever the eye's flag says, so both conditions are
    // needed.
    pwd_->input()->setEchoMode(form_->obscureText || form_->pwdRemembered ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setVisible(form_->eyeShown());
    eyeClosed_->setVisible(form_->obscureText);
    eyeOpen_->setVisible(!form_->obscureText);
    const bool check = form_->checkCodeShown();
    // Must come before the picture is set, so that photoCode is current. Making a code emits
    // changed and so calls render() once more from inside; that inner call finds the code in place
    // and makes no other.
    if (check)
        form_->ensureCheckCode();
    checkRow_->setVisible(check);
    if (check) {
        checkPicture_->setCode(form_->photoCode);
        checkPicture_->update();
    }
    smsButton_->setText(countdown_->label());
    smsButton_->setEnabled(countdown_->enabled());
}

QLineEdit* LoginPage::companyEdit() const { return company_->input(); }
QLineEdit* LoginPage::userEdit() const { return user_->input(); }
QLineEdit* LoginPage::pwdEdit() const { return pwd_->input(); }
QLineEdit* LoginPage::checkCodeEdit() const { return checkEdit_->input(); }
QLineEdit* LoginPage::mobileEdit() const { return mobile_->input(); }
QLineEdit* LoginPage::smsEdit() const { return sms_->input(); }

std::vector<kit::FocusTextField*> LoginPage::inputRows() const
{
    // Includes the rows that are hidden at the moment, those of the account tab first.
    return {company_, user_, pwd_, checkEdit_, mobile_, sms_};
}

QCoro::Task<void> LoginPage::onSmsClick()
{
    if (core::StringUtil::isEmpty(form_->mobile)) {
        kit::ZeltoToast::showError(this, QStringLiteral("请输入手机号"));
        co_return;
    }
    // The page can be closed while the request is out. alive is tested first, so the countdown is
    // touched only when the page still exists, and it starts only when the code was really sent.
    const core::Alive alive(this);
    const bool sent = co_await loginServices().sendCode(this, form_->mobile);
    if (alive && sent)
        countdown_->start();
}

bool LoginPage::isShown() const
{
    const auto* nav = kit::Navigator::of(this);
    // A page that is not inside a navigator counts as shown.
    return nav ? nav->contains(this) : true;
}

void LoginPage::clearFocus()
{
    // Only an input inside this page loses the focus; one in another window keeps it.
    if (auto* w = QApplication::focusWidget(); w && isAncestorOf(w))
        w->clearFocus();
}

void LoginPage::showToast(const QString& message)
{
    kit::ZeltoToast::show(this, message);
}

void LoginPage::showCentreToast(const QString& message)
{
    kit::ZeltoToast::showMsg(this, message, kit::ToastGravity::CENTER);
}

QCoro::Task<void> LoginPage::showNoStoreDialog(QString text)
{
    kit::PosAlertOptions options;
    options.showCancel = false;
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, text, options);
}

QCoro::Task<void> LoginPage::showNotice(QString text)
{
    kit::PosAlertOptions options;
    options.showCancel = false;
    // Unlike the dialog above, this one does not close on a tap beside it, so the text has to be
    // acknowledged.
    options.dismissOnTouchOutside = false;
    co_await kit::ZeltoPosAlertDialog::showAlertDialog(this, text, options);
}

QCoro::Task<bool> LoginPage::openStoreSelector(std::vector<settings::StoreInfo> stores)
{
    // The callback and this coroutine share the flag, so it stays valid whichever of them ends
    // first. Closing the dialog without saving leaves it false.
    auto saved = std::make_shared<bool>(false);
    kit::ZeltoDialog dialog(this);
    dialog.child = new StoreSelector(std::move(stores), [saved] { *saved = true; });
    co_await dialog.show();
    co_return *saved;
}

QCoro::Task<std::optional<LoginCompany>> LoginPage::chooseCompany(std::vector<LoginCompany> companies)
{
    // Stays empty when the dialog is closed without a choice, and the caller gets no company.
    // CompanySelect fills it before it closes the dialog, so it is ready when the wait below ends.
    auto chosen = std::make_shared<std::optional<LoginCompany>>();
    kit::ZeltoDialog dialog(this);
    dialog.title = QStringLiteral("选择登录公司");
    dialog.child = new CompanySelect(std::move(companies), [chosen](const LoginCompany& c) { *chosen = c; });
    co_await dialog.show();
    co_return *chosen;
}

QCoro::Task<SyncAnswer> LoginPage::showSyncDialog(std::vector<SyncInfoType> kinds)
{
    co_return co_await openSyncDialog(this, std::move(kinds));
}

void LoginPage::backToLogin()
{
    backend::LoginUtil::loginOut(this);
}

void LoginPage::goHome()
{
    // The home page is built only when there is a navigator to take it; otherwise nothing happens.
    if (auto* nav = kit::Navigator::of(this))
        nav->pushReplacement(makeHomePage());
}

void LoginPage::handleBack()
{
    quitApplication();
}

void LoginPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets this event each time it is shown again. The flag keeps the notices and the
    // automatic login to the first time.
    if (started_)
        return;
    started_ = true;
    // The shopper sees no rows of the last sale while nobody is logged in.
    devices::display::SecondaryScreenPlugin::clear();
    QPointer<LoginPage> self(this);
    // A zero timer runs once control is back in the event loop, so dialogs do not open from inside
    // the show event. With the page as its context, the call is dropped if the page goes first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->afterFirstFrame();
    });
}

QCoro::Task<void> LoginPage::afterFirstFrame()
{
    const core::Alive alive(this);
    // A damaged preference file met at the start is told once, before a
    // saved login goes on and its sync dialog covers the screen.
    const QString damage = settings::SpCustomUtil::openDamageMessage(settings::SpCustomUtil::takeOpenDamage());
    if (!damage.isEmpty()) {
        // Waited for, so the steps below start only after the notice is closed. The page may have
        // been destroyed in the meantime, hence the check.
        co_await showNotice(damage);
        if (!alive)
            co_return;
    }
    // Not waited for: the offline offer or the automatic login below goes on while this dialog is
    // open.
    if (g_showPrivacyNotice)
        showPrivacyNotice();
    // Started without a network: offline work is offered first, as a loss of
    // the network would offer it, and a saved login waits for the answer.
    // "确定" turns the offline switch on (the saved account is in the fields
    // for the offline login); "取消" lets the saved login go on.
    if (backend::ConnectTool::takeUntoldNoNetwork()) {
        // The dialog tool is a shared instance that does not belong to the page, so its callbacks
        // hold a guarded pointer and do nothing once the page is gone.
        const QPointer<LoginPage> self(this);
        OfflineDialogTool::instance().showOfflineDialog(
            this,
            [self] {
                if (!self)
                    return;
                // Offline mode is switched off before the saved login starts, so the login does
                // not run with the offline switch on.
                self->setOffline(false);
                if (LoginSequence::canAutoLogin())
                    self->sequence_->autoLogin();
            },
            [self] {
                if (self)
                    self->setOffline(true);
            });
        // Leaves the automatic login to the callback. Without this return it would start at once,
        // behind the open question.
        co_return;
    }
    if (LoginSequence::canAutoLogin())
        sequence_->autoLogin();
}

void LoginPage::setOffline(bool on)
{
    // The stored mode changes first, because the form's signal redraws the page at once and
    // whoever reads the mode then should find the new value.
    backend::OfflineMode::setOffline(on);
    form_->setOffLine(on);
}

QCoro::Task<void> LoginPage::showPrivacyNotice()
{
    kit::ZeltoDialog dialog(this);
    dialog.child = new SafeTipWidget;
    // The dialog ignores taps beside it, so it can end only by its own content or by code that
    // closes it.
    dialog.dismissOnTouchOutside = false;
    co_await dialog.show();
}

void LoginPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The gradient runs from the top left to the bottom right corner and is worked out from the
    // current size on each paint, so it fits after a resize.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0xE8, 0xF1, 0xFE));
    g.setColorAt(1, QColor(0xF5, 0xF7, 0xFA));
    p.fillRect(rect(), g);
}

} // namespace login
