// A count typed on the stocktaking bill screen and left without Enter: by
// Tab, by a click elsewhere, or by pressing the save itself. Whatever way the
// cashier leaves the field, the count is checked as Enter checks it; a refused
// count stays on its row with its reason, reloads included, and the save
// names the row instead of saving it as not counted.
#include "SimFixture.h"
#include "backendsim/Store.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckTableWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using core::Decimal;
using core::Json;

namespace {

// The back end's flag, whichever form it was sent in.
bool checkedOf(const Json& row)
{
    const Json c = row.value("checked", Json(false));
    return c.is_boolean() ? c.get<bool>() : c.is_number() && c.get<double>() != 0;
}

class StockCountLeaveTest : public SimTest {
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
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A new stocktaking of two goods counted by the piece.
    void open()
    {
        stock::RecordRights rights;
        rights.view = rights.create = rights.modify = rights.remove = true;
        page = new stock::StockCheckPage(std::nullopt, rights, QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page.data());
        ASSERT_TRUE(waitUntil([&] { return page->table() != nullptr; }));
        std::vector<stock::StockCheckInfoEntity> rows{
            stock::StockCheckInfoEntity::fromJson(
                Json{{"ptypeId", "500001"}, {"id", "500001"}, {"fullname", "可乐 500ml"}, {"stockQty", 3.0}}),
            stock::StockCheckInfoEntity::fromJson(
                Json{{"ptypeId", "500003"}, {"id", "500003"}, {"fullname", "矿泉水 550ml"}, {"stockQty", 3.0}}),
        };
        run(page->session().chooseGoods(std::move(rows)));
        ASSERT_TRUE(settled(2));
    }
    bool settled(int rows)
    {
        return waitUntil([&] {
            return page && page->table()->rowCount() == rows && !page->table()->isLoading()
                && page->table()->countField(rows - 1) != nullptr;
        });
    }

    std::vector<backendsim::RecordedRequest> sent(const std::string& call)
    {
        return sim().requestsTo("/sale/shopsale/analysiscloud/" + call);
    }
    // The goods rows the simulator holds for the stocktaking, by goods id.
    std::map<std::string, Json> simRows()
    {
        std::map<std::string, Json> out;
        const std::string checkId = page->session().checkId().toStdString();
        sim().withStore([&](backendsim::Store& s) {
            for (auto& r : s.query("SELECT row FROM sim_stock_check_row WHERE check_id = ?", {checkId})) {
                Json row = Json::parse(r["row"].get<std::string>());
                out[row.value("ptypeId", std::string())] = row;
            }
        });
        return out;
    }

