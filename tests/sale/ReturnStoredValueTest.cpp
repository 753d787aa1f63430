// Taking back a member's sale paid partly from his stored value, on the real
// screens against the simulator. 王芳 (950001, 13800000001: principal 500,
// gift 50) buys two T-shirts on the normal sale screen and pays 50 of them
// from her stored value, the rest in cash (combined payment): the 50 are
// 45.45 paid in and 4.55 of gift, which the sale books as a preferential.
// The return screen then shows her, refunds the 45.45 and the 4.55 to her
// stored value and the cash in cash, and the simulator books the return
// once, its payments adding up to its total and her stored value given back
// once. The exchange of such a sale goes the same road. A sale whose member
// cannot be read stops with words that say why and what to do.
#include "SaleScreensFixture.h"

#include "BookedBill.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoTextField.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/ReturnRules.h"

#include <QLineEdit>
#include <QPointer>

using core::Decimal;
using core::Json;

namespace {

const QString kMemberShirt = QStringLiteral("6900000000059");
const QString kOutSprite = QStringLiteral("6900000000028"); // 3.00 a bottle

Decimal decimalOf(const Json& v)
{
    return Decimal::parseOr0(QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump()));
}

int lineOf(const checkout::CheckoutRules& rules, checkout::PaywayKind kind)
{
    for (int i = 0; i < static_cast<int>(rules.paymentList.size()); ++i)
        if (rules.paymentList[i].isKind(kind))
            return i;
    return -1;
}

} // namespace

class ReturnStoredValueTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        // The store's own ways, as the back end answers them for a return.
        testsupport::saveDemoStore({testsupport::demoPayway("511", "900001", 0, "现金"),
                                    testsupport::demoPayway("512", "900002", 2, "聚合支付"),
                                    testsupport::demoPayway("513", "900003", 3, "储值")});
        settings::StoreInfo store = *settings::SpTool::getStoreInfo();
        store.storedMoneyAtypeId = QStringLiteral("800003");
        store.storedMoneyAtypeName = QStringLiteral("会员储值");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        ASSERT_TRUE(run(settings::SpTool::savePermission(Json{{"recordsheetSaleBillcreate", true},
                                                              {"recordsheetSaleBillview", true},
                                                              {"recordsheetSaleBackBillcreate", true},
                                                              {"recordsheetSaleChangeBillcreate", true}})));
    }

    // The amount typed on a payment line's field as the cashier types it.
    static void typeAmount(checkout::CheckoutDialog* dialog, int line, const QString& amount)
    {
        ASSERT_GE(line, 0);
        kit::ZeltoTextField* field = dialog->panel()->amountField(line);
        ASSERT_NE(field, nullptr) << "no amount row for line " << line;
        QLineEdit* edit = field->findChild<QLineEdit*>();
        QWidget* typed = edit ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(field);
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed, amount);
        QApplication::processEvents();
    }

    // Two T-shirts sold to 王芳: 50 from her stored value, the rest in cash.
    // The sale's code; its total is kept in `saleTotal`.
    std::string sellWithStoredValue()
    {
        openNormal();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
            const Decimal before = lines().empty() ? Decimal(0) : lines()[0].unitQty;
            QTest::keyClicks(normal->scanField(), kMemberShirt);
            QTest::keyClick(normal->scanField(), Qt::Key_Return);
            EXPECT_TRUE(waitUntil([&] { return !lines().empty() && lines()[0].unitQty > before; }));
        }
        tap(normal->memberPanel());
        auto* search = routeShown<member::SearchVipDialog>();
        EXPECT_NE(search, nullptr) << "no member search";
        if (!search)
            return {};
        QTest::keyClicks(search->phoneField(), QStringLiteral("13800000001"));
        QTest::keyClick(search->phoneField(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return page->business().vip && page->business().vip->vip->id == "950001"; }));
        QApplication::processEvents();
        saleTotal = page->business().goodsBillDto.currencyBillTotalValue();
        EXPECT_GT(saleTotal, Decimal(50));

        tap(normal->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        const int stored = lineOf(dialog->rules(), checkout::PaywayKind::StoredValue);
        const int cash = lineOf(dialog->rules(), checkout::PaywayKind::Cash);
        EXPECT_TRUE(stored >= 0 && dialog->rules().paymentList[stored].isSelected) << "stored value not preselected";
        tap(dialog->panel()->combiSwitch());
        typeAmount(dialog, stored, QStringLiteral("50"));
        tap(dialog->panel()->wayButton(cash));
        typeAmount(dialog, cash, (saleTotal - Decimal(50)).toQString());
        tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
        EXPECT_TRUE(waitUntil([&] { return lines().empty() && !checkoutOpen(); }, 10000)) << "the sale was not saved";
        const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
        EXPECT_EQ(saves.size(), 1u);
        if (saves.size() != 1u)
            return {};
        const Json save = saves[0].json();
        EXPECT_EQ(save["storedValue"], "45.45");
        EXPECT_EQ(save["giveStoredValue"], "4.55");
        return save["goodsBill"]["vchcode"].get<std::string>();
    }

    // The return or exchange screen of a sold bill with the till's checkout.
    template <class Page>
    Page* openOn(const std::string& vchcode)
    {
        model::OrderBillItem row;
        row.vchcode = QString::fromStdString(vchcode);
        row.vchtype = "SaleBill";
        row.businessType = QStringLiteral("SaleNormal");
        row.otypeId = QStringLiteral("300001");
        auto* opened = new Page(row);
        openers.push_back(std::make_unique<sale::CheckoutDialogOpener>(opened, &opened->submitUi()));
        opened->setCheckoutOpener(openers.back().get());
        window->navigator()->push(opened).then([](const QVariant&) {});
        QApplication::processEvents();
        return opened;
    }

    // The member the screen shows (its panel), "" for none.
    static QString memberShown(sale::ReturnScreenFrame* screen)
    {
        auto* panel = qobject_cast<member::VipPanel*>(screen->memberPanel());
        return panel && panel->view().hasMember ? panel->view().name : QString();
    }

    // What the simulator kept of the member and stored value of each bill of
    // this kind.
    Json memberRows(const char* vchtype)
    {
        Json rows;
        sim().withStore([&](backendsim::Store& s) {
            rows = s.query("SELECT vchcode, vip_id, principal, gift FROM sim_bill_vip WHERE vchtype = ? ORDER BY rowid",
                           {std::string(vchtype)});
        });
        return rows;
    }
    std::string onlyBillOf(const char* vchtype)
    {
        Json rows;
        sim().withStore([&](backendsim::Store& s) {
            rows = s.query("SELECT vchcode FROM sim_bill WHERE vchtype = ? AND deleted = 0", {std::string(vchtype)});
        });
        EXPECT_EQ(rows.size(), 1u) << vchtype;
        return rows.size() == 1u ? rows[0]["vchcode"].get<std::string>() : std::string();
    }
    // What goes back to the member's stored value: the principal and the
    // gift.
    struct GiveBack {
        Decimal principal;
        Decimal gift;
    };
    static GiveBack wholeSale() { return {Decimal::parseOr0(QStringLiteral("45.45")), Decimal::parseOr0(QStringLiteral("4.55"))}; }

    // The refund's checkout: the stored-value line gives back the principal
    // and the gift, the cash line the rest of what the screen refunds.
    void expectRefundOffered(checkout::CheckoutDialog* dialog, const Decimal& refund, const GiveBack& back)
    {
        const auto& rules = dialog->rules();
        EXPECT_TRUE(rules.isBack);
        const int stored = lineOf(rules, checkout::PaywayKind::StoredValue);
        const int cash = lineOf(rules, checkout::PaywayKind::Cash);
        ASSERT_GE(stored, 0) << "no stored-value line";
        ASSERT_GE(cash, 0) << "no cash line";
        EXPECT_TRUE(rules.paymentList[stored].isSelected);
        EXPECT_EQ(rules.paymentList[stored].total, back.principal);
        EXPECT_EQ(rules.paymentList[stored].realTotal, back.principal + back.gift);
        EXPECT_TRUE(rules.paymentList[cash].isSelected);
        EXPECT_EQ(rules.paymentList[cash].realTotal, refund - back.principal - back.gift);
        EXPECT_EQ(rules.payTotal, refund);
        EXPECT_EQ(rules.inputTotal, refund);
    }
    // The bill the simulator booked: its total, payments adding up to it,
    // the principal of them from the stored value; the member's stored value
    // given back once, principal and gift.
    void expectBookedWithStoredValueBack(const char* vchtype, const Decimal& total, const GiveBack& back)
    {
        const std::string code = onlyBillOf(vchtype);
        ASSERT_FALSE(code.empty());
        const testsupport::BookedBill booked = testsupport::bookedBill(sim(), code);
        EXPECT_EQ(booked.total.abs(), total);
        EXPECT_EQ(booked.paid(), booked.total);
        Json payments;
        sim().withStore([&](backendsim::Store& s) {
            payments = s.query("SELECT payway_type, amount FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {code});
        });
        Decimal stored;
        for (const Json& p : payments)
            if (p["payway_type"] == 3)
                stored += decimalOf(p["amount"]).abs();
        EXPECT_EQ(stored, back.principal);
        const Json given = memberRows(vchtype);
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0]["vchcode"], code);
        EXPECT_EQ(given[0]["vip_id"], "950001");
        EXPECT_EQ(decimalOf(given[0]["principal"]), back.principal);
        EXPECT_EQ(decimalOf(given[0]["gift"]), back.gift);
    }

    // Whether the words of a sale whose member cannot be read are on screen.
    bool wordsOpen()
    {
        for (auto* d : window->findChildren<kit::CustomDialog*>())
            if (d->isVisible() && d->titleLabel()
                && d->titleLabel()->property("plainText") == sale::kStoredValueBackTitle)
                return true;
        return false;
    }

    Decimal saleTotal;
    // The screens' checkouts; they outlive the screens (the fixture ends
    // the window first).
    std::vector<std::unique_ptr<sale::CheckoutDialogOpener>> openers;
};

