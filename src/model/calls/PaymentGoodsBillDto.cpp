#include "model/calls/PaymentGoodsBillDto.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;

PaymentGoodsBillDto PaymentGoodsBillDto::fromJson(const Json& map)
{
    wire::requireObject(map, "payment ways");
    PaymentGoodsBillDto p;
    p.storePaywayList = wire::optList<settings::StorePayway>(map, "storePaywayList", [](const Json& w) {
                            wire::requireObject(w, "storePaywayList");
                            return settings::StorePayway::fromMap(w);
                        }).value_or(std::vector<settings::StorePayway>{});
    return p;
}

Json PaymentGoodsBillDto::toJson() const
{
    Json j = Json::object();
    j["storePaywayList"] = wire::list(storePaywayList);
    return j;
}

} // namespace model
