// Receiving an incoming transfer line by line: what a line still awaits,
// the corrections of the quantity field, the serial-number choice and the
// request the receipt makes.
#include "TransferFixture.h"
#include "transfer/TenderReceipt.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using namespace transfer;
using transfertest::goodsLine;

namespace {

// qty counts units, rate is the base units in one unit, and done is already in base units. Giving
// serials turns snenabled on and adds the numbers SN1, SN2 and so on; their count need not match
// qty.
model::GoodsDetailDto pendingLine(const char* id, const char* qty, const char* rate, const char* done, int serials = 0)
{
    auto l = goodsLine("500001", "510001", qty, rate);
    l.detailId = QString::fromLatin1(id);
    l.completedQty = Decimal::parseOr0(done);
    l.snenabled = serials > 0 ? 1 : 0;
    for (int i = 0; i < serials; ++i)
        l.serialNoList.push_back(model::PtypeSerialNoDto::scanned(QStringLiteral("SN%1").arg(i + 1), QString()));
    return l;
}

// The lines go into outDetail, the list whose positions the receipt's line indexes follow.
model::GoodsBillDto billOf(std::vector<model::GoodsDetailDto> lines)
{
    model::GoodsBillDto b;
    b.vchcode = QStringLiteral("890501");
    b.outDetail = std::move(lines);
    return b;
}

// n must not be larger than the number offered, since resize would fill the rest with blank serial
// numbers.
std::vector<model::PtypeSerialNoDto> first(const TenderReceipt& r, std::size_t line, std::size_t n)
{
    auto offered = r.offeredSerials(line);
    offered.resize(n);
    return offered;
}

} // namespace

TEST(TenderReceipt, PendingQuantityAndItsLimit)
{
    struct Case {
        const char *qty, *rate, *done, *pending;
    };
    // What is pending is (qty * rate - done) / rate. For 2 units of 12 with 12 done that is (24 -
    // 12) / 12 = 1; for 1 unit of 3 with 1 done it is 2 / 3, rounded to eight places.
    for (const Case& c : {Case{"5", "1", "2", "3"}, Case{"2", "12", "12", "1"}, Case{"2", "12", "24", "0"},
                          Case{"1", "3", "1", "0.66666667"}, Case{"4", "1", "0", "4"}})
        EXPECT_EQ(TenderReceipt::pendingQty(pendingLine("1", c.qty, c.rate, c.done)), Decimal::parseOr0(c.pending))
            << c.qty << "/" << c.rate << "/" << c.done;

    TenderReceipt r(billOf({pendingLine("1", "5", "1", "2"), pendingLine("2", "2", "12", "24")}), false);
    const auto s = r.typeQty(0, "4");
    // 5 less 2 leaves 3, so a typed 4 is set back. A corrected quantity comes back with a decimal,
    // "3.0", while an accepted one stays as typed.
    EXPECT_EQ(s.text, "3.0");
    EXPECT_EQ(s.toast, kAbovePending);
    EXPECT_EQ(r.quantity(0), Decimal(3));
    EXPECT_FALSE(r.editable(1));
    EXPECT_EQ(r.typeQty(1, "1").text, "0"); // nothing pending: the field takes nothing
}

TEST(TenderReceipt, QuantityFieldAgainstChosenSerialNumbers)
{
    struct Case {
        bool strict;
        std::size_t chosen;
        const char* typed;
        const char* shown;
        QString toast;
    };
    // Five are pending in each case. In loose mode the chosen numbers are a lower limit: with two
    // chosen, 1 is raised to 2 but 3 may stand. In strict mode the quantity must equal their
    // count, so 3 falls back to 2. With none chosen only the pending quantity limits it.
    const Case cases[] = {
        {false, 2, "1", "2.0", kBelowSnCount},
        {false, 2, "3", "3", QString()},
        {true, 2, "3", "2.0", kSnCountMustMatch},
        {true, 0, "4", "4", QString()},
        {true, 0, "6", "5.0", kAbovePending},
    };
    for (const Case& c : cases) {
        // A new receipt for each case, so that no earlier choice or quantity carries over.
        TenderReceipt r(billOf({pendingLine("1", "5", "1", "0", 5)}), c.strict);
        ASSERT_TRUE(r.chooseSerials(0, first(r, 0, c.chosen)).isEmpty());
        const auto s = r.typeQty(0, QString::fromLatin1(c.typed));
        EXPECT_EQ(s.text, QString::fromLatin1(c.shown)) << c.strict << c.chosen << c.typed;
        EXPECT_EQ(s.toast, c.toast) << c.strict << c.chosen << c.typed;
    }
}

