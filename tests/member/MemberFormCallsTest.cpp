// Registration, member edit, points adjustment and the paid-membership calls
// through the back-end simulator: the form's checks on the demo levels, the
// bodies with their keys in order, and what refusals and offline give.
#include "JsonKeys.h"
#include "SimFixture.h"
#include "backend/OfflineMode.h"
#include "member/VipAddForm.h"
#include "member/VipModel.h"
#include "member/VipScoreRules.h"
#include "settings/SpTool.h"

using core::Json;
using member::AddOrEditVipDTO;
using member::VipAddForm;
using member::VipModel;
using member::VipScoreRules;
using testsupport::keysOf;
using Keys = std::vector<std::string>;

namespace {

// SetUp saves this store as the current one and the form tests pass it to checkRequest. The
// expected bodies spell the id out as "300001", and member 950001 is expected to belong to it
// already, so another value here breaks those comparisons too.
const QString kFormStore = QStringLiteral("300001");

// The chained assignment switches on the four listed rights together, so no check in these tests
// depends on a right being absent.
VipAddForm::Rights formRights()
{
    VipAddForm::Rights r;
    r.giveScore = r.addTags = r.bindRightsCard = r.view = true;
    return r;
}

} // namespace

// Each test starts logged in and with a current store saved. The helpers read back what the
// simulator recorded, so a test can compare the body that was really sent with the form it came
// from.
class MemberFormCallsTest : public SimTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the login and the store save below build on the
        // environment it prepares.
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = kFormStore;
        store.fullname = QStringLiteral("西湖店");
        // Waiting here keeps a test body from starting while the store is still being written.
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }

    // Takes the newest recorded request for the path, so call it straight after the request of
    // interest. With none recorded it marks the test failed and returns a null Json instead of
    // calling back() on an empty list. EXPECT is used because the ASSERT macros need a function
    // that returns void.
    Json lastBody(const std::string& path)
    {
        const auto s = sim().requestsTo("/sale/" + path);
        EXPECT_FALSE(s.empty()) << path;
        return s.empty() ? Json() : s.back().json();
    }
    // Counts the requests since the simulator began recording. Tests that prove nothing was sent
    // compare it with zero, or with a count taken just before.
    std::size_t sentTo(const std::string& path) { return sim().requestsTo("/sale/" + path).size(); }

    // A new-member form on the demo levels, its default (free) level taken.
    VipAddForm addForm(const QString& phone)
    {
        // The form starts without levels. They come from the simulator below and must be set
        // before defaultLevel can pick one.
        VipAddForm form = VipAddForm::forAdd(phone, kFormStore, QStringLiteral("西湖店"), formRights());
        auto levels = run(VipModel::getVipLevelList(nullptr));
        EXPECT_TRUE(levels.ok());
        // A failed request has already been noted by the EXPECT. Falling back to an empty list
        // lets the helper still return a form instead of reading an absent value.
        form.setLevels(levels.value().value_or(std::vector<member::VipLevelDto>{}));
        // The default goes in through onLevelChange, the same entry that the "no level" case uses
        // with nullopt.
        form.onLevelChange(form.defaultLevel());
        return form;
    }
};

// ---- registration ----

TEST_F(MemberFormCallsTest, NewFreeMemberIsSavedWithItsKeysInOrder)
{
    VipAddForm form = addForm("13700000001");
    // This is a reference into the form, not a copy. What checkRequest changes in the record, such
    // as the added store, is therefore in r when it is sent below.
    AddOrEditVipDTO& r = form.record();
    r.name = QStringLiteral("周一");
    r.score = 99999; // the upper bound passes
    form.chooseArea(QStringLiteral("浙江省"), QStringLiteral("杭州市"), QStringLiteral("西湖区"),
                    QStringLiteral("文三路街道"));
    // The check has to run before the save, since it also completes the record. Here nullopt means
    // that it found nothing to complain about.
    ASSERT_EQ(form.checkRequest(kFormStore), std::nullopt);

    auto saved = run(VipModel::addOrEditVip(nullptr, r));
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE(saved.value().isEmpty());
    const Json body = lastBody("member/vip/addOrEditVip");
    // The lists are compared in order, so a key that is added, dropped or merely moved in the
    // writer fails here.
    EXPECT_EQ(keysOf(body),
              (Keys{"id", "vipLevelId", "levelRuleId", "growthValue", "name", "phone", "sex", "birthday", "idCode",
                    "email", "score", "store", "rightsCardModelIds", "otypeIds", "vipTag", "etypeId", "efullname",
                    "btypeId", "otypeId", "payment", "address", "province", "city", "district", "street", "memo"}));
    EXPECT_TRUE(body["id"].is_null());
    // 960001 is the free level that addForm took as the default; the test itself never names a
    // level.
    EXPECT_EQ(body["vipLevelId"], "960001");
    EXPECT_EQ(body["score"], 99999);
    EXPECT_EQ(body["store"], 0);
    // The current store once, though start-up and the check both add it.
    EXPECT_EQ(body["otypeIds"], Json::array({"300001"}));
    EXPECT_EQ(body["memo"], body["street"]);
    EXPECT_EQ(body["memo"], "文三路街道");
    EXPECT_TRUE(body["payment"].is_null());

    // The same phone again is refused by the back end; the failure is shown
    // by the request layer.
    auto again = run(VipModel::addOrEditVip(nullptr, r));
    // An ASSERT, because the next line reads error(), which makes sense only for a failed answer.
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, "手机号已存在");
}

