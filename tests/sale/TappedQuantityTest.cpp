// A tap in the middle of a line's quantity on the real sale screen, then
// keys, against the simulator: the tap selects the quantity, so the digits
// typed replace it, and the quantity the pause (the till's own timer) or
// Enter applies is the number typed. What the simulator books after a cash
// payment is what the screen showed: 25 sprites, the second at half price,
// are 24 + 1 for 73.5, never 214 + 1.
#include "SaleScreenFixture.h"

#include "backendsim/Store.h"
#include "pricing/promotion/PromotionList.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillEditSaleTableBase.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using core::Decimal;

namespace {

const QString kTappedSprite = QStringLiteral("6900000000028"); // 3.00; the second at half price

enum class TapEnding { enter, pause };

bool tappedGivenAway(const model::GoodsDetailDto& l) { return l.gift || (l.promotionGift && l.promotionType != 2); }

} // namespace

class TappedQuantityTest : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        auto loading = pricing::PromotionModel::getFullPromotionList(nullptr, false);
        const auto promotions = run(std::move(loading));
        ASSERT_TRUE(promotions && promotions.value());
        ASSERT_TRUE(run(pricing::PromotionListCache::savePromotionList(*promotions.value())));
        sim().withStore([](backendsim::Store& s) { s.run("UPDATE sim_stock SET qty = 100000 WHERE ptype_id IN ('500002', '500003')"); });
    }
    QLineEdit* quantityField(int row)
    {
        sale::BillEditSaleTable* table = page->billTable();
        QWidget* shown = table && row < table->table()->rowCount() ? table->table()->row(row) : nullptr;
        return shown ? shown->findChild<QLineEdit*>(QStringLiteral("stepperField")) : nullptr;
    }
    Decimal bought()
    {
        Decimal q;
        for (const auto& l : lines())
            if (!tappedGivenAway(l))
                q += l.unitQty;
        return q;
    }
    // A finger on the middle of row 0's quantity, then the keys, then the end.
    void tapAndType(const QString& keys, TapEnding ending)
    {
        // The row settled: its field drawn and not in an edit.
        ASSERT_TRUE(waitUntil([&] { return quantityField(0) && !quantityField(0)->hasFocus(); }));
        QTest::qWait(300);
        QLineEdit* field = quantityField(0);
        ASSERT_NE(field, nullptr);
        const QPointer<QLineEdit> typedInto = field;
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == typedInto.data(); }));
        QTest::keyClicks(field, keys);
        QApplication::processEvents();
        ASSERT_FALSE(typedInto.isNull());
        EXPECT_EQ(field->text(), keys) << "the field shows the number typed";
        if (ending == TapEnding::enter)
            QTest::keyClick(field, Qt::Key_Return);
    }
    // The last bill the simulator booked: the goods bought and its cash.
    std::pair<Decimal, Decimal> lastBooked()
    {
        const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
        if (saves.empty())
            return {};
        const std::string vchcode = saves.back().json()["goodsBill"]["vchcode"].get<std::string>();
        core::Json details, payments;
        sim().withStore([&](backendsim::Store& s) {
            details = s.query("SELECT line FROM sim_bill_detail WHERE vchcode = ? AND side = 'outDetail'", {vchcode});
            payments = s.query("SELECT amount FROM sim_bill_payment WHERE vchcode = ?", {vchcode});
        });
        Decimal goods, cash;
        for (const auto& d : details) {
            const auto l = model::GoodsDetailDto::fromMap(core::Json::parse(d["line"].get<std::string>()));
            if (!tappedGivenAway(l))
                goods += l.unitQty;
        }
        for (const auto& p : payments)
            cash += Decimal::parseOr0(p["amount"].get<std::string>());
        return {goods, cash};
    }
};

TEST_F(TappedQuantityTest, ATapInTheMiddleOfTheQuantityThenKeysAppliesAndBooksTheNumberTyped)
{
    struct Case {
        const char* what;
        const char* before; // a quantity typed first, by Ctrl+A and Enter; none: the 1 scanned
        const char* keys;
        TapEnding ending;
        const char* cash;
    };
    const Case cases[] = {
        {"25 over the 1, the pause applies it", nullptr, "25", TapEnding::pause, "73.5"},
        {"25 over the 1, Enter applies it", nullptr, "25", TapEnding::enter, "73.5"},
        {"25 over 214, the pause applies it", "214", "25", TapEnding::pause, "73.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(scan(kTappedSprite));
        if (c.before) {
            QLineEdit* field = quantityField(0);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromLatin1(c.before));
            QTest::keyClick(field, Qt::Key_Return);
            const Decimal before = Decimal::parseOr0(QString::fromLatin1(c.before));
            ASSERT_TRUE(waitUntil([&] { return bought() == before; }, 10000));
        }
        const QString keys = QString::fromLatin1(c.keys);
        ASSERT_NO_FATAL_FAILURE(tapAndType(keys, c.ending));
        const Decimal typed = Decimal::parseOr0(keys);
        ASSERT_TRUE(waitUntil([&] { return bought() == typed; }, 10000)) << "applied " << bought().toPlainString();
        // Past another pause: nothing typed or held changes it afterwards.
        QTest::qWait(int(sale::BillEditSaleTableBase::typingPause.count()) + 200);
        EXPECT_EQ(bought(), typed);
        ASSERT_TRUE(waitUntil([&] { return quantityField(0) && !quantityField(0)->hasFocus(); }));
        const QString shown = page->totalLabel()->text();
        EXPECT_EQ(shown, QStringLiteral("¥") + QString::fromLatin1(c.cash));

        tapOnce(page->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        payCash(dialog, "1000");
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the checkout";
        const auto [goods, cash] = lastBooked();
        EXPECT_EQ(goods, typed);
        EXPECT_EQ(cash, Decimal::parseOr0(QString::fromLatin1(c.cash)));
    }
}
