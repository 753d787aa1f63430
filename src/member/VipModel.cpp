#include "member/VipModel.h"

#include "backend/HttpUtil.h"
#include "backend/JsonListStream.h"
#include "backend/ReplyReader.h"
#include "backend/ReplyStream.h"
#include "core/Json.h"
#include "model/json/ReadRecord.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <atomic>
#include <exception>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace member {

using backend::HttpUtil;
using backend::NetMethod;
using backend::RequestError;
using backend::ResponseModel;
using backend::Result;
using core::Json;

namespace {

// glibc raises its mmap threshold to the largest block freed (up to 32 MB)
// and its trim threshold to twice that. After one long list, the next list's
// large blocks (its vector of records) are then taken from the worker's
// arena, and the free top of a thread's arena is given back only beyond the
// raised trim threshold - malloc_trim leaves it alone: some 25 MB stayed with
// the till after every long list. Fixed thresholds keep large blocks in
// mappings of their own, gone when freed, and a free arena top goes back.
void fixAllocatorThresholds()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

} // namespace

QThreadPool& memberRecordPool()
{
    // Thousands of members take a thread a second or more to read.
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("memberRecords"));
        pool.setMaxThreadCount(1);
        // Before the first long list is read.
        fixAllocatorThresholds();
        return true;
    }();
    (void)configured;
    return pool;
}

namespace {

// From this many members on, a list is freed on the member record worker.
constexpr size_t kFreedOffThread = 500;

void returnFreedMemory();

} // namespace

std::shared_ptr<std::vector<VipWithLevelAssertsRightsCardDTO>> shareMemberList(
    std::vector<VipWithLevelAssertsRightsCardDTO> list)
{
    using List = std::vector<VipWithLevelAssertsRightsCardDTO>;
    return std::shared_ptr<List>(new List(std::move(list)), [](List* doomed) {
        if (doomed->size() < kFreedOffThread) {
            delete doomed;
            return;
        }
        memberRecordPool().start([doomed] {
            delete doomed;
            returnFreedMemory();
        });
    });
}

namespace {

// Offline a member call has no data, as for a reply without data.
template <class T, class Read>
Result<T> readMemberReply(const Result<ResponseModel>& r, Read read)
{
    return model::readReply<T>(r, read, model::Offline::AsEmpty);
}


// Each element of a JSON list read by `readItem`, in order.
template <class T, class ReadItem>
std::vector<T> memberListOf(const Json& list, std::string_view key, ReadItem readItem)
{
    if (!list.is_array())
        core::strict::typeError(key, "array", list);
    std::vector<T> out;
    out.reserve(list.size());
    for (const Json& item : list)
        out.push_back(readItem(item));
    return out;
}

// The list under `key` of the data object; nullopt without data or list.
template <class T, class ReadItem>
MaybeList<T> listUnder(const Json* data, const char* key, ReadItem readItem)
{
    if (!data)
        return std::nullopt;
    core::strict::asObject(*data, "data");
    const auto it = data->find(key);
    if (it == data->end() || it->is_null())
        return std::nullopt;
    return memberListOf<T>(*it, key, readItem);
}

// The data itself as a list; nullopt without data.
template <class T, class ReadItem>
MaybeList<T> dataList(const Json* data, ReadItem readItem)
{
    if (!data)
        return std::nullopt;
    return memberListOf<T>(*data, "data", readItem);
}

QCoro::Task<Result<ResponseModel>> postMember(QObject* context, const char* path, std::optional<Json> body)
{
    co_return co_await HttpUtil::request(context, QString::fromLatin1(path), NetMethod::POST, std::move(body));
}

// A member payment's post: its caller looks for a post whose answer was lost
// and tells the cashier itself.
QCoro::Task<Result<ResponseModel>> postPaidFor(QObject* context, const char* path, Json body)
{
    HttpUtil::Options o;
    o.data = std::move(body);
    o.callerTellsLostAnswer = true;
    o.callKind = backend::CallKind::MoneyPost;
    co_return co_await HttpUtil::request(context, QString::fromLatin1(path), std::move(o));
}

// Gives the memory a long list's reading freed back to the system: glibc
// keeps freed blocks in the arena of the thread that freed them, so a worker
// that read thousands of members would hold on to their space.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// A member list read as its reply streams in. The pieces of the body go to
// the member record worker in order; there each element of the data list
// becomes a record as soon as it is whole, and its text and tree go at once.
// So neither the body nor a tree of thousands of members ever stands whole
// beside the records. The call takes no more of the body while more than
// kStreamAheadBytes wait for the worker.
//
// What the reading leaves is judged as the request entry judges every reply:
// an envelope that cannot be read or that refuses fails with the reply, for
// the request entry's rules to tell; offline there is no list.
constexpr qint64 kStreamAheadBytes = 512 * 1024;

template <class T, class ReadItem>
struct MemberListReading {
    explicit MemberListReading(ReadItem read)
        : readItem(std::move(read))
        , scan(backend::JsonListStream::Reader{[this] { listStarted(); },
                                               [this](std::string_view text) { element(text); }})
    {
    }

