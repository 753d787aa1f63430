// The normal sale screen in the till's window against the simulator: codes
// typed into the scan field as a scanner would, the bottom bar, hold and
// retrieve, the bill-level dialogs and the hotkeys.
#include "SimFixture.h"
#include "TestSupport.h"

#include "backend/OfflineMode.h"
#include "checkout/AmountDialog.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "goods/PtypeDetailPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/fields/ZeltoTextField.h"
#include "localdb/DatabaseHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/promotion/PromotionList.h"
#include "member/VipRecord.h"
#include "sale/BillActions.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillSubmit.h"
#include "sale/HeldBill.h"
#include "sale/SaleHotkeys.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanTool.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using core::Decimal;
using sale::BillEditSaleNormalPage;
using settings::HotkeyType;

namespace {

// Runs the whole sale screen in a 1920 by 1080 window and checks what the cashier sees against the
// bill behind it and the requests the simulator received. The fixture prepares login, store and
// rights but no page; a test adjusts the rights first if it needs to, and then calls open(). Scans
// travel through the focused widget, so they also prove that the focus came back. Doubles stand in
// for the held-bill list and the checkout, and other outcomes are read from toasts, the
// navigator's top page or the request log. Many actions finish asynchronously, so most results are
// polled for, and a short fixed wait is used where nothing is supposed to happen.
const QString sprite = QStringLiteral("6900000000028"); // 雪碧 500ml, 3.00 a bottle
const QString tshirt = QStringLiteral("6900000000059"); // 纯棉T恤, 59.00
const QString apple = QStringLiteral("2012345");        // 散装苹果, 10.00 a kilo

// The account id is derived from the payment way's id, so "P1" gives "AP1". That id is optional in
// the struct, hence the fallback to an empty string. The display name is the same for every way;
// the ways differ by their ids and type.
settings::StorePayway payway(const char* id, const char* paywayId, long long type)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QString::fromLatin1(paywayId);
    w.paywayType = type;
    w.atypeId = QStringLiteral("A") + w.paywayId.value_or(QString());
    w.atypeFullname = QStringLiteral("现金");
    return w;
}

// Records the held-bill list being asked for.
class HeldListDouble : public sale::HeldBillOpener {
public:
    int opened = 0;
    // Counts the request and answers that no bill was chosen, so the screen has nothing to load
    // and the test can go on with the same bill.
    QCoro::Task<std::optional<model::GoodsBillDto>> openHeldBills(bool) override
    {
        ++opened;
        co_return std::nullopt;
    }
};

// Builds the same member each time with the given number of cards, numbered from 900: 3 gives the
// ids 900, 901 and 902, and 0 gives an empty list. The cards hold nothing but an id, which is
// enough for tests that only count them.
sale::Member memberWithCards(int cards)
{
    core::Json list = core::Json::array();
    for (int i = 0; i < cards; ++i)
        list.push_back({{"id", std::to_string(900 + i)}});
    return sale::Member::fromJson(core::Json{{"vip", {{"id", "800001"}, {"name", "李四"}, {"phone", "13800000001"}}},
                                             {"cardList", list}});
}

// Looks through all widgets of the application, so a toast is found whatever its parent is. The
// list holds every toast that still exists, including one raised by an earlier step.
QStringList toastTexts()
{
    QStringList out;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<kit::ZeltoToastView*>(w))
            out << view->spec().message;
    return out;
}

// The normal sale screen as the home page shows it: a logged-in cashier of
// the demo company with the right to sell, a store with payment ways, the
// screen the top page of a 1920 × 1080 window.
class NormalSalePageTest : public SimTest {
protected:
    // Stops short of creating a page, because several tests change rights, promotions or the clock
    // before the screen is built. Hotkeys and the screen scale are set ahead of the window, so it
    // starts from a known state.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(cashier)));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.otypeFullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("一店仓库");
        store.btypeId = QStringLiteral("700001");
        store.btypeName = QStringLiteral("零售客户");
        // Two payment ways of different types, 0 and 2, so that the store has more than one to
        // offer.
        store.paywayList = std::vector<settings::StorePayway>{payway("W1", "P1", 0), payway("W2", "P2", 2)};
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        setRights({{"recordsheetSaleBillcreate", true},
                   {"shopsalesalesettingbillDiscount", true},
                   {"shopsalesalesettingeditOrderPreferential", true},
                   {"shopsalesalesettinggetGraft", true}});
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    // The window goes first and takes the screen down while the hotkeys, the database and the
    // held-list double still exist. The clock is put back to the default because the hotkey tests
    // install one that reads a local variable of the test body, which must not be used by a later
    // test.
    void TearDown() override
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        kit::HotkeyManager::setClockForTests({});
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    void setRights(core::Json rights) { ASSERT_TRUE(run(settings::SpTool::savePermission(rights))); }

