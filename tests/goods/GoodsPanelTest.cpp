// The goods panel of the weighed-goods screen over the simulator: what a
// search, a class chip, the keys and a tap hand to the bill, and when a
// single hit goes to the bill unasked.
#include "SimFixture.h"

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "kit/dialogs/ZeltoToast.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using goods::BillGoodsAndKeyboardWidget;
using model::PtypeListModel;

namespace {

// Both the canned replies and the request counts of this fixture hang on this one path, so a panel
// that searched elsewhere would get no planted answer and count as no search.
const char* kPanelSearch = "/sale/shopsale/bill/selectPtypeAndCombo";

// The id is the number itself, so a test can name the goods that reached the bill: panelRecord(12)
// arrives there with id "12".
core::Json panelRecord(int i)
{
    return {{"id", std::to_string(i)}, {"fullname", "商品" + std::to_string(i)}};
}

// The records go under data.list beside a code of 200, the envelope the panel reads a successful
// page from.
core::Json panelReply(core::Json list) { return {{"code", 200}, {"message", "成功"}, {"data", {{"list", std::move(list)}}}}; }

core::Json panelRecords(int count)
{
    // Starting from an explicit array keeps a count of 0 an empty list in the reply instead of
    // null. Ids run from 1, so panelRecords(2) holds "1" and "2".
    core::Json list = core::Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(panelRecord(i + 1));
    return list;
}

} // namespace

// Holds one panel and a record of what it hands on. The callback given to the panel appends to
// `added`, so a test drives the widget and then compares that vector with the searches the
// simulator received.
class GoodsPanelTest : public SimTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the login and the saved store settings build on it.
        // A failed save is fatal here, and googletest then skips the test body.
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("700001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }
    // The planted reply is not used up by one request: it answers further searches until another
    // call replaces it. The last number is the delay in milliseconds, here none.
    void answer(const core::Json& list) { sim().setFault(kPanelSearch, {200, panelReply(list).dump(), 0}); }
    // The panel shown with its first page of `first`.
    BillGoodsAndKeyboardWidget* open(bool searchByPtype, const core::Json& first)
    {
        // The reply must be in place before the panel exists, since the panel loads its first page
        // by itself.
        answer(first);
        panel = std::make_unique<BillGoodsAndKeyboardWidget>(
            [this](const PtypeListModel& r) { added.push_back(r); }, searchByPtype);
        panel->resize(900, 1000);
        panel->show();
        // A widget reports focus only inside the active window, so the later hasFocus checks need
        // this call.
        QApplication::setActiveWindow(panel.get());
        // pageIndex names the page to ask for next, so 2 means that page 1 has been taken in.
        EXPECT_TRUE(waitUntil([&] { return panel->panel().paging().pageIndex == 2; }));
        settle();
        return panel.get();
    }
    // Counts from the start of the test, so the first page loaded by open() is already one search.
    int searches() { return int(sim().requestsTo(kPanelSearch).size()); }
    // Needs at least one search to have been sent; the wrapper around queryParams, with page
    // number and size, is dropped.
    core::Json lastQuery() { return core::Json::parse(testsupport::lastRequestTo(sim(), kPanelSearch).body)["queryParams"]; }
    void settle()
    {
        // Gives queued work a short turn of the event loop. Tests call this before checking that
        // something did not happen, as there is no condition to wait for then.
        QTest::qWait(20);
        QApplication::processEvents();
    }
    void typeOnKeys(const QString& keys)
    {
        // One click for each character, so a key labelled with a word, such as "Enter" or
        // "delete", has to be clicked by its full name instead.
        for (const QChar k : keys)
            QTest::mouseClick(panel->key(QString(k)), Qt::LeftButton);
    }

    std::unique_ptr<BillGoodsAndKeyboardWidget> panel;
    // In order of arrival and never cleared by the fixture, so sizes checked later in a test
    // include the goods added earlier.
    std::vector<PtypeListModel> added;
};

