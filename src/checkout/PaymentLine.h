#pragma once

#include "core/Decimal.h"
#include "settings/StoreInfo.h"

#include <QString>
#include <optional>
#include <vector>

namespace checkout {

// The kinds of payment way, by StorePayway::paywayType.
enum class PaywayKind : int {
    Cash = 0,
    Bank = 1,       // bank card and the other plain accounts
    Aggregated = 2, // aggregated scan-to-pay
    StoredValue = 3,
    Account = 4,    // a further account kind
};

// One payment line: a payment way of the store and what the customer pays on
// it. The checkout and the member payment pages own the list; the payment
// panel edits it and hands it back after each change.
class AtypeInfoBean {
public:
    AtypeInfoBean() = default;
    AtypeInfoBean(settings::StorePayway way, core::Decimal due)
        : storePayway(std::move(way)), total(std::move(due)) {}

    settings::StorePayway storePayway;
    // The amount due on this way; for stored value the whole amount asked of it.
    core::Decimal total{0};
    // The amount that counts as received: total, except that a stored-value
    // line counts no more than the member's balance.
    core::Decimal realTotal{0};
    // The most this way may take when above zero (what is left to refund on it).
    core::Decimal limitTotal{0};
    bool isSelected = false;
    bool isEditable = false;
    // The trade number of an outside scan payment made for this line.
    std::optional<QString> outNo;

    int paywayType() const { return static_cast<int>(storePayway.paywayType.value_or(-1)); }
    bool isKind(PaywayKind kind) const { return paywayType() == static_cast<int>(kind); }
    QString paywayId() const { return storePayway.paywayId.value_or(QString()); }
    QString paywayName() const { return storePayway.paywayName.value_or(QString()); }
    QString atypeId() const { return storePayway.atypeId.value_or(QString()); }
    // An empty way, without an id, stands for a missing line.
    bool hasWay() const { return storePayway.id.has_value() && !storePayway.id->isEmpty(); }
};

using PaymentLines = std::vector<AtypeInfoBean>;

// What the payment panel reports after every change: the owner takes over
// these four fields and recomputes what was received and the change.
struct PaymentEditChange {
    PaymentLines paymentList;
    bool isPrint = false;
    bool isCombiPay = false;
    settings::StoreEtype etype;
};

} // namespace checkout
