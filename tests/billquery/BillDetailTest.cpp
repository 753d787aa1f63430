/*
 * Drives BillDetail, the state behind the bill shown next to a list, with bills served from
 * memory. FakeBills hands BillDetail a loader coroutine that looks a bill up by code and answers
 * after that bill's own delay, so a test can make an older load finish after a newer one. The
 * tests select bills, run the returned tasks to their end and then read the shown lines, the empty
 * state, the take-back and the reprint right. The grouping of combo lines is checked on its own,
 * without a loader.
 */
#include "billquery/BillDetail.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "TestSupport.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>
#include <chrono>

using core::Json;
using namespace billquery;

namespace detail_test {

// Sets just the fields that the grouping and these checks need. A line belongs to the combo whose
// comboRowId equals its comboRowParId, and "0" as parent marks a line that stands by itself.
model::GoodsDetailDto detailLine(const char* name, bool combo, const char* rowId, const char* parId)
{
    model::GoodsDetailDto l;
    l.pFullName = QString::fromUtf8(name);
    l.comboRow = combo;
    l.comboRowId = QString::fromUtf8(rowId);
    l.comboRowParId = QString::fromUtf8(parId);
    return l;
}

// Gives one string per top-level line, with the names of its combo details joined on by "+". Combo
// 7 holding two details becomes "套餐+面包+奶", so a single comparison checks order, grouping and
// dropped lines together. A line without a name counts as empty text.
QStringList names(const std::vector<ShownLine>& lines)
{
    QStringList out;
    for (const auto& s : lines) {
        QString n = s.line.pFullName.value_or(QString());
        for (const auto& d : s.comboDetails)
            n += QLatin1Char('+') + d.pFullName.value_or(QString());
        out << n;
    }
    return out;
}

TEST(BillDetailLines, CombosCarryTheirDetailLines)
{
    // The two details of combo 7 are split by another combo, so they can be gathered by id but not
    // by position. The last line names parent 5, which no line here has, and is expected to vanish
    // instead of moving to the top level.
    const std::vector<model::GoodsDetailDto> loaded = {
        detailLine("水", false, "0", "0"),
        detailLine("套餐", true, "7", "0"),
        detailLine("面包", false, "8", "7"),
        detailLine("空套餐", true, "9", "0"),
        detailLine("奶", false, "10", "7"),
        detailLine("孤行", false, "11", "5"),
    };
    EXPECT_EQ(names(topLevelLines(loaded)), QStringList({"水", "套餐+面包+奶", "空套餐"}));
    EXPECT_TRUE(topLevelLines({}).empty());
}

// Bills by code, each answered after its delay.
struct FakeBills {
    struct Entry {
        model::GoodsBillDto bill;
        int delayMs = 0;
    };
    std::map<QString, Entry> bills;
    QStringList asked;

    BillDetail::Loader loader()
    {
        // The callable keeps a pointer to this FakeBills, which must therefore outlive the loads
        // started through it. The two codes are taken by value and so live in the coroutine's own
        // frame across the wait.
        return [this](QString vchcode, QString vchtype) -> QCoro::Task<std::optional<model::GoodsBillDto>> {
            // Noted before the lookup, so a code that is not in the map still counts as asked; an
            // empty list proves that the loader was not called at all.
            asked << vchcode + QLatin1Char('/') + vchtype;
            auto it = bills.find(vchcode);
            if (it == bills.end())
                co_return std::nullopt;
            // Copied before the wait, so what is returned afterwards no longer depends on the map.
            const Entry entry = it->second;
            const auto delay = std::chrono::milliseconds(entry.delayMs);
            co_await QCoro::sleepFor(delay);
            co_return entry.bill;
        };
    }
};

model::GoodsBillDto billOf(const char* vchcode, const char* vchtype, std::vector<model::GoodsDetailDto> out,
                           std::vector<model::GoodsDetailDto> in = {})
{
    model::GoodsBillDto b;
    b.vchcode = QString::fromUtf8(vchcode);
    b.vchtype = QString::fromUtf8(vchtype);
    b.outDetail = std::move(out);
    b.inDetail = std::move(in);
    return b;
}

class BillDetailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings::SpCustomUtil::open();
        // S1 answers after 80 ms and S2 after 0 ms. That gap is what lets a load of S1 started
        // first end last.
        fake.bills[QStringLiteral("S1")] = {billOf("S1", "SaleBill", {detailLine("水", false, "0", "0")}), 80};
        fake.bills[QStringLiteral("S2")] = {billOf("S2", "SaleBill", {detailLine("奶", false, "0", "0")}), 0};
        fake.bills[QStringLiteral("C1")] = {
            billOf("C1", "SaleChangeBill", {detailLine("换出", false, "0", "0")}, {detailLine("换入", false, "0", "0")}), 0};
        fake.bills[QStringLiteral("C2")] = {billOf("C2", "SaleChangeBill", {detailLine("换出", false, "0", "0")}), 0};
        fake.bills[QStringLiteral("R1")] = {billOf("R1", "SaleBackBill", {}, {detailLine("退回", false, "0", "0")}), 0};
    }
    void TearDown() override { settings::SpCustomUtil::close(); }

    // Waits for the task up to kAwaitMs. The default argument is evaluated at the call, so a
    // location reported from here is the test's line and not this helper's.
    template <class T>
    static T run(QCoro::Task<T>&& task, std::source_location where = std::source_location::current())
    {
        return testsupport::waitFor(std::move(task), testsupport::kAwaitMs, where);
    }

    // Being a member, it exists before SetUp opens the settings and goes away after TearDown has
    // closed them.
    testsupport::TempDataHome home_;
    FakeBills fake;
};

