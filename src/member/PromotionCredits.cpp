/*
 * Reads the goods, coupons and other items that members can exchange points for, supplies their
 * display texts and pictures, and builds the two request bodies the exchange needs. An item comes
 * in through PromotionCreditsEntity::fromMap as part of a page, or through
 * PromotionCreditsDTO::fromMap alone, and later goes into buildExchangeRequest with the member,
 * store and user. Points and value type are kept as the text received and turned into numbers on
 * demand, so text that is no whole number yields none instead of failing the read.
 */
#include "member/PromotionCredits.h"

#include "core/Fields.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

namespace member {

using core::Json;
using core::StringUtil;
namespace f = core::fields;

namespace {

using P = PromotionCreditsDTO;

// The table fromMap reads an item by, built once on first use. A key has to match the back end's
// spelling exactly: the ids are "propvalueId1" with a small v, the names "propValueName1" with a
// capital one.
const auto& creditsItemFields()
{
    static const auto table = f::table(
        f::field("id", &P::id), f::field("profileId", &P::profileId), f::field("ptypeGroup", &P::ptypeGroup),
        f::field("promotionPtypeId", &P::promotionPtypeId), f::field("ptypeId", &P::ptypeId),
        f::field("fullbarcode", &P::fullbarcode), f::field("costMode", &P::costMode),
        f::field("batchenabled", &P::batchenabled), f::field("snenabled", &P::snenabled),
        f::field("skuId", &P::skuId), f::field("unitId", &P::unitId), f::field("price", &P::price).textToo(),
        f::field("preferential", &P::preferential), f::field("pid", &P::pid),
        f::field("changeCount", &P::changeCount), f::field("creditsName", &P::creditsName),
        f::field("unitRate", &P::unitRate), f::field("unitName", &P::unitName), f::field("picUrl", &P::picUrl),
        f::field("propId1", &P::propId1), f::field("propId2", &P::propId2),
        f::field("propvalueId1", &P::propvalueId1), f::field("propvalueId2", &P::propvalueId2),
        f::field("propvalueId3", &P::propvalueId3), f::field("propvalueId4", &P::propvalueId4),
        f::field("propvalueId5", &P::propvalueId5), f::field("propvalueId6", &P::propvalueId6),
        f::field("propValueName1", &P::propValueName1), f::field("propValueName2", &P::propValueName2),
        f::field("propValueName3", &P::propValueName3), f::field("propValueName4", &P::propValueName4),
        f::field("propValueName5", &P::propValueName5), f::field("propValueName6", &P::propValueName6),
        f::field("valueType", &P::valueType), f::field("page", &P::page), f::field("pageSize", &P::pageSize));
    return table;
}

// The table toJson writes by. It has the same keys as the reading table, in another order and with
// a plain price field, so a new field must be added to both or it is lost on a round trip.
const auto& creditsItemWriteFields()
{
    static const auto table = f::table(
        f::field("id", &P::id), f::field("profileId", &P::profileId), f::field("ptypeGroup", &P::ptypeGroup),
        f::field("ptypeId", &P::ptypeId), f::field("fullbarcode", &P::fullbarcode),
        f::field("costMode", &P::costMode), f::field("batchenabled", &P::batchenabled),
        f::field("snenabled", &P::snenabled), f::field("skuId", &P::skuId), f::field("unitId", &P::unitId),
        f::field("unitName", &P::unitName), f::field("price", &P::price),
        f::field("promotionPtypeId", &P::promotionPtypeId), f::field("preferential", &P::preferential),
        f::field("pid", &P::pid), f::field("changeCount", &P::changeCount),
        f::field("creditsName", &P::creditsName), f::field("picUrl", &P::picUrl),
        f::field("propId1", &P::propId1), f::field("propId2", &P::propId2),
        f::field("propvalueId1", &P::propvalueId1), f::field("propvalueId2", &P::propvalueId2),
        f::field("propvalueId3", &P::propvalueId3), f::field("propvalueId4", &P::propvalueId4),
        f::field("propvalueId5", &P::propvalueId5), f::field("propvalueId6", &P::propvalueId6),
        f::field("valueType", &P::valueType), f::field("page", &P::page), f::field("pageSize", &P::pageSize),
        f::field("propValueName1", &P::propValueName1), f::field("propValueName2", &P::propValueName2),
        f::field("propValueName3", &P::propValueName3), f::field("propValueName4", &P::propValueName4),
        f::field("propValueName5", &P::propValueName5), f::field("propValueName6", &P::propValueName6),
        f::field("unitRate", &P::unitRate));
    return table;
}

// Spaces around the number are allowed: " 120 " gives 120. Missing text, empty text and "12.5"
// give none, which callers can tell apart from a real 0.
std::optional<long long> wholeNumberOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const long long v = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(v) : std::nullopt;
}

// Keeps a missing value in the body as an explicit null; an empty text stays an empty text.
Json textOrNull(const std::optional<QString>& v) { return v ? Json(core::sstr(*v)) : Json(nullptr); }

} // namespace

