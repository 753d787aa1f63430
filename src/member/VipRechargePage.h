#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "member/RechargePageState.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace member::recharge {

// "会员充值": the cashier enters an amount or picks a gear of the member's
// strategies, may change the gift goods and add a memo, and goes on to take
// the money (the member payment page). The customer display mirrors the
// amounts, the gears and the gifts while the page is open.
class VipRechargePage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    // Empty display calls stand for the till's customer display.
    explicit VipRechargePage(VipWithLevelAssertsRightsCardDTO vip, std::optional<RechargeDisplay> display = {},
                             QWidget* parent = nullptr);

    // Pushes the page for a member over `from`; completes when it closes.
    static QCoro::Task<void> open(QWidget* from, VipWithLevelAssertsRightsCardDTO vip);
    // The home menu's "会员充值": a member search that offers to register a
    // phone without a member, then the page (not for a member whose expired
    // mark is set).
    static QCoro::Task<void> openFromHome(QWidget* from);

    RechargePageState& state() { return *state_; }
    QLineEdit* amountField() const { return amount_; }
    QLineEdit* giftField() const { return gift_; }
    QListWidget* gearList() const { return gears_; }
    QPushButton* quickKey(bool gift, int index) const;

    // "确认充值": the checks, then the payment page; completes when it closed.
    QCoro::Task<void> confirm();
    // "更换赠品".
    QCoro::Task<void> changeGiftGoods();

protected:
    QString getActionBarTitle() override { return QStringLiteral("会员充值"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    void refresh();
    QCoro::Task<void> changeMember();
    QCoro::Task<void> editMemo();

    RechargePageState* state_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* balance_ = nullptr;
    QListWidget* gears_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* gift_ = nullptr;
    std::vector<QPushButton*> amountKeys_, giftKeys_;
    QLabel* goods_ = nullptr;
    QLabel* memo_ = nullptr;
    QPushButton* memoLink_ = nullptr;
    QLabel* due_ = nullptr;
    bool settling_ = false;
};

} // namespace member::recharge
