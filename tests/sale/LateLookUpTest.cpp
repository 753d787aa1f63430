// A goods look-up whose answer comes late, on the real sale screen against
// the simulator: one the cashier left at its spinner (the back key), one
// answered while the checkout is open, one answered after the bill was
// saved. None puts its goods on a bill: the simulator books what the
// checkout asked for, and the next customer's bill stays empty. A code
// scanned while the checkout is open is refused with a word. The same for a
// code searched on the weighed-goods screen's own goods panel.
#include "BookedBill.h"
#include "SaleScreenFixture.h"

#include "backend/RequestUi.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoToast.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillSubmit.h"

#include <QElapsedTimer>
#include <algorithm>

using core::Decimal;

namespace {

const QString kLateSprite = QStringLiteral("6900000000028"); // 3.00
const QString kLateShirt = QStringLiteral("6900000000059");  // 59.00
const std::string kLookUp = "/sale/shopsale/bill/selectPtypeAndCombo";

} // namespace

class LateLookUpTest : public SaleScreenTest {
protected:
    void TearDown() override
    {
        backend::setRequestUi(&ui_.ui);
        SaleScreenTest::TearDown();
    }
    size_t lookUps() { return sim().requestsTo(kLookUp).size(); }
    // The code typed into the scan field and Enter, as a scanner does.
    void scanCode(const QString& code)
    {
        QTest::keyClicks(page->scanField(), code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
    }
};

TEST_F(LateLookUpTest, AnAnswerForABillLeftPaidOrUnderPaymentGoesOntoNoBill)
{
    enum class When { leftAtSpinner, checkoutOpen, afterSave };
    struct Case {
        const char* name;
        When when;
        int delayMs; // below the scan's own 5 s time-out
    };
    const Case cases[] = {
        {"left at its spinner", When::leftAtSpinner, 3000},
        {"answered while the checkout is open", When::checkoutOpen, 2000},
        {"answered after the save", When::afterSave, 4000},
    };
    kit::KitRequestUi spinner{std::function<QWidget*()>{}, window->navigator()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend::setRequestUi(c.when == When::leftAtSpinner ? static_cast<backend::RequestUi*>(&spinner)
                                                            : static_cast<backend::RequestUi*>(&ui_.ui));
        sim().setFault(kLookUp, testsupport::lateAnswer(c.delayMs));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        const size_t asked = lookUps();
        QElapsedTimer since;
        since.start();
        scanCode(kLateSprite);
        ASSERT_TRUE(waitUntil([&] { return lookUps() == asked + 1; })) << "the sprite was not asked for";
        if (c.when == When::leftAtSpinner) {
            ASSERT_TRUE(waitUntil([&] { return spinner.openLoadingCount() == 1; }));
            QTest::keyClick(window->navigator()->top(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return spinner.openLoadingCount() == 0; }));
        }
        // The shirt is found at once.
        ASSERT_NO_FATAL_FAILURE(scan(kLateShirt));
        ASSERT_EQ(lines().size(), 1u);
        const QString shirt = lines()[0].ptypeId;

        tapOnce(page->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->rules().payTotal, Decimal(59));
        if (c.when == When::checkoutOpen) {
            // The simulator's delay itself: the answer comes while the
            // checkout is open.
            QTest::qWait(int(std::max<qint64>(0, c.delayMs - since.elapsed())) + 700);
            EXPECT_EQ(lines().size(), 1u) << "the answer joined the bill under the checkout";
            // A code that reaches the screen meanwhile is refused, and asked
            // for nowhere.
            const size_t beforeRefused = lookUps();
            scanCode(kLateSprite);
            EXPECT_TRUE(toastShown(sale::BillSubmit::kPaying));
            EXPECT_EQ(lookUps(), beforeRefused);
            EXPECT_EQ(lines().size(), 1u);
        }
        payCash(dialog, "100");
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill after the checkout";
        if (c.when == When::afterSave) {
            EXPECT_LT(since.elapsed(), c.delayMs) << "saved only after the answer came: the case shows nothing";
        }
        const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
        ASSERT_EQ(booked.lines.size(), 1u);
        EXPECT_EQ(booked.lines[0].ptypeId, shirt);
        EXPECT_EQ(booked.total, Decimal(59));
        EXPECT_EQ(booked.paid(), Decimal(59)) << "the payments are not the bill's total";

        // Past the answer: the next customer's bill stays empty.
        QTest::qWait(int(std::max<qint64>(0, c.delayMs - since.elapsed())) + 700);
        EXPECT_TRUE(lines().empty()) << "the answer landed on the next bill";
        sim().clearFaults();
    }
}

