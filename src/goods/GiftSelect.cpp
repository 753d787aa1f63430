/*
 * Builds the rows of a gift page, keeps their counts within an allowed total and turns the counted
 * rows back into gifts. PromotionGiftTab::of filters a promotion's gifts, makes a row of each with
 * giftRowOf and hands the rows to a GiftPage. There setCount and randomSpread change the counts
 * inside rows_ and bring remaining_ up to date, while search only rebuilds shown_. At the end
 * chosen gives row indices that picks maps back to promotion entries, so the row order must not
 * change in between.
 */
#include "goods/GiftSelect.h"

#include "core/Json.h"
#include "core/StringUtil.h"
#include "model/card/PtypeListBean.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PropsHelper.h"
#include "model/promotion/PromotionPtype.h"

#include <QStringList>

namespace goods {

using core::Decimal;

// remaining_ copies the member allowed_, not the parameter, which has been moved from by then.
// This relies on allowed_ being declared before remaining_.
GiftPage::GiftPage(std::vector<GiftRow> rows, Decimal allowed, bool countable)
    : rows_(std::move(rows)), allowed_(std::move(allowed)), remaining_(allowed_), countable_(countable)
{
    search(QString());
}

QString GiftPage::remainingText() const
{
    return QStringLiteral("还可选") + remaining_.toQString() + QStringLiteral("件赠品");
}

// Sums every row but the given one, rows hidden by the search included, so setCount can tell how
// much the others leave for it.
Decimal GiftPage::othersThan(size_t index) const
{
    Decimal sum;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (i != index)
            sum += rows_[i].count;
    return sum;
}

bool GiftPage::setCount(size_t index, const QString& text)
{
    // False means here that no limit was hit, not that the count was taken: an index past the end
    // or a page that counts nothing is left unchanged.
    if (index >= rows_.size() || !countable_)
        return false;
    // Text that does not parse becomes 0, which hands the row's former share back to remaining_.
    const Decimal value = Decimal::parse(text.trimmed()).value_or(Decimal(0));
    // A negative count takes nothing: it would hand its share to the others.
    rows_[index].count = value.isNegative() ? Decimal(0) : value;
    const Decimal others = othersThan(index);
    const Decimal left = allowed_ - (rows_[index].count + others);
    // With 5 allowed and 3 on the other rows, typing 4 leaves 5 - 7 = -2, so the row is cut to 5 -
    // 3 = 2 and nothing remains. Typing 2 leaves exactly 0, which fits and returns false.
    if (left.isNegative()) {
        rows_[index].count = allowed_ - others;
        remaining_ = Decimal(0);
        return true;
    }
    remaining_ = left;
    return false;
}

void GiftPage::randomSpread(const pricing::RandomBelow& random)
{
    if (!countable_)
        return;
    // The callback adds to a row's count instead of setting it, so earlier choices stay. Its index
    // refers to rows_, not to shown_.
    pricing::RandomGiftUtil::randomChooseGift(
        rows_.size(), remaining_, [this](size_t i, const Decimal& amount) { rows_[i].count += amount; }, random);
    // Without rows nothing was handed out, so the remainder stays as it was.
    if (!rows_.empty())
        remaining_ = Decimal(0);
}

void GiftPage::search(const QString& text)
{
    // shown_ holds indices, not copies of rows, so the counts survive each change of the search
    // text.
    shown_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (text.isEmpty() || rows_[i].searchName.contains(text) || rows_[i].barcode.contains(text))
            shown_.push_back(i);
}

// Walks rows_ rather than shown_, so a gift that was counted before a search hid it is still
// returned.
std::vector<std::pair<size_t, Decimal>> GiftPage::chosen() const
{
    std::vector<std::pair<size_t, Decimal>> out;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].count > Decimal(0))
            out.emplace_back(i, rows_[i].count);
    return out;
}

