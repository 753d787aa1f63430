// A tap on another row's "+" right after a digit typed into a quantity, on
// the normal sale screen against the simulator: the digit is still held
// back (it could be the start of a scanner's code) when the finger lands.
// The digit goes onto its line and the tap steps its own row; the simulator
// books both.
#include "BookedBill.h"
#include "KeysAtPace.h"
#include "SaleScreensFixture.h"

#include "kit/hotkeys/ScanDetector.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillEditSaleTableRules.h"

#include <QLabel>
#include <QWindow>

using core::Decimal;
using testsupport::KeysAtPace;

namespace {

const QString kTapShirt = QStringLiteral("6900000000059"); // 纯棉T恤, 59.00
const QString kTapShirtId = QStringLiteral("500005");
const QString kTapSpriteId = QStringLiteral("500002");

} // namespace

class TapAfterDigitTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        stockLemonadeAndShirt();
    }
    // The row of the table that shows the line of `ptypeId`, found by the
    // name the row shows for that line (its full name and its properties).
    QWidget* rowOf(const QString& ptypeId)
    {
        sale::BillEditSaleTableRules& rules = normal->billTable()->rules();
        QString name;
        const sale::SaleLines& shown = rules.dataSource();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].ptypeId == ptypeId && !shown[i].comboRow)
                name = rules.displayName(i);
        if (name.isEmpty())
            return nullptr;
        sale::BaseTableWidget* table = normal->billTable()->table();
        for (int i = 0; i < table->rowCount(); ++i) {
            QWidget* row = table->row(i);
            auto* label = row ? row->findChild<QLabel*>(QStringLiteral("goodsName")) : nullptr;
            if (label && label->text() == name)
                return row;
        }
        return nullptr;
    }
};

TEST_F(TapAfterDigitTest, ATapRightAfterADigitStepsItsRow)
{
    ASSERT_NO_FATAL_FAILURE(openNormal());
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kTapSpriteId));
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kTapShirt, kTapShirtId));

    QWidget* spriteRow = rowOf(kTapSpriteId);
    ASSERT_NE(spriteRow, nullptr);
    auto* quantity = spriteRow->findChild<QLineEdit*>(QStringLiteral("stepperField"));
    ASSERT_NE(quantity, nullptr);
    tap(quantity);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == quantity; }));
    QTest::keyClick(quantity, Qt::Key_A, Qt::ControlModifier);
    KeysAtPace(window.get()).type(QStringLiteral("4"), KeysAtPace::kPersonGapMs, true);
    // The finger lands while the digit could still begin a code.
    ASSERT_GT(kit::ScanDetector::heldKeys(), 0);

    QWidget* shirtRow = rowOf(kTapShirtId);
    ASSERT_NE(shirtRow, nullptr);
    QWidget* plus = shirtRow->findChild<QWidget*>(QStringLiteral("stepperAdd"));
    ASSERT_NE(plus, nullptr);
    // A finger on the glass, as the window system sends it: the press, the
    // till's queued work while the finger rests, the release.
    QWindow* glass = window->windowHandle();
    const QPoint at = plus->mapTo(window.get(), plus->rect().center());
    QTest::mousePress(glass, Qt::LeftButton, {}, at);
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    QTest::mouseRelease(glass, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([] { return kit::ScanDetector::heldKeys() == 0; }, 2000));
    testsupport::waitUntil([&] { return quantityOf(kTapShirtId) == Decimal(2); }, 2000);
    EXPECT_EQ(quantityOf(kTapShirtId), Decimal(2)) << "the tap on + was lost";
    // The digit's edit ends when the cashier goes on: it is on its line.
    normal->endEdit();
    EXPECT_EQ(quantityOf(kTapSpriteId), Decimal(4)) << "the digit was lost";

    const size_t before = sent("submitGoodsBill");
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    testsupport::payCash(dialog, "130");
    ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") > before && lines().empty(); })) << "not saved";
    const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
    EXPECT_EQ(booked.quantityOf(kTapSpriteId), Decimal(4));
    EXPECT_EQ(booked.quantityOf(kTapShirtId), Decimal(2));
    EXPECT_EQ(booked.total, Decimal(130));
    EXPECT_EQ(booked.paid(), Decimal(130));
}
