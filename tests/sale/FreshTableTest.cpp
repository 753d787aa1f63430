// The weighed-goods bill as cards: numbering with combos, folding, the price
// cell by the setting, deleting, and the line detail's result.
#include "TestSupport.h"

#include "goods/PtypeDetailPage.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "pricing/DecimalDisplayHelper.h"
#include "sale/BillEditSaleFreshTable.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;
using sale::BillEditSaleFreshTable;

namespace {

// Runs the card table on bills built in memory, either in a window through FreshScreen or through
// its rules object alone, without widgets. Table and rules work on the test's own bill: a click or
// a detail result changes bill.outDetail directly and is reported through a callback whose focus
// flags the tests collect. Fill the bill before building the screen, call settle() after a click,
// and fetch cards again by index instead of keeping old pointers.
GoodsDetailDto freshLine(const char* name, int qty, const char* price = "10")
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromUtf8(name);
    l.pFullName = QString::fromUtf8(name);
    l.unitId = QStringLiteral("1");
    l.unitName = QStringLiteral("千克");
    l.unitQty = qty;
    l.currencyPrice = Decimal::parseOr0(price);
    l.discountPrice = l.currencyPrice;
    // The discounted price differs from the retail 10 on purpose, so a card showing the wrong one
    // is noticed. The total follows from it: quantity 2 gives 2 × 8.5 = 17.
    l.currencyDisedTaxedPrice = Decimal::parseOr0("8.5");
    l.currencyDisedTaxedTotal = l.currencyDisedTaxedPrice * Decimal(qty);
    return l;
}

// A plain line, a folded combo of two lines, another plain line.
std::vector<GoodsDetailDto> freshBill()
{
    // The head carries comboRowId 77 and its parts point back with comboRowParId 77; that link
    // makes them one combo. The resulting order is 苹果 at 0, the head at 1, its parts at 2 and 3,
    // and 香蕉 at 4, and the tests address cards by these indexes.
    GoodsDetailDto head = freshLine("套餐", 1);
    head.comboRow = true;
    head.comboRowId = QStringLiteral("77");
    head.comboId = QStringLiteral("7");
    std::vector<GoodsDetailDto> lines{freshLine("苹果", 2), head};
    for (const char* n : {"薯条", "汉堡"}) {
        GoodsDetailDto d = freshLine(n, 1);
        d.comboRowParId = QStringLiteral("77");
        d.comboId = QStringLiteral("7");
        lines.push_back(d);
    }
    lines.push_back(freshLine("香蕉", 1));
    return lines;
}

// The table in a window over `bill`, recording what it reports.
struct FreshScreen {
    kit::MainWindow window;
    sale::IndexScrollerController controller;
    BillEditSaleFreshTable* table = nullptr;
    std::vector<bool> changes;
    // The table edits the bill passed in, so the bill has to outlive the screen; the fixture's
    // member does.
    explicit FreshScreen(model::GoodsBillDto& bill)
    {
        auto* host = new QWidget;
        auto* layout = new QVBoxLayout(host);
        table = new BillEditSaleFreshTable(bill, &controller);
        // One entry for each report, holding its focus flag. An empty list means that nothing was
        // reported as changed.
        table->setOnChanged([this](model::GoodsBillDto&, bool focus) { changes.push_back(focus); });
        layout->addWidget(table);
        auto* scan = new QLabel("scan");
        scan->setObjectName("scan");
        scan->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(scan);
        window.navigator()->push(host);
        window.resize(1400, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }
    static void settle()
    {
        QApplication::processEvents();
        // Widgets dropped with deleteLater may survive processEvents, so their deletion is forced
        // here. The second round then handles whatever the removal set off, such as a new layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QStringList titles() const
    {
        QStringList out;
        // A folded combo's parts have no card, so a null card does not mean the end. With
        // freshBill, indexes 2 and 3 are null while 4 is 香蕉. The first ten indexes are therefore
        // tried regardless, and from ten on the loop stops at the first gap; a longer bill with a
        // folded combo there would need a higher limit.
        for (int i = 0; table->card(i) || i < 10; ++i) {
            if (QWidget* card = table->card(i))
                if (auto* t = card->findChild<QLabel*>(QStringLiteral("freshTitle")))
                    out << t->text().trimmed();
        }
        return out;
    }
};

class FreshTableTest : public ::testing::Test {
protected:
    // The display settings are shared by the whole process, so they are reset before and after
    // each test; otherwise texts such as ¥8.5 could depend on what ran earlier.
    void SetUp() override { pricing::DecimalDisplayHelper::reset(); }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }
    testsupport::TempDataHome home;
    model::GoodsBillDto bill;
};

} // namespace

TEST_F(FreshTableTest, CombosAreNumberedOnceAndUnfoldOnTheirSwitch)
{
    bill.outDetail = freshBill();
    FreshScreen screen(bill);
    // Numbers run over the bill's lines: the combo head takes 2, its parts get 0 and use none up,
    // so 香蕉 is 3 although its index is 4.
    EXPECT_EQ(screen.table->rules().lineNumbers(), (std::vector<int>{1, 2, 0, 0, 3}));
    EXPECT_EQ(screen.titles(), (QStringList{"1.苹果", "2.套餐", "3.香蕉"}));
    EXPECT_EQ(screen.table->card(2), nullptr) << "a new combo starts folded";

    auto* fold = screen.table->card(1)->findChild<QPushButton*>(QStringLiteral("comboSwitch"));
    EXPECT_EQ(fold->text(), QStringLiteral("展开"));
    QTest::mouseClick(fold, Qt::LeftButton);
    FreshScreen::settle();
    ASSERT_NE(screen.table->card(2), nullptr);
    ASSERT_NE(screen.table->card(3), nullptr);
    // The head's card is looked up again instead of reading fold, since the click may have
    // replaced the card that button sat on.
    EXPECT_EQ(screen.table->card(1)->findChild<QPushButton*>(QStringLiteral("comboSwitch"))->text(), QStringLiteral("收起"));
    EXPECT_EQ(screen.table->card(2)->findChild<QLabel*>(QStringLiteral("quantityText"))->text(), QStringLiteral("1"))
        << "a combo line's quantity is text";
    EXPECT_TRUE(screen.changes.empty()) << "folding changes no line";

    // Deleting the combo takes its lines along.
    QTest::mouseClick(screen.table->card(1)->findChild<QPushButton*>(QStringLiteral("deleteLine")), Qt::LeftButton);
    FreshScreen::settle();
    // Five lines less the head and its two parts leave two, and 香蕉 moves up from number 3 to 2.
    ASSERT_EQ(bill.outDetail.size(), 2u);
    EXPECT_EQ(screen.titles(), (QStringList{"1.苹果", "2.香蕉"}));
}

TEST_F(FreshTableTest, PriceCellShowsTheRetailPriceOnlyWithTheSetting)
{
    bill.outDetail = {freshLine("苹果", 2)};
    // The rules work without a window, so both settings can be tried directly; the screen further
    // down covers only the default.
    sale::BillEditSaleFreshTableRules rules(bill);
    struct Case {
        bool retailVisible;
        const char* retail;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "/10"}}) {
        const auto cell = rules.priceCell(0, c.retailVisible);
        EXPECT_EQ(cell.price, QStringLiteral("¥8.5"));
        EXPECT_EQ(cell.retail, QString::fromUtf8(c.retail));
        EXPECT_EQ(cell.unit, QStringLiteral("千克"));
    }

    // The till's default leaves the retail price out of the card.
    FreshScreen screen(bill);
    QStringList texts;
    for (auto* l : screen.table->card(0)->findChild<QWidget*>(QStringLiteral("freshPrice"))->findChildren<QLabel*>())
        texts << l->text();
    // findChildren also returns hidden labels, so a retail price that was merely hidden would
    // still fail this.
    EXPECT_EQ(texts, (QStringList{"¥8.5", "千克"}));
    EXPECT_EQ(screen.table->card(0)->findChild<QLabel*>(QStringLiteral("freshTotal"))->text(), QStringLiteral("¥17"));
}

