/*
 * Turns the recharge list, detail and void bodies to and from JSON through static field tables,
 * and holds the list's paging state without widgets. A table pairs JSON keys with member pointers,
 * and where a type has both a reader and a writer they share its tables, so a field added there
 * takes part in both. RechargeRecordList is driven by startSearch() and then a takePage() for each
 * reply, which moves the request on to the next page; markVoided() changes a row in place.
 * giftLines() and parseRecordDate() make texts for display.
 */
#include "member/RechargeRecords.h"

#include "core/Fields.h"
#include "settings/SpTool.h"

#include <QDateTime>

namespace member::recharge {

using core::Json;
namespace f = core::fields;

namespace {

// Built on the first call and kept for the program's life, like the tables below, so the returned
// reference stays valid.
const auto& recordRequestFields()
{
    using R = GetRechargeRecordRequestDto;
    static const auto table = f::table(f::field("startTime", &R::startTime), f::field("endTime", &R::endTime),
                                       f::field("phone", &R::phone), f::field("page", &R::page),
                                       f::field("pageSize", &R::pageSize));
    return table;
}

const auto& recordRowFields()
{
    using R = RechargeRecordDTO;
    static const auto table = f::table(f::field("id", &R::id), f::field("vipId", &R::vipId),
                                       f::field("vchcode", &R::vchcode), f::field("invalid", &R::invalid),
                                       f::field("createTime", &R::createTime), f::field("phone", &R::phone),
                                       f::field("vipName", &R::vipName), f::field("rechargeTotal", &R::rechargeTotal));
    return table;
}

const auto& assertChangeFields()
{
    using R = VipAssertChange;
    static const auto table = f::table(f::field("assertId", &R::assertId), f::field("typed", &R::typed),
                                       f::field("cardType", &R::cardType),
                                       f::field("sourceOperation", &R::sourceOperation),
                                       f::field("cardName", &R::cardName), f::field("qty", &R::qty),
                                       f::field("createTime", &R::createTime));
    return table;
}

const auto& rechargeGoodsFields()
{
    using R = RechargeGoods;
    static const auto table = f::table(f::field("ptypeId", &R::ptypeId), f::field("skuId", &R::skuId),
                                       f::field("unitId", &R::unitId), f::field("unitName", &R::unitName),
                                       f::field("unitQty", &R::unitQty), f::field("fullname", &R::fullname));
    return table;
}

// The detail reads its own keys in another order than it writes them.
const auto& detailBaseFields()
{
    using R = RechargeRecordDetailDTO;
    static const auto table = f::table(f::field("id", &R::id), f::field("vipId", &R::vipId),
                                       f::field("vchcode", &R::vchcode), f::field("invalid", &R::invalid),
                                       f::field("createTime", &R::createTime));
    return table;
}
// Split from the base and list tables so that toJson() can put the lists before these texts while
// fromJson() reads the texts first.
const auto& detailTextFields()
{
    using R = RechargeRecordDetailDTO;
    static const auto table = f::table(f::field("paymentName", &R::paymentName), f::field("ofullname", &R::ofullname),
                                       f::field("efullname", &R::efullname),
                                       f::field("createEfullname", &R::createEfullname), f::field("memo", &R::memo));
    return table;
}
const auto& detailListFields()
{
    using R = RechargeRecordDetailDTO;
    static const auto table = f::table(f::field("assertChanges", &R::assertChanges),
                                       f::field("goodsList", &R::goodsList));
    return table;
}

const auto& invalidateFields()
{
    using R = InvalidateRechargeRequest;
    static const auto table = f::table(f::field("recordId", &R::recordId), f::field("otypeId", &R::otypeId),
                                       f::field("btypeId", &R::btypeId), f::field("createEtypeId", &R::createEtypeId),
                                       f::field("etypeId", &R::etypeId), f::field("cashierId", &R::cashierId));
    return table;
}

// An absent quantity shows as "0", so a points line reads "积分 0" instead of ending after its
// label.
QString quantityText(const std::optional<core::Decimal>& q) { return q ? q->toQString() : QStringLiteral("0"); }

} // namespace

Json GetRechargeRecordRequestDto::toJson() const { return f::write(recordRequestFields(), *this); }

RechargeRecordDTO RechargeRecordDTO::fromJson(const Json& map)
{
    return f::readNew<RechargeRecordDTO>(recordRowFields(), map, "record");
}
Json RechargeRecordDTO::toJson() const { return f::write(recordRowFields(), *this); }

VipAssertChange VipAssertChange::fromJson(const Json& map)
{
    return f::readNew<VipAssertChange>(assertChangeFields(), map, "assertChange");
}
Json VipAssertChange::toJson() const { return f::write(assertChangeFields(), *this); }

RechargeGoods RechargeGoods::fromJson(const Json& map)
{
    return f::readNew<RechargeGoods>(rechargeGoodsFields(), map, "goods");
}
Json RechargeGoods::toJson() const { return f::write(rechargeGoodsFields(), *this); }

RechargeRecordDetailDTO RechargeRecordDetailDTO::fromJson(const Json& map)
{
    // readNew() makes the object from the base keys; the two read() calls then fill further fields
    // of that same object.
    auto rec = f::readNew<RechargeRecordDetailDTO>(detailBaseFields(), map, "recordDetail");
    f::read(detailTextFields(), map, rec);
    f::read(detailListFields(), map, rec);
    return rec;
}

Json RechargeRecordDetailDTO::toJson() const
{
    // This write() creates the object, so it comes first; the writeInto() calls add their keys to
    // it.
    Json out = f::write(detailBaseFields(), *this);
    f::writeInto(detailListFields(), *this, out);
    f::writeInto(detailTextFields(), *this, out);
    return out;
}

// Asset lines keep the order of assertChanges and the single goods line comes last; with both
// lists absent or empty the result is empty.
QStringList RechargeRecordDetailDTO::giftLines() const
{
    QStringList lines;
    for (const VipAssertChange& c : assertChanges.value_or(std::vector<VipAssertChange>{})) {
        const QString qty = quantityText(c.qty);
        // An absent typed becomes -1, which matches no case, so that asset adds no line.
        switch (c.typed.value_or(-1)) {
        case 0:
            lines << QStringLiteral("积分 ") + qty;
            break;
        case 2:
            lines << QStringLiteral("赠金 ￥") + qty;
            break;
        case 4: {
            // An empty cardType equals neither 0 nor 1 and so counts as a coupon: name "A" and qty
            // 2 give "权益卡 [A]x2" for cardType 1, but "优惠券 [A]x2" when it is empty.
            const bool rights = c.cardType == 0 || c.cardType == 1;
            lines << (rights ? QStringLiteral("权益卡") : QStringLiteral("优惠券")) + QStringLiteral(" [")
                         + c.cardName.value_or(QString()) + QStringLiteral("]x") + qty;
            break;
        }
        default:
            break;
        }
    }
    // Without the empty check, a list with no goods would still add a bare "商品 " line.
    if (goodsList && !goodsList->empty()) {
        QStringList goods;
        for (const RechargeGoods& g : *goodsList)
            goods << QStringLiteral("[") + g.fullname.value_or(QString()) + QStringLiteral("]x")
                         + quantityText(g.unitQty) + g.unitName.value_or(QString());
        lines << QStringLiteral("商品 ") + goods.join(QLatin1Char(' '));
    }
    return lines;
}

Json InvalidateRechargeRequest::toJson() const { return f::write(invalidateFields(), *this); }

// Reads the settings when called, so the void names the store, user and register current at that
// moment. With no store, otypeId and btypeId stay unset; the logged-in employee fills both
// createEtypeId and etypeId.
InvalidateRechargeRequest InvalidateRechargeRequest::forRecord(const QString& recordId)
{
    InvalidateRechargeRequest r;
    r.recordId = recordId;
    if (const auto store = settings::SpTool::getStoreInfo()) {
        r.otypeId = store->otypeId;
        r.btypeId = store->btypeId;
    }
    const auto user = settings::SpTool::getLoginUser();
    r.createEtypeId = user.employeeId;
    r.etypeId = user.employeeId;
    r.cashierId = settings::SpTool::getCashierInfo().id;
    return r;
}

QString parseRecordDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    // Text with an offset or a Z is converted to local time, and text without one is read as
    // local: 02:00:00Z at UTC+8 becomes 10:00:00. Milliseconds are accepted but not shown.
    QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // The second try swaps every space for a 'T', the ISO separator between date and time.
    if (!at.isValid())
        at = QDateTime::fromString(QString(*text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!at.isValid())
        return {};
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Leaves rows, selectedId and hasMore as they were: the old rows stay until takePage() receives
// page 1.
void RechargeRecordList::startSearch(const QString& phone, const QString& start, const QString& end)
{
    request.phone = phone;
    request.startTime = start;
    request.endTime = end;
    request.page = 1;
}

void RechargeRecordList::takePage(std::vector<RechargeRecordDTO> received)
{
    // Page 1 replaces the list and moves the selection to its first row, or clears it when no rows
    // came; later pages append and keep the selection. The id is copied here, before the loop
    // below moves the rows out.
    if (request.page == 1) {
        rows.clear();
        selectedId = received.empty() ? std::nullopt : received.front().id;
    }
    // A full page is taken to mean there may be more: 40 rows keep hasMore true, 39 end it. A
    // result of exactly 40 rows therefore takes one more, empty page to end.
    hasMore = static_cast<long long>(received.size()) >= GetRechargeRecordRequestDto::kPageSize;
    for (RechargeRecordDTO& r : received)
        rows.push_back(std::move(r));
    // Raised only after the page 1 test above. A reply that is not taken leaves the number as it
    // is, so the same page can be asked for again.
    ++request.page;
}

void RechargeRecordList::markVoided(const QString& id)
{
    for (RechargeRecordDTO& r : rows)
        if (r.id == id) {
            // isVoided() compares with 1, so the row turns voided without loading the list again;
            // an id that is not in the list changes nothing.
            r.invalid = 1;
            return;
        }
}

} // namespace member::recharge
