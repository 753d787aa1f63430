// The goods choice lists over the simulator: "选择商品" with its columns and
// paging, and the chooser of a code that matches several goods.
#include "SimFixture.h"

#include "goods/GoodsAndComboSelectListPage.h"
#include "goods/PtypeSelector.h"
#include "kit/lists/ZeltoList.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/dialogs/ZeltoToast.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using goods::GoodsAndComboSelectListPage;
using goods::PtypeSelector;
using model::PtypeListModel;

namespace {

// Both the goods list and the chooser send their page requests here, so one path serves to set
// replies and to read back what was asked.
const char* kSearch = "/sale/shopsale/bill/selectPtypeAndCombo";

// Only an id and a name are set. The missing unit, price, barcode and code are what the tests use
// to see the fallback texts.
core::Json goodsRecord(int i)
{
    return {{"id", std::to_string(i)}, {"fullname", "商品" + std::to_string(i)}};
}

// A good reply with `count` records. The ids start at 1 on each call, so two pages in a row repeat
// ids, and the item counts below hold only if repeated goods are appended, not merged.
core::Json page(int count)
{
    core::Json list = core::Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(goodsRecord(i + 1));
    return {{"code", 200}, {"message", "成功"}, {"data", {{"list", list}}}};
}

} // namespace

class GoodsChoiceListTest : public SimTest {
protected:
    // The store is saved after the login and before a list opens. The label gives the navigator a
    // first page for the dialogs to open over.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("700001");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        window.navigator()->push(new QLabel("home"));
        window.resize(1600, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The reply stays in force until another replaces it: the columns test sets it once and opens
    // the list twice. A test must therefore set the next reply before it triggers the next
    // request.
    void answer(const core::Json& reply) { sim().setFault(kSearch, {200, reply.dump(), 0}); }
    // Reads the current settings first, so that saving changes openStock and leaves the other
    // settings as they were. A failed ASSERT here leaves only this helper, not the calling test.
    void setOpenStock(bool on)
    {
        settings::SettingDto s = settings::SpTool::getSetting();
        s.openStock = on;
        ASSERT_TRUE(run(settings::SpTool::saveSetting(s)));
    }
    // Shows the list and waits for its first page, recognised by the page index moving past 1. The
    // task goes out through `result` because the caller needs it after this returns. The wait uses
    // EXPECT, as ASSERT cannot stand in a function that returns a value.
    GoodsAndComboSelectListPage* openList(QCoro::Task<QVariant>& result)
    {
        auto* page = new GoodsAndComboSelectListPage;
        result = page->show(&window);
        EXPECT_TRUE(waitUntil([&] { return page->paging().pageIndex > 1; }));
        QApplication::processEvents();
        return page;
    }
    kit::MainWindow window;
};

TEST_F(GoodsChoiceListTest, ColumnsShowUnitPriceAndStockAsTheSettingSays)
{
    // Three kinds of row: a bare record, one with all columns filled, and a combo without a unit.
    core::Json noUnit = goodsRecord(1);
    core::Json stocked = goodsRecord(2);
    stocked["usercode"] = "A2";
    stocked["currencyPrice"] = 12.5;
    // Stock is held in the base unit and shown in the row's unit: 24 with a unitRate of 12 is
    // expected as "2" in the stock column.
    stocked["stockQty"] = 24;
    stocked["unit"] = {{"id", "u2"}, {"unitName", "箱"}, {"unitRate", 12}};
    core::Json combo = {{"id", "3"}, {"fullname", "早餐套餐"}, {"comboRow", true}, {"pcategory", 2}};
    answer({{"code", 200}, {"data", {{"list", {noUnit, stocked, combo}}}}});

    struct Case {
        bool openStock;
        QStringList titles;
        QStringList stockedRow;
    };
    // The setting adds the stock column at the end and changes nothing else. The blank after the
    // goods name belongs to the expected text.
    const Case cases[] = {
        {false, {"编号/名称", "条码", "单位", "单价"}, {"A2\n商品2 ", "", "箱", "￥12.5"}},
        {true, {"编号/名称", "条码", "单位", "单价", "库存"}, {"A2\n商品2 ", "", "箱", "￥12.5", "2"}},
    };
    for (const Case& c : cases) {
        setOpenStock(c.openStock);
        QCoro::Task<QVariant> result = QCoro::Task<QVariant>();
        GoodsAndComboSelectListPage* list = openList(result);
        QStringList titles;
        for (auto* label : list->findChild<QWidget*>(QStringLiteral("listTitleRow"))->findChildren<QLabel*>())
            titles << label->text();
        // Compared as a list, so the order of the columns counts as well as their names.
        EXPECT_EQ(titles, c.titles);
        ASSERT_EQ(list->list()->itemCount(), 3);
        EXPECT_EQ(list->rowTexts(0)[2], QStringLiteral("-")) << "no unit";
        EXPECT_EQ(list->rowTexts(0)[3], QStringLiteral("￥0")) << "no price";
        EXPECT_EQ(list->rowTexts(1), c.stockedRow);
        EXPECT_EQ(list->rowTexts(2)[0], QStringLiteral("\n早餐套餐")) << "a combo has no property text";
        EXPECT_NE(list->list()->row(2)->findChild<QLabel*>(QStringLiteral("comboBadge")), nullptr);

        // A tap on a row closes the list with its record.
        QTest::mouseClick(list->list()->row(1), Qt::LeftButton);
        // Checked without a wait: the click itself must finish the task. The ASSERT also keeps the
        // next line from waiting on a list that stayed open.
        ASSERT_TRUE(result.isReady());
        EXPECT_EQ(testsupport::waitFor(result).value<PtypeListModel>().id, QStringLiteral("2"));
    }
}

// A page counts as full by the number of its records: 40 promises more, 39 is the last.
TEST_F(GoodsChoiceListTest, FullPagesOfferMoreAndASearchStartsAgain)
{
    answer(page(40));
    QCoro::Task<QVariant> result = QCoro::Task<QVariant>();
    GoodsAndComboSelectListPage* list = openList(result);
    EXPECT_TRUE(list->list()->hasMore()) << "a page of 40 offers more";
    answer(page(39));
    run(list->loadMore());
    // The second page is added to the first: 40 + 39 = 79.
    EXPECT_EQ(list->list()->itemCount(), 79);
    EXPECT_FALSE(list->list()->hasMore()) << "a page of 39 ends";

    // A search replaces the list from page 1 with its filter.
    answer(page(0));
    kit::ZeltoTextField* field = list->searchBox()->field();
    field->setText(QStringLiteral("无此商品"));
    QTest::keyClick(field, Qt::Key_Return);
    // The search runs on after the key press, so the test waits. The empty reply makes the end
    // plain, since the count can only reach 0 once the 79 old rows are gone.
    ASSERT_TRUE(waitUntil([&] { return list->list()->itemCount() == 0; })) << "nothing found: an empty list";
    const auto sent = core::Json::parse(testsupport::lastRequestTo(sim(), kSearch).body);
    EXPECT_EQ(sent["pageIndex"], 1);
    EXPECT_EQ(sent["queryParams"]["filterValue"], "无此商品");
    // No row was chosen, so the list is still open and has to be closed here.
    list->closeDialog();
}

// The chooser starts with records already found, which count as page 1, so its own first request
// is for page 2.
TEST_F(GoodsChoiceListTest, ChooserPagesOnTheSameCodeAndClosesWithoutChoice)
{
    auto records = [](int count) {
        std::vector<PtypeListModel> out;
        for (int i = 0; i < count; ++i)
            out.push_back(PtypeListModel::fromMap(goodsRecord(i + 1)));
        return out;
    };
    // The first records decide whether there is more, before any request is made.
    EXPECT_FALSE(PtypeSelector(QStringLiteral("690"), records(39)).hasMore());

    auto* selector = new PtypeSelector(QStringLiteral("690"), records(40));
    auto result = selector->show(&window);
    QApplication::processEvents();
    EXPECT_TRUE(selector->hasMore());
    EXPECT_EQ(selector->rowTexts(0), (QStringList{"商品1  ", "", "￥0"})) << "no barcode, no code: the name line only";

    // A failed page changes nothing; the next try loads it.
    sim().setFault(kSearch, {500, "{}", 0});
    run(selector->request());
    // This is the page to ask for next. It stays at 2 after the failure, so the retry asks for the
    // same page and no goods are skipped.
    EXPECT_EQ(selector->page(), 2);
    EXPECT_EQ(selector->records().size(), 40u);
    answer(page(40));
    run(selector->request());
    EXPECT_TRUE(selector->hasMore()) << "another full page keeps loading on";
    const auto sent = core::Json::parse(testsupport::lastRequestTo(sim(), kSearch).body);
    EXPECT_EQ(sent["pageIndex"], 2);
    EXPECT_EQ(sent["queryParams"]["filterValue"], "690");
    EXPECT_EQ(sent["queryParams"]["fullBarCode"], false);
    answer(page(3));
    run(selector->request());
    EXPECT_FALSE(selector->hasMore());
    // First records plus two loaded pages: 40 + 40 + 3 = 83.
    EXPECT_EQ(selector->list()->itemCount(), 83);

    // Enter chooses nothing; the close icon gives no goods.
    QTest::keyClick(selector->list(), Qt::Key_Return);
    EXPECT_FALSE(result.isReady());
    QTest::mouseClick(selector->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(result.isReady());
    // An invalid QVariant means closed without a choice, whereas a chosen row gives a record.
    EXPECT_FALSE(testsupport::waitFor(result).isValid());
}

// A search that fails is told as its failure, never as goods not found. The
// local goods file here is damaged: online the back end answers the search
// instead; offline nothing can, and the list says so over no rows.
TEST_F(GoodsChoiceListTest, ASearchThatFailsIsToldNotShownAsNothingFound)
{
    // The mark of the damaged file goes with the test, however it ends.
    struct Forget {
        ~Forget() { localdb::DatabaseHelper::instance().close(); }
    } forget;
    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.enableLocalPtype = true;
    config.hasPtypeData = true;
    // Must be the same stamp as in the file path below, or the list would not look at the damaged
    // file.
    config.setPtypeTimestamp(1000);
    ASSERT_TRUE(run(config.save()));
    {
        // The inner block closes the file, and so flushes it, before a list tries to open it.
        QFile damaged(localdb::DatabaseHelper::goodsFilePath(QStringLiteral("100001"), 1000));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, '\x5a'));
    }
    answer(page(3));

