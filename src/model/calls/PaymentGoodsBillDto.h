#pragma once

#include "core/Json.h"
#include "settings/StoreInfo.h"

#include <vector>

namespace model {

// The store's payment ways for a return or exchange bill.
class PaymentGoodsBillDto {
public:
    std::vector<settings::StorePayway> storePaywayList;

    // A map (null fails); "storePaywayList" missing gives an empty list.
    static PaymentGoodsBillDto fromJson(const core::Json& map);
    core::Json toJson() const;
};

} // namespace model
