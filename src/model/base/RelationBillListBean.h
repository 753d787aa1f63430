#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// A bill related to one that an operation touched, as the back end names it
// when it refuses the operation.
class RelationBillListBean {
public:
    std::optional<QString> createType;
    std::optional<QString> createTypeName;
    std::optional<QString> date;
    std::optional<QString> deleErrorMsg;
    std::optional<QString> fields;
    std::optional<QString> modErrorMsg;
    std::optional<QString> number;
    std::optional<long long> postState;
    std::optional<long long> processType;
    std::optional<bool> showDetail;
    std::optional<long long> sourceId;
    std::optional<long long> status;
    std::optional<QString> vchcode;
    std::optional<long long> vchtype;
    std::optional<QString> vchtypeEnum;
    std::optional<QString> vchtypeName;

    // A JSON object, or null for a record with every field empty.
    static RelationBillListBean fromMap(const core::Json& map);
    // The 16 keys in wire order.
    core::Json toJson() const;
};

} // namespace model
