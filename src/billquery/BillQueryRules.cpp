/*
 * Holds the rules behind the bill query page and builds no widgets itself. One part turns the
 * rights and settings of the moment into a list query; another turns bill fields into the texts,
 * tags and column widths to display. Two coroutines talk to the server: one deletes a held bill,
 * the other uploads the bills kept in the local database and then removes them there. Both answer
 * with a text for the user, empty when there is nothing to show. The member opener and the upload
 * flag are shared by the whole process.
 */
#include "billquery/BillQueryRules.h"

#include "backend/OfflineMode.h"
#include "core/DateUtil.h"
#include "core/Seams.h"
#include "core/MathUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "localdb/BillDBManager.h"
#include "model/calls/BillModel.h"
#include "model/page/SmallRequests.h"
#include "settings/SpTool.h"

#include <QDebug>

namespace billquery {

using core::Json;

namespace {

// The code may come as a number or as text, so 2000 and "2000" are the same. Null, a fraction or
// text that is not a whole number gives nullopt.
std::optional<long long> codeOf(const Json& code)
{
    if (code.is_number_integer())
        return code.get<long long>();
    if (code.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(code.get<std::string>()).toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// A missing text becomes kNone; a text that is present but empty stays empty.
QString orNone(const std::optional<QString>& text)
{
    return text ? *text : kNone;
}

} // namespace

std::optional<QString> vchtypeText(const Json& code)
{
    // No case uses -1, so an unreadable code ends in the default like an unknown one.
    switch (codeOf(code).value_or(-1)) {
    case 2000: return QStringLiteral("SaleBill");
    case 2100: return QStringLiteral("SaleBackBill");
    case 2200: return QStringLiteral("SaleChangeBill");
    case 9005: return QStringLiteral("TransferOrder");
    case 3000: return QStringLiteral("GoodsTrans");
    default: return std::nullopt;
    }
}

QString kindTitle(const Json& code)
{
    switch (codeOf(code).value_or(-1)) {
    case 2000: return QStringLiteral("销售出库单");
    case 2100: return QStringLiteral("销售退货单");
    // 2200 has no case of its own and gets its title here, as do unknown and unreadable codes.
    // vchtypeText() differs: it gives nullopt for those it doesn't know.
    default: return QStringLiteral("销售换货单");
    }
}

// Reads the settings afresh on each call. The list calls it for each request, so a changed store,
// cashier or right counts from the next page on.
ListScope ListScope::current(OrderBillType mode, bool crossCashBill)
{
    ListScope s;
    s.mode = mode;
    s.crossCashBill = crossCashBill;
    if (auto store = settings::SpTool::getStoreInfo(); store && store->otypeId)
        s.otypeId = *store->otypeId;
    s.cashierId = settings::SpTool::getCashierInfo().id;
    const auto rights = settings::SpTool::getPermission();
    s.maySeeSaleBills = settings::PermissionDto::granted(rights.recordsheetSaleBillview);
    s.maySeeReturnBills = settings::PermissionDto::granted(rights.recordsheetSaleBackBillview);
    return s;
}

std::optional<model::BillListQuery> listQuery(const ListScope& scope, long long pageIndex,
                                              const model::BillListScreenFilter& filter)
{
    // Held bills are narrowed to the current cashier unless crossCashBill is set; the two viewing
    // rights play no part for them.
    if (scope.mode == OrderBillType::OrderSelling)
        return model::BillListQuery::heldBills(pageIndex, filter, scope.otypeId,
                                               scope.crossCashBill ? std::nullopt : scope.cashierId);
    auto q = model::BillListQuery::saleBills(pageIndex, filter, scope.otypeId, scope.maySeeSaleBills,
                                             scope.maySeeReturnBills);
    // A query with no bills to ask for is not worth sending; the list shows nullopt as an empty
    // page.
    if (!q.asksForBills())
        return std::nullopt;
    return q;
}

QString totalText(const std::optional<core::Decimal>& total)
{
    if (!total)
        return QStringLiteral("0");
    // Trailing zeros go first, then at least one decimal is kept: 12.00 becomes 12 and shows as
    // "12.0", 12.50 shows as "12.5" and 12.345 stays whole. A missing total is a plain "0".
    const core::Decimal t = total->stripped();
    return QString::fromStdString(t.scale() < 1 ? t.toFixed(1) : t.toPlainString());
}

QString paywayName(const model::GoodsBillDto& bill)
{
    QStringList names;
    for (const auto& p : bill.payment)
        names << p.paywayFullname.value_or(QString());
    // A payment without a name still takes its place, so three payments with the middle one
    // unnamed give two commas in a row.
    return names.join(QLatin1Char(','));
}

QString payOutNo(const model::GoodsBillDto& bill)
{
    // The first payment with a serial that isn't empty wins; later ones are not shown.
    for (const auto& p : bill.payment)
        if (p.outNo && !p.outNo->isEmpty())
            return *p.outNo;
    return kNone;
}

QString payStateText(const model::GoodsBillDto& bill)
{
    if (!bill.payState || bill.payState->isEmpty())
        return QStringLiteral("未知状态");
    // The comparison is exact, including the spelling "Paied". Any other state that isn't empty
    // reads as unpaid.
    return *bill.payState == QLatin1String("Paied") ? QStringLiteral("已支付") : QStringLiteral("未支付");
}

QString vipName(const model::GoodsBillDto& bill)
{
    return orNone(bill.vipBillInfo ? bill.vipBillInfo->name : std::nullopt);
}

QString vipPhone(const model::GoodsBillDto& bill)
{
    return orNone(bill.vipBillInfo ? bill.vipBillInfo->phone : std::nullopt);
}

// Works on its own copy of the stored columns and keeps their order. The settings column is
// appended if no entry has its title, and settingsAdded tells the caller so. A stored settings
// entry with isShow off counts as present: it is neither added again nor shown.
std::vector<settings::ColumnConfig> shownColumns(std::vector<settings::ColumnConfig> stored, bool* settingsAdded)
{
    const QString gear = QStringLiteral("设置");
    const bool hasGear = std::any_of(stored.begin(), stored.end(), [&](const auto& c) { return c.title == gear; });
    if (!hasGear) {
        settings::ColumnConfig c;
        c.title = gear;
        c.isShow = true;
        c.isRequired = false;
        stored.push_back(c);
    }
    if (settingsAdded)
        *settingsAdded = !hasGear;
    std::vector<settings::ColumnConfig> shown;
    for (const auto& c : stored)
        if (c.isShow && c.title != QStringLiteral("全部"))
            shown.push_back(c);
    return shown;
}

std::optional<model::GoodsBillDto> takeBack(const model::GoodsBillDto& shown, const QString& rowVchcode)
{
    // The empty code is refused first, since a detail without a bill could have an empty vchcode
    // too and would match.
    if (rowVchcode.isEmpty() || shown.vchcode != rowVchcode)
        return std::nullopt;
    model::GoodsBillDto bill = shown;
    // One filled list is enough to replace both. With two loaded out lines and no loaded in lines,
    // outDetail gets the two and inDetail becomes empty, so lines from different states are not
    // mixed.
    if (!bill.loadedDetail.empty() || !bill.loadedInDetail.empty()) {
        bill.outDetail = bill.loadedDetail;
        bill.inDetail = bill.loadedInDetail;
    }
    return bill;
}

// The order of the checks matters. Barcode, number, name and quantity are filled for the lines
// inside a combo too, and an unknown title gives "未知数据" for any line. The columns after that are
// blank for combo lines.
QString cellText(const QString& title, const model::GoodsDetailDto& l, bool comboDetail)
{
    if (title == QStringLiteral("条码"))
        return l.fullbarcode;
    if (title == QStringLiteral("商品编号"))
        return l.pUserCode.value_or(QString());
    if (title == QStringLiteral("商品名称"))
        return l.pFullName.value_or(QString()) + l.skuName.value_or(QString());
    if (title == QStringLiteral("数量"))
        return l.unitQty.stripped().toQString();
    if (title == QStringLiteral("设置"))
        return QString();
    static const QStringList known = {QStringLiteral("单位"), QStringLiteral("折扣"), QStringLiteral("现价(元)"),
                                      QStringLiteral("小计(元)"), QStringLiteral("单价(元)"), QStringLiteral("优惠(元)")};
    if (!known.contains(title))
        return QStringLiteral("未知数据");
    // The money and unit columns belong to the combo as a whole.
    if (comboDetail)
        return QString();
    // The given preferential is added back to the total. With a total of 90, 10 given and a
    // quantity of 4, the subtotal is 100 and the current price 25; a preferential of 30 then shows
    // as 30 - 10 = 20 in the last column.
    const core::Decimal subtotal = l.currencyDisedTaxedTotal + l.currencyGivePreferentialTotal;
    if (title == QStringLiteral("单位"))
        return l.unitName;
    // The discount is kept as a fraction and shown in tenths: 0.85 goes to the formatter as 8.5.
    if (title == QStringLiteral("折扣"))
        return pricing::DecimalDisplayHelper::getDisplayBillDiscountFixed((l.discount * core::Decimal(10)).toQString())
               + QStringLiteral("折");
    if (title == QStringLiteral("现价(元)"))
        return pricing::DecimalDisplayHelper::getPriceFixed(core::MathUtil::divideTruncating8(subtotal, l.unitQty));
    if (title == QStringLiteral("小计(元)"))
        return subtotal.toQString();
    if (title == QStringLiteral("单价(元)"))
        return l.currencyPrice.stripped().toQString();
    return (l.currencyPreferentialTotal - l.currencyGivePreferentialTotal).toQString();
}

QStringList nameTags(const model::GoodsDetailDto& line, bool comboDetail, bool comboWithDetails)
{
    QStringList tags;
    if (line.gift)
        tags << QStringLiteral("赠");
    // A gift gets no discount tag whatever its discount, and a discount of exactly 1 means full
    // price. Lines inside a combo can carry the gift tag but neither of the other two.
    if (!comboDetail && !line.gift && line.discount < core::Decimal(1))
        tags << QStringLiteral("折");
    if (!comboDetail && comboWithDetails)
        tags << QStringLiteral("套");
    return tags;
}

double columnWeight(const QString& title, std::size_t shownColumns)
{
    if (title == QStringLiteral("商品名称") || title == QStringLiteral("条码") || title == QStringLiteral("商品编号"))
        return 2;
    // The total weight grows with the number of columns, so this one grows along with it to keep
    // its share: 0.4 with 8 columns, 0.5 with 10.
    if (title == QStringLiteral("设置"))
        return 0.05 * double(shownColumns);
    return 1;
}

namespace {
MemberDetailOpener& memberOpener()
{
    // Created on first use, so it is ready even for code that runs during static initialisation.
    static MemberDetailOpener opener;
    return opener;
}
TILL_SEAM("billquery::setMemberDetailOpener", memberOpener());
} // namespace

void setMemberDetailOpener(MemberDetailOpener opener)
{
    memberOpener() = std::move(opener);
}

const MemberDetailOpener& memberDetailOpener() { return memberOpener(); }

bool hasMember(const model::GoodsBillDto& bill)
{
    // A card id of "0" counts as no member, like a missing or empty one.
    return bill.vipCardId && !bill.vipCardId->isEmpty() && *bill.vipCardId != QLatin1String("0");
}

bool openBillMember(QWidget* from, const model::GoodsBillDto& bill)
{
    // Both checks come before the call: the id is dereferenced below, and an empty std::function
    // would throw. False means that nothing was opened.
    if (!hasMember(bill) || !memberOpener())
        return false;
    memberOpener()(from, *bill.vipCardId);
    return true;
}

QString listTimeText(const QDateTime& at)
{
    return core::DateUtil::standardText(core::DateTime(at.toLocalTime()));
}

QString heldDateText(const std::optional<QString>& billDate)
{
    const QString shown = core::DateUtil::formatDateStr(billDate);
    // If the date can't be formatted, the text is shown as it came, so the row doesn't lose it.
    return shown.isEmpty() ? billDate.value_or(QString()) : shown;
}

QCoro::Task<DeleteOutcome> deleteHeldBill(QObject* context, model::OrderBillItem row)
{
    // Checked before anything is sent; without the right the bill stays untouched.
    if (!settings::SpTool::getPermission().canSaveGraft())
        co_return DeleteOutcome{false, QStringLiteral("没有挂单权限")};
    model::DeleteBillRequest request;
    request.vchcode = row.vchcode;
    request.vchtype = QStringLiteral("Sale");
    request.billPostState = 0;
    request.billDate = row.billDate;
    auto reply = co_await model::BillModel::deleteBill(context, request);
    // A failure the request layer has already reported gives an empty text, so the user doesn't
    // see it twice.
    if (!reply)
        co_return DeleteOutcome{false, reply.error().reported ? QString() : reply.error().message};
    const auto& answer = reply.value();
    if (answer.success == true)
        co_return DeleteOutcome{true, {}};
    QString message;
    // Of several error details the first supplies the message. Without one the text stays empty
    // and the page shows no toast.
    if (answer.errorDetail && !answer.errorDetail->empty())
        message = answer.errorDetail->front().message.value_or(QString());
    co_return DeleteOutcome{false, message};
}

namespace {
bool offlineUploadOnItsWay = false;
} // namespace

bool offlineUploadRunning() { return offlineUploadOnItsWay; }

QCoro::Task<QString> uploadOfflineBills(QObject* context, QSqlDatabase db, QString profileId,
                                        std::optional<QString> cashierId)
{
    if (offlineUploadOnItsWay)
        co_return QString();
    offlineUploadOnItsWay = true;
    // Clears the flag at every co_return below. It is declared after the check above, so a call
    // turned away there can't clear the flag of the upload still running.
    struct UploadEnds {
        ~UploadEnds() { offlineUploadOnItsWay = false; }
    } ends;
    auto kept = localdb::BillDBManager::selectSaleBill(db, profileId);
    if (!kept)
        co_return kept.error().message;
    if (kept.value().empty())
        co_return kNoOfflineBills;
    Json items = Json::array();
    for (const auto& bill : kept.value()) {
        Json goodsBill = bill.toJson();
        goodsBill["sourceTag"] = "POS";
        Json item = Json::object();
        // Without a cashier the key is still sent, with null as its value.
        item["cashierId"] = cashierId ? Json(cashierId->toStdString()) : Json(nullptr);
        item["goodsBill"] = std::move(goodsBill);
        item["printTimes"] = 0;
        items.push_back(std::move(item));
    }
    auto taken = co_await model::BillModel::saveGoodsBillList(context, std::move(items));
    // The local bills are deleted after the server has answered, and by what it answered. A failed
    // upload ends here with the bills still stored for another try.
    if (!taken)
        co_return taken.error().reported ? QString() : taken.error().message;
    auto removed = localdb::BillDBManager::deleteSaleBillList(db, profileId, taken.value());
    if (!removed)
        co_return removed.error().message;
    co_return kUploadDone;
}

} // namespace billquery
