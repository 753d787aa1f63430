#pragma once

#include "member/MemberPaymentOpener.h"
#include "member/RechargeStrategy.h"
#include "devices/receipt/RechargeSlip.h"
#include "member/VipRecord.h"
#include "model/bill/PaymentDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "settings/StoreInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// The money side of one stored-value recharge, without widgets: the amounts
// the settlement shows, the gift goods bill, the recharge request and what
// follows a recorded recharge (stock, the member event, the slip). The money
// itself is taken by the member payment page (memberPaymentOpener), which
// calls commit() once the money is in.
namespace member::recharge {

// The recharge slip's texts as a record of payments in flight keeps them
// (MemberPost::receipt), and read back; none when `json` holds no slip.
core::Json slipJson(const devices::RechargeSlipTexts& texts);
std::optional<devices::RechargeSlipTexts> slipOf(const core::Json& json);

// What the recharge page hands the settlement.
struct RechargeArgs {
    VipWithLevelAssertsRightsCardDTO vip;
    std::optional<Gear> gear;
    long long amount = 0; // whole currency units
    long long gift = 0;   // whole currency units
    QString memo;
    std::optional<std::vector<Detail>> giftGoods;
    std::optional<Detail> pointsDetail, cardDetail;
};

// What the member folder cannot reach itself (later folders fill it at
// start-up; while a hook is empty its step is skipped).
struct RechargeHooks {
    // A named event for the sale screens ("updateVip" after a recharge).
    std::function<void(const QString& event)> fireEvent;
    // The local stock gives out the gift goods lines.
    std::function<void(const std::vector<model::GoodsDetailDto>& outLines)> takeStock;
    // The set-password dialog for a member: the new digest, or none.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* from, QString vipId)> setPassword;
};
RechargeHooks& rechargeHooks();

// What a settlement needs of the till; tests put doubles in.
struct RechargeServices {
    std::function<QCoro::Task<std::optional<model::GoodsBillDto>>(QObject* context)> newGoodsBill;
    std::function<void(const QString&)> toast;
    std::function<void(const devices::RechargeSlipTexts& texts)> printSlip;
    std::function<bool()> printOn;
    std::function<QString()> now; // "yyyy-MM-dd HH:mm:ss"

    static RechargeServices fromTill(QWidget* page);
};

// One recharge being settled.
class RechargeSettlement : public QObject {
    Q_OBJECT
public:
    static constexpr int kMemoLimit = 200;

    RechargeSettlement(RechargeArgs args, RechargeServices services, QObject* parent = nullptr);

    const RechargeArgs& args() const { return args_; }
    // The left area's rows: "充值金额", "赠送金额", "共计储值", "充值后余额"
    // (the member's balance added exactly), each "￥" and the amount.
    struct Row {
        QString label, value;
    };
    std::vector<Row> rows() const;
    core::Decimal balanceBefore() const;
    core::Decimal balanceAfter() const;

    // "顾客[<phone>]的会员卡在[<store>]充值<amount>元".
    static QString summary(const QString& phone, const QString& storeName, long long amount);
    // The first 200 characters.
    static QString cutMemo(const QString& memo);

    // Whether a password must be set before the money is taken: the store
    // asks for the member payment password and the member's is "" (a
    // member without the key is not asked).
    static bool needsPassword(const std::optional<settings::StoreInfo>& store, const VipWithLevelAssertsRightsCardDTO& vip);
    void setPassword(const QString& digest);
    // Before the money is taken: while a password is needed, the set-password
    // dialog (rechargeHooks().setPassword); false when closed without one.
    QCoro::Task<bool> checkPassword(QWidget* page);

    // The gift goods bill (none without gift goods; "获取单据失败" when the
    // back end gives no bill). Kept once obtained.
    QCoro::Task<void> prepareGiftBill(std::optional<settings::StoreEtype> salesman);
    const std::optional<model::GoodsBillDto>& giftBill() const { return bill_; }
    // Fills a new bill for the gift goods: the store, the user, the member
    // and one gift line per goods detail.
    static void fillGiftBill(model::GoodsBillDto& bill, const RechargeArgs& args,
                             const std::optional<settings::StoreInfo>& store,
                             const std::optional<settings::StoreEtype>& salesman);

    // The recharge request, its keys in the back end's order. Payments are
    // the lines with an amount above 0.
    core::Json body(const std::vector<model::PaymentDto>& payments, const std::optional<settings::StoreEtype>& salesman,
                    const QString& memo) const;

    // What the money pays for: the recharge request with the gift goods
    // bill (obtained first when it is not held yet) carrying the salesman,
    // the memo, the summary and the date.
    QCoro::Task<MemberPost> post(std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                                 QString memo);
    // What follows a recorded recharge: "充值成功", the gift stock taken,
    // "updateVip", the slip when printing is on. Nothing for a recharge an
    // earlier page took (`answer.earlier`): its record saw to all that.
    QCoro::Task<void> posted(MemberPostAnswer answer);
    // The slip of the recharge paid with `lines`.
    devices::RechargeSlipTexts slipTexts(const std::vector<model::PaymentDto>& lines) const;
    // The whole save as the payment page runs it once the money is in: posts
    // the recharge (once: a post whose answer was lost is looked for first),
    // then what follows a recorded one, and answers true. A refusal (and
    // offline) answers false with its message shown: never "充值成功".
    QCoro::Task<bool> commit(std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                             QString memo);

    // The payment page's request for this recharge.
    MemberPaymentRequest paymentRequest();

    static inline const QString billFailed = QStringLiteral("获取单据失败");

private:
    RechargeArgs args_;
    RechargeServices services_;
    std::optional<model::GoodsBillDto> bill_;
    std::vector<model::PaymentDto> lastLines_;
    PostOnce once_;
};

} // namespace member::recharge
