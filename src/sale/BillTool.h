#pragma once

#include "backend/RequestError.h"
#include "member/VipRecord.h"
#include "model/enums/BillEnums.h"
#include "model/goods/PtypePriceDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "settings/StoreInfo.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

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

    // Puts `lines` into the bill: a sale or an exchange fills outDetail
    // (what leaves the store), every other kind inDetail.
    static void setGoodsDetails(model::GoodsBillDto& bill, model::BillType kind,
                                std::vector<model::GoodsDetailDto> lines);
    // Removes the line at `index`; a combo line takes its own lines with it.
    static void deleteGoods(std::size_t index, std::vector<model::GoodsDetailDto>& lines);
    // Folds or unfolds the combo at `index`: its lines follow its visibility.
    static void showComboRowDetail(std::size_t index, std::vector<model::GoodsDetailDto>& lines);
    // Whether a line may be edited in detail: not a combo's line, not a
    // promotion gift, not a gift given by a gift coupon.
    static bool checkPtypeDetailEnable(const model::GoodsDetailDto& line);
    // The lines of a combo in list order; nothing for a line that is no combo.
    static std::vector<model::GoodsDetailDto> getComboDetailsFromGoodsList(
        const std::vector<model::GoodsDetailDto>& lines, const model::GoodsDetailDto& line);
    // The scan-pay amount: the amount of the last aggregated scan payment
    // (payway type 2), else "0".
    static QString getPayTotal(const model::GoodsBillDto& bill);
    // A bill amount must stay below 1000000000: fewer than ten characters
    // before the point (a minus sign counts). False gives the message in
    // `message` for the screen's toast.
    static bool checkBillTotalIsTooLarge(const QString& amount, QString* message = nullptr);
    static inline const QString billTotalTooLarge = QStringLiteral("单据金额必须小于1000000000");

    // The message when the store or login user is missing.
    static inline const QString missingStoreOrLogin = QStringLiteral("门店或登录信息缺失，请重新登录");

    // Loads the store prices of the lines again (the local price table or
    // the back end; combo details are not asked for) and applies them. A
    // failed load leaves the lines as they were.
    static QCoro::Task<void> getPtypePrice(QObject* context, std::vector<model::GoodsDetailDto>& lines,
                                           bool calculateDiscount = true);
    // The same, saying how it went: true when every line got a price, false
    // when the answer had none for some line (those keep theirs), or the
    // failure of the request (the lines stay as they were).
    static QCoro::Task<backend::Result<bool>> loadPtypePrice(QObject* context,
                                                             std::vector<model::GoodsDetailDto>& lines,
                                                             bool calculateDiscount = true);
    // The price rows applied to every line of the same goods and unit (and
    // SKU, unless the row is the goods' one price): the store price when above
    // 0, else the retail price (a row with neither prices nothing); a quantity
    // of 0 or below becomes 1; the store's
    // member price as text. With `calculateDiscount` the line is recomputed as
    // if the price had been typed.
    // Gives back how many of the lines got a price.
    static std::size_t applyPtypePrices(std::vector<model::GoodsDetailDto>& lines,
                                        const std::vector<model::PtypePriceDto>& rows, bool calculateDiscount);
};

} // namespace sale