// Lets callers loop over the six numbered fields. `n` counts from 1 and is not checked, so it must
// be 1 to 6. The reference points into this item and is good only as long as the item is.
const std::optional<QString>& PromotionCreditsDTO::propvalueIdAt(int n) const
{
    const std::optional<QString>* ids[] = {&propvalueId1, &propvalueId2, &propvalueId3,
                                           &propvalueId4, &propvalueId5, &propvalueId6};
    return *ids[n - 1];
}

// The counterpart for the names, with the same range of 1 to 6 for `n`.
const std::optional<QString>& PromotionCreditsDTO::propValueNameAt(int n) const
{
    const std::optional<QString>* names[] = {&propValueName1, &propValueName2, &propValueName3,
                                             &propValueName4, &propValueName5, &propValueName6};
    return *names[n - 1];
}

PromotionCreditsDTO PromotionCreditsDTO::fromMap(const Json& map)
{
    auto item = f::readNew<PromotionCreditsDTO>(creditsItemFields(), map, "points exchange item");
    // A picture without a web address in it is taken as a storage key and swapped for its
    // thumbnail address. The swap changes the item itself, so toJson later writes the new address
    // and not the key received.
    if (item.picUrl && !item.picUrl->contains(QLatin1String("http://"))
        && !item.picUrl->contains(QLatin1String("https://")))
        item.picUrl = settings::SpTool::getQiNiuThumbnail(*item.picUrl);
    return item;
}

Json PromotionCreditsDTO::toJson() const { return f::write(creditsItemWriteFields(), *this); }

QString PromotionCreditsDTO::getName() const
{
    // Property names and unit belong to goods only; other kinds show their plain name.
    if (!isKind(CreditsKind::Goods))
        return creditsName.value_or(QString());
    QString name = creditsName.value_or(QString());
    for (int n = 1; n <= 6; ++n) {
        const auto& prop = propValueNameAt(n);
        // Unused property slots are skipped, so they leave no stray blanks. Name "茶", properties
        // "红" and "大" and unit "盒" give "茶 红: 大:（盒）".
        if (prop && !prop->isEmpty())
            name += QLatin1Char(' ') + *prop + QLatin1Char(':');
    }
    if (unitName && !unitName->isEmpty())
        name += QStringLiteral("（") + *unitName + QStringLiteral("）");
    return name;
}

QString PromotionCreditsDTO::titleLine() const
{
    // A stored-value item is titled by its amount instead of its name; a missing price shows as 0.
    if (isKind(CreditsKind::StoredValue))
        return QStringLiteral("储值金额：") + core::NumberText::qOfDouble(price ? price->toDouble() : 0.0)
             + QStringLiteral("元");
    return getName();
}

// The points an item costs are held in `preferential`; none when that is not a whole number, which
// also makes buildExchangeRequest give up.
std::optional<long long> PromotionCreditsDTO::points() const { return wholeNumberOf(preferential); }

std::optional<long long> PromotionCreditsDTO::valueTypeNumber() const { return wholeNumberOf(valueType); }

QString PromotionCreditsDTO::picture() const
{
    return creditsPicture(picUrl.value_or(QString()), ptypeGroup, valueTypeNumber());
}

// Chooses by group, and within group 6 by value type: group 6 with type 3 gives dikouquan.png,
// group 6 without a type the "nodata" picture. A missing group counts as 0 and ends there too.
// Groups 2 and 3 return `picUrl` as it is, even when empty, so a caller has to cope with an empty
// path.
QString creditsPicture(const QString& picUrl, std::optional<long long> ptypeGroup,
                       std::optional<long long> valueType)
{
    const QString none = QStringLiteral("assets/images/nodata.png");
    switch (ptypeGroup.value_or(0)) {
    case 2:
    case 3:
        return picUrl;
    case 5:
        return QStringLiteral("assets/images/quanyika.png");
    case 6:
        switch (valueType.value_or(0)) {
        case 2:
            return QStringLiteral("assets/images/daijinquan.png");
        case 3:
            return QStringLiteral("assets/images/dikouquan.png");
        case 4:
            return QStringLiteral("assets/images/lipingquan.png");
        default:
            return none;
        }
    case 7:
        return QStringLiteral("assets/images/chuzhika.png");
    default:
        return none;
    }
}

