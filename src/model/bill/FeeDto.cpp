#include "model/bill/FeeDto.h"

#include "model/json/Wire.h"

namespace model {

using namespace wire;

AtypeFeeDTO AtypeFeeDTO::fromMap(const core::Json& map)
{
    AtypeFeeDTO a;
    if (map.is_null())
        return a;
    requireObject(map, "fee row");
    a.atypeId = optText(map, "atypeId");
    a.atypeTotal = optText(map, "atypeTotal");
    a.afullname = optText(map, "afullname");
    return a;
}

core::Json AtypeFeeDTO::toJson() const
{
    core::Json j = core::Json::object();
    j["atypeId"] = text(atypeId);
    j["atypeTotal"] = text(atypeTotal);
    j["afullname"] = text(afullname);
    return j;
}

FeeDto FeeDto::fromMap(const core::Json& map)
{
    FeeDto f;
    if (map.is_null())
        return f;
    requireObject(map, "fee");
    f.feeBtypeId = optText(map, "feeBtypeId");
    f.feeBtypeFullName = optText(map, "feeBtypeFullName");
    f.feeAccountId = optText(map, "feeAccountId");
    f.feeAccountFullName = optText(map, "feeAccountFullName");
    f.currencyFeeTotal = optText(map, "currencyFeeTotal");
    f.feeAtypeId = optText(map, "feeAtypeId");
    f.feeAtypeFullName = optText(map, "feeAtypeFullName");
    f.currencyFeeAtypeTotal = optText(map, "currencyFeeAtypeTotal");
    const auto readRow = [](const core::Json& i) { return AtypeFeeDTO::fromMap(i); };
    f.feeDetail = optList<AtypeFeeDTO>(map, "feeDetail", readRow);
    f.paymentDetail = optList<AtypeFeeDTO>(map, "paymentDetail", readRow);
    f.memo = optText(map, "memo");
    return f;
}

core::Json FeeDto::toJson() const
{
    core::Json j = core::Json::object();
    j["currencyFeeAtypeTotal"] = text(currencyFeeAtypeTotal);
    j["currencyFeeTotal"] = text(currencyFeeTotal);
    j["feeAccountFullName"] = text(feeAccountFullName);
    j["feeAccountId"] = text(feeAccountId);
    j["feeAtypeFullName"] = text(feeAtypeFullName);
    j["feeAtypeId"] = text(feeAtypeId);
    j["feeBtypeFullName"] = text(feeBtypeFullName);
    j["feeBtypeId"] = text(feeBtypeId);
    j["feeDetail"] = list(feeDetail);
    j["paymentDetail"] = list(paymentDetail);
    j["memo"] = text(memo);
    return j;
}

UploadBillEnclosureDto UploadBillEnclosureDto::fromMap(const core::Json& map)
{
    UploadBillEnclosureDto e;
    if (map.is_null())
        return e;
    requireObject(map, "enclosure");
    e.id = optText(map, "id");
    e.vchcode = optText(map, "vchcode");
    e.size = optText(map, "size");
    e.fileName = optText(map, "fileName");
    e.uploadEmployeeId = optText(map, "uploadEmployeeId");
    e.uploadEmployeeName = optText(map, "uploadEmployeeName");
    e.profileId = optText(map, "profileId");
    e.memo = optText(map, "memo");
    e.fileId = optText(map, "fileId");
    e.fileUrl = optText(map, "fileUrl");
    e.uploadTime = optText(map, "uploadTime");
    return e;
}

core::Json UploadBillEnclosureDto::toJson() const
{
    core::Json j = core::Json::object();
    j["id"] = text(id);
    j["vchcode"] = text(vchcode);
    j["size"] = text(size);
    j["fileName"] = text(fileName);
    j["uploadEmployeeId"] = text(uploadEmployeeId);
    j["uploadEmployeeName"] = text(uploadEmployeeName);
    j["profileId"] = text(profileId);
    j["memo"] = text(memo);
    j["fileId"] = text(fileId);
    j["fileUrl"] = text(fileUrl);
    j["uploadTime"] = text(uploadTime);
    return j;
}

std::vector<UploadBillEnclosureDto> UploadBillEnclosureDto::enclosures(const core::Json& list)
{
    if (!list.is_array())
        throw core::JsonReadError("\"uploadDetail\": expected array, got " + std::string(list.type_name()));
    std::vector<UploadBillEnclosureDto> out;
    out.reserve(list.size());
    for (const core::Json& item : list)
        out.push_back(fromMap(item));
    return out;
}

} // namespace model