    // Typed key by key into the real field, which has the focus.
    static void type(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    enum class Leave { tab, click };
    void leave(QLineEdit* field, Leave how)
    {
        if (how == Leave::tab) {
            QTest::keyClick(field, Qt::Key_Tab);
        } else {
            // The table's title row: a plain text, nothing that takes a count.
            auto* title = page->table()->header()->findChild<QLabel*>();
            ASSERT_NE(title, nullptr);
            QTest::mouseClick(title, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
    }
    void pressSave()
    {
        auto* save = page->findChild<QAbstractButton*>(QStringLiteral("stockSave"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
    }
    // A text shown inside the goods table, toasts aside.
    bool tableShows(const QString& text) const
    {
        for (auto* label : page->table()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }
    QStringList toasts() const
    {
        QStringList texts;
        for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
            texts << toast->spec().message;
        return texts;
    }

    kit::MainWindow window;
    QPointer<stock::StockCheckPage> page;
    QCoro::Task<QVariant> closed;
};

} // namespace

TEST_F(StockCountLeaveTest, ACountLeftByTabOrAClickIsCheckedAndARefusedOneStopsTheSave)
{
    struct Case {
        const char* name;
        Leave how;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"half a piece, Tab", Leave::tab, "0.5", "该商品按件盘点，盘点数量不能有小数"},
        {"half a piece, click", Leave::click, "0.5", "该商品按件盘点，盘点数量不能有小数"},
        {"twenty digits, Tab", Leave::tab, "99999999999999999999", "盘点数量不能大于99999999"},
        {"twenty digits, click", Leave::click, "99999999999999999999", "盘点数量不能大于99999999"},
    };
    open();
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = QString::fromUtf8(c.refusal);
        const size_t updates = sent("updateCheckDetail").size();
        const QPointer<QLineEdit> field = page->table()->countField(0);
        ASSERT_TRUE(field);
        type(field, QString::fromUtf8(c.typed));
        leave(field, c.how);
        ASSERT_FALSE(HasFatalFailure());

        // Refused at once, and the reason stays on the row beside the count.
        ASSERT_TRUE(waitUntil([&] { return tableShows(refusal); }, 5000)) << toasts().join('|').toStdString();
        EXPECT_TRUE(toasts().contains(refusal)) << toasts().join('|').toStdString();
        ASSERT_TRUE(page->table()->countField(0));
        EXPECT_EQ(page->table()->countField(0)->text(), QString::fromUtf8(c.typed));

        // The save names the row and saves nothing.
        pressSave();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return toasts().filter(QStringLiteral("第1行")).size() == 1; }, 5000))
            << toasts().join('|').toStdString();
        EXPECT_TRUE(toasts().filter(QStringLiteral("第1行")).front().contains(refusal));
        QTest::qWait(200); // a save would have left by now
        EXPECT_TRUE(sent("saveCheck").empty());
        EXPECT_EQ(sent("updateCheckDetail").size(), updates);
        EXPECT_FALSE(closed.isReady());
        EXPECT_FALSE(checkedOf(simRows()["500001"]));
        EXPECT_TRUE(tableShows(refusal));

        // Mended: the count of the other row goes out and the table reloads;
        // the refused count and its reason are still there.
        type(page->table()->countField(1), QString::number(int(&c - cases) + 1));
        leave(page->table()->countField(1), Leave::tab);
        ASSERT_TRUE(waitUntil([&] { return sent("updateCheckDetail").size() == updates + 1; }));
        ASSERT_TRUE(waitUntil([&] { return !field; })) << "the table did not reload";
        ASSERT_TRUE(settled(2));
        EXPECT_EQ(page->table()->countField(0)->text(), QString::fromUtf8(c.typed));
        EXPECT_TRUE(tableShows(refusal));
        for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
            delete toast;
    }

    // Mended: the count goes out, the reason goes, and the save goes through.
    type(page->table()->countField(0), QStringLiteral("2"));
    leave(page->table()->countField(0), Leave::tab);
    ASSERT_TRUE(waitUntil([&] { return checkedOf(simRows()["500001"]); }));
    ASSERT_TRUE(settled(2));
    EXPECT_FALSE(tableShows(QStringLiteral("该商品按件盘点，盘点数量不能有小数")));
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); }));
    EXPECT_EQ(sent("saveCheck").size(), 1u);
    const auto rows = simRows();
    EXPECT_EQ(Decimal::parseOr0(rows.at("500001")["checkQty"].dump()), Decimal(2));
    EXPECT_EQ(Decimal::parseOr0(rows.at("500003")["checkQty"].dump()), Decimal(4));
}

// A count still in the field when the save is pressed is sent before the
// save, never dropped; a refused one stops it there.
TEST_F(StockCountLeaveTest, ACountStillBeingTypedWhenTheSaveIsPressedIsNotDropped)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    type(page->table()->countField(1), QStringLiteral("0.5"));
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return toasts().filter(QStringLiteral("第2行")).size() == 1; }, 5000))
        << toasts().join('|').toStdString();
    QTest::qWait(200);
    EXPECT_TRUE(sent("saveCheck").empty());

    type(page->table()->countField(1), QStringLiteral("7"));
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); }));
    EXPECT_EQ(sent("saveCheck").size(), 1u);
    const auto rows = simRows();
    EXPECT_TRUE(checkedOf(rows.at("500003")));
    EXPECT_EQ(Decimal::parseOr0(rows.at("500003")["checkQty"].dump()), Decimal(7));
    EXPECT_FALSE(checkedOf(rows.at("500001")));
}
