#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// One serial number of a goods line.
class PtypeSerialNoDto {
public:
    std::optional<QString> batchNo;
    std::optional<QString> ktypeId;
    std::optional<QString> kfullname;
    std::optional<QString> detailId;
    std::optional<QString> inoutId;
    std::optional<QString> inoutDetailId;
    std::optional<bool> completed;
    std::optional<QString> id;
    std::optional<QString> memo;
    std::optional<QString> profileId;
    std::optional<QString> ptypeId;
    std::optional<QString> snno;
    std::optional<QString> sn1;
    std::optional<QString> sn2;
    std::optional<QString> produceDate;
    std::optional<QString> expireDate;
    std::optional<QString> billDate;
    std::optional<QString> snMemo;
    bool isInTheStock = true;

    // Null gives a new record (in stock). From an object the three dates
    // default to the empty text, and the stock mark is read from
    // "isInTheStock", else "inTheStock", else false.
    static PtypeSerialNoDto fromMap(const core::Json& map);
    core::Json toJson() const; // 19 keys

    // The record the till makes for a scanned code on a line.
    static PtypeSerialNoDto scanned(const QString& code, const QString& lineBatchNo);
};

} // namespace model
