// A scanner's code typed into the boards and boxes that open over the normal
// sale screen, against the simulator, with keys as the keyboard sends them:
// 总额优惠, 整单折扣, 修改零售价 of the line detail, the detail's 售价 and the
// whole-bill remark. Each refuses the code with the till's word, keeps what
// the cashier typed, is not confirmed by the code's Enter and still takes the
// cashier's next key; the bill the simulator books is what was typed.
#include "BookedBill.h"
#include "KeysAtPace.h"
#include "SaleScreensFixture.h"

#include "checkout/AmountDialog.h"
#include "checkout/RemarkDialog.h"
#include "goods/PtypeDetailPage.h"
#include "goods/PtypeTextField.h"
#include "kit/hotkeys/ScanDetector.h"
#include "kit/hotkeys/ScannedCode.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillEditSaleTableRules.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <functional>

using core::Decimal;
using testsupport::KeysAtPace;

namespace {

// The retail price board as the till installs it for the line detail.
QCoro::Task<std::optional<QString>> askBoardRetailPrice(QWidget* from, QString start, int places)
{
    checkout::InputBoardPage::Options o;
    o.title = QStringLiteral("修改零售价");
    o.initialText = std::move(start);
    o.max = Decimal(1000000);
    o.decimalPlaces = places;
    auto* board = new checkout::InputBoardPage(std::move(o));
    const QVariant typed = co_await board->show(from);
    if (!typed.isValid())
        co_return std::nullopt;
    co_return typed.toString();
}

} // namespace

class CodesInBoardsTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                     {"shopsalesalesettingbillDiscount", true},
                                                                     {"shopsalesalesettingeditOrderPreferential", true},
                                                                     {"shopsalesalesettingeditDetailPrice", true},
                                                                     {"shopsalesalesettingeditRetailPrice", true},
                                                                     {"recordsheetSaleBillmodifyPrice", true}})));
        stockLemonadeAndShirt();
        goods::PtypeDetailPage::setRetailPriceInput(&askBoardRetailPrice);
    }
    void TearDown() override
    {
        goods::PtypeDetailPage::setRetailPriceInput({});
        SaleScreensFixture::TearDown();
    }

    // The shirt on the bill, scanned where the scanner types.
    void ringUpShirt()
    {
        ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kShirt, kShirtId));
        ASSERT_EQ(page->business().goodsBillDto.currencyBillTotal, QStringLiteral("59"));
    }
    QWidget* top() const { return window->navigator()->top(); }
    // The keys held while they could still be a code have reached their field
    // (at the latest a scanner's key gap after the last).
    static bool handedOver()
    {
        return waitUntil([] { return kit::ScanDetector::heldKeys() == 0; }, 2000);
    }
    // The line detail of the first row, once shown.
    goods::PtypeDetailPage* openDetail()
    {
        QWidget* row = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (row = normal->billTable()->table()->row(0)) != nullptr; }));
        if (!row)
            return nullptr;
        tap(row, QPoint(5, 5));
        goods::PtypeDetailPage* detail = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (detail = qobject_cast<goods::PtypeDetailPage*>(top())) != nullptr; }));
        return detail;
    }
    checkout::InputBoardPage* boardShown()
    {
        checkout::InputBoardPage* board = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (board = qobject_cast<checkout::InputBoardPage*>(top())) != nullptr; }));
        return board;
    }
    // Cash for the whole bill: the bill the simulator booked.
    testsupport::BookedBill payAll()
    {
        return payInCash(page->business().goodsBillDto.currencyBillTotal.toUtf8().constData());
    }
};

