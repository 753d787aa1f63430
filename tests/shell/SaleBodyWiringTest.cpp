// What the home frame's body factories give each sale screen, as the running
// till wires them (installAppScreens, no opener of the test's own): "取单"
// lists the held bills in the bill query and "收银" opens the checkout, on
// the normal and the weighed-goods screen alike.
#include "TillWiring.h"

#include "billquery/BillQueryPage.h"
#include "checkout/CheckoutDialog.h"
#include "goods/PtypeModel.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using tillwiring::waitUntil;

class SaleBodyWiringTest : public tillwiring::TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        grant({{"recordsheetSaleBillcreate", true},
               {"recordsheetSaleBillview", true},
               {"shopsalesalesettingsaveGraft", true},
               {"shopsalesalesettinggetGraft", true}});
        // No scale at hand: weighed goods come onto the bill as found.
        settings::SettingDto s = settings::SpTool::getSetting();
        s.openFreshWight = false;
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(s)));
    }

    bool checkoutOpen() const
    {
        for (auto* d : window->findChildren<checkout::CheckoutDialog*>())
            if (window->navigator()->contains(d))
                return true;
        return false;
    }
    void backTo(QWidget* page)
    {
        while (top() != page && window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
    }
};

// One sale screen: how goods come onto its bill, and its "收银" and "取单".
struct SaleScreen {
    const char* name;
    long long kind;
    std::function<void(sale::SaleBusinessPage*)> addGoods;
    std::function<QWidget*(sale::SaleBusinessPage*)> pay;
    std::function<QWidget*(sale::SaleBusinessPage*)> retrieve;
};

} // namespace

TEST_F(SaleBodyWiringTest, EverySaleScreenReachesTheCheckoutAndTheHeldBills)
{
    const SaleScreen screens[] = {
        {"normal", shell::HomeFrame::kNormalKind,
         [](sale::SaleBusinessPage* p) {
             auto* normal = qobject_cast<sale::BillEditSaleNormalPage*>(p);
             ASSERT_NE(normal, nullptr);
             typeCode(normal->scanField(), QStringLiteral("6900000000028")); // 雪碧 500ml
         },
         [](sale::SaleBusinessPage* p) -> QWidget* { return qobject_cast<sale::BillEditSaleNormalPage*>(p)->totalButton(); },
         [](sale::SaleBusinessPage* p) -> QWidget* { return qobject_cast<sale::BillEditSaleNormalPage*>(p)->draftButton(); }},
        {"weighed", shell::HomeFrame::kWeighedKind,
         [](sale::SaleBusinessPage* p) {
             auto* fresh = qobject_cast<sale::BillEditSaleFreshPage*>(p);
             ASSERT_NE(fresh, nullptr);
             model::BillPtypeRequest r;
             r.otypeId = QStringLiteral("300001");
             r.ktypeId = QStringLiteral("600001");
             r.filterValue = QStringLiteral("散装苹果");
             auto found = testsupport::waitFor(goods::PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, r));
             ASSERT_TRUE(found && !found.value().empty());
             fresh->onGoodsSelected(found.value().front()).then([] {});
         },
         [](sale::SaleBusinessPage* p) { return p->findChild<QWidget*>(QStringLiteral("payBox")); },
         [](sale::SaleBusinessPage* p) -> QWidget* {
             return qobject_cast<sale::BillEditSaleFreshPage*>(p)->button(QStringLiteral("取单"));
         }},
    };
    for (const SaleScreen& screen : screens) {
        SCOPED_TRACE(screen.name);
        shell::HomeFrame* frame = openHome(screen.kind);
        auto* page = qobject_cast<sale::SaleBusinessPage*>(frame->body());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->started(); }));

        // "取单" on an empty bill: the held bills of the bill query.
        tap(screen.retrieve(page));
        EXPECT_TRUE(waitUntil([&] { return qobject_cast<billquery::BillQueryPage*>(top()) != nullptr; }))
            << "no held-bill list; " << toasts().join(u'|').toStdString();
        backTo(frame);

        // "收银" with goods on the bill: the checkout.
        auto& lines = page->business().goodsBillDto.outDetail;
        if (auto* normal = qobject_cast<sale::BillEditSaleNormalPage*>(page)) {
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
        }
        screen.addGoods(page);
        ASSERT_TRUE(waitUntil([&] { return lines.size() == 1; }));
        tap(screen.pay(page));
        EXPECT_TRUE(waitUntil([&] { return checkoutOpen(); })) << "no checkout; " << toasts().join(u'|').toStdString();
        backTo(frame);
        window->navigator()->pop();
        settle();
    }
}
