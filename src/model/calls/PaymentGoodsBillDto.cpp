#include "model/calls/PaymentGoodsBillDto.h"

#include "model/json/FieldForms.h"

namespace model {

using core::Json;
using namespace fieldforms;

namespace {

const auto& paymentWayFields()
{
    using P = PaymentGoodsBillDto;
    // Every way must be an object; a missing list gives none.
    static const auto table = f::table(objectList<false>("storePaywayList", &P::storePaywayList));
    return table;
}

} // namespace

PaymentGoodsBillDto PaymentGoodsBillDto::fromJson(const Json& map)
{
    return f::readNew<PaymentGoodsBillDto>(paymentWayFields(), map, "payment ways");
}

Json PaymentGoodsBillDto::toJson() const { return f::write(paymentWayFields(), *this); }

} // namespace model