    // Shows a fresh screen with an empty bill. The first call pushes it and later calls replace
    // the current one, so a loop over cases can call this once per case without stacking screens.
    // The member page then points to the new screen, and pointers or references taken from the
    // previous one must be dropped.
    BillEditSaleNormalPage* open()
    {
        // Read before the pointer is overwritten in the next line, as it decides between push and
        // replacement.
        const bool first = page == nullptr;
        page = new BillEditSaleNormalPage;
        page->setHeldBillOpener(&heldList);
        if (first)
            window->navigator()->push(page).then([](const QVariant&) {});
        else
            window->navigator()->pushReplacement(page).then([](const QVariant&) {});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The scan field can take the keyboard focus only in an active window, and the tests wait
        // for that focus before they type.
        window->activateWindow();
        QApplication::processEvents();
        return page;
    }

    // A live view of the current page's bill. Adding or removing lines can move the elements, so a
    // reference to one line should not be kept across a change.
    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }

    // A keyboard-wedge scanner: the code's keys, then Enter, into whatever
    // holds the focus; waits until the bill changed.
    void scan(const QString& code)
    {
        // Typing goes to whatever has the focus, so a focus left elsewhere would send the code to
        // the wrong widget. Waiting here makes each scan also a check that the previous step gave
        // the focus back.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }))
            << "the focus is not back in the scan field";
        QWidget* target = QApplication::focusWidget();
        // The total quantity is compared and not the number of lines, because a second scan of the
        // same code leaves the line count as it was: one sprite becomes two on one line.
        const Decimal before = quantity();
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
        // Checked ahead of the wait for the bill: the field has to be empty as soon as Enter was
        // handled, ready for the next code even while the goods are still being looked up.
        EXPECT_TRUE(page->scanField()->text().isEmpty()) << "the field keeps the code";
        ASSERT_TRUE(waitUntil([&] { return quantity() != before; })) << code.toStdString();
        QApplication::processEvents();
    }

    // Sums the quantities of all lines in their own units, so a box counts as 1 just like a
    // bottle.
    Decimal quantity()
    {
        Decimal q;
        for (const auto& l : lines())
            q += l.unitQty;
        return q;
    }

    // Keeps the event loop running for the given time. Checks that something did not happen use it
    // too, and there the time is how long a wrong reaction has to show itself.
    void settle(int ms = 50)
    {
        QTest::qWait(ms);
        QApplication::processEvents();
    }

    std::unique_ptr<kit::MainWindow> window;
    BillEditSaleNormalPage* page = nullptr;
    // The page gets the address of this double. It is declared after the window and would be
    // destroyed before it, which is why TearDown ends the window explicitly.
    HeldListDouble heldList;
};

TEST_F(NormalSalePageTest, ScannedCodesFillTheBillAndTheFocusComesBack)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    EXPECT_EQ(page->summaryText(), QStringLiteral("共计0件，原金额¥0，已优惠 ¥0"));
    EXPECT_EQ(page->draftText(), sale::HeldBill::retrieveText);

    // Each step continues the bill of the step before, so the expected values are running totals
    // and the order of the table matters.
    struct Step {
        QString code;
        int rows;
        const char* quantities; // per line, in bill order
        const char* summary;
        const char* total;
    };
    // The totals follow from 3.00 a sprite and 59.00 a shirt: 3, then 3 + 59 = 62, then 62 + 3 =
    // 65 with the second sprite on the first line.
    const Step steps[] = {
        {sprite, 1, "1", "共计1件，原金额¥3，已优惠 ¥0", "¥3"},
        {tshirt, 2, "1,1", "共计2件，原金额¥62，已优惠 ¥0", "¥62"},
        // The same code again adds to its line.
        {sprite, 2, "2,1", "共计3件，原金额¥65，已优惠 ¥0", "¥65"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code.toStdString());
        scan(s.code);
        QStringList quantities;
        for (const auto& l : lines())
            quantities << l.unitQty.stripped().toQString();
        EXPECT_EQ(quantities.join(QLatin1Char(',')), QString::fromLatin1(s.quantities));
        ASSERT_NE(page->billTable(), nullptr);
        // Brings the table up to date explicitly, so the row count is not read from an earlier
        // state of the bill.
        page->billTable()->refresh();
        settle();
        EXPECT_EQ(page->billTable()->table()->rowCount(), s.rows);
        EXPECT_EQ(page->summaryText(), QString::fromUtf8(s.summary));
        EXPECT_EQ(page->totalLabel()->text(), QString::fromUtf8(s.total));
        // The same button retrieves held bills while the bill is empty and holds the bill once it
        // has lines. The opening check of this test saw the other text.
        EXPECT_EQ(page->draftText(), sale::HeldBill::holdText);
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    }

    // A picture for a reviewer.
    settle(300);
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_TRUE(shot.save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("normal-sale-screen-1920x1080.png"))));
}

