#pragma once

#include "core/Json.h"

#include <QString>

namespace model {

// One hint row shown under a goods line or a bill.
class PromotionHints {
public:
    QString promotionId;
    long long promotionType = 0;
    QString typeName;
    bool showDetail = false; // the row offers "查看详情"
    QString hints;

    // All five keys are required.
    static PromotionHints fromMap(const core::Json& map);
    // The five keys, "showDetail" last.
    core::Json toJson() const;
};

} // namespace model
