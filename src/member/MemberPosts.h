#pragma once

#include "backend/RequestError.h"
#include "core/Decimal.h"
#include "core/Json.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

// What a member payment pays for, as it goes to the back end: a stored-value
// recharge, a renewal or upgrade of a paid membership, or the registration
// of a new paid member. A post is sent at most once for one payment: before
// it goes out, what the back end holds for the member is noted; when its
// answer is lost, that is looked at again, and only a post that did not land
// is sent again.
namespace member {

enum class MemberPostKind { Recharge, Renewal, Registration };

// "recharge", "renewal", "registration" (the record's own words).
QString memberPostKindText(MemberPostKind kind);
std::optional<MemberPostKind> memberPostKindOf(const QString& text);

struct MemberPost {
    MemberPostKind kind = MemberPostKind::Recharge;
    // The member; empty for a registration, which is found by its phone.
    QString vipId;
    QString phone;
    // The request as it is sent.
    core::Json body = core::Json::object();
    // What the payment's slip prints (a recharge's, as
    // recharge::slipJson writes it); null for a kind without a slip. Kept
    // with the post in the record of the payment and never sent, so that a
    // payment found recorded later prints the slip it would have printed.
    core::Json receipt = nullptr;

    // What the cashier reads for it ("会员充值", "付费会员续费", "付费会员开卡").
    QString title() const;
    // The key of what is paid for, the same for every try at it: the kind and
    // the member ("recharge:950001"); a registration, whose member does not
    // exist yet, by the registration's own number (`registrationNo`), which
    // an edited phone does not change.
    static QString flightCode(MemberPostKind kind, const QString& vipId, const QString& registrationNo = QString());
    // A registration's own number: "R", the time in milliseconds and four
    // random digits.
    static QString newRegistrationNo(qint64 nowMs);

    core::Json toJson() const;
    // None when `json` is not a post this version can send.
    static std::optional<MemberPost> fromJson(const core::Json& json);
};

// What became of a post.
struct MemberPostAnswer {
    enum class Outcome {
        Recorded, // the back end recorded it (now, or the lost answer's post had landed)
        Refused,  // it is known not recorded: the back end said no, or nothing was sent
        Unknown,  // no answer came: it may have landed
    };
    Outcome outcome = Outcome::Unknown;
    // A refusal's or a failure's message ("" when none).
    QString message;
    // The cashier was told already (by the back-end call).
    bool reported = false;
    // Recorded: the reply's data when it is a text (a recharge's), and the
    // member the post is about (a registration's new member).
    std::optional<QString> dataText;
    QString memberId;
    // Recorded by a post whose answer was lost, found among the member's
    // records.
    bool foundLanded = false;
    // Recorded by a payment an earlier page took, found when this page
    // confirmed: its record's own cash, slip and gifts were seen to, and the
    // caller takes only what it needs of the answer (a new member's id).
    bool earlier = false;

    bool recorded() const { return outcome == Outcome::Recorded; }
};

// Whether a failed call was answered by the back end with a refusal (a reply
// it wrote: nothing done), as opposed to a time-out, a broken connection or a
// reply that cannot be read, after which the call may have done its work.
// An offline refusal sent nothing: it counts as a refusal.
bool isAnsweredRefusal(const backend::RequestError& error);

class MemberPosts {
public:
    // Sends the post once.
    static QCoro::Task<MemberPostAnswer> send(QObject* context, MemberPost post);
    // What the back end holds for the post's member now: the ids of the
    // member's recharge records, of his paid fees, or of the members with
    // the registration's phone. Fails offline and when it cannot be read.
    static QCoro::Task<backend::Result<core::Json>> evidence(QObject* context, MemberPost post);
    // The record the post left, if it landed since `before` (its evidence)
    // was taken: a recharge record of the member for the same amount, a fee
    // record of the member, a member with the registration's phone that was
    // not there before. Gives the new record's id (a registration's member
    // id); none when it did not land. Fails when it cannot be told.
    static QCoro::Task<backend::Result<std::optional<QString>>> landedSince(QObject* context, MemberPost post,
                                                                          core::Json before);
};

// Sends the posts of one payment so that the back end records it once: a
// post whose answer was lost is looked for before another goes out.
class PostOnce {
public:
    // The evidence taken before a post that got no answer; none when every
    // post sent so far was answered.
    std::optional<core::Json> unanswered;

    // Sends `post` unless the lost one before it landed; `context` owns this
    // (nothing here is touched once it is gone). `announce` runs with
    // the evidence right before the post goes out (the record of the payment
    // keeps it); when it answers false nothing is sent.
    QCoro::Task<MemberPostAnswer> post(QObject* context, MemberPost post,
                                       std::function<bool(const core::Json& evidence)> announce = {});

    static inline const QString cannotTell = QStringLiteral("无法确认上次提交是否已成功，请稍后再试");
    static inline const QString noAnswer = QStringLiteral("提交结果未知，请稍后再次确认，系统会先核对上次提交");
    static inline const QString notKept = QStringLiteral("无法保存支付记录，请稍后再试");
};

} // namespace member
