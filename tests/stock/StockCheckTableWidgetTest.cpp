// The goods table over the simulator: its pages, and one count sent once.
#include "SimFixture.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockCheckTableWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using core::Json;
using stock::StockCheckInfoEntity;

// Both tests create their stocktaking for the warehouse stored here, 600001, and the first also
// expects that id in the table's list request, so the three places change together.
class StockCheckTableWidgetTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }
};

TEST_F(StockCheckTableWidgetTest, LoadsTheRowsAndSendsACountOnce)
{
    stock::StockCreateEntity create;
    create.checkKtypeId = "600001";
    create.checkType = 1;
    // One goods row goes in, which is why the wait further down looks for a row count of exactly
    // 1.
    create.checkPtypes.push_back(
        StockCheckInfoEntity::fromJson(Json::parse(R"({"ptypeId":"500001","id":"500001","skuId":"510001"})")));
    auto created = run(stock::StockCheckModel::createCheck(nullptr, create));
    ASSERT_TRUE(created.ok());

    stock::StockCheckTableWidget table;
    int changes = 0;
    std::vector<StockCheckInfoEntity> last;
    // The handler only records what it is given, so a second call for the same count would show as
    // changes == 2.
    table.model().onChange = [&](auto rows, bool, bool, int) {
        ++changes;
        last = rows;
    };
    table.model().checkId = created->checkId;
    table.resize(1400, 600);
    table.show();
    // Both conditions are needed: a row can already be counted while a load is still running, and
    // the field fetched next must belong to the finished table.
    ASSERT_TRUE(waitUntil([&] { return table.rowCount() == 1 && !table.isLoading(); }));
    const auto request = Json::parse(testsupport::lastRequestTo(sim(), "/sale/shopsale/analysiscloud/getListStockCheckInfos").body);
    EXPECT_EQ(request["queryParams"]["checkId"], created->checkId.toStdString());
    EXPECT_EQ(request["queryParams"]["ktypeId"], "600001");

    QLineEdit* field = table.countField(0);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Return);
    // Return submits the 5 and this focus loss offers the same text again. The model has to
    // recognise it as already sent, so the handler still runs once.
    field->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].checkQty, core::Decimal(5));
    EXPECT_TRUE(last[0].checked);
}

namespace {

// Every text of a row shows whole: as high as its text needs and inside its
// row, so nothing is cut by the row's frame or the row under it.
void expectWholeText(const QWidget* row, const char* what)
{
    // The search goes through nested children as well. Hidden or empty labels are passed over, as
    // they have no text that could be cut.
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        SCOPED_TRACE(std::string(what) + ": " + label->text().toStdString());
        // A wrapping label needs more height the narrower it is, so its need is taken at its
        // present width; other labels have one fixed hint.
        const int needs =
            label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needs);
        const QRect inRow(label->mapTo(row, QPoint(0, 0)), label->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << "the row is " << row->height() << " high, the text ends at "
                                                 << inRow.bottom();
    }
}

} // namespace

// The rows keep the table's full height (a cell is 50 high, as the header's
// are), and a row grows for the reason shown under a refused count.
TEST_F(StockCheckTableWidgetTest, TheRowsShowTheirWholeTextARefusedCountsReasonIncluded)
{
    ASSERT_TRUE(run(settings::SpTool::saveAllSystemConfig(Json{{"sysDigitalQty", 2}})));
    stock::StockCreateEntity create;
    create.checkKtypeId = "600001";
    create.checkType = 1;
    for (const char* id : {"500001", "500003"})
        create.checkPtypes.push_back(StockCheckInfoEntity::fromJson(
            Json{{"ptypeId", id}, {"id", id}, {"fullname", "可乐 500ml"}, {"barcode", "6901234567890"},
                 {"unitName", "瓶"}, {"stockQty", 3.0}}));
    auto created = run(stock::StockCheckModel::createCheck(nullptr, create));
    ASSERT_TRUE(created.ok());

    stock::StockCheckTableWidget table;
    table.model().checkId = created->checkId;
    table.resize(1400, 600);
    table.show();
    table.activateWindow();
    // Leaving a field by Tab is noticed through focus, and Qt gives keyboard focus only inside the
    // active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    ASSERT_TRUE(waitUntil([&] {
        return table.rowCount() == 2 && !table.isLoading() && table.countField(1) && table.countField(1)->isVisible();
    })) << "the rows were not drawn";
    QWidget* header = table.header();
    // A cell's parent is the row widget. The growth awaited below must happen on this same widget;
    // the pointer turns null if the row is rebuilt.
    const QPointer<QWidget> first = table.rows()[0].front()->parentWidget();
    ASSERT_TRUE(first);
    EXPECT_GE(header->height(), 50);
    EXPECT_GE(first->height(), 50);
    expectWholeText(header, "header");
    expectWholeText(first, "row 1");

    QLineEdit* field = table.countField(0);
    QTest::mouseClick(field, Qt::LeftButton);
    // These goods carry no weighted flag, so they take no decimal places and 0.5 is refused
    // although sysDigitalQty is 2.
    QTest::keyClicks(field, "0.5");
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return table.refusalLabel(0) && table.refusalLabel(0)->isVisible(); }, 5000))
        << "no reason shown under the refused count";
    // Waiting for the label alone is not enough, because the layout may give the row its new
    // height only later.
    ASSERT_TRUE(waitUntil([&] { return first && first->height() > header->height(); }, 5000))
        << "the row did not grow for the reason: " << first->height();
    expectWholeText(first, "row 1 refused");
    // The neighbour is measured again, since a growing first row could squeeze it.
    expectWholeText(table.rows()[1].front()->parentWidget(), "row 2");
}
