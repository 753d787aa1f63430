// The combo binding dialogs on screen: one row per goods to bind, a
// finished binding saved into the combo's lines by "确定", the question
// before leaving only while nothing is bound, and the batch picker's list
// while the back end has not answered yet.
#include "SimFixture.h"
#include "TestSupport.h"
#include "goods/ComboBindPage.h"
#include "goods/GoodsBindBatchPage.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Both goods come with as many numbers as their quantity, one each, so the binding is finished
// before the dialog opens and "确定" has nothing to ask. No simulator is needed: the test drives
// only the window, the dialog and the lines it was given.
TEST(ComboBindPageTest, AFinishedBindingIsSavedIntoTheLines)
{
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1400, 900);
    window.show();

    model::GoodsDetailDto header;
    header.comboRow = true;
    header.pFullName = QStringLiteral("套餐");
    model::GoodsDetailDto goods;
    goods.pFullName = QStringLiteral("耳机");
    goods.snenabled = 1;
    goods.unitQty = 1;
    model::PtypeSerialNoDto sn;
    sn.snno = QStringLiteral("E1");
    goods.serialNoList = {sn};
    // The vector holds its own copies of the goods, so renaming lines[2] and giving it C1 leaves
    // lines[1] with E1. The header comes first and gets no cell of its own, which is why three
    // lines show only two cells.
    std::vector<model::GoodsDetailDto> lines{header, goods, goods};
    lines[2].pFullName = QStringLiteral("充电器");
    lines[2].serialNoList[0].snno = QStringLiteral("C1");

    auto opened = goods::ComboBindSnPage::open(&window, {}, lines, header);
    QApplication::processEvents();
    auto* page = window.findChild<goods::ComboBindSnPage*>();
    ASSERT_NE(page, nullptr);
    QStringList cells;
    for (auto* cell : page->findChildren<QWidget*>(QStringLiteral("bindCell")))
        cells << cell->findChild<QLabel*>()->text();
    EXPECT_EQ(cells, (QStringList{QStringLiteral("E1"), QStringLiteral("C1")}));

    // Every goods has as many numbers as its quantity: saved without a question.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    QApplication::processEvents();
    // Asserted before the result is read, so a dialog that stayed open, for instance behind an
    // unexpected question, fails the test here and is not waited for.
    ASSERT_TRUE(opened.isReady());
    EXPECT_TRUE(testsupport::waitFor(opened));
    EXPECT_EQ(lines[2].serialNoList[0].snno, QStringLiteral("C1"));
}

// The drinks combo's batch dialog against the simulator, as the cashier
// meets it after the scan: the cola and the water are kept by batch, and the
// cola may already carry one (filled in before the dialog opened).
class ComboBatchDialogTest : public SimTest {
protected:
    // Used both to delay the answer and to count the requests, so the two always speak of the same
    // call.
    static constexpr const char* kBatchListPath = "/sale/shopsale/bill/getGoodsBatchList";