// Each case spoils one thing in a form that would otherwise pass, so the message can be traced to
// that one change. The last assertions cover a form that never had a level to begin with.
TEST_F(MemberFormCallsTest, AddChecksStopTheSaveInOrder)
{
    struct Case {
        const char* what;
        std::function<void(VipAddForm&)> change;
        QString message;
    };
    // The number cases sit one step outside the accepted range of 0 to 99999: 100000 above it and
    // -1 below it. The upper bound itself is shown to pass in the registration test.
    const std::vector<Case> cases = {
        {"no phone", [](VipAddForm& f) { f.record().phone.clear(); }, VipAddForm::phoneEmpty},
        {"points above range", [](VipAddForm& f) { f.record().score = 100000; }, "初始积分为0-99999"},
        {"points below range", [](VipAddForm& f) { f.record().score = -1; }, "初始积分为0-99999"},
        {"no level", [](VipAddForm& f) { f.onLevelChange(std::nullopt); }, "请选择会员等级"},
        {"growth above range", [](VipAddForm& f) { f.record().growthValue = 100000; }, "初始成长值为0-99999"},
        {"paid level without rules",
         [](VipAddForm& f) {
             // Switching to the paid type first selects a paid level that has rules. A copy of it
             // with an empty rule list then goes back through onLevelChange, which leaves a paid
             // level chosen and no rule to choose.
             f.chooseType(VipAddForm::paidType);
             auto level = *f.level();
             level.levelRule = std::vector<member::VipLevelRule>{};
             f.onLevelChange(level);
         },
         "请选择付费会员定价规则"},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps the changes from piling up; otherwise an earlier mistake
        // could produce the message of a later case.
        VipAddForm form = addForm("13700000002");
        c.change(form);
        EXPECT_EQ(form.checkRequest(kFormStore), std::optional<QString>(c.message)) << c.what;
    }
    // The cases call checkRequest alone, so a count of zero shows that the check itself posts
    // nothing, whatever it answers.
    EXPECT_EQ(sentTo("member/vip/addOrEditVip"), 0u);

    // Without any free level no level is chosen at start.
    VipAddForm noFree = VipAddForm::forAdd("13700000002", kFormStore, {}, formRights());
    // The extra argument 1 asks for paid levels only, so defaultLevel has no free level to find.
    // The resulting nullopt leads to the same message as removing the level by hand.
    auto paidOnly = run(VipModel::getVipLevelList(nullptr, 1));
    noFree.setLevels(*paidOnly.value());
    noFree.onLevelChange(noFree.defaultLevel());
    EXPECT_EQ(noFree.checkRequest(kFormStore), std::optional<QString>("请选择会员等级"));
}