// The weighed-goods screen's own goods search: a code submitted in its search
// field whose answer comes after the bill it was searched for was paid or
// cleared. Its single hit goes onto no bill.
class LateFreshSearchTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore(
            {testsupport::demoPayway("W1", "P1", 0, "现金"), testsupport::demoPayway("W5", "P5", 1, "银行卡")});
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        settings::SettingDto s = settings::SpTool::getSetting();
        s.openFreshWight = false; // no scale at hand: the goods come as found
        ASSERT_TRUE(run(settings::SpTool::saveSetting(s)));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        sale::CheckoutServices services = sale::CheckoutServices::fromTill();
        services.print = [](QObject*, model::BillType, model::GoodsBillDto, devices::BillPrintJob::Options)
            -> QCoro::Task<void> { co_return; };
        services.openCashBox = [](QObject*) -> QCoro::Task<void> { co_return; };
        page = new sale::BillEditSaleFreshPage;
        opener = std::make_unique<sale::CheckoutDialogOpener>(page, nullptr, services);
        page->setCheckoutOpener(opener.get());
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        // The panel's first page of goods is in before any answer is held back.
        ASSERT_TRUE(waitUntil([&] { return !page->goodsPanel()->panel().dataList().empty(); }));
    }
    void TearDown() override
    {
        window.reset();
        opener.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }
    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    size_t lookUps() { return sim().requestsTo(kLookUp).size(); }
    // `code` typed into the panel's search field and Enter.
    void search(const QString& code)
    {
        QLineEdit* field = page->goodsPanel()->searchField();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void tapOnce(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::BillEditSaleFreshPage* page = nullptr;
    std::unique_ptr<sale::CheckoutDialogOpener> opener;
};

TEST_F(LateFreshSearchTest, AHitFoundAfterItsBillWasPaidOrClearedGoesOntoNoBill)
{
    enum class Then { paid, cleared };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"paid in cash meanwhile", Then::paid},
        {"cleared meanwhile", Then::cleared},
    };
    const int delayMs = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty bill, whatever the last one left.
        if (!lines().empty()) {
            tapOnce(page->button(QStringLiteral("清空")));
            ASSERT_TRUE(waitUntil([&] { return lines().empty(); }));
        }
        // The shirt is found at once.
        size_t asked = lookUps();
        ASSERT_NO_FATAL_FAILURE(search(kLateShirt));
        ASSERT_TRUE(waitUntil([&] { return lines().size() == 1u; })) << "the shirt was not found";
        const QString shirt = lines()[0].ptypeId;
        ASSERT_TRUE(waitUntil([&] { return lookUps() > asked; }));
        // The sprite's answer comes late.
        sim().setFault(kLookUp, testsupport::lateAnswer(delayMs));
        asked = lookUps();
        QElapsedTimer since;
        since.start();
        ASSERT_NO_FATAL_FAILURE(search(kLateSprite));
        ASSERT_TRUE(waitUntil([&] { return lookUps() == asked + 1; })) << "the sprite was not asked for";

        if (c.then == Then::paid) {
            tapOnce(page->findChild<QWidget*>(QStringLiteral("payBox")));
            checkout::CheckoutDialog* dialog = testsupport::checkoutShown(window.get());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->rules().payTotal, Decimal(59));
            testsupport::payCash(dialog, "100");
        } else {
            tapOnce(page->button(QStringLiteral("清空")));
        }
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "the bill stayed";
        EXPECT_LT(since.elapsed(), delayMs) << "the answer came before the bill went: the case shows nothing";
        if (c.then == Then::paid) {
            const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
            ASSERT_EQ(booked.lines.size(), 1u);
            EXPECT_EQ(booked.lines[0].ptypeId, shirt);
            EXPECT_EQ(booked.total, Decimal(59));
            EXPECT_EQ(booked.paid(), Decimal(59));
        }

        // Past the answer: the next bill stays empty.
        QTest::qWait(int(std::max<qint64>(0, delayMs - since.elapsed())) + 700);
        EXPECT_TRUE(lines().empty()) << "the late hit landed on the next bill";
        sim().clearFaults();
    }
}
