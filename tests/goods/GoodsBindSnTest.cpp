// Serial-number binding of a goods line: duplicates, the count limit, the
// back end's refusals with the cashier's answer, strict goods and confirm.
#include "SimFixture.h"

#include "goods/GoodsBindSn.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QApplication>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using goods::GoodsBindSn;
using model::BillType;
using model::GoodsDetailDto;

namespace {

// Stands in for the cashier: it records each toast and question in order and gives the preset
// answer to each question. Tests set answer before calling add.
class Prompts : public goods::BindSnPrompts {
public:
    bool answer = true;
    std::vector<QString> toasts;
    std::vector<QString> questions;
    void toast(const QString& text) override { toasts.push_back(text); }
    QCoro::Task<bool> confirm(QString question) override
    {
        questions.push_back(question);
        // Answers without suspending, so add goes on at once after the question.
        co_return answer;
    }
};

model::PtypeSerialNoDto serial(const char* snno, const char* ktypeId)
{
    model::PtypeSerialNoDto r;
    r.snno = QString::fromLatin1(snno);
    r.ktypeId = QString::fromLatin1(ktypeId);
    return r;
}

} // namespace

// Logs in, saves a store with warehouse 600001 and fetches real goods from the simulator. Tests
// copy goods_ and change the copy, then drive GoodsBindSn directly or through its page.
class GoodsBindSnTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("100");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        // The goods that owns SN0001 and SN0002, as the back end gives it.
        auto found = run(model::BillModelOther::getGoodsWithoutPriceBySn(nullptr, BillType::SaleBill,
                                                                         QStringLiteral("2026-12-14 10:00:00"),
                                                                         QStringLiteral("SN0001")));
        ASSERT_TRUE(found.ok() && found.value());
        goods_ = *found.value();
        // The tests start from a line without numbers; one left over from the lookup would count
        // as already bound.
        goods_.serialNoList.clear();
        // 2 is the loose kind, where the cashier may accept a refused number. Tests of the strict
        // rule set 1 themselves.
        goods_.snenabled = 2;
        goods_.unitQty = 1;
        // Drops the requests made during the setup, so that snCalls counts only what the test
        // causes.
        sim().clearRequests();
    }
    size_t snCalls() { return sim().requestsTo("/sale/shopsale/bill/getGoodsInfoBySnWithoutPrice").size(); }

    GoodsDetailDto goods_;
};