TEST_F(MemberFormCallsTest, TypeSwitchTakesFirstLevelAndRule)
{
    VipAddForm form = addForm("13700000003");
    // A value other than zero is needed here, or the reset expected after the type switch would
    // prove nothing.
    form.record().growthValue = 50;
    form.chooseType(VipAddForm::paidType);
    // Both optionals are dereferenced in the next lines, so the test must stop here if either is
    // empty.
    ASSERT_TRUE(form.level() && form.rule());
    EXPECT_EQ(form.level()->id, "960002");
    EXPECT_EQ(form.rule()->id, "961001");
    EXPECT_EQ(form.record().growthValue, 0);
    // The record's level, rule and price fields are compared after a passed check, which is the
    // state in which a save would send them.
    ASSERT_EQ(form.checkRequest(kFormStore), std::nullopt);
    EXPECT_TRUE(form.needsPayment());
    EXPECT_EQ(form.record().levelRuleId, "961001");
    EXPECT_EQ(form.record().levelName, "金卡");
    EXPECT_EQ(form.record().priceStr, "￥99/1年");
    EXPECT_EQ(form.record().moneyReceived, core::Decimal(99));
    // The validity counts months: 12 here belongs to the same rule whose label reads one year in
    // priceStr.
    EXPECT_EQ(form.record().validity, 12);

    // Back to a free level: the record no longer goes to the payment page
    // and carries no rule of the paid level.
    form.chooseType(VipAddForm::freeType);
    // A rule left over from the paid level would make a free member look like one who has to pay,
    // so the switch must drop it together with the level.
    EXPECT_FALSE(form.rule());
    EXPECT_EQ(form.record().growthValue, 0);
    ASSERT_EQ(form.checkRequest(kFormStore), std::nullopt);
    EXPECT_FALSE(form.needsPayment());
    EXPECT_EQ(form.record().levelRuleId, "");
    EXPECT_EQ(form.record().vipLevelId, "960001");
}

TEST_F(MemberFormCallsTest, ChoicesOfTagsRightsCardsAndArea)
{
    VipAddForm form = addForm("13700000004");
    member::VipTag a, b, noId;
    a.id = "1";
    b.id = "2";
    noId.text = "x";
    // The tag without an id stands between two good ones. It must be skipped, not kept as a blank
    // entry, so the record holds "1" and "2".
    form.setTagList({a, noId, b});
    EXPECT_EQ(form.record().vipTag, (QStringList{"1", "2"}));
    // The index counts positions in the kept list: removing 0 takes away "1" and leaves "2".
    form.removeTag(0);
    EXPECT_EQ(form.record().vipTag, QStringList{"2"});

    member::CardTemplate c1, c2, c3;
    c1.id = "t1";
    c1.fullname = "A";
    c2.id = "t2";
    c3.id = "t3";
    c3.fullname = "C";
    form.setRightsCards({c1, c2, c3});
    // The second card has no name but is still a chosen card. It leaves an empty place between the
    // two separators, and its id is kept with the others.
    EXPECT_EQ(form.rightsCardText(), "A、、C");
    EXPECT_EQ(form.record().rightsCardModelIds, (QStringList{"t1", "t2", "t3"}));
    form.setRightsCards({}); // nothing ticked, or the dialog closed
    EXPECT_TRUE(form.record().rightsCardModelIds.isEmpty());
    EXPECT_EQ(form.rightsCardText(), "");

    // Without a street the text simply ends at the district.
    form.chooseArea("浙江省", "杭州市", "西湖区", std::nullopt);
    EXPECT_EQ(form.areaText(), "浙江省杭州市西湖区");
    // The first argument is the picker's prompt text ("please choose") and not a province. One
    // such part empties the whole area text, including the area chosen just before.
    form.chooseArea("请选择", "杭州市", "西湖区", QStringLiteral("街"));
    EXPECT_EQ(form.areaText(), "");

    // Text that is not a number reads as 0 rather than as an error, so a form field always yields
    // a number.
    EXPECT_EQ(VipAddForm::wholeNumberOf("12"), 12);
    EXPECT_EQ(VipAddForm::wholeNumberOf("abc"), 0);
}

// ---- member edit ----

TEST_F(MemberFormCallsTest, EditChecksOnlyThePhoneAndSendsAssetsAsLoaded)
{
    // The test needs both a successful answer and a member in it, as an answer can succeed and
    // still hold nothing.
    auto loaded = run(VipModel::getVipById(nullptr, "950001"));
    ASSERT_TRUE(loaded.ok() && loaded.value());
    // An edit form is given neither a store nor a level list. What it knows comes from fill, so
    // fill has to run before the check.
    VipAddForm form = VipAddForm::forEdit("950001", formRights());
    form.fill(*loaded.value());
    ASSERT_EQ(form.checkRequest(kFormStore), std::nullopt); // no level chosen, still passes
    EXPECT_EQ(form.storesText(), "演示超市一店、演示超市二店");

    auto saved = run(VipModel::addOrEditVip(nullptr, form.record()));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value(), "950001");
    const Json body = lastBody("member/vip/addOrEditVip");
    EXPECT_EQ(body["id"], "950001");
    // The level id of the loaded member is sent although the form never had a level chosen, so an
    // edit does not lose the member's level.
    EXPECT_EQ(body["vipLevelId"], "960002");
    EXPECT_EQ(body["levelRuleId"], "");
    EXPECT_EQ(body["growthValue"], 0);
    EXPECT_EQ(body["sex"], 2);
    // Points and stored value go back exactly as the back end gave them.
    EXPECT_EQ(body["score"], loaded.value()->ssVipAsserts->score.value());
    EXPECT_EQ(body["store"], core::jsonOfKind(*loaded.value()->ssVipAsserts->chargeTotal));
    // The member already belongs to the store: the list stays as loaded.
    EXPECT_EQ(body["otypeIds"], Json::array({"300001", "300002"}));
    EXPECT_EQ(body["rightsCardModelIds"], Json::array({"940001T"}));
    EXPECT_EQ(body["memo"], body["street"]);

    // The rest of the record is still as loaded and has just passed, so the empty phone alone
    // causes this refusal.
    form.record().phone.clear();
    EXPECT_EQ(form.checkRequest(kFormStore), std::optional<QString>("电话号码不能为空"));
}