TEST(TenderReceipt, SerialChoiceRaisesButNeverExceedsWhatIsPending)
{
    TenderReceipt loose(billOf({pendingLine("1", "8", "1", "0", 8)}), false);
    loose.typeQty(0, "5");
    loose.chooseSerials(0, first(loose, 0, 3));
    // Three numbers fit within the typed 5, so the quantity stays. Six do not, and raise it to 6.
    EXPECT_EQ(loose.quantity(0), Decimal(5));
    loose.chooseSerials(0, first(loose, 0, 6));
    EXPECT_EQ(loose.quantity(0), Decimal(6));

    TenderReceipt strict(billOf({pendingLine("1", "8", "1", "0", 8)}), true);
    strict.typeQty(0, "4");
    // In strict mode the quantity follows the choice downwards as well: clearing the numbers takes
    // the typed 4 to 0.
    strict.chooseSerials(0, {});
    EXPECT_EQ(strict.quantity(0), Decimal(0));

    // Two pending, three numbers offered: a choice of three is refused, so
    // the field can never be driven between contradicting corrections.
    auto line = pendingLine("1", "3", "1", "1", 3);
    TenderReceipt r(billOf({line}), false);
    EXPECT_EQ(r.chooseSerials(0, first(r, 0, 3)), kAbovePending);
    // A choice that is too large is refused whole; it is not cut down to the two that would fit.
    EXPECT_TRUE(r.chosenSerials(0).empty());
    EXPECT_EQ(r.typeQty(0, "9").text, "2.0");
}

TEST(TenderReceipt, RequestHoldsTheReceivedLinesWithTheirCopies)
{
    auto taken = pendingLine("3", "3", "1", "0", 3);
    taken.serialNoList[0].completed = true; // taken in before: not offered again
    TenderReceipt r(billOf({pendingLine("1", "2", "12", "12"), pendingLine("2", "4", "1", "0"), taken}), false);
    // With nothing received there is no request at all, so a caller has to test the optional
    // before sending.
    EXPECT_FALSE(r.request().has_value()); // everything at 0

    EXPECT_EQ(r.offeredSerials(2).size(), 2u);
    r.typeQty(0, "1");
    // No quantity is typed for this line; the two numbers set it to 2.
    r.chooseSerials(2, r.offeredSerials(2)); // quantity from the numbers alone
    Json request = *r.request();
    EXPECT_EQ(request["vchcode"], "890501");
    ASSERT_EQ(request["details"].size(), 2u); // the line left at 0 is not there
    const Json& d = request["details"][0];
    EXPECT_EQ(d["detailId"], "1");
    EXPECT_EQ(d["unitQty"], 1);
    EXPECT_EQ(d["unitRate"], 12);
    // The base quantity, 1 * 12, must be a floating-point number in the JSON even when it is
    // whole.
    EXPECT_TRUE(d["qty"].is_number_float());
    EXPECT_EQ(d["qty"].get<double>(), 12.0);
    const Json& sn = request["details"][1]["serialNoList"];
    ASSERT_EQ(sn.size(), 2u);
    // The numbers being received are sent already marked as completed.
    EXPECT_EQ(sn[0]["completed"], true);

    // takeGoods removes the copies from the request it is given, so it has to run before the
    // request is sent. The copies carry the quantity received, here 1, and not the 2 of the bill's
    // line.
    const auto copies = TenderReceipt::takeGoods(request);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].unitQty, Decimal(1));
    EXPECT_EQ(copies[1].unitQty, Decimal(2)); // the serial-number line counts too
    EXPECT_FALSE(request["details"][0].contains("goods"));
}
