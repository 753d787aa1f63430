/*
 * Sends member payments to the back end and finds out whether one whose answer was lost was
 * recorded after all. PostOnce::post drives it: it settles an earlier unanswered post through
 * MemberPosts::landedSince, takes fresh evidence, announces it, and then calls MemberPosts::send.
 * Evidence and landedSince both read the member's records through memberRecords, so the two lists
 * can be compared id by id. The state carried from one try to the next is PostOnce::unanswered, so
 * the same PostOnce must serve each try at a payment.
 */
#include "member/MemberPosts.h"

#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "member/VipModel.h"
#include "member/VipRechargeModel.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcMemberPosts, "till.member.posts")

namespace member {

using backend::RequestError;
using backend::Result;
using core::Json;

namespace {

using Outcome = MemberPostAnswer::Outcome;

// Decides whether a failure closes the payment or leaves it open: Refused lets PostOnce forget the
// evidence, Unknown makes it look for the post on the next try.
MemberPostAnswer answerOfFailure(const RequestError& e)
{
    MemberPostAnswer a;
    a.outcome = isAnsweredRefusal(e) ? Outcome::Refused : Outcome::Unknown;
    a.message = e.message;
    a.reported = e.reported;
    return a;
}

// The outcome has to be set by hand, since a fresh answer starts as Unknown.
MemberPostAnswer recordedAnswer(QString memberId)
{
    MemberPostAnswer a;
    a.outcome = Outcome::Recorded;
    a.memberId = std::move(memberId);
    return a;
}

// Before anything is looked at: a lookup sends nothing offline, and its
// empty answer would read as "nothing there".
std::optional<RequestError> lookupRefusedOffline()
{
    if (backend::OfflineMode::isOffline())
        return RequestError::offlineRefusal();
    return std::nullopt;
}

// The amount a recharge was posted with, read leniently as text; empty when the body has no
// rechargeMoney.
QString postAmountText(const MemberPost& post)
{
    const Json* money = core::find(post.body, "rechargeMoney");
    return money ? core::lenient::textOf(*money).value_or(QString()) : QString();
}

// The ids the member's records have now, as a JSON list.
QCoro::Task<Result<std::vector<std::pair<QString, Json>>>> memberRecords(QObject* context, const MemberPost& post)
{
    using Rows = std::vector<std::pair<QString, Json>>;
    if (auto offline = lookupRefusedOffline())
        co_return *offline;
    Rows rows;
    switch (post.kind) {
    case MemberPostKind::Recharge: {
        // The newest page of the member's recharges: a new one comes first.
        recharge::GetRechargeRecordRequestDto request;
        request.phone = post.phone;
        auto page = co_await recharge::VipRechargeModel::getRechargeRecordList(context, request);
        if (!page)
            co_return page.error();
        // The list is asked for by phone, so rows of another member id are dropped. A record
        // without an id is dropped too, as it could not be told from the others later.
        for (const recharge::RechargeRecordDTO& r : page.value().value_or(std::vector<recharge::RechargeRecordDTO>{}))
            if (r.vipId.value_or(QString()) == post.vipId && r.id)
                rows.emplace_back(*r.id, r.toJson());
        break;
    }
    case MemberPostKind::Renewal: {
        auto fees = co_await VipModel::selectFeeRecordByVipId(context, post.vipId);
        if (!fees)
            co_return fees.error();
        for (const VipFeeRecord& f : fees.value())
            if (f.id)
                rows.emplace_back(*f.id, f.toJson());
        break;
    }
    case MemberPostKind::Registration: {
        auto found = co_await VipModel::getVipWithLevelScoreRightsCardByCode(context, post.phone, false);
        if (!found)
            co_return found.error();
        // The id alone is enough here: landedSince looks into a row's content for recharges and
        // for nothing else, so an empty object stands in for it.
        for (const VipWithLevelAssertsRightsCardDTO& v : found.value().value_or(std::vector<VipWithLevelAssertsRightsCardDTO>{}))
            if (v.vip && v.vip->id)
                rows.emplace_back(*v.vip->id, Json::object());
        break;
    }
    }
    co_return rows;
}

} // namespace

QString memberPostKindText(MemberPostKind kind)
{
    switch (kind) {
    case MemberPostKind::Recharge:
        return QStringLiteral("recharge");
    case MemberPostKind::Renewal:
        return QStringLiteral("renewal");
    case MemberPostKind::Registration:
        return QStringLiteral("registration");
    }
    return QString();
}

// Searches through memberPostKindText, so the two directions cannot drift apart. The match is
// exact; other text, the empty one included, gives none. A new kind must be added to this list as
// well, or its saved posts cannot be read back.
std::optional<MemberPostKind> memberPostKindOf(const QString& text)
{
    for (MemberPostKind k : {MemberPostKind::Recharge, MemberPostKind::Renewal, MemberPostKind::Registration})
        if (memberPostKindText(k) == text)
            return k;
    return std::nullopt;
}

QString MemberPost::title() const
{
    switch (kind) {
    case MemberPostKind::Recharge:
        return QStringLiteral("会员充值");
    case MemberPostKind::Renewal:
        return QStringLiteral("付费会员续费");
    case MemberPostKind::Registration:
        return QStringLiteral("付费会员开卡");
    }
    return QString();
}

// For a registration the vipId is ignored: number "R50000042" gives "registration:R50000042". The
// other kinds ignore the number in turn.
QString MemberPost::flightCode(MemberPostKind kind, const QString& vipId, const QString& registrationNo)
{
    return memberPostKindText(kind) + QLatin1Char(':') + (kind == MemberPostKind::Registration ? registrationNo : vipId);
}

// The random part is padded with zeros to four digits: nowMs 5000 and a draw of 42 give
// "R50000042".
QString MemberPost::newRegistrationNo(qint64 nowMs)
{
    return QStringLiteral("R") + QString::number(nowMs)
         + QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
}

// Writes the form that fromJson reads. The receipt key is left out when there is none, and
// fromJson then leaves the receipt null.
Json MemberPost::toJson() const
{
    Json j = Json::object();
    j["kind"] = core::sstr(memberPostKindText(kind));
    j["vipId"] = core::sstr(vipId);
    j["phone"] = core::sstr(phone);
    j["body"] = body;
    if (!receipt.is_null())
        j["receipt"] = receipt;
    return j;
}

std::optional<MemberPost> MemberPost::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // A key that is missing or is not a string reads as empty text. That is accepted for vipId and
    // phone, while an empty kind fails the check below.
    const auto text = [&json](const char* key) {
        const Json* v = core::find(json, key);
        return v && v->is_string() ? core::qstr(v->get<std::string>()) : QString();
    };
    const auto kind = memberPostKindOf(text("kind"));
    const Json* body = core::find(json, "body");
    if (!kind || !body || !body->is_object())
        return std::nullopt;
    MemberPost p;
    p.kind = *kind;
    p.vipId = text("vipId");
    p.phone = text("phone");
    p.body = *body;
    if (const Json* receipt = core::find(json, "receipt"); receipt && receipt->is_object())
        p.receipt = *receipt;
    return p;
}

