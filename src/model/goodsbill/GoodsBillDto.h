#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/AbstractBillDto.h"
#include "model/bill/FeeDto.h"
#include "model/bill/PaymentDto.h"
#include "model/bill/PreferentialDto.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goodsbill/PromotionGiftRecord.h"
#include "model/promotion/CouponGift.h"
#include "model/pay/PayResult.h"
#include "model/goods/PromotionHints.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// The bill the till rings up and saves: a sale, a return, an exchange or a
// goods transfer. The head plus the goods lines of both sides (inDetail comes
// into the store, outDetail leaves it), the bill-level preferential entries
// by kind, gift coupons and promotion records, fees, the payments an exchange
// takes back, and the cash-box movement that goes with the save.
class GoodsBillDto : public AbstractBillDto {
public:
    std::optional<QString> payState; // a BillPayState wire text
    QString couponMemo;
    bool lastSaleBackBill = false;
    core::Decimal preferentialTotal; // a JSON string on the wire
    std::optional<QString> payOutNo;
    std::vector<GoodsDetailDto> giftCouponListOld;
    std::vector<CouponGift> giftCouponList;
    std::optional<std::vector<PromotionGiftRecord>> promotionGiftRecord;
    PreferentialMap preferentialHelp;
    QString discountPreferential = QStringLiteral("0");
    core::Json currencyBuyerFreightFee; // any value
    std::optional<long long> currencyDepositTotal;
    std::optional<std::vector<FeeDto>> fee;
    std::vector<GoodsDetailDto> inDetail;
    std::optional<QString> kfullname2;
    std::optional<QString> ktypeId2;
    std::vector<GoodsDetailDto> outDetail;
    std::vector<PaymentDto> sourcePayment;
    std::optional<QString> paymentType;
    std::optional<long long> queryPostState;
    std::optional<core::Decimal> arTotal; // written as a real number
    std::optional<core::Decimal> apTotal; // written as a real number
    std::optional<std::vector<FeeDto>> complexFee;
    std::optional<QString> autoShareFreightfeeTotal;
    std::optional<QString> autoShareFeeTotal;
    std::optional<CashBoxPaymentRequestDto> cashBoxPayment;
    bool backScoreGrowth = false;
    std::optional<std::vector<PromotionHints>> promotionHints;
    core::Decimal currencyPtypePreferentialTotal;
    core::Decimal currencyGivePreferentialTotal;
    core::Decimal originalTotal;
    core::Decimal originalCurrencyGivePreferentialTotal;

    // Not on the wire: the lines of the main side as the back end gave them
    // (out-lines of a sale or an exchange, in-lines of a return), the in-lines
    // of an exchange, and the last preferential total for display.
    std::vector<GoodsDetailDto> loadedDetail;
    std::vector<GoodsDetailDto> loadedInDetail;
    core::Decimal preferentialTotalUI;

    // A bill from a reply or from the offline store. Throws
    // core::JsonReadError on a value of the wrong type, a null line, gift or
    // hint, or a "preferentialTotal" that is no number.
    static GoodsBillDto fromMap(const core::Json& map);
    // The head's keys, then the goods bill's; head keys written again keep
    // their place.
    core::Json toJson() const;

    // The preferential total shown for a loaded bill: over loadedDetail, the
    // preferential less the given preferential of every line that is not a
    // combo head (its detail lines carry the amounts). A return whose
    // inDetail is empty gives 0. Kept in preferentialTotalUI.
    core::Decimal getPreferentialTotalUI();
};

} // namespace model
