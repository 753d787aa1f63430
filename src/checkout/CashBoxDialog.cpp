/*
 * Runs the board for moving cash into or out of the drawer by hand. cashBoxRequest() turns the
 * typed text into a record or a refusal, and requestSavePayment() uploads the record, opens the
 * drawer and closes the board with the amount, which open() parses back into a decimal. The change
 * button only opens the drawer. Till access goes through the Services functions, so a dialog can
 * be given other ones.
 */
#include "checkout/CashBoxDialog.h"

#include "core/Alive.h"
#include "devices/PrintTool.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "kit/fields/ZeltoTextField.h"
#include "model/calls/BillModelOther.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

CashBoxRequest cashBoxRequest(const QString& amountText, CashBoxMove move, const CashBoxOwner& owner)
{
    CashBoxRequest out;
    const core::Decimal amount = core::Decimal::parseOr0(amountText);
    // Zero and negative amounts are refused before the ids are looked at.
    if (!(amount > core::Decimal(0))) {
        out.refusal = CashBoxDialog::kNoAmount;
        return out;
    }
    if (!owner.complete())
        return out;
    model::CashBoxPaymentRequestDto r;
    r.amount = amount.toDouble();
    // The enum's numeric value is what goes out as the payment type.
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

CashBoxDialog::CashBoxDialog(Services services, QWidget* parent) : AmountBoardFrame(parent), services_(std::move(services))
{
}

QCoro::Task<std::optional<core::Decimal>> CashBoxDialog::open(const QWidget* from)
{
    auto* dialog = new CashBoxDialog;
    const QVariant result = co_await dialog->show(from);
    // A booked amount comes back as a string, set at the end of requestSavePayment(); a result of
    // another type, such as that of a plain close, gives none.
    if (result.typeId() == QMetaType::QString)
        co_return core::Decimal::parse(result.toString());
    co_return std::nullopt;
}

QWidget* CashBoxDialog::buildTitle()
{
    auto* row = new QWidget;
    row->setFixedHeight(60);
    auto* layout = new QHBoxLayout(row);
    // The title has no text; the stretch pushes the close box to the right edge.
    layout->addStretch(1);
    layout->addWidget(buildCloseBox(60, 24));
    return row;
}

QWidget* CashBoxDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 0, 24, 24);
    kit::ZeltoTextFieldOptions options;
    options.keyboardType = kit::KeyboardType::decimal;
    options.maxLength = 14;
    options.inputFormatters = {kit::DecimalScaleInputFormatter{2, true, -1}};
    addAmountField(content, column, QStringLiteral("金额"), options, QStringLiteral("cashBoxAmount"));
    auto* buttons = new QHBoxLayout;
    auto* change = boardButton(QStringLiteral("换零"), true, content);
    auto* takeOut = boardButton(QStringLiteral("取出"), true, content);
    auto* deposit = boardButton(QStringLiteral("存入"), true, content);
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
    // Read once before the wait, so editing the field during the upload changes neither the record
    // nor the amount returned.
    const QString typed = field()->text();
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
    // The board may be destroyed while the upload is awaited, so its members are left alone until
    // this check; the same holds after the drawer opens.
    if (!alive)
        co_return;
    sending_ = false;
    // When nothing was booked the drawer is not opened and the board stays up with its text, ready
    // for another press.
    if (!booked)
        co_return;
    co_await services_.openDrawer(this);
    if (!alive)
        co_return;
    closeDialog(core::Decimal::parseOr0(typed).toQString());
}

} // namespace checkout
