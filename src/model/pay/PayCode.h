#pragma once

#include <QString>

#include <optional>

namespace model {

// A customer's payment code as a scanner reads it from the customer's
// phone: digits only, of the length the wallets use (their codes run from
// 16 to 24 digits; the bounds leave room for other providers). The code the
// till sends is the part before the first line break, with full-width
// digits read as digits; anything else is no payment code and is never sent.
struct PayCode {
    static constexpr int kMinLength = 10;
    static constexpr int kMaxLength = 32;
    static inline const QString kRefused = QStringLiteral("付款码无效，请让顾客重新出示付款码");

    // The code to send, or none when `scanned` is no payment code.
    static std::optional<QString> read(const QString& scanned);
};

} // namespace model
