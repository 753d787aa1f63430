#pragma once

#include "backend/RequestError.h"
#include "core/Json.h"
#include "member/PromotionCredits.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// The calls of the points exchange. Their paths are written with a leading
// "/" elsewhere; the till sends them with one slash after the "sale/" prefix
// (the simulator accepts either form).
namespace member {

class CreditsModel {
public:
    static constexpr const char* kListPath = "shopsale/promotion/getPromtionCredits";
    static constexpr const char* kExchangePath = "shopsale/promotion/exchangeCreditsGoods";

    // One page of 20 items for the till's store; nullopt without data
    // (offline as well).
    static QCoro::Task<backend::Result<std::optional<PromotionCreditsEntity>>> getPromotionCreditsList(
        QObject* context, int page, int sortType, std::optional<long long> lowest, std::optional<long long> highest);

    // The answer to one exchange that reached the back end.
    struct ExchangeReply {
        bool done = false; // code 200 and data that is not a refusal
        QString message;   // why not: data's message, else the envelope's
    };
    // Posts one exchange. Done only when the back end answered code 200 and
    // its data is not a refusal ({"code": "500", "message": …}). A failed
    // call (offline included: nothing was sent) is the error; either way
    // nothing was exchanged.
    static QCoro::Task<backend::Result<ExchangeReply>> exchangeCreditsGoods(QObject* context, core::Json request);
};

} // namespace member
