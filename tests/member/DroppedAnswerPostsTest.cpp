// A member post paid in cash whose answer the connection dropped after the
// back end booked it: the network layer sends it once, the outcome is
// unknown, and the cashier's next press finds the booking instead of
// posting again. One booking, whatever the kind.
#include "SimFixture.h"

#include "DemoStore.h"
#include "backend/ReplyReader.h"
#include "backendsim/Store.h"
#include "member/MemberPosts.h"
#include "member/VipModel.h"

using core::Json;
using member::MemberPost;
using member::MemberPostAnswer;
using member::MemberPostKind;

namespace {

// The id PW1, type 0 and the name match the payway that SetUp saves in the demo store. The
// recharge body below spells the same payment out as JSON instead of using this helper.
model::PaymentDto cash(const char* amount)
{
    model::PaymentDto p;
    p.atypeId = QStringLiteral("APW1");
    p.paywayId = QStringLiteral("PW1");
    p.paywayType = 0;
    p.paywayFullname = QStringLiteral("现金");
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    return p;
}

// Both kinds pay member 950001's bill with a single cash line, 100 for the recharge and 99 for the
// renewal. The recharge body is written out key by key, while the renewal body comes from
// VipModel::renewBody, so that case runs the real builder too.
MemberPost cashPost(MemberPostKind kind)
{
    MemberPost p;
    p.kind = kind;
    p.vipId = QStringLiteral("950001");
    p.phone = QStringLiteral("13800000001");
    if (kind == MemberPostKind::Recharge) {
        Json payment = Json::array();
        payment.push_back(Json{{"atypeId", "APW1"}, {"paywayId", "PW1"}, {"currencyAtypeTotal", "100"},
                               {"paywayType", 0}, {"paywayFullname", "现金"}});
        p.body = Json{{"vipId", "950001"}, {"vipLevelId", "960002"}, {"rechargeId", ""}, {"rechargeMoney", 100},
                      {"payment", payment}, {"otypeId", "300001"}, {"ktypeId", "600001"}, {"btypeId", "700001"},
                      {"memo", ""}, {"summary", "顾客[13800000001]的会员卡在[演示超市一店]充值100元"},
                      {"giveMoney", 0}, {"score", nullptr}, {"cardId", nullptr}, {"cardQty", nullptr},
                      {"goodsBill", nullptr}, {"etypeId", "0"}, {"createEtypeId", "200001"}, {"cashierId", "400001"}};
    } else {
        p.body = member::VipModel::renewBody(p.vipId, QStringLiteral("960002"), QStringLiteral("961001"), {cash("99")},
                                             QStringLiteral("700001"), std::nullopt, QStringLiteral("300001"),
                                             QString());
    }
    return p;
}

} // namespace

class DroppedAnswerPostsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore({testsupport::demoPayway("1", "PW1", 0, "现金")});
    }

    // The count leaves the lambda through the captured n. The table name is joined into the SQL
    // because a bound parameter cannot stand for a table name.
    long long rows(const char* table)
    {
        // The simulator makes its tables with the first booking.
        long long n = 0;
        sim().withStore([&](backendsim::Store& store) {
            try {
                const auto row = store.queryOne(std::string("SELECT COUNT(*) AS n FROM ") + table);
                n = row ? row->at("n").get<long long>() : 0;
            } catch (const std::exception&) {
                // A table that does not exist yet makes the query throw and counts as 0, so the
                // first case can start from before = 0 and expect 1 after the booking.
                n = 0;
            }
        });
        return n;
    }
};

TEST_F(DroppedAnswerPostsTest, ACashPostWhoseAnswerIsDroppedIsBookedOnce)
{
    struct Case {
        MemberPostKind kind;
        const char* route;
        const char* booked; // the simulator's table of what was booked
    };
    const Case cases[] = {
        {MemberPostKind::Recharge, "/sale/member/vipRecharge/recharge", "sim_recharge"},
        {MemberPostKind::Renewal, "/sale/member/vip/renewOrUpgradeSVIP", "sim_vip_fee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        sim().clearRequests();
        // Taken anew for each case, so the checks ask for one more row and do not depend on what
        // was booked earlier.
        const long long before = rows(c.booked);
        backendsim::Fault dropped;
        dropped.dropAnswer = true;
        // The fault is spent on the first request. A resend by the network layer would get through
        // and show up as a second request.
        dropped.times = 1;
        sim().setFault(c.route, dropped);
        const MemberPost post = cashPost(c.kind);

        // One PostOnce serves both presses, since it has to link the second press to the first. A
        // new one for each case keeps the recharge and the renewal apart.
        member::PostOnce once;
        const MemberPostAnswer first = run(once.post(nullptr, post));
        EXPECT_EQ(first.outcome, MemberPostAnswer::Outcome::Unknown);
        EXPECT_EQ(first.message, QString::fromUtf8(backend::kAnswerLostMessage));
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u) << "sent again after the connection closed";
        EXPECT_EQ(rows(c.booked), before + 1);

        // The cashier presses again: the booking is found, nothing is sent.
        const MemberPostAnswer again = run(once.post(nullptr, post));
        EXPECT_TRUE(again.recorded());
        // foundLanded tells a booking that was looked up from one just made. The unchanged request
        // count and row count below confirm it.
        EXPECT_TRUE(again.foundLanded);
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u);
        EXPECT_EQ(rows(c.booked), before + 1);
    }
}