TEST_F(ReturnStoredValueTest, TheReturnGivesTheStoredValueBackToTheMemberAndTheCashInCash)
{
    const std::string sold = sellWithStoredValue();
    ASSERT_FALSE(sold.empty());
    const Decimal booked = saleTotal - Decimal::parseOr0(QStringLiteral("4.55"));
    ASSERT_EQ(memberRows("SaleBill").size(), 1u);

    QPointer<sale::BillEditSaleBackPage> back = openOn<sale::BillEditSaleBackPage>(sold);
    ASSERT_TRUE(waitUntil([&] { return !back->business().goodsBillDto.inDetail.empty() && back->business().vip; }))
        << "the sale's member was not found";
    EXPECT_EQ(memberShown(back), QStringLiteral("王芳"));
    EXPECT_FALSE(back->memberProblem().has_value());
    EXPECT_EQ(back->sourcePaymentTexts(),
              (QStringList{QStringLiteral("现金:") + (saleTotal - Decimal(50)).toQString(), QStringLiteral("储值:50")}));
    EXPECT_EQ(back->summaryLabel()->text(), QStringLiteral("共计2件，退款金额¥") + saleTotal.toQString() + " ");

    tap(back->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(expectRefundOffered(dialog, saleTotal, wholeSale()));
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return back.isNull() || !back->isVisible(); }, 10000)) << "the return page stayed open";

    EXPECT_EQ(sent("submitGoodsBill"), 2u); // the sale and its return, once each
    const Json save = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").back().json();
    EXPECT_EQ(save["storedValue"], "45.45");
    EXPECT_EQ(save["giveStoredValue"], "4.55");
    EXPECT_EQ(save["goodsBill"]["vipCardId"], "950001");
    ASSERT_EQ(save["VipAsserts"]["assertsBillDetailDtoList"].size(), 2u);
    EXPECT_EQ(save["VipAsserts"]["assertsBillDetailDtoList"][0]["qty"], "45.45");
    EXPECT_EQ(save["VipAsserts"]["assertsBillDetailDtoList"][1]["qty"], "-4.55");
    ASSERT_NO_FATAL_FAILURE(expectBookedWithStoredValueBack("SaleBackBill", booked, wholeSale()));
}

