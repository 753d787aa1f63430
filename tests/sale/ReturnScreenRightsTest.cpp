// What the return and exchange screens show for the rights of the employee:
// the return's goods area needs the return right, the exchange's the
// exchange right, and both bottom areas (so any submit) need the right to
// make sale bills.
#include "SimFixture.h"

#include "kit/theme/ZeltoScreenUtil.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The screens load the sold bill as soon as they are built: against the
// simulator, as the logged-in demo employee.
class ReturnScreenRightsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
    }
    static bool showsText(const QWidget* page, const QString& text)
    {
        for (const QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == text)
                return true;
        return false;
    }
};

} // namespace

TEST_F(ReturnScreenRightsTest, GoodsAndBottomAreasFollowTheRights)
{
    const QString backRefusal = QStringLiteral("此账号没有退货单权限");
    const QString changeRefusal = QStringLiteral("此账号没有换货单权限");
    struct Case {
        const char* what;
        core::Json rights;
        bool backTable;  // the return's goods area is its table
        bool submitting; // both screens have their bottom with the total button
        bool changeTables = true; // the exchange's goods area is its two tables
    } cases[] = {
        {"both rights", {{"recordsheetSaleBackBillcreate", true}, {"recordsheetSaleBillcreate", true}}, true, true},
        {"no sale right", {{"recordsheetSaleBackBillcreate", true}, {"recordsheetSaleBillcreate", false}}, true, false},
        {"sale right missing", {{"recordsheetSaleBackBillcreate", true}}, true, false},
        {"no return right", {{"recordsheetSaleBackBillcreate", false}, {"recordsheetSaleBillcreate", true}}, false, true},
        {"nothing granted", core::Json::object(), false, false},
        {"no exchange right",
         {{"recordsheetSaleBackBillcreate", true}, {"recordsheetSaleBillcreate", true}, {"recordsheetSaleChangeBillcreate", false}},
         true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::Json rights = c.rights;
        if (!rights.contains("recordsheetSaleChangeBillcreate"))
            rights["recordsheetSaleChangeBillcreate"] = true; // the exchange's goods area
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(rights)));
        model::OrderBillItem row;
        row.vchcode = QStringLiteral("870002");

        const auto back = std::make_unique<sale::BillEditSaleBackPage>(row);
        EXPECT_EQ(back->billTable() != nullptr, c.backTable);
        EXPECT_EQ(showsText(back.get(), backRefusal), !c.backTable);
        EXPECT_EQ(back->totalButton() != nullptr, c.submitting);
        EXPECT_EQ(back->memberPanel() != nullptr, c.submitting);

        const auto change = std::make_unique<sale::BillEditSaleChangePage>(row);
        EXPECT_EQ(change->inTable() != nullptr, c.changeTables);
        EXPECT_EQ(change->outTable() != nullptr, c.changeTables);
        EXPECT_EQ(showsText(change.get(), changeRefusal), !c.changeTables);
        EXPECT_EQ(change->totalButton() != nullptr, c.submitting);
        EXPECT_EQ(change->memberPanel() != nullptr, c.submitting);
        // The new goods are chosen whatever the sale right.
        EXPECT_EQ(change->selectGoodsButton() != nullptr, c.changeTables);
    }
}