TEST_F(NormalSalePageTest, APricedBillWithAMemberAndPromotions)
{
    // The store's promotions as the login keeps them: the second sprite at
    // half price, 10 off from 100.
    auto loading = pricing::PromotionModel::getFullPromotionList(nullptr, false);
    const auto promotions = run(std::move(loading));
    ASSERT_TRUE(promotions && promotions.value());
    // Stored before the page opens and the first code is scanned, so the promotions are there when
    // the bill is first priced.
    ASSERT_TRUE(run(pricing::PromotionListCache::savePromotionList(*promotions.value())));
    open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    scan(sprite);
    scan(sprite);
    scan(tshirt);
    // Two sprites and a shirt come to 65.00, below the 100 that the other rule needs. The saving
    // therefore has to come from the second sprite at half price, 1.50 off.
    EXPECT_NE(page->summaryPreferentialLabel()->text(), QStringLiteral("¥0")) << "no promotion ran";

    // Three bottles of water earn one free ("买三送一"): the batch choice
    // closed, three on the line, and the gift line follows.
    const size_t before = lines().size();
    // Typed by hand instead of through scan(), which would wait for a new quantity while the batch
    // page is still open and waiting for an answer.
    QTest::keyClicks(page->scanField(), QStringLiteral("6900000000035"));
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<goods::GoodsBindBatchPage*>(window->navigator()->top()) != nullptr; }));
    window->navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return lines().size() == before + 1; }));
    // The new line was appended, so its index is the number of lines there were before it. The
    // quantity is set to 3 in one go, which meets the condition of three for one free.
    page->billTable()->rules().countChange(before, Decimal(3));
    // The gift may appear after a delay and its position is not fixed here, so any line marked as
    // a promotion gift will do.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(lines().begin(), lines().end(), [](const model::GoodsDetailDto& l) { return l.promotionGift; });
    })) << "no gift line";

    // The member panel takes the member box; without it the placeholder is back.
    auto* panel = new QLabel(QStringLiteral("李四  138****0001"));
    page->setMemberPanel(panel);
    auto* placeholder = page->findChild<QWidget*>(QStringLiteral("memberPlaceholder"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->isVisibleTo(page));
    EXPECT_TRUE(panel->isVisibleTo(page));
    // The member is set directly on the business object, which does not redraw the page, so
    // rebuild() follows.
    page->business().vip = memberWithCards(3);
    page->rebuild();
    settle(300);
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_TRUE(shot.save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("normal-sale-priced-bill-1920x1080.png"))));

    page->setMemberPanel(nullptr);
    EXPECT_TRUE(placeholder->isVisibleTo(page));
}

// The batch page is closed without a choice in both cases, and what is left on the bill tells the
// two kinds of goods apart. The serial-number question is then asked directly, without a scan in
// front of it.
TEST_F(NormalSalePageTest, ScannedGoodsThatNeedBindingOpenTheirDialogs)
{
    struct Case {
        const char* name;
        QString code;
        size_t added; // lines on the bill once the batch choice was closed
    };
    const Case cases[] = {
        {"batch goods go on as they were", QStringLiteral("6900000000035"), 1},
        // Goods that must carry serial numbers never go on without them.
        {"serial-number goods stay off", QStringLiteral("6900000000011"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, so the bill starts empty and the expected number of lines
        // needs no offset.
        open();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        QTest::keyClicks(page->scanField(), c.code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil(
            [&] { return qobject_cast<goods::GoodsBindBatchPage*>(window->navigator()->top()) != nullptr; }));
        window->navigator()->pop();
        // For the serial-number goods nothing is supposed to arrive, so there is no change to wait
        // for; a fixed time is given for a wrong line to turn up.
        settle(200);
        EXPECT_EQ(window->navigator()->top(), page);
        EXPECT_EQ(lines().size(), c.added);
    }

    // The serial numbers of a line are asked in the goods folder's dialog.
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("500001");
    line.pFullName = QStringLiteral("可乐 500ml");
    line.snenabled = 1;
    line.unitQty = Decimal(1);
    auto asking = page->scanUi().bindSerialNumbers(line, {}, model::BillType::SaleBill, false);
    bool answered = false;
    // Closing the page without serial numbers must still finish the task. Otherwise whoever awaits
    // the answer would be stuck for good. The flag only records that an answer came, not what it
    // was.
    std::move(asking).then([&](std::optional<model::GoodsDetailDto>) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<goods::GoodsBindSnPage*>(window->navigator()->top()) != nullptr; }));
    window->navigator()->pop();
    EXPECT_TRUE(waitUntil([&] { return answered; }));
}

TEST_F(NormalSalePageTest, AnUnknownCodeAddsNothingAndKeepsTheFocus)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
    // An unknown code never changes the quantity, so scan() cannot be used here.
    QTest::keyClicks(page->scanField(), QStringLiteral("0000"));
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    // The toast shows that the lookup is over; only then does an empty bill mean that nothing was
    // added.
    ASSERT_TRUE(waitUntil([] { return toastTexts().contains(sale::ScanTool::notFoundText); }));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(QApplication::focusWidget(), page->scanField());
}

