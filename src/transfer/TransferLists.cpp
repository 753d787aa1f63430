/*
 * Keeps the filters of the transfer list and the requisition list, turns them into query values,
 * and derives what a row or a shown requisition offers. Times are held as local text in one
 * pattern and parsed back for comparison. The transfer filter accepts or refuses a change in its
 * setters, announces it through changed, and request reads the accepted state. The requisition
 * filter is a plain struct that requisitionQuery translates without any signal.
 */
#include "transfer/TransferLists.h"

#include "core/DateUtil.h"

namespace transfer {

namespace {

// The pattern has no milliseconds, so writing a moment and reading it back cuts it to the whole
// second; toSecond relies on that.
const QString kPattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime readLocal(const QString& text) { return QDateTime::fromString(text, kPattern); }

// A moment as the picker and the fields hold it (whole seconds).
QDateTime toSecond(const QDateTime& t) { return readLocal(t.toString(kPattern)); }

} // namespace

QStringList stateChoices(const QString& transferType)
{
    // The order matters: setTransferType takes the front entry as the new state, "全部" for "调入" and
    // "已出库" for "调出".
    if (transferType == kIn)
        return {QStringLiteral("全部"), QStringLiteral("待入库"), QStringLiteral("已入库")};
    return {QStringLiteral("已出库")};
}

std::optional<std::vector<long long>> postStatesOf(const QString& state)
{
    // The sets overlap: 550 belongs to both "已出库" and "待入库". "全部" is "待入库" and "已入库" together.
    if (state == QStringLiteral("全部"))
        return std::vector<long long>{500, 550, 600, 800};
    if (state == QStringLiteral("已出库"))
        return std::vector<long long>{550, 600, 800};
    if (state == QStringLiteral("待入库"))
        return std::vector<long long>{500, 550};
    if (state == QStringLiteral("已入库"))
        return std::vector<long long>{600, 800};
    return std::nullopt;
}

QString rowStateText(long long postState)
{
    return postState == 500 || postState == 550 ? QStringLiteral("待入库") : QString();
}

TransferFilterController::TransferFilterController(std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), now_(std::move(now))
{
    opened_ = toSecond(now_());
    latest_ = opened_;
    // 2592000 seconds are 30 × 86400, so an opening at noon on the 31st starts the range at noon
    // on the 1st, if no clock change lies between. earliestStart counts back the same span.
    start_ = opened_.addSecs(-2592000).toString(kPattern);
    end_ = opened_.toString(kPattern);
}

void TransferFilterController::setTransferType(const QString& type)
{
    if (type == type_)
        return;
    type_ = type;
    state_ = stateChoices(type).front();
    emit changed();
}

void TransferFilterController::setPostState(const QString& state)
{
    // A state the present direction does not offer is ignored. Together with the reset in
    // setTransferType this keeps state_ among the choices of type_, so request finds post states
    // for it.
    if (state == state_ || !stateChoices(type_).contains(state))
        return;
    state_ = state;
    emit changed();
}

QString TransferFilterController::setStartTime(const QDateTime& t)
{
    // Both sides are compared in whole seconds: with an end of 10:00:00, a start picked at
    // 10:00:00.700 still passes. A refused pick leaves start_ as it was.
    if (readLocal(end_) < toSecond(t))
        return QStringLiteral("开始时间不可以大于结束时间，请重新选择!");
    const QString text = toSecond(t).toString(kPattern);
    if (text != start_) {
        start_ = text;
        emit changed();
    }
    return {};
}

QString TransferFilterController::setEndTime(const QDateTime& t)
{
    if (toSecond(t) < readLocal(start_))
        return QStringLiteral("结束时间不可以小于开始时间，请重新选择!");
    const QString text = toSecond(t).toString(kPattern);
    if (text != end_) {
        end_ = text;
        emit changed();
    }
    return {};
}

void TransferFilterController::query(const QString& typedNumber)
{
    bool moved = false;
    // The end must be compared with the old latest_ before that is replaced, or an untouched end
    // could no longer be told from a chosen one. Opened at 10:00:00 and queried at 10:05:30, an
    // untouched end moves to 10:05:30; a chosen 09:00:00 stays while latest_ still advances.
    if (end_ == latest_.toString(kPattern)) {
        latest_ = toSecond(now_());
        const QString end = latest_.toString(kPattern);
        moved = end != end_;
        end_ = end;
    } else {
        latest_ = toSecond(now_());
    }
    const bool renumbered = typedNumber != billNumber_;
    billNumber_ = typedNumber;
    if (moved || renumbered)
        emit changed();
}

core::Json TransferFilterController::request(long long pageIndex, const std::optional<QString>& ownKtypeId) const
{
    using core::Json;
    Json q = Json::object();
    q["vchtypes"] = Json::array({3000});
    q["orderSaleModeList"] = Json::array();
    // These times go through getUTCDateStr, whereas requisitionQuery copies its texts unchanged.
    q["startTime"] = core::sstr(core::DateUtil::getUTCDateStr(start_));
    q["endTime"] = core::sstr(core::DateUtil::getUTCDateStr(end_));
    q["billNumber"] = core::sstr(billNumber_);
    if (const auto states = postStatesOf(state_))
        q["postStateList"] = *states;
    // The own id goes to ktypeId for "调出" and to ktypeId2 for "调入"; the other key is sent as an
    // explicit null. Without an own id both are null.
    const Json own = ownKtypeId ? Json(core::sstr(*ownKtypeId)) : Json(nullptr);
    q["ktypeId"] = type_ == kIn ? Json(nullptr) : own;
    q["ktypeId2"] = type_ == kIn ? own : Json(nullptr);
    Json body = Json::object();
    body["pageIndex"] = pageIndex;
    body["pageSize"] = 20;
    body["queryParams"] = std::move(q);
    return body;
}

RequisitionFilter RequisitionFilter::opening(const QDateTime& now)
{
    RequisitionFilter f;
    // The end is the midnight that closes today, and 259200 seconds are three days. At 15:00 on
    // the 10th the range runs from the 8th 00:00 to the 11th 00:00, today included.
    const QDateTime latest(now.date().addDays(1), QTime(0, 0));
    f.startTime = latest.addSecs(-259200).toString(kPattern);
    f.endTime = latest.toString(kPattern);
    return f;
}

void RequisitionFilter::pickRole(const QString& r)
{
    role = r;
    // requisitionQuery reads both filters whatever the role, so a choice left behind in the hidden
    // one would still narrow the result.
    if (r == kRequester)
        deliveryFilter = QStringLiteral("全部");
    else
        stateFilter = QStringLiteral("全部");
}

RequisitionQuery requisitionQuery(const RequisitionFilter& f, const std::optional<QString>& ownKtypeId)
{
    RequisitionQuery q;
    q.startTime = f.startTime;
    q.endTime = f.endTime;
    q.billNumber = f.billNumber;
    if (f.role == kRequester)
        q.ktypeId2 = ownKtypeId;
    else
        q.ktypeId = ownKtypeId;
    // "全部" matches neither branch and leaves deliveryState null, that is, no restriction by
    // delivery; the state filter below likewise stays unset.
    if (f.deliveryFilter == QStringLiteral("待出库"))
        q.deliveryState = 0;
    else if (f.deliveryFilter == QStringLiteral("已出库"))
        q.deliveryState = 1;
    if (f.stateFilter == QStringLiteral("已提交"))
        q.postStateList = std::vector<long long>{500, 600};
    else if (f.stateFilter == QStringLiteral("未提交"))
        q.postStateList = std::vector<long long>{0};
    return q;
}

RowState requisitionRowState(const model::TransferOrderDTO& row, const std::optional<QString>& ownKtypeId)
{
    // Rows requested by the own side show whether they were submitted, the others whether they
    // were shipped. With no own id a row counts as another's.
    if (ownKtypeId && row.ktypeId2 == ownKtypeId)
        return row.postState == 0 ? RowState{QStringLiteral("未提交"), true} : RowState{QStringLiteral("已提交"), false};
    return row.relationState.value_or(0) > 0 ? RowState{QStringLiteral("已出库"), false}
                                             : RowState{QStringLiteral("待出库"), true};
}

RequisitionButtons requisitionButtons(const model::OrderBillDTO& bill, const settings::PermissionDto& rights,
                                      const std::optional<QString>& ownKtypeId)
{
    RequisitionButtons b;
    const bool own = ownKtypeId && bill.ktypeId2 == ownKtypeId;
    const bool unconfirmed = bill.postState == QStringLiteral("UNCONFIRMED");
    b.remove = own && unconfirmed && rights.shopsaletransferOrderdelete.value_or(false);
    b.submit = own && unconfirmed && rights.shopsaletransferOrderconfirm.value_or(false);
    const auto& made = bill.goodBillList;
    // Judged by the first bill made from the requisition. No bill, or a first one with post state
    // 0, means not shipped; a missing post state becomes -1 and so counts as shipped.
    const bool notShipped = !made || made->empty() || made->front().postState.value_or(-1) == 0;
    // Shipping needs a requisition of another side, so it is never offered together with remove or
    // submit. An absent intOrderOverState also withholds it.
    b.ship = !own && rights.shopsaletransferOrdersend.value_or(false) && !unconfirmed && bill.intOrderOverState
        && *bill.intOrderOverState == 0 && notShipped;
    b.print = rights.shopsaletransferOrderprint.value_or(false);
    return b;
}

QString deleteFailureText(const std::optional<model::OperationBillResponse>& answer)
{
    if (!answer)
        return QStringLiteral("删除失败");
    QString joined;
    // The messages are joined without a separator, and an entry without one adds nothing; an
    // answer with no details gives just "删除失败。".
    for (const auto& e : answer->errorDetail.value_or(std::vector<model::ErrorDetailBean>()))
        joined += e.message.value_or(QString());
    return QStringLiteral("删除失败。") + joined;
}

} // namespace transfer