    // Worker only, from here on.
    void listStarted()
    {
        items.clear();
        itemError = nullptr;
    }

    void element(std::string_view text)
    {
        if (unreadable)
            return;
        if (itemError) {
            // Only whether the body is still JSON counts now.
            if (!Json::accept(text))
                unreadable = true;
            return;
        }
        std::optional<Json> parsed = core::parseJson(text);
        if (!parsed) {
            unreadable = true; // no JSON, so the whole body is none
            items = std::vector<T>();
            return;
        }
        try {
            items.push_back(readItem(*parsed));
        } catch (...) {
            itemError = std::current_exception();
            items = std::vector<T>();
        }
    }

    // What was read so far, let go.
    void drop()
    {
        items = std::vector<T>();
        itemError = nullptr;
    }

    Result<MaybeList<T>> finish()
    {
        const std::optional<Json> envelope = scan.finish();
        const auto envelopeFailure = [](RequestError::Kind kind, const QString& message) {
            RequestError e;
            e.kind = kind;
            e.message = message;
            e.reply = RequestError::Reply{200, QString(), QByteArray()};
            return e;
        };
        if (unreadable || !envelope)
            return envelopeFailure(RequestError::Kind::Format, backend::replyFailureText(200, QString()));
        ResponseModel head;
        try {
            head = ResponseModel::headOf(*envelope);
        } catch (const core::JsonReadError&) {
            return envelopeFailure(RequestError::Kind::Format,
                                   backend::replyFailureText(200, backend::bodyMessage(*envelope)));
        }
        if (!head.isSuccess())
            return envelopeFailure(RequestError::Kind::Other, head.message.value_or(QString()));
        const Json* data = core::find(*envelope, "data");
        if (!data || data->is_null())
            return MaybeList<T>();
        try {
            if (!data->is_array())
                core::strict::typeError("data", "array", *data);
            // A list the scan did not take out (its key written with
            // escapes) is read from the envelope.
            if (!data->empty())
                return MaybeList<T>(memberListOf<T>(*data, "data", readItem));
            if (itemError)
                std::rethrow_exception(itemError);
        } catch (const core::JsonReadError& e) {
            return RequestError::fromException(e);
        } catch (const Json::exception& e) {
            return RequestError::fromException(e);
        }
        return MaybeList<T>(std::move(items));
    }

    ReadItem readItem;
    backend::JsonListStream scan;
    std::vector<T> items;
    std::exception_ptr itemError; // the first element that does not read
    bool unreadable = false;
    // Set when the call failed: the pieces still queued are dropped unread.
    std::atomic<bool> abandoned{false};
};

template <class T, class ReadItem>
class MemberListStream : public backend::ReplyStream, public std::enable_shared_from_this<MemberListStream<T, ReadItem>> {
public:
    using Reading = MemberListReading<T, ReadItem>;

    explicit MemberListStream(ReadItem readItem)
        : reading_(std::make_shared<Reading>(std::move(readItem)))
    {
    }

    void take(QByteArray bytes) override
    {
        const qint64 n = bytes.size();
        pending_->fetch_add(n);
        std::weak_ptr<MemberListStream> self = this->weak_from_this();
        memberRecordPool().start([reading = reading_, bytes = std::move(bytes), n, pending = pending_,
                                  waiting = waiting_, self]() mutable {
            if (!reading->abandoned.load() && !reading->scan.broken())
                reading->scan.feed(bytes);
            bytes = QByteArray();
            const qint64 left = pending->fetch_sub(n) - n;
            if (left <= kStreamAheadBytes && waiting->exchange(false)) {
                // The call waits on the screen's thread: it reads on there.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self] {
                        if (auto stream = self.lock(); stream && stream->resume)
                            stream->resume();
                    },
                    Qt::QueuedConnection);
            }
        });
    }

    bool behind() const override
    {
        if (pending_->load() <= kStreamAheadBytes)
            return false;
        // Said before looking again, so that the worker catching up in
        // between cannot miss it.
        waiting_->store(true);
        return pending_->load() > kStreamAheadBytes;
    }

    // The records once every piece is read: the last task on the worker.
    QFuture<std::shared_ptr<Result<MaybeList<T>>>> finished()
    {
        return QtConcurrent::run(&memberRecordPool(), [reading = reading_] {
            auto out = std::make_shared<Result<MaybeList<T>>>(reading->finish());
            // The memory the reading freed (texts, trees) goes back.
            returnFreedMemory();
            return out;
        });
    }

    // The call failed or was left: the pieces still queued are dropped
    // unread, and the members read so far go on the worker after them. A
    // list the cashier left halfway through is thousands of records made on
    // the worker; their memory goes back as a whole list's does.
    void abandon()
    {
        reading_->abandoned.store(true);
        memberRecordPool().start([reading = reading_] {
            reading->drop();
            returnFreedMemory();
        });
    }