namespace {

QString giftText(const std::optional<QString>& text) { return text.value_or(QString()); }

// Reads a JSON field that may hold text or a number: the string "690" and the number 690 both give
// 690, while null, a bool, an array or an object gives empty text.
QString giftJsonText(const core::Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return QString();
}

QString joinGiftName(const QString& name, const QString& props, const QString& unit)
{
    return name + QLatin1Char(' ') + props + QLatin1Char(' ') + unit;
}

} // namespace

QString couponAssetOf(const QString& valueTypeName)
{
    if (valueTypeName == QStringLiteral("代金券"))
        return QStringLiteral("assets/images/daijinquan.png");
    if (valueTypeName == QStringLiteral("折扣券"))
        return QStringLiteral("assets/images/dikouquan.png");
    if (valueTypeName == QStringLiteral("提货券") || valueTypeName == QStringLiteral("礼品券"))
        return QStringLiteral("assets/images/lipinquan.png");
    return QStringLiteral("assets/images/nodata.png");
}

GiftRow giftRowOf(const model::PromotionPtype& gift)
{
    QString props;
    // The colon comes with the first value: red and L give red:L, while L alone is shown without a
    // colon.
    if (core::StringUtil::isNotEmpty(gift.propvalueName1))
        props = *gift.propvalueName1 + QLatin1Char(':');
    if (core::StringUtil::isNotEmpty(gift.propvalueName2))
        props += *gift.propvalueName2;
    GiftRow row;
    row.displayName = joinGiftName(giftText(gift.fullname), props, giftText(gift.unitName));
    row.searchName = giftText(gift.fullname);
    row.barcode = giftText(gift.fullbarcode);
    // A row gets either couponAsset or picUrl, never both, so the page can tell a coupon from
    // goods by couponAsset.
    if (gift.ptypeGroup == 6)
        row.couponAsset = couponAssetOf(giftText(gift.valueTypeName));
    else
        row.picUrl = giftText(gift.picUrl);
    return row;
}

GiftRow giftRowOf(const model::PtypeListBean& gift)
{
    QString props;
    try {
        const model::GoodsDetailDto line = gift.changeToGoodsDetailDto();
        props = model::PropsHelper::buildGoodsPropertyString(line.prop.value_or(std::vector<model::PtypePropDto>{}));
    } catch (const std::exception&) {
        // A row the line cannot be made of shows no property text; choosing
        // it reports the fault when its line is made.
    }
    GiftRow row;
    row.displayName = joinGiftName(giftText(gift.fullname), props, giftJsonText(gift.unitName));
    row.searchName = giftText(gift.ptypeName);
    row.barcode = giftJsonText(gift.fullbarcode);
    row.picUrl = giftJsonText(gift.picUrl);
    return row;
}

PromotionGiftTab PromotionGiftTab::of(const pricing::GiftChoiceAsk& ask, bool countable)
{
    // The entries point into the promotion's own giftPtypeList, so that list must outlive the tab
    // and keep its elements in place. Without a promotion the tab has no rows and an empty label;
    // a page that counts nothing takes gifts of every kind.
    std::vector<const model::PromotionPtype*> entries;
    std::vector<GiftRow> rows;
    if (ask.promotion)
        for (const auto& gift : ask.promotion->giftPtypeList)
            if (!countable || gift.ptypeGroup == ask.giftKind) {
                // Both vectors grow together, so entries[i] is the gift behind row i, which picks
                // depends on.
                entries.push_back(&gift);
                rows.push_back(giftRowOf(gift));
            }
    QString label = ask.promotion ? ask.promotion->fullname.value_or(QString()) : QString();
    return PromotionGiftTab{ask, std::move(label), std::move(entries), GiftPage(std::move(rows), ask.count, countable)};
}

std::vector<pricing::GiftPick> PromotionGiftTab::picks(const GiftPage& counted) const
{
    std::vector<pricing::GiftPick> out;
    // The counts come from the page passed in, not from the tab's own page; an index without an
    // entry is skipped.
    for (const auto& [index, count] : counted.chosen())
        if (index < entries.size())
            out.push_back(pricing::GiftPick{entries[index], count});
    return out;
}

} // namespace goods
