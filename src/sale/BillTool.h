#pragma once

#include "member/VipRecord.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "settings/StoreInfo.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace sale {

// A bill's identity and the fixed values the back end expects before a bill
// leaves the till (checkout, quick scan pay, held bill, return or exchange).
// None of these calls the back end.
class BillTool {
public:
    // A new bill code: the time in milliseconds since the epoch in decimal,
    // followed by random decimal digits up to 19 characters.
    static QString getVchcode();
    static QString getVchcode(qint64 nowMs);

    // A bill to start a sale from: no code, no lines, no header values. A
    // cleared bill is replaced by this, so the next sale never goes out under
    // the cleared bill's code and header.
    static model::GoodsBillDto newBill() { return model::GoodsBillDto(); }

    // Gives a bill without a code its code, its kind (on the bill and on every
    // line), the store, warehouse, partner, creator and login values and the
    // fixed defaults. A bill that has a code is left exactly as it is.
    // Without a stored store or login user nothing is written and false comes
    // back with the message in `error` (the submit must not go on).
    static bool setGoodsBill(model::GoodsBillDto& bill, model::BillType kind, QString* error = nullptr);

    // The submission defaults and the salesman ("0" and "" when it has none).
    static void setGoodsBillDefaultValue(model::GoodsBillDto& bill, const std::optional<settings::StoreEtype>& etype);

    // The memo: the cashier's note, then with a member "礼品券" for a gift
    // coupon and the points used as money; joined by ";".
    static QString buildMemo(const model::GoodsBillDto& bill,
                             const std::optional<member::VipWithLevelAssertsRightsCardDTO>& vip);

    // Stamps the bill date: the time in UTC as "yyyy-MM-ddTHH:mm:ss.SSS+00:00".
    static void setGoodsBillDate(model::GoodsBillDto& bill);
    static void setGoodsBillDate(model::GoodsBillDto& bill, const QDateTime& now);

    // The message when the store or login user is missing.
    static inline const QString missingStoreOrLogin = QStringLiteral("门店或登录信息缺失，请重新登录");
};

} // namespace sale
