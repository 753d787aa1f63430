// The member search through the simulator's demo members, with the screen's
// questions answered by a scripted double: one hit is taken at once, several
// are offered in reply order, an expired paid member is offered the renewal,
// a phone without a member the registration or "会员不存在".
#include "SimFixture.h"
#include "member/VipSearch.h"
#include "settings/SpTool.h"

using member::VipRecord;
using member::VipSearch;
using member::VipSearchOptions;

namespace {

// The screen's side of a search: scripted answers, and what was asked.
class ScriptedSearchUi : public member::VipSearchUi {
public:
    // answers
    bool isShown = true;
    // Unset plays a phone dialog closed without an answer, while an empty string plays one sent
    // with nothing typed.
    std::optional<QString> typedPhone;
    // Counts from 0 in the offered list, so 1 is the second row; unset plays a list closed without
    // a choice.
    std::optional<size_t> chosenIndex;
    bool renewalPageExists = true;
    bool renewAnswer = false;
    bool registrationPageExists = true;
    bool registerAnswer = false;
    // The id the registration page hands back after saving; unset plays a page closed without
    // saving.
    std::optional<QString> registeredId;
    // what happened
    int phoneAsked = 0;
    // Stays unset when no list was offered, which differs from an offered list without rows.
    std::optional<QStringList> offeredRows;
    int renewalAsked = 0;
    QStringList renewed;
    std::optional<QString> registrationQuestion;
    std::optional<bool> registrationMayAdd;
    QStringList registeredPhones;
    QStringList toasts;

    bool shown() const override { return isShown; }
    // The scripted answers await nothing, so a question is answered as soon as it is asked and a
    // test needs no events to drive the dialogs.
    QCoro::Task<std::optional<QString>> askPhone() override
    {
        ++phoneAsked;
        co_return typedPhone;
    }
    QCoro::Task<std::optional<size_t>> chooseVip(std::shared_ptr<const std::vector<VipRecord>> list) override
    {
        QStringList rows;
        for (const auto& r : *list)
            rows << VipSearch::rowText(r).value_or(QStringLiteral("<none>"));
        offeredRows = rows;
        co_return chosenIndex;
    }
    bool canRenew() const override { return renewalPageExists; }
    QCoro::Task<bool> askRenewal() override
    {
        ++renewalAsked;
        co_return renewAnswer;
    }
    QCoro::Task<void> openRenewal(QString vipId) override
    {
        renewed << vipId;
        co_return;
    }
    bool canRegister() const override { return registrationPageExists; }
    QCoro::Task<bool> askRegistration(QString question, bool mayAdd) override
    {
        registrationQuestion = question;
        registrationMayAdd = mayAdd;
        // A scripted yes counts only where the question allowed adding. With registerAnswer true
        // and mayAdd false the answer is no, so the registration page must stay closed.
        co_return registerAnswer && mayAdd;
    }
    QCoro::Task<std::optional<QString>> openRegistration(QString phone) override
    {
        registeredPhones << phone;
        co_return registeredId;
    }
    void toast(QString message) override { toasts << message; }
};

QString idOf(const std::optional<VipRecord>& r) { return r && r->vip ? r->vip->id.value_or("") : QStringLiteral("<none>"); }

} // namespace

// Signs in and starts at store 300001. The simulator keeps its requests through a whole test, so
// tests that loop over cases compare counts taken before and after a search.
class VipSearchTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        useStore("300001");
    }

    // Waits for the save to finish, so that a search started right after it cannot run ahead of
    // the new store.
    static void useStore(const QString& otypeId)
    {
        settings::StoreInfo store;
        store.otypeId = otypeId;
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }

    // Uses the back end's own lookups and replaces only the right to add members. The requests
    // thus really reach the simulator, while the case decides whether registration is allowed.
    std::optional<VipRecord> search(ScriptedSearchUi& ui, VipSearchOptions options, bool mayAdd = true)
    {
        auto lookups = member::VipLookups::backend();
        lookups.mayAdd = [mayAdd] { return mayAdd; };
        return run(VipSearch::searchVip(nullptr, ui, std::move(options), std::move(lookups)));
    }

    // Counts searches by phone only; a member read again by id goes to another path and is counted
    // separately.
    size_t searches() { return sim().requestsTo("/sale/member/vip/getVipByCode").size(); }

    static VipSearchOptions phone(const QString& p, bool fuzzy = false)
    {
        VipSearchOptions o;
        o.phone = p;
        o.fuzzyQuery = fuzzy;
        return o;
    }
};

