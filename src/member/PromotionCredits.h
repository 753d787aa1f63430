#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "member/VipRecord.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace settings {
class StoreInfo;
class LoginUserModel;
} // namespace settings

// The items of the store's points promotion that a member can take for
// points, and the request of one exchange.
namespace member {

// The item kinds (ptypeGroup).
enum class CreditsKind : long long { Combo = 2, Goods = 3, RightsCard = 5, Coupon = 6, StoredValue = 7 };

// One exchangeable item.
class PromotionCreditsDTO {
public:
    std::optional<QString> id, profileId;
    std::optional<long long> ptypeGroup;
    std::optional<QString> promotionPtypeId, ptypeId, fullbarcode;
    std::optional<long long> costMode, batchenabled, snenabled;
    std::optional<QString> skuId, unitId;
    std::optional<core::Decimal> price; // for stored value: the amount credited
    std::optional<QString> preferential; // the points needed, an integer as text
    std::optional<QString> pid;
    long long changeCount = 0; // exchanges so far; absent counts 0
    std::optional<QString> creditsName, unitRate, unitName, picUrl;
    std::optional<QString> propId1, propId2;
    std::optional<QString> propvalueId1, propvalueId2, propvalueId3, propvalueId4, propvalueId5, propvalueId6;
    std::optional<QString> propValueName1, propValueName2, propValueName3, propValueName4, propValueName5,
        propValueName6;
    std::optional<QString> valueType; // a coupon's card kind as integer text
    std::optional<long long> page, pageSize;

    // A picUrl that is a key, not an address, becomes the image store's
    // thumbnail address of that key.
    static PromotionCreditsDTO fromMap(const core::Json& map);
    // The writer's own order; picUrl as held (so the thumbnail address).
    core::Json toJson() const;

    // The property value key and name of number 1 to 6.
    const std::optional<QString>& propvalueIdAt(int n) const;
    const std::optional<QString>& propValueNameAt(int n) const;

    bool isKind(CreditsKind k) const { return ptypeGroup == static_cast<long long>(k); }
    // Goods: the name, " " + name + ":" for each property name that is not
    // empty, then "（" + unit + "）" when there is a unit. Other kinds: the
    // name as it is.
    QString getName() const;
    // The name line of a card: "储值金额：100.0元" for stored value, the
    // display name otherwise.
    QString titleLine() const;
    // The points needed; none when the text is absent or not an integer.
    std::optional<long long> points() const;
    // valueType read as an integer.
    std::optional<long long> valueTypeNumber() const;
    // The picture shown for the item (see creditsPicture).
    QString picture() const;
};

// The picture of an item: the item's own for goods and combos, a fixed
// picture by kind (and for a coupon by card kind) for the others.
QString creditsPicture(const QString& picUrl, std::optional<long long> ptypeGroup,
                       std::optional<long long> valueType);

// One page of items.
struct PromotionCreditsEntity {
    std::optional<std::vector<PromotionCreditsDTO>> list;
    std::optional<QString> total;
    static PromotionCreditsEntity fromMap(const core::Json& map);
};

// The points ranges offered on the exchange page.
struct CreditsRange {
    QString text;
    std::optional<long long> lowest, highest;
};
const std::vector<CreditsRange>& creditsRanges();
// The sort options; the index is the request's sortType.
const QStringList& creditsSortTexts();

// The body of one page of items: 20 a page, a page of 0 or less asks for 1,
// the range's ends only when set, the store id as a number.
core::Json creditsListBody(int page, int sortType, std::optional<long long> lowest,
                           std::optional<long long> highest, const std::optional<QString>& otypeId);

// The exchange request of an item for a member, without the goods bill and
// the cash register (both null; the page fills them). Nullopt when the item
// has no price or no whole points text: such an item cannot be exchanged.
std::optional<core::Json> buildExchangeRequest(const PromotionCreditsDTO& item,
                                               const VipWithLevelAssertsRightsCardDTO& vip,
                                               const settings::StoreInfo& store,
                                               const settings::LoginUserModel& user);

} // namespace member
