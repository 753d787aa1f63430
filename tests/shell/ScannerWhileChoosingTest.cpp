// A keyboard-wedge scanner goes on typing while a choice is open over a sale
// screen: its codes are never lost, and the screen takes the keyboard back
// when the choice closes.

#include "TillWiring.h"
#include "WindowInput.h"

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "goods/GoodsAndComboSelectListPage.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/PtypeSelector.h"
#include "goods/UnitSkuSelectDialog.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/fields/ZeltoTextField.h"
#include "login/LoginPage.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/SafeTipWidget.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tillwiring;

namespace {

const QString kScannedSprite = QStringLiteral("6900000000028"); // 雪碧 500ml
const QString kScannedShirt = QStringLiteral("6900000000059");  // 纯棉T恤
const QString kColaOfTwoUnits = QStringLiteral("P001");         // 可乐 500ml: its bottle and its case
const QString kWaterOfBatches = QStringLiteral("6900000000035"); // 矿泉水 550ml: asks for its batch
const std::string kGoodsSearch = "/sale/shopsale/bill/selectPtypeAndCombo";

class ScannerWhileChoosingTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        grant({{"recordsheetSaleBillcreate", true}, {"recordsheetSaleChangeBillcreate", true}});
    }

    // Where the keyboard is now, as a scanner finds it.
    QWidget* keyboard() const { return QApplication::focusWidget() ? QApplication::focusWidget() : window.get(); }

    sale::BillEditSaleNormalPage* openNormal()
    {
        auto* page = qobject_cast<sale::BillEditSaleNormalPage*>(openHome(shell::HomeFrame::kNormalKind)->body());
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(page && waitUntil([&] { return page->started(); }));
        return page;
    }
    // The weighed screen, its goods panel showing goods (`byGoods`) or units
    // and SKUs.
    sale::BillEditSaleFreshPage* openWeighed(bool byGoods)
    {
        settings::SettingDto setting = settings::SpTool::getSetting();
        setting.searchByPtype = byGoods;
        EXPECT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
        auto* page = qobject_cast<sale::BillEditSaleFreshPage*>(openHome(shell::HomeFrame::kWeighedKind)->body());
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The exchange screen of a demo sale over the home.
    sale::BillEditSaleChangePage* openExchange()
    {
        openHome();
        model::OrderBillItem sold;
        sold.vchcode = QStringLiteral("870002");
        sold.vchtype = "SaleBill";
        sold.businessType = QStringLiteral("SaleNormal");
        sold.otypeId = QStringLiteral("300001");
        auto* page = new sale::BillEditSaleChangePage(sold);
        window->navigator()->push(page).then([](const QVariant&) {});
        EXPECT_TRUE(waitUntil([&] { return !page->business().goodsBillDto.inDetail.empty(); }));
        return page;
    }

    static QStringList goodsOnTheBill(sale::SaleBusinessPage* page)
    {
        QStringList ids;
        for (const auto& line : page->business().goodsBillDto.outDetail)
            ids << line.ptypeId;
        return ids;
    }
    // The texts the goods searches asked for, from the `from`th on.
    QStringList goodsSearches(size_t from)
    {
        QStringList texts;
        const auto sent = sim().requestsTo(kGoodsSearch);
        for (size_t i = from; i < sent.size(); ++i)
            texts << QJsonDocument::fromJson(QByteArray::fromStdString(sent[i].body))
                         .object()[QStringLiteral("queryParams")]
                         .toObject()[QStringLiteral("filterValue")]
                         .toString();
        return texts;
    }
    // The goods panel's cell of its single record.
    QWidget* onlyGoodsCell(goods::BillGoodsAndKeyboardWidget* panel)
    {
        QWidget* cell = nullptr;
        waitUntil([&] {
            const auto cells = panel->findChildren<QWidget*>(QStringLiteral("goodsCell"));
            cell = cells.size() == 1 && cells[0]->isVisible() ? cells[0] : nullptr;
            return cell != nullptr;
        });
        return cell;
    }
};

} // namespace

