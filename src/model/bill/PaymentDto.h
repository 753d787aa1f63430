#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// One payment of a bill. The amounts travel as JSON strings and are kept as
// the texts that came; compute with currencyAtypeTotalValue().
class PaymentDto {
public:
    std::optional<QString> afullnameCation;
    std::optional<QString> atypeFullName;
    std::optional<QString> atypeId;
    std::optional<QString> atypeTotalCation;
    QString currencyAtypeTotal = QStringLiteral("0");
    // Set by the till only; reading never changes it.
    QString posCurrencyAtypeTotal = QStringLiteral("0");
    // Read from "outNo", else "payOutNo"; written under both.
    std::optional<QString> outNo;
    std::optional<QString> payOrderNo;
    std::optional<QString> paywayId;
    std::optional<long long> balanceType;
    std::optional<QString> paywayName;
    std::optional<QString> paywayFullname;
    std::optional<long long> paywayType;
    std::optional<QString> payType;
    std::optional<QString> product;
    std::optional<QString> content;
    std::optional<QString> accountDetailType;

    // A JSON object, or null for a payment with the defaults. A real number
    // under "currencyAtypeTotal" is kept as its shortest text (100.0 ->
    // "100.0"), a whole one as its digits.
    static PaymentDto fromMap(const core::Json& map);
    // The 18 keys in wire order.
    core::Json toJson() const;

    // The amounts as exact decimals (0 for a text that is no number).
    core::Decimal currencyAtypeTotalValue() const;
    core::Decimal posCurrencyAtypeTotalValue() const;
};

} // namespace model
