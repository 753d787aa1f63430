// A count typed on the stocktaking bill screen against the simulator: a
// count holds the goods' own decimal places (none for goods counted by the
// piece) and stays within the company's largest quantity; anything beyond is
// refused with a message and never reaches the back end, cut or not.
#include "SimFixture.h"
#include "StockCheckFixture.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckTableWidget.h"
#include "stock/StockCountRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using core::Decimal;
using core::Json;

namespace {

class StockCountBoundsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        ASSERT_TRUE(run(settings::SpTool::saveAllSystemConfig(
            Json{{"sysDigitalQty", 2}, {"sysGlobalDecimalMax", 99999999}})));
        window.navigator()->push(new QLabel("records"));
        window.resize(1920, 1080);
        window.show();
    }

    std::vector<backendsim::RecordedRequest> updates()
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/updateCheckDetail");
    }
    // A new stocktaking of a goods counted by the piece (row 0) and one sold
    // by weight (row 1).
    stock::StockCheckPage* open(QCoro::Task<QVariant>& closed)
    {
        auto* page = new stock::StockCheckPage(std::nullopt, stocktest::allRights(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page);
        EXPECT_TRUE(waitUntil([&] { return page->table() != nullptr; }));
        std::vector<stock::StockCheckInfoEntity> rows{
            stock::StockCheckInfoEntity::fromJson(
                Json{{"ptypeId", "500001"}, {"id", "500001"}, {"fullname", "可乐"}, {"stockQty", 3.0}}),
            stock::StockCheckInfoEntity::fromJson(Json{{"ptypeId", "500004"}, {"id", "500004"},
                                                       {"fullname", "散装苹果"}, {"stockQty", 3.0}, {"weighted", true}}),
        };
        run(page->session().chooseGoods(std::move(rows)));
        EXPECT_TRUE(waitUntil([&] { return page->table()->rowCount() == 2 && !page->table()->isLoading(); }));
        return page;
    }
    // Typed key by key, each key with the text the keyboard gave (full-width
    // digits too), then Enter.
    static void typeCount(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QStringList toasts() const
    {
        QStringList texts;
        for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
            texts << toast->spec().message;
        return texts;
    }

    kit::MainWindow window;
};

} // namespace

TEST_F(StockCountBoundsTest, ACountBeyondTheGoodsPlacesOrTheBoundIsRefusedAndNotSent)
{
    struct Case {
        int row;
        const char* typed;
        const char* sent;    // the checkQty the simulator receives; none: nothing is sent
        const char* refusal; // the message, when refused
    } cases[] = {
        {0, "0.0000001", nullptr, "该商品按件盘点，盘点数量不能有小数"},
        {0, "2.5", nullptr, "该商品按件盘点，盘点数量不能有小数"},
        {0, "99999999999999999999", nullptr, "盘点数量不能大于99999999"},
        {0, "100000000", nullptr, "盘点数量不能大于99999999"},
        {0, "１２", "12", nullptr},
        {0, "99999999", "99999999", nullptr},
        {1, "2.555", nullptr, "盘点数量最多2位小数"},
        {1, "2.55", "2.55", nullptr},
        {1, "５.５", "5.5", nullptr},
    };
    QCoro::Task<QVariant> closed;
    auto* page = open(closed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* table = page->table();
        ASSERT_TRUE(waitUntil([&] { return table->countField(c.row) && !table->isLoading(); }));
        const size_t before = updates().size();
        const QPointer<QLineEdit> field = table->countField(c.row);
        typeCount(field, QString::fromUtf8(c.typed));
        if (c.refusal) {
            ASSERT_TRUE(waitUntil([&] { return toasts().contains(QString::fromUtf8(c.refusal)); }))
                << toasts().join('|').toStdString();
            QTest::qWait(200); // a send would have left by now
            EXPECT_EQ(updates().size(), before);
            // Nothing cut: the field keeps what was typed for the cashier to mend.
            EXPECT_EQ(table->countField(c.row)->text(), QString::fromUtf8(c.typed));
        } else {
            ASSERT_TRUE(waitUntil([&] { return updates().size() == before + 1; }));
            EXPECT_EQ(Decimal::parseOr0(updates().back().json()["checkQty"].dump()), Decimal::parseOr0(c.sent));
            // Taken: the table reloads from the back end, with new fields.
            ASSERT_TRUE(waitUntil([&] { return !field || table->countField(c.row) != field; }));
        }
    }
}

TEST(StockCountBounds, TheGoodsPlacesAndTheCompanysLargestQuantity)
{
    struct Case {
        Json weighted;
        int places;
    } cases[] = {{nullptr, 0}, {false, 0}, {true, 3}, {1, 3}, {0, 0}, {"true", 3}, {"1", 3}, {"false", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weighted.dump());
        EXPECT_EQ(stock::countBounds(c.weighted, 3, 500).places, c.places);
        EXPECT_EQ(stock::countBounds(c.weighted, 3, 500).max, Decimal(500));
    }
    // No largest quantity set: ten digits at most.
    EXPECT_EQ(stock::countBounds(nullptr, 2, 0).max, Decimal(9999999999LL));
}
