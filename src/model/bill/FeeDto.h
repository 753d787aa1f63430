#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// One account row of a fee; the amount is a text.
class AtypeFeeDTO {
public:
    std::optional<QString> atypeId;
    std::optional<QString> atypeTotal;
    std::optional<QString> afullname;

    // A JSON object, or null for a row with every field empty.
    static AtypeFeeDTO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A fee of a bill; the amounts are texts.
class FeeDto {
public:
    std::optional<QString> feeBtypeId;
    std::optional<QString> feeBtypeFullName;
    std::optional<QString> feeAccountId;
    std::optional<QString> feeAccountFullName;
    std::optional<QString> currencyFeeTotal;
    std::optional<QString> feeAtypeId;
    std::optional<QString> feeAtypeFullName;
    std::optional<QString> currencyFeeAtypeTotal;
    std::optional<std::vector<AtypeFeeDTO>> feeDetail;
    std::optional<std::vector<AtypeFeeDTO>> paymentDetail;
    std::optional<QString> memo;

    // A JSON object, or null for a fee with every field empty. A missing
    // "feeDetail" or "paymentDetail" leaves that list empty (absent).
    static FeeDto fromMap(const core::Json& map);
    // The 11 keys in wire order.
    core::Json toJson() const;
};

// A file attached to a bill.
class UploadBillEnclosureDto {
public:
    std::optional<QString> id;
    std::optional<QString> vchcode;
    std::optional<QString> size;
    std::optional<QString> fileName;
    std::optional<QString> uploadEmployeeId;
    std::optional<QString> uploadEmployeeName;
    std::optional<QString> profileId;
    std::optional<QString> memo;
    std::optional<QString> fileId;
    std::optional<QString> fileUrl;
    std::optional<QString> uploadTime;

    // A JSON object, or null for an enclosure with every field empty.
    static UploadBillEnclosureDto fromMap(const core::Json& map);
    core::Json toJson() const;
    // One enclosure per item of a JSON list; each item an object or null.
    static std::vector<UploadBillEnclosureDto> enclosures(const core::Json& list);
};

} // namespace model
