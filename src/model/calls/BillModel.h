#pragma once

#include "backend/RequestError.h"
#include "backend/ResponseModel.h"
#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/page/SmallRequests.h"
#include "model/pay/PayResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace model {

// The bill calls of the back end: validate, save (plain, with scan payment,
// with scan refund), pay a member order by scan, query a scan payment, the
// pay state and logical delete after a failed scan payment, delete a bill,
// count prints, load a bill, the member figures of a receipt, upload the
// bills kept offline and save a requisition or transfer.
//
// Each call goes through the request entry with the calling screen as
// context. Unless a call says otherwise the loading dialog shows and a
// failure is shown by the request entry and then handed on. Bodies are maps
// with their keys in the back end's order; a bill key alone is sent as bare
// text. A reply whose data has the wrong shape fails the call (kind Format).
// Offline nothing is sent (the person has been told): a call whose reply
// may lack data gives what it gives without data, the others fail with the
// offline refusal (RequestError::Kind::Offline).
class BillModel {
public:
    template <class T>
    using Result = backend::Result<T>;
    using Done = bool; // true once the call completed

    // The named extras of validaGoodsBill and saveGoodsBill.
    struct SaveExtras {
        std::optional<QStringList> cardDetailIds;
        std::optional<core::Decimal> giveScoreMoney;
        std::optional<QString> giveStoredValue;
        std::optional<core::Json> payInfo;
        std::optional<long long> printTimes;
        std::optional<long long> scoreDiscount;
        std::optional<QString> storedValue;
        std::optional<VipAssertsBillDtoBean> vipAssertsBillDtoBean;
    };
    struct ValidateExtras {
        std::optional<QString> storedValue;
        std::optional<QString> giveStoredValue;
        std::optional<VipAssertsBillDtoBean> vipAssertsBillDtoBean;
    };

    // Checks a sale before payment. Sets "sourceTag": "POS" in the caller's
    // bill map first. No data gives the empty save result.
    static QCoro::Task<Result<BillSaveResultDto>> validaGoodsBill(QObject* context, core::Json& billMap,
                                                                 const QStringList& cardDetailIds, const QString& payMoney,
                                                                 long long scoreDiscount, const std::optional<QString>& vipId,
                                                                 ValidateExtras extras = {});

    // Saves a bill; the mode picks plain save, scan payment or scan refund.
    // No automatic message: a failure reaches the caller, which reports it.
    // COMMON: the save result wrapped in a PayResult (the empty save result
    // without data). The scan modes need a data map, read as a PayResult; a
    // paid scan payment (not on a return) is spoken when openTTS is on.
    static QCoro::Task<Result<PayResult>> saveGoodsBill(QObject* context, GoodsBillDto bill, PaySaveBillEnum mode,
                                                        SaveExtras extras = {});

    // Pays a member order by scan; the payment map goes unchanged. The data
    // map, or none without data.
    static QCoro::Task<Result<std::optional<core::Json>>> payOrder(QObject* context, core::Json payment);

    // The state of a scan payment that reported waiting. Needs a data map.
    // A paid answer is spoken when openTTS is on (also for a return), unless
    // the caller speaks it itself once it takes the answer (`speakPaid`
    // false: a wait the cashier may leave before the answer comes).
    // Quiet: no loading dialog and no message of a failure (the caller shows
    // its own waiting dialog and asks again).
    static QCoro::Task<Result<PayResultDtoEntity>> queryPayStatus(QObject* context, QString outNo, QString paywayId,
                                                                  core::Json billMap, bool quiet = false,
                                                                  bool speakPaid = true);
    // Speaks a paid scan payment of the bill `billMap` (as queryPayStatus
    // does for a paid answer) when openTTS is on; a bill that cannot be read
    // is not spoken about.
    static void speakPaidScan(const core::Json& billMap);

    // Posts the bill's JSON form after the cashier confirmed the money.
    // Offline nothing is posted and the call fails with the offline refusal.
    static QCoro::Task<Result<Done>> updateBillPayState(QObject* context, GoodsBillDto bill);

    // Gives up a bill whose scan payment failed.
    static QCoro::Task<Result<Done>> logicalDeleteBill(QObject* context, QString vchcode);

    // The empty response without data.
    static QCoro::Task<Result<OperationBillResponse>> deleteBill(QObject* context, DeleteBillRequest request);

    // Without a bill key, or offline, nothing is sent and the result is
    // none. No loading dialog.
    static QCoro::Task<Result<std::optional<backend::ResponseModel>>> writeBatchPrintCount(
        QObject* context, std::optional<QString> vchcode, QString vchtype, long long printTimes);

    // Loads a bill; an empty key asks for a new one. Never fails: every
    // failure gives none. An empty kind asks nothing and gives a new bill.
    // Envelope codes "202" and "500" show their own message.
    static QCoro::Task<std::optional<GoodsBillDto>> getGoodsBill(QObject* context, QString vchcode, QString vchtype,
                                                                 QString businessType, long long customType = 0);

    // Whether the back end holds a bill: the bill, or none when it answered
    // without one (refusal code 500 or no data). None is no proof that the
    // bill is absent: the back end refuses a busy look-up with the same 500.
    // Any other failure (no answer, offline, another company's bill) is
    // handed on. Quiet: no loading dialog, no message.
    static QCoro::Task<Result<std::optional<GoodsBillDto>>> findGoodsBill(QObject* context, QString vchcode,
                                                                        QString vchtype, QString businessType);

    // The member's stored value printed on the receipt; 0 without data or key.
    static QCoro::Task<Result<core::Decimal>> getVipBillStoreByVchcode(QObject* context, QString vchcode);

    // The member figures of a bill; an empty map without data.
    static QCoro::Task<Result<core::Json>> getBillVipScoreInfo(QObject* context, QString vchcode,
                                                               std::optional<QString> vipId);

    // Uploads the bills kept offline; the keys of the bills the back end took.
    static QCoro::Task<Result<QStringList>> saveGoodsBillList(QObject* context, core::Json bills);

    // Saves a requisition or transfer bill as it is.
    static QCoro::Task<Result<BillSaveResultDto>> jxcSaveGoodsBill(QObject* context, GoodsBillDto bill);

    // The texts of the two getGoodsBill messages.
    static constexpr const char* kNoRightMessage = "没有权限访问";
    static constexpr const char* kNoBillMessage = "未获取到单据信息";

    // The message a call fails with when the reply's data has the wrong shape.
    static constexpr const char* kBadDataMessage = "返回数据格式错误";

    // The spoken confirmation of a paid scan payment: the first payment of
    // payway type 2 ("扫码支付成功收款" + amount + "元"); none without one.
    static std::optional<QString> scanPaySpeech(const GoodsBillDto& bill);
};

} // namespace model