    struct Case {
        bool offline;
        int rows;
        QString told; // empty: nothing to tell
    };
    const Case cases[] = {
        {false, 3, {}},
        {true, 0, QString::fromUtf8(localdb::kGoodsDamagedOfflineMessage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offline ? "offline" : "online");
        // Set before the list is shown, because showing it starts the search.
        backend::OfflineMode::setOffline(c.offline);
        auto* list = new GoodsAndComboSelectListPage;
        QCoro::Task<QVariant> result = list->show(&window);
        const auto toasts = [&] {
            QStringList out;
            for (auto* t : window.findChildren<kit::ZeltoToastView*>())
                out << t->spec().message;
            return out;
        };
        // Success moves the page index and failure raises a toast, so waiting for either one ends
        // the wait in both cases.
        ASSERT_TRUE(waitUntil([&] { return list->paging().pageIndex > 1 || !toasts().isEmpty(); }));
        EXPECT_EQ(list->list()->itemCount(), c.rows);
        if (c.told.isEmpty())
            EXPECT_TRUE(toasts().isEmpty()) << toasts().join(u'|').toStdString();
        else
            EXPECT_TRUE(toasts().contains(c.told)) << toasts().join(u'|').toStdString();
        // Closed and its events run before the next case opens another list in the same window.
        list->closeDialog();
        QApplication::processEvents();
    }
}