// Changes the unit of a line from bottle to box in the detail page and confirms, with different
// answers to the price request. If no usable price comes back, the unit and the price must both
// stay as they were; a box at a bottle's price, or at 0, would be a wrong sale.
TEST_F(NormalSalePageTest, AChangedUnitTakesItsOwnPriceOrStaysAsItWas)
{
    setRights({{"recordsheetSaleBillcreate", true}, {"recordsheetSaleBillmodifyPrice", true}});
    open();
    // A bottle of cola at 3.00 on the bill (its batch and serial number do
    // not matter here); a box of 12 costs 34.00 in this store.
    model::GoodsDetailDto cola;
    cola.ptypeId = QStringLiteral("500001");
    cola.skuId = QStringLiteral("510001");
    cola.unitId = QStringLiteral("520001");
    cola.unitName = QStringLiteral("瓶");
    cola.unitRate = 1;
    cola.pFullName = QStringLiteral("可乐 500ml");
    cola.currencyPrice = Decimal(3);
    // Called after the price is set, so that the line's amounts can be worked out from price and
    // quantity together.
    pricing::GoodsQtyUtil::onQtyChange(cola, Decimal(1));
    // Put on the bill without a scan, which spares the test the dialogs that batch and
    // serial-number goods open.
    page->business().addGoodsDetails({cola});
    ASSERT_EQ(lines().size(), 1u);
    ASSERT_EQ(lines()[0].unitName, QStringLiteral("瓶"));
    ASSERT_EQ(lines()[0].currencyPrice, Decimal(3));

    const std::string prices = "/sale/shopsale/bill/getPosPtypePrice";
    struct Case {
        const char* name;
        std::optional<backendsim::Fault> answer; // none: the store's prices
        const char* unit;
        Decimal price;
        QString toast;
    };
    // The three cases without a price come first and leave the line a bottle at 3.00. The priced
    // case has to be last, as it turns the line into a box and the others expect to start from the
    // bottle.
    const Case cases[] = {
        {"the price request fails", backendsim::Fault{500, "{}", 0}, "瓶", Decimal(3),
         goods::PtypeDetailRules::unitPriceFailedText},
        {"the answer has no price", backendsim::Fault{200, R"({"code":200,"message":"成功","data":[]})", 0}, "瓶",
         Decimal(3), goods::PtypeDetailRules::unitPriceMissingText},
        // A row for the box with neither a store nor a retail price is no
        // price of 0.
        {"the box's row has no price",
         backendsim::Fault{200,
                           R"({"code":200,"message":"成功","data":[{"ptypeId":"500001","skuId":"510001",)"
                           R"("unitId":"520011","skuPrice":0,"retailPrice":null,"otypePrice":null,"vipPrice":null}]})",
                           0},
         "瓶", Decimal(3), goods::PtypeDetailRules::unitPriceMissingText},
        {"priced", std::nullopt, "箱", Decimal(34), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault set for one case must not answer the next one; the last case needs the
        // simulator's own prices.
        sim().clearFaults();
        if (c.answer)
            sim().setFault(prices, *c.answer);
        // The table may be rebuilt after the confirmation of the previous case, so the row is
        // waited for before it is clicked.
        ASSERT_TRUE(waitUntil([&] { return page->billTable() && page->billTable()->table()->row(0); }));
        QTest::mouseClick(page->billTable()->table()->row(0), Qt::LeftButton, {}, QPoint(5, 5));
        goods::PtypeDetailPage* detail = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (detail = window->findChild<goods::PtypeDetailPage*>(QStringLiteral("ptypeDetailPage"))) != nullptr;
        }));
        // The request log grows over all cases, so each case compares with its own starting count.
        const auto before = sim().requestsTo(prices).size();
        QTest::mouseClick(detail->findChild<QWidget*>(QStringLiteral("unitChip")), Qt::LeftButton, {}, QPoint(5, 5));
        QWidget* box = nullptr;
        // The unit list is searched among all widgets because it need not be a child of the detail
        // page. Only a visible item labelled with the box unit counts.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (w->objectName() == QStringLiteral("unitItem") && w->isVisible())
                    for (QLabel* l : w->findChildren<QLabel*>())
                        if (l->text() == QStringLiteral("箱"))
                            box = w;
            return box != nullptr;
        }));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        // This only shows that the request went out. The answer has been handled when the unit
        // changes or the toast appears, so that is awaited next, before the page is confirmed.
        ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(prices).size() > before; }));
        if (c.toast.isEmpty())
            ASSERT_TRUE(waitUntil([&] { return detail->rules().line().unitName == QString::fromUtf8(c.unit); }));
        else
            ASSERT_TRUE(waitUntil([&] { return toastTexts().contains(c.toast); })) << toastTexts().join('|').toStdString();
        // The guarded pointer becomes null when the page is really destroyed. The next case looks
        // the page up by name and must not find this one again.
        const QPointer<goods::PtypeDetailPage> shown(detail);
        QTest::mouseClick(detail->confirmButton(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(waitUntil([&] {
            // Objects released with deleteLater are destroyed when their deferred-delete event is
            // delivered, so those events are sent explicitly on each poll.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !shown;
        }));
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_EQ(lines()[0].unitName, QString::fromUtf8(c.unit));
        EXPECT_EQ(lines()[0].currencyPrice, c.price);
        // With a quantity of 1 the bill total equals the line's unit price, for example 34.00 for
        // the box.
        EXPECT_EQ(page->business().goodsBillDto.currencyBillTotal, c.price.toQString());
    }
}

