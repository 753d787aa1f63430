// The points exchange and the giving of cards: the items of the store's
// points promotion (data/points.json "creditsItems"), one exchange of an item
// by a member, the card templates that may be given, and the giving itself;
// and the pictures of the items (data/points.json "pictures"), served as an
// image store would at "/images/<name>".
// The exchange takes the points and the amount from the item the simulator
// holds, never from the request, and keeps the points spent per member and
// the exchanges per item.
#include "routes/Routes.h"

#include "Data.h"

#include <algorithm>

namespace backendsim {

namespace {

std::string pointsTextOf(const Json& body, const char* key)
{
    auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw Refusal(500, std::string(key) + " 必须是文本");
    return it->get<std::string>();
}

bool ofProfile(const Call& call, const Json& item) { return member(item, "profileId") == call.session->profileId; }

long long keptCount(Call& call, const std::string& key)
{
    return std::atoll(call.store.setting(key).value_or("0").c_str());
}

std::string spentKey(const Call& call, const std::string& vipId)
{
    return "points_spent_" + call.session->profileId + "_" + vipId;
}

std::string exchangedKey(const Call& call, const std::string& itemId)
{
    return "points_exchanged_" + call.session->profileId + "_" + itemId;
}

long long pointsOf(const Json& item)
{
    const Json& p = member(item, "preferential");
    return p.is_string() ? std::atoll(p.get<std::string>().c_str()) : 0;
}

// The items of the caller's company within the range, sorted as asked
// (1: points rising, 2: falling), 20 a page; "changeCount" counts the
// exchanges made here too.
Reply creditsList(Call& call)
{
    const Json body = call.bodyObject();
    const Json query = member(body, "queryParams");
    const Json lo = member(query, "betweenMin");
    const Json hi = member(query, "betweenMax");
    const Json sort = member(query, "sortType");
    std::vector<Json> items;
    for (const Json& item : member(call.demo, "creditsItems")) {
        if (!ofProfile(call, item))
            continue;
        const long long p = pointsOf(item);
        if ((lo.is_number_integer() && p < lo.get<long long>()) || (hi.is_number_integer() && p > hi.get<long long>()))
            continue;
        Json shown = item;
        // A picture of the simulator's own is answered as its full address.
        const Json& pic = member(item, "picUrl");
        if (pic.is_string() && pic.get<std::string>().starts_with("/"))
            shown["picUrl"] = call.selfUrl + pic.get<std::string>();
        shown["changeCount"] = member(item, "changeCount").is_number_integer()
                                 ? member(item, "changeCount").get<long long>()
                                       + keptCount(call, exchangedKey(call, member(item, "id").get<std::string>()))
                                 : 0;
        items.push_back(std::move(shown));
    }
    if (sort == 1 || sort == 2)
        std::stable_sort(items.begin(), items.end(), [&sort](const Json& a, const Json& b) {
            return sort == 1 ? pointsOf(a) < pointsOf(b) : pointsOf(a) > pointsOf(b);
        });
    const Json pageIndex = member(body, "pageIndex");
    const Json pageSize = member(body, "pageSize");
    const long long page = pageIndex.is_number_integer() ? std::max<long long>(1, pageIndex.get<long long>()) : 1;
    const long long size = pageSize.is_number_integer() ? std::max<long long>(1, pageSize.get<long long>()) : 20;
    Json list = Json::array();
    for (long long i = (page - 1) * size; i < page * size && i < static_cast<long long>(items.size()); ++i)
        list.push_back(items[static_cast<std::size_t>(i)]);
    Json data = Json::object();
    data["list"] = std::move(list);
    data["total"] = std::to_string(items.size());
    return Reply::ok(data);
}

Json refusedExchange(const std::string& message)
{
    Json data = Json::object();
    data["code"] = "500";
    data["message"] = message;
    return data;
}

// One exchange: a demo member of the caller, a known item, the points the
// item costs (not more than the member has left), and a goods bill for goods
// and combos. A refusal is answered as the back end does, inside data.
Reply exchangeCredits(Call& call)
{
    const Json body = call.bodyObject();
    const std::string vipId = pointsTextOf(body, "vipId");
    const Json* record = nullptr;
    for (const Json& entry : member(call.demo, "vips"))
        if (ofProfile(call, entry) && member(member(member(entry, "record"), "vip"), "id") == vipId)
            record = &member(entry, "record");
    if (!record)
        return Reply::ok(refusedExchange("会员不存在"));
    const std::string itemKey = pointsTextOf(body, "promotionPtypeId");
    const Json* item = nullptr;
    for (const Json& i : member(call.demo, "creditsItems"))
        if (ofProfile(call, i) && member(i, "promotionPtypeId") == itemKey)
            item = &i;
    if (!item)
        return Reply::ok(refusedExchange("兑换商品不存在"));
    const long long cost = pointsOf(*item);
    if (pointsTextOf(body, "score") != std::to_string(cost))
        return Reply::ok(refusedExchange("兑换积分与活动不符"));
    const Json available = member(member(*record, "ssVipAsserts"), "availableScore");
    const long long left = (available.is_number_integer() ? available.get<long long>() : 0)
                         - keptCount(call, spentKey(call, vipId));
    if (cost > left)
        return Reply::ok(refusedExchange("会员积分不足"));
    const Json group = member(*item, "ptypeGroup");
    if ((group == 2 || group == 3) && !member(body, "goodsBill").is_object())
        return Reply::ok(refusedExchange("缺少兑换单据"));
    call.store.setSetting(spentKey(call, vipId), std::to_string(keptCount(call, spentKey(call, vipId)) + cost));
    const std::string counted = exchangedKey(call, member(*item, "id").get<std::string>());
    call.store.setSetting(counted, std::to_string(keptCount(call, counted) + 1));
    return Reply::ok(nullptr);
}

std::string cardKindName(const Json& kind)
{
    if (kind == 2)
        return "代金券";
    if (kind == 3)
        return "折扣券";
    if (kind == 4)
        return "礼品券";
    return "";
}

// The card templates that may be given: coupons (cardTypes) or rights cards
// (cardType), not stopped, 20 a page, as the give dialogs' rows.
Reply grantTemplates(Call& call)
{
    const Json body = call.bodyObject();
    const Json kinds = member(body, "cardTypes");
    const Json kind = member(body, "cardType");
    std::vector<Json> rows;
    for (const Json& t : member(call.demo, "cardTemplates")) {
        if (!ofProfile(call, t) || member(t, "stoped") != 0)
            continue;
        const Json& type = member(t, "cardType");
        const bool wanted = kinds.is_array() ? std::find(kinds.begin(), kinds.end(), type) != kinds.end()
                                             : type == kind;
        if (!wanted)
            continue;
        std::string rights;
        for (const Json& e : member(t, "memberEquityValues"))
            if (member(e, "fullName").is_string())
                rights += (rights.empty() ? "" : "、") + member(e, "fullName").get<std::string>();
        Json row = Json::object();
        row["id"] = member(t, "id");
        row["fullname"] = member(t, "fullname");
        row["valueType"] = type;
        row["valueTypeName"] = cardKindName(type);
        row["validFullName"] = member(t, "validFullName");
        row["rights"] = rights;
        rows.push_back(std::move(row));
    }
    const Json pageJ = member(body, "page");
    const Json sizeJ = member(body, "pageSize");
    const long long page = pageJ.is_number_integer() ? std::max<long long>(1, pageJ.get<long long>()) : 1;
    const long long size = sizeJ.is_number_integer() ? std::max<long long>(1, sizeJ.get<long long>()) : 20;
    Json list = Json::array();
    for (long long i = (page - 1) * size; i < page * size && i < static_cast<long long>(rows.size()); ++i)
        list.push_back(rows[static_cast<std::size_t>(i)]);
    Json data = Json::object();
    data["list"] = std::move(list);
    data["total"] = rows.size();
    return Reply::ok(data);
}

// Gives the templates to the members: every member and template must be the
// caller's; the count of gifts is kept per template.
Reply giveCards(Call& call)
{
    const Json body = call.bodyObject();
    const Json vipIds = member(body, "vipIds");
    const Json cardIds = member(body, "cardIds");
    if (!vipIds.is_array() || vipIds.empty() || !cardIds.is_array() || cardIds.empty())
        throw Refusal(500, "请选择会员和卡券");
    for (const Json& v : vipIds) {
        bool known = false;
        for (const Json& entry : member(call.demo, "vips"))
            known = known || (ofProfile(call, entry) && member(member(member(entry, "record"), "vip"), "id") == v);
        if (!known)
            throw Refusal(500, "会员不存在");
    }
    for (const Json& c : cardIds) {
        bool known = false;
        for (const Json& t : member(call.demo, "cardTemplates"))
            known = known || (ofProfile(call, t) && member(t, "id") == c && member(t, "stoped") == 0);
        if (!known)
            throw Refusal(500, "卡券模板不存在");
        const std::string key = "cards_given_" + call.session->profileId + "_" + c.get<std::string>();
        call.store.setSetting(key, std::to_string(keptCount(call, key) + static_cast<long long>(vipIds.size())));
    }
    return Reply::ok(true);
}

// One picture of the demo data; 404 for a name it does not hold.
Reply creditsPicture(Call& call)
{
    const Json& picture = member(member(call.demo, "pictures"), call.pathParams["name"].c_str());
    if (!picture.is_string())
        return Reply::httpError(404, "Not Found");
    return Reply{200, picture.get<std::string>(), "image/svg+xml"};
}

} // namespace

void addPointsRoutes(Router& r)
{
    r.add("GET", "/images/{name}", Router::Access::Open, creditsPicture);
    r.tenant("POST", "shopsale/promotion/getPromtionCredits", creditsList);
    r.tenant("POST", "shopsale/promotion/exchangeCreditsGoods", exchangeCredits);
    r.tenant("POST", "member/cardTemplate/getCardTemplateListGrant", grantTemplates);
    r.tenant("POST", "member/cardTemplate/giveCardToVip", giveCards);
}

} // namespace backendsim
