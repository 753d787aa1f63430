// The transfer bill screen's goods field as a scanner uses it: in both
// modes, with the till's own loading dialogs over the screen and, for a
// requisition, the question about where to ask first, a code goes into the
// field with no tap and adds its goods; the field keeps the keyboard for the
// next code. Codes that come while the look-up of the one before is still
// under way each add their goods, in the order they were scanned.
#include "DemoStore.h"
#include "KeysAtPace.h"
#include "LoadingDialogsWindow.h"
#include "TransferFixture.h"
#include "backend/RequestUi.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "transfer/TenderBillPage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using core::Decimal;
using core::Json;
using namespace transfer;

namespace {

const std::string kScanFieldLookUp = "/sale/shopsale/bill/selectPtypeAndCombo";
const QString kScanFieldSprite = QStringLiteral("6900000000028"); // 雪碧: no batch to choose
const QString kScanFieldShirt = QStringLiteral("6900000000059");  // 纯棉T恤: no batch to choose

struct ScanFieldMode {
    const char* name;
    TenderBillType mode;
    const char* askedWith; // the answer tapped first, when the screen asks
};
const ScanFieldMode kScanFieldModes[] = {
    {"transfer", TenderBillType::StockBillApply, nullptr},
    {"requisition, asked where to ask", TenderBillType::TenderBillApply, "向门店要货"},
};

} // namespace

class TransferScanFieldTest : public transfertest::TransferSimTest {
protected:
    void SetUp() override
    {
        TransferSimTest::SetUp();
        grant({"recordsheetGoodsTransOrderBillcreate", "recordsheetGoodsTransStockBillcreate"});
    }
    void TearDown() override
    {
        shown_.reset();
        backend::setRequestUi(&ui_.ui);
        TransferSimTest::TearDown();
    }

    // The screen opened from a home in a window of its own, as the home
    // menu opens it, with the till's loading dialogs over it.
    TenderBillPage* open(const ScanFieldMode& m)
    {
        shown_.reset();
        backend::setRequestUi(&ui_.ui);
        shown_ = std::make_unique<testsupport::LoadingDialogsWindow>();
        shown_->open("home");
        if (::testing::Test::HasFatalFailure())
            return nullptr;

        page_ = new TenderBillPage(m.mode);
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&shown_->window), page_).then([](const QVariant&) {});
        if (m.askedWith) {
            QPushButton* answer = nullptr;
            if (!waitUntil([&] {
                    for (auto* b : shown_->window.findChildren<QPushButton*>())
                        if (b->text() == QString::fromUtf8(m.askedWith) && b->isVisible())
                            answer = b;
                    return answer != nullptr;
                }))
                return nullptr;
            QTest::mouseClick(answer, Qt::LeftButton);
        }
        if (!waitUntil([&] { return settled(); }))
            return nullptr;
        QApplication::processEvents();
        return page_;
    }
    // Built, on top, and no code being handled.
    bool settled() const
    {
        return page_->isBuilt() && shown_->window.navigator()->top() == page_ && !page_->session().scanning();
    }
    std::string onTop() const
    {
        return shown_->window.navigator()->top()->metaObject()->className() + std::string(" ")
            + ui_.ui.toasts.join(" | ").toStdString();
    }
    // The codes looked up, in the order they were sent.
    std::vector<std::string> lookedUp()
    {
        std::vector<std::string> codes;
        for (const auto& r : sim().requestsTo(kScanFieldLookUp))
            codes.push_back(Json::parse(r.body)["queryParams"].value("filterValue", ""));
        return codes;
    }

    std::unique_ptr<testsupport::LoadingDialogsWindow> shown_;
    TenderBillPage* page_ = nullptr;
};