TEST_F(NormalSalePageTest, TheTableShowsTheDefaultColumnsAndTheDiscountInTenths)
{
    open();
    scan(sprite);
    auto& rules = page->billTable()->rules();
    QStringList titles;
    // The column list also contains columns that are switched off, so only the shown ones are
    // compared.
    for (const auto& c : rules.showColumns())
        if (c.isShow)
            titles << c.title;
    EXPECT_EQ(titles.join(QLatin1Char(',')), QStringLiteral("条码,商品名称,数量,单位,单价(元),优惠(元),小计(元)"));
    // Written straight into the bill: the cell text is taken from the line when asked for, so no
    // refresh is needed. A factor of 0.85 is shown in tenths, 0.85 × 10 = 8.5.
    lines()[0].discount = Decimal::parseOr0(QStringLiteral("0.85"));
    EXPECT_EQ(rules.cellText(0, settings::ColumnType::discount), QStringLiteral("8.5"));
}

// Calls the table's quantity rule directly and checks both its limits: the number of serial
// numbers on the line, and 0, which removes the line.
TEST_F(NormalSalePageTest, QuantityChangesInTheTableReachTheScreen)
{
    open();
    scan(sprite);
    auto& rules = page->billTable()->rules();

    // Fewer than the line's serial numbers: back to their count, and said.
    auto& line = lines()[0];
    // The sprite is turned into goods with serial numbers just for this check. With three numbers
    // on the line, a quantity of 2 would leave one number without a piece, so the quantity goes
    // back to 3.
    line.snenabled = 1;
    for (const char* sn : {"SN1", "SN2", "SN3"}) {
        model::PtypeSerialNoDto serial;
        serial.snno = QString::fromLatin1(sn);
        line.serialNoList.push_back(serial);
    }
    rules.countChange(0, Decimal(2));
    EXPECT_EQ(lines()[0].unitQty, Decimal(3));
    EXPECT_TRUE(waitUntil([] { return toastTexts().contains(QStringLiteral("商品数量不能小于序列号数量")); }));
    // The serial numbers are taken off again, since a quantity of 0 is also fewer than three and
    // would run into the same limit.
    lines()[0].serialNoList.clear();
    lines()[0].snenabled = 0;

    // "-" down to 0 removes the line at once; the screen shows an empty bill
    // and the focus is back in the scan field.
    rules.countChange(0, Decimal(0));
    // Checked without waiting, so the line has to be gone when countChange returns. The labels and
    // the focus may follow a moment later.
    EXPECT_TRUE(lines().empty());
    settle();
    EXPECT_EQ(page->summaryText(), QStringLiteral("共计0件，原金额¥0，已优惠 ¥0"));
    EXPECT_EQ(page->draftText(), sale::HeldBill::retrieveText);
    EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("¥0"));
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
}

// Records what the checkout is handed and settles the bill.
class CheckoutDouble : public sale::CheckoutOpener {
public:
    // Keeps a reference to the test's own vector. The page takes over the double itself, so the
    // vector is how the test sees what was handed over.
    explicit CheckoutDouble(std::vector<std::shared_ptr<model::GoodsBillDto>>& bills)
        : bills_(bills)
    {
    }
    QCoro::Task<bool> openCheckout(sale::CheckoutRequest request) override
    {
        bills_.push_back(request.bill);
        // Answering true reports the bill as settled, upon which the screen starts a new one.
        co_return true;
    }

private:
    std::vector<std::shared_ptr<model::GoodsBillDto>>& bills_;
};

TEST_F(NormalSalePageTest, TheTotalButtonHandsTheBillToTheCheckout)
{
    std::vector<std::shared_ptr<model::GoodsBillDto>> handed;
    open();
    // The opener belongs to the page and not to the fixture, so it is set after open() has created
    // the page.
    page->setCheckoutOpener(std::make_unique<CheckoutDouble>(handed));

    // An empty bill never reaches the checkout.
    QTest::mouseClick(page->totalButton(), Qt::LeftButton);
    // Nothing should arrive for an empty bill, so the test allows 200 ms for a wrong call and then
    // checks.
    settle(200);
    EXPECT_TRUE(handed.empty());
    // Closes whatever the click on the empty bill put over the screen, because scan() needs the
    // focus in the scan field. The loop also ends when there is nothing more to pop.
    while (window->navigator()->top() != page && window->navigator()->pop()) {
    }
    scan(sprite);
    // Same button, now with a line on the bill: exactly one bill is handed over, which also shows
    // that the earlier click was not merely delayed.
    QTest::mouseClick(page->totalButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return handed.size() == 1; }));
    EXPECT_NE(handed.front().get(), &page->business().goodsBillDto) << "the checkout works on a copy of the page's bill";
    // Settled: a new empty bill.
    EXPECT_TRUE(waitUntil([&] { return lines().empty(); }));
    EXPECT_EQ(page->summaryText(), QStringLiteral("共计0件，原金额¥0，已优惠 ¥0"));
}