TEST_F(MemberFormCallsTest, EditOfAMemberOfAnotherStoreAddsTheStoreOnce)
{
    // The member is loaded for store 300002, while the form is checked for 300001. That makes
    // checkRequest add a store which the list does not hold yet.
    auto loaded = run(VipModel::getVipWithLevelScoreRightsCardById(nullptr, "950004", "300002"));
    ASSERT_TRUE(loaded.ok() && loaded.value());
    VipAddForm form = VipAddForm::forEdit("950004", formRights());
    form.fill(*loaded.value());
    ASSERT_EQ(form.checkRequest(kFormStore), std::nullopt);
    // The repeated call is the point of the test: a user can press save again after a failure. An
    // unconditional append would leave 300001 in the list twice.
    ASSERT_EQ(form.checkRequest(kFormStore), std::nullopt);
    EXPECT_EQ(form.record().otypeIds.count(kFormStore), 1);
}

// ---- points ----

TEST_F(MemberFormCallsTest, PointsChangeBodies)
{
    const std::string path = "member/vip/vipAssertsChange";
    // The signed text typed by the cashier becomes one number, and body turns its sign into a key.
    // 120 gives {"score":120}, while -30 gives {"deductionScore":30} with the sign gone.
    const auto gain = VipScoreRules::readPoints("120");
    ASSERT_EQ(gain, 120);
    EXPECT_TRUE(run(VipModel::givingScore(nullptr, VipScoreRules::body("950001", " 送 ", *gain))));
    // Comparing the dumped text fixes key order, value kinds and the memo, whose spaces on both
    // sides must arrive untrimmed.
    EXPECT_EQ(lastBody(path).dump(),
              R"({"vipId":"950001","type":0,"memo":" 送 ","sourceOperation":"5","scene":"recharge","value":{"score":120}})");

    const auto loss = VipScoreRules::readPoints("-30");
    ASSERT_EQ(loss, -30);
    EXPECT_TRUE(run(VipModel::givingScore(nullptr, VipScoreRules::body("950001", "", *loss))));
    EXPECT_EQ(lastBody(path).dump(),
              R"({"vipId":"950001","type":0,"memo":"","sourceOperation":"5","scene":"recharge","value":{"deductionScore":30}})");

    // A refused change (more points taken than held) answers false.
    EXPECT_FALSE(run(VipModel::givingScore(nullptr, VipScoreRules::body("950001", "", -99999))));
    backend::OfflineMode::setOffline(true);
    // Earlier calls in this test have already been recorded on this path, so the offline check
    // compares with this count and not with zero.
    const auto before = sentTo(path);
    EXPECT_FALSE(run(VipModel::givingScore(nullptr, VipScoreRules::body("950001", "", 5))));
    EXPECT_EQ(sentTo(path), before);
}

// These rules work on text alone, so a plain TEST without simulator, login or store is enough.
TEST(VipScoreRulesTest, PointsTextsAndTheFieldLimit)
{
    // A zero in any of these spellings is no change of points, and a minus counts only once and in
    // front of digits. Such texts give nullopt, never 0.
    for (const char* wrong : {"0", "-0", "", "-", "5-", "--5", "00"})
        EXPECT_EQ(VipScoreRules::readPoints(wrong), std::nullopt) << wrong;
    EXPECT_EQ(VipScoreRules::readPoints("99999"), 99999);
    EXPECT_EQ(VipScoreRules::readPoints("-99999"), -99999);

    // before is the field's text ahead of the keystroke, typed the whole text after it, and after
    // what the field should keep.
    struct Edit {
        QString before, typed, after;
    };
    // The limit follows from the earlier text. "99999" to "-99999" is refused, as five characters
    // were the limit without a minus, yet "-9999" to "-99999" is accepted, since a leading minus
    // already there makes room for six.
    const std::vector<Edit> edits = {
        {"9999", "99999", "99999"},   // five digits fit
        {"99999", "999999", "99999"}, // a sixth does not
        {"99999", "-99999", "99999"}, // no room for a minus in front
        {"-", "-9", "-9"},            // a minus first leaves room for five digits
        {"-9999", "-99999", "-99999"},
        {"12", "12a", "12"}, // other characters are dropped
    };
    for (const Edit& e : edits)
        EXPECT_EQ(VipScoreRules::edit(e.before, e.typed), e.after) << e.typed.toStdString();
}

