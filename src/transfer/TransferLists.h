#pragma once

#include "core/Json.h"
#include "model/order/OrderBillDTO.h"
#include "model/order/OrderBillList.h"
#include "settings/PermissionDto.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace transfer {

// ---- transfer management ("调货管理")

inline const QString kOut = QStringLiteral("调出");
inline const QString kIn = QStringLiteral("调入");

// The states a direction offers: "调出" only "已出库"; "调入" "全部", "待入库",
// "已入库".
QStringList stateChoices(const QString& transferType);
// The post states a state text asks for; none for a text outside the table.
std::optional<std::vector<long long>> postStatesOf(const QString& state);
// "待入库" for a row still on its way (500, 550), else empty.
QString rowStateText(long long postState);

// The applied filter of the transfer list. Every change that matters is
// told once through `changed`; a direction change brings its first state
// along in the same change.
class TransferFilterController : public QObject {
    Q_OBJECT
public:
    // `now` gives the moment of opening and of each "查询".
    explicit TransferFilterController(std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); },
                                      QObject* parent = nullptr);

    QString startTime() const { return start_; }
    QString endTime() const { return end_; }
    QString billNumber() const { return billNumber_; }
    QString transferType() const { return type_; }
    QString postState() const { return state_; }
    // The earliest start a picker offers: 30 days before the opening.
    QDateTime earliestStart() const { return opened_.addSecs(-2592000); }
    QDateTime latestEnd() const { return latest_; }

    void setTransferType(const QString& type);
    void setPostState(const QString& state);
    // A picked start or end; the refusal's message when the range would be
    // reversed (equal times pass), else empty.
    QString setStartTime(const QDateTime& t);
    QString setEndTime(const QDateTime& t);
    // "查询": the typed number applies; an end left at the latest moment
    // follows to now, so bills made since opening are found. Tells only
    // when something changed.
    void query(const QString& typedNumber);

    // The body of one page of "shopsale/orderbill/getAllBillList".
    core::Json request(long long pageIndex, const std::optional<QString>& ownKtypeId) const;

signals:
    void changed();

private:
    std::function<QDateTime()> now_;
    QDateTime opened_;
    QDateTime latest_;
    QString start_, end_, billNumber_;
    QString type_ = kOut;
    QString state_ = QStringLiteral("已出库");
};

// ---- requisition management ("要货管理")

inline const QString kRequester = QStringLiteral("要货方");
inline const QString kSupplier = QStringLiteral("发货方");

// The filter of the requisition list; a pick changes nothing until "查询".
struct RequisitionFilter {
    QString startTime, endTime, billNumber; // local texts, sent as they are
    QString role = kRequester;
    QString deliveryFilter = QStringLiteral("全部"); // "全部", "待出库", "已出库"
    QString stateFilter = QStringLiteral("全部");    // "全部", "未提交", "已提交"

    // The default range: from three days before the start of tomorrow to it.
    static RequisitionFilter opening(const QDateTime& now);
    // A role pick resets the choice the role hides to "全部".
    void pickRole(const QString& r);
};

// The query values of a page of "shopsale/orderbill/getTransferOrderList".
struct RequisitionQuery {
    std::optional<QString> startTime, endTime, billNumber, ktypeId, ktypeId2;
    std::optional<std::vector<long long>> postStateList;
    core::Json deliveryState; // null, 0 or 1
};
RequisitionQuery requisitionQuery(const RequisitionFilter& f, const std::optional<QString>& ownKtypeId);

// The state a row shows, and whether in red.
struct RowState {
    QString text;
    bool red = false;
};
RowState requisitionRowState(const model::TransferOrderDTO& row, const std::optional<QString>& ownKtypeId);

// The buttons of a shown requisition.
struct RequisitionButtons {
    bool remove = false, submit = false, ship = false, print = false;
};
RequisitionButtons requisitionButtons(const model::OrderBillDTO& bill, const settings::PermissionDto& rights,
                                      const std::optional<QString>& ownKtypeId);

// "删除失败。" followed by the back end's reasons; "删除失败" without an answer.
QString deleteFailureText(const std::optional<model::OperationBillResponse>& answer);

} // namespace transfer