// The cashier types the discount in tenths and the lines store it as a factor: 8.5 becomes 0.85 on
// every line. An empty field means no discount, so the factor is 1 and the board starts with 10
// the next time.
TEST_F(NormalSalePageTest, WholeBillDiscountOfEightAndAHalf)
{
    open();
    scan(sprite);
    scan(tshirt);
    struct Case {
        const char* typed;
        const char* discount; // of every line
        const char* kept;     // the board's next initial text
    };
    // The empty entry comes second, so that it has a discount to take back; on an undiscounted
    // bill it would prove nothing.
    const Case cases[] = {{"8.5", "0.85", "8.5"}, {"", "1", "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(page->billDiscountButton(), Qt::LeftButton);
        auto* board = qobject_cast<checkout::InputBoardPage*>(window->navigator()->top());
        ASSERT_NE(board, nullptr) << "no discount board";
        // The board lies over the screen: a key's dialog does not open.
        EXPECT_TRUE(page->hotkeys().onHotkeyCall(HotkeyType::orderMemo));
        EXPECT_EQ(window->navigator()->top(), board);
        board->field()->setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(board->confirmButton(), Qt::LeftButton);
        settle();
        for (const auto& l : lines())
            EXPECT_EQ(l.discount, Decimal::parseOr0(QString::fromLatin1(c.discount))) << l.pFullName->toStdString();
        EXPECT_EQ(page->billActions().billDiscountText(), QString::fromLatin1(c.kept));
    }
    // The board closed: the scanner types into the scan field again.
    scan(sprite);
}

// One page goes through all cases, with the connection, the rights and the member set anew each
// time and the page rebuilt. Coupons and points need a member, scan payment needs a connection,
// and the discount and manual amount buttons need their rights.
TEST_F(NormalSalePageTest, TheBottomBarFollowsTheRightsTheMemberAndTheConnection)
{
    struct Case {
        const char* name;
        bool offline;
        int cards; // -1: no member
        bool rights;
        bool scanPay, coupon, score, discount, manual;
        const char* badge;
    };
    // The badge shows the number of cards up to a limit: 3 gives "3", 12 gives "9+", and no cards
    // give an empty text. The case without rights is the last and is online, so the offline switch
    // is off when the test ends.
    const Case cases[] = {
        {"online, no member", false, -1, true, true, false, false, true, true, ""},
        {"offline", true, -1, true, false, false, false, true, true, ""},
        {"member with 12 cards", false, 12, true, true, true, true, true, true, "9+"},
        {"member with 3 cards", false, 3, true, true, true, true, true, true, "3"},
        {"member without cards", false, 0, true, true, true, true, true, true, ""},
        {"no bill-level rights", false, -1, false, true, false, false, false, false, ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend::OfflineMode::setOffline(c.offline);
        setRights({{"recordsheetSaleBillcreate", true},
                   {"shopsalesalesettingbillDiscount", c.rights},
                   {"shopsalesalesettingeditOrderPreferential", c.rights}});
        auto& sale = page->business();
        // Reset with the member, so that a card count left from the previous case cannot show up
        // in the badge.
        sale.cardCount = 0;
        sale.vip = c.cards < 0 ? std::nullopt : std::optional<sale::Member>(memberWithCards(c.cards));
        page->rebuild();
        // isVisibleTo asks whether the button would be visible if the page were, so the answer
        // depends on the page's own layout and not on the state of the window.
        EXPECT_EQ(page->scanPayButton()->isVisibleTo(page), c.scanPay);
        EXPECT_EQ(page->couponButton()->isVisibleTo(page), c.coupon);
        EXPECT_EQ(page->scoreButton()->isVisibleTo(page), c.score);
        EXPECT_EQ(page->billDiscountButton()->isVisibleTo(page), c.discount);
        EXPECT_EQ(page->manualPreferentialButton()->isVisibleTo(page), c.manual);
        // The badge is compared only where the coupon button is shown; its text means nothing
        // without that button.
        if (c.coupon) {
            EXPECT_EQ(page->couponBadge()->text(), QString::fromLatin1(c.badge));
        }
    }
}

// Offline and back online with the bill untouched: the quick scan pay
// follows the switch, not only the next change of the bill.
TEST_F(NormalSalePageTest, TheScanPaymentButtonFollowsTheSwitchWithoutABillChange)
{
    // The line is on the bill before the connection changes. After that nothing touches the bill
    // or calls rebuild(), so the page itself has to react to the switch. The checks come straight
    // after it, without a wait.
    open();
    scan(sprite);
    ASSERT_TRUE(page->scanPayButton()->isVisibleTo(page));
    backend::OfflineMode::setOffline(true);
    EXPECT_FALSE(page->scanPayButton()->isVisibleTo(page));
    backend::OfflineMode::setOffline(false);
    EXPECT_TRUE(page->scanPayButton()->isVisibleTo(page)) << "back online, the scan payment stayed hidden";
    EXPECT_EQ(page->business().goodsBillDto.outDetail.size(), 1u);
}

TEST_F(NormalSalePageTest, WithoutTheRightToSellThereIsNoScanFieldAndARefusal)
{
    // Set before the page is opened, since the screen has a different content without the right:
    // the table and the total button are not created at all, while the scan field exists but stays
    // hidden.
    setRights({{"recordsheetSaleBillcreate", false}});
    open();
    EXPECT_FALSE(page->scanField()->isVisibleTo(page));
    EXPECT_EQ(page->billTable(), nullptr);
    auto* refusal = page->findChild<QLabel*>(QStringLiteral("noSaleRightText"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->text(), QStringLiteral("此账号没有开单权限"));
    EXPECT_EQ(page->totalButton(), nullptr);
}

// A right that is absent counts as granted; only a stored false blocks the hold. The optional in
// the table keeps these two apart, and a plain bool could not.
TEST_F(NormalSalePageTest, HoldIsRefusedOnlyByAnExplicitFalse)
{
    struct Case {
        const char* name;
        std::optional<bool> right;
        bool held;
    };
    const Case cases[] = {{"unset", std::nullopt, true}, {"granted", true, true}, {"refused", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Json rights{{"recordsheetSaleBillcreate", true}};
        // The key is written only when the case has a value, so "unset" really sends rights
        // without it.
        if (c.right)
            rights["shopsalesalesettingsaveGraft"] = *c.right;
        setRights(rights);
        open();
        scan(sprite);
        // Requests pile up over the cases, so the count just before the click is the base for this
        // one.
        const size_t before = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size();
        QTest::mouseClick(page->draftButton(), Qt::LeftButton);
        if (c.held) {
            // The bill is cleared after a successful hold, so an empty bill means the request has
            // been made and its contents can be read from the log.
            ASSERT_TRUE(waitUntil([&] { return lines().empty(); }));
            const auto sent = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
            ASSERT_EQ(sent.size(), before + 1);
            const core::Json bill = core::Json::parse(sent.back().body)["goodsBill"];
            // A held bill goes to the same address as a paid one. It is told apart by its states,
            // unpaid and unconfirmed.
            EXPECT_EQ(bill["payState"], "UnPay");
            EXPECT_EQ(bill["postState"], "UNCONFIRMED");
            EXPECT_EQ(page->draftText(), sale::HeldBill::retrieveText);
        } else {
            // The refusal is awaited first; only after it do an unchanged bill and an unchanged
            // request count prove anything.
            ASSERT_TRUE(waitUntil([] { return toastTexts().contains(sale::HeldBill::noHoldRight); }));
            EXPECT_EQ(lines().size(), 1u);
            EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), before);
        }
        settle();
    }
}

// With no lines, the hold button opens the list of held bills. Printing the last bill again has
// nothing to print, as no bill was saved in this test, and says so.
TEST_F(NormalSalePageTest, RetrieveAndReprintOnAnEmptyBill)
{
    open();
    QTest::mouseClick(page->draftButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return heldList.opened == 1; }));
    page->findChild<QAbstractButton*>(QStringLiteral("printLastButton"))->click();
    EXPECT_TRUE(waitUntil([] { return toastTexts().contains(QStringLiteral("不存在上单")); }));
}

