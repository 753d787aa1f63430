#include "checkout/PaymentPanel.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using checkout::AtypeInfoBean;
using checkout::PaymentEditChange;
using checkout::PaymentLines;
using checkout::PaymentPanel;
using checkout::PaymentPanelConfig;
using checkout::PaymentPanelInputs;
using core::Decimal;

namespace {

AtypeInfoBean payway(const char* id, int type, const char* name)
{
    settings::StorePayway way;
    way.id = way.paywayId = way.atypeId = QString::fromUtf8(id);
    way.paywayName = QString::fromUtf8(name);
    way.paywayType = type;
    return AtypeInfoBean(way, Decimal(0));
}

enum ScreenLine { CashWay, BankWay, AggWay, VipWay };

// An owner on screen: it keeps the lines, takes each change over and
// rebuilds the panel with them, as the checkout does.
struct Owner {
    testsupport::TempDataHome home;
    QWidget window;
    PaymentPanel* panel = nullptr;
    std::vector<PaymentEditChange> changes;
    int submits = 0;
    int remarks = 0;
    PaymentPanelInputs inputs;

    explicit Owner(PaymentPanelInputs start)
    {
        inputs = std::move(start);
        inputs.onChange = [this](const PaymentEditChange& change) {
            changes.push_back(change);
            inputs.paymentList = change.paymentList;
            inputs.isCombiPay = change.isCombiPay;
            panel->update(inputs);
        };
        inputs.onSubmit = [this] { ++submits; };
        inputs.onTips = [this] { ++remarks; };
        auto* column = new QVBoxLayout(&window);
        panel = new PaymentPanel(inputs, &window, PaymentPanelConfig{2, Decimal(99999999)});
        column->addWidget(panel);
        window.resize(900, 900);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        QApplication::processEvents();
    }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void press(const char* key) { click(panel->keypad()->key(QString::fromUtf8(key))); }
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QStringList toasts() const
    {
        QStringList texts;
        for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
            texts << toast->spec().message;
        return texts;
    }
};

PaymentPanelInputs saleOf(const char* due, PaymentLines lines)
{
    PaymentPanelInputs inputs;
    inputs.payTotal = Decimal::parseOr0(due);
    inputs.paymentList = std::move(lines);
    inputs.pettyCash = Decimal::parseOr0("2.5");
    return inputs;
}

PaymentLines screenWays()
{
    return {payway("cash", 0, "现金"), payway("bank", 1, "银行卡"), payway("agg", 2, "聚合支付"),
            payway("vip", 3, "储值")};
}

} // namespace

TEST(PaymentPanelTest, KeypadTypesIntoTheChosenLineThatHoldsTheFocus)
{
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    Owner owner(saleOf("100", lines));
    owner.settle();
    ASSERT_EQ(owner.panel->focusedLine(), std::optional<int>(CashWay));
    auto* field = owner.panel->amountField(CashWay);
    EXPECT_EQ(field->text(), QString("0"));
    EXPECT_EQ(owner.panel->rowNote(CashWay)->text(), QString("找 ¥ 2.5"));

    owner.press("50");
    EXPECT_EQ(field->text(), QString("50"));
    owner.click(owner.panel->keypad()->deleteKey());
    owner.click(owner.panel->keypad()->deleteKey());
    EXPECT_EQ(field->text(), QString());
    owner.press("1");
    owner.press("50");
    EXPECT_EQ(field->text(), QString("150"));
    ASSERT_FALSE(owner.changes.empty());
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].total, Decimal(150));
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].realTotal, Decimal(150));

    // A hardware keyboard types into the same field.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, ".5");
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].total, Decimal::parseOr0("15.5"));

    owner.press("确定");
    owner.press("备注");
    EXPECT_EQ(owner.submits, 1);
    EXPECT_EQ(owner.remarks, 1);
}

TEST(PaymentPanelTest, TappingAWayInSinglePaymentMovesTheWholeAmount)
{
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    Owner owner(saleOf("100", lines));
    owner.settle();
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    EXPECT_EQ(owner.panel->amountField(CashWay), nullptr);
    auto* bank = owner.panel->amountField(BankWay);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->text(), QString("100"));
    EXPECT_TRUE(bank->isReadOnly());
    EXPECT_EQ(owner.panel->focusedLine(), std::nullopt);
    EXPECT_TRUE(owner.panel->wayButton(BankWay)->property("chosen").toBool());
    EXPECT_FALSE(owner.panel->wayButton(CashWay)->property("chosen").toBool());

    owner.press("5"); // no field focused: nothing changes
    EXPECT_EQ(bank->text(), QString("100"));
}