// The same one-record reply serves the start, the refresh, the sync and the typed search. What
// differs is who asked, and that alone must decide whether the hit is added.
TEST_F(GoodsPanelTest, SingleHitGoesToTheBillOnlyAfterTheCashiersSearch)
{
    // A store with one goods: the first page alone adds nothing.
    open(false, panelRecords(1));
    EXPECT_EQ(panel->grid()->itemCount(), 1);
    EXPECT_TRUE(added.empty()) << "the start is no search";

    // Neither a pull-down refresh nor a goods sync.
    run(panel->panel().refresh());
    panel->goodsSynced();
    // Three searches are the first page, the refresh and the sync. goodsSynced() is not waited for
    // by itself, so the count shows its request went out and settle() lets the answer be handled.
    ASSERT_TRUE(waitUntil([&] { return searches() == 3; }));
    settle();
    EXPECT_TRUE(added.empty());

    // The cashier's search on the keys finds one: it goes to the bill, and
    // the field is empty and focused for the next code.
    typeOnKeys(QStringLiteral("KL"));
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("KL"));
    QTest::mouseClick(panel->key(QStringLiteral("Enter")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return added.size() == 1; }));
    EXPECT_EQ(added[0].id, QStringLiteral("1"));
    EXPECT_EQ(lastQuery()["filterValue"], "KL");
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    EXPECT_TRUE(panel->searchField()->hasFocus());

    // Two hits stay on the grid; a tap takes one.
    answer(panelRecords(2));
    QTest::keyClicks(panel->searchField(), QStringLiteral("690"));
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->panel().dataList().size() == 2; }));
    settle();
    EXPECT_EQ(added.size(), 1u);
    // A grid row carries several goods cells; index 1 is the second goods of the first row, hence
    // id "2" below.
    QTest::mouseClick(panel->grid()->row(0)->findChildren<QWidget*>(QStringLiteral("goodsCell"))[1], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return added.size() == 2; }));
    EXPECT_EQ(added[1].id, QStringLiteral("2"));
}

TEST_F(GoodsPanelTest, LateAnswerOfAnOlderListIsDropped)
{
    open(false, panelRecords(2));
    // A slow refresh is overtaken by the cashier's search.
    sim().setFault(kPanelSearch, {200, panelReply(panelRecords(5)).dump(), 300});
    auto slow = panel->panel().refresh();
    // The slow request must have reached the simulator before the next reply is planted, otherwise
    // it could be answered with the search's single record.
    ASSERT_TRUE(waitUntil([&] { return searches() == 2; }));
    answer(panelRecords(1));
    run(panel->panel().search(QStringLiteral("KL")));
    // Waiting for the old task to end proves that its five records did come in before the checks.
    // Taken over, they would leave 5 or 6 goods, or move pageIndex on to 3.
    run(std::move(slow));
    EXPECT_EQ(panel->panel().dataList().size(), 1u);
    EXPECT_EQ(panel->panel().paging().pageIndex, 2);
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(GoodsPanelTest, PagesOfFortyOfferMoreAndClassesReplaceTheFilter)
{
    // A full page of 40 is the sign that more may follow. At four goods a row it fills 10 rows;
    // the next page of 39 brings the list to 40 + 39 = 79 and, being short, ends it.
    open(false, panelRecords(40));
    EXPECT_TRUE(panel->grid()->hasMore()) << "a page of 40 offers more";
    EXPECT_EQ(panel->grid()->itemCount(), 10) << "four goods a row";
    answer(panelRecords(39));
    run(panel->panel().loadMore());
    EXPECT_EQ(panel->panel().dataList().size(), 79u);
    EXPECT_FALSE(panel->grid()->hasMore()) << "a page of 39 ends";

    // A class chip drops the typed filter and asks for its class.
    ASSERT_GE(panel->panel().typeList().size(), 2u) << "the demo classes";
    EXPECT_EQ(panel->classChip(0)->text(), goods::GoodsPanel::allGoodsText);
    QTest::keyClicks(panel->searchField(), QStringLiteral("A"));
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return lastQuery()["filterValue"] == "A"; }));
    // One record is planted on purpose: it would go to the bill if the class change counted as a
    // cashier's search.
    answer(panelRecords(1));
    QTest::mouseClick(panel->classChip(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lastQuery()["filterValue"] == ""; }));
    // Chips and typeList() share their index, with 0 standing for all goods, so chip 1 must send
    // the typeId of entry 1.
    EXPECT_EQ(lastQuery()["typeId"], panel->panel().typeList()[1].typeId->toStdString());
    settle();
    EXPECT_TRUE(added.empty()) << "one record of a class is no search hit";
    EXPECT_EQ(panel->panel().selectedType(), 1);

    // A search goes back to all goods.
    QTest::mouseClick(panel->key(QStringLiteral("Enter")), Qt::LeftButton);
    // A null typeId is how the request asks for all classes, so waiting for it shows that the
    // search left the chosen class.
    ASSERT_TRUE(waitUntil([&] { return lastQuery()["typeId"].is_null(); }));
    EXPECT_EQ(panel->panel().selectedType(), 0);
}

