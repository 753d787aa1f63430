#pragma once

#include "checkout/AmountDialog.h"
#include "checkout/CashBox.h"
#include "core/Decimal.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace checkout {

// Money put into the cash drawer or taken out of it outside a sale.
enum class CashBoxMove : long long { Deposit = 0, TakeOut = 1 };

// The deposit or take-out of an amount typed as text: the record for the
// back end (the amount as typed; the call turns a take-out negative), or the
// reason there is none: "请输入金额" for no positive amount, an empty text
// (nothing is said) for a missing id.
struct CashBoxRequest {
    std::optional<model::CashBoxPaymentRequestDto> record;
    QString refusal;
};
CashBoxRequest cashBoxRequest(const QString& amountText, CashBoxMove move, const CashBoxOwner& owner);

// The cash box dialog of the home menu ("钱箱"): "换零" opens the drawer,
// "存入" and "取出" record the amount on the back end, open the drawer and
// close with the amount.
class CashBoxDialog : public AmountBoardFrame {
    Q_OBJECT
public:
    struct Services {
        std::function<QCoro::Task<bool>(QObject*, model::CashBoxPaymentRequestDto)> upload;
        std::function<QCoro::Task<void>(QObject*)> openDrawer;
        std::function<CashBoxOwner()> owner;
        static Services fromTill();
    };

    explicit CashBoxDialog(Services services = Services::fromTill(), QWidget* parent = nullptr);

    // Opens the dialog over `from`: the amount deposited or taken out, none
    // when it closed otherwise.
    static QCoro::Task<std::optional<core::Decimal>> open(const QWidget* from);

    // "换零", "存入", "取出".
    QCoro::Task<void> openDrawer();
    QCoro::Task<void> requestSavePayment(CashBoxMove move);

    QWidget* depositButton() const { return deposit_; }
    QWidget* takeOutButton() const { return takeOut_; }
    QWidget* changeButton() const { return change_; }

    static inline const QString kNoAmount = QStringLiteral("请输入金额");

protected:
    double dialogWidth() const override { return 720; }
    double dialogHeight() const override { return 724; }
    QWidget* buildTitle() override;
    QWidget* buildContent() override;

private:
    Services services_;
    QWidget* deposit_ = nullptr;
    QWidget* takeOut_ = nullptr;
    QWidget* change_ = nullptr;
    bool sending_ = false;
};

} // namespace checkout
