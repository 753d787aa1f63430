/*
 * Asks a member for proof before stored value is used, through a password dialog and an SMS code
 * dialog. Typed text flows from the fields into StorePayRules, which decides whether it may be
 * sent; doSubmit then sends its digest through StorePasswordModel and closes with a result whose
 * type tells the caller what happened. A reset first waits for the SMS dialog and then switches
 * the same password dialog to its new mode. The SMS dialogs share a single SmsCountdown, so
 * closing and reopening one does not shorten the wait. Coroutines that touch their dialog after
 * waiting check first that it still exists.
 */
#include "checkout/StoredValueCheck.h"

#include "backend/EncryptionTool.h"
#include "backend/HttpUtil.h"
#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/CodeBox.h"
#include "model/calls/BillModelOther.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace checkout {

namespace {

// Both password calls send this same body. The second argument must already be the digest; nothing
// is hashed here.
core::Json passwordBody(const QString& vipCardId, const QString& digest)
{
    core::Json body = core::Json::object();
    body["vipCardId"] = vipCardId.toStdString();
    body["password"] = digest.toStdString();
    return body;
}

// At most six digits and nothing else; an edit that breaks it is refused.
void sixDigitsOnly(QLineEdit* field)
{
    // Zero to six digits are all acceptable, so a half-typed entry can be edited. It also means
    // Return is still signalled for a short entry, since QLineEdit holds that signal back only
    // while its validator is unsatisfied; the exact length is tested later by isValidPwd.
    static const QRegularExpression pattern(QStringLiteral("^\\d{0,6}$"));
    field->setValidator(new QRegularExpressionValidator(pattern, field));
}

// The button takes no focus, so a tap on it leaves the keyboard with the field being typed in.
QPushButton* checkButton(const QString& text, bool filled, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setMinimumSize(140, 50);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;font-size:20px;}")
                                 : QStringLiteral("QPushButton{background:white;color:#999999;border:1px solid #CCCCCC;border-radius:4px;font-size:20px;}"));
    return button;
}

QLineEdit* boxField(const QString& hint, bool hidden, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    kit::declareCodes(field, kit::ScannedCode::typed);
    field->setFixedHeight(50);
    field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #CCCCCC;border-radius:4px;font-size:20px;padding:0 8px;}"));
    if (hidden)
        field->setEchoMode(QLineEdit::Password);
    sixDigitsOnly(field);
    return field;
}

// Changes the first label found under the title area. It is needed because a reset changes the
// mode, and so the title, while the dialog is already open.
void setDialogTitle(QWidget* titleArea, const QString& text)
{
    if (!titleArea)
        return;
    if (auto* label = titleArea->findChild<QLabel*>())
        label->setText(text);
}

} // namespace

// ---- the back end

QCoro::Task<backend::Result<bool>> StorePasswordModel::validVipPassword(QObject* context, QString vipCardId,
                                                                       QString digest)
{
    // A failed request is passed on as an error. A reply whose data is missing or not a boolean
    // counts as a successful call with the answer false, which doSubmit shows as a wrong password.
    const QString path = QStringLiteral("shopsale/baseInfo/validVipPassword");
    auto r = co_await backend::HttpUtil::request(context, path, backend::NetMethod::POST, passwordBody(vipCardId, digest));
    if (!r)
        co_return r.error();
    const core::Json* data = r->dataOrNull();
    co_return data && data->is_boolean() && data->get<bool>();
}

