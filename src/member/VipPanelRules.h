#pragma once

#include "member/VipRecord.h"

#include <QColor>
#include <QString>
#include <optional>

// What the member panel of the bill pages shows and what a tap on it does,
// without widgets.
namespace member {

// The page that holds the panel.
enum class VipPanelHost {
    Sale,         // the normal and the weighed-goods sale pages
    BackOrChange, // the return and the exchange pages: the source bill's member
    Recharge,     // the recharge settlement: always a member, mark always orange
};

struct VipPanelView {
    static constexpr QRgb noMemberMark = 0xFFB3CFFC;
    static constexpr QRgb memberMark = 0xFFFFB207;

    bool hasMember = false;
    QColor mark;            // the circle behind the member icon
    QString placeholder;    // the text instead of the member's data
    QString name;           // "" when missing
    QString levelName;      // "" when missing
    QString balance;        // "¥" and the balance, at least one decimal place
    QString points;         // whole points, "0" when missing
    bool clearButton = false;
    bool giftBadge = false; // "新获得卡券"

    // The panel of `host` for a member or none; showGiftCoupon is the sale
    // page's flag (the bill has a member and gift coupons).
    static VipPanelView of(const std::optional<VipWithLevelAssertsRightsCardDTO>& vip, VipPanelHost host,
                           bool showGiftCoupon = false);

    // "¥" and the balance as the shortest text of its value with at least
    // one decimal place: 100 → "¥100.0", 12.5 → "¥12.5"; a record without
    // assets shows "¥0.0".
    static QString balanceText(const std::optional<VipAsserts>& asserts);
};

// What a tap on the member box (or the member hotkey) does.
enum class VipClickStep {
    OfflineRefusal, // the offline toast, nothing else
    Search,         // search a member and make it the bill's
    OpenDetail,     // open the member's detail page, then read the member again
    Nothing,
};

struct VipClickFacts {
    bool offline = false;
    VipPanelHost host = VipPanelHost::Sale;
    // The member on the bill: none, or its id ("" when it has none).
    std::optional<QString> memberId;
    bool mayView = false;        // the right membervipview
    bool detailPageOpens = false; // the detail opener is filled
};

VipClickStep vipClickStep(const VipClickFacts& facts);

} // namespace member
