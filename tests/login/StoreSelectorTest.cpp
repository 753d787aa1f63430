/*
 * Drives the model behind the store and register choice with a loader that answers from a map, so
 * that a test decides which full record arrives, when, and whether it arrives at all. The list
 * handed to the model names the stores without registers; those come with the loaded record. A
 * test usually calls open(), which runs start() to its end, then taps by index with chooseStore or
 * chooseCashier and ends in save() or cancel(), whose effect is read back through SpTool. The last
 * test loads from the simulated back end instead of the map.
 */
#include "LoginSimFixture.h"

#include "login/StoreSelectorModel.h"

#include <QTimer>
#include <QCoro/QCoroTimer>
#include <map>

using namespace logintest;
using login::StoreSelectorModel;
using settings::SpTool;
using settings::StoreCashier;
using settings::StoreInfo;

namespace {

StoreCashier cashier(const char* id, const char* name)
{
    StoreCashier c;
    c.id = QString::fromUtf8(id);
    c.fullname = QString::fromUtf8(name);
    return c;
}

StoreInfo store(const char* id, const char* name, std::vector<StoreCashier> cashiers = {})
{
    StoreInfo s;
    s.otypeId = QString::fromUtf8(id);
    s.fullname = QString::fromUtf8(name);
    s.cashiers = std::move(cashiers);
    return s;
}

// Full records by id, each answered after its own delay; none for an id
// marked as failing.
struct FakeStores {
    std::map<QString, StoreInfo> records;
    std::map<QString, int> delayMs;
    std::set<QString> failing;
    QStringList asked;

    // The lambda keeps a pointer to this object, so the FakeStores must outlive every load still
    // waiting on its timer. The id is taken by value because a reference could dangle across the
    // co_await.
    StoreSelectorModel::Loader loader()
    {
        return [this](QString id) -> QCoro::Task<std::optional<StoreInfo>> {
            asked << id;
            if (const auto d = delayMs.find(id); d != delayMs.end()) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(d->second);
                co_await timer;
            }
            // Looked up after the delay, so what counts is the state of the maps when the reply is
            // due, not when it was asked for.
            if (failing.count(id) || !records.count(id))
                co_return std::nullopt;
            // A copy: the task's result is moved from what co_return names.
            StoreInfo record = records.at(id);
            co_return record;
        };
    }
};

class StoreSelectorTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        fake.records["A"] = store("A", "一店", {cashier("a1", "一号"), cashier("a2", "二号")});
        fake.records["B"] = store("B", "二店", {cashier("b1", "收银台B")});
        // C has no registers in its full record either, which is what the refusal test relies on.
        fake.records["C"] = store("C", "三店");
    }
    std::vector<StoreInfo> list() const { return {store("A", "一店"), store("B", "二店"), store("C", "三店")}; }
    FakeStores fake;
    QStringList toasts;

    // The toast handler is set before start() runs, so messages raised while the first store loads
    // are recorded too. The saved store and register must be in the preferences before this call
    // if a test wants them preselected.
    std::unique_ptr<StoreSelectorModel> open()
    {
        auto m = std::make_unique<StoreSelectorModel>(list(), fake.loader());
        m->toast = [this](const QString& t) { toasts << t; };
        testsupport::waitFor(m->start());
        return m;
    }
};

} // namespace

TEST_F(StoreSelectorTest, PreselectsTheSavedPairWhenStillOffered)
{
    testsupport::waitFor(SpTool::saveStoreInfo(fake.records["A"]));
    // The second register is saved rather than the first, so a model that merely fell back to the
    // first would show 一号 and fail.
    testsupport::waitFor(SpTool::saveCashierInfo(cashier("a2", "二号")));
    auto m = open();
    EXPECT_EQ(m->shownStoreName(), QStringLiteral("一店"));
    EXPECT_EQ(m->shownCashierName(), QStringLiteral("二号"));

    // A register the store no longer has gives way to its first.
    testsupport::waitFor(SpTool::saveCashierInfo(cashier("gone", "旧")));
    m = open();
    EXPECT_EQ(m->chosenCashier()->id, QStringLiteral("a1"));
}

TEST_F(StoreSelectorTest, WithoutAnOfferedSavedStoreTheFirstIsLoaded)
{
    auto m = open();
    // Of the three stores listed, just the first has its record fetched on opening. The check has
    // to come before the second open(), since asked keeps growing across models.
    EXPECT_EQ(fake.asked, QStringList{"A"});
    EXPECT_EQ(m->shownStoreName(), QStringLiteral("一店"));
    EXPECT_EQ(m->shownCashierName(), QStringLiteral("一号"));

    // Z is saved with a register of its own but is not in the list, so neither half of the saved
    // pair may survive: the choice falls back to A and a1.
    testsupport::waitFor(SpTool::saveStoreInfo(store("Z", "关店", {cashier("z1", "z")})));
    m = open();
    EXPECT_EQ(m->chosenStore()->otypeId, QStringLiteral("A"));
    EXPECT_EQ(m->chosenCashier()->id, QStringLiteral("a1"));
}

TEST_F(StoreSelectorTest, ChoosingAnotherStoreClearsTheRegisterUntilItsRecordArrives)
{
    auto m = open();
    fake.delayMs["B"] = 50;
    // The task starts running at the call and suspends in the 50 ms timer, so the lines up to
    // waitFor see the state in between: the new name shown, no register chosen.
    auto pending = m->chooseStore(1);
    EXPECT_EQ(m->shownStoreName(), QStringLiteral("二店"));
    EXPECT_EQ(m->shownCashierName(), QString());
    EXPECT_FALSE(m->chosenCashier().has_value());
    testsupport::waitFor(std::move(pending));
    EXPECT_EQ(m->chosenStore()->otypeId, QStringLiteral("B"));
    EXPECT_EQ(m->shownCashierName(), QStringLiteral("收银台B"));
}

