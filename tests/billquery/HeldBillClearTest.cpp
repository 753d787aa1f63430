// "清空" after a held bill was taken back, on the normal sale screen with the
// real held-bill list, checkout and simulator: the next sale is a bill of its
// own, and the held bill stays on the back end as it was.
#include "SaleScreenFixture.h"

#include "backendsim/Store.h"
#include "billquery/BillQueryPage.h"

#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace held_clear_test {

const QString kSprite = QStringLiteral("6900000000028"); // 雪碧, 3.00
const QString kShirt = QStringLiteral("6900000000059");  // 纯棉T恤, 59.00

// The held-bill list of "取单" is the bill query's own.
class HeldBillClearTest : public SaleScreenTest {
protected:
    void SetUp() override
    {
        SaleScreenTest::SetUp();
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                    {"recordsheetSaleBillview", true},
                                                                    {"shopsalesalesettinggetGraft", true}})));
        heldOpener = std::make_unique<billquery::BillQueryHeldOpener>(page);
        page->setHeldBillOpener(heldOpener.get());
    }
    void TearDown() override
    {
        SaleScreenTest::TearDown();
        heldOpener.reset();
    }

    QString billCode() { return page->business().goodsBillDto.vchcode.value_or(QString()); }

    // The sale's bills on the back end: code → pay state and goods.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> savedBills()
    {
        std::map<std::string, std::pair<std::string, std::vector<std::string>>> out;
        sim().withStore([&](backendsim::Store& s) {
            for (const core::Json& b : s.query("SELECT vchcode, pay_state FROM sim_bill WHERE deleted = 0", {})) {
                auto& entry = out[b["vchcode"].get<std::string>()];
                entry.first = b["pay_state"].get<std::string>();
                for (const core::Json& d : s.query("SELECT ptype_id FROM sim_bill_detail WHERE vchcode = ? ORDER BY "
                                                   "row_no",
                                                   {b["vchcode"]}))
                    entry.second.push_back(d["ptype_id"].get<std::string>());
            }
        });
        return out;
    }

    std::unique_ptr<billquery::BillQueryHeldOpener> heldOpener;
};

TEST_F(HeldBillClearTest, ClearingATakenBackHeldBillMakesTheNextSaleABillOfItsOwn)
{
    const auto before = savedBills();

    // A sprite held ("挂单").
    scan(kSprite);
    tapOnce(page->draftButton());
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "the bill was not held";
    const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(saves.size(), 1u);
    const std::string heldCode = saves[0].json()["goodsBill"]["vchcode"].get<std::string>();

    // Taken back ("取单") from the held-bill list.
    tapOnce(page->draftButton());
    billquery::BillQueryPage* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = qobject_cast<billquery::BillQueryPage*>(window->navigator()->top());
        return list && !list->list()->isLoading() && !list->detail().isLoading();
    }));
    const auto& rows = list->rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const auto& r) { return r.vchcode == QString::fromStdString(heldCode); });
    ASSERT_NE(row, rows.end());
    list->list()->tapRow(int(row - rows.begin()));
    ASSERT_TRUE(waitUntil([&] {
        return !list->detail().isLoading() && list->detail().shownVchcode() == QString::fromStdString(heldCode);
    }));
    // The rows drawn before the tap go with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto takeBack = list->list()->findChildren<QPushButton*>(QStringLiteral("takeBack"));
    ASSERT_EQ(takeBack.size(), 1);
    tapOnce(takeBack.front());
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page && lines().size() == 1; }));
    EXPECT_EQ(billCode(), QString::fromStdString(heldCode));

    // Cleared, and a T-shirt sold for cash.
    tapOnce(page->findChild<QWidget*>(QStringLiteral("clearButton")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }));
    scan(kShirt);
    tapOnce(page->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    payCash(dialog, "59");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "the cash sale did not close";

    // Two bills with two codes: the held sprite untouched, the paid T-shirt.
    const auto sales = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(sales.size(), 2u);
    const std::string saleCode = sales[1].json()["goodsBill"]["vchcode"].get<std::string>();
    EXPECT_NE(saleCode, heldCode);
    auto after = savedBills();
    for (const auto& [code, _] : before)
        after.erase(code);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[heldCode].first, "UnPay");
    EXPECT_EQ(after[heldCode].second, std::vector<std::string>{"500002"});
    EXPECT_EQ(after[saleCode].first, "Paied");
    EXPECT_EQ(after[saleCode].second, std::vector<std::string>{"500005"});
}

} // namespace held_clear_test
