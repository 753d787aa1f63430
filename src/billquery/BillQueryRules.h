#pragma once

#include "backend/RequestError.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillList.h"
#include "sale/ReturnRules.h"
#include "settings/ColumnConfig.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace billquery {

// The two lists of the bill query page: the store's sale bills, or the held
// bills a sale can take back.
enum class OrderBillType { OrderSaled, OrderSelling };

// "SaleBill", "SaleBackBill", … for a listed bill kind code; none for a code
// the detail cannot load.
std::optional<QString> vchtypeText(const core::Json& code);

// The kind line of a row in the sale-bill query.
QString kindTitle(const core::Json& code);

// What the list request depends on besides the filter.
struct ListScope {
    OrderBillType mode = OrderBillType::OrderSaled;
    // Held bills of every register, not only this till's.
    bool crossCashBill = false;
    QString otypeId;
    std::optional<QString> cashierId; // this till's register
    bool maySeeSaleBills = false;
    bool maySeeReturnBills = false;

    // The scope of the logged-in user on this till.
    static ListScope current(OrderBillType mode, bool crossCashBill);
};

// One page of the list. None when the user may view no bill kind: such a
// list is not queried at all, as an empty kind filter would ask for every
// kind.
std::optional<model::BillListQuery> listQuery(const ListScope& scope, long long pageIndex,
                                              const model::BillListScreenFilter& filter);

// A badge on a row's first line: the bill lists badge their rows as the
// return picker does (a recharge gift "充值赠品", a points exchange "积分兑换",
// a normal or unknown mark none; without such marks the memo's points
// exchange or gift coupon), so both read one rule.
using Badge = sale::PickerBadge;
inline std::vector<Badge> rowBadges(const model::OrderBillItem& row) { return sale::pickerBadges(row); }

// The row total as the detail shows it: at least one decimal ("12.0"), "0"
// without a total.
QString totalText(const std::optional<core::Decimal>& total);

// ---- detail texts ----
QString paywayName(const model::GoodsBillDto& bill);  // payment names joined with ","
QString payOutNo(const model::GoodsBillDto& bill);    // first serial number, "暂无" without one
QString payStateText(const model::GoodsBillDto& bill); // "已支付", "未支付", "未知状态"
QString vipName(const model::GoodsBillDto& bill);     // "暂无" when missing
QString vipPhone(const model::GoodsBillDto& bill);    // "暂无" when missing

// The detail's columns from the stored configuration: "设置" appended when
// missing (true when it was, so the caller stores the list again), then the
// shown ones without "全部".
std::vector<settings::ColumnConfig> shownColumns(std::vector<settings::ColumnConfig> stored,
                                                 bool* settingsAdded = nullptr);

// The held bill handed back to the sale: the loaded bill under the row's
// code, with its lines as loaded. None when the detail does not hold that
// row's bill (still loading another one).
std::optional<model::GoodsBillDto> takeBack(const model::GoodsBillDto& shown, const QString& rowVchcode);

// ---- detail table ----

// The text of one cell of the detail table by its column title, for a
// top-level line or a combo's detail line; "未知数据" for a title the table
// does not know.
QString cellText(const QString& title, const model::GoodsDetailDto& line, bool comboDetail);

// The tags before a name: "赠" for a gift; "折" for a discounted line that is
// neither a gift nor a combo's detail line; "套" for a combo with detail lines.
QStringList nameTags(const model::GoodsDetailDto& line, bool comboDetail, bool comboWithDetails);

// The share of a column's width: the name, barcode and code columns weigh 2,
// the settings column 0.05 per shown column, any other 1.
double columnWeight(const QString& title, std::size_t shownColumns);

// ---- member detail ----

// Opens the detail page of a member from the bill detail's member row. The
// member pages fill it in; until then the row opens nothing.
using MemberDetailOpener = std::function<void(QWidget* from, const QString& vipId)>;
void setMemberDetailOpener(MemberDetailOpener opener);
const MemberDetailOpener& memberDetailOpener();
// The member row's tap: opens the member of a bill that has one (true);
// nothing for a bill without a member or without an opener.
bool openBillMember(QWidget* from, const model::GoodsBillDto& bill);
// The member row shows its arrow.
bool hasMember(const model::GoodsBillDto& bill);

// ---- list ----

// The list's own time range ends: local time with the fraction of the
// second, "2026-12-14 10:00:00.123".
QString listTimeText(const QDateTime& at);
// A held bill's date in local time, "yyyy-MM-dd HH:mm:ss"; the text as
// received when it cannot be read.
QString heldDateText(const std::optional<QString>& billDate);

// ---- actions ----

// What a held-bill delete came to.
struct DeleteOutcome {
    bool removed = false;
    QString toast; // empty: nothing to show
};

// Deletes a held bill ("删除" after the confirmation). Needs the hold right;
// the back end checks again.
QCoro::Task<DeleteOutcome> deleteHeldBill(QObject* context, model::OrderBillItem row);

// Uploads the bills kept offline for the profile and removes from the store
// exactly those the back end took. Gives the text to show; empty when the
// request layer has told the cashier already (offline, failure reported).
// One upload runs at a time: a call while one runs sends nothing and gives
// the empty text, so no bill goes up twice.
QCoro::Task<QString> uploadOfflineBills(QObject* context, QSqlDatabase db, QString profileId,
                                        std::optional<QString> cashierId);
// Whether an upload is on its way.
bool offlineUploadRunning();

inline const QString kNoOfflineBills = QStringLiteral("无离线单据需要同步");
inline const QString kUploadDone = QStringLiteral("同步单据完成");
inline const QString kNone = QStringLiteral("暂无");

} // namespace billquery
