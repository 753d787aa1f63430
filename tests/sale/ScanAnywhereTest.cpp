// A keyboard-wedge scanner's code on the real sale screens against the
// simulator, wherever the keyboard is when it comes: in a line's quantity
// field just typed into, on nothing at all, in the checkout's cash field; and
// a person typing a quantity as fast as a person types. The keys go to the
// window with their times on the keyboard's clock, as a keyboard or a scanner
// sends them; what counts is what the simulator booked.
#include "BookedBill.h"
#include "KeysAtPace.h"
#include "SaleScreensFixture.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoTextField.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BaseTableWidget.h"

#include <QLabel>
#include <QPointer>

using core::Decimal;
using testsupport::KeysAtPace;

class ScanAnywhereTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(weighWithoutScale());
        stockLemonadeAndShirt();
    }

    // A scanner's code where no field holds the keyboard. The screen takes
    // the code into its scan field as the last key comes, and looks it up
    // from there; a code that went nowhere is told at once, not after the
    // look-up's wait.
    static void scanWhereTheKeyboardIs(QWidget* window, QLineEdit* scanField, const QString& code)
    {
        QWidget* before = QApplication::focusWidget();
        KeysAtPace(window).scan(code);
        ASSERT_EQ(QApplication::focusWidget(), scanField)
            << "the scanner's code did not reach the scan field; the keyboard was in "
            << (before ? before->metaObject()->className() : "nothing") << " and is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
    // The quantity field of the first line, on either screen.
    QLineEdit* quantityField()
    {
        QWidget* row = fresh ? fresh->billTable()->card(0)
                             : (normal->billTable()->table()->rowCount() > 0 ? normal->billTable()->table()->row(0) : nullptr);
        return row ? row->findChild<QLineEdit*>(QStringLiteral("stepperField")) : nullptr;
    }
    // A finger on the quantity, all of it selected, and `keys` as a person
    // types them (the till's own timers run between the keys).
    void typeQuantity(const QString& keys)
    {
        ASSERT_TRUE(waitUntil([&] { return quantityField() != nullptr; }));
        QLineEdit* field = quantityField();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        KeysAtPace(window.get()).type(keys, KeysAtPace::kPersonGapMs, true);
    }
    // The head of the bill `vchcode` as the simulator keeps it.
    core::Json bookedHead(const std::string& vchcode)
    {
        core::Json heads;
        sim().withStore([&](backendsim::Store& s) { heads = s.query("SELECT head FROM sim_bill WHERE vchcode = ?", {vchcode}); });
        return heads.empty() ? core::Json() : core::Json::parse(heads[0]["head"].get<std::string>());
    }

    // The sprite scanned, 5 typed on it, and the shirt's code scanned
    // before the edit ended.
    void quantityThenScan()
    {
        ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kSpriteId));
        ASSERT_NO_FATAL_FAILURE(typeQuantity(QStringLiteral("5")));
        // The cashier takes up the scanner: the code comes well within the
        // pause that would end the edit.
        QTest::qWait(300);
        ASSERT_EQ(QApplication::focusWidget(), quantityField()) << "the quantity field let go before the scan";
        KeysAtPace(window.get()).scan(kShirt);
        // The edit ended as the code's last key came: the line holds what was
        // typed, not the code typed on as more digits of its quantity.
        ASSERT_EQ(quantityOf(kSpriteId), Decimal(5)) << "the scanner's code went into the quantity";

        ASSERT_TRUE(waitUntil([&] { return quantityOf(kShirtId) == Decimal(1); })) << "the scanned goods never came";
        EXPECT_EQ(quantityOf(kSpriteId), Decimal(5));
        EXPECT_FALSE(toastsShown().contains(QStringLiteral("已达最大值!")));
        EXPECT_EQ(page->business().sumPosTotal, QStringLiteral("74"));

        const testsupport::BookedBill booked = payInCash("100");
        EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(5));
        EXPECT_EQ(booked.quantityOf(kShirtId), Decimal(1));
        EXPECT_EQ(booked.total, Decimal(74));
        EXPECT_EQ(booked.paid(), Decimal(74));
    }

    std::unique_ptr<sale::CheckoutDialogOpener> exchangeCheckout;
};

