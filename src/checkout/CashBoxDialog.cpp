#include "checkout/CashBoxDialog.h"

#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/icons/IconFont.h"
#include "kit/widgets/TapArea.h"
#include "model/calls/BillModelOther.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

CashBoxRequest cashBoxRequest(const QString& amountText, CashBoxMove move, const CashBoxOwner& owner)
{
    CashBoxRequest out;
    const core::Decimal amount = core::Decimal::parseOr0(amountText);
    if (!(amount > core::Decimal(0))) {
        out.refusal = CashBoxDialog::kNoAmount;
        return out;
    }
    if (!owner.complete())
        return out;
    model::CashBoxPaymentRequestDto r;
    r.amount = amount.toDouble();
    r.paymentType = static_cast<long long>(move);
    r.cashierId = owner.cashierId;
    r.etypeId = owner.etypeId;
    r.otypeId = owner.otypeId;
    out.record = r;
    return out;
}

CashBoxDialog::Services CashBoxDialog::Services::fromTill()
{
    Services s;
    s.upload = [](QObject* context, model::CashBoxPaymentRequestDto record) {
        return model::BillModelOther::uploadCashBoxPayment(context, record);
    };
    s.openDrawer = [](QObject* context) -> QCoro::Task<void> { co_await devices::PrintTool::openCashBox(context); };
    s.owner = [] { return CashBoxOwner::current(); };
    return s;
}

CashBoxDialog::CashBoxDialog(Services services, QWidget* parent) : BaseCommonDialog(parent), services_(std::move(services))
{
}

QCoro::Task<std::optional<core::Decimal>> CashBoxDialog::open(const QWidget* from)
{
    auto* dialog = new CashBoxDialog;
    const QVariant result = co_await dialog->show(from);
    if (result.typeId() == QMetaType::QString)
        co_return core::Decimal::parse(result.toString());
    co_return std::nullopt;
}

QWidget* CashBoxDialog::buildTitle()
{
    auto* row = new QWidget;
    row->setFixedHeight(60);
    auto* layout = new QHBoxLayout(row);
    layout->addStretch(1);
    auto* close = new kit::TapArea([this] { closeDialog(); });
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setFixedWidth(60);
    auto* closeRow = new QHBoxLayout(close);
    auto* icon = new kit::IconFont(QStringLiteral("close"), 24);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeRow->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(close);
    return row;
}

QWidget* CashBoxDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 24);
    auto* amountRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("金额"), content);
    label->setStyleSheet(QStringLiteral("font-size:20px;color:#333333;"));
    amountRow->addWidget(label);
    kit::ZeltoTextFieldOptions options;
    options.keyboardType = kit::KeyboardType::decimal;
    options.maxLength = 14;
    options.inputFormatters = {kit::DecimalScaleInputFormatter{2, true, -1}};
    field_ = new kit::ZeltoTextField(12, 22, options, content);
    field_->setObjectName(QStringLiteral("cashBoxAmount"));
    field_->setText(QStringLiteral("0"));
    amountRow->addWidget(field_, 1);
    column->addLayout(amountRow);
    keyboard_ = new kit::PriceKeyBoard(field_, {}, content);
    column->addWidget(keyboard_, 1);
    auto* buttons = new QHBoxLayout;
    const auto button = [content](const QString& text) {
        auto* b = new QPushButton(text, content);
        b->setMinimumHeight(56);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton{background:#2869FD;color:white;border:none;border-radius:4px;font-size:20px;}"));
        return b;
    };
    auto* change = button(QStringLiteral("换零"));
    auto* takeOut = button(QStringLiteral("取出"));
    auto* deposit = button(QStringLiteral("存入"));
    connect(change, &QPushButton::clicked, this, [this] { openDrawer(); });
    connect(takeOut, &QPushButton::clicked, this, [this] { requestSavePayment(CashBoxMove::TakeOut); });
    connect(deposit, &QPushButton::clicked, this, [this] { requestSavePayment(CashBoxMove::Deposit); });
    for (auto* b : {change, takeOut, deposit})
        buttons->addWidget(b, 1);
    change_ = change;
    takeOut_ = takeOut;
    deposit_ = deposit;
    column->addLayout(buttons);
    return content;
}

QCoro::Task<void> CashBoxDialog::openDrawer() { co_await services_.openDrawer(this); }

QCoro::Task<void> CashBoxDialog::requestSavePayment(CashBoxMove move)
{
    // One request at a time: a second press while the first is under way
    // must not book the money twice.
    if (sending_)
        co_return;
    const QString typed = field_->text();
    const CashBoxRequest request = cashBoxRequest(typed, move, services_.owner());
    if (!request.record) {
        if (!request.refusal.isEmpty())
            kit::ZeltoToast::show(this, request.refusal);
        co_return;
    }
    sending_ = true;
    const core::Alive alive(this);
    const model::CashBoxPaymentRequestDto record = *request.record;
    const bool booked = co_await services_.upload(this, record);
    if (!alive)
        co_return;
    sending_ = false;
    if (!booked)
        co_return;
    co_await services_.openDrawer(this);
    if (!alive)
        co_return;
    closeDialog(core::Decimal::parseOr0(typed).toQString());
}

} // namespace checkout