TEST_F(VipSearchTest, OneHitIsTakenWithoutTheList)
{
    ScriptedSearchUi ui;
    const auto found = search(ui, phone("13800000002"));
    EXPECT_EQ(idOf(found), "950002");
    EXPECT_FALSE(ui.offeredRows) << "a single member needs no list";
    EXPECT_EQ(ui.renewalAsked, 0);
    EXPECT_TRUE(ui.toasts.isEmpty());
}

TEST_F(VipSearchTest, SeveralHitsAreListedInReplyOrderAndTheChoiceIsTaken)
{
    struct Case {
        const char* name;
        std::optional<size_t> chosen;
        QString expectedId;
    } const cases[] = {
        {"the second row", 1, "950002"},
        {"closed without a choice", std::nullopt, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSearchUi ui;
        ui.chosenIndex = c.chosen;
        // The ten digits are the common start of three phones, and the fuzzy query turns them into
        // three hits.
        const auto found = search(ui, phone("1380000000", true));
        ASSERT_TRUE(ui.offeredRows);
        EXPECT_EQ(*ui.offeredRows, (QStringList{"王芳(13800000001)", "李强(13800000002)", "赵敏(13800000003)"}));
        EXPECT_EQ(idOf(found), c.expectedId);
        // The third row is the expired member, but being listed is not being chosen, so no renewal
        // is offered.
        EXPECT_EQ(ui.renewalAsked, 0);
    }
}

TEST_F(VipSearchTest, AnExpiredPaidMemberIsOfferedTheRenewal)
{
    // 13800000003 holds a paid level that ran out in 2025.
    struct Case {
        const char* name;
        bool showExpiredDialog;
        bool renewalPageExists;
        bool renew;
        int asked;
        // Its length is also the expected number of reads by id: one opened renewal page means one
        // fresh read, an empty list means none.
        QStringList renewed;
    } const cases[] = {
        {"cancel gives the expired member", true, true, false, 1, {}},
        {"renew opens the page and reads the member again", true, true, true, 1, {"950003"}},
        {"the caller wants no question", false, true, true, 0, {}},
        {"no renewal page to open", true, false, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSearchUi ui;
        ui.renewalPageExists = c.renewalPageExists;
        ui.renewAnswer = c.renew;
        auto options = phone("13800000003");
        options.showExpiredDialog = c.showExpiredDialog;
        const auto byIdBefore = sim().requestsTo("/sale/member/vip/getVipWithRightsAndOtypeById").size();
        const auto found = search(ui, options);
        // The same member comes back in all four cases: declining the renewal, or not being asked,
        // does not cost the cashier the member.
        EXPECT_EQ(idOf(found), "950003");
        EXPECT_EQ(ui.renewalAsked, c.asked);
        EXPECT_EQ(ui.renewed, c.renewed);
        const auto byIdAfter = sim().requestsTo("/sale/member/vip/getVipWithRightsAndOtypeById").size();
        EXPECT_EQ(byIdAfter - byIdBefore, c.renewed.size()) << "the member is read again only after the renewal page";
    }
}

TEST_F(VipSearchTest, AFreeMemberWithAPastValidDateIsTakenWithoutAQuestion)
{
    useStore("300002"); // 13900000004: a free level, validDate 2020-01-01
    ScriptedSearchUi ui;
    const auto found = search(ui, phone("13900000004"));
    EXPECT_EQ(idOf(found), "950004");
    // A past validDate alone is not enough for the renewal question: this member's level is free,
    // unlike the paid one in the test above.
    EXPECT_EQ(ui.renewalAsked, 0);
}

TEST_F(VipSearchTest, APhoneWithoutAMember)
{
    const QString unknown = QStringLiteral("13700000000");
    const QString question = QStringLiteral("找不到手机号为【13700000000】的会员，是否新增？");
    struct Case {
        const char* name;
        bool jumpToAdd;
        bool registrationPageExists;
        bool mayAdd;
        bool answer;
        std::optional<QString> newId;
        QStringList toasts;
        std::optional<QString> askedQuestion;
        QStringList registered;
        QString expectedId;
    } const cases[] = {
        {"no registration wanted", false, true, true, true, "950002", {"会员不存在"}, std::nullopt, {}, "<none>"},
        {"no registration page", true, false, true, true, "950002", {"会员不存在"}, std::nullopt, {}, "<none>"},
        {"cancelled", true, true, true, false, "950002", {}, question, {}, "<none>"},
        {"without the right the question cannot be answered yes", true, true, false, true, "950002", {}, question, {},
         "<none>"},
        {"the page closed without saving", true, true, true, true, std::nullopt, {}, question, {unknown}, "<none>"},
        {"the new member is read by id", true, true, true, true, "950002", {}, question, {unknown}, "950002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSearchUi ui;
        ui.registrationPageExists = c.registrationPageExists;
        ui.registerAnswer = c.answer;
        ui.registeredId = c.newId;
        auto options = phone(unknown);
        options.jumpToAdd = c.jumpToAdd;
        const auto found = search(ui, options, c.mayAdd);
        // "会员不存在" is expected only where the question cannot be put, for want of the option or the
        // page. Once the question was asked, a no or a page closed without saving ends without a
        // toast.
        EXPECT_EQ(ui.toasts, c.toasts);
        EXPECT_EQ(ui.registrationQuestion, c.askedQuestion);
        // Without a question the recorded right stays unset, so there would be nothing to compare
        // with.
        if (c.askedQuestion) {
            EXPECT_EQ(ui.registrationMayAdd, c.mayAdd);
        }
        EXPECT_EQ(ui.registeredPhones, c.registered);
        EXPECT_EQ(idOf(found), c.expectedId);
    }
}

TEST_F(VipSearchTest, NothingIsAskedOfTheBackEndWithoutAPhoneOrAScreen)
{
    struct Case {
        const char* name;
        std::optional<QString> typed;
        bool shown;
    } const cases[] = {
        {"the phone dialog was closed", std::nullopt, true},
        {"an empty phone", QString(), true},
        {"the screen went away", QString("13800000002"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSearchUi ui;
        ui.typedPhone = c.typed;
        ui.isShown = c.shown;
        const auto before = searches();
        const auto found = search(ui, VipSearchOptions{});
        // The phone is asked for even in the case whose screen is gone: whether the screen is
        // still shown matters after the answer, and it stops the search before a request is sent.
        EXPECT_EQ(ui.phoneAsked, 1);
        EXPECT_FALSE(found);
        EXPECT_EQ(searches(), before);
        EXPECT_TRUE(ui.toasts.isEmpty());
    }
    // The typed phone is what is searched.
    ScriptedSearchUi ui;
    ui.typedPhone = QStringLiteral("13800000001");
    EXPECT_EQ(idOf(search(ui, VipSearchOptions{})), "950001");
}

TEST_F(VipSearchTest, AFailedLookupEndsWithoutAMemberAndIsShownOnce)
{
    // A failure the request entry has shown (a reply with a message, a bare
    // status) is not shown twice; one it has not shown (a member that does
    // not read) is shown by the search, never mistaken for "会员不存在".
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool searchShowsIt;
        QString entryShows;
    } const cases[] = {
        {"server error with a message", 500, R"({"code":"500","message":"服务繁忙"})", false,
         QStringLiteral("服务繁忙（HTTP 500）")},
        {"bare server error", 500, "oops", false, QStringLiteral("服务器返回异常（HTTP 500）")},
        {"unreadable member", 200, R"({"code":"200","message":"","data":[{"vip":{"id":7}}]})", true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backendsim::Fault f;
        f.status = c.status;
        f.body = c.body;
        // The fault answers a single request, so it is used up by this case's search.
        f.times = 1;
        sim().setFault("/sale/member/vip/getVipByCode", f);
        ScriptedSearchUi ui;
        // Two recorders are in play: ui_.ui holds what the request entry showed and is shared by
        // the cases, so it is emptied here, while ui is new for each case and holds what the
        // search showed.
        ui_.ui.toasts.clear();
        auto options = phone("13800000002");
        // With registration wanted, a failure mistaken for an unknown phone would put the
        // registration question, which the check below would catch.
        options.jumpToAdd = true;
        const auto found = search(ui, options);
        EXPECT_FALSE(found);
        EXPECT_FALSE(ui.registrationQuestion);
        // The two recorders together must hold exactly one message. For the member whose id is the
        // number 7, the entry sees a good reply and stays quiet, so the search has to speak.
        EXPECT_EQ(ui.toasts.size(), c.searchShowsIt ? 1 : 0) << ui.toasts.join("|").toStdString();
        EXPECT_EQ(ui_.ui.toasts, c.entryShows.isEmpty() ? QStringList() : QStringList{c.entryShows})
            << ui_.ui.toasts.join("|").toStdString();
        EXPECT_FALSE(ui.toasts.contains(VipSearch::notFoundText));
    }
}