// A quantity typed on a line, and a scanner's code before the edit ended: the
// quantity stays on its line, the code's goods go on the bill, and the
// simulator books both.
TEST_F(ScanAnywhereTest, AScanAfterATypedQuantityOnTheNormalScreen)
{
    ASSERT_NO_FATAL_FAILURE(openNormal());
    ASSERT_NO_FATAL_FAILURE(quantityThenScan());
}

TEST_F(ScanAnywhereTest, AScanAfterATypedQuantityOnTheWeighedScreen)
{
    ASSERT_NO_FATAL_FAILURE(openFresh());
    ASSERT_NO_FATAL_FAILURE(quantityThenScan());
}

// The exchange screen: a quantity typed on a goods going out, then a scan.
TEST_F(ScanAnywhereTest, AScanAfterATypedQuantityOnTheExchangeScreen)
{
    ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                 {"recordsheetSaleBillview", true},
                                                                 {"recordsheetSaleBackBillcreate", true},
                                                                 {"recordsheetSaleChangeBillcreate", true}})));
    ASSERT_NO_FATAL_FAILURE(openNormal());
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kShirt, kShirtId));
    const testsupport::BookedBill sold = payInCash("100");
    ASSERT_FALSE(sold.vchcode.empty());

    model::OrderBillItem row;
    row.vchcode = QString::fromStdString(sold.vchcode);
    row.vchtype = "SaleBill";
    row.businessType = QStringLiteral("SaleNormal");
    row.otypeId = QStringLiteral("300001");
    auto* change = new sale::BillEditSaleChangePage(row);
    exchangeCheckout = std::make_unique<sale::CheckoutDialogOpener>(change, nullptr, sale::CheckoutServices::fromTill());
    change->setCheckoutOpener(exchangeCheckout.get());
    window->navigator()->push(change).then([](const QVariant&) {});
    const QPointer<sale::BillEditSaleChangePage> screen = change;
    auto& out = change->business().goodsBillDto.outDetail;
    const auto outOf = [&](const QString& ptypeId) {
        Decimal q;
        for (const auto& l : out)
            if (l.ptypeId == ptypeId)
                q += l.unitQty;
        return q;
    };
    ASSERT_TRUE(waitUntil([&] { return change->business().goodsBillDto.inDetail.size() == 1u; }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }));
    KeysAtPace(window.get()).scan(kSprite);
    ASSERT_TRUE(waitUntil([&] { return outOf(kSpriteId) == Decimal(1); }));

    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sale::BaseTableWidget* table = change->outTable()->table();
        field = table->rowCount() > 0 ? table->row(0)->findChild<QLineEdit*>(QStringLiteral("stepperField")) : nullptr;
        return field != nullptr;
    }));
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    KeysAtPace(window.get()).type(QStringLiteral("3"), KeysAtPace::kPersonGapMs, true);
    QTest::qWait(300);
    KeysAtPace(window.get()).scan(kShirt);
    ASSERT_EQ(outOf(kSpriteId), Decimal(3)) << "the scanner's code went into the quantity";

    ASSERT_TRUE(waitUntil([&] { return outOf(kShirtId) == Decimal(1); })) << "the scanned goods never came";
    EXPECT_EQ(outOf(kSpriteId), Decimal(3));
    EXPECT_FALSE(toastsShown().contains(QStringLiteral("已达最大值!")));

    tap(change->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rules().payTotal, Decimal(9));
    testsupport::payCash(dialog, "9");
    ASSERT_TRUE(waitUntil([&] { return screen.isNull() || !screen->isVisible(); })) << "the exchange was not saved";
    const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
    ASSERT_NE(booked.vchcode, sold.vchcode);
    EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(3));
    EXPECT_EQ(booked.quantityOf(kShirtId), Decimal(1));
    EXPECT_EQ(booked.returnedOf(kShirtId), Decimal(1));
    EXPECT_EQ(booked.total, Decimal(9));
    EXPECT_EQ(booked.paid(), Decimal(9));
}