// On a sale each number is checked with the back end. A refusal becomes a question for loose
// goods, and the cashier's answer decides whether the number is added. The stock mark is a
// separate result that stays on the record.
TEST_F(GoodsBindSnTest, BackEndAnswersDecideTheQuestionAndTheStockMark)
{
    struct Case {
        const char* name;
        const char* number;
        bool batchKept; // the line keeps batch 20261202
        bool answer;
        const char* question; // empty: none asked
        bool added;
        bool inStock;
    };
    // An accepted unknown number is kept but marked as not in stock, while an accepted number of
    // another batch stays in stock. For a number that is not added, inStock is not checked, since
    // no record exists to carry the mark.
    const Case cases[] = {
        {"own number", "SN0001", false, true, "", true, true},
        {"unknown, accepted", "X9", false, true, "序列号[X9]已被使用或不存在，是否使用此序列号？", true, false},
        {"unknown, declined", "X9", false, false, "序列号[X9]已被使用或不存在，是否使用此序列号？", false, false},
        // Goods that keep no serial numbers answer without a record: nothing.
        {"goods without numbers", "SN0003", false, true, "", false, true},
        {"other batch", "SN0002", true, true, "序列号[SN0002]不是[20261202]的批次下序列号，是否使用此序列号？", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsDetailDto line = goods_;
        // Only a line that already has a batch can disagree with the batch of a number; without
        // one, the batch question does not come up.
        if (c.batchKept) {
            line.batchenabled = true;
            line.batchNo = QStringLiteral("20261202");
        }
        GoodsBindSn rules(line, {}, BillType::SaleBill, false);
        Prompts ui;
        ui.answer = c.answer;
        const bool added = run(rules.add(nullptr, ui, QString::fromLatin1(c.number)));
        EXPECT_EQ(added, c.added);
        if (QString::fromUtf8(c.question).isEmpty())
            EXPECT_TRUE(ui.questions.empty());
        else
            EXPECT_EQ(ui.questions, std::vector<QString>{QString::fromUtf8(c.question)});
        ASSERT_EQ(rules.records().size(), c.added ? 1u : 0u);
        if (c.added) {
            EXPECT_EQ(rules.records().front().isInTheStock, c.inStock);
            // The record takes the batch of the line, even for SN0002, which was accepted although
            // it belongs to another batch.
            EXPECT_EQ(rules.records().front().batchNo, line.batchNo);
        }
    }
}

// Pins the order of the checks in refusal. The first number differs in both warehouse and goods,
// and the warehouse reason must win; with the warehouse matching, the goods reason comes through.
TEST_F(GoodsBindSnTest, AnotherWarehouseIsNotInStockWhateverTheGoods)
{
    GoodsDetailDto other = goods_;
    other.ptypeId = QStringLiteral("999");
    other.serialNoList = {serial("A1", "600002")};
    // refusal writes to this argument only in the warehouse case, as the second half shows, so the
    // caller has to set it to true beforehand.
    bool inStock = true;
    EXPECT_EQ(GoodsBindSn::refusal(goods_, other, QStringLiteral("600001"), inStock), GoodsBindSn::notInStockReason);
    EXPECT_FALSE(inStock);

    other.serialNoList = {serial("A1", "600001")};
    inStock = true;
    EXPECT_EQ(GoodsBindSn::refusal(goods_, other, QStringLiteral("600001"), inStock), GoodsBindSn::otherGoodsReason);
    EXPECT_TRUE(inStock);
}

// Returns and transfers take any number on trust: it is trimmed, added and marked as in stock,
// with no request sent.
TEST_F(GoodsBindSnTest, OtherBillKindsAddWithoutAskingTheBackEnd)
{
    for (const auto kind : {BillType::SaleBackBill, BillType::GoodsTrans}) {
        GoodsBindSn rules(goods_, {}, kind, false);
        Prompts ui;
        EXPECT_TRUE(run(rules.add(nullptr, ui, QStringLiteral("  ZZ1 "))));
        ASSERT_EQ(rules.records().size(), 1u);
        EXPECT_EQ(rules.records().front().snno, QStringLiteral("ZZ1"));
        EXPECT_TRUE(rules.records().front().isInTheStock);
    }
    EXPECT_EQ(snCalls(), 0u);
}

// A number may occur once in the whole bill. Numbers are compared without surrounding blanks, both
// those handed in from the bill and those typed.
TEST_F(GoodsBindSnTest, DuplicatesAndDeletionFreeingANumber)
{
    GoodsBindSn rules(goods_, {QStringLiteral(" B1 ")}, BillType::SaleBackBill, false);
    Prompts ui;
    // B1 is refused because the bill lists it, and "B2 " because this line already holds B2. Each
    // refusal shows the same toast.
    EXPECT_FALSE(run(rules.add(nullptr, ui, QStringLiteral("B1"))));
    EXPECT_TRUE(run(rules.add(nullptr, ui, QStringLiteral("B2"))));
    EXPECT_FALSE(run(rules.add(nullptr, ui, QStringLiteral("B2 "))));
    EXPECT_EQ(ui.toasts, (std::vector<QString>{GoodsBindSn::inUseText, GoodsBindSn::inUseText}));

    // B1 was never added, so row 0 is B2; once it is removed the same number can be added again.
    rules.remove(0);
    EXPECT_TRUE(run(rules.add(nullptr, ui, QStringLiteral("B2"))));
    // A number of the bill whose row is deleted is freed there too.
    GoodsDetailDto withOne = goods_;
    // C1 is both a row of the line and in the bill's list of used numbers. Removing the row has to
    // clear both places, or the number could not be entered again.
    withOne.serialNoList = {serial("C1", "600001")};
    GoodsBindSn again(withOne, {QStringLiteral("C1")}, BillType::SaleBackBill, false);
    again.remove(0);
    EXPECT_TRUE(again.inUse().empty());
    EXPECT_TRUE(run(again.add(nullptr, ui, QStringLiteral("C1"))));
}

// The last constructor argument turns the limit on. With it the quantity caps the numbers; without
// it the numbers may exceed the quantity, which then follows on confirm.
TEST_F(GoodsBindSnTest, CountLimitAndQuantityRaisedOnConfirm)
{
    GoodsDetailDto two = goods_;
    two.unitQty = 2;
    GoodsBindSn limited(two, {}, BillType::SaleBackBill, true);
    Prompts ui;
    EXPECT_TRUE(run(limited.add(nullptr, ui, QStringLiteral("L1"))));
    EXPECT_TRUE(run(limited.add(nullptr, ui, QStringLiteral("L2"))));
    // Two numbers fill the quantity of 2, so the third is refused and the toast names the limit.
    EXPECT_FALSE(run(limited.add(nullptr, ui, QStringLiteral("L3"))));
    EXPECT_EQ(ui.toasts, std::vector<QString>{QStringLiteral("序列号数量不能大于2")});

    struct Case {
        int qty;
        int numbers;
        int confirmedQty;
    };
    // Confirm raises the quantity but never lowers it here: 1 with three numbers becomes 3, while
    // 5 with two numbers stays 5.
    for (const Case c : {Case{1, 3, 3}, Case{5, 2, 5}}) {
        GoodsDetailDto line = goods_;
        line.unitQty = c.qty;
        GoodsBindSn rules(line, {}, BillType::SaleBackBill, false);
        for (int i = 0; i < c.numbers; ++i)
            ASSERT_TRUE(run(rules.add(nullptr, ui, QStringLiteral("Q%1").arg(i))));
        EXPECT_EQ(rules.line().unitQty, core::Decimal(c.qty)) << "nothing changes before confirm";
        const auto out = rules.confirm(ui);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->unitQty, core::Decimal(c.confirmedQty));
        EXPECT_EQ(out->serialNoList.size(), static_cast<size_t>(c.numbers));
    }
}

