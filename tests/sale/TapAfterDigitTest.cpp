// A tap on another row's "+" while a quantity typed into a line is still
// being held, on the normal and the weighed sale screen against the
// simulator: right after the digit (the digit itself still held back, it
// could be the start of a scanner's code) and a moment later (the digit in
// the field, the quantity held until the cashier goes on). The press takes
// the keyboard from the quantity and ends its edit; the redraw that follows
// must not take the pressed "+" away before the finger lifts. The digit goes
// onto its line and the tap steps its own row; the simulator books both.
#include "BookedBill.h"
#include "KeysAtPace.h"
#include "SaleScreensFixture.h"

#include "kit/hotkeys/ScanDetector.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillEditSaleTableRules.h"

#include <QLabel>
#include <QWindow>

using core::Decimal;
using testsupport::KeysAtPace;

namespace {

struct TapCase {
    const char* name;
    bool weighed;
    // The tap lands while the digit is held back by the scanner watch (an
    // instant after it), or once it is in the field.
    bool digitHeld;
};

const TapCase kTapCases[] = {
    {"NormalRightAfterTheDigit", false, true},
    {"NormalAMomentAfterTheDigit", false, false},
    {"WeighedRightAfterTheDigit", true, true},
    {"WeighedAMomentAfterTheDigit", true, false},
};

} // namespace

class TapAfterDigitTest : public SaleScreensFixture, public ::testing::WithParamInterface<TapCase> {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(weighWithoutScale());
        stockLemonadeAndShirt();
    }
    // The row (the card on the weighed screen) that shows the line of
    // `ptypeId`: found by the line, never by its place.
    QWidget* rowOf(const QString& ptypeId)
    {
        if (fresh) {
            sale::BillEditSaleFreshTable* table = fresh->billTable();
            const sale::SaleLines& shown = table->rules().dataSource();
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (shown[i].ptypeId == ptypeId && !shown[i].comboRow)
                    return table->card(int(i));
            return nullptr;
        }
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
    void endEdit()
    {
        if (fresh)
            fresh->billTable()->endEdit();
        else
            normal->endEdit();
    }
};

TEST_P(TapAfterDigitTest, TheTapStepsItsRowAndTheDigitStaysOnItsLine)
{
    if (GetParam().weighed)
        ASSERT_NO_FATAL_FAILURE(openFresh());
    else
        ASSERT_NO_FATAL_FAILURE(openNormal());
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kSpriteId));
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kShirt, kShirtId));

    QWidget* spriteRow = rowOf(kSpriteId);
    ASSERT_NE(spriteRow, nullptr);
    auto* quantity = spriteRow->findChild<QLineEdit*>(QStringLiteral("stepperField"));
    ASSERT_NE(quantity, nullptr);
    tap(quantity);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == quantity; }));
    QTest::keyClick(quantity, Qt::Key_A, Qt::ControlModifier);
    KeysAtPace(window.get()).type(QStringLiteral("4"), KeysAtPace::kPersonGapMs, true);
    if (GetParam().digitHeld) {
        // The finger lands while the digit could still begin a code.
        ASSERT_GT(kit::ScanDetector::heldKeys(), 0);
    } else {
        ASSERT_TRUE(waitUntil([] { return kit::ScanDetector::heldKeys() == 0; }, 2000));
        ASSERT_EQ(quantity->text(), QStringLiteral("4"));
        ASSERT_EQ(quantityOf(kSpriteId), Decimal(1)) << "the typed quantity went on before the cashier went on";
    }

    QWidget* shirtRow = rowOf(kShirtId);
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
    // The tap's work is done by its release, the digit's edit ended by the press.
    QApplication::processEvents();
    EXPECT_EQ(quantityOf(kShirtId), Decimal(2)) << "the tap on + was lost";
    endEdit();
    EXPECT_EQ(quantityOf(kSpriteId), Decimal(4)) << "the digit was lost";

    const testsupport::BookedBill booked = payInCash("130");
    EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(4));
    EXPECT_EQ(booked.quantityOf(kShirtId), Decimal(2));
    EXPECT_EQ(booked.total, Decimal(130));
    EXPECT_EQ(booked.paid(), Decimal(130));
}

INSTANTIATE_TEST_SUITE_P(Screens, TapAfterDigitTest, ::testing::ValuesIn(kTapCases),
                         [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });
