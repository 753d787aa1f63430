/*
 * Answers goods look-ups, prices, units and root types from the local goods database while its
 * generation is usable, and from the back end otherwise. These four reads ask for the source first
 * and ask again when the local read fails: a failure through damage has marked the file by then,
 * so the same call goes on to the HTTP request. Store lists come from the back end alone. When a
 * read is refused for being offline, it gives an empty answer instead of an error. Saved prices
 * and the stock of a bill are also written to the local copy while that copy is in use.
 */
#include "goods/PtypeModel.h"

#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "core/Json.h"
#include "core/StringUtil.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"
#include "settings/SpTool.h"

#include <QtDebug>
#include <algorithm>
#include <exception>

namespace goods {

using backend::HttpUtil;
using backend::NetMethod;
using backend::RequestError;
using backend::ResponseModel;
using core::Json;

namespace {

// The stamp of the goods generation in use; -1 without one.
qint64 stampInUse()
{
    try {
        return localdb::DatabaseConfig::load().ptypeTableTimestamp;
    } catch (const std::exception&) {
        // `localGoodsFailure` marks stamps from 0 up, so with -1 no generation gets marked.
        return -1;
    }
}

// A failure of the local goods file. A damaged file is marked (its look-ups
// turn to the back end, and the home screen has a new generation
// downloaded); it never reads as goods not found.
RequestError localGoodsFailure(const QString& message, bool damaged)
{
    const qint64 stamp = damaged ? stampInUse() : -1;
    if (stamp >= 0)
        localdb::DatabaseHelper::instance().noteGoodsDamaged(stamp);
    RequestError failed;
    failed.kind = RequestError::Kind::Format;
    // Damage replaces the reader's own message with the fixed text; other failures keep theirs.
    failed.message = damaged ? QString::fromUtf8(localdb::kGoodsDamagedMessage) : message;
    return failed;
}

// Runs a reader of the local database or of a reply; what it throws becomes
// the call's failure.
template <class T, class Read>
Result<T> goodsGuarded(Read read)
{
    // The database catch stands first so that damage reaches `localGoodsFailure` and marks the
    // file. The general catch only converts the exception, so a failure that lands there leaves
    // the source as it is.
    try {
        return read();
    } catch (const localdb::DatabaseError& e) {
        return localGoodsFailure(e.message(), e.damaged());
    } catch (const std::exception& e) {
        return RequestError::fromException(e);
    }
}

// Where the goods requests are answered now.
enum class GoodsSource {
    Backend, // the local goods are off (or not downloaded)
    Local,   // the generation in use
    Damaged, // the generation in use is damaged: the back end, while online
};

GoodsSource goodsSource()
{
    // The record is loaded again on each call. Callers depend on this: they ask once before a
    // local read and once after it failed, and the second answer shows a mark set in between.
    try {
        const localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        if (!config.useLocalGoods())
            return GoodsSource::Backend;
        // The mark is looked up by the stamp of the generation, so it speaks for that generation
        // alone.
        return localdb::DatabaseHelper::instance().isGoodsDamaged(config.ptypeTableTimestamp) ? GoodsSource::Damaged
                                                                                              : GoodsSource::Local;
    } catch (const std::exception&) {
        return GoodsSource::Backend; // no login or an unreadable record: the back end answers
    }
}

// Offline with a damaged goods file there is nowhere to look goods up.
RequestError damagedOffline()
{
    RequestError e;
    e.kind = RequestError::Kind::Other;
    e.message = QString::fromUtf8(localdb::kGoodsDamagedOfflineMessage);
    return e;
}

// The data list of a reply read item by item; an empty list without data.
template <class T, class ReadItem>
std::vector<T> goodsDataList(const ResponseModel& reply, ReadItem readItem)
{
    std::vector<T> out;
    // Missing data is an empty list, while data of another kind throws. Callers therefore run this
    // inside `goodsGuarded`, which turns the throw, or one from `readItem`, into the call's
    // failure.
    const Json* data = reply.dataOrNull();
    if (!data)
        return out;
    if (!data->is_array())
        throw core::JsonReadError("data: expected a list");
    for (const Json& item : *data)
        out.push_back(readItem(item));
    return out;
}

QCoro::Task<Result<ResponseModel>> goodsPost(QObject* context, const char* path, std::optional<Json> body = {},
                                             bool isLoading = true)
{
    co_return co_await HttpUtil::request(context, QString::fromLatin1(path), NetMethod::POST, std::move(body),
                                         isLoading);
}

// A combo's content row on a bill (not its head).
bool isComboContentRow(const model::GoodsDetailDto& line)
{
    // A missing detail id counts as "0". A row with detail id "15" under parent "7" is a content
    // row; the same row without a detail id is an ordinary line.
    return !line.isComboRow() && line.comboDetailId.value_or(QStringLiteral("0")) != QStringLiteral("0")
        && line.comboRowParId != QStringLiteral("0");
}

std::optional<QString> storeOtypeId()
{
    // Nothing comes back both without a store and for a store that has no id, so callers need just
    // one check.
    const auto store = settings::SpTool::getStoreInfo();
    return store ? store->otypeId : std::nullopt;
}

// A local search as the worker takes it: the login's employee, rights and
// goods limit, the current generation and its file, read on the screen's
// thread.
localdb::GoodsSearchAsk localSearchAsk(int pageIndex, int pageSize, model::BillPtypeRequest request)
{
    localdb::GoodsSearchAsk ask;
    const auto user = settings::SpTool::getLoginUser();
    // Replaces whatever employee the caller put into the request.
    request.etypeId = user.employeeId;
    ask.isAdmin = user.adminStatus.value_or(false);
    const auto config = settings::SpTool::getSystemConfig();
    // Without user info the limit stays unset, which is distinct from a limit of 0.
    ask.ptypeLimited = config.userInfo ? config.userInfo->ptypeLimited : std::optional<long long>();
    ask.config = localdb::DatabaseConfig::load();
    // The file is derived from the stamp of the very configuration put into the ask, so generation
    // and file cannot differ within one search.
    ask.file = localdb::goodsSearchFile(ask.config.ptypeTableTimestamp);
    ask.pageIndex = pageIndex;
    ask.pageSize = pageSize;
    ask.request = std::move(request);
    return ask;
}

} // namespace

// False for a damaged generation too, not only when the local goods are off.
bool PtypeModel::useLocal() { return goodsSource() == GoodsSource::Local; }

backend::HttpClientConfig PtypeModel::searchConfig(bool fullBarCode)
{
    backend::HttpClientConfig config;
    config.dataKey = QStringLiteral("data");
    config.codeKey = QStringLiteral("code");
    config.messageKey = QStringLiteral("message");
    config.successCode = 200;
    // A scan waits at most a twelfth as long as a typed search (5000 against 60000), since the
    // cashier stands waiting for it. The same value serves as the receive timeout below.
    config.connectTimeout = fullBarCode ? 5000 : 60000;
    config.receiveTimeout = config.connectTimeout;
    return config;
}

namespace {

// One page of the look-up from the generation in use.
QCoro::Task<Result<std::vector<model::PtypeListModel>>> selectLocal(QObject* context, int pageIndex, int pageSize,
                                                                  model::BillPtypeRequest request)
{
    using List = std::vector<model::PtypeListModel>;
    // Loading the configuration can throw; guarded here, that ends the look-up as a failure before
    // a search is started.
    auto asked = goodsGuarded<localdb::GoodsSearchAsk>([&] { return localSearchAsk(pageIndex, pageSize, request); });
    if (!asked)
        co_return asked.error();
    // A scan goes through the barcode indexes and stays on the event
    // loop: it is short, and the cashier waits for it anyway.
    if (request.fullBarCode) {
        // `searchByPtype` chooses between a search by goods and one by unit and SKU. The reader
        // runs at once, so the references it captures outlive it.
        co_return goodsGuarded<List>([&]() -> List {
            const localdb::GoodsSearchAsk& a = asked.value();
            return a.request.searchByPtype
                ? localdb::PtypeDbManager::searchPtype(a.isAdmin, pageIndex, pageSize, a.ptypeLimited, a.request)
                : localdb::PtypeDbManager::searchUnitSku(a.isAdmin, pageIndex, pageSize, a.ptypeLimited, a.request);
        });
    }
    // Every other search runs on the search worker while the screen
    // stays live. A first page is a new search of the screen (the
    // context): the screen's older searches are dropped.
    auto searching = localdb::GoodsSearchWorker::instance().search(std::move(asked.value()),
                                                                   reinterpret_cast<quintptr>(context), pageIndex <= 1);
    // The context went in only as a number that names the screen; nothing is called on it here
    // after the wait.
    localdb::GoodsSearchAnswer answer = co_await std::move(searching);
    switch (answer.outcome) {
    case localdb::GoodsSearchAnswer::Outcome::Found:
        co_return std::move(answer.records);
    // A dropped search ends as a cancellation already flagged as reported, not as an empty page,
    // which would read as no goods found.
    case localdb::GoodsSearchAnswer::Outcome::Superseded: {
        RequestError dropped;
        dropped.kind = RequestError::Kind::Cancel;
        dropped.reported = true;
        co_return dropped;
    }
    case localdb::GoodsSearchAnswer::Outcome::Failed:
        break;
    }
    // Marks a damaged file before returning, which is what lets `selectPtypeAndCombo` see the
    // changed source and turn to the back end.
    co_return localGoodsFailure(answer.error, answer.damaged);
}

} // namespace

QCoro::Task<Result<std::vector<model::PtypeListModel>>> PtypeModel::selectPtypeAndCombo(
    QObject* context, int pageIndex, int pageSize, model::BillPtypeRequest request)
{
    using List = std::vector<model::PtypeListModel>;
    if (goodsSource() == GoodsSource::Local) {
        // `request` is copied, not moved, because the back end request below still needs it if the
        // file proves damaged.
        auto local = co_await selectLocal(context, pageIndex, pageSize, request);
        // A file this very look-up found damaged: the back end answers it.
        if (local || goodsSource() != GoodsSource::Damaged)
            co_return local;
    }
    // Covers a file marked earlier as well as one marked a moment ago. Without this check the
    // offline refusal further down would become an empty page, and the goods would seem not to
    // exist.
    if (goodsSource() == GoodsSource::Damaged && backend::OfflineMode::isOffline())
        co_return damagedOffline();
    Json body = Json::object();
    body["pageIndex"] = pageIndex;
    body["pageSize"] = pageSize;
    body["queryParams"] = request.toJson();
    HttpUtil::Options options;
    options.data = std::move(body);
    options.config = searchConfig(request.fullBarCode);
    // A look-up the cashier leaves at its spinner is over: its answer is
    // dropped, whatever arrives after.
    options.leavable = true;
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/bill/selectPtypeAndCombo"), std::move(options));
    // Reached offline when the local goods are off: the page is then simply empty.
    if (r.isOfflineRefusal())
        co_return List{};
    if (!r)
        co_return r.error();
    const ResponseModel& reply = r.value();
    const Json* data = reply.dataOrNull();
    // A reply with another code is an empty page here too, unlike in `getPtypeUnitList`, which
    // reports it as an error.
    if (reply.code != 200 || !data)
        co_return List{};
    co_return goodsGuarded<List>([&]() -> List {
        List out;
        // The page sits under "list" inside the data object, so `goodsDataList`, which expects the
        // data itself to be a list, does not fit. Data that is no object, or has no list, gives an
        // empty page.
        const Json* list = data->is_object() ? core::strict::array(*data, "list") : nullptr;
        if (!list)
            return out;
        for (const Json& item : *list)
            out.push_back(model::PtypeListModel::fromMap(item));
        return out;
    });
}

QCoro::Task<Result<std::vector<model::PtypePriceDto>>> PtypeModel::getPtypePrice(QObject* context,
                                                                                  std::vector<model::GoodsDetailDto> lines)
{
    using List = std::vector<model::PtypePriceDto>;
    if (lines.empty())
        co_return List{};
    const auto otypeId = storeOtypeId();
    // Checked before the source is chosen, because the local price list and the back end both need
    // the store's id.
    if (!otypeId || otypeId->isEmpty()) {
        RequestError err;
        err.kind = RequestError::Kind::Format;
        err.message = QStringLiteral("门店信息为空");
        co_return err;
    }
    if (useLocal()) {
        auto local = goodsGuarded<List>([&]() -> List {
            std::vector<Json> rows;
            rows.reserve(lines.size());
            // The local reader gets every line, combo contents included; the request to the back
            // end further down leaves those out.
            for (const auto& line : lines) {
                Json row = Json::object();
                row["ptypeId"] = core::sstr(line.ptypeId);
                row["unitId"] = core::sstr(line.unitId);
                row["skuId"] = core::jsonOf(line.skuId);
                // A line without a SKU price sends an explicit null, so the key is present in each
                // row.
                row["skuPrice"] = line.skuPrice ? Json(*line.skuPrice) : Json(nullptr);
                rows.push_back(std::move(row));
            }
            List out;
            for (const Json& price : localdb::PtypeDbManager::selectPriceList(rows, *otypeId))
                out.push_back(model::PtypePriceDto::fromMap(price));
            return out;
        });
        // A file this very read found damaged: the back end answers it.
        if (local || goodsSource() != GoodsSource::Damaged)
            co_return local;
    }
    Json goodsList = Json::array();
    for (const auto& line : lines) {
        // The request can hold fewer rows than `lines`: a combo head with two contents sends one
        // row. Prices must therefore be matched to lines by their ids, not by position.
        if (isComboContentRow(line))
            continue;
        Json row = Json::object();
        row["ptypeId"] = core::sstr(line.ptypeId);
        row["skuId"] = core::jsonOf(line.skuId);
        row["unitId"] = core::sstr(line.unitId);
        goodsList.push_back(std::move(row));
    }
    Json body = Json::object();
    body["goodsList"] = std::move(goodsList);
    body["otypeId"] = core::sstr(*otypeId);
    body["searchRetailPrice"] = true;
    auto r = co_await goodsPost(context, "shopsale/bill/getPosPtypePrice", std::move(body));
    // Success with no prices; a caller has to expect lines that stay without one.
    if (r.isOfflineRefusal())
        co_return List{};
    if (!r)
        co_return r.error();
    co_return goodsGuarded<List>(
        [&] { return goodsDataList<model::PtypePriceDto>(r.value(), model::PtypePriceDto::fromMap); });
}

QCoro::Task<Result<std::vector<model::PtypeUnitDto>>> PtypeModel::getPtypeUnitList(QObject* context, QString ptypeId,
                                                                                    QString skuId)
{
    using List = std::vector<model::PtypeUnitDto>;
    if (useLocal()) {
        // `ptypeId` and `skuId` are taken by value, so they stay valid for the request below and
        // across its wait.
        auto local = goodsGuarded<List>([&] { return localdb::PtypeDbManager::getPtypeUnitList(ptypeId, skuId); });
        if (local || goodsSource() != GoodsSource::Damaged)
            co_return local;
    }
    Json body = Json::object();
    body["ptypeId"] = core::sstr(ptypeId);
    body["skuId"] = core::sstr(skuId);
    auto r = co_await goodsPost(context, "shopsale/baseInfo/getPtypeUnitList", std::move(body));
    if (r.isOfflineRefusal())
        co_return List{};
    if (!r)
        co_return r.error();
    // A refused look-up is an error here, with the reply's message or an empty text, so it cannot
    // pass for goods without units.
    if (r.value().code != 200) {
        RequestError err;
        err.kind = RequestError::Kind::Other;
        err.message = r.value().message.value_or(QString());
        co_return err;
    }
    co_return goodsGuarded<List>(
        [&] { return goodsDataList<model::PtypeUnitDto>(r.value(), model::PtypeUnitDto::fromJson); });
}

QCoro::Task<Result<std::vector<model::GoodsType>>> PtypeModel::getPtypeAllRootType(QObject* context)
{
    using List = std::vector<model::GoodsType>;
    if (useLocal()) {
        auto local = goodsGuarded<List>([] { return localdb::PtypeDbManager::getPtypeAllRootType(); });
        // Only damage leads on to the back end; another local failure is returned as it is.
        if (local || goodsSource() != GoodsSource::Damaged)
            co_return local;
    }
    auto r = co_await goodsPost(context, "shopsale/bill/getPtypeAllRootType");
    if (r.isOfflineRefusal())
        co_return List{};
    if (!r)
        co_return r.error();
    co_return goodsGuarded<List>([&] { return goodsDataList<model::GoodsType>(r.value(), model::GoodsType::fromMap); });
}

QCoro::Task<Result<bool>> PtypeModel::addOrUpdateOtypePrice(QObject* context, model::GoodsDetailDto line)
{
    Json body = Json::object();
    body["ptypeId"] = core::sstr(line.ptypeId);
    body["skuId"] = core::jsonOf(line.skuId);
    body["unitId"] = core::sstr(line.unitId);
    const auto otypeId = storeOtypeId();
    // A missing store does not stop the save; the field is just left out of the body.
    if (otypeId)
        body["otypeId"] = core::sstr(*otypeId);
    body["price"] = core::jsonNumber(line.currencyPrice);
    // The back end comes first and without the loading display. An offline refusal is passed on as
    // an error, unlike in the reads above, since the price was not saved.
    auto r = co_await goodsPost(context, "shopsale/ptype/addOrUpdateOtypePrice", std::move(body), false);
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    // The local write needs the text the back end sent as data. Without such a text, or with the
    // local goods not in use, the call succeeds and leaves the local copy alone.
    if (data && data->is_string() && useLocal()) {
        auto local = goodsGuarded<bool>([&] {
            localdb::PtypeDbManager::addOrUpdateOtypePrice(line, QString::fromStdString(data->get<std::string>()));
            return true;
        });
        // By now the back end has answered the save, so this error concerns the local copy alone.
        if (!local)
            co_return local.error();
    }
    co_return true;
}

std::vector<Json> PtypeModel::stockRowsOfBill(const std::vector<model::GoodsDetailDto>& inDetail,
                                              const std::vector<model::GoodsDetailDto>& outDetail,
                                              const QString& ktypeId)
{
    // Builds signed changes, one row for each goods, SKU and warehouse. An exchange that hands out
    // 2 boxes at rate 12 and takes back 1 first gives -24, then adds 12, leaving one row with -12.
    std::vector<Json> rows;
    const auto addRows = [&](const std::vector<model::GoodsDetailDto>& lines, bool leaving) {
        for (const auto& line : lines) {
            // Lines of category 2 and lines without a positive quantity move no stock.
            if (line.pcategory == core::Decimal(2) || line.unitQty <= core::Decimal(0))
                continue;
            const core::Decimal rate = line.unitRate.value_or(core::Decimal(1));
            core::Decimal qty = rate == core::Decimal(1) ? line.unitQty : line.unitQty * rate;
            // The unit quantity is above 0 here, so only a negative rate leads to this. The list a
            // line is in decides the sign, not the line itself.
            if (qty < core::Decimal(0))
                qty = -qty;
            if (leaving)
                qty = -qty;
            const std::string ptypeId = core::sstr(line.ptypeId);
            const Json skuId = core::jsonOf(line.skuId);
            const std::string ktype = core::sstr(ktypeId);
            // The unit is no part of the match: quantities are already multiplied by their rate,
            // so a box line and a piece line of the same SKU add up in one row.
            auto same = std::find_if(rows.begin(), rows.end(), [&](const Json& row) {
                return row["ptypeId"] == ptypeId && row["skuId"] == skuId && row["ktypeId"] == ktype;
            });
            if (same != rows.end()) {
                // The stored number goes back to a decimal for the sum, so that adding many lines
                // does not gather binary rounding errors.
                const core::Decimal sum = core::decimalOfNumber((*same)["qty"]).value_or(core::Decimal(0)) + qty;
                (*same)["qty"] = core::jsonNumber(sum);
                continue;
            }
            Json row = Json::object();
            row["ptypeId"] = ptypeId;
            row["skuId"] = skuId;
            row["ktypeId"] = ktype;
            row["qty"] = core::jsonNumber(qty);
            rows.push_back(std::move(row));
        }
    };
    // Outgoing lines come first, which settles the order of the rows but not their sums. A row
    // whose sum reaches 0 stays in the list.
    addRows(outDetail, true);
    addRows(inDetail, false);
    return rows;
}

void PtypeModel::changePtypeStockQtyByGoodsBill(const std::vector<model::GoodsDetailDto>& inDetail,
                                                const std::vector<model::GoodsDetailDto>& outDetail)
{
    // Without usable local goods there is no local stock to keep, so nothing is written.
    if ((inDetail.empty() && outDetail.empty()) || !useLocal())
        return;
    try {
        const auto store = settings::SpTool::getStoreInfo();
        // Thrown only to reach the catch below, which also takes the failures of the database
        // write.
        if (!store || !store->ktypeId || store->ktypeId->isEmpty())
            throw std::runtime_error("门店仓库为空");
        localdb::PtypeDbManager::changePtypeStockQty(stockRowsOfBill(inDetail, outDetail, *store->ktypeId));
    } catch (const std::exception& e) {
        // The failure ends here in the log; the caller is not told and its bill goes on.
        qDebug().noquote() << QStringLiteral("更改本地库存失败：") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<Result<std::optional<std::vector<model::Otype>>>> BaseInfoModel::getOtypeList(QObject* context)
{
    using Out = std::optional<std::vector<model::Otype>>;
    Json body = Json::object();
    body["stoped"] = 0;
    auto r = co_await goodsPost(context, "shopsale/baseInfo/getOtypeList", std::move(body));
    // No value means offline or a reply without data; an empty list means the back end really sent
    // one without stores.
    if (r.isOfflineRefusal())
        co_return Out{};
    if (!r)
        co_return r.error();
    if (!r.value().dataOrNull())
        co_return Out{};
    co_return goodsGuarded<Out>(
        [&] { return Out(goodsDataList<model::Otype>(r.value(), model::Otype::fromJson)); });
}

QCoro::Task<Result<std::vector<model::OtypeWithKtypeDTO>>> BaseInfoModel::selectOtypeWithKtype(QObject* context)
{
    using List = std::vector<model::OtypeWithKtypeDTO>;
    auto r = co_await goodsPost(context, "shopsale/baseinfo/selectOtypeWithKtypeInfo");
    // Offline and missing data both come out as an empty list here, so a caller cannot tell them
    // apart as it can with `getOtypeList`.
    if (r.isOfflineRefusal())
        co_return List{};
    if (!r)
        co_return r.error();
    co_return goodsGuarded<List>(
        [&] { return goodsDataList<model::OtypeWithKtypeDTO>(r.value(), model::OtypeWithKtypeDTO::fromMap); });
}

} // namespace goods