// Both numbers are entered while the list is still empty, so a limit tested only before the
// request would let both in. It has to hold again when the answers arrive.
TEST_F(GoodsBindSnTest, NumbersScannedFasterThanTheirChecksStayWithinTheLimit)
{
    // The dialog on a sale, for a line of one unit that takes one number.
    kit::MainWindow window;
    window.navigator()->push(new QLabel("home"));
    window.resize(1200, 900);
    window.show();
    QApplication::setActiveWindow(&window);
    // A sale is needed here because it asks the back end; goods_ has quantity 1, and the limit is
    // on.
    auto* page = new goods::GoodsBindSnPage(goods_, {}, BillType::SaleBill, true);
    auto result = page->show(&window);
    QApplication::processEvents();

    // Two numbers of the line's own goods go in before the first check has
    // come back.
    kit::ZeltoTextField* field = page->searchBox()->field();
    field->setFocus();
    for (const char* number : {"SN0001", "SN0002"}) {
        // Selects the whole text so that the second number replaces the first, which may still be
        // in the field.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(number));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Collects the messages of the toasts currently in the window, for the wait and for its
    // failure message.
    const auto toasts = [&window] {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    };
    // Two requests prove that the second number got past the first test of the limit; the toast
    // then shows it was stopped after its check.
    ASSERT_TRUE(waitUntil([&] { return snCalls() == 2 && toasts().contains(QStringLiteral("序列号数量不能大于1")); }))
        << toasts().join('|').toStdString();
    // Removes replaced rows first, as they would otherwise be counted along with the current one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("snRow")).size(), 1);

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    const auto line = testsupport::waitFor(result).value<GoodsDetailDto>();
    ASSERT_EQ(line.serialNoList.size(), 1u);
    // Whichever check came back first.
    const QString kept = line.serialNoList[0].snno.value_or(QString());
    EXPECT_TRUE(kept == QStringLiteral("SN0001") || kept == QStringLiteral("SN0002")) << kept.toStdString();
    EXPECT_EQ(line.unitQty, core::Decimal(1));
}

// Strict goods differ from loose ones in three places: a refused number cannot be accepted,
// confirm needs at least one number, and closing without numbers gives no line.
TEST_F(GoodsBindSnTest, StrictGoodsNeedKnownNumbers)
{
    GoodsDetailDto strict = goods_;
    strict.snenabled = 1;
    GoodsBindSn rules(strict, {}, BillType::SaleBill, false);
    Prompts ui;
    // No override: the refusal is shown and nothing is asked.
    EXPECT_FALSE(run(rules.add(nullptr, ui, QStringLiteral("X9"))));
    EXPECT_TRUE(ui.questions.empty());
    // The text is the refusal alone, without the closing words that turn it into a question for
    // loose goods.
    EXPECT_EQ(ui.toasts, std::vector<QString>{QStringLiteral("序列号[X9]已被使用或不存在")});

    // An empty result means the dialog has to stay open; the toast tells the cashier why.
    EXPECT_FALSE(rules.confirm(ui));
    EXPECT_EQ(ui.toasts.back(), GoodsBindSn::noneSetText);
    EXPECT_FALSE(rules.closed()) << "closing keeps strict goods without numbers off the bill";

    // The earlier refusals leave nothing behind: a known number is added and the same rules object
    // then confirms.
    EXPECT_TRUE(run(rules.add(nullptr, ui, QStringLiteral("SN0001"))));
    EXPECT_TRUE(rules.confirm(ui));

    // Goods that keep numbers without the strict rule confirm an empty list,
    // and closing gives the line unchanged.
    GoodsBindSn loose(goods_, {}, BillType::SaleBill, false);
    const auto out = loose.confirm(ui);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->serialNoList.empty());
    EXPECT_TRUE(loose.closed());
}

