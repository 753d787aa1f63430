// A count typed on the stocktaking bill screen and left without Enter: by
// Tab, by Shift+Tab, by a click elsewhere, or by pressing the save itself.
// Whatever way the cashier leaves the field, the count is checked as Enter
// checks it; a refused count stays on its row with its reason, reloads
// included, and the save names the row instead of saving it as not counted.
#include "SimFixture.h"
#include "StockCheckFixture.h"
#include "backendsim/Store.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "stock/StockCheckPage.h"
#include "stock/StockCheckTableWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using core::Decimal;
using core::Json;

namespace {

const QString kPieceRefusal = QStringLiteral("该商品按件盘点，盘点数量不能有小数");
const QString kBoundRefusal = QStringLiteral("盘点数量不能大于99999999");

// The back end's flag, whichever form it was sent in.
bool checkedOf(const Json& row)
{
    const Json c = row.value("checked", Json(false));
    return c.is_boolean() ? c.get<bool>() : c.is_number() && c.get<double>() != 0;
}

// The count the back end holds for a row; none when it has none.
std::optional<Decimal> checkQtyOf(const Json& row)
{
    const Json q = row.value("checkQty", Json());
    if (q.is_null())
        return std::nullopt;
    return Decimal::parseOr0(q.is_string() ? q.get<std::string>() : q.dump());
}

enum class Leave { tab, backtab, click, save };

const char* nameOf(Leave how)
{
    switch (how) {
    case Leave::tab:
        return "Tab";
    case Leave::backtab:
        return "Shift+Tab";
    case Leave::click:
        return "a click elsewhere";
    case Leave::save:
        return "the save pressed";
    }
    return "";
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
        window->navigator()->push(new QLabel("records"));
        window->resize(1920, 1080);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A new stocktaking of three goods counted by the piece.
    void open()
    {
        page = new stock::StockCheckPage(std::nullopt, stocktest::allRights(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        closed = kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(window.get()), page.data());
        ASSERT_TRUE(waitUntil([&] { return page->table() != nullptr; })) << "the screen was not built";
        std::vector<stock::StockCheckInfoEntity> rows;
        for (const auto& [id, name] : {std::pair{"500001", "可乐 500ml"}, std::pair{"500002", "雪碧 500ml"},
                                       std::pair{"500003", "矿泉水 550ml"}})
            rows.push_back(stock::StockCheckInfoEntity::fromJson(
                Json{{"ptypeId", id}, {"id", id}, {"fullname", name}, {"stockQty", 3.0}}));
        run(page->session().chooseGoods(std::move(rows)));
        checkId = page->session().checkId().toStdString();
        ASSERT_FALSE(checkId.empty()) << "the stocktaking was not created";
        ASSERT_TRUE(settled()) << "the goods rows were not drawn";
    }
    bool settled()
    {
        return waitUntil([&] {
            return page && page->table()->rowCount() == 3 && !page->table()->isLoading()
                && page->table()->countField(2) != nullptr && page->table()->countField(2)->isVisible();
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
        sim().withStore([&](backendsim::Store& s) {
            for (auto& r : s.query("SELECT row FROM sim_stock_check_row WHERE check_id = ?", {checkId})) {
                Json row = Json::parse(r["row"].get<std::string>());
                out[row.value("ptypeId", std::string())] = row;
            }
        });
        return out;
    }

    // Clicked into, emptied, and typed key by key.
    static void type(QLineEdit* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void leave(QLineEdit* field, Leave how)
    {
        switch (how) {
        case Leave::tab:
            QTest::keyClick(field, Qt::Key_Tab);
            break;
        case Leave::backtab:
            QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Leave::click: {
            // The table's title row: a plain text, nothing that takes a count.
            auto* title = page->table()->header()->findChild<QLabel*>();
            ASSERT_NE(title, nullptr);
            QTest::mouseClick(title, Qt::LeftButton);
            break;
        }
        case Leave::save:
            return; // the press of the save is the way out
        }
        QCoreApplication::processEvents();
    }
    void pressSave()
    {
        auto* save = page->findChild<QAbstractButton*>(QStringLiteral("stockSave"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
    }
    QStringList toasts() const
    {
        QStringList texts;
        if (window)
            for (auto* toast : window->findChildren<kit::ZeltoToastView*>())
                texts << toast->spec().message;
        return texts;
    }
    void dropToasts()
    {
        if (window)
            for (auto* toast : window->findChildren<kit::ZeltoToastView*>())
                delete toast;
    }
    // The reason shown under the count of a row, empty when none shows.
    QString shownRefusal(int index) const
    {
        QLabel* label = page->table()->refusalLabel(index);
        return label && label->isVisible() ? label->text() : QString();
    }

    // Destroyed by a test that ends the window itself.
    std::unique_ptr<kit::MainWindow> window = std::make_unique<kit::MainWindow>();
    QPointer<stock::StockCheckPage> page;
    QCoro::Task<QVariant> closed;
    std::string checkId;
};

} // namespace

TEST_F(StockCountLeaveTest, ACountLeftAnyWayIsCheckedAndARefusedOneStopsTheSaveNamingItsRow)
{
    struct Case {
        Leave how;
        const char* typed;
        const QString* refusal; // none: the count is taken
    } cases[] = {
        {Leave::tab, "0.5", &kPieceRefusal},
        {Leave::click, "0.5", &kPieceRefusal},
        {Leave::backtab, "0.5", &kPieceRefusal},
        {Leave::save, "0.5", &kPieceRefusal},
        {Leave::tab, "99999999999999999999", &kBoundRefusal},
        {Leave::click, "99999999999999999999", &kBoundRefusal},
        {Leave::tab, "3", nullptr},
        {Leave::click, "3", nullptr},
        {Leave::backtab, "3", nullptr},
        {Leave::save, "3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " left by " + nameOf(c.how));
        dropToasts();
        open();
        ASSERT_FALSE(HasFatalFailure());
        const QString typed = QString::fromUtf8(c.typed);
        const QPointer<QLineEdit> field = page->table()->countField(2);
        type(field, typed);
        leave(field, c.how);
        ASSERT_FALSE(HasFatalFailure());
        if (c.how != Leave::save && c.refusal) {
            // Refused at once, and the reason stays on the row beside the count.
            ASSERT_TRUE(waitUntil([&] { return shownRefusal(2) == *c.refusal; }, 5000))
                << "shown: " << shownRefusal(2).toStdString() << "; toasts: " << toasts().join('|').toStdString();
            EXPECT_TRUE(toasts().contains(*c.refusal)) << toasts().join('|').toStdString();
            ASSERT_TRUE(page->table()->countField(2));
            EXPECT_EQ(page->table()->countField(2)->text(), typed);
        }

        pressSave();
        ASSERT_FALSE(HasFatalFailure());
        if (!c.refusal) {
            ASSERT_TRUE(waitUntil([&] { return closed.isReady(); })) << toasts().join('|').toStdString();
            EXPECT_EQ(sent("saveCheck").size(), 1u);
            const auto rows = simRows();
            EXPECT_TRUE(checkedOf(rows.at("500003")));
            EXPECT_EQ(checkQtyOf(rows.at("500003")), Decimal(3));
            EXPECT_FALSE(checkedOf(rows.at("500001")));
            sim().clearRequests();
            continue;
        }

        // The save names the row and the reason, and saves nothing.
        const QString named = QStringLiteral("第3行（矿泉水 550ml）盘点数量有误：%1，请修改后再保存").arg(*c.refusal);
        ASSERT_TRUE(waitUntil([&] { return toasts().contains(named); }, 5000)) << toasts().join('|').toStdString();
        EXPECT_TRUE(sent("saveCheck").empty());
        ASSERT_TRUE(page && !closed.isReady()) << "the screen closed: the save went through";
        {
            const auto rows = simRows();
            EXPECT_FALSE(checkedOf(rows.at("500003")));
            EXPECT_EQ(checkQtyOf(rows.at("500003")), std::nullopt);
        }
        ASSERT_TRUE(page->table()->countField(2));
        EXPECT_EQ(page->table()->countField(2)->text(), typed);
        EXPECT_EQ(shownRefusal(2), *c.refusal);

        // Mended the same way: the count goes out, the reason goes, and the
        // save goes through.
        type(page->table()->countField(2), QStringLiteral("2"));
        leave(page->table()->countField(2), c.how);
        ASSERT_FALSE(HasFatalFailure());
        pressSave();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return closed.isReady(); })) << toasts().join('|').toStdString();
        EXPECT_EQ(sent("saveCheck").size(), 1u);
        const auto rows = simRows();
        EXPECT_TRUE(checkedOf(rows.at("500003")));
        EXPECT_EQ(checkQtyOf(rows.at("500003")), Decimal(2));
        sim().clearRequests();
    }
}

// The table reloads from the back end after every count it sends; what was
// typed on another row, refused or still being typed, is drawn again on the
// new fields and still decides the save.
TEST_F(StockCountLeaveTest, WhatIsTypedOutlivesAReloadOfTheTable)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    type(page->table()->countField(2), QStringLiteral("0.5"));
    leave(page->table()->countField(2), Leave::tab);
    ASSERT_TRUE(waitUntil([&] { return shownRefusal(2) == kPieceRefusal; }, 5000)) << "the count was not refused";

    // Row 2 is typed and still has the focus when the count of row 1 is
    // taken and the table reloads: its answer comes late enough for that.
    backendsim::Fault late;
    late.answerLate = true;
    late.delayMs = 1000;
    late.times = 1;
    sim().setFault("/sale/shopsale/analysiscloud/updateCheckDetail", late);
    const size_t updates = sent("updateCheckDetail").size();
    type(page->table()->countField(0), QStringLiteral("4"));
    leave(page->table()->countField(0), Leave::tab);
    const QPointer<QLineEdit> old = page->table()->countField(1);
    ASSERT_TRUE(old);
    type(old, QStringLiteral("7"));
    ASSERT_TRUE(waitUntil([&] { return sent("updateCheckDetail").size() == updates + 1; }))
        << "the count of row 1 was not sent";
    ASSERT_TRUE(waitUntil([&] { return !old; })) << "the table did not reload";
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->table()->countField(1)->text(), "7");
    EXPECT_EQ(page->table()->countField(2)->text(), "0.5");
    EXPECT_EQ(shownRefusal(2), kPieceRefusal);

    // The save checks what is still typed: row 2 is sent, row 3 stops it.
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return !toasts().filter(QStringLiteral("第3行")).isEmpty(); }, 5000))
        << toasts().join('|').toStdString();
    EXPECT_TRUE(sent("saveCheck").empty());
    ASSERT_TRUE(page && !closed.isReady()) << "the screen closed: the save went through";
    ASSERT_TRUE(waitUntil([&] { return checkedOf(simRows()["500002"]); })) << "the count of row 2 was not sent";
    EXPECT_EQ(checkQtyOf(simRows()["500002"]), Decimal(7));

    type(page->table()->countField(2), QStringLiteral("3"));
    pressSave();
    ASSERT_TRUE(waitUntil([&] { return closed.isReady(); })) << toasts().join('|').toStdString();
    const auto rows = simRows();
    EXPECT_EQ(checkQtyOf(rows.at("500001")), Decimal(4));
    EXPECT_EQ(checkQtyOf(rows.at("500002")), Decimal(7));
    EXPECT_EQ(checkQtyOf(rows.at("500003")), Decimal(3));
}

