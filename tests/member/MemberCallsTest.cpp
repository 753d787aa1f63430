// The member calls through the back-end simulator: the bodies with their keys
// in order, the demo members read into records, what a reply without data,
// an unreadable reply, offline and a failure give, and that the payment
// password digest never reaches the log.
#include "JsonKeys.h"
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "member/VipModel.h"
#include "member/VipUtil.h"
#include "settings/SpTool.h"

using core::Json;
using member::CardTemplateModel;
using member::VipModel;
using testsupport::keysOf;
using Keys = std::vector<std::string>;

// Runs the member model's asynchronous calls to their end against the simulator and checks both
// sides of each: the JSON recorded as sent, and the value or error handed back. SetUp logs in and
// saves store 300001; calls that take no store argument read it from there, so useStore changes
// what later calls send. A result has two layers: ok() says whether the call failed, while an ok
// result may still hold no value, which differs from an empty list. The helpers replace one reply
// on a path or read back what was sent to it.
class MemberCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        useStore("300001");
    }

    // Waits for the save to finish, since the next model call reads the stored record. An unset
    // otypeId and an empty one are different inputs here, which is why the parameter is optional.
    static void useStore(std::optional<QString> otypeId)
    {
        settings::StoreInfo store;
        store.otypeId = std::move(otypeId);
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }

    std::vector<backendsim::RecordedRequest> sent(const std::string& path) { return sim().requestsTo("/sale/" + path); }
    Json lastBody(const std::string& path)
    {
        // With no request on the path this records a failure and returns a null Json, so back() is
        // never called on an empty vector and the test can still run on.
        const auto s = sent(path);
        EXPECT_FALSE(s.empty()) << path;
        return s.empty() ? Json() : s.back().json();
    }

    // The HTTP status is 200, so whatever goes wrong in a test comes from the body alone. With
    // times at 1 the override is used up by one request, and the next call on the path gets the
    // simulator's usual reply.
    void answer(const std::string& path, const std::string& body)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        f.times = 1;
        sim().setFault("/sale/" + path, f);
    }

    // A missing list and an empty one both come out as no phones, so a test that cares about the
    // difference must look at the value itself. Each record needs a vip with a phone, as both are
    // dereferenced without a check.
    static QStringList phonesOf(const member::MaybeList<member::VipWithLevelAssertsRightsCardDTO>& list)
    {
        QStringList out;
        for (const auto& m : list.value_or(std::vector<member::VipWithLevelAssertsRightsCardDTO>{}))
            out << *m.vip->phone;
        return out;
    }
};

// ---- the member search and the member by id ----

TEST_F(MemberCallsTest, SearchByPhoneSendsItsKeysInOrder)
{
    const std::string path = "member/vip/getVipByCode";
    auto fuzzy = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "1380000000", true));
    ASSERT_TRUE(fuzzy.ok());
    EXPECT_EQ(keysOf(lastBody(path)), (Keys{"code", "otypeId", "type"}));
    // The full dump also pins the types: the store id is a string while type is a number. A fuzzy
    // search sends no fuzzyQuery key; the exact search below adds it as false.
    EXPECT_EQ(lastBody(path).dump(), R"({"code":"1380000000","otypeId":"300001","type":4})");
    // The members of store 300001 whose phone holds the text, in reply order.
    EXPECT_EQ(phonesOf(fuzzy.value()), (QStringList{"13800000001", "13800000002", "13800000003"}));

    // The same ten digits now have to equal a whole phone number. They are just the first ten of
    // eleven, so the three members found above drop out.
    auto exact = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "1380000000", false));
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(lastBody(path).dump(), R"({"code":"1380000000","otypeId":"300001","type":4,"fuzzyQuery":false})");
    ASSERT_TRUE(exact.value());
    EXPECT_TRUE(exact.value()->empty()); // an empty list, not nothing

    auto one = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "13800000001", false));
    ASSERT_EQ(phonesOf(one.value()), QStringList{"13800000001"});
}

