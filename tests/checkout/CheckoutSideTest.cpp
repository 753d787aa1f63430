// The checkout's side pieces: the rows of the preferential detail (a combo
// row sums its details' entries) and the exception list of a refused save.
#include "checkout/CheckoutSide.h"

#include <QLabel>
#include <gtest/gtest.h>

using checkout::ExceptionWidget;
using checkout::preferentialDetailRows;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

// Feeds hand-made sale lines to the builder of preferential rows, then builds the exception list
// from two refusal records and reads its labels back. The line helpers build on each other: one
// amount becomes an entry, a plain line files that entry as a goods promotion, and a combo detail
// is such a line with a parent id added. A combo head carries the same id as its own row id, and
// that match is what ties details to their combo.
model::PreferentialDto entry(int total)
{
    model::PreferentialDto e;
    e.total = core::Decimal(total);
    return e;
}

GoodsDetailDto plainLine(const char* name, int promotion)
{
    GoodsDetailDto l;
    l.pFullName = name;
    l.preferentialHelp.set(Preferential::goodsPromotion, entry(promotion));
    return l;
}

GoodsDetailDto comboHead(const char* rowId)
{
    GoodsDetailDto l;
    l.pFullName = rowId;
    l.comboRow = true;
    l.comboRowId = rowId;
    return l;
}

// A manual amount of 0 files no manualPrice entry, so that kind is absent from the map and not
// present with a zero total.
GoodsDetailDto comboDetail(const char* parent, int promotion, int manual = 0)
{
    GoodsDetailDto l = plainLine("detail", promotion);
    l.comboRowParId = parent;
    if (manual)
        l.preferentialHelp.set(Preferential::manualPrice, entry(manual));
    return l;
}

// Gives -1 for a kind without an entry, which keeps "absent" apart from a real total of zero.
double totalOf(const model::PreferentialMap& m, Preferential kind)
{
    const auto* e = m.find(kind);
    return e ? e->total.toDouble() : -1;
}

} // namespace

TEST(PreferentialDetail, ACombosRowSumsItsDetailsKindByKind)
{
    const auto rows = preferentialDetailRows({plainLine("A", 2), comboHead("R1"), comboDetail("R1", 3, 1),
                                              comboDetail("R1", 3), plainLine("B", 5), comboDetail("R9", 7)});
    ASSERT_EQ(rows.size(), 3u); // details are no rows of their own; the orphan of R9 is left out
    EXPECT_EQ(rows[0].line.pFullName, "A");
    EXPECT_EQ(totalOf(rows[0].entries, Preferential::goodsPromotion), 2);
    EXPECT_EQ(rows[1].line.pFullName, "R1");
    EXPECT_EQ(totalOf(rows[1].entries, Preferential::goodsPromotion), 6);
    // Only the first detail of R1 has a manual entry, so this sum is 1, while the promotions add
    // up to 3 + 3 = 6.
    EXPECT_EQ(totalOf(rows[1].entries, Preferential::manualPrice), 1);
    EXPECT_EQ(rows[2].line.pFullName, "B");
    EXPECT_EQ(totalOf(rows[2].entries, Preferential::goodsPromotion), 5);
    EXPECT_EQ(totalOf(rows[2].entries, Preferential::manualPrice), -1);
}

TEST(ExceptionList, OneRowPerRecordTitledByItsMessage)
{
    model::BillSaveExceptionDto named, unnamed;
    named.message = "库存不足";
    model::BillSaveExceptionDetailDTO d;
    d.pfullname = "可乐";
    named.detailList = std::vector{d};
    ExceptionWidget list({named, unnamed}, &ExceptionWidget::checkoutRow);
    EXPECT_EQ(list.rowCount(), 2);
    const auto titles = list.findChildren<QLabel*>("exceptionTitle");
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), "库存不足");
    // The second record has no message set, so its title falls back to the general text.
    EXPECT_EQ(titles[1]->text(), "保存失败，请联系管理员！");
    auto* first = list.findChild<QWidget*>("exceptionRow0");
    ASSERT_NE(first, nullptr);
    // The search takes in labels at every depth below the row, so one more label anywhere in it
    // changes this count.
    EXPECT_EQ(first->findChildren<QLabel*>().size(), 2); // the title and the goods line
}