QCoro::Task<backend::Result<QString>> StorePasswordModel::updateVipPassword(QObject* context, QString vipCardId,
                                                                           QString digest)
{
    const QString path = QStringLiteral("shopsale/baseInfo/updateVipPassword");
    auto r = co_await backend::HttpUtil::request(context, path, backend::NetMethod::POST, passwordBody(vipCardId, digest));
    if (!r)
        co_return r.error();
    // The request got through but the back end refused it. Turning that into an error gives the
    // caller one failure path and keeps a refused password from being taken as stored.
    if (!r->isSuccess()) {
        backend::RequestError e;
        e.kind = backend::RequestError::Kind::Other;
        e.message = r->message.value_or(QStringLiteral("支付密码设置失败"));
        co_return e;
    }
    // The message is optional: it stays empty when data has no text under that key, and doSubmit
    // then shows no toast.
    QString message;
    if (const core::Json* data = r->dataOrNull(); data && data->is_object())
        if (const core::Json* m = core::find(*data, "message"); m && m->is_string())
            message = core::qstr(m->get<std::string>());
    co_return message;
}

// ---- the SMS check

QString smsReplyText(const QString& reply)
{
    // Result "0" and Message "ok" give "0 ok". Both elements are needed; with only one the reply
    // is returned unchanged. Reading goes on to the end even after both are found, so a reply that
    // breaks off later is also returned as it came, as is plain text that is no XML.
    QXmlStreamReader xml(reply);
    std::optional<QString> result, message;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Result") && !result)
            result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("Message") && !message)
            message = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    if (!xml.hasError() && result && message)
        return *result + u' ' + *message;
    return reply;
}

QString makeSmsCode()
{
    // Built as text, digit by digit, so leading zeros survive: "004217" keeps its six characters
    // and is compared as a string in submit.
    QString code;
    for (int i = 0; i < 6; ++i)
        code += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return code;
}

SmsCountdown& SmsCountdown::instance()
{
    // Created on first use and never deleted, so it outlives every dialog connected to it and is
    // not torn down among the static objects at exit.
    static SmsCountdown* one = new SmsCountdown;
    return *one;
}

SmsCountdown::SmsCountdown()
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SmsCountdown::tick);
}

// While a count runs the seconds left follow the text, for example 重获验证码59.
QString SmsCountdown::buttonText() const
{
    return countdown_ == 0 ? QStringLiteral("获取验证码") : QStringLiteral("重获验证码") + QString::number(countdown_);
}

void SmsCountdown::start()
{
    // The count is set before the timer first fires, so maySend is false at once. The first tick,
    // a second later, brings 60 to 59, and the sixtieth brings it to 0.
    timeChange(kSeconds);
    timer_.start();
}

void SmsCountdown::resume()
{
    // At zero there is nothing to count, so the timer stays as it is. If it is already running,
    // start() begins the current second anew but leaves the count alone.
    if (countdown_ != 0)
        timer_.start();
}

void SmsCountdown::tick()
{
    // At 1 the timer stops and the count becomes 0, which frees the send button. The lower bound
    // keeps a stray call at 0 from going negative.
    const int n = countdown_;
    if (n <= 1)
        timer_.stop();
    timeChange(std::max(n - 1, 0));
}

void SmsCountdown::reset()
{
    timer_.stop();
    timeChange(0);
}

// Once constructed, countdown_ is written only here, so no change can miss the signal that redraws
// the send button.
void SmsCountdown::timeChange(int n)
{
    countdown_ = n;
    emit changed();
}

SMSDialog::SMSDialog(QString phone, std::optional<QString> title, QWidget* parent)
    : BaseCommonDialog(parent)
    , sender([](QObject* context, QString p, QString code) { return model::BillModelOther::sendMsg(context, p, code); })
    , phone_(std::move(phone))
    , title_(title.value_or(QStringLiteral("重置支付密码")))
{
    // The countdown outlives the dialog; with this dialog as receiver, Qt drops the connection
    // when it is destroyed.
    connect(&SmsCountdown::instance(), &SmsCountdown::changed, this, &SMSDialog::refreshSend);
    SmsCountdown::instance().resume();
}

QCoro::Task<bool> SMSDialog::showSMSDialog(const QWidget* context, QString phone, std::optional<QString> title)
{
    auto* dialog = new SMSDialog(std::move(phone), std::move(title));
    // A dialog closed without a value gives an invalid QVariant, which counts as not passed.
    const QVariant result = co_await dialog->show(context);
    co_return result.isValid() && result.toBool();
}

