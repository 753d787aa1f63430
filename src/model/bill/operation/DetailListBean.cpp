#include "model/bill/operation/DetailListBean.h"

#include "model/json/Wire.h"

#define DETAIL_LIST_BEAN_FIELDS(F)                                                                                    \
    F(availableSendStockQty) F(backQty) F(batchNo) F(batchenabled) F(costPrice) F(currencyPrice) F(detailQty)          \
    F(expireDate) F(fullbarcode) F(kfullname) F(ktypeId) F(line) F(message) F(minPrice) F(pfullname)                   \
    F(priceShowFieldEnum) F(produceDate) F(prop1Name) F(prop2Name) F(propValues) F(propenabled) F(protectDays)          \
    F(ptypeId) F(ptypeQty) F(ptypeUserCode) F(ptypetype) F(qty) F(recPrice) F(serialQty) F(snenabled) F(standard)      \
    F(stockQty) F(unCompletedQty)

namespace model::operation {

DetailListBean DetailListBean::fromMap(const core::Json& map)
{
    DetailListBean rec_;
    if (map.is_null())
        return rec_;
    wire::requireObject(map, "detailList item");
    const core::Json& map_ = map;
    DETAIL_LIST_BEAN_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json DetailListBean::toJson() const
{
    core::Json json_ = core::Json::object();
    DETAIL_LIST_BEAN_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

} // namespace model::operation