// What the cashier types, a code in the middle, the cashier's next key, the
// confirmation: each board over the screen.
TEST_F(CodesInBoardsTest, ACodeInABoardIsRefusedAndWhatWasTypedStays)
{
    struct Case {
        const char* name;
        // Opens the board over the screen; the field the keys go to.
        std::function<QLineEdit*()> open;
        const char* before; // typed before the code
        const char* after;  // typed after it
        // Confirms what was typed (the board, then whatever it lies on).
        std::function<void()> confirm;
        const char* total; // the bill booked
        const char* tips;
    };
    const auto confirmBoard = [this] {
        auto* board = qobject_cast<checkout::InputBoardPage*>(top());
        ASSERT_NE(board, nullptr);
        tap(board->confirmButton());
    };
    const auto confirmDetail = [this] {
        goods::PtypeDetailPage* detail = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (detail = qobject_cast<goods::PtypeDetailPage*>(top())) != nullptr; }));
        tap(detail->confirmButton());
    };
    const Case cases[] = {
        {"总额优惠",
         [this]() -> QLineEdit* {
             tap(normal->manualPreferentialButton());
             auto* board = boardShown();
             return board ? board->field() : nullptr;
         },
         "1", "2", confirmBoard, "47", ""},
        {"整单折扣",
         [this]() -> QLineEdit* {
             tap(normal->billDiscountButton());
             auto* board = boardShown();
             return board ? board->field() : nullptr;
         },
         "8", ".5", confirmBoard, "50.15", ""},
        {"修改零售价",
         [this]() -> QLineEdit* {
             goods::PtypeDetailPage* detail = openDetail();
             if (!detail)
                 return nullptr;
             tap(detail->findChild<QWidget*>(QStringLiteral("retailPriceEdit")), QPoint(5, 5));
             auto* board = boardShown();
             return board ? board->field() : nullptr;
         },
         "4", "5",
         [this, confirmBoard, confirmDetail] {
             confirmBoard();
             confirmDetail();
             // A changed retail price asks whether the shop's price book takes
             // it too; 取消 keeps the price on the line only.
             QAbstractButton* no = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 QWidget* question = top();
                 if (!question || question == page)
                     return false;
                 const auto labels = question->findChildren<QLabel*>();
                 const bool asks = std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
                     return l->text().contains(sale::BillEditSaleTableRules::priceBookQuestion);
                 });
                 const auto buttons = question->findChildren<QAbstractButton*>();
                 for (QAbstractButton* b : buttons)
                     if (asks && b->text() == QStringLiteral("取消"))
                         no = b;
                 return no != nullptr;
             })) << "the price book question was not asked";
             tap(no);
         },
         "45", ""},
        {"售价 of the line detail",
         [this]() -> QLineEdit* {
             goods::PtypeDetailPage* detail = openDetail();
             if (!detail)
                 return nullptr;
             QLineEdit* price = detail->priceField();
             tap(price);
             return price;
         },
         "5", "0", confirmDetail, "50", ""},
        {"整单备注",
         [this]() -> QLineEdit* {
             normal->hotkeys().onHotkeyCall(settings::HotkeyType::orderMemo);
             checkout::AddTipsPage* remark = nullptr;
             EXPECT_TRUE(waitUntil([&] { return (remark = qobject_cast<checkout::AddTipsPage*>(top())) != nullptr; }));
             return remark ? remark->field() : nullptr;
         },
         "ab", "c",
         [this] {
             auto* remark = qobject_cast<checkout::AddTipsPage*>(top());
             ASSERT_NE(remark, nullptr);
             tap(remark->confirmButton());
         },
         "59", "abc"},
    };
    ASSERT_NO_FATAL_FAILURE(openNormal());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ringUpShirt());
        QLineEdit* field = c.open();
        ASSERT_NE(field, nullptr);
        const QPointer<QWidget> board = top();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; })) << "the field has no keyboard";
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        KeysAtPace keys(window.get());
        keys.type(QString::fromUtf8(c.before), KeysAtPace::kPersonGapMs, true);
        ASSERT_TRUE(handedOver());
        ASSERT_EQ(field->text(), QString::fromUtf8(c.before));

        keys.scan(kSprite);
        EXPECT_TRUE(toastShown(kit::kCodeRefused));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.before)) << "the code changed what was typed";
        QApplication::processEvents();
        EXPECT_EQ(top(), board.data()) << "the code's Enter confirmed the board";
        EXPECT_EQ(page->business().goodsBillDto.currencyBillTotal, QStringLiteral("59")) << "the bill behind changed";
        EXPECT_EQ(lines().size(), 1u) << "the code's goods went on the bill";

        // The cashier's own keys go on where they left off.
        keys.type(QString::fromUtf8(c.after), KeysAtPace::kPersonGapMs, true);
        const QString typed = QString::fromUtf8(c.before) + QString::fromUtf8(c.after);
        ASSERT_TRUE(handedOver());
        EXPECT_EQ(field->text(), typed);
        ASSERT_NO_FATAL_FAILURE(c.confirm());
        ASSERT_TRUE(waitUntil([&] { return top() == page; }, 5000)) << "the board did not close on 确定";
        EXPECT_EQ(page->business().goodsBillDto.tips, QString::fromUtf8(c.tips));

        const testsupport::BookedBill booked = payAll();
        EXPECT_EQ(booked.total, Decimal::parseOr0(QString::fromUtf8(c.total)));
        EXPECT_EQ(booked.paid(), booked.total);
        EXPECT_EQ(booked.quantityOf(kShirtId), Decimal(1));
        EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(0));
    }
}