// ---- paid membership ----

TEST_F(MemberFormCallsTest, LevelRightsAndFeeRecords)
{
    auto rights = run(VipModel::getLevelRightsByLevelId(nullptr, "960002"));
    ASSERT_TRUE(rights.ok());
    // Whether the call succeeded and whether the level has rights are two questions. The odd id
    // below gives a successful answer with no rights in it.
    ASSERT_TRUE(rights.value());
    EXPECT_EQ(rights.value()->id, "940001T");
    EXPECT_EQ(member::VipLevelChoice::rightsTexts(rights.value()), QStringList{"全部商品消费9折"});

    // An id that would change the call is encoded into the query.
    auto odd = run(VipModel::getLevelRightsByLevelId(nullptr, "1&id=2#x"));
    ASSERT_TRUE(odd.ok());
    EXPECT_FALSE(odd.value());
    const auto asked = sim().requestsTo("/sale/member/vipLevel/getCardByLevelId");
    ASSERT_EQ(asked.size(), 2u);
    // Unencoded, the text would split at the ampersand into a second id and be cut at the hash
    // sign. One id holding the full text shows that neither happened.
    EXPECT_EQ(asked.back().params.count("id"), 1u);
    EXPECT_EQ(asked.back().params.find("id")->second, "1&id=2#x");

    auto fees = run(VipModel::selectFeeRecordByVipId(nullptr, "950001"));
    ASSERT_TRUE(fees.ok());
    // The body is the bare id, without JSON quotes or an enclosing object.
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/member/vip/selectFeeRecordByVipId").body, "950001");
    ASSERT_EQ(fees.value().size(), 1u);
    EXPECT_EQ(fees.value().front().total, core::Decimal(99));
    auto none = run(VipModel::selectFeeRecordByVipId(nullptr, "950002"));
    // A member who never paid gives a successful, empty list, which callers must not take for a
    // failure.
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().empty());
}

TEST_F(MemberFormCallsTest, RenewalBodyRefusalAndOffline)
{
    // No outNo is set on this line, and the expected body shows it written as null rather than
    // left out.
    model::PaymentDto cash;
    cash.atypeId = "A1";
    cash.paywayId = "P1";
    cash.currencyAtypeTotal = "250";
    cash.paywayType = 0;
    cash.paywayFullname = "现金";
    // The nullopt becomes "etypeId":null in the body. Rule 961003 belongs to level 960003, the
    // pairing that the refusal below breaks.
    const Json body = VipModel::renewBody("950001", "960003", "961003", {cash}, "B1", std::nullopt, kFormStore, "续费");
    auto done = run(VipModel::renewOrUpgradeSVIP(nullptr, body));
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(lastBody("member/vip/renewOrUpgradeSVIP").dump(),
              R"({"vipId":"950001","levelId":"960003","levelRuleId":"961003","payment":[{"atypeId":"A1","paywayId":"P1",)"
              R"("currencyAtypeTotal":"250","paywayType":0,"paywayFullname":"现金","outNo":null}],"btypeId":"B1",)"
              R"("etypeId":null,"otypeId":"300001","memo":"续费"})");

    // A rule of another level is refused: not done.
    const Json wrong = VipModel::renewBody("950001", "960002", "961003", {cash}, "B1", std::nullopt, kFormStore, "");
    EXPECT_FALSE(run(VipModel::renewOrUpgradeSVIP(nullptr, wrong)).ok());

    // Offline nothing is sent and nothing counts as done.
    backend::OfflineMode::setOffline(true);
    const auto before = sentTo("member/vip/renewOrUpgradeSVIP");
    // This body was accepted a moment ago, so being offline is the only reason for it to fail now.
    EXPECT_FALSE(run(VipModel::renewOrUpgradeSVIP(nullptr, body)).ok());
    EXPECT_EQ(sentTo("member/vip/renewOrUpgradeSVIP"), before);
}