// On each screen a choice opens over it (by a scan, or by a tap on the
// weighed screen's goods in goods display mode); two codes are scanned while
// it is open; it closes without a choice. Nothing goes past the open choice,
// and once it has closed both codes follow, in order, as scans after it.
TEST_F(ScannerWhileChoosingTest, CodesScannedWhileAChoiceIsOpenFollowIt)
{
    size_t searchesBefore = 0;
    struct Case {
        const char* screen;
        std::function<sale::SaleBusinessPage*()> open;
        std::function<QLineEdit*(sale::SaleBusinessPage*)> scanField;
        // Opens the choice; the choice now open.
        std::function<kit::BaseCommonDialog*(sale::SaleBusinessPage*)> openChoice;
        // What the screen made of the scans so far.
        std::function<QStringList(sale::SaleBusinessPage*)> followed;
        QStringList afterwards;
    };
    const auto weighedField = [](sale::SaleBusinessPage* p) {
        return static_cast<sale::BillEditSaleFreshPage*>(p)->goodsPanel()->searchField();
    };
    const std::vector<Case> cases{
        {"the sale screen's goods of two units", [this] { return openNormal(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleNormalPage*>(p)->scanField(); },
         [this](sale::SaleBusinessPage* p) -> kit::BaseCommonDialog* {
             typeCode(static_cast<sale::BillEditSaleNormalPage*>(p)->scanField(), kColaOfTwoUnits);
             return waitFor<goods::PtypeSelector>();
         },
         goodsOnTheBill, {QStringLiteral("500002"), QStringLiteral("500005")}},
        {"the exchange screen's goods of two units", [this] { return openExchange(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleChangePage*>(p)->scanField(); },
         [this](sale::SaleBusinessPage* p) -> kit::BaseCommonDialog* {
             typeCode(static_cast<sale::BillEditSaleChangePage*>(p)->scanField(), kColaOfTwoUnits);
             return waitFor<goods::PtypeSelector>();
         },
         goodsOnTheBill, {QStringLiteral("500002"), QStringLiteral("500005")}},
        // The water waits on its batch, then goes on as it is, the two codes
        // after it.
        {"the weighed screen's batch", [this] { return openWeighed(false); }, weighedField,
         [this, weighedField](sale::SaleBusinessPage* p) -> kit::BaseCommonDialog* {
             typeCode(weighedField(p), kWaterOfBatches);
             return waitFor<goods::GoodsBindBatchPage>();
         },
         goodsOnTheBill, {QStringLiteral("500003"), QStringLiteral("500002"), QStringLiteral("500005")}},
        // In goods display mode a code only finds its goods on the panel: the
        // two codes are searched in turn.
        {"the weighed screen's unit choice", [this] { return openWeighed(true); }, weighedField,
         [&, this](sale::SaleBusinessPage* p) -> kit::BaseCommonDialog* {
             auto* panel = static_cast<sale::BillEditSaleFreshPage*>(p)->goodsPanel();
             typeCode(panel->searchField(), kColaOfTwoUnits);
             QWidget* cell = onlyGoodsCell(panel);
             if (!cell)
                 return nullptr;
             tap(cell);
             auto* choice = waitFor<goods::UnitSkuSelectDialog>();
             searchesBefore = sim().requestsTo(kGoodsSearch).size();
             return choice;
         },
          // The searches, and nothing on the bill.
         [&, this](sale::SaleBusinessPage* p) { return goodsSearches(searchesBefore) + goodsOnTheBill(p); },
         {kScannedSprite, kScannedShirt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        sale::SaleBusinessPage* page = c.open();
        ASSERT_NE(page, nullptr);
        QLineEdit* scanField = c.scanField(page);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == scanField; }));
        kit::BaseCommonDialog* choice = c.openChoice(page);
        ASSERT_NE(choice, nullptr) << toasts().join(u'|').toStdString();
        settle();
        ASSERT_NE(keyboard(), scanField) << "the choice left the keyboard in the scan field";
        typeCode(keyboard(), kScannedSprite);
        typeCode(keyboard(), kScannedShirt);
        settle();
        EXPECT_TRUE(c.followed(page).isEmpty()) << "a code went past the open choice";
        choice->closeDialog();
        EXPECT_TRUE(waitUntil([&] { return c.followed(page) == c.afterwards; }))
            << c.followed(page).join(u' ').toStdString() << " | " << toasts().join(u'|').toStdString();
        EXPECT_FALSE(sounds.contains(devices::NotifyVoicePlugin::kFailureClip)) << sounds.join(' ').toStdString();
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
    }
}

TEST_F(ScannerWhileChoosingTest, TheExchangeScreenTakesTheKeyboardBackWhenADialogOverItCloses)
{
    auto* page = openExchange();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));

    tap(page->selectGoodsButton());
    auto* list = waitFor<goods::GoodsAndComboSelectListPage>();
    ASSERT_NE(list, nullptr);
    settle();
    // The list itself closes (a loading dialog of its search may lie over it).
    list->closeDialog();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? (QApplication::focusWidget()->metaObject()->className() + (" " + QApplication::focusWidget()->objectName()).toStdString()) : std::string("nothing"));
    typeCode(keyboard(), kScannedSprite);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }))
        << toasts().join(u'|').toStdString();
}

