/*
 * Carries one stocktaking from its first goods to the save. The first send creates it on the back
 * end and stores the answered checkId_; after that, sends add or update rows under that id. Typed
 * counts go through sendRow(), which enters them in unsent_ until they are settled, and save()
 * refuses to go on while one remains there. Scans are queued and handled one at a time. Results
 * leave as signals for the head, the table, the unsent counts and messages. Coroutines test alive
 * after a wait before they use members again, because the session can be destroyed meanwhile.
 */
#include "stock/StockCheckSession.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "core/Json.h"
#include "kit/hotkeys/ScannedCode.h"
#include "stock/StockCheckModel.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>

namespace stock {

// A record opened again takes just its editable state here, with checkState 0 as the editable one;
// start() loads the rest. A new stocktaking gets its date at once, and the first etypeList entry
// with a non-empty id becomes the checker.
StockCheckSession::StockCheckSession(std::optional<StockCheckRecordEntity> record, RecordRights rights,
                                     settings::StoreInfo store, QDateTime startTime, QObject* parent)
    : QObject(parent)
    , record_(std::move(record))
    , rights_(rights)
    , store_(std::move(store))
    , startTime_(std::move(startTime))
{
    if (record_) {
        editable_ = record_->checkState == 0;
        return;
    }
    dateText_ = startTime_.toString(core::DateUtil::kDefaultPattern);
    for (const auto& e : store_.etypeList) {
        if (e.etypeId && !e.etypeId->isEmpty()) {
            checker_ = *e.etypeId;
            break;
        }
    }
}

// A new stocktaking asks for a number, an existing one for its head. On failure the fields stay as
// they were.
QCoro::Task<void> StockCheckSession::start()
{
    const core::Alive alive(this);
    if (!record_) {
        auto number = co_await StockCheckModel::getBillNumber(this);
        if (!alive || !number)
            co_return;
        number_ = number.value();
        emit headChanged();
        co_return;
    }
    auto head = co_await StockCheckModel::getCheckBillInfo(this, record_->id);
    if (!alive || !head)
        co_return;
    checkId_ = QString::number(head->checkId);
    number_ = head->number;
    QString time = head->checkTime;
    time.replace(QLatin1Char('/'), QLatin1Char('-'));
    dateText_ = core::DateUtil::formatDateStr(time);
    mode_ = modeOf(head->checkType);
    checker_ = head->checkEtypeId;
    // Emitted before the reload so that listeners have the id and mode when the table is asked to
    // load.
    emit headChanged();
    reloadTab(false, true);
}

QCoro::Task<void> StockCheckSession::pickChecker(QString etypeId)
{
    if (!editable_ || etypeId == checker_)
        co_return;
    checker_ = etypeId;
    emit headChanged();
    co_await StockCheckModel::updateCheckModel(this, checkId_, etypeId);
}

namespace {

SendResult notSent(const backend::RequestError& e) { return {false, e.reported}; }

} // namespace

// Sends rows by the route sendKind() picks and answers whether they were sent and, if not, whether
// the user has been told. If the session is gone, reported is true so that the caller does not try
// to show a message.
QCoro::Task<SendResult> StockCheckSession::send(std::vector<StockCheckInfoEntity> rows, bool insert, bool needLoad,
                                                bool isScanPtype, bool isSnno, QString scan,
                                                std::function<void(QString)> onDetailId)
{
    const core::Alive alive(this);
    const ScanKeys keys = scanKeys(isScanPtype, isSnno, scan);
    const SendKind kind = sendKind(checkId_, insert);
    if (kind == SendKind::create) {
        // A second change while the stocktaking is being created would
        // create a second one.
        if (creating_) {
            emit message(QStringLiteral("正在创建盘点单，请稍后再试"));
            co_return SendResult{false, true};
        }
        CheckHead head;
        head.ktypeId = store_.ktypeId.value_or(QString());
        head.startTime = startTime_;
        head.number = number_;
        head.checker = checker_;
        head.mode = mode_;
        creating_ = true;
        auto created = co_await StockCheckModel::createCheck(this, createBody(std::move(rows), head, keys));
        if (!alive)
            co_return SendResult{false, true};
        // Cleared on failure too, or no later send could create the stocktaking.
        creating_ = false;
        if (!created)
            co_return notSent(created.error());
        checkId_ = created->checkId;
        reloadTab(isScanPtype, true);
        co_return SendResult{true, false};
    }
    if (kind == SendKind::add) {
        const bool single = rows.size() == 1;
        auto added = co_await StockCheckModel::insertCheckDetail(this, addBody(rows, checkId_.toLongLong(), keys));
        if (!alive)
            co_return SendResult{false, true};
        if (!added)
            co_return notSent(added.error());
        if (!added->message.isEmpty())
            emit message(added->message);
        // One answered id can belong to just one row, so a send of several skips the callback, as
        // does a detailId that is not a text.
        if (single && onDetailId && added->detailId.is_string())
            onDetailId(QString::fromStdString(added->detailId.get<std::string>()));
        reloadTab(isScanPtype, needLoad);
        co_return SendResult{true, false};
    }
    // An update handles the first row alone, and nothing to update counts as sent.
    if (rows.empty())
        co_return SendResult{true, false};
    auto updated = co_await StockCheckModel::updateCheckDetail(this, StockCheckModel::rowForUpdate(rows.front(), checkId_));
    if (!alive)
        co_return SendResult{false, true};
    if (!updated)
        co_return notSent(updated.error());
    reloadTab(false, false);
    co_return SendResult{true, false};
}

QCoro::Task<SendResult> StockCheckSession::sendRow(StockCheckInfoEntity row, bool insert, bool needLoad,
                                                   std::function<void(QString)> onDetailId)
{
    const core::Alive alive(this);
    // Entered before sending, while row and onDetailId are still whole; both are moved away below.
    // The ticket ties the answer to this entry when several counts are under way.
    const int ticket = unsent_->begin(row, insert, needLoad, onDetailId);
    emit unsentChanged();
    std::vector<StockCheckInfoEntity> rows;
    rows.push_back(std::move(row));
    SendResult r = co_await send(std::move(rows), insert, needLoad, false, false, QString(), std::move(onDetailId));
    if (!alive)
        co_return r;
    unsent_->settle(ticket, r.sent);
    emit unsentChanged();
    if (!r.sent && !r.reported) {
        // An answer that could not be read: nobody has told the cashier yet.
        emit message(kCountNotSent);
        r.reported = true;
    }
    co_return r;
}

QCoro::Task<SendResult> StockCheckSession::sendUnsent()
{
    const core::Alive alive(this);
    // Sending one at a time matters when no id exists yet: with two failed counts the first
    // creates the stocktaking and the second goes out under its id. Sent together, the second
    // would be refused by creating_.
    for (UnsentCounts::Entry& e : unsent_->failed()) {
        // Stops at the first failure: the next ones would only fail the same way.
        const SendResult r = co_await sendRow(std::move(e.row), e.insert, e.newRow, std::move(e.onDetailId));
        if (!alive || !r.sent)
            co_return r;
    }
    co_return SendResult{true, false};
}

// With checkId_ empty the next send creates a new stocktaking. Waiting counts belonged to the old
// one and go with it.
void StockCheckSession::letGo()
{
    checkId_.clear();
    unsent_->clear();
    emit unsentChanged();
}

QCoro::Task<void> StockCheckSession::chooseGoods(std::vector<StockCheckInfoEntity> rows)
{
    co_await send(std::move(rows), mode_ != CheckTableType::all, false);
}

QCoro::Task<void> StockCheckSession::scan(QString text)
{
    if (!editable_ || !scanSendable(text))
        co_return;
    // While one scan is handled, later ones wait in arrival order: with A running, B and C are
    // queued, and the loop below takes B, then C, before scanning_ is cleared.
    if (scanning_) {
        scans_.push_back(std::move(text));
        co_return;
    }
    const core::Alive alive(this);
    scanning_ = true;
    co_await scanOne(std::move(text));
    while (alive && !scans_.empty()) {
        QString next = std::move(scans_.front());
        scans_.pop_front();
        co_await scanOne(std::move(next));
    }
    if (alive)
        scanning_ = false;
}

// Works in two lookups: the text finds hits, and the hits find the rows to add. An empty answer to
// either gives the same message and sends nothing.
QCoro::Task<void> StockCheckSession::scanOne(QString text)
{
    const core::Alive alive(this);
    auto hits = co_await StockCheckModel::searchPtypeByScan(this, text);
    if (!alive || !hits)
        co_return;
    if (hits->empty()) {
        emit message(kNoGoodsFound);
        co_return;
    }
    const bool serial = scanHasSerial(hits.value());
    auto query = StockCheckBillQueryEntity::ofScanHits(hits.value(), store_.ktypeId.value_or(QString()));
    auto rows = co_await StockCheckModel::getPtypes(this, std::move(query));
    if (!alive || !rows)
        co_return;
    if (rows->empty()) {
        emit message(kNoGoodsFound);
        co_return;
    }
    co_await send(std::move(rows.value()), true, true, true, serial, text);
}

void StockCheckSession::wholeWarehouse()
{
    if (!editable_)
        return;
    // The stocktaking shown stays on the back end as it is.
    letGo();
    mode_ = CheckTableType::all;
    emit headChanged();
}

QCoro::Task<void> StockCheckSession::deleteDetail(QString detailId, bool whole)
{
    if (!editable_)
        co_return;
    const core::Alive alive(this);
    if (whole) {
        auto done = co_await StockCheckModel::deleteDetailByCheckId(this, checkId_);
        if (!alive || !done)
            co_return;
        // Done after the back end has agreed; a failed delete keeps the id and the waiting counts.
        letGo();
        reloadTab(false, true);
        co_return;
    }
    auto done = co_await StockCheckModel::deleteDetail(this, detailId);
    if (!alive || !done)
        co_return;
    unsent_->dropDetail(detailId);
    emit unsentChanged();
    reloadTab(false, true);
}

QCoro::Task<bool> StockCheckSession::save(bool finish)
{
    if (!editable_)
        co_return false;
    if (scanning_) {
        emit message(kit::kScansPending);
        co_return false;
    }
    const core::Alive alive(this);
    // A count on its way (sent as its field was left by this very press)
    // is awaited: its answer decides whether the save may go. Each send
    // ends within its request's own deadline; the wait is bounded anyway.
    const QDeadlineTimer patience(std::chrono::minutes(4));
    // unsentChanged also fires when a count starts or another one settles, so the condition is
    // tested again after each signal. The remaining time is passed on, which makes four minutes
    // the limit for the whole wait, not for one round.
    while (unsent_->anyInFlight() && !patience.hasExpired()) {
        co_await qCoro(this, &StockCheckSession::unsentChanged, std::chrono::milliseconds(patience.remainingTime()));
        if (!alive)
            co_return false;
    }
    const SendResult resent = co_await sendUnsent();
    if (!alive)
        co_return false;
    if (!unsent_->empty()) {
        // A stocktaking is never saved or finished without a count the
        // cashier entered.
        if (!resent.reported)
            emit message(kUnsentCounts);
        co_return false;
    }
    if (checkId_.isEmpty()) {
        emit message(kNoCountYet);
        co_return false;
    }
    // Built after the waits, so it carries the id that a resent count may just have created.
    const auto request = StockCheckModel::saveRequest(checkId_, checker_, finish);
    // One co_await per statement: the compiler mishandles them inside a
    // conditional expression.
    if (finish) {
        const auto saved = co_await StockCheckModel::saveInout(this, request);
        co_return saved.ok();
    }
    const auto saved = co_await StockCheckModel::saveCheck(this, request);
    co_return saved.ok();
}

// Select mode reloads whatever needLoad says. The update path, which passes false, therefore
// reloads there but just redraws in whole-warehouse mode.
void StockCheckSession::reloadTab(bool isScanPtype, bool needLoad)
{
    if (mode_ == CheckTableType::select || needLoad)
        emit reloadTable(checkId_, isScanPtype);
    else
        emit redrawTable();
}

} // namespace stock