TEST_F(NormalSalePageTest, ReturnNeedsTheViewAndTheCreateRight)
{
    struct Case {
        bool view, create;
        const char* toast; // none: the return flow opens
    };
    // Each refusal case lacks exactly one of the two rights, so the toast shows which of them was
    // checked. The last case has both and opens the return flow.
    const Case cases[] = {{false, true, "没有销售单查看权限!"}, {true, false, "没有退货单开单权限!"}, {true, true, nullptr}};
    open();
    int opened = 0;
    sale::NormalSaleOpeners openers;
    // Counts the calls instead of opening the real return flow, so the screen stays on top for the
    // next case.
    openers.saleBack = [&](BillEditSaleNormalPage&) { ++opened; };
    page->setOpeners(openers);
    for (const Case& c : cases) {
        // The rights change while the page is open and it is not rebuilt, so they have to be read
        // at the moment of the click.
        setRights({{"recordsheetSaleBillcreate", true},
                   {"recordsheetSaleBillview", c.view},
                   {"recordsheetSaleBackBillcreate", c.create}});
        const int before = opened;
        page->findChild<QAbstractButton*>(QStringLiteral("saleBackButton"))->click();
        if (c.toast) {
            EXPECT_TRUE(waitUntil([&] { return toastTexts().contains(QString::fromUtf8(c.toast)); })) << c.toast;
            // Compared after the toast has appeared, when the click has been dealt with.
            EXPECT_EQ(opened, before);
        } else {
            EXPECT_EQ(opened, before + 1);
        }
    }
}

