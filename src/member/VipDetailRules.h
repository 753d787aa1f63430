#pragma once

#include "member/VipRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the member detail page shows and which of its bar's actions it
// offers, worked out from the member record without a window.
namespace member {

struct VipDetailView {
    QString name, phone;
    std::optional<QString> levelName; // the badge; none without a level
    QString storedValue;              // "¥100.0" (U+00A5)
    QString score, growthValue;
    QString sex, birthday;
    QString memberType;               // "付费会员" / "免费会员"
    std::optional<QString> validDate; // "会员到期时间" of a paid member
    QString email;
    std::vector<VipTag> tags;
    QString rightsCards; // card names joined by "、"
    QStringList coupons;
    bool hasConsume = false;
    QString averageSpend, totalSpend, payCount, lastPay; // "￥66.67" (U+FFE5)
    bool expired = false;

    static VipDetailView of(const std::optional<VipWithLevelAssertsRightsCardDTO>& record,
                            const QDateTime& now = QDateTime::currentDateTime());
};

// "￥" and the average spend: the total written with two decimals, divided
// exactly by the count (an endless quotient cut to 8 places), rounded to two
// places half away from zero; 0.00 without purchases.
QString averageSpendText(const std::optional<core::Decimal>& total, const std::optional<long long>& count);

enum class VipDetailAction { RenewOrUpgrade, Recharge, Exchange, Score, GiveRightsCards, GiveCoupons, Edit };

struct VipDetailButton {
    VipDetailAction action;
    QString text;
    bool enabled = true; // a disabled button is grey and takes no taps
    bool wide = false;   // the two give buttons
};

// The employee's rights the bar reads.
struct VipDetailRights {
    bool giveScore = false;       // "积分调整"
    bool bindRightsCard = false;  // "发放权益卡"
    bool giveCoupons = false;     // "发放优惠券"
    bool edit = false;            // "编辑"
};

// The bar's buttons from the left ("编辑" last, at the right end); buttons
// that are not shown are left out.
std::vector<VipDetailButton> vipDetailButtons(const std::optional<VipWithLevelAssertsRightsCardDTO>& record,
                                              const VipDetailRights& rights,
                                              const QDateTime& now = QDateTime::currentDateTime());

// Whether a tap on an enabled button does something for this record: most
// need a member id; recharge needs a loaded record; the points exchange
// also a member that is not expired.
bool vipDetailActionRuns(VipDetailAction action, const std::optional<VipWithLevelAssertsRightsCardDTO>& record,
                         const QDateTime& now = QDateTime::currentDateTime());

} // namespace member