TEST_F(GoodsPanelTest, KeysEditTheFieldAtTheCursor)
{
    open(false, panelRecords(0));
    QLineEdit* field = panel->searchField();
    // Delete and the blank key on an empty field must do nothing, neither fail nor insert a
    // character.
    QTest::mouseClick(panel->key(QStringLiteral("delete")), Qt::LeftButton);
    QTest::mouseClick(panel->key(QString()), Qt::LeftButton); // the blank key
    EXPECT_TRUE(field->text().isEmpty());
    typeOnKeys(QStringLiteral("AB12"));
    field->setCursorPosition(0);
    QTest::mouseClick(panel->key(QStringLiteral("delete")), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("AB12")) << "nothing before the cursor";
    // Two characters from position 1 of "AB12" are "B1". Delete removes the selection as a whole
    // and leaves the cursor at 1, so Z lands between A and 2, and the next delete takes just that
    // Z.
    field->setSelection(1, 2);
    QTest::mouseClick(panel->key(QStringLiteral("delete")), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("A2"));
    EXPECT_EQ(field->cursorPosition(), 1);
    typeOnKeys(QStringLiteral("Z"));
    EXPECT_EQ(field->text(), QStringLiteral("AZ2"));
    QTest::mouseClick(panel->key(QStringLiteral("delete")), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("A2"));

    QTest::mouseClick(panel->keyboardToggle(), Qt::LeftButton);
    EXPECT_FALSE(panel->keyboard()->isVisible());
}

TEST_F(GoodsPanelTest, GoodsDisplayModeChoosesUnitAndSkuOnTap)
{
    core::Json shirt = panelRecord(1);
    shirt["unitSkuPtypeList"] = {panelRecord(11), panelRecord(12)};
    shirt["currencyPrice"] = 59;
    // The combo offers a single entry, 21, which lets the test tell goods passed on without asking
    // from goods chosen by the chooser.
    core::Json combo = {{"id", "2"}, {"fullname", "套餐"}, {"comboRow", true}, {"pcategory", 2},
                        {"unitSkuPtypeList", {panelRecord(21)}}};
    open(true, core::Json::array({shirt}));
    EXPECT_EQ(panel->cellTexts(0).last(), QStringLiteral("￥59起"));
    std::vector<QString> asked;
    // Stands in for the choice dialog: it notes which goods were asked about and takes the last
    // entry, so the shirt must reach the bill as 12 and not as 1 or 11.
    panel->setUnitSkuChooser([&asked](PtypeListModel goods) -> QCoro::Task<std::optional<PtypeListModel>> {
        asked.push_back(goods.id);
        co_return goods.unitSkuPtypeList.back();
    });

    // One hit of a search only shows in this mode.
    QTest::keyClicks(panel->searchField(), QStringLiteral("T"));
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return lastQuery()["filterValue"] == "T"; }));
    settle();
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(lastQuery()["searchByPtype"], true);

    run(panel->panel().returnGoodsToBill(PtypeListModel::fromMap(shirt)));
    run(panel->panel().returnGoodsToBill(PtypeListModel::fromMap(combo)));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("1")}) << "a combo needs no choice";
    EXPECT_EQ(added[0].id, QStringLiteral("12"));
    EXPECT_EQ(added[1].id, QStringLiteral("21"));

    // Back to SKU display: the grid empties, all goods, page 1 again.
    answer(panelRecords(3));
    panel->setSearchByPtype(false);
    ASSERT_TRUE(waitUntil([&] { return panel->panel().dataList().size() == 3; }));
    EXPECT_EQ(lastQuery()["searchByPtype"], false);
    // The first page, the search for "T" and the reload after the mode change make three; handing
    // goods to the bill sends no search.
    EXPECT_EQ(sim().requestsTo(kPanelSearch).size(), 3u);
}