// A person typing a quantity and Enter at a fast person's pace types a
// quantity: four digits that at a scanner's pace would be a code.
TEST_F(ScanAnywhereTest, APersonTypingAQuantityFastTypesAQuantity)
{
    ASSERT_NO_FATAL_FAILURE(openNormal());
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kSpriteId));
    ASSERT_NO_FATAL_FAILURE(typeQuantity(QStringLiteral("1000")));
    KeysAtPace(window.get()).enter(KeysAtPace::kPersonGapMs, true);

    ASSERT_TRUE(waitUntil([&] { return quantityOf(kSpriteId) == Decimal(1000); })) << "the quantity was not taken";
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(toastsShown().contains(QStringLiteral("未找到对应商品条码")));

    const testsupport::BookedBill booked = payInCash("3000");
    EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(1000));
    EXPECT_EQ(booked.total, Decimal(3000));
}

// The weighed screen with no field focused: the scan goes on the bill.
TEST_F(ScanAnywhereTest, TheWeighedScreenTakesAScanWithNoFieldFocused)
{
    ASSERT_NO_FATAL_FAILURE(openFresh());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == scanField(); }));
    scanField()->clearFocus();
    ASSERT_EQ(window->focusWidget(), nullptr);
    ASSERT_NO_FATAL_FAILURE(scanWhereTheKeyboardIs(window.get(), scanField(), kSprite));

    ASSERT_TRUE(waitUntil([&] { return quantityOf(kSpriteId) == Decimal(1); })) << "the scan was lost";
    const testsupport::BookedBill booked = payInCash("10");
    EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(1));
    EXPECT_EQ(booked.total, Decimal(3));
}

// A scanner's code in the checkout's cash field is refused: the field keeps
// the cash typed, the change follows it, and the bill is booked as it was
// with the change the cashier gave.
TEST_F(ScanAnywhereTest, AScanIntoTheCashFieldIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(openNormal());
    ASSERT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kSpriteId));
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->wayButton(0)); // 现金
    kit::ZeltoTextField* cash = dialog->panel()->amountField(0);
    ASSERT_NE(cash, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == cash; }));
    QTest::keyClick(cash, Qt::Key_A, Qt::ControlModifier);
    KeysAtPace keys(window.get());
    keys.type(QStringLiteral("10"), KeysAtPace::kPersonGapMs, true);
    ASSERT_TRUE(waitUntil([&] { return cash->text() == QStringLiteral("10"); }));

    QTest::qWait(300);
    keys.scan(kShirt);
    EXPECT_TRUE(toastShown(checkout::PaymentPanel::kScanRefused));
    EXPECT_EQ(cash->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog->panel()->rowNote(0)->text(), QStringLiteral("找 ¥ 7"));
    EXPECT_EQ(dialog->rules().inputTotal, Decimal(10));
    EXPECT_FALSE(toastsShown().contains(QStringLiteral("已达最大值!")));
    EXPECT_EQ(quantityOf(kShirtId), Decimal(0));

    const size_t before = sent("submitGoodsBill");
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") > before && lines().empty(); })) << "not saved";
    const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
    EXPECT_EQ(booked.total, Decimal(3));
    EXPECT_EQ(booked.quantityOf(kShirtId), Decimal(0));
    EXPECT_EQ(booked.paid(), Decimal(3));
    EXPECT_EQ(bookedHead(booked.vchcode)["pettyCash"], "7");
}

// Combined payment with cash, a bank card and the aggregated way: a tap on a
// row's name puts the keys into that row; keypad keys with no field that
// takes them focused go to the cash amount.
class CombinedPaymentTapTest : public ScanAnywhereTest {
protected:
    void SetUp() override
    {
        ScanAnywhereTest::SetUp();
        testsupport::saveDemoStore({testsupport::demoPayway("W1", "P1", 0, "现金"),
                                    testsupport::demoPayway("W3", "P3", 1, "银行卡"),
                                    testsupport::demoPayway("W2", "P2", 2, "聚合支付")});
    }
    enum Way { Cash = 0, Bank = 1, Aggregated = 2 };

