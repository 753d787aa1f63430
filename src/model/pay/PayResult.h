#pragma once

#include "core/Json.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/convert/JsonConvert.h"

#include <QString>
#include <optional>

namespace model {

// The trade result of the payment provider: 19 texts, each the empty text
// until read. Only "error_msg" is used (the failure text of a scan payment).
class PayResultDtoTradeResult {
public:
    QString resp_code, royalty, channel_flag, sign, result_code, third_order_id, nonce_str, pay_way, leshua_order_id,
        merchant_id, trade_type, cost_time, sign_type, amount, error_msg, sub_merchant_id, refund_amount, error_code,
        status;

    // Generated reader: each present value converted to text.
    static PayResultDtoTradeResult fromJson(const core::Json& map);
    core::Json toJson() const;
    // The text of a JSON object decoded and read; nullopt for an empty text.
    // Throws core::JsonReadError when the text is no JSON object.
    static std::optional<PayResultDtoTradeResult> fromText(const QString& text);
};

// The answer of the scan-payment status query.
class PayResultDtoEntity {
public:
    QString ordNo;
    long long ordMctId = 0;
    long long ordShopId = 0;
    core::Json ordCurrency;
    QString currencySign, pmtTag, pmtName, tradeNo;
    long long tradeAmount = 0;
    core::Json tradeQrcode, tradeAccount;
    std::optional<PayResultDtoTradeResult> tradeResult; // set by the status query, never read here
    core::Json tradePayTime;
    long long tradeDiscoutAmount = 0;
    QString status; // "1" paid, "4" failed or cancelled
    QString outNo;
    long long ordType = 0;
    QString ordName, addTime;
    core::Json tradeTime, remark;
    long long originalAmount = 0, discountAmount = 0, ignoreAmount = 0;
    core::Json originalOrdNo, tag;
    long long scrId = 0, shopNo = 0;

    // Generated reader: values converted where they can be, else defaults.
    static PayResultDtoEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

template <> struct JsonConvertName<PayResultDtoEntity> { static constexpr const char* value = "PayResultDtoEntity"; };
template <> struct JsonConvertName<PayResultDtoTradeResult> { static constexpr const char* value = "PayResultDtoTradeResult"; };

// The answer of a save with a scan payment (and of a member scan payment):
// status "1" paid, "4" cancelled by the customer, "9" waiting.
class PayResult {
public:
    std::optional<QString> status;
    std::optional<QString> outNo;
    std::optional<QString> message;
    std::optional<core::Json> data;
    std::optional<PayResultDtoTradeResult> tradeResult;
    std::optional<BillSaveResultDto> resultDTO;

    // Throws core::JsonReadError on a mistyped key ("tradeResult" must be the
    // text of a JSON object, "successed" a boolean).
    static PayResult fromJson(const core::Json& map);
};

// A movement of the cash drawer that goes with a bill.
class CashBoxPaymentRequestDto {
public:
    double amount = 0; // a floating-point number on the wire
    long long paymentType = 0; // 0 in, 1 out, 2 takings, 3 paid out on a return
    QString cashierId, etypeId, otypeId;

    // Null gives none; otherwise every key is required with its type.
    static std::optional<CashBoxPaymentRequestDto> fromMap(const core::Json& map);
    core::Json toJson() const;
};

} // namespace model