TEST_F(GoodsPanelTest, GoodsDisplayModeOverTheDemoGoods)
{
    // The demo's goods as the back end gives them in goods display mode.
    sim().clearFaults();
    // Built by hand because open() would plant a canned reply, and here the simulator has to
    // answer from its demo goods.
    panel = std::make_unique<BillGoodsAndKeyboardWidget>([this](const PtypeListModel& r) { added.push_back(r); }, true);
    panel->resize(900, 1000);
    panel->show();
    ASSERT_TRUE(waitUntil([&] { return panel->panel().paging().pageIndex == 2; }));
    std::vector<PtypeListModel> offered;
    panel->setUnitSkuChooser([&offered](PtypeListModel goods) -> QCoro::Task<std::optional<PtypeListModel>> {
        offered = goods.unitSkuPtypeList;
        co_return std::nullopt; // closed without a choice
    });
    panel->searchField()->setText(QStringLiteral("可乐"));
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    // pageIndex already stands at 2 from the first page, so the sent filter has to be checked
    // along with it.
    ASSERT_TRUE(waitUntil([&] { return lastQuery()["filterValue"] == "可乐" && panel->panel().paging().pageIndex == 2; }));
    settle();
    ASSERT_EQ(panel->panel().dataList().size(), 1u) << "one record for the goods";
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(panel->cellTexts(0).last().endsWith(QStringLiteral("起"))) << "two units: a starting price";

    run(panel->panel().returnGoodsToBill(panel->panel().dataList()[0]));
    EXPECT_EQ(offered.size(), 2u) << "the bottle and the box";
    EXPECT_TRUE(added.empty()) << "a closed choice hands nothing on";
}

// A search that fails is told as its failure, never shown as a grid of no
// goods: offline, with the local goods file damaged, nothing can answer it.
TEST_F(GoodsPanelTest, ASearchThatFailsIsToldNotShownAsNothingFound)
{
    // The mark of the damaged file goes with the test, however it ends.
    struct Forget {
        ~Forget() { localdb::DatabaseHelper::instance().close(); }
    } forget;
    // Two goods are loaded while still online, so that a grid left unchanged by the failed search
    // would be noticed.
    open(false, panelRecords(2));
    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.enableLocalPtype = true;
    config.hasPtypeData = true;
    // The timestamp is also part of the file's path, so it must equal the 1000 given to
    // goodsFilePath below, or the damaged file would not be the one opened.
    config.setPtypeTimestamp(1000);
    ASSERT_TRUE(run(config.save()));
    {
        // The inner block closes the file at its end, which flushes the bytes to disk before the
        // search tries to read them as a database.
        QFile damaged(localdb::DatabaseHelper::goodsFilePath(QStringLiteral("100001"), 1000));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, '\x5a'));
    }
    backend::OfflineMode::setOffline(true);
    const auto toasts = [&] {
        QStringList out;
        for (auto* t : panel->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    };

    QTest::keyClicks(panel->searchField(), QStringLiteral("690"));
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !toasts().isEmpty(); }, 5000)) << "the failure is told";
    EXPECT_TRUE(toasts().contains(QString::fromUtf8(localdb::kGoodsDamagedOfflineMessage)))
        << toasts().join(u'|').toStdString();
    // The list must be emptied even though the search failed, or a tap could bill goods that do
    // not match the typed code.
    EXPECT_EQ(panel->grid()->itemCount(), 0) << "the goods of the search before do not stand for this one";
    EXPECT_TRUE(added.empty());
}