private:
    std::shared_ptr<Reading> reading_;
    std::shared_ptr<std::atomic<qint64>> pending_ = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<std::atomic<bool>> waiting_ = std::make_shared<std::atomic<bool>>(false);
};

// Asks for a list that may run to thousands of members and reads it as it
// comes. A failure of the envelope is told as the request entry tells every
// call's.
template <class T, class ReadItem>
QCoro::Task<Result<MaybeList<T>>> requestMemberList(QObject* context, QString path, HttpUtil::Options o,
                                                   ReadItem readItem)
{
    const core::Alive screen(context);
    const bool told = o.autoHandleError;
    auto stream = std::make_shared<MemberListStream<T, ReadItem>>(readItem);
    o.stream = stream;
    auto r = co_await HttpUtil::request(context, std::move(path), std::move(o));
    if (!r) {
        stream->abandon();
        co_return readMemberReply<MaybeList<T>>(r, [](const Json*) { return MaybeList<T>(); });
    }
    // Every piece of the body is queued on the worker already; the records
    // come back in a pointer (a future hands out copies).
    QFuture<std::shared_ptr<Result<MaybeList<T>>>> reading = stream->finished();
    stream.reset();
    const std::shared_ptr<Result<MaybeList<T>>> records = co_await reading;
    Result<MaybeList<T>> read = std::move(*records);
    if (!read && read.error().reply)
        co_return co_await HttpUtil::reportFailure(screen, std::move(read.error()), told);
    co_return read;
}

QString ownStoreId()
{
    const auto store = settings::SpTool::getStoreInfo();
    return store && store->otypeId ? *store->otypeId : QString();
}

Json kindList(const std::vector<long long>& kinds)
{
    Json out = Json::array();
    for (long long k : kinds)
        out.push_back(k);
    return out;
}

QCoro::Task<Result<MaybeList<model::SsCardDto>>> postCardQuery(QObject* context, Json body)
{
    auto r = co_await postMember(context, "member/card/getCardByVipId", std::move(body));
    co_return readMemberReply<MaybeList<model::SsCardDto>>(r, [](const Json* data) {
        return dataList<model::SsCardDto>(data, [](const Json& c) { return model::SsCardDto::fromMap(c); });
    });
}

} // namespace

// ---- reference data ----

QCoro::Task<Result<MaybeList<VipTag>>> VipModel::getVipTagList(QObject* context)
{
    auto r = co_await postMember(context, "member/vip/getAllTags", std::nullopt);
    co_return readMemberReply<MaybeList<VipTag>>(
        r, [](const Json* data) { return listUnder<VipTag>(data, "tags", &VipTag::fromJson); });
}

QCoro::Task<Result<MaybeList<VipLevelDto>>> VipModel::getVipLevelList(QObject* context,
                                                                       std::optional<long long> vipType)
{
    Json body = Json::object();
    body["stoped"] = 0;
    body["vipType"] = vipType ? Json(*vipType) : Json(nullptr);
    auto r = co_await postMember(context, "member/vipLevel/getVipLevelList", std::move(body));
    co_return readMemberReply<MaybeList<VipLevelDto>>(
        r, [](const Json* data) { return dataList<VipLevelDto>(data, &VipLevelDto::fromJson); });
}

QCoro::Task<Result<MaybeList<CardTemplate>>> VipModel::getRightsCardTemplateList(QObject* context)
{
    Json body = Json::object();
    body["page"] = 1;
    body["pageSize"] = 99999;
    body["stoped"] = 0;
    auto r = co_await postMember(context, "member/rightscard/getRightsCardList", std::move(body));
    co_return readMemberReply<MaybeList<CardTemplate>>(
        r, [](const Json* data) { return listUnder<CardTemplate>(data, "list", &CardTemplate::fromJson); });
}

// ---- members ----