QWidget* SMSDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 16, 32, 16);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->addWidget(new QLabel(QStringLiteral("会员手机号："), content));
    auto* phone = new QLabel(phone_, content);
    phone->setStyleSheet(QStringLiteral("background:#F5F5F5;color:#999999;padding:8px;"));
    phoneRow->addWidget(phone, 1);
    column->addLayout(phoneRow);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("短信验证码："), content));
    codeField_ = boxField(QString(), false, content);
    codeField_->setObjectName(QStringLiteral("smsCodeField"));
    codeField_->setFixedWidth(150);
    codeRow->addWidget(codeField_);
    send_ = new QPushButton(content);
    send_->setObjectName(QStringLiteral("smsSend"));
    send_->setFlat(true);
    send_->setFocusPolicy(Qt::NoFocus);
    // The returned task is dropped, but a QCoro task starts at once and runs on without its
    // handle. That is why doSendSMS must check that the dialog is still there.
    connect(send_, &QPushButton::clicked, this, [this] { doSendSMS(); });
    codeRow->addWidget(send_);
    codeRow->addStretch(1);
    column->addLayout(codeRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* confirm = checkButton(QStringLiteral("确定"), true, content);
    auto* cancel = checkButton(QStringLiteral("取消"), false, content);
    connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(false); });
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    confirm_ = confirm;
    cancel_ = cancel;
    column->addLayout(buttons);
    // A count may still be running from an earlier dialog, so the button takes its text and colour
    // from the countdown right away.
    refreshSend();
    return content;
}

void SMSDialog::refreshSend()
{
    // The countdown is connected in the constructor, so a tick can arrive before buildContent has
    // created the button.
    if (!send_)
        return;
    const SmsCountdown& c = SmsCountdown::instance();
    send_->setText(c.buttonText());
    send_->setStyleSheet(c.maySend() ? QStringLiteral("color:#2869FD;font-size:18px;border:none;")
                                     : QStringLiteral("color:#999999;font-size:18px;border:none;"));
}

QCoro::Task<void> SMSDialog::doSendSMS()
{
    SmsCountdown& countdown = SmsCountdown::instance();
    if (!countdown.maySend())
        co_return;
    // Only the last code sent is accepted; the count starts at once so a
    // second tap sends nothing.
    sentCode_ = makeSmsCode();
    countdown.start();
    // The dialog can be closed and destroyed while the reply is awaited. This is taken before the
    // wait and tested before the dialog is used again.
    const core::Alive alive(this);
    const QString code = sentCode_;
    auto reply = co_await sender(this, phone_, code);
    if (!alive || !reply.ok())
        co_return;
    kit::ZeltoToast::showMsg(this, smsReplyText(reply.value()));
}

bool SMSDialog::submit()
{
    // The test for an empty sentCode_ matters: before a code is sent, an empty field would equal
    // the empty code and pass the check. A wrong code leaves the dialog open for another try.
    const QString typed = codeField_ ? codeField_->text() : QString();
    if (sentCode_.isEmpty() || typed != sentCode_) {
        kit::ZeltoToast::showMsg(this, kInvalid);
        return false;
    }
    closeDialog(true);
    return true;
}

// ---- the payment password

QString StorePayRules::title() const
{
    switch (mode) {
    case StorePayType::setPwd:
        return QStringLiteral("请设置储值支付密码");
    case StorePayType::validPwd:
        return QStringLiteral("请输入储值支付密码");
    case StorePayType::resetPwd:
        break;
    }
    return QStringLiteral("重置支付密码");
}

QString StorePayRules::hint() const
{
    return mode == StorePayType::resetPwd ? QStringLiteral("请输入6位新密码") : QStringLiteral("请输入6位支付密码");
}