// A refused count still in its field when the cashier presses "保存盘点记录"
// or "完成盘点": the press that leaves the field is the save's, and the
// cashier gets one message, the save's, naming the row and the reason (not
// the count's reason on top of it). Nothing is saved.
TEST_F(StockCountLeaveTest, ASaveRefusedForATypedCountSaysSoOnce)
{
    for (const char* button : {"stockSave", "stockFinish"}) {
        SCOPED_TRACE(button);
        dropToasts();
        open();
        ASSERT_FALSE(HasFatalFailure());
        type(page->table()->countField(2), QStringLiteral("0.5"));
        auto* save = page->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        const QString named = QStringLiteral("第3行（矿泉水 550ml）盘点数量有误：%1，请修改后再保存").arg(kPieceRefusal);
        ASSERT_TRUE(waitUntil([&] { return toasts().contains(named); }, 5000)) << toasts().join('|').toStdString();
        QTest::qWait(50);
        QCoreApplication::processEvents();
        EXPECT_EQ(toasts(), QStringList{named});
        EXPECT_EQ(shownRefusal(2), kPieceRefusal);
        EXPECT_TRUE(sent("saveCheck").empty());
        EXPECT_TRUE(sent("saveInout").empty());
        ASSERT_TRUE(page && !closed.isReady());
        // The cashier is back in the refused count, all of it chosen.
        EXPECT_EQ(QApplication::focusWidget(), page->table()->countField(2));
    }
}

// The stocktaking window ends (the till quits) while a count the goods
// refuse still has the keyboard: leaving it that way is no leaving by the
// cashier, so nothing is checked, nothing is said over the going window or
// any other, nothing is sent, and nothing crashes.
TEST_F(StockCountLeaveTest, AWindowEndingUnderARefusedCountChecksAndSaysNothing)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit* field = page->table()->countField(2);
    type(field, QStringLiteral("0.5"));
    ASSERT_EQ(QApplication::focusWidget(), field);
    QWidget bystander; // where a toast that found no window of its own would go
    bystander.resize(400, 300);
    bystander.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bystander));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const size_t updates = sim().requests().size();

    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(bystander.findChildren<kit::ZeltoToastView*>().isEmpty());
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<kit::ZeltoToastView*>(w), nullptr) << "a toast outlived its window";
    EXPECT_EQ(sim().requests().size(), updates);
}