bool isAnsweredRefusal(const RequestError& error)
{
    if (error.isOfflineRefusal())
        return true;
    // Without a reply nothing shows how far the call got, so it must not count as a refusal.
    if (!error.reply)
        return false;
    // The back end's own envelope with a code other than success: it wrote
    // the refusal, so it did not do the work. A gateway's page, an empty or
    // cut body says nothing of what happened behind it.
    const std::optional<Json> body = core::parseJson(error.reply->body);
    if (!body || !body->is_object())
        return false;
    const Json* code = core::find(*body, "code");
    if (!code)
        return false;
    const std::optional<long long> n = core::lenient::integerOf(*code);
    // A code of 500 gives true. A code of 200, or one that does not read as a whole number, gives
    // false, and the failed call then stays Unknown.
    return n && *n != 200;
}

QCoro::Task<MemberPostAnswer> MemberPosts::send(QObject* context, MemberPost post)
{
    switch (post.kind) {
    case MemberPostKind::Recharge: {
        auto r = co_await recharge::VipRechargeModel::recharge(context, post.body);
        if (!r)
            co_return answerOfFailure(r.error());
        if (!r.value().done) {
            // Offline: nothing was sent, and the cashier was told.
            MemberPostAnswer a;
            a.outcome = Outcome::Refused;
            a.message = r.value().message;
            // With no message there is nothing left for the caller to show, so the answer counts
            // as reported.
            a.reported = a.message.isEmpty();
            co_return a;
        }
        // A recharge or renewal already knows its member; a registration takes the new member's id
        // from the reply.
        MemberPostAnswer a = recordedAnswer(post.vipId);
        a.dataText = r.value().dataText;
        co_return a;
    }
    case MemberPostKind::Renewal: {
        auto r = co_await VipModel::renewOrUpgradeSVIP(context, post.body);
        if (!r)
            co_return answerOfFailure(r.error());
        co_return recordedAnswer(post.vipId);
    }
    case MemberPostKind::Registration: {
        auto r = co_await VipModel::addVip(context, post.body, true);
        if (!r)
            co_return answerOfFailure(r.error());
        co_return recordedAnswer(r.value());
    }
    }
    co_return MemberPostAnswer{};
}