TEST_F(MemberCallsTest, SearchWithoutPhoneOrStoreSendsNothing)
{
    const std::string path = "member/vip/getVipByCode";
    // An empty phone ends the call before any request, with an ok result that holds no value
    // rather than an error.
    auto noPhone = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "", true));
    ASSERT_TRUE(noPhone.ok());
    EXPECT_FALSE(noPhone.value());
    // Two ways to have no store: otypeId not set at all, and set to a null string. Both must stop
    // the search, unlike the lookup by id, which still asks.
    for (const auto& store : {std::optional<QString>(), std::optional<QString>(QString())}) {
        useStore(store);
        auto noStore = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "13800000001", true));
        ASSERT_TRUE(noStore.ok());
        EXPECT_FALSE(noStore.value());
    }
    // The record covers the whole test, so this one check answers for the empty phone and for both
    // stores.
    EXPECT_TRUE(sent(path).empty());
}

TEST_F(MemberCallsTest, DemoMembersReadAsRecords)
{
    // No store is passed, yet the body carries 300001: getVipById takes it from the saved store
    // info.
    auto r = run(VipModel::getVipById(nullptr, "950001"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(lastBody("member/vip/getVipWithRightsAndOtypeById").dump(), R"({"vipId":"950001","otypeId":"300001"})");
    const auto& gold = *r.value();
    EXPECT_TRUE(member::isValidVip(gold));
    EXPECT_EQ(member::vipTypeOf(gold), 1);
    EXPECT_TRUE(gold.vip->hasPassword());
    EXPECT_EQ(gold.ssVipAsserts->totalMoney(), 550.0);
    EXPECT_EQ(gold.ssVipAsserts->availableScore, 1200);
    ASSERT_EQ(gold.cardList->size(), 3u);
    std::vector<long long> kinds;
    for (const auto& c : *gold.cardList)
        kinds.push_back(*c.cardType);
    // Compared as a list, so the order of the reply counts as well as the kinds. This member's
    // rights card is not among them; it is read from rightCardList.
    EXPECT_EQ(kinds, (std::vector<long long>{2, 3, 4}));
    EXPECT_EQ(gold.rightCardList->front().cardTemplateId, "940001T");
    EXPECT_EQ(gold.tagList->size(), 2u);

    // A free member without a password and without a total: charge plus gift.
    auto plain = run(VipModel::getVipById(nullptr, "950002"));
    EXPECT_FALSE(plain.value()->vip->hasPassword());
    EXPECT_EQ(plain.value()->ssVipAsserts->totalMoney(), 100.0);
    EXPECT_TRUE(member::isValidVip(*plain.value()));

    // An expired paid member, and a free member with a past date in store 2.
    auto expired = run(VipModel::getVipById(nullptr, "950003"));
    EXPECT_FALSE(member::isValidVip(*expired.value()));
    // The expired flag is a separate field from the validity computed above. A reply without the
    // flag would count as false and fail here.
    EXPECT_TRUE(expired.value()->vip->expired.value_or(false));
    // This variant takes the store as an argument, so the saved 300001 does not apply and the
    // member of 300002 is found.
    auto elsewhere = run(VipModel::getVipWithLevelScoreRightsCardById(nullptr, "950004", "300002"));
    EXPECT_TRUE(member::isValidVip(*elsewhere.value()));
    EXPECT_EQ(elsewhere.value()->ssVipAsserts->totalMoney(), 30.0);
    EXPECT_FALSE(elsewhere.value()->consume);
}

TEST_F(MemberCallsTest, ByIdWithoutIdOrDataGivesNothing)
{
    auto noId = run(VipModel::getVipById(nullptr, ""));
    ASSERT_TRUE(noId.ok());
    EXPECT_FALSE(noId.value());
    EXPECT_TRUE(sent("member/vip/getVipWithRightsAndOtypeById").empty());

    // A store without otypeId still asks, with an empty store id.
    useStore(std::nullopt);
    auto noStore = run(VipModel::getVipById(nullptr, "950001"));
    ASSERT_TRUE(noStore.ok());
    EXPECT_FALSE(noStore.value()); // not a member of that "store"
    // The unset store id goes out as an empty string; the key is neither dropped nor sent as null.
    EXPECT_EQ(lastBody("member/vip/getVipWithRightsAndOtypeById").dump(), R"({"vipId":"950001","otypeId":""})");
}

TEST_F(MemberCallsTest, UnreadableReplyOfflineAndFailure)
{
    // The id is a JSON number where the record holds text. Reading does not convert it: the whole
    // call fails with a Format error whose message names the field.
    answer("member/vip/getVipByCode", R"({"code":200,"data":[{"vip":{"id":950001}}]})");
    auto bad = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "138", true));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, backend::RequestError::Kind::Format);
    EXPECT_TRUE(bad.error().message.contains("id"));

    // HTTP succeeds here, and the code of 500 inside the body is what turns the reply into a
    // failure.
    answer("member/vip/getVipByCode", R"({"code":500,"message":"查询失败","data":null})");
    auto refused = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "138", true));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().reported);

    // Kept for last because the switch stays on for the rest of the test. Offline calls end ok
    // with no value, so callers see nothing to show and not an error.
    backend::OfflineMode::setOffline(true);
    const auto before = sim().requests().size();
    auto offline = run(VipModel::getVipById(nullptr, "950001"));
    ASSERT_TRUE(offline.ok());
    EXPECT_FALSE(offline.value());
    auto offlineCards = run(CardTemplateModel::getCardByVipId(nullptr, "950001"));
    ASSERT_TRUE(offlineCards.ok());
    EXPECT_FALSE(offlineCards.value());
    // Compares the count over all paths, so a request to any address would show up.
    EXPECT_EQ(sim().requests().size(), before);
}