// A start with a saved login over the weighed home: the privacy notice shows
// over it; once "同意" has closed it, the goods panel's search field has the
// keyboard and a code scanned goes on the bill.
TEST_F(ScannerWhileChoosingTest, TheWeighedScreenHasTheKeyboardOnceTheStartsPrivacyNoticeCloses)
{
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.billPageType = shell::HomeFrame::kWeighedKind;
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveAutoLogin(true)));
    login::LoginPage::setShowPrivacyNotice(true);
    window->navigator()->push(new login::LoginPage);
    sale::BillEditSaleFreshPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = shown<sale::BillEditSaleFreshPage>()) != nullptr && page->started(); }, 30000))
        << toasts().join(u'|').toStdString();
    auto* notice = waitFor<login::SafeTipWidget>();
    ASSERT_NE(notice, nullptr);
    settle();
    tap(notice->agreeButton());
    ASSERT_TRUE(waitUntil([&] { return shown<login::SafeTipWidget>() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->goodsPanel()->searchField(); }))
        << "the keyboard is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    typeCode(keyboard(), kScannedSprite);
    EXPECT_TRUE(waitUntil([&] { return goodsOnTheBill(page) == QStringList{QStringLiteral("500002")}; }))
        << toasts().join(u'|').toStdString();
}

// In "选择商品" the cashier taps the search field, types P00 and Enter, then
// scans the T-shirt: the code searches the dialog's list, and nothing goes
// on the bill of the screen behind it until the cashier taps the T-shirt.
TEST_F(ScannerWhileChoosingTest, ACodeScannedInTheGoodsChoiceSearchesItsList)
{
    struct Screen {
        const char* name;
        std::function<sale::SaleBusinessPage*()> open;
        std::function<QLineEdit*(sale::SaleBusinessPage*)> scanField;
        std::function<QWidget*(sale::SaleBusinessPage*)> selectGoods;
    };
    const Screen screens[] = {
        {"the sale screen", [this] { return openNormal(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleNormalPage*>(p)->scanField(); },
         [](sale::SaleBusinessPage* p) { return p->findChild<QWidget*>(QStringLiteral("selectGoodsButton")); }},
        {"the exchange screen", [this] { return openExchange(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleChangePage*>(p)->scanField(); },
         [](sale::SaleBusinessPage* p) { return static_cast<sale::BillEditSaleChangePage*>(p)->selectGoodsButton(); }},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        sale::SaleBusinessPage* page = screen.open();
        ASSERT_NE(page, nullptr);
        QLineEdit* scanField = screen.scanField(page);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == scanField; }));
        tap(screen.selectGoods(page));
        auto* list = waitFor<goods::GoodsAndComboSelectListPage>();
        ASSERT_NE(list, nullptr);
        // The cashier types once the list is back on top (a search's loading
        // dialog lies over it while the search runs).
        const auto listOnTop = [&] { return window->navigator()->top() == list; };
        ASSERT_TRUE(waitUntil([&] { return !list->paging().searchResults.empty() && listOnTop(); }));
        const size_t searched = sim().requestsTo(kGoodsSearch).size();

        testsupport::ClickSequence(list->searchBox()->field()).click();
        testsupport::scanInto(window.get(), QStringLiteral("P00"));
        ASSERT_TRUE(waitUntil([&] { return goodsSearches(searched) == QStringList{QStringLiteral("P00")}; }))
            << goodsSearches(searched).join(u' ').toStdString();
        ASSERT_TRUE(waitUntil(listOnTop));
        settle();
        testsupport::scanInto(window.get(), kScannedShirt);
        EXPECT_TRUE(waitUntil([&] { return goodsSearches(searched).size() == 2; }))
            << "the scanned code searched nothing in the dialog";
        settle();
        EXPECT_EQ(goodsSearches(searched), (QStringList{QStringLiteral("P00"), kScannedShirt}));
        EXPECT_EQ(goodsOnTheBill(page), QStringList()) << "the code went to the screen behind the dialog";
        EXPECT_EQ(scanField->text(), QString());
        ASSERT_EQ(shown<goods::GoodsAndComboSelectListPage>(), list);
        ASSERT_TRUE(waitUntil([&] {
            return list->paging().searchResults.size() == 1u
                && list->paging().searchResults[0].id == QStringLiteral("500005");
        }));
        QWidget* row = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto rows = list->findChildren<QWidget*>(QStringLiteral("goodsRow"));
            row = rows.size() == 1 && rows[0]->isVisible() ? rows[0] : nullptr;
            return row != nullptr;
        }));
        tap(row);
        EXPECT_TRUE(waitUntil([&] { return goodsOnTheBill(page) == QStringList{QStringLiteral("500005")}; }))
            << goodsOnTheBill(page).join(u' ').toStdString() << " | " << toasts().join(u'|').toStdString();
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
    }
}