TEST_F(BillDetailTest, AnOlderLoadNeverReplacesANewerSelection)
{
    BillDetail detail(OrderBillType::OrderSelling, fake.loader());
    // Not awaited on purpose: a QCoro task runs at once up to its first suspension, so the load of
    // S1 is already under way when S2 is selected.
    auto slow = detail.select(QStringLiteral("S1"), QStringLiteral("SaleBill"), "12.0");
    EXPECT_TRUE(run(detail.select(QStringLiteral("S2"), QStringLiteral("SaleBill"), "3.0")));
    // False is the answer of a selection that was overtaken. Its bill arrives after that of S2 and
    // must leave code, total and lines as S2 set them.
    EXPECT_FALSE(run(std::move(slow)));
    EXPECT_EQ(detail.shownVchcode(), "S2");
    EXPECT_EQ(detail.bill().currencyBillTotal, "3.0");
    EXPECT_EQ(names(detail.shownLines()), QStringList{"奶"});
    // The take-back hands on the loaded bill only for its own row.
    EXPECT_FALSE(detail.takeBack(QStringLiteral("S1")).has_value());
    const auto taken = detail.takeBack(QStringLiteral("S2"));
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->vchcode, "S2");
    EXPECT_EQ(taken->outDetail.size(), 1u);
}

TEST_F(BillDetailTest, EmptyStatesAndShownSides)
{
    BillDetail detail(OrderBillType::OrderSaled, fake.loader());
    EXPECT_TRUE(detail.isEmpty());

    // No kind text: nothing is asked, the empty state stays.
    EXPECT_TRUE(run(detail.select(QStringLiteral("X9"), std::nullopt, "0")));
    EXPECT_TRUE(fake.asked.isEmpty());
    EXPECT_TRUE(detail.isEmpty());
    // An unknown bill: the empty state, and no take-back.
    EXPECT_TRUE(run(detail.select(QStringLiteral("X9"), QStringLiteral("SaleBill"), "0")));
    EXPECT_TRUE(detail.isEmpty());
    EXPECT_FALSE(detail.takeBack(QStringLiteral("X9")).has_value());

    struct Case {
        const char* code;
        const char* kind;
        bool inChosen;
        QStringList lines;
        bool toggle;
    };
    // R1 has in-lines alone and gets no toggle. C1 has both sides, so the choice decides which is
    // shown. C2 is an exchange without in-lines: choosing "in" falls back to its out-lines, yet
    // the toggle stays.
    const Case cases[] = {
        {"R1", "SaleBackBill", true, {"退回"}, false},
        {"C1", "SaleChangeBill", true, {"换入"}, true},
        {"C1", "SaleChangeBill", false, {"换出"}, true},
        {"C2", "SaleChangeBill", true, {"换出"}, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(run(detail.select(QString::fromUtf8(c.code), QString::fromUtf8(c.kind), "1.0")));
        EXPECT_FALSE(detail.isEmpty());
        EXPECT_EQ(names(detail.shownLines(c.inChosen)), c.lines) << c.code << c.inChosen;
        EXPECT_EQ(detail.showsExchangeToggle(), c.toggle) << c.code;
    }
}

TEST_F(BillDetailTest, ReprintOnlyInTheQueryWithTheRightAndNotForExchanges)
{
    struct Case {
        OrderBillType mode;
        Json right;
        const char* code;
        const char* kind;
        bool reprint;
    };
    // The first three rows hold mode and right constant and vary the kind of bill; the rest take
    // away the right or the mode. A right that is false and one that is absent must both refuse.
    const Case cases[] = {
        {OrderBillType::OrderSaled, true, "S2", "SaleBill", true},
        {OrderBillType::OrderSaled, true, "R1", "SaleBackBill", true},
        {OrderBillType::OrderSaled, true, "C1", "SaleChangeBill", false},
        {OrderBillType::OrderSaled, false, "S2", "SaleBill", false},
        {OrderBillType::OrderSaled, nullptr, "S2", "SaleBill", false},
        {OrderBillType::OrderSelling, true, "S2", "SaleBill", false},
    };
    for (const auto& c : cases) {
        Json rights = Json::object();
        // A null right leaves the key out altogether, which is a different case from storing
        // false.
        if (!c.right.is_null())
            rights["shopsaleprintpatchworknote"] = c.right;
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(rights)));
        BillDetail detail(c.mode, fake.loader());
        ASSERT_TRUE(run(detail.select(QString::fromUtf8(c.code), QString::fromUtf8(c.kind), "1.0")));
        EXPECT_EQ(detail.mayReprint(), c.reprint) << c.code << " " << c.right.dump();
    }
}

} // namespace detail_test
