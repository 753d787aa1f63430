#pragma once

#include "member/PromotionCredits.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QString>

namespace settings {
class StoreInfo;
class LoginUserModel;
} // namespace settings

// The pieces of the goods bill that goes with an exchange of goods or a
// combo: the head set on a new sale bill of the back end, the one line of a
// goods item, and what every out line carries. The bill tools that bind
// batches and serial numbers put them together (CreditsExchangeHooks).
namespace member {

// The exchange head: the store and the user, the member, source "积分兑换",
// the freight fields empty or "0", confirmed and processed. memo, date and
// storeManagerId are set when the exchange is sent.
void fillExchangeBillHead(model::GoodsBillDto& bill, const QString& vipId, const settings::StoreInfo& store,
                          const settings::LoginUserModel& user);

// The line of a goods item: one unit, its properties (ids that are empty or
// "0" left out), the store's warehouse, the unit rate (1 when it does not
// read as a number).
model::GoodsDetailDto exchangeGoodsLine(const PromotionCreditsDTO& item, const settings::StoreInfo& store);

// No money on an exchanged line, and its memo "促销：积分兑换".
void markExchangeLine(model::GoodsDetailDto& line);

} // namespace member