QCoro::Task<Result<MaybeList<VipWithLevelAssertsRightsCardDTO>>> VipModel::getVipWithLevelScoreRightsCardByCode(
    QObject* context, QString phone, bool fuzzyQuery)
{
    using List = MaybeList<VipWithLevelAssertsRightsCardDTO>;
    if (phone.isEmpty())
        co_return List();
    const QString otypeId = ownStoreId();
    if (otypeId.isEmpty())
        co_return List();
    Json body = Json::object();
    body["code"] = core::sstr(phone);
    body["otypeId"] = core::sstr(otypeId);
    body["type"] = 4;
    if (!fuzzyQuery)
        body["fuzzyQuery"] = false;
    // A read the cashier may leave: the search that waits for it ends at
    // once, and its answer, should it come, chooses nobody.
    HttpUtil::Options o;
    o.data = std::move(body);
    o.leavable = true;
    o.maxReplyBytes = kMemberSearchMaxReplyBytes;
    co_return co_await requestMemberList<VipWithLevelAssertsRightsCardDTO>(
        context, QStringLiteral("member/vip/getVipByCode"), std::move(o), &VipWithLevelAssertsRightsCardDTO::fromJson);
}

QCoro::Task<Result<std::optional<VipWithLevelAssertsRightsCardDTO>>> VipModel::getVipWithLevelScoreRightsCardById(
    QObject* context, QString vipId, QString otypeId)
{
    using One = std::optional<VipWithLevelAssertsRightsCardDTO>;
    if (vipId.isEmpty())
        co_return One();
    Json body = Json::object();
    body["vipId"] = core::sstr(vipId);
    body["otypeId"] = core::sstr(otypeId);
    // A read the cashier may leave, as the search by phone: whoever waits
    // for it (the member panel after a renewal or a registration) is free at
    // once, and its answer, should it come, sets nothing.
    HttpUtil::Options o;
    o.data = std::move(body);
    o.leavable = true;
    auto r = co_await HttpUtil::request(context, QStringLiteral("member/vip/getVipWithRightsAndOtypeById"), std::move(o));
    co_return readMemberReply<One>(r, [](const Json* data) -> One {
        if (!data)
            return std::nullopt;
        return VipWithLevelAssertsRightsCardDTO::fromJson(*data);
    });
}

QCoro::Task<Result<std::optional<VipWithLevelAssertsRightsCardDTO>>> VipModel::getVipById(QObject* context,
                                                                                           QString vipId)
{
    co_return co_await getVipWithLevelScoreRightsCardById(context, std::move(vipId), ownStoreId());
}

QCoro::Task<Result<MaybeList<model::SsCardDto>>> VipModel::getCardByVipId(QObject* context,
                                                                          std::vector<long long> cardTypes,
                                                                          QString otypeId, QString vipId)
{
    Json body = Json::object();
    body["vipId"] = core::sstr(vipId);
    body["otypeId"] = core::sstr(otypeId);
    body["cardType"] = kindList(cardTypes);
    co_return co_await postCardQuery(context, std::move(body));
}

// ---- registration, points and paid membership ----

QCoro::Task<Result<QString>> VipModel::addOrEditVip(QObject* context, AddOrEditVipDTO record)
{
    co_return co_await addVip(context, record.toJson());
}

QCoro::Task<Result<QString>> VipModel::addVip(QObject* context, Json body, bool paidFor)
{
    Result<ResponseModel> r;
    if (paidFor)
        r = co_await postPaidFor(context, "member/vip/addOrEditVip", std::move(body));
    else
        r = co_await postMember(context, "member/vip/addOrEditVip", std::move(body));
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    if (data && data->is_string() && !data->get_ref<const std::string&>().empty())
        co_return core::qstr(data->get_ref<const std::string&>());
    if (data && data->is_number_integer())
        co_return QString::number(data->get<long long>());
    RequestError noId;
    noId.kind = RequestError::Kind::Other;
    noId.message = r.value().message.value_or(QString());
    co_return noId;
}

QCoro::Task<bool> VipModel::givingScore(QObject* context, Json body)
{
    auto r = co_await postMember(context, "member/vip/vipAssertsChange", std::move(body));
    co_return r.ok() && r.value().isSuccess();
}

QCoro::Task<Result<std::optional<CardCouponCardTemplate>>> VipModel::getLevelRightsByLevelId(QObject* context,
                                                                                            QString levelId)
{
    using One = std::optional<CardCouponCardTemplate>;
    // The id is the back end's but it goes into the query: encoded, so that
    // "&", "#" or "/" cannot change the call.
    const QString path = QStringLiteral("member/vipLevel/getCardByLevelId?id=")
                       + QString::fromLatin1(QUrl::toPercentEncoding(levelId));
    auto r = co_await HttpUtil::request(context, path, NetMethod::POST);
    co_return readMemberReply<One>(r, [](const Json* data) -> One {
        if (!data)
            return std::nullopt;
        return CardCouponCardTemplate::fromMap(*data);
    });
}