TEST_F(MemberCallsTest, PasswordDigestNeverReachesTheLog)
{
    auto r = run(VipModel::getVipById(nullptr, "950001"));
    ASSERT_TRUE(r.ok());
    const QString digest = *r.value()->vip->password;
    // Needed for the loop below: every string contains the empty string, so an empty digest would
    // fail on each line whatever was logged.
    ASSERT_FALSE(digest.isEmpty());
    // Without logged lines the loop would check nothing and the test would pass for no reason.
    ASSERT_FALSE(logLines.isEmpty()); // the reply was logged
    for (const QString& line : logLines)
        EXPECT_FALSE(line.contains(digest)) << line.toStdString();
}

// ---- reference data ----

TEST_F(MemberCallsTest, TagsLevelsAndRightsCardTemplates)
{
    auto tags = run(VipModel::getVipTagList(nullptr));
    ASSERT_TRUE(tags.ok());
    ASSERT_EQ(tags.value()->size(), 2u);
    EXPECT_EQ(tags.value()->front().text, "常客");

    auto all = run(VipModel::getVipLevelList(nullptr));
    ASSERT_TRUE(all.ok());
    // Without a level type the key is still sent, as null. The call below passes 1 and the same
    // key carries the number.
    EXPECT_EQ(lastBody("member/vipLevel/getVipLevelList").dump(), R"({"stoped":0,"vipType":null})");
    EXPECT_EQ(all.value()->size(), 3u); // the stopped level is left out

    auto paid = run(VipModel::getVipLevelList(nullptr, 1));
    EXPECT_EQ(lastBody("member/vipLevel/getVipLevelList").dump(), R"({"stoped":0,"vipType":1})");
    ASSERT_EQ(paid.value()->size(), 2u);
    QStringList labels;
    for (const auto& level : *paid.value())
        for (const auto& rule : *level.levelRule)
            labels << member::getValidity(rule);
    // One label for each price rule of both paid levels, in order, covering years, months and no
    // end. The price keeps its own decimals, as ￥299.0 beside ￥99 shows, so a formatter that
    // rounds or pads would fail here.
    EXPECT_EQ(labels, (QStringList{"￥99/1年", "￥30/6个月", "￥299.0/3年", "￥999/一直有效"}));

    auto rights = run(VipModel::getRightsCardTemplateList(nullptr));
    ASSERT_TRUE(rights.ok());
    // The list is asked for as a single page of up to 99999 entries, so one request has to bring
    // all of it.
    EXPECT_EQ(lastBody("member/rightscard/getRightsCardList").dump(), R"({"page":1,"pageSize":99999,"stoped":0})");
    ASSERT_EQ(rights.value()->size(), 2u);
    EXPECT_EQ(rights.value()->back().otypeIds, QStringList{"300001"});

    // A reply whose data lacks the list gives no list.
    answer("member/vip/getAllTags", R"({"code":200,"data":{}})");
    auto noTags = run(VipModel::getVipTagList(nullptr));
    ASSERT_TRUE(noTags.ok());
    EXPECT_FALSE(noTags.value());
}

// ---- cards and card templates ----

