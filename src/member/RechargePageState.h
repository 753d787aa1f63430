#pragma once

#include "devices/display/DisplayRecords.h"
#include "member/RechargeSettlement.h"
#include "member/RechargeStrategy.h"
#include "member/VipRecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

// The recharge page without widgets: the amounts as typed, the member's
// strategies and the gears shown for the amount, the chosen gear with its
// gifts, the gift goods choice, the confirm checks, and what the customer
// display mirrors.
namespace member::recharge {

// The customer display's recharge view; tests record the calls.
struct RechargeDisplay {
    std::function<void()> show, hide;
    // Only the one named value changes; the others are none.
    std::function<void(std::optional<QString> amount, std::optional<QString> gift, std::optional<QString> giftGoods)>
        info;
    std::function<void(std::optional<long long> jumpTo, std::vector<devices::display::RechargeStrategyForWindows>)> list;

    static RechargeDisplay fromTill();
};

// One choice of the gift goods dialog.
struct GiftOption {
    QString gearId;
    bool isCurrent = false;
    std::vector<Detail> details;
};

class RechargePageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAmountChars = 7;

    RechargePageState(VipWithLevelAssertsRightsCardDTO vip, RechargeDisplay display, QObject* parent = nullptr);
    ~RechargePageState() override;

    // The edit rule of both amount fields: whole numbers of at most 7
    // characters, an emptied field "0", a leading "0" replaced.
    static QString editAmount(const QString& oldText, const QString& newText);
    // A whole number from a field's text; 0 when it is none.
    static long long wholeOf(const QString& text);

    const VipWithLevelAssertsRightsCardDTO& vip() const { return vip_; }
    const QString& amountText() const { return amountText_; }
    const QString& giftText() const { return giftText_; }
    long long amount() const { return wholeOf(amountText_); }
    long long gift() const { return wholeOf(giftText_); }
    QString memo;

    const std::vector<RechargeStrategy>& strategies() const { return strategies_; }
    const std::vector<Gear>& visible() const { return visible_.list; }
    long long jumpIndex() const { return visible_.jumpIndex; }
    const std::optional<Gear>& currentGear() const { return current_; }
    const std::optional<std::vector<Detail>>& giftGoods() const { return giftGoods_; }
    QString giftGoodsText() const { return formatGoodsName(giftGoods_.value_or(std::vector<Detail>{})); }
    // The gift field takes typing only while no gear is chosen.
    bool giftEditable() const { return !current_; }

    void setAmountText(const QString& text);
    void setGiftText(const QString& text);
    // A row tap: the chosen gear again clears it, another one is chosen.
    void tapGear(const Gear& gear);

    // The member's strategies for the till's store; clears the gear and sets
    // both amounts to "0" first. A failed load keeps the gears shown.
    QCoro::Task<void> loadStrategies();
    // Strategies that arrived (also for tests without the back end).
    void takeStrategies(std::vector<RechargeStrategy> strategies);

    // "更换会员": a member whose expired mark is set changes nothing.
    QCoro::Task<void> changeMember(VipWithLevelAssertsRightsCardDTO vip);

    // "更换赠品": the gears of the chosen gear's strategy up to its charge
    // total that give goods; none without a gear.
    std::vector<GiftOption> giftOptions() const;
    void chooseGiftOption(const GiftOption& option);

    // "确认充值": the refusal to show, or none when the settlement may open.
    std::optional<QString> confirmRefusal(const QDateTime& now = QDateTime::currentDateTime()) const;
    RechargeArgs settlementArgs() const;
    // After the settlement page closed: the member is loaded again and the
    // strategies too; a completed recharge also empties the memo.
    QCoro::Task<void> afterSettlement(bool recharged);

signals:
    void changed();

private:
    void onAmountChanged();
    void onGearChanged();
    void refreshVisible();
    void sendList(std::optional<long long> jump);

    VipWithLevelAssertsRightsCardDTO vip_;
    RechargeDisplay display_;
    QString amountText_ = QStringLiteral("0");
    QString giftText_ = QStringLiteral("0");
    std::vector<RechargeStrategy> strategies_;
    VisibleGears visible_;
    std::optional<Gear> current_;
    std::optional<std::vector<Detail>> giftGoods_;
    std::optional<QString> giftGoodsGearId_;
};

} // namespace member::recharge