    checkout::CheckoutDialog* openCombined()
    {
        EXPECT_NO_FATAL_FAILURE(openNormal());
        EXPECT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kSpriteId));
        EXPECT_NO_FATAL_FAILURE(scanIntoScanField(kSprite, kSpriteId));
        tap(normal->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(dialog->rules().paymentList[Aggregated].isSelected);
        tap(dialog->panel()->combiSwitch());
        EXPECT_TRUE(dialog->rules().isCombiPay);
        return dialog;
    }
    static QLabel* caption(checkout::CheckoutDialog* dialog, int line)
    {
        kit::ZeltoTextField* field = dialog->panel()->amountField(line);
        return field ? field->parentWidget()->findChild<QLabel*>(QStringLiteral("amountCaption")) : nullptr;
    }
    void key(checkout::CheckoutDialog* dialog, const char* text)
    {
        tap(dialog->panel()->keypad()->key(QString::fromUtf8(text)));
    }
    // The payments the simulator booked for the last bill: way type -> amount.
    std::map<long long, Decimal> bookedPayments()
    {
        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        core::Json rows;
        sim().withStore([&](backendsim::Store& s) {
            rows = s.query("SELECT payway_type, amount FROM sim_bill_payment WHERE vchcode = ?", {booked.vchcode});
        });
        std::map<long long, Decimal> out;
        for (const auto& r : rows) {
            const auto& type = r["payway_type"];
            const long long t = type.is_number() ? type.get<long long>() : std::stoll(type.get<std::string>());
            out[t] += Decimal::parseOr0(QString::fromStdString(r["amount"].get<std::string>()));
        }
        return out;
    }
    void confirmAndWait(checkout::CheckoutDialog* dialog)
    {
        const size_t before = sent("submitGoodsBill");
        key(dialog, "确定");
        ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") > before && lines().empty(); })) << "not saved";
    }
};

TEST_F(CombinedPaymentTapTest, ATapOnTheNameOfTheCashLineTypesIntoIt)
{
    checkout::CheckoutDialog* dialog = openCombined();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->wayButton(Cash));
    tap(dialog->panel()->wayButton(Bank)); // the bank card's amount takes the keyboard
    // Not used: while chosen it would hold what the others leave, and the
    // bank card could take nothing.
    tap(dialog->panel()->wayButton(Aggregated));
    ASSERT_NE(caption(dialog, Cash), nullptr);
    tap(caption(dialog, Cash));
    key(dialog, "2");
    ASSERT_NE(caption(dialog, Bank), nullptr);
    // The keypad's keys take no focus: the press on "2" left the keyboard
    // with the cash line until this tap on the bank card's name.
    tap(caption(dialog, Bank));
    key(dialog, "4");
    EXPECT_EQ(dialog->panel()->amountField(Cash)->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog->panel()->amountField(Bank)->text(), QStringLiteral("4"));

    ASSERT_NO_FATAL_FAILURE(confirmAndWait(dialog));
    EXPECT_EQ(bookedPayments(), (std::map<long long, Decimal>{{0, Decimal(2)}, {1, Decimal(4)}}));
}

TEST_F(CombinedPaymentTapTest, TheKeypadFirstTypesIntoTheCashLine)
{
    checkout::CheckoutDialog* dialog = openCombined();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->wayButton(Cash));
    tap(dialog->panel()->wayButton(Aggregated)); // unchosen: no amount field holds the keyboard
    ASSERT_FALSE(dialog->panel()->focusedLine().has_value());
    key(dialog, "6");
    EXPECT_EQ(dialog->panel()->amountField(Cash)->text(), QStringLiteral("6"));

    ASSERT_NO_FATAL_FAILURE(confirmAndWait(dialog));
    EXPECT_EQ(bookedPayments(), (std::map<long long, Decimal>{{0, Decimal(6)}}));
}