TEST_F(StoreSelectorTest, SaveWritesTheRegisterAndTheStore)
{
    auto m = open();
    m->chooseCashier(1);
    // save() gives std::nullopt on success and otherwise the text to show the cashier.
    EXPECT_EQ(testsupport::waitFor(m->save()), std::nullopt);
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("A"));
    EXPECT_EQ(SpTool::getCashierInfo().id, QStringLiteral("a2"));
}

TEST_F(StoreSelectorTest, StoreWithoutRegistersCannotBeSaved)
{
    auto m = open();
    // Index 2 is C. The toast names the store, while the refusal for opening the register list and
    // the one from save() have wordings of their own, and nothing is written.
    testsupport::waitFor(m->chooseStore(2));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("门店【三店】不存在可用收银机，请在pc端进行添加")});
    EXPECT_EQ(m->cashierListRefusal(), QStringLiteral("该门店不存在可用收银机，请在pc端先设置"));
    EXPECT_EQ(testsupport::waitFor(m->save()), QStringLiteral("请选择收银机"));
    EXPECT_FALSE(SpTool::getStoreInfo().has_value());
}

TEST_F(StoreSelectorTest, RegisterIdNullCountsAsNoRegister)
{
    // The id is the four-letter text "null", not a missing value. The register is still shown by
    // name, but save() does not accept it.
    fake.records["A"].cashiers = {cashier("null", "坏数据")};
    auto m = open();
    EXPECT_EQ(m->shownCashierName(), QStringLiteral("坏数据"));
    EXPECT_EQ(testsupport::waitFor(m->save()), QStringLiteral("请选择收银机"));
}

TEST_F(StoreSelectorTest, SaveWaitsForTheShownStoresRecord)
{
    auto m = open();
    fake.delayMs["B"] = 80;
    // The returned task is dropped, yet the load goes on. save() is called while B's record is
    // still 80 ms away and has to wait for it, or there would be no register of B to write.
    m->chooseStore(1);
    // "确定" at once: the pair saved is the shown store's, never the old one.
    EXPECT_EQ(testsupport::waitFor(m->save()), std::nullopt);
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("B"));
    EXPECT_EQ(SpTool::getCashierInfo().id, QStringLiteral("b1"));
}

TEST_F(StoreSelectorTest, FailedLoadShowsTheChosenStoreAgain)
{
    auto m = open();
    fake.failing.insert("B");
    testsupport::waitFor(m->chooseStore(1));
    EXPECT_EQ(m->shownStoreName(), QStringLiteral("一店"));
    EXPECT_EQ(m->chosenStore()->otypeId, QStringLiteral("A"));
    // The register was let go with the tap; one of the shown store's must be chosen.
    EXPECT_EQ(testsupport::waitFor(m->save()), QStringLiteral("请选择收银机"));
    m->chooseCashier(0);
    EXPECT_EQ(testsupport::waitFor(m->save()), std::nullopt);
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("A"));
}

TEST_F(StoreSelectorTest, ALateReplyOfAnEarlierTapIsDropped)
{
    auto m = open();
    fake.delayMs["B"] = 150;
    // The replies come in the opposite order to the taps: C after about 10 ms, B after 150 ms. C
    // is given a register so that save() has a valid pair to write.
    fake.delayMs["C"] = 10;
    fake.records["C"].cashiers = {cashier("c1", "三号")};
    m->chooseStore(1);
    m->chooseStore(2);
    testsupport::waitFor(m->save());
    ASSERT_TRUE(waitUntil([&] { return !m->loading(); }));
    EXPECT_EQ(m->shownStoreName(), QStringLiteral("三店"));
    EXPECT_EQ(m->chosenStore()->otypeId, QStringLiteral("C"));
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("C"));
}

TEST_F(StoreSelectorTest, CancelLogsOutAndKeepsTheSavedPair)
{
    testsupport::waitFor(SpTool::saveStoreInfo(fake.records["A"]));
    testsupport::waitFor(SpTool::saveCashierInfo(cashier("a1", "一号")));
    auto m = open();
    testsupport::waitFor(m->cancel());
    const auto user = SpTool::getLoginUser();
    // Cancelling clears the token and the password but leaves the company name and the stored pair
    // as they were.
    EXPECT_TRUE(user.authorization.value_or(QString()).isEmpty());
    EXPECT_TRUE(user.pwd.value_or(QString()).isEmpty());
    EXPECT_EQ(user.company, QStringLiteral("演示超市"));
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("A"));
    EXPECT_EQ(SpTool::getCashierInfo().id, QStringLiteral("a1"));
}

TEST_F(StoreSelectorTest, LoadsFullRecordsFromTheBackEnd)
{
    StoreSelectorModel m({store("300001", "演示超市一店"), store("300002", "演示超市二店")},
                         [](QString id) -> QCoro::Task<std::optional<StoreInfo>> {
                             co_return co_await login::loginServices().getStoreInfo(nullptr, id);
                         });
    testsupport::waitFor(m.start());
    EXPECT_EQ(m.shownStoreName(), QStringLiteral("演示超市一店"));
    EXPECT_EQ(m.shownCashierName(), QStringLiteral("一号收银台"));
    EXPECT_EQ(requestsTo("/sale/shopsale/store/getUsingFullStoreInfo"), 1u);
    const auto sent = testsupport::requestTo(sim(), "/sale/shopsale/store/getUsingFullStoreInfo", 0);
    // The request body is the bare id, not a JSON object around it, and the second store is not
    // asked for.
    EXPECT_EQ(sent.body, "300001");
}