    // The order matters: the base fixture comes first, then the login and the store, and only then
    // the window. The "home" label is the bottom page, so a navigator depth of 1 means that every
    // dialog has gone; TearDown and the leaving test both rely on that. The window must be exposed
    // because the helpers look at what is visible.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        window.navigator()->push(new QLabel(QStringLiteral("home")));
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // The popping happens in the condition itself. The loop ends at the home page, or as soon
        // as a page refuses to go, so a dialog that will not close cannot keep it turning forever.
        // The events run before the base fixture is taken down, so what the closed pages left
        // queued is handled first.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        SimTest::TearDown();
    }

    // A goods kept by batch, quantity 1, with no batch chosen. The ids are plain Latin-1, but the
    // name has to be read as UTF-8 because the callers pass Chinese text.
    static model::GoodsDetailDto goodsLine(const char* ptypeId, const char* skuId, const char* name)
    {
        model::GoodsDetailDto line;
        line.ptypeId = QString::fromLatin1(ptypeId);
        line.skuId = QString::fromLatin1(skuId);
        line.pFullName = QString::fromUtf8(name);
        line.batchenabled = true;
        line.unitQty = 1;
        return line;
    }
    // The combo header, the cola (with batch 20261201 when `colaBound`) and
    // the water.
    static std::vector<model::GoodsDetailDto> drinksCombo(bool colaBound)
    {
        model::GoodsDetailDto header;
        header.comboRow = true;
        header.pFullName = QStringLiteral("畅饮套餐");
        model::GoodsDetailDto cola = goodsLine("500001", "510001", "可乐 500ml");
        cola.unitQty = 2;
        if (colaBound) {
            cola.batchNo = QStringLiteral("20261201");
            cola.produceDate = QStringLiteral("2026-12-01");
            cola.expireDate = QStringLiteral("2027-12-01");
            cola.protectDays = core::Decimal(365);
        }
        return {header, cola, goodsLine("500003", "510003", "矿泉水 550ml")};
    }

    // Gives null while another kind of page is on top, so a test can poll it until a dialog has
    // opened. Comparing the result with a pointer kept earlier also tells that the same dialog is
    // on top again after the picker has closed.
    template <class Dialog>
    Dialog* topDialog() const
    {
        return qobject_cast<Dialog*>(window.navigator()->top());
    }
    // The question on screen, if any (an answered one may wait to be deleted).
    kit::CustomDialog* shownQuestion() const
    {
        for (auto* d : window.findChildren<kit::CustomDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    static QString dialogText(kit::CustomDialog* dialog)
    {
        // The wording is looked for in the text of all labels together, so a test need not know
        // which label holds the question.
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>())
            texts << l->text();
        return texts.join('\n');
    }
    // The binding cell of row `index` of the combo dialog, as shown (a list
    // drawn again goes once its deletion ran).
    static QWidget* cell(goods::MultiGoodsBindPage* page, int index)
    {
        // Delivers the deletions that deleteLater has queued. Without this, the cells of a list
        // that was drawn again would still be found beside the new ones and shift the index. It
        // also means that a cell pointer from an earlier call may be gone, so callers fetch the
        // cell anew each time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto cells = page->findChildren<QWidget*>(QStringLiteral("bindCell"));
        // Null for a row that is not drawn yet, which lets the tests wait for cell(page, 1) as the
        // sign that both goods have their rows.
        return index < cells.size() ? cells[index] : nullptr;
    }
    static QString cellText(goods::MultiGoodsBindPage* page, int index)
    {
        QWidget* c = cell(page, index);
        // A missing row or label reads as an empty text, so waiting for a certain text simply goes
        // on until the row is there.
        return c && c->findChild<QLabel*>() ? c->findChild<QLabel*>()->text() : QString();
    }
    // The words the batch picker shows in place of its rows ("" when none).
    static QString pickerWords(goods::GoodsBindBatchPage* picker)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // isVisibleTo asks whether the label would show if the picker itself were shown. A label
        // hidden inside the picker is skipped, whatever the state of the windows around it.
        for (auto* label : picker->findChildren<QLabel*>(QStringLiteral("batchStatus")))
            if (label->isVisibleTo(picker))
                return label->text();
        return QString();
    }
    static int pickerRows(goods::GoodsBindBatchPage* picker)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (auto* row : picker->findChildren<QWidget*>(QStringLiteral("batchRow")))
            n += row->isVisibleTo(picker) ? 1 : 0;
        return n;
    }

    kit::MainWindow window;
};

// One goods with a batch is enough to leave without a question, whether the batch came with the
// line or was chosen in the dialog, and whichever way the cashier leaves. Each case starts with
// fresh lines and must end on the home page, since the next case opens its dialog on the same
// window.
TEST_F(ComboBatchDialogTest, LeavingAsksOnlyWhileNoGoodsOfTheComboHasABatch)
{
    enum class Leave { Cancel, CloseIcon, BackKey };
    struct Case {
        const char* name;
        bool colaBound;    // the cola came with batch 20261201
        bool chooseWater;  // the water's batch is chosen in the dialog first
        Leave leave;
        bool asks;
    } const cases[] = {
        {"cola bound, 取消", true, false, Leave::Cancel, false},
        {"cola bound, close icon", true, false, Leave::CloseIcon, false},
        {"cola bound, back key", true, false, Leave::BackKey, false},
        {"water chosen here, 取消", false, true, Leave::Cancel, false},
        {"nothing bound, 取消", false, false, Leave::Cancel, true},
        {"nothing bound, back key", false, false, Leave::BackKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<model::GoodsDetailDto> lines = drinksCombo(c.colaBound);
        const std::vector<model::GoodsDetailDto> before = lines;
        auto opened = goods::ComboBindBatchPage::open(&window, lines, lines[0]);
        goods::ComboBindBatchPage* page = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (page = topDialog<goods::ComboBindBatchPage>()) != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return cell(page, 1) != nullptr; }));
        EXPECT_EQ(cellText(page, 0), c.colaBound ? QStringLiteral("20261201") : goods::ComboBind::batchPlaceholder);

        if (c.chooseWater) {
            QTest::mouseClick(cell(page, 1), Qt::LeftButton, {}, QPoint(5, 5));
            goods::GoodsBindBatchPage* picker = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (picker = topDialog<goods::GoodsBindBatchPage>()) != nullptr; }));
            // The rows arrive only with the simulator's answer, so the click has to wait for both.
            // The second row is batch 20261202, as the cell shows once the picker has handed the
            // choice back.
            ASSERT_TRUE(waitUntil([&] { return pickerRows(picker) == 2; }));
            QTest::mouseClick(picker->findChildren<QWidget*>(QStringLiteral("batchRow")).at(1), Qt::LeftButton, {},
                              QPoint(5, 5));
            ASSERT_TRUE(waitUntil([&] { return cellText(page, 1) == QStringLiteral("20261202"); }));
        }

        switch (c.leave) {
        case Leave::Cancel:
            QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
            break;
        case Leave::CloseIcon:
            QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("dialogClose")), Qt::LeftButton, {},
                              QPoint(5, 5));
            break;
        case Leave::BackKey:
            QTest::keyClick(page, Qt::Key_Escape);
            break;
        }
        if (c.asks) {
            kit::CustomDialog* question = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (question = shownQuestion()) != nullptr; }));
            EXPECT_TRUE(dialogText(question).contains(QStringLiteral("还未设置任何批次号，是否退出?")));
            EXPECT_FALSE(opened.isReady()) << "closed before the answer";
            // The second button is the one that agrees to leave; only after it may the result
            // become ready.
            QTest::mouseClick(question->actions().at(1), Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([&] { return opened.isReady(); })) << "the dialog stayed open";
        // The result is true for a saved binding and false for one that was left, so false is
        // expected here even when the goods were bound.
        EXPECT_FALSE(testsupport::waitFor(opened)) << "left, not saved";
        EXPECT_EQ(shownQuestion(), nullptr) << "a question was asked";
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].batchNo, before[i].batchNo) << "leaving changed line " << i;
        EXPECT_EQ(window.navigator()->depth(), 1);
    }
}