// validPwd has no confirm field, so the entry is copied into second. Typing 123456 sets both,
// which lets invalidReason and doSubmit treat the modes alike: the entries match, and second is
// what gets hashed.
void StorePayRules::firstChanged(const QString& text)
{
    first = text;
    if (mode == StorePayType::validPwd)
        second = text;
}

bool StorePayRules::isValidPwd(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{6}$"));
    return pattern.match(text).hasMatch();
}

// The format of second is tested first. With 123456 and 12345 the reason is kInvalidPwd; with
// 123456 and 654321, or 12345 and 123456, it is kMismatch. Passing both tests means first is well
// formed too.
std::optional<QString> StorePayRules::invalidReason() const
{
    if (!isValidPwd(second))
        return kInvalidPwd;
    if (first != second)
        return kMismatch;
    return std::nullopt;
}

StorePayDialog::StorePayDialog(StorePayType mode, QString vipId, QString phone, QWidget* parent)
    : BaseCommonDialog(parent)
    , smsCheck([](const QWidget* context, QString p) { return SMSDialog::showSMSDialog(context, std::move(p)); })
    , rules_(mode)
    , vipId_(std::move(vipId))
    , phone_(std::move(phone))
{
}

QCoro::Task<std::optional<QString>> StorePayDialog::showStorePageSet(const QWidget* context, QString vipId)
{
    // Needs no phone number: only a reset uses one, and applyMode hides the reset link in this
    // mode.
    auto* dialog = new StorePayDialog(StorePayType::setPwd, std::move(vipId), QString());
    const QVariant result = co_await dialog->show(context);
    if (result.typeId() == QMetaType::QString)
        co_return result.toString();
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> StorePayDialog::showStorePageValid(const QWidget* context, QString vipId, QString phone)
{
    auto* dialog = new StorePayDialog(StorePayType::validPwd, std::move(vipId), std::move(phone));
    const QVariant result = co_await dialog->show(context);
    // The type has to be tested, not just the value. A reset closes the dialog with the digest
    // string, which toBool() could read as true although no password was checked for this payment.
    if (result.typeId() == QMetaType::Bool)
        co_return result.toBool();
    co_return std::nullopt;
}

QWidget* StorePayDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(48, 8, 48, 16);
    error_ = new QLabel(content);
    error_->setObjectName(QStringLiteral("storePayError"));
    error_->setStyleSheet(QStringLiteral("color:red;font-weight:bold;"));
    error_->hide();
    column->addWidget(error_);
    first_ = boxField(rules_.hint(), true, content);
    first_->setObjectName(QStringLiteral("storePayFirst"));
    // The password may come from a card reader: the box holds the keyboard
    // as the dialog opens.
    kit::CodeBox::mark(first_);
    // Submitting reads rules_, not the fields, so these textChanged connections are what carries
    // the typed text there.
    connect(first_, &QLineEdit::textChanged, this, [this](const QString& t) { rules_.firstChanged(t); });
    connect(first_, &QLineEdit::returnPressed, this, [this] {
        // The mode is looked up at each key press because a reset can turn a check into a
        // two-field entry while the dialog is open.
        if (rules_.hasConfirm())
            second_->setFocus();
        else
            doSubmit();
    });
    column->addWidget(first_);
    auto* link = new QPushButton(QStringLiteral("重置密码"), content);
    link->setObjectName(QStringLiteral("storePayReset"));
    link->setFlat(true);
    link->setFocusPolicy(Qt::NoFocus);
    link->setStyleSheet(QStringLiteral("color:#2869FD;font-weight:bold;border:none;text-align:left;"));
    connect(link, &QPushButton::clicked, this, [this] { resetPassword(); });
    reset_ = link;
    column->addWidget(link, 0, Qt::AlignLeft);
    second_ = boxField(QStringLiteral("请再次确认密码"), true, content);
    second_->setObjectName(QStringLiteral("storePaySecond"));
    connect(second_, &QLineEdit::textChanged, this, [this](const QString& t) { rules_.second = t; });
    connect(second_, &QLineEdit::returnPressed, this, [this] { doSubmit(); });
    column->addWidget(second_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = checkButton(QStringLiteral("取消"), false, content);
    auto* confirm = checkButton(QStringLiteral("确定"), true, content);
    connect(cancel, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(confirm, &QPushButton::clicked, this, [this] { doSubmit(); });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    confirm_ = confirm;
    column->addLayout(buttons);
    // Runs after the fields and the link exist, since it uses them without checking for null.
    applyMode();
    first_->setFocus();
    return content;
}

// Fits the widgets to the current mode: the reset link and the confirm field are never shown
// together. Call it after each change of rules_.mode, as nothing else updates them.
void StorePayDialog::applyMode()
{
    const bool confirmField = rules_.hasConfirm();
    reset_->setVisible(!confirmField);
    second_->setVisible(confirmField);
    first_->setPlaceholderText(rules_.hint());
    setDialogTitle(titleArea(), rules_.title());
}

void StorePayDialog::showError(const QString& text)
{
    error_->setText(text);
    error_->show();
}

QCoro::Task<void> StorePayDialog::doSubmit()
{
    // Return and the confirm button both lead here; while a request is under way a further press
    // is ignored.
    if (submitting_)
        co_return;
    if (const auto reason = rules_.invalidReason()) {
        // The entries keep their values until the cashier types again.
        const StorePayRules kept = rules_;
        showError(*reason);
        first_->clear();
        second_->clear();
        // clear() fires textChanged, which has just emptied the entries in rules_; the copy puts
        // them back. Pressing confirm on the blank fields therefore gives the same reason again.
        rules_ = kept;
        first_->setFocus();
        co_return;
    }
    submitting_ = true;
    const core::Alive alive(this);
    // invalidReason has found both entries equal, so hashing second covers every mode.
    const QString digest = backend::EncryptionTool::enCodeMD5(rules_.second);
    const QString id = vipId_;
    if (rules_.mode == StorePayType::validPwd) {
        auto right = co_await StorePasswordModel::validVipPassword(this, id, digest);
        if (!alive)
            co_return;
        // Written only after the alive check, because the member is gone if the dialog is. It is
        // cleared on failure as well, so the cashier can try again.
        submitting_ = false;
        if (!right.ok())
            co_return;
        if (right.value()) {
            closeDialog(true);
            co_return;
        }
        // Unlike the format check above, the entries are not restored: clearing the field empties
        // first and, through firstChanged, second.
        showError(StorePayRules::kWrongPwd);
        first_->clear();
        first_->setFocus();
        co_return;
    }
    // Reached for setting and for resetting; both store the new digest with the same call.
    auto stored = co_await StorePasswordModel::updateVipPassword(this, id, digest);
    if (!alive)
        co_return;
    submitting_ = false;
    if (!stored.ok()) {
        // Not stored: the dialog stays, and the checkout does not count it.
        if (!stored.error().reported)
            kit::ZeltoToast::showMsg(this, stored.error().message);
        co_return;
    }
    if (!stored.value().isEmpty())
        kit::ZeltoToast::showMsg(this, stored.value());
    // Closes with the digest as a string, which showStorePageSet returns to its caller.
    closeDialog(digest);
}

QCoro::Task<void> StorePayDialog::resetPassword()
{
    // Without a phone number there is nowhere to send a code, so the link does nothing.
    if (phone_.isEmpty())
        co_return;
    const core::Alive alive(this);
    const bool passed = co_await smsCheck(this, phone_);
    if (!alive || !passed)
        co_return;
    // The fresh rules start with empty entries, and the mode must be set before applyMode reads
    // it. vipId_ is kept, so the new password is stored for the same member.
    rules_ = StorePayRules(StorePayType::resetPwd);
    first_->clear();
    second_->clear();
    applyMode();
    first_->setFocus();
}

} // namespace checkout
