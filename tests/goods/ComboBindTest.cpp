// Binding a whole combo: which lines are bound, the questions before saving
// an unfinished binding and before closing, and the copy-back on confirm.
#include "goods/ComboBind.h"

#include <functional>

#include <gtest/gtest.h>

using goods::ComboBind;
using model::GoodsDetailDto;

namespace {

// The id doubles as the name, so a line can be told by either. A value of 0 for sn means the goods
// needs no serial numbers; both 1 and 2 are used below for goods that do.
GoodsDetailDto comboLine(const char* id, bool header, bool batch, long long sn, int qty)
{
    GoodsDetailDto line;
    line.ptypeId = QString::fromLatin1(id);
    line.pFullName = QString::fromLatin1(id);
    line.comboRow = header;
    line.batchenabled = batch;
    line.snenabled = sn;
    line.unitQty = qty;
    return line;
}

// Every number gets the same ktypeId, so a test can see that the whole record is copied back and
// not just its text.
model::PtypeSerialNoDto number(const char* snno)
{
    model::PtypeSerialNoDto r;
    r.snno = QString::fromLatin1(snno);
    r.ktypeId = QStringLiteral("600001");
    return r;
}

// A header that claims both bindings, a batch-and-serial goods, a serial
// goods of quantity 2 and a plain goods.
std::vector<GoodsDetailDto> combo()
{
    return {comboLine("H", true, true, 1, 1), comboLine("BS", false, true, 1, 1), comboLine("S", false, false, 2, 2),
            comboLine("P", false, false, 0, 1)};
}

} // namespace

TEST(ComboBindTest, TheHeaderIsNeverBoundAndOnlyLinesThatNeedItAre)
{
    const ComboBind batch(ComboBind::Kind::Batch, combo());
    ASSERT_EQ(batch.copies().size(), 1u);
    EXPECT_EQ(batch.copies()[0].ptypeId, QStringLiteral("BS"));

    const ComboBind sn(ComboBind::Kind::SerialNumbers, combo());
    ASSERT_EQ(sn.copies().size(), 2u);
    EXPECT_TRUE(sn.needsBatchFirst(0)) << "batch-kept goods get their batch before numbers";
    EXPECT_FALSE(sn.needsBatchFirst(1));
}

TEST(ComboBindTest, UnfinishedBindingsAskBeforeSaving)
{
    // The last argument lists numbers already taken elsewhere. They come first in
    // serialNumbersInUse, followed by the numbers of the rows in row order.
    ComboBind sn(ComboBind::Kind::SerialNumbers, combo(), {QStringLiteral("BILL1")});
    EXPECT_EQ(sn.closeQuestion(), QStringLiteral("还未设置任何序列号，是否退出?"));
    EXPECT_EQ(sn.confirmQuestion(), QStringLiteral("还未设置完序列号，是否保存?"));

    // This is a copy, so editing it changes nothing in the binding until setCopy hands it back.
    GoodsDetailDto first = sn.copies()[0];
    first.batchNo = QStringLiteral("20261201");
    first.serialNoList = {number("A1")};
    sn.setCopy(0, first);
    GoodsDetailDto second = sn.copies()[1];
    second.serialNoList = {number("B1")};
    sn.setCopy(1, second);
    EXPECT_EQ(sn.confirmQuestion(), QStringLiteral("还未设置完序列号，是否保存?")) << "one of two numbers";
    EXPECT_EQ(ComboBind::serialText(sn.copies()[1]), QStringLiteral("B1"));
    EXPECT_EQ(sn.serialNumbersInUse(),
              (std::vector<QString>{QStringLiteral("BILL1"), QStringLiteral("A1"), QStringLiteral("B1")}));
    second.serialNoList.push_back(number("B2"));
    sn.setCopy(1, second);
    // S has quantity 2: with B1 alone the question is still asked, and with B1 and B2 it goes
    // away. BS needs only A1 for its quantity of 1.
    EXPECT_EQ(sn.confirmQuestion(), std::nullopt);
    EXPECT_EQ(ComboBind::serialText(sn.copies()[1]), QStringLiteral("B1,B2"));

    ComboBind batch(ComboBind::Kind::Batch, combo());
    EXPECT_EQ(batch.closeQuestion(), QStringLiteral("还未设置任何批次号，是否退出?"));
    EXPECT_EQ(batch.confirmQuestion(), QStringLiteral("还未设置完批次号，是否保存?"));
    // No batch number is set on this copy. The two dates together with protectDays are enough to
    // make the row count as bound.
    GoodsDetailDto dated = batch.copies()[0];
    dated.produceDate = QStringLiteral("2026-12-01");
    dated.expireDate = QStringLiteral("2027-12-01");
    dated.protectDays = core::Decimal(365);
    batch.setCopy(0, dated);
    EXPECT_EQ(batch.confirmQuestion(), std::nullopt) << "dates with a shelf life count as a batch";
}