TEST_F(MemberCallsTest, CardsOfAMember)
{
    // Both getCardByVipId calls use the same path with different bodies. This one sends fixed
    // types 0 and 1 and no store; the VipModel one sends the types and store it is given. Each
    // body must be read before the next call replaces it as the last.
    auto rights = run(CardTemplateModel::getCardByVipId(nullptr, "950001"));
    ASSERT_TRUE(rights.ok());
    EXPECT_EQ(lastBody("member/card/getCardByVipId").dump(), R"({"vipId":"950001","cardType":[0,1]})");
    ASSERT_EQ(rights.value()->size(), 1u);

    auto coupons = run(VipModel::getCardByVipId(nullptr, {2, 3, 4}, "300001", "950001"));
    ASSERT_TRUE(coupons.ok());
    EXPECT_EQ(lastBody("member/card/getCardByVipId").dump(),
              R"({"vipId":"950001","otypeId":"300001","cardType":[2,3,4]})");
    ASSERT_EQ(coupons.value()->size(), 3u);
    EXPECT_EQ(coupons.value()->front().cardLimit(), "满100元减10元");

    // Here the data key is absent altogether, which still gives ok with no list.
    answer("member/card/getCardByVipId", R"({"code":200})");
    auto none = run(CardTemplateModel::getCardByVipId(nullptr, "950001"));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value());
}

TEST_F(MemberCallsTest, CardTemplatesByIdsAndById)
{
    auto list = run(CardTemplateModel::getCardTemplateListByIds(nullptr, {"940004T", "940002T", "unknown"}));
    ASSERT_TRUE(list.ok());
    // The body is a bare array, and the unknown id is sent along with the others. It has no
    // template, so three ids bring back two entries without an error.
    EXPECT_EQ(lastBody("member/cardTemplate/getCardTemplateListByIds").dump(), R"(["940004T","940002T","unknown"])");
    ASSERT_EQ(list.value()->size(), 2u);
    const auto& gift = list.value()->front();
    EXPECT_EQ(gift.cardType, 4);
    EXPECT_EQ(gift.memberEquityValues->front().detailList->front().ptypeList->front().ptypeId, "500001");

    auto one = run(CardTemplateModel::getCardTemplateById(nullptr, "940003T"));
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(one.value());
    EXPECT_EQ(one.value()->ofullNames, "演示超市一店");
    // The id travels in the path of a GET, so the request is looked up by its full path and not by
    // a body.
    EXPECT_EQ(sent("member/cardTemplate/getCardTemplateInit/940003T").back().method, "GET");

    auto unknown = run(CardTemplateModel::getCardTemplateById(nullptr, "nope"));
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown.value());

    // The card type arrives as the text "2" where a number is expected, and one such entry fails
    // the whole list.
    answer("member/cardTemplate/getCardTemplateListByIds", R"({"code":200,"data":[{"cardType":"2"}]})");
    auto bad = run(CardTemplateModel::getCardTemplateListByIds(nullptr, {"940002T"}));
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, backend::RequestError::Kind::Format);
}

TEST_F(MemberCallsTest, TemplateIdIsEncodedIntoThePath)
{
    // An id that would add segments or a query stays one segment.
    (void)run(CardTemplateModel::getCardTemplateById(nullptr, "a/b?c=1#d"));
    const auto& all = sim().requests();
    ASSERT_FALSE(all.empty());
    const std::string target = all.back().target;
    // The slash becomes %2F, the question mark %3F, the equals sign %3D and the hash %23. Left
    // raw, the slash would add a segment, the question mark would start a query and the hash would
    // cut off the rest as a fragment.
    EXPECT_EQ(target, "/sale/member/cardTemplate/getCardTemplateInit/a%2Fb%3Fc%3D1%23d");
    EXPECT_TRUE(all.back().params.empty());

    // Ids that a path would take as a step up, here or elsewhere, or as no
    // segment at all, are not asked for.
    const auto before = sim().requests().size();
    for (const char* id : {"..", ".", ""}) {
        auto r = run(CardTemplateModel::getCardTemplateById(nullptr, id));
        ASSERT_TRUE(r.ok()) << id;
        EXPECT_FALSE(r.value()) << id;
    }
    EXPECT_EQ(sim().requests().size(), before);
    // A dot inside an id is harmless and stays.
    (void)run(CardTemplateModel::getCardTemplateById(nullptr, "..a"));
    EXPECT_EQ(sim().requests().back().target, "/sale/member/cardTemplate/getCardTemplateInit/..a");
}