TEST_F(FreshTableTest, StepperAndGiftLines)
{
    GoodsDetailDto gift = freshLine("赠品", 1);
    gift.gift = true;
    gift.promotionGift = true;
    gift.promotionId = QStringLiteral("P9");
    bill.outDetail = {freshLine("苹果", 1), gift};
    FreshScreen screen(bill);
    QString askedPromotion;
    screen.table->setOnPromotionGiftEdit([&](const QString& id) { askedPromotion = id; });

    // A gift: red text, no stepper, and the edit icon asks for its promotion's gifts.
    QWidget* giftCard = screen.table->card(1);
    EXPECT_EQ(giftCard->findChild<kit::ZeltoCountStepper*>(), nullptr);
    EXPECT_NE(giftCard->findChild<QLabel*>(QStringLiteral("quantityText")), nullptr);
    QTest::mouseClick(giftCard->findChild<QPushButton*>(QStringLiteral("giftEdit")), Qt::LeftButton);
    EXPECT_EQ(askedPromotion, QStringLiteral("P9"));

    // "-" at 1 removes the line.
    QTest::mouseClick(screen.table->card(0)->findChild<kit::ZeltoCountStepper*>()->subButton(), Qt::LeftButton);
    FreshScreen::settle();
    ASSERT_EQ(bill.outDetail.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].pFullName, QStringLiteral("赠品"));
    // Exactly one report, from removing the line: the click on the gift's edit icon earlier asked
    // for the promotion but changed nothing on the bill.
    EXPECT_EQ(screen.changes, std::vector<bool>{true});
}

TEST_F(FreshTableTest, DetailResultMarksAChangedRetailPriceAndKeepsOtherMemos)
{
    bill.outDetail = {freshLine("苹果", 1), freshLine("香蕉", 1)};
    bill.outDetail[0].memo = QStringLiteral("称重");
    sale::BillEditSaleFreshTableRules rules(bill);
    std::vector<bool> reports;
    rules.changed = [&](bool focus) { reports.push_back(focus); };

    struct Case {
        std::size_t index;
        bool retailChanged;
        const char* memo;
    };
    // The first line already has a memo and must keep it when the retail price is untouched; the
    // second has none and gets the mark for a price changed by hand.
    const Case cases[] = {{0, false, "称重"}, {1, true, "手动修改零售价"}};
    for (const Case& c : cases) {
        // Works on a copy, as the detail page would hand one back, so the bill changes only
        // through applyFreshDetailResult.
        GoodsDetailDto edited = bill.outDetail[c.index];
        edited.unitQty = 3;
        const bool offer = rules.applyFreshDetailResult(c.index, edited, bill.outDetail, c.retailChanged);
        EXPECT_EQ(offer, c.retailChanged);
        EXPECT_EQ(bill.outDetail[c.index].memo, QString::fromUtf8(c.memo));
        EXPECT_EQ(bill.outDetail[c.index].unitQty, Decimal(3));
    }
    // A quantity of 0 from the detail removes the line.
    GoodsDetailDto none = bill.outDetail[0];
    none.unitQty = 0;
    rules.applyFreshDetailResult(0, none, bill.outDetail, false);
    ASSERT_EQ(bill.outDetail.size(), 1u);
    // Two edits and one removal, each reported once.
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(FreshTableTest, TappedCardOpensTheDetailAndAChangedRetailPriceAsksForThePriceBook)
{
    bill.outDetail = {freshLine("苹果", 1)};
    FreshScreen screen(bill);
    // Clicks near the card's corner, away from the controls on it that handle clicks themselves.
    QTest::mouseClick(screen.table->card(0), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    auto* page = screen.window.findChild<goods::PtypeDetailPage*>(QStringLiteral("ptypeDetailPage"));
    ASSERT_TRUE(page);
    // The line came in at 10, so 12 counts as a changed retail price.
    page->rules().applyRetailPrice(QStringLiteral("12"));
    page->confirmClicked();
    FreshScreen::settle();
    // Memo and report are checked before the question is answered: the new price is on the line
    // whatever the reply.
    EXPECT_EQ(bill.outDetail[0].memo, QStringLiteral("手动修改零售价"));
    EXPECT_EQ(screen.changes, std::vector<bool>{true});
    // The question is open over the table; "取消" keeps the new price on the line.
    auto asked = [] {
        // Searches all widgets of the application by their text, so it does not matter which
        // window or parent the question belongs to.
        for (QWidget* w : QApplication::allWidgets())
            if (w->property("plainText").toString() == sale::BillEditSaleTableRules::priceBookQuestion)
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(asked, 2000));
}