// A missing or null list or total leaves that field at its default, while `map` itself has to be
// an object.
PromotionCreditsEntity PromotionCreditsEntity::fromMap(const Json& map)
{
    core::strict::asObject(map, "data");
    PromotionCreditsEntity page;
    const auto list = map.find("list");
    if (list != map.end() && !list->is_null())
        page.list = f::objectRecords<PromotionCreditsDTO>(*list, "list");
    const auto total = map.find("total");
    // The total may come as a text or as a number; 37 and "37" both end up as the text 37.
    if (total != map.end() && !total->is_null())
        page.total = total->is_string() ? QString::fromStdString(total->get<std::string>())
                                        : QString::fromStdString(total->dump());
    return page;
}

// Both bounds are inclusive and the ranges meet without overlap: 100 points fall in the second
// entry, 101 in the third. No bound means open on that side, so the first entry filters nothing. A
// label and its numbers must be changed together.
const std::vector<CreditsRange>& creditsRanges()
{
    static const std::vector<CreditsRange> ranges = {
        {QStringLiteral("全部积分"), std::nullopt, std::nullopt},
        {QStringLiteral("1-100"), 1, 100},
        {QStringLiteral("101-1000"), 101, 1000},
        {QStringLiteral("1001-3000"), 1001, 3000},
        {QStringLiteral("3001以上"), 3001, std::nullopt},
    };
    return ranges;
}

const QStringList& creditsSortTexts()
{
    static const QStringList texts = {QStringLiteral("默认排序"), QStringLiteral("积分从低到高"),
                                      QStringLiteral("积分从高到低")};
    return texts;
}

// Builds the query for one page of 20 items. A bound that is not set is left out of the query
// altogether. Page 0 with the range 101 to 1000 gives pageIndex 1, betweenMin 101 and betweenMax
// 1000.
Json creditsListBody(int page, int sortType, std::optional<long long> lowest, std::optional<long long> highest,
                     const std::optional<QString>& otypeId)
{
    Json query = Json::object();
    query["sortType"] = sortType;
    if (lowest)
        query["betweenMin"] = *lowest;
    if (highest)
        query["betweenMax"] = *highest;
    // The store id goes as a number; one that does not read as a number goes
    // as null rather than as a made-up 0.
    bool ok = false;
    // Without a store id `ok` stays false, so that case goes as null as well.
    const long long store = otypeId ? otypeId->toLongLong(&ok) : 0;
    query["otypeId"] = ok ? Json(store) : Json(nullptr);
    Json body = Json::object();
    body["pageIndex"] = page < 1 ? 1 : page;
    body["pageSize"] = 20;
    body["queryParams"] = std::move(query);
    return body;
}

// Gathers one exchange from four sources: the item, the member, the store and the logged-in user.
// The item must have readable points and a price, otherwise there is no request; other missing
// values go as null and do not stop it.
std::optional<Json> buildExchangeRequest(const PromotionCreditsDTO& item, const VipWithLevelAssertsRightsCardDTO& vip,
                                         const settings::StoreInfo& store, const settings::LoginUserModel& user)
{
    const auto points = item.points();
    if (!points || !item.price)
        return std::nullopt;
    Json body = Json::object();
    body["vipId"] = textOrNull(vip.vip ? vip.vip->id : std::nullopt);
    body["ktypeId"] = textOrNull(store.ktypeId);
    body["etypeId"] = textOrNull(user.employeeId);
    body["btypeId"] = textOrNull(store.btypeId);
    // The key here has a capital V, "propValueId1", unlike the "propvalueId1" the item itself is
    // read and written with.
    for (int n = 1; n <= 6; ++n)
        body["propValueId" + std::to_string(n)] = textOrNull(item.propvalueIdAt(n));
    body["pid"] = textOrNull(item.pid);
    body["fullbarcode"] = textOrNull(item.fullbarcode);
    body["ptypeId"] = textOrNull(item.ptypeId);
    body["skuId"] = textOrNull(item.skuId);
    body["unitId"] = textOrNull(item.unitId);
    // Price and points both go as decimal text, not as JSON numbers.
    body["amount"] = item.price->toString();
    body["score"] = core::Decimal(*points).toString();
    body["changeCount"] = item.changeCount;
    body["ptypeGroup"] = item.ptypeGroup ? Json(*item.ptypeGroup) : Json(nullptr);
    body["promotionPtypeId"] = textOrNull(item.promotionPtypeId);
    body["otypeId"] = textOrNull(store.otypeId);
    for (int n = 1; n <= 6; ++n) {
        const auto& name = item.propValueNameAt(n);
        // An empty name goes as null, whereas the ids above are passed on even when empty.
        body["propValueName" + std::to_string(n)] = StringUtil::isNotEmpty(name) ? textOrNull(name) : Json(nullptr);
    }
    body["unitRate"] = textOrNull(item.unitRate);
    // These two have no value here but still go out as null keys.
    body["goodsBill"] = nullptr;
    body["cashierId"] = nullptr;
    return body;
}

} // namespace member