TEST(PaymentPanelTest, StoredValueRowShowsWhatTheBalanceCovers)
{
    auto inputs = saleOf("100", screenWays());
    inputs.storeTotal = 30;
    Owner owner(std::move(inputs));
    owner.click(owner.panel->wayButton(VipWay));
    owner.settle();
    auto* field = owner.panel->amountField(VipWay);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString("30"));
    EXPECT_EQ(owner.panel->rowNote(VipWay)->text(), QString("余额: ¥ 0"));
    EXPECT_EQ(owner.changes.back().paymentList[VipWay].total, Decimal(100));
}

TEST(PaymentPanelTest, CombinedPaymentCutsATypedAmountToWhatIsLeft)
{
    auto inputs = saleOf("100", screenWays());
    inputs.isCombiPay = true;
    inputs.paymentList[AggWay].isSelected = true;
    inputs.paymentList[AggWay].isEditable = true;
    inputs.paymentList[AggWay].total = inputs.paymentList[AggWay].realTotal = 30;
    Owner owner(std::move(inputs));
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    ASSERT_EQ(owner.panel->focusedLine(), std::optional<int>(BankWay));
    owner.press("200");
    EXPECT_EQ(owner.panel->amountField(BankWay)->text(), QString("70"));
    EXPECT_EQ(owner.changes.back().paymentList[BankWay].total, Decimal(70));
}

TEST(PaymentPanelTest, SwitchingCombinedPaymentOffRefocusesTheChosenWay)
{
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    Owner owner(saleOf("100", lines));
    ASSERT_NE(owner.panel->combiSwitch(), nullptr);
    owner.click(owner.panel->combiSwitch());
    EXPECT_TRUE(owner.changes.back().isCombiPay);
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    owner.click(owner.panel->combiSwitch());
    owner.settle();
    EXPECT_FALSE(owner.changes.back().isCombiPay);
    EXPECT_FALSE(owner.panel->combiSwitch()->value());
    EXPECT_EQ(owner.panel->amountField(BankWay), nullptr);
    EXPECT_EQ(owner.panel->amountField(CashWay)->text(), QString("100"));
    EXPECT_EQ(owner.panel->focusedLine(), std::optional<int>(CashWay));
}

TEST(PaymentPanelTest, RefundRowsShowNoChangeAndWarnOfAggregatedRefunds)
{
    auto inputs = saleOf("100", screenWays());
    inputs.billType = model::BillType::SaleBackBill;
    inputs.isCombi = false;
    inputs.isCombiPay = true;
    for (int i : {CashWay, AggWay, VipWay})
        inputs.paymentList[i].isSelected = true;
    Owner owner(std::move(inputs));
    EXPECT_EQ(owner.panel->combiSwitch(), nullptr);
    EXPECT_TRUE(owner.panel->rowNote(CashWay)->text().isEmpty());
    EXPECT_FALSE(owner.panel->refundHint(CashWay)->isVisibleTo(&owner.window));
    EXPECT_TRUE(owner.panel->refundHint(AggWay)->isVisibleTo(&owner.window));
    EXPECT_EQ(owner.panel->refundHint(AggWay)->text(), QString("聚合支付退款时，退款金额将自动退回到原支付账户中"));

    owner.click(owner.panel->wayButton(VipWay));
    EXPECT_TRUE(owner.changes.empty());
    EXPECT_TRUE(owner.panel->rules().lines()[VipWay].isSelected);
}

TEST(PaymentPanelTest, EmptyPanelAsksForAWayOnConfirm)
{
    Owner owner(saleOf("10", {}));
    EXPECT_EQ(owner.panel->wayButton(0), nullptr);
    owner.press("确定");
    EXPECT_EQ(owner.submits, 0);
    EXPECT_EQ(owner.toasts(), QStringList{"请选择支付方式"});
}

TEST(PaymentPanelTest, SalesmanRowShowsTheChoiceAndReportsIt)
{
    auto inputs = saleOf("10", screenWays());
    inputs.showEtypeView = true;
    Owner owner(std::move(inputs));
    ASSERT_NE(owner.panel->etypeBox(), nullptr);
    EXPECT_TRUE(owner.panel->etypeBox()->findChild<QLabel*>()->text() == QString("选择业务员"));
    settings::StoreEtype etype;
    etype.etypeId = "e9";
    etype.etypeName = "李四";
    owner.panel->chooseEtype(etype);
    EXPECT_EQ(owner.changes.back().etype.etypeId, QString("e9"));
    EXPECT_EQ(owner.panel->etypeBox()->findChild<QLabel*>()->text(), QString("李四"));
}
