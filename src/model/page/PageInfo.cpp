#include "model/page/PageInfo.h"

#include "core/BaseTypeUtil.h"
#include "model/json/Wire.h"

namespace model {

void PageInfoBase::readHead(const core::Json& map)
{
    wire::requireObject(map, "page");
    pageNum = wire::intOr(map, "pageNum", 0);
    pageSize = wire::intOr(map, "pageSize", 0);
    size = wire::intOr(map, "size", 0);
    pages = wire::intOr(map, "pages", 0);
    isFirstPage = wire::boolOr(map, "isFirstPage", false);
    isLastPage = wire::boolOr(map, "isLastPage", false);
    hasPreviousPage = wire::boolOr(map, "hasPreviousPage", false);
    hasNextPage = wire::boolOr(map, "hasNextPage", false);
    const core::Json* t = core::find(map, "total");
    total = t ? core::BaseTypeUtil::toInt(*t).value_or(0) : 0;
}

void PageInfoBase::writeHead(core::Json& json) const
{
    json["pageNum"] = wire::integer(pageNum);
    json["pageSize"] = wire::integer(pageSize);
    json["size"] = wire::integer(size);
    json["pages"] = wire::integer(pages);
    json["isFirstPage"] = isFirstPage;
    json["isLastPage"] = isLastPage;
    json["hasPreviousPage"] = hasPreviousPage;
    json["hasNextPage"] = hasNextPage;
    json["total"] = wire::integer(total);
}

} // namespace model