TEST_F(TransferScanFieldTest, ACodeGoesIntoTheGoodsFieldWithNoTapFirst)
{
    for (const ScanFieldMode& m : kScanFieldModes) {
        SCOPED_TRACE(m.name);
        TenderBillPage* page = open(m);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), page->goodsField()) << "the screen opened without the keyboard in its field";

        testsupport::KeysAtPace keys(&shown_->window);
        for (int i = 1; i <= 2; ++i) {
            keys.scan(kScanFieldSprite);
            // A code the field took is being looked up at once, under the
            // loading dialog; one that went nowhere left nothing to wait for.
            ASSERT_TRUE(!settled() || page->session().total() == Decimal(i)) << "scan " << i << " went nowhere";
            ASSERT_TRUE(waitUntil([&] { return settled() && page->session().total() == Decimal(i); }))
                << "scan " << i << " on top: " << onTop();
            EXPECT_EQ(QApplication::focusWidget(), page->goodsField()) << "after scan " << i;
        }
        EXPECT_EQ(page->session().lines().size(), 1u);
    }
}

// The first code's look-up is slow; the next two come 150 ms apart while it
// is still under way. Each adds its goods once, in the order scanned: the
// same goods again goes onto its line, never a line of its own.
TEST_F(TransferScanFieldTest, CodesScannedDuringALookUpAreEachAddedInTheirOrder)
{
    for (const ScanFieldMode& m : kScanFieldModes) {
        SCOPED_TRACE(m.name);
        sim().clearRequests();
        TenderBillPage* page = open(m);
        ASSERT_NE(page, nullptr);
        sim().setFault(kScanFieldLookUp, testsupport::lateAnswer(1500));

        testsupport::KeysAtPace keys(&shown_->window);
        const QStringList codes = {kScanFieldSprite, kScanFieldShirt, kScanFieldSprite};
        for (int i = 0; i < codes.size(); ++i) {
            if (i > 0)
                QTest::qWait(150);
            keys.scan(codes[i]);
        }
        // Every code the field took is being handled or waits its turn.
        ASSERT_TRUE(waitUntil([&] { return settled(); })) << onTop();
        QApplication::processEvents();
        std::vector<std::string> expected;
        for (const QString& c : codes)
            expected.push_back(c.toStdString());
        EXPECT_EQ(lookedUp(), expected) << "a code did not reach its look-up, or not in its order";

        const Lines& lines = page->session().lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].fullbarcode, kScanFieldSprite) << "the goods were added out of their order";
        EXPECT_EQ(lines[0].unitQty, Decimal(2));
        EXPECT_EQ(lines[1].fullbarcode, kScanFieldShirt);
        EXPECT_EQ(lines[1].unitQty, Decimal(1));
        EXPECT_EQ(page->session().total(), Decimal(3));
        EXPECT_EQ(QApplication::focusWidget(), page->goodsField());
        EXPECT_TRUE(page->goodsField()->text().isEmpty());
        sim().clearFaults();
    }
}

// 提交 pressed while a scanned code is still being looked up: the bill would
// go without the goods on their way, or they would land on a bill already
// sent. The press is refused in words and sends nothing; the goods then
// land on the bill still on screen.
TEST_F(TransferScanFieldTest, SubmitWaitsForTheCodesStillBeingLookedUp)
{
    const ScanFieldMode& transfer = kScanFieldModes[0];
    TenderBillPage* page = open(transfer);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->submitButton(), nullptr);
    sim().setFault(kScanFieldLookUp, testsupport::lateAnswer(1500));
    sim().clearRequests();

    testsupport::KeysAtPace(&shown_->window).scan(kScanFieldSprite);
    ASSERT_TRUE(waitUntil([&] { return page->session().scanning(); })) << onTop();
    QTest::mouseClick(page->submitButton(), Qt::LeftButton);
    QApplication::processEvents();
    QStringList toasts;
    for (auto* t : shown_->window.findChildren<kit::ZeltoToastView*>())
        toasts << t->spec().message;
    EXPECT_TRUE(toasts.contains(kit::kScansPending)) << toasts.join(" | ").toStdString();
    for (const auto& r : sim().requests())
        EXPECT_EQ(r.path, kScanFieldLookUp) << "sent while a code was being looked up";

    ASSERT_TRUE(waitUntil([&] { return settled(); })) << onTop();
    ASSERT_EQ(page->session().lines().size(), 1u);
    EXPECT_EQ(page->session().lines()[0].fullbarcode, kScanFieldSprite);
    sim().clearFaults();
}