TEST_F(ComboBatchDialogTest, ASlowBatchListSaysItIsLoadingUntilItComes)
{
    // The back end takes its time over the list; the till waits for it with
    // its own request, nothing shortened.
    backendsim::Fault slow;
    // The answer is held back for 1.5 seconds. That leaves time to open the picker and read its
    // loading words before the rows replace them.
    slow.answerLate = true;
    slow.delayMs = 1500;
    sim().setFault(kBatchListPath, slow);

    std::vector<model::GoodsDetailDto> lines = drinksCombo(true);
    auto opened = goods::ComboBindBatchPage::open(&window, lines, lines[0]);
    goods::ComboBindBatchPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = topDialog<goods::ComboBindBatchPage>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return cell(page, 1) != nullptr; }));
    QTest::mouseClick(cell(page, 1), Qt::LeftButton, {}, QPoint(5, 5));
    goods::GoodsBindBatchPage* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = topDialog<goods::GoodsBindBatchPage>()) != nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(pickerWords(picker), goods::GoodsBindBatch::loadingText) << "an empty list while the answer is on its way";
    EXPECT_EQ(pickerRows(picker), 0);

    ASSERT_TRUE(waitUntil([&] { return pickerRows(picker) == 2; })) << "the list never came";
    EXPECT_EQ(pickerWords(picker), QString());
    // The picker waited for its first request and did not send another one while the answer was
    // late.
    EXPECT_EQ(sim().requestsTo(kBatchListPath).size(), 1u);
    QTest::mouseClick(picker->findChildren<QWidget*>(QStringLiteral("batchRow")).at(0), Qt::LeftButton, {},
                      QPoint(5, 5));
    // Choosing the water's batch finishes the binding, since the cola already came with one. So
    // "确定" closes the dialog without a question, and the choice made in row 1 lands in lines[2].
    ASSERT_TRUE(waitUntil([&] { return cellText(page, 1) == QStringLiteral("20261201"); }));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return opened.isReady(); }));
    EXPECT_TRUE(testsupport::waitFor(opened));
    EXPECT_EQ(lines[2].batchNo, QStringLiteral("20261201"));
}

TEST_F(ComboBatchDialogTest, TheBackKeyLeavesAPickerWhoseListIsHeld)
{
    // The answer does not come while the cashier waits.
    backendsim::Fault held;
    held.answerLate = true;
    held.delayMs = 120000;
    // Only one answer is held, for two minutes, far longer than the test means to wait. The
    // request of the second picker is answered normally, which is what lets its list come.
    held.times = 1;
    sim().setFault(kBatchListPath, held);

    std::vector<model::GoodsDetailDto> lines = drinksCombo(false);
    auto opened = goods::ComboBindBatchPage::open(&window, lines, lines[0]);
    goods::ComboBindBatchPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = topDialog<goods::ComboBindBatchPage>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return cell(page, 1) != nullptr; }));
    QTest::mouseClick(cell(page, 1), Qt::LeftButton, {}, QPoint(5, 5));
    goods::GoodsBindBatchPage* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = topDialog<goods::GoodsBindBatchPage>()) != nullptr; }));
    // Escape is pressed only after the request has reached the simulator, so the picker is really
    // left with its call under way and the held answer belongs to the first picker.
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(kBatchListPath).size() == 1; }));
    EXPECT_EQ(pickerWords(picker), goods::GoodsBindBatch::loadingText);

    QTest::keyClick(picker, Qt::Key_Escape);
    // The pointer is compared, not just the type: the combo dialog that opened the picker must be
    // the one on top again.
    ASSERT_TRUE(waitUntil([&] { return topDialog<goods::ComboBindBatchPage>() == page; })) << "the picker stayed";
    EXPECT_EQ(cellText(page, 1), goods::ComboBind::batchPlaceholder);

    // The next tap opens the picker again, and its list comes.
    QTest::mouseClick(cell(page, 1), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return (picker = topDialog<goods::GoodsBindBatchPage>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return pickerRows(picker) == 2; }));
    QTest::keyClick(picker, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialog<goods::ComboBindBatchPage>() == page; }));
    // Leaving the picker twice, once while loading and once with its rows on screen, must not
    // close the combo dialog beneath it.
    EXPECT_FALSE(opened.isReady());
}