QCoro::Task<Result<std::vector<VipFeeRecord>>> VipModel::selectFeeRecordByVipId(QObject* context, QString vipId)
{
    using List = std::vector<VipFeeRecord>;
    Json bare = core::sstr(vipId); // a JSON text goes unquoted: the id is the whole body
    auto r = co_await postMember(context, "member/vip/selectFeeRecordByVipId", std::move(bare));
    if (r.isOfflineRefusal())
        co_return r.error(); // the price cannot be worked out without the fees
    co_return readMemberReply<List>(r, [](const Json* data) -> List {
        return dataList<VipFeeRecord>(data, &VipFeeRecord::fromMap).value_or(List());
    });
}

QCoro::Task<Result<bool>> VipModel::renewOrUpgradeSVIP(QObject* context, Json body)
{
    auto r = co_await postPaidFor(context, "member/vip/renewOrUpgradeSVIP", std::move(body));
    if (!r)
        co_return r.error(); // offline too: nothing was recorded
    if (!r.value().isSuccess()) {
        RequestError refused;
        refused.message = r.value().message.value_or(QString());
        co_return refused;
    }
    co_return true;
}

Json VipModel::renewBody(const QString& vipId, const QString& levelId, const QString& levelRuleId,
                         const std::vector<model::PaymentDto>& payments, const QString& btypeId,
                         const std::optional<QString>& etypeId, const std::optional<QString>& otypeId,
                         const QString& memo)
{
    Json list = Json::array();
    for (const model::PaymentDto& p : payments) {
        Json one = Json::object();
        one["atypeId"] = core::jsonOf(p.atypeId);
        one["paywayId"] = core::jsonOf(p.paywayId);
        one["currencyAtypeTotal"] = core::sstr(p.currencyAtypeTotal);
        one["paywayType"] = core::jsonOf(p.paywayType);
        one["paywayFullname"] = core::jsonOf(p.paywayFullname);
        one["outNo"] = core::jsonOf(p.outNo);
        list.push_back(std::move(one));
    }
    Json j = Json::object();
    j["vipId"] = core::sstr(vipId);
    j["levelId"] = core::sstr(levelId);
    j["levelRuleId"] = core::sstr(levelRuleId);
    j["payment"] = std::move(list);
    j["btypeId"] = core::sstr(btypeId);
    j["etypeId"] = core::jsonOf(etypeId);
    j["otypeId"] = core::jsonOf(otypeId);
    j["memo"] = core::sstr(memo);
    return j;
}

// ---- cards and card templates ----

QCoro::Task<Result<MaybeList<model::SsCardDto>>> CardTemplateModel::getCardByVipId(QObject* context, QString vipId)
{
    Json body = Json::object();
    body["vipId"] = core::sstr(vipId);
    body["cardType"] = kindList({0, 1});
    co_return co_await postCardQuery(context, std::move(body));
}

QCoro::Task<Result<MaybeList<CardCouponCardTemplate>>> CardTemplateModel::getCardTemplateListByIds(QObject* context,
                                                                                                   QStringList ids)
{
    Json body = Json::array();
    for (const QString& id : ids)
        body.push_back(core::sstr(id));
    auto r = co_await postMember(context, "member/cardTemplate/getCardTemplateListByIds", std::move(body));
    co_return readMemberReply<MaybeList<CardCouponCardTemplate>>(r, [](const Json* data) {
        return dataList<CardCouponCardTemplate>(data, &CardCouponCardTemplate::fromMap);
    });
}

QCoro::Task<Result<std::optional<CardCouponCardTemplate>>> CardTemplateModel::getCardTemplateById(QObject* context,
                                                                                                 QString id)
{
    using One = std::optional<CardCouponCardTemplate>;
    // The id is the back end's, but it goes into the path: encoded, so that
    // "/", "?" or "#" cannot change the target. No encoding keeps "." and
    // ".." (or nothing) from being read as a step in the path, so those ask
    // for nothing.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        co_return One();
    auto r = co_await HttpUtil::request(context,
                                        QStringLiteral("member/cardTemplate/getCardTemplateInit/")
                                            + HttpUtil::pathSegment(id),
                                        NetMethod::GET);
    co_return readMemberReply<One>(r, [&r](const Json* data) -> One {
        if (!r || !r.value().code || !data || !data->is_object())
            return std::nullopt;
        return CardCouponCardTemplate::fromMap(*data);
    });
}

} // namespace member
