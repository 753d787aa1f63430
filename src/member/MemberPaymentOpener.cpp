/*
 * Saves a member payment in three steps: the request builds the post from the payment lines,
 * PostOnce sends it, and the request's follow-up runs if it was recorded.
 */
#include "member/MemberPaymentOpener.h"

#include "core/Alive.h"
#include "core/Seams.h"

namespace member {

MemberPaymentOpener& memberPaymentOpener()
{
    static MemberPaymentOpener opener;
    return opener;
}
TILL_SEAM("member::memberPaymentOpener", memberPaymentOpener());

QCoro::Task<MemberPostAnswer> commitMemberPayment(QObject* context, const MemberPaymentRequest& request, PostOnce& once,
                                                std::vector<model::PaymentDto> lines,
                                                std::optional<settings::StoreEtype> salesman, QString memo,
                                                std::function<bool(const MemberPost&, const core::Json&)> announce)
{
    const core::Alive alive(context);
    if (!request.post)
        co_return MemberPostAnswer{MemberPostAnswer::Outcome::Refused};
    const MemberPost post = co_await request.post(std::move(lines), std::move(salesman), std::move(memo));
    // Building the post can outlast the page, and `once` goes with it; the default answer has the
    // outcome Unknown.
    if (!alive)
        co_return MemberPostAnswer{};
    std::function<bool(const core::Json&)> seen;
    // Capturing by reference works because this coroutine's frame keeps both until the send has
    // completed.
    if (announce)
        seen = [&announce, &post](const core::Json& evidence) { return announce(post, evidence); };
    MemberPostAnswer answer = co_await once.post(context, post, std::move(seen));
    if (alive && answer.recorded() && request.posted)
        co_await request.posted(answer);
    co_return answer;
}

} // namespace member

