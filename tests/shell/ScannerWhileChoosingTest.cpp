// A keyboard-wedge scanner goes on typing while a choice is open over a sale
// screen: its codes are never lost, and the screen takes the keyboard back
// when the choice closes.

#include "TillWiring.h"

#include "goods/GoodsAndComboSelectListPage.h"
#include "goods/PtypeSelector.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleNormalPage.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tillwiring;

namespace {

const QString kScannedSprite = QStringLiteral("6900000000028"); // 雪碧 500ml
const QString kScannedShirt = QStringLiteral("6900000000059");  // 纯棉T恤
const QString kColaOfTwoUnits = QStringLiteral("P001");         // 可乐 500ml: its bottle and its case

class ScannerWhileChoosingTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        grant({{"recordsheetSaleBillcreate", true}, {"recordsheetSaleChangeBillcreate", true}});
    }

    // Where the keyboard is now, as a scanner finds it.
    QWidget* keyboard() const { return QApplication::focusWidget() ? QApplication::focusWidget() : window.get(); }

    // A code of two units opens the picker; two more codes are scanned while
    // it is open; the picker closes without a choice. The two codes become
    // lines, in order, once it has closed.
    void scanWhileThePickerIsOpen(QLineEdit* scanField, const std::function<const std::vector<model::GoodsDetailDto>&()>& lines)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == scanField; }));
        typeCode(scanField, kColaOfTwoUnits);
        auto* picker = waitFor<goods::PtypeSelector>();
        ASSERT_NE(picker, nullptr) << toasts().join(u'|').toStdString();
        settle();
        ASSERT_NE(keyboard(), scanField) << "the picker left the keyboard in the scan field";
        typeCode(keyboard(), kScannedSprite);
        typeCode(keyboard(), kScannedShirt);
        settle();
        EXPECT_TRUE(lines().empty()) << "a code went past the open picker";
        picker->closeDialog();
        ASSERT_TRUE(waitUntil([&] { return lines().size() == 2u; })) << toasts().join(u'|').toStdString();
        EXPECT_EQ(lines()[0].ptypeId, QStringLiteral("500002")) << "雪碧 first";
        EXPECT_EQ(lines()[1].ptypeId, QStringLiteral("500005")) << "纯棉T恤 second";
        EXPECT_FALSE(sounds.contains(devices::NotifyVoicePlugin::kFailureClip)) << sounds.join(' ').toStdString();
    }
};

} // namespace

TEST_F(ScannerWhileChoosingTest, CodesScannedWhileTheUnitPickerIsOpenFollowIt)
{
    {
        SCOPED_TRACE("the sale screen");
        shell::HomeFrame* frame = openHome(shell::HomeFrame::kNormalKind);
        auto* page = qobject_cast<sale::BillEditSaleNormalPage*>(frame->body());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->started(); }));
        scanWhileThePickerIsOpen(page->scanField(), [page]() -> const auto& { return page->business().goodsBillDto.outDetail; });
    }
    {
        SCOPED_TRACE("the exchange screen");
        model::OrderBillItem sold;
        sold.vchcode = QStringLiteral("870002");
        sold.vchtype = "SaleBill";
        sold.businessType = QStringLiteral("SaleNormal");
        sold.otypeId = QStringLiteral("300001");
        auto* page = new sale::BillEditSaleChangePage(sold);
        window->navigator()->push(page).then([](const QVariant&) {});
        ASSERT_TRUE(waitUntil([&] { return !page->business().goodsBillDto.inDetail.empty(); }));
        scanWhileThePickerIsOpen(page->scanField(), [page]() -> const auto& { return page->business().goodsBillDto.outDetail; });
    }
}

TEST_F(ScannerWhileChoosingTest, TheExchangeScreenTakesTheKeyboardBackWhenADialogOverItCloses)
{
    openHome();
    model::OrderBillItem sold;
    sold.vchcode = QStringLiteral("870002");
    sold.vchtype = "SaleBill";
    sold.businessType = QStringLiteral("SaleNormal");
    sold.otypeId = QStringLiteral("300001");
    auto* page = new sale::BillEditSaleChangePage(sold);
    window->navigator()->push(page).then([](const QVariant&) {});
    ASSERT_TRUE(waitUntil([&] { return !page->business().goodsBillDto.inDetail.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));

    tap(page->selectGoodsButton());
    auto* list = waitFor<goods::GoodsAndComboSelectListPage>();
    ASSERT_NE(list, nullptr);
    settle();
    window->navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? (QApplication::focusWidget()->metaObject()->className() + (" " + QApplication::focusWidget()->objectName()).toStdString()) : std::string("nothing"));
    typeCode(keyboard(), kScannedSprite);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }))
        << toasts().join(u'|').toStdString();
}
