/*
 * Sends the points exchange requests and turns their replies into values for the caller. Both
 * calls are coroutines that hold body and path in locals, wait for the answer and then read it;
 * nothing is kept between calls. The list leaves the reading to readReply, while the exchange
 * sorts its reply itself.
 */
#include "member/CreditsModel.h"

#include "backend/HttpUtil.h"
#include "model/json/ReadRecord.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

namespace member {

using backend::HttpUtil;
using backend::NetMethod;
using backend::Result;
using core::Json;


QCoro::Task<Result<std::optional<PromotionCreditsEntity>>> CreditsModel::getPromotionCreditsList(
    QObject* context, int page, int sortType, std::optional<long long> lowest, std::optional<long long> highest)
{
    using Page = std::optional<PromotionCreditsEntity>;
    const auto store = settings::SpTool::getStoreInfo();
    // Without store info the request still goes out, built with no otypeId.
    std::optional<Json> body = creditsListBody(page, sortType, lowest, highest, store ? store->otypeId : std::nullopt);
    const QString path = QString::fromLatin1(kListPath);
    auto sending = HttpUtil::request(context, path, NetMethod::POST, body);
    auto r = co_await sending;
    co_return model::readReply<Page>(
        r,
        [](const Json* data) -> Page {
            if (!data)
                return std::nullopt;
            return PromotionCreditsEntity::fromMap(*data);
        },
        model::Offline::AsEmpty);
}

QCoro::Task<Result<CreditsModel::ExchangeReply>> CreditsModel::exchangeCreditsGoods(QObject* context, Json request)
{
    const std::optional<Json> body = std::move(request);
    const QString path = QString::fromLatin1(kExchangePath);
    auto sending = HttpUtil::request(context, path, NetMethod::POST, body);
    auto r = co_await sending;
    if (!r)
        co_return r.error(); // offline too: nothing was exchanged
    if (!r.value().isSuccess())
        co_return ExchangeReply{false, r.value().message.value_or(QString())};
    // A success envelope can still carry a refusal in its data. Only the text "500" counts:
    // {"code": "500", "message": "x"} gives {false, "x"}, while the number 500, another code or
    // data that is no object ends as done. A message that is missing or not text becomes an empty
    // string.
    if (const Json* data = r.value().dataOrNull(); data && data->is_object()) {
        const auto code = data->find("code");
        if (code != data->end() && code->is_string() && code->get<std::string>() == "500") {
            const auto message = data->find("message");
            co_return ExchangeReply{false, message != data->end() && message->is_string()
                                               ? QString::fromStdString(message->get<std::string>())
                                               : QString()};
        }
    }
    co_return ExchangeReply{true, {}};
}

} // namespace member