// The demo combo's cola takes the cola's own serial numbers: the back end
// names the SKU and unit each number is bound to, and the combo's line
// carries the same. A line of the cola in another unit is still told the
// number belongs elsewhere.
TEST_F(GoodsBindSnTest, TheCombosColaTakesItsOwnNumbers)
{
    const auto combo = run(model::BillModelOther::getComboById(nullptr, QStringLiteral("800001")));
    ASSERT_TRUE(combo.ok() && combo.value());
    const auto& details = combo.value()->suitDetails;
    // Finds the cola among the parts of the combo by its goods id, so the test does not depend on
    // the order of the parts.
    const auto cola = std::find_if(details.begin(), details.end(),
                                   [](const model::PtypeSuitDetailModel& d) { return d.ptypeId == "500001"; });
    ASSERT_NE(cola, details.end());
    GoodsDetailDto line = cola->changeModel(1);
    // Set by hand, as is batchenabled below, so that a mismatch ends in a refusal toast and no
    // batch can play a part.
    line.snenabled = 1; // the cola keeps serial numbers strictly
    line.batchenabled = false;
    // The SKU and the unit are what the numbers are matched against. If the combo's line lacked
    // them, the cases below would fail for a reason of their own, so this stops the test first.
    ASSERT_EQ(line.skuId.value_or(QString()), QStringLiteral("510001"));
    ASSERT_EQ(line.unitId, QStringLiteral("520001"));

    struct Case {
        const char* name;
        const char* unitId;
        const char* number;
        const char* refusal; // empty: added
    } cases[] = {
        {"first number", "520001", "SN0001", ""},
        {"second number", "520001", "SN0002", ""},
        {"the cola by the box", "520011", "SN0001", "序列号[SN0001]已被其他商品或sku绑定"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoodsDetailDto l = line;
        l.unitId = QString::fromLatin1(c.unitId);
        // New rules for each row, so SN0001 is not a duplicate when it comes up again.
        GoodsBindSn rules(l, {}, BillType::SaleBill, false);
        Prompts ui;
        const bool added = run(rules.add(nullptr, ui, QString::fromLatin1(c.number)));
        EXPECT_TRUE(ui.questions.empty());
        if (QString::fromUtf8(c.refusal).isEmpty()) {
            EXPECT_TRUE(added);
            // The message after the check is evaluated only when the check fails, and then there
            // is at least one toast for front() to read.
            EXPECT_TRUE(ui.toasts.empty()) << ui.toasts.front().toStdString();
        } else {
            EXPECT_FALSE(added);
            EXPECT_EQ(ui.toasts, std::vector<QString>{QString::fromUtf8(c.refusal)});
        }
    }
}