// Keeps the ids and drops the rows, in the list form that landedSince expects as `before`. An
// empty list is a valid result: the member had no records yet.
QCoro::Task<Result<Json>> MemberPosts::evidence(QObject* context, MemberPost post)
{
    auto rows = co_await memberRecords(context, post);
    if (!rows)
        co_return rows.error();
    Json ids = Json::array();
    for (const auto& [id, row] : rows.value())
        ids.push_back(core::sstr(id));
    co_return ids;
}

QCoro::Task<Result<std::optional<QString>>> MemberPosts::landedSince(QObject* context, MemberPost post, Json before)
{
    auto rows = co_await memberRecords(context, post);
    if (!rows)
        co_return rows.error();
    const auto known = [&before](const QString& id) {
        // Ids are compared as JSON strings, the same form evidence writes them in.
        return before.is_array() && std::find(before.begin(), before.end(), Json(core::sstr(id))) != before.end();
    };
    for (const auto& [id, row] : rows.value()) {
        if (known(id))
            continue;
        if (post.kind == MemberPostKind::Recharge) {
            // Another recharge of the member meanwhile (another till) is not
            // this one unless it is for the same amount.
            const Json* total = core::find(row, "rechargeTotal");
            const auto amount = total ? core::lenient::decimalOf(*total) : std::nullopt;
            // Both amounts are read as decimals before they are compared, because one comes from
            // the back end's record and the other from the request. A record without a readable
            // amount cannot be matched and is passed over. With 100 posted, a new record of 50 is
            // skipped and the search goes on.
            if (!amount || *amount != core::Decimal::parseOr0(postAmountText(post)))
                continue;
        }
        // The first new row that passes is taken as the post's own record.
        co_return std::optional<QString>(id);
    }
    co_return std::optional<QString>();
}

// On a first try this takes evidence, announces it and sends. After a lost answer it first
// searches for the earlier post: found means Recorded without sending, not found means a new send,
// and a failed search stops with Unknown. The object may be gone after each wait, so `alive` is
// tested before a member is touched again.
QCoro::Task<MemberPostAnswer> PostOnce::post(QObject* context, MemberPost post,
                                             std::function<bool(const Json& evidence)> announce)
{
    const core::Alive alive(context);
    if (unanswered) {
        auto landed = co_await MemberPosts::landedSince(context, post, *unanswered);
        if (!alive)
            co_return MemberPostAnswer{};
        if (!landed) {
            MemberPostAnswer a;
            // The outcome stays at its default, Unknown, and `unanswered` is kept, so the next
            // confirm searches again.
            a.message = cannotTell;
            co_return a; // still unknown: nothing is sent
        }
        if (const std::optional<QString>& found = landed.value()) {
            qCInfo(lcMemberPosts).noquote() << QStringLiteral("%1 of %2 had landed as %3; not sent again")
                                                   .arg(memberPostKindText(post.kind), post.vipId + post.phone, *found);
            unanswered.reset();
            // For a registration the record found is the new member himself; for the other kinds
            // it is the id of a recharge or fee record, so the member comes from the post.
            MemberPostAnswer a = recordedAnswer(post.kind == MemberPostKind::Registration ? *found : post.vipId);
            a.foundLanded = true;
            co_return a;
        }
    }
    auto before = co_await MemberPosts::evidence(context, post);
    if (!alive)
        co_return MemberPostAnswer{};
    if (!before) {
        // Without it a lost answer could not be checked: nothing is sent.
        MemberPostAnswer a;
        // Nothing went out this time, but while an earlier post is still marked unanswered the
        // payment is not reported as refused.
        a.outcome = unanswered ? Outcome::Unknown : Outcome::Refused;
        a.message = before.error().message;
        a.reported = before.error().reported;
        co_return a;
    }
    // Comes before the send, so that a payment whose record could not be kept is never posted.
    if (announce && !announce(before.value())) {
        MemberPostAnswer a;
        a.outcome = unanswered ? Outcome::Unknown : Outcome::Refused;
        a.message = notKept;
        co_return a;
    }
    // Set before the send rather than after it, so the evidence is already in place if the answer
    // never comes. It replaces that of an earlier post, which was searched for above and not
    // found.
    unanswered = before.value();
    MemberPostAnswer answer = co_await MemberPosts::send(context, post);
    // Recorded and Refused both settle the post. Unknown keeps the evidence, which sends the next
    // call through the search first.
    if (alive && answer.outcome != Outcome::Unknown)
        unanswered.reset();
    co_return answer;
}

} // namespace member