// An exchange needs goods going out: both T-shirts come back (118, of which
// the sale took 50 from the stored value: 45.45 paid in, 4.55 gift) and a
// sprite of 3 goes out, so the store refunds 115. The member's share of it
// is 115 × 50 / 118 = 48.73, 48.73 × 45.45 / 50 = 44.30 of it paid in and
// 4.43 gift; the 0.12 of gift she does not get back stays on the sprite
// (booked at 2.88). So the exchange books -110.57 (2.88 - 113.45), paid
// back 44.30 to her stored value and 66.27 in cash.
TEST_F(ReturnStoredValueTest, TheExchangeRefundGoesTheSameRoad)
{
    const std::string sold = sellWithStoredValue();
    ASSERT_FALSE(sold.empty());
    ASSERT_EQ(saleTotal, Decimal(118));

    QPointer<sale::BillEditSaleChangePage> change = openOn<sale::BillEditSaleChangePage>(sold);
    auto& bill = change->business().goodsBillDto;
    ASSERT_TRUE(waitUntil([&] { return !bill.inDetail.empty() && change->business().vip; }))
        << "the sale's member was not found";
    EXPECT_EQ(memberShown(change), QStringLiteral("王芳"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == change->scanField(); }));
    QTest::keyClicks(change->scanField(), kOutSprite);
    QTest::keyClick(change->scanField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return bill.outDetail.size() == 1u; })) << "the sprite did not go out";
    EXPECT_EQ(change->totalTitle(), QStringLiteral("退款"));
    EXPECT_EQ(change->totalAmount(), QStringLiteral("¥115"));

    tap(change->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr) << toastsShown().join(QStringLiteral(" / ")).toStdString();
    const GiveBack back{Decimal::parseOr0(QStringLiteral("44.3")), Decimal::parseOr0(QStringLiteral("4.43"))};
    ASSERT_NO_FATAL_FAILURE(expectRefundOffered(dialog, Decimal(115), back));
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return change.isNull() || !change->isVisible(); }, 10000))
        << "the exchange page stayed open: " << toastsShown().join(QStringLiteral(" / ")).toStdString();

    EXPECT_EQ(sent("submitGoodsBill"), 2u); // the sale and the exchange, once each
    const Json save = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").back().json();
    EXPECT_EQ(save["storedValue"], "44.3");
    EXPECT_EQ(save["goodsBill"]["vipCardId"], "950001");
    ASSERT_EQ(save["VipAsserts"]["assertsBillDetailDtoList"].size(), 2u);
    EXPECT_EQ(save["VipAsserts"]["assertsBillDetailDtoList"][0]["qty"], "44.3");
    EXPECT_EQ(save["VipAsserts"]["assertsBillDetailDtoList"][1]["qty"], "-4.43");
    ASSERT_NO_FATAL_FAILURE(
        expectBookedWithStoredValueBack("SaleChangeBill", Decimal::parseOr0(QStringLiteral("110.57")), back));
}

// The sale's member cannot be read: the cashier is told why and what to do
// when the return opens and at every "退款", and nothing is refunded.
TEST_F(ReturnStoredValueTest, AMemberThatCannotBeReadIsToldInWords)
{
    const std::string sold = sellWithStoredValue();
    ASSERT_FALSE(sold.empty());
    struct Case {
        const char* name;
        std::string breakIt; // what changed on the back end since the sale
        std::string mendIt;
        QString words;
    };
    const Case cases[] = {
        {"the answer names no member", "UPDATE sim_bill_vip SET vchcode = 'x' || vchcode WHERE vchcode = '" + sold + "'",
         "UPDATE sim_bill_vip SET vchcode = substr(vchcode, 2) WHERE vchcode = 'x" + sold + "'",
         QStringLiteral("但后台没有返回原单的会员")},
        {"nobody has the sale's phone any more", "UPDATE sim_bill_vip SET phone = '13899999999' WHERE vchcode = '" + sold + "'",
         "UPDATE sim_bill_vip SET phone = '13800000001' WHERE vchcode = '" + sold + "'",
         QStringLiteral("但没有找到原单会员（手机号13899999999）")},
        {"the phone is another member's now",
         "UPDATE sim_bill SET head = json_set(head, '$.vipCardId', '950002') WHERE vchcode = '" + sold + "'",
         "UPDATE sim_bill SET head = json_set(head, '$.vipCardId', '950001') WHERE vchcode = '" + sold + "'",
         QStringLiteral("但手机号13800000001现在的会员不是原单会员")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().exec(c.breakIt);
        QPointer<sale::BillEditSaleBackPage> back = openOn<sale::BillEditSaleBackPage>(sold);
        const QString told = dialogShown(sale::kStoredValueBackTitle, 10000);
        EXPECT_TRUE(told.contains(c.words)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("本单暂不能退换"))) << told.toStdString();
        tap(buttonShown(QStringLiteral("确定")));
        ASSERT_TRUE(waitUntil([&] { return !wordsOpen(); }));
        ASSERT_FALSE(back.isNull());
        EXPECT_TRUE(memberShown(back).isEmpty());

        // "退款": the same words, and no checkout.
        const size_t askedWays = sim().requestsTo("/sale/shopsale/store/getPaymentListByOtypeIdMap").size();
        tap(back->totalButton());
        EXPECT_TRUE(dialogShown(sale::kStoredValueBackTitle, 10000).contains(c.words));
        EXPECT_FALSE(checkoutOpen());
        tap(buttonShown(QStringLiteral("确定")));
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/store/getPaymentListByOtypeIdMap").size(), askedWays);
        window->navigator()->pop();
        ASSERT_TRUE(waitUntil([&] { return back.isNull() || !back->isVisible(); }));
        sim().exec(c.mendIt);
    }
    EXPECT_EQ(sent("submitGoodsBill"), 1u); // the sale alone
}
