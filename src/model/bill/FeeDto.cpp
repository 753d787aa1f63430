/*
 * Turns bill fees, their account rows and attached files into JSON and back. For each of the three
 * records one table pairs wire keys with members, and both fromMap and toJson go through that
 * table, so the two directions cover the same keys. A fee holds account rows in two of its lists.
 * Attached files may also come as a whole list, which must be an array and is then read item by
 * item.
 */
#include "model/bill/FeeDto.h"

#include "core/Fields.h"

namespace model {

namespace f = core::fields;

namespace {

const auto& feeRowFields()
{
    using A = AtypeFeeDTO;
    static const auto table = f::table(f::field("atypeId", &A::atypeId), f::field("atypeTotal", &A::atypeTotal),
                                       f::field("afullname", &A::afullname));
    return table;
}

// Built on the first call and shared afterwards, so the returned reference stays valid. A key
// added here takes part in reading and writing at once; a member without an entry takes part in
// neither.
const auto& feeFields()
{
    using F = FeeDto;
    static const auto table = f::table(
        f::field("currencyFeeAtypeTotal", &F::currencyFeeAtypeTotal),
        f::field("currencyFeeTotal", &F::currencyFeeTotal),
        f::field("feeAccountFullName", &F::feeAccountFullName), f::field("feeAccountId", &F::feeAccountId),
        f::field("feeAtypeFullName", &F::feeAtypeFullName), f::field("feeAtypeId", &F::feeAtypeId),
        f::field("feeBtypeFullName", &F::feeBtypeFullName), f::field("feeBtypeId", &F::feeBtypeId),
        f::field("feeDetail", &F::feeDetail), f::field("paymentDetail", &F::paymentDetail), f::field("memo", &F::memo));
    return table;
}

const auto& enclosureFields()
{
    using E = UploadBillEnclosureDto;
    static const auto table = f::table(
        f::field("id", &E::id), f::field("vchcode", &E::vchcode), f::field("size", &E::size),
        f::field("fileName", &E::fileName), f::field("uploadEmployeeId", &E::uploadEmployeeId),
        f::field("uploadEmployeeName", &E::uploadEmployeeName), f::field("profileId", &E::profileId),
        f::field("memo", &E::memo), f::field("fileId", &E::fileId), f::field("fileUrl", &E::fileUrl),
        f::field("uploadTime", &E::uploadTime));
    return table;
}

} // namespace

AtypeFeeDTO AtypeFeeDTO::fromMap(const core::Json& map)
{
    return f::readNew<AtypeFeeDTO>(feeRowFields(), map, "fee row", true);
}

core::Json AtypeFeeDTO::toJson() const { return f::write(feeRowFields(), *this); }

FeeDto FeeDto::fromMap(const core::Json& map) { return f::readNew<FeeDto>(feeFields(), map, "fee", true); }

core::Json FeeDto::toJson() const { return f::write(feeFields(), *this); }

UploadBillEnclosureDto UploadBillEnclosureDto::fromMap(const core::Json& map)
{
    return f::readNew<UploadBillEnclosureDto>(enclosureFields(), map, "enclosure", true);
}

core::Json UploadBillEnclosureDto::toJson() const { return f::write(enclosureFields(), *this); }

std::vector<UploadBillEnclosureDto> UploadBillEnclosureDto::enclosures(const core::Json& list)
{
    // Null is refused too, unlike for a single record: a bill without attachments has to come as
    // [] and gives an empty vector.
    if (!list.is_array())
        throw core::JsonReadError("\"uploadDetail\": expected array, got " + std::string(list.type_name()));
    std::vector<UploadBillEnclosureDto> out;
    out.reserve(list.size());
    // An exception from one item leaves the function and drops the items already read, so the
    // caller gets the full list or nothing.
    for (const core::Json& item : list)
        out.push_back(fromMap(item));
    return out;
}

} // namespace model