TEST(ComboBindTest, ConfirmWritesTheChoicesIntoTheLinesOnly)
{
    auto lines = combo();
    const auto before = lines;
    ComboBind sn(ComboBind::Kind::SerialNumbers, lines);
    GoodsDetailDto first = sn.copies()[0];
    first.batchNo = QStringLiteral("20261201");
    first.setBatchId(QStringLiteral("B500001-1"));
    first.serialNoList = {number("A1")};
    first.memo = QStringLiteral("not copied back");
    sn.setCopy(0, first);
    EXPECT_EQ(lines[1].serialNoList.size(), 0u) << "nothing changes before confirm";

    // The lines are in the order the binding was built from, so copy 0 goes back to lines[1].
    // Batch number, batch id and serial numbers are carried over; the memo set on the copy is not,
    // so it still equals the one saved in before.
    sn.apply(lines);
    EXPECT_EQ(lines[1].batchNo, QStringLiteral("20261201"));
    EXPECT_EQ(lines[1].getBatchId(), QStringLiteral("B500001-1"));
    ASSERT_EQ(lines[1].serialNoList.size(), 1u);
    EXPECT_EQ(lines[1].serialNoList[0].ktypeId, QStringLiteral("600001"));
    EXPECT_EQ(lines[1].memo, before[1].memo);
    EXPECT_EQ(lines[0].serialNoList.size(), 0u) << "the header stays as it was";
    EXPECT_EQ(lines[3].ptypeId, before[3].ptypeId);
}

// The question before closing is milder than the one before saving: it goes away as soon as one
// row has anything bound, even one number out of two, where saving would still ask.
TEST(ComboBindTest, TheExitQuestionComesOnlyWhileNoRowIsBound)
{
    const std::optional<QString> noBatch = QStringLiteral("还未设置任何批次号，是否退出?");
    const std::optional<QString> noNumber = QStringLiteral("还未设置任何序列号，是否退出?");
    // Two batch-kept goods and two serial-kept ones, the first of each
    // bound as the case says.
    struct Case {
        const char* name;
        ComboBind::Kind kind;
        std::function<void(GoodsDetailDto&)> bind;
        std::optional<QString> asked;
    };
    const Case cases[] = {
        {"no batch", ComboBind::Kind::Batch, [](GoodsDetailDto&) {}, noBatch},
        {"a batch number", ComboBind::Kind::Batch, [](GoodsDetailDto& l) { l.batchNo = QStringLiteral("20261201"); },
         std::nullopt},
        {"dates with a shelf life", ComboBind::Kind::Batch,
         [](GoodsDetailDto& l) {
             l.produceDate = QStringLiteral("2026-12-01");
             l.expireDate = QStringLiteral("2027-12-01");
             l.protectDays = core::Decimal(365);
         },
         std::nullopt},
        {"dates without a shelf life", ComboBind::Kind::Batch,
         [](GoodsDetailDto& l) {
             l.produceDate = QStringLiteral("2026-12-01");
             l.expireDate = QStringLiteral("2027-12-01");
         },
         noBatch},
        {"a blank batch number", ComboBind::Kind::Batch, [](GoodsDetailDto& l) { l.batchNo = QStringLiteral("  "); },
         noBatch},
        {"no number", ComboBind::Kind::SerialNumbers, [](GoodsDetailDto&) {}, noNumber},
        {"one number of two", ComboBind::Kind::SerialNumbers,
         [](GoodsDetailDto& l) { l.serialNoList = {number("A1")}; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GoodsDetailDto> lines{comboLine("H", true, true, 1, 1), comboLine("B1", false, true, 0, 1),
                                          comboLine("B2", false, true, 0, 1), comboLine("S1", false, false, 1, 2),
                                          comboLine("S2", false, false, 1, 1)};
        // Bound before the dialog opened...
        std::vector<GoodsDetailDto> given = lines;
        c.bind(given[c.kind == ComboBind::Kind::Batch ? 1 : 3]);
        EXPECT_EQ(ComboBind(c.kind, given).closeQuestion(), c.asked) << "bound on the line";
        // ...or in the dialog: the rows as shown count.
        ComboBind binding(c.kind, lines);
        // Copy 0 is the same goods that was bound on its line above, so both ways in must lead to
        // the same answer.
        GoodsDetailDto chosen = binding.copies()[0];
        c.bind(chosen);
        binding.setCopy(0, chosen);
        EXPECT_EQ(binding.closeQuestion(), c.asked) << "bound in the dialog";
    }
}