// The hotkeys depend on three things checked in turn: whether the screen has registered them yet,
// what is on the bill, and whether a page lies over the screen.
TEST_F(NormalSalePageTest, HotkeysComeHalfASecondAfterTheStartAndFollowTheBill)
{
    qint64 now = 1'000'000;
    // The manager reads this clock instead of the real one. The delay before the registration is
    // not driven by it: the test waits for that in real time.
    kit::HotkeyManager::setClockForTests([&] { return now; });
    ASSERT_TRUE(run(settings::SpTool::saveSetting([] {
        settings::SettingDto s = settings::SpTool::getSetting();
        s.hotkeyMap = settings::SettingDto::defaultHotkeys();
        return s;
    }())));
    // The default key map is saved first, so that the keys pressed below are the ones registered.
    kit::HotkeyManager::registerAllHotkey();
    int vipSearches = 0;
    open();
    sale::NormalSaleOpeners openers;
    openers.selectVip = [&](BillEditSaleNormalPage&) { ++vipSearches; };
    page->setOpeners(openers);
    const auto press = [&](Qt::Key key) {
        // Moves the manager's clock on by 600 before every press, so two presses never look like
        // one held or repeated key, however fast the test runs.
        now += 600;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), key, Qt::AltModifier);
        settle();
    };

    // Not yet registered: retrieving by key does nothing.
    EXPECT_FALSE(page->hotkeys().registered());
    press(Qt::Key_Q);
    EXPECT_EQ(heldList.opened, 0);
    ASSERT_TRUE(waitUntil([&] { return page->hotkeys().registered(); }, 2000));

    press(Qt::Key_Q); // no lines: the held bills
    EXPECT_EQ(heldList.opened, 1);
    press(Qt::Key_H); // no member: the member search
    EXPECT_EQ(vipSearches, 1);

    scan(sprite);
    // Taken after the scan and before any hold, as the base for both the blocked and the
    // successful hold below.
    const size_t held = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size();
    press(Qt::Key_Q); // lines: no retrieve
    EXPECT_EQ(heldList.opened, 1);
    // Set without a rebuild: the hotkey looks at the member on the bill when it is pressed, not at
    // the buttons on the screen.
    page->business().vip = memberWithCards(0);
    press(Qt::Key_H); // a member: nothing
    EXPECT_EQ(vipSearches, 1);

    // A board over the screen blocks every key.
    press(Qt::Key_Y);
    ASSERT_NE(qobject_cast<checkout::InputBoardPage*>(window->navigator()->top()), nullptr);
    press(Qt::Key_G);
    // The hold would send a request, so the test gives a wrong one 200 ms to appear in the log.
    settle(200);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), held);
    // Once the board is gone the same key works again, which shows that it was blocked by the
    // board and not lost for good.
    window->navigator()->pop();
    settle();
    press(Qt::Key_G); // lines: hold
    EXPECT_TRUE(waitUntil([&] { return sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size() == held + 1; }));
}

// Destroys a screen during the delay before its hotkeys are registered and checks that a callback
// registered later is still the one that runs. If the pending registration survived the screen, it
// would replace that callback with one bound to a deleted page.
TEST_F(NormalSalePageTest, AScreenEndedBeforeItsRegistrationRegistersNothing)
{
    qint64 now = 1'000'000;
    kit::HotkeyManager::setClockForTests([&] { return now; });
    ASSERT_TRUE(run(settings::SpTool::saveSetting([] {
        settings::SettingDto s = settings::SpTool::getSetting();
        s.hotkeyMap = settings::SettingDto::defaultHotkeys();
        return s;
    }())));
    kit::HotkeyManager::registerAllHotkey();
    // Shown on its own and not through the navigator, so the test owns it and may delete it
    // directly at the moment it chooses.
    auto* early = new BillEditSaleNormalPage;
    early->resize(800, 600);
    early->show();
    settle();
    delete early;
    // What registers after the screen's end keeps the keys: the ended screen's
    // half-second wait must not put its callbacks back.
    int runs = 0;
    kit::HotkeyManager::registerCallback(HotkeyType::saveDraft, [&](HotkeyType) { ++runs; });
    // Waits out the full delay plus a margin of 200 ms, so that a registration still pending would
    // have happened by now.
    settle(sale::SaleHotkeys::kRegisterDelayMs + 200);
    // The key goes to a plain widget that knows nothing about hotkeys, so a count of 1 means the
    // manager caught the key and ran the callback registered here.
    QWidget w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    now += 600;
    QTest::keyClick(&w, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(runs, 1);
}

} // namespace
