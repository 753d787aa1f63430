// The stocktaking bill screen over the simulator, where a count or a row
// action could go astray: counts the back end refused, and a row's question
// answered after the table reloaded.
#include "SimFixture.h"
#include "StockCheckFixture.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckTableWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using core::Json;

class StockCheckRowSendTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        window.navigator()->push(new QLabel("records"));
        window.resize(1920, 1080);
        window.show();
    }
    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/" + call);
    }
    void failNext(const std::string& call, int times)
    {
        backendsim::Fault f;
        f.status = 500;
        f.times = times;
        sim().setFault("/sale/shopsale/analysiscloud/" + call, f);
    }
    // A new stocktaking of the given goods on the screen, its rows drawn.
    stock::StockCheckPage* openWith(std::initializer_list<const char*> ptypeIds, QCoro::Task<QVariant>& closed)
    {
        auto* page = new stock::StockCheckPage(std::nullopt, stocktest::allRights(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page);
        EXPECT_TRUE(waitUntil([&] { return page->table() != nullptr; }));
        std::vector<stock::StockCheckInfoEntity> rows;
        for (const char* id : ptypeIds)
            rows.push_back(stock::StockCheckInfoEntity::fromJson(
                Json{{"ptypeId", id}, {"id", id}, {"fullname", std::string("商品") + id}, {"stockQty", 3.0}}));
        run(page->session().chooseGoods(std::move(rows)));
        EXPECT_TRUE(waitUntil([&] {
            return page->table()->rowCount() == int(ptypeIds.size()) && !page->table()->isLoading();
        }));
        return page;
    }
    static void typeCount(QLineEdit* field, const char* text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    static bool marked(QLineEdit* field) { return field && field->property("unsent").toBool(); }
    QWidget* topAction(int i) const
    {
        return window.navigator()->top()->findChild<QAbstractButton*>(QStringLiteral("action%1").arg(i));
    }
    kit::MainWindow window;
};

// A count the back end refused stays marked on its row; Enter sends it
// again, and "完成盘点" sends what is still marked first and finishes only
// once the back end has taken it.
TEST_F(StockCheckRowSendTest, ARefusedCountIsMarkedAndSentAgainBeforeTheFinish)
{
    QCoro::Task<QVariant> closed;
    auto* page = openWith({"500001"}, closed);
    auto* table = page->table();

    failNext("updateCheckDetail", 1);
    typeCount(table->countField(0), "5");
    ASSERT_TRUE(waitUntil([&] { return marked(table->countField(0)); }));
    EXPECT_EQ(sent("updateCheckDetail").size(), 1u);
    EXPECT_EQ(table->countField(0)->text(), "5");

    const QPointer<QLineEdit> before = table->countField(0);
    QTest::keyClick(before, Qt::Key_Return); // the same text, once more
    // Taken this time: the table reloads from the back end, with new fields.
    ASSERT_TRUE(waitUntil([&] { return table->countField(0) && (!before || table->countField(0) != before); }));
    ASSERT_EQ(sent("updateCheckDetail").size(), 2u);
    EXPECT_FALSE(marked(table->countField(0)));
    EXPECT_EQ(table->countField(0)->text(), "5.0");
    EXPECT_EQ(Json::parse(sent("updateCheckDetail").back().body)["checkQty"], 5);

    // Refused twice: on Enter, and again when "完成盘点" sends it first.
    failNext("updateCheckDetail", 2);
    typeCount(table->countField(0), "7");
    ASSERT_TRUE(waitUntil([&] { return marked(table->countField(0)); }));
    auto* finish = page->findChild<QAbstractButton*>(QStringLiteral("stockFinish"));
    ASSERT_NE(finish, nullptr);
    QTest::mouseClick(finish, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sent("updateCheckDetail").size() == 4u; }));
    ASSERT_TRUE(waitUntil([&] { return ui_.ui.openLoadings.empty(); }));
    EXPECT_TRUE(sent("saveInout").empty());
    EXPECT_FALSE(closed.isReady());
    EXPECT_TRUE(marked(table->countField(0)));

    QTest::mouseClick(finish, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); }));
    ASSERT_EQ(sent("updateCheckDetail").size(), 5u);
    EXPECT_EQ(Json::parse(sent("updateCheckDetail").back().body)["checkQty"], 7);
    // The count went out before the finish.
    const auto all = sim().requests();
    const auto lastOf = [&](const char* call) {
        for (std::size_t i = all.size(); i-- > 0;)
            if (all[i].path.find(call) != std::string::npos)
                return i;
        return all.size();
    };
    EXPECT_LT(lastOf("updateCheckDetail"), lastOf("saveInout"));
    EXPECT_LT(lastOf("saveInout"), all.size());
}

// The question before a row is deleted is open while the table reloads:
// the answer deletes the row it was asked about, not the one now at its place.
TEST_F(StockCheckRowSendTest, ADeleteAnsweredAfterAReloadDeletesTheRowAskedAbout)
{
    QCoro::Task<QVariant> closed;
    auto* page = openWith({"500001", "500002", "500003"}, closed);
    auto* table = page->table();
    const auto rows = table->model().rows();
    const QString asked = rows[1].detailId;

    auto* clear = table->findChild<QAbstractButton*>(QStringLiteral("clear1"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return topAction(1) != nullptr; }));

    // Meanwhile the first row goes and the table reloads: row 2 is now first.
    ASSERT_TRUE(run(stock::StockCheckModel::deleteDetail(nullptr, rows[0].detailId)).ok());
    table->reloadData(page->session().checkId(), false);
    ASSERT_TRUE(waitUntil([&] { return table->rowCount() == 2 && !table->isLoading(); }));
    ASSERT_EQ(table->model().rows()[0].detailId, asked);

    const auto before = sent("deleteDetail").size();
    QTest::mouseClick(topAction(1), Qt::LeftButton); // "确定"
    ASSERT_TRUE(waitUntil([&] { return sent("deleteDetail").size() == before + 1; }));
    EXPECT_EQ(sent("deleteDetail").back().body, asked.toStdString());
    ASSERT_TRUE(waitUntil([&] { return table->rowCount() == 1 && !table->isLoading(); }));
    EXPECT_EQ(table->model().rows()[0].detailId, rows[2].detailId);
}
