#include "model/request/BaseRequestDto.h"

#include "model/json/Wire.h"

namespace model {

using namespace wire;

Sort Sort::fromMap(const core::Json& map)
{
    requireObject(map, "sort");
    Sort s;
    s.dataField = optText(map, "dataField");
    s.ascending = optBool(map, "ascending");
    s.sysCase = optBool(map, "sysCase");
    return s;
}

core::Json Sort::toJson() const
{
    core::Json j = core::Json::object();
    j["dataField"] = text(dataField);
    j["ascending"] = boolean(ascending);
    j["sysCase"] = boolean(sysCase);
    return j;
}

QueryFilterItem QueryFilterItem::fromMap(const core::Json& map)
{
    requireObject(map, "gridFilter item");
    QueryFilterItem f;
    f.dataField = optText(map, "dataField");
    f.type = optText(map, "type");
    f.value = any(map, "value");
    f.value1 = any(map, "value1");
    f.value2 = any(map, "value2");
    return f;
}

core::Json QueryFilterItem::toJson() const
{
    core::Json j = core::Json::object();
    j["dataField"] = text(dataField);
    j["type"] = text(type);
    j["value"] = value;
    j["value1"] = value1;
    j["value2"] = value2;
    return j;
}

void BaseRequestDto::fromMap(const core::Json& map)
{
    BaseRequestDto read(*this);
    read.readBase(map);
    // Only the base part is replaced; a subclass's own fields stay.
    profileId = std::move(read.profileId);
    employeeId = std::move(read.employeeId);
    pageSize = read.pageSize;
    pageIndex = read.pageIndex;
    source = std::move(read.source);
    printfrom = std::move(read.printfrom);
    isEtypeLimited = read.isEtypeLimited;
    isKtypeLimited = read.isKtypeLimited;
    isOtypeLimited = read.isOtypeLimited;
    isPtypeLimited = read.isPtypeLimited;
    isBtypeLimited = read.isBtypeLimited;
    logs = std::move(read.logs);
    gridFilter = std::move(read.gridFilter);
    sorts = std::move(read.sorts);
}

void BaseRequestDto::readBase(const core::Json& map)
{
    requireObject(map, "request");
    profileId = optText(map, "profileId");
    employeeId = optText(map, "employeeId");
    pageSize = optInt(map, "pageSize");
    pageIndex = optInt(map, "pageIndex");
    source = textOr(map, "source", QStringLiteral("POS"));
    printfrom = optText(map, "printfrom");
    isEtypeLimited = optBool(map, "isEtypeLimited");
    isKtypeLimited = optBool(map, "isKtypeLimited");
    isOtypeLimited = optBool(map, "isOtypeLimited");
    isPtypeLimited = optBool(map, "isPtypeLimited");
    isBtypeLimited = optBool(map, "isBtypeLimited");
    logs = optTextList(map, "Logs");
    gridFilter = optList<QueryFilterItem>(map, "gridFilter", [](const core::Json& i) { return QueryFilterItem::fromMap(i); });
    sorts = optList<Sort>(map, "sorts", [](const core::Json& i) { return Sort::fromMap(i); });
}

core::Json BaseRequestDto::toJson() const
{
    core::Json j = core::Json::object();
    j["profileId"] = text(profileId);
    j["employeeId"] = text(employeeId);
    j["pageSize"] = integer(pageSize);
    j["pageIndex"] = integer(pageIndex);
    j["source"] = text(source);
    j["printfrom"] = text(printfrom);
    j["isEtypeLimited"] = boolean(isEtypeLimited);
    j["isKtypeLimited"] = boolean(isKtypeLimited);
    j["isOtypeLimited"] = boolean(isOtypeLimited);
    j["isPtypeLimited"] = boolean(isPtypeLimited);
    j["isBtypeLimited"] = boolean(isBtypeLimited);
    j["Logs"] = textList(logs);
    j["gridFilter"] = list(gridFilter);
    j["sorts"] = list(sorts);
    return j;
}

} // namespace model
