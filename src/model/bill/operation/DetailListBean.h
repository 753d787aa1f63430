#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

// The goods line that caused the back end to refuse an operation on a bill
// (an entry of an error detail's "detailList"). Not the card right detail of
// the same name, which lives in the member card records.
namespace model::operation {

class DetailListBean {
public:
    std::optional<long long> availableSendStockQty;
    std::optional<long long> backQty;
    std::optional<QString> batchNo;
    std::optional<bool> batchenabled;
    std::optional<QString> costPrice;
    std::optional<QString> currencyPrice;
    std::optional<long long> detailQty;
    std::optional<QString> expireDate;
    std::optional<QString> fullbarcode;
    std::optional<QString> kfullname;
    std::optional<QString> ktypeId;
    std::optional<long long> line;
    std::optional<QString> message;
    std::optional<long long> minPrice;
    std::optional<QString> pfullname;
    std::optional<QString> priceShowFieldEnum;
    std::optional<QString> produceDate;
    std::optional<QString> prop1Name;
    std::optional<QString> prop2Name;
    std::optional<QString> propValues;
    std::optional<bool> propenabled;
    std::optional<long long> protectDays;
    std::optional<QString> ptypeId;
    std::optional<long long> ptypeQty;
    std::optional<QString> ptypeUserCode;
    std::optional<QString> ptypetype;
    std::optional<QString> qty;
    std::optional<long long> recPrice;
    std::optional<long long> serialQty;
    std::optional<long long> snenabled;
    std::optional<QString> standard;
    std::optional<QString> stockQty;
    std::optional<long long> unCompletedQty;

    // A JSON object, or null for a line with every field empty.
    static DetailListBean fromMap(const core::Json& map);
    // The 33 keys in wire order.
    core::Json toJson() const;
};

} // namespace model::operation
