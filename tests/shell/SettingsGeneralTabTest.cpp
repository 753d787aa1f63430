/*
 * Drives the general settings page by mouse clicks on its rows and compares three results: what
 * the controls show, what SpTool reads back, and how many sale-view events were counted. A test
 * opens the page, finds rows by their title and taps them. Every tap ends with the queued events
 * worked off, so the checks can follow at once; only the stock switch is waited for. Stored
 * settings and the event count outlast a tap, so expected counts are running totals within a test.
 */
#include "StoreFixture.h"

#include "kit/fields/ChoiceControls.h"
#include "kit/settings/SettingRows.h"
#include "sale/SaleEventBus.h"
#include "settings/ColumnConfig.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "shell/settings/NormalSettingPage.h"

#include <QLabel>
#include <QTest>
#include <memory>

using settings::SettingDto;
using settings::SpTool;
using shell::NormalSettingPage;

namespace {

// The till settings' key while nobody is logged in (the tests need no login).
const QString settingKey = QStringLiteral("null_null_system_setting_null");

class GeneralTabTest : public StoreTest {
protected:
    // The event listener is in place before a page exists, so an event sent merely by opening the
    // page would also be counted and upset the exact totals.
    void SetUp() override
    {
        StoreTest::SetUp();
        sale::SaleEventBus::listen(sale::SaleEvents::updateSaleBillView, &listener, [this] { ++events; });
    }
    void TearDown() override
    {
        // The page goes first and its deferred deletions are worked off, so no widget of it is
        // left when the base fixture tears down.
        page.reset();
        settle();
        StoreTest::TearDown();
    }
    void open(std::optional<settings::StoreInfo> store = std::nullopt, settings::LoginUserModel user = {})
    {
        // On a second call the new page is built before the assignment destroys the old one. The
        // ASSERT below leaves only this helper, not the test that called it.
        page = std::make_unique<NormalSettingPage>(std::move(store), std::move(user));
        page->resize(1200, 1600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    // Lets queued events arrive and replaced rows go.
    static void settle()
    {
        // processEvents() does not deliver deferred deletions to a caller outside an event loop,
        // so they are sent explicitly. The rounds repeat because handling one event may post
        // another.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The visible row whose title starts with `title`.
    QWidget* row(const QString& title) const
    {
        // A title matches at the start of a plain label, or right after a ">" where the label's
        // text is markup. From the label the search climbs to the enclosing row by object name; a
        // label outside a row is passed over. Hidden rows do not count, and null means no match.
        for (auto* l : page->findChildren<QLabel*>())
            if (l->isVisibleTo(page.get()) && (l->text().startsWith(title) || l->text().contains(">" + title)))
                for (QWidget* w = l; w && w != page.get(); w = w->parentWidget())
                    if (w->objectName() == QLatin1String(kit::settingparts::row))
                        return w;
        return nullptr;
    }
    bool shows(const QString& title) const { return row(title) != nullptr; }
    template<typename Control>
    void tap(const QString& title)
    {
        // The row is looked up anew for each tap, since an earlier tap may have replaced the rows.
        QWidget* r = row(title);
        ASSERT_NE(r, nullptr) << title.toStdString();
        auto* c = r->findChild<Control*>();
        ASSERT_NE(c, nullptr) << title.toStdString();
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
        settle();
    }
    // The row must be showing, for this and for switchedOn(); where it may be hidden, ask shows()
    // first.
    bool ticked(const QString& title) const { return row(title)->findChild<kit::ZeltoPosCheckBox*>()->value(); }
    bool switchedOn(const QString& title) const { return row(title)->findChild<kit::ZeltoPosSwitch*>()->value(); }

    QObject listener;
    int events = 0;
    std::unique_ptr<NormalSettingPage> page;
};

// Titles as row() matches them. None is the beginning of another, so a prefix match cannot pick
// the wrong one of these; keep that true when adding a title.
const QString scan = QStringLiteral("扫码开单");
const QString scanAndSelect = QStringLiteral("扫码+选商品开单");
const QString byGoods = QStringLiteral("按商品展示");
const QString bySku = QStringLiteral("按SKU展示");
const QString weighing = QStringLiteral("启用商品称重");
const QString retailPrice = QStringLiteral("开单展示零售价");
const QString stock = QStringLiteral("开单时展示商品库存");

// Turns the stored columns back into JSON, so the whole list, order included, compares directly
// with the default lists.
std::vector<core::Json> storedSaleColumns()
{
    std::vector<core::Json> out;
    for (const auto& c : SpTool::getBillingColumnConfigSale())
        out.push_back(c.toJson());
    return out;
}

} // namespace

TEST_F(GeneralTabTest, WithNothingStoredTheCardsShowTheFreshValues)
{
    open();
    EXPECT_TRUE(ticked(scan));
    EXPECT_FALSE(ticked(scanAndSelect));
    EXPECT_FALSE(shows(byGoods));
    EXPECT_FALSE(switchedOn(stock));
}

TEST_F(GeneralTabTest, ScanAndSelectRevealsItsThreeRowsAndScanHidesThemKeepingTheirValues)
{
    open();
    tap<kit::ZeltoPosCheckBox>(scanAndSelect);
    EXPECT_EQ(SpTool::getSetting().billPageType, 1);
    // The count runs on from here: 1 for the page kind, 4 after two switches and the display kind,
    // 5 after going back to scanning.
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(ticked(scanAndSelect));
    EXPECT_FALSE(ticked(scan));
    for (const QString& shown : {byGoods, bySku, weighing, retailPrice})
        EXPECT_TRUE(shows(shown)) << shown.toStdString();
    EXPECT_TRUE(page->findChild<QLabel*>("gridOptionsHeading")->isVisibleTo(page.get()));

    tap<kit::ZeltoPosSwitch>(weighing);
    tap<kit::ZeltoPosSwitch>(retailPrice);
    tap<kit::ZeltoPosCheckBox>(byGoods);
    EXPECT_TRUE(switchedOn(weighing));
    EXPECT_TRUE(switchedOn(retailPrice));
    EXPECT_TRUE(ticked(byGoods));
    EXPECT_EQ(events, 4);

    tap<kit::ZeltoPosCheckBox>(scan);
    EXPECT_EQ(events, 5);
    for (const QString& hidden : {byGoods, bySku, weighing, retailPrice})
        EXPECT_FALSE(shows(hidden)) << hidden.toStdString();
    // Page kind 0 hides the rows, yet the three values set while they showed are still true in the
    // store.
    const SettingDto s = SpTool::getSetting();
    EXPECT_EQ(s.billPageType, 0);
    EXPECT_TRUE(s.openFreshWight);
    EXPECT_TRUE(s.openFreshPriceVisible);
    EXPECT_TRUE(s.searchByPtype);
}

TEST_F(GeneralTabTest, TheTickedPageKindStoresNothingWhileTheTickedDisplayKindStoresAgain)
{
    open();
    tap<kit::ZeltoPosCheckBox>(scan);
    // The key itself is looked for, because getSetting() also yields values when nothing is stored
    // and could not show that nothing was written.
    EXPECT_FALSE(settings::SpCustomUtil::contains(settingKey));
    EXPECT_EQ(events, 0);

    tap<kit::ZeltoPosCheckBox>(scanAndSelect);
    ASSERT_TRUE(ticked(bySku)); // fresh: by SKU
    tap<kit::ZeltoPosCheckBox>(bySku);
    // One event for the page kind and one for the display kind, although the latter was ticked
    // already and its value stays false.
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(ticked(bySku));
    EXPECT_FALSE(SpTool::getSetting().searchByPtype);
}

TEST_F(GeneralTabTest, TheStockSwitchReplacesTheSaleColumnsWithTheDefaultListBeforeTellingTheSaleScreens)
{
    // The cashier's own choice: every sale column hidden but the required ones.
    auto own = settings::columnBillingConfigListSaleNoStockQty();
    // Hiding the optional columns gives the store a list of the cashier's own before the switch is
    // tapped.
    for (auto& c : own)
        if (!c["isRequired"].get<bool>())
            c["isShow"] = false;
    testsupport::waitFor(SpTool::saveBillingColumnConfigSale(own));
    const auto returnColumns = SpTool::getBillingColumnConfigSaleBack();
    open();

    // The reference member may bind to a temporary list: brace initialisation of this aggregate
    // keeps such a temporary alive as long as the array. Giving Step a constructor would end that.
    struct Step {
        bool on;
        const std::vector<core::Json>& columns;
    } steps[] = {{true, settings::columnBillingConfigListSale()}, {false, settings::columnBillingConfigListSaleNoStockQty()}};
    int expectedEvents = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.on);
        tap<kit::ZeltoPosSwitch>(stock);
        // The event is the only thing waited for. The columns are read right after it, so they
        // have to be stored by the time the event is seen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return events == expectedEvents + 1; }));
        ++expectedEvents;
        EXPECT_EQ(SpTool::getSetting().openStock, step.on);
        EXPECT_EQ(switchedOn(stock), step.on);
        EXPECT_EQ(storedSaleColumns(), step.columns);
    }
    EXPECT_EQ(settings::columnBillingConfigListSale().size(), 12u);
    // The sale-return columns are a separate list, which neither position of the switch may
    // change.
    EXPECT_EQ(SpTool::getBillingColumnConfigSaleBack(), returnColumns);
}

TEST_F(GeneralTabTest, StoreCardShowsTheLoginAndStoreAndLeavesMissingValuesEmpty)
{
    struct Case {
        const char* name;
        bool withStore;
        QStringList lines;
    } cases[] = {
        {"store stored", true, {"公司名：云店", "账号：cashier", "往来单位：零售客户", "仓库：一号仓"}},
        {"no store", false, {"公司名：云店", "账号：cashier", "往来单位：", "仓库："}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings::LoginUserModel user;
        user.company = QStringLiteral("云店");
        user.user = QStringLiteral("cashier");
        std::optional<settings::StoreInfo> store;
        if (c.withStore) {
            store.emplace();
            store->btypeName = QStringLiteral("零售客户");
            store->ktypeName = QStringLiteral("一号仓");
        }
        open(store, user);
        // The card's heading is left out by its object name and checked on its own below. The
        // other labels must match in number, order and text, so a missing store leaves "仓库："
        // standing with nothing after it.
        QStringList shown;
        for (auto* l : page->storeCard()->findChildren<QLabel*>())
            if (l->objectName() != QLatin1String(kit::settingparts::title))
                shown << l->text();
        EXPECT_EQ(shown, c.lines);
        EXPECT_EQ(page->storeCard()->findChild<QLabel*>(kit::settingparts::title)->text(), QStringLiteral("门店信息"));
    }
}
