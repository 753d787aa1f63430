/*
 * Adds goods and combos to a bill's lines, joining those that count as the same sale line.
 * addGoodsDetails prepares the new lines, sorts them into plain lines and combos, and lets
 * MergeRun handle the plain ones first. compareGoods and compareCombo decide what is equal, and
 * mergeGoods adds up quantities and recalculates amounts. Joined lines are only marked as absorbed
 * during the walk, since it works with pointers into the list; finish removes them at the end and
 * reports where the resulting line now stands.
 */
#include "sale/LineMerge.h"

#include "core/StringUtil.h"
#include "pricing/ComboShares.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/ManualPriceUtil.h"
#include "pricing/PriceArith.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SpTool.h"

#include <algorithm>
#include <map>
#include <set>

namespace sale {

using core::Decimal;
using model::GoodsDetailDto;
using pricing::GoodsTool;

namespace {

const QString kGiftCouponKey = QStringLiteral("giftCoupon");
const QString kGoodsPromotionKey = QStringLiteral("goodsPromotion");

bool carriesSerialNumbers(const GoodsDetailDto& line) { return line.snenabled == 1 || line.snenabled == 2; }

// Two lines without a coupon entry both give an empty id and so compare as equal.
std::optional<QString> giftCouponHelpId(const GoodsDetailDto& line)
{
    const auto* entry = line.preferentialHelp.find(kGiftCouponKey);
    return entry ? entry->helpId : std::nullopt;
}

// The line-level part of a merge: serial numbers move over, and a gift's
// entry follows its new quantity.
void foldLine(GoodsDetailDto& kept, const GoodsDetailDto* partner)
{
    // Partner may be null, as for a combo detail with no counterpart; then there are no numbers to
    // take over.
    if (carriesSerialNumbers(kept) && partner)
        kept.serialNoList.insert(kept.serialNoList.end(), partner->serialNoList.begin(), partner->serialNoList.end());
    if (!kept.gift)
        return;
    if (kept.promotionGift) {
        // The larger quantity has just raised the amounts, so a promotion gift is set back to a
        // total of 0. Its entry then takes the new preferential total, except on combo details.
        pricing::GoodsTotalUtil::onPromotedTotalChange(kept, Decimal(0));
        if (!GoodsTool::isComboDetail(kept))
            if (auto* entry = kept.preferentialHelp.find(kGoodsPromotionKey))
                entry->total = kept.currencyPreferentialTotal;
        return;
    }
    if (kept.preferentialHelp.contains(kGiftCouponKey)) {
        // A coupon gift is brought back to nothing through discount 0, and its entry grows with
        // the quantity; a combo header's entry is left alone.
        pricing::GoodsPriceUtil::onDiscountChange(kept, Decimal(0));
        if (!GoodsTool::isComboRow(kept))
            kept.preferentialHelp.find(kGiftCouponKey)->total = kept.currencyPreferentialTotal;
    }
}

struct Combo {
    GoodsDetailDto* header = nullptr;
    DetailPtrs details;
};

// New lines sorted the way they are added: plain lines, combo headers in
// order, details under their header's row key.
struct SortedLines {
    DetailPtrs plain;
    DetailPtrs headers;
    std::map<QString, DetailPtrs> details;
};

SortedLines sortLines(std::vector<GoodsDetailDto>& lines)
{
    SortedLines out;
    for (auto& line : lines) {
        // The header test comes first, so a line that meets both tests is treated as a header and
        // not as a detail.
        if (GoodsTool::isComboRow(line))
            out.headers.push_back(&line);
        else if (GoodsTool::isComboDetail(line))
            out.details[line.comboRowParId].push_back(&line);
        else
            out.plain.push_back(&line);
    }
    return out;
}

// State of one merge. handled holds lines already dealt with, so the walk skips them; absorbed
// holds lines whose quantity now sits in another line and which finish leaves out. result is the
// first line touched and stays so until it is reset.
struct MergeRun {
    std::vector<GoodsDetailDto>& target;
    bool half;
    std::set<const GoodsDetailDto*> handled;
    std::set<const GoodsDetailDto*> absorbed;
    GoodsDetailDto* result = nullptr;

    void touch(GoodsDetailDto* line)
    {
        if (!result)
            result = line;
    }

    void addOrMergeGoods(const DetailPtrs& newLines)
    {
        for (GoodsDetailDto* line : newLines) {
            if (handled.count(line))
                continue;
            handled.insert(line);
            DetailPtrs found;
            // The list is searched afresh for each new line, including lines appended in this run.
            // Two equal new lines of 1 and 2 with no match on the list thus become one appended
            // line of 3.
            for (auto& existing : target)
                if (!absorbed.count(&existing) && BillGoodsUtil::compareGoods(existing, *line, half))
                    found.push_back(&existing);
            for (auto* f : found)
                handled.insert(f);
            if (found.empty()) {
                target.push_back(*line);
                touch(&target.back());
                continue;
            }
            GoodsDetailDto* first = found.front();
            for (size_t i = 1; i < found.size(); ++i) {
                // The new line may itself be on the list when a list is merged with itself, so it
                // is left out here and added once below. With equal lines A (2) and B (3) and A in
                // hand, B is merged into A, giving 5, and B is skipped later.
                if (found[i] == line)
                    continue;
                BillGoodsUtil::mergeGoods(*first, *found[i], half);
                absorbed.insert(found[i]);
            }
            if (first != line) {
                BillGoodsUtil::mergeGoods(*first, *line, half);
                absorbed.insert(line);
            }
            touch(first);
        }
    }

    void absorbCombo(const Combo& kept, const Combo& other)
    {
        // Header and details are joined in one call, then all of the other combo's lines are
        // marked, so no detail is left behind without its header.
        BillGoodsUtil::mergeGoods(*kept.header, *other.header, half, kept.details, other.details);
        absorbed.insert(other.header);
        for (auto* d : other.details)
            absorbed.insert(d);
    }

    void addOrMergeCombo(const DetailPtrs& headers, const std::map<QString, DetailPtrs>& details)
    {
        // Only combos on the list before this run are merge candidates.
        std::vector<Combo> existing;
        for (auto& line : target)
            if (GoodsTool::isComboRow(line))
                existing.push_back({&line, {}});
        // Details are attached by matching comboRowParId to a header's comboRowId, wherever they
        // stand in the list. The pointers stay good because addGoodsDetails reserved room for the
        // lines appended below.
        for (auto& line : target)
            if (!GoodsTool::isComboRow(line) && GoodsTool::isComboDetail(line))
                for (auto& combo : existing)
                    if (combo.header->comboRowId == line.comboRowParId) {
                        combo.details.push_back(&line);
                        break;
                    }

        for (GoodsDetailDto* header : headers) {
            if (handled.count(header))
                continue;
            handled.insert(header);
            const auto it = details.find(header->comboRowId);
            // A header without details is not added as a combo; if it already stands on the target
            // list, it stays there untouched.
            if (it == details.end() || it->second.empty())
                continue;
            const Combo added{header, it->second};
            std::vector<const Combo*> found;
            for (const auto& combo : existing)
                if (!absorbed.count(combo.header)
                    && BillGoodsUtil::compareCombo(*header, *combo.header, added.details, combo.details, half)) {
                    found.push_back(&combo);
                    handled.insert(combo.header);
                }
            if (found.empty()) {
                target.push_back(*header);
                touch(&target.back());
                // Details are appended directly behind their header, an order that
                // HeldBill::setDraftInfo depends on when it drops gift combos.
                for (auto* d : added.details)
                    target.push_back(*d);
                continue;
            }
            const Combo& first = *found.front();
            for (size_t i = 1; i < found.size(); ++i)
                if (found[i]->header != header)
                    absorbCombo(first, *found[i]);
            if (first.header != header)
                absorbCombo(first, added);
            touch(first.header);
        }
    }

    // Must be the last call of a run, since it replaces the list and makes the collected pointers
    // useless. The index counts kept lines only: with four lines, the first absorbed and the
    // result third, it is 1. It is empty when no line was touched.
    std::optional<size_t> finish()
    {
        std::optional<size_t> index;
        std::vector<GoodsDetailDto> kept;
        kept.reserve(target.size());
        for (auto& line : target) {
            if (absorbed.count(&line))
                continue;
            if (&line == result)
                index = kept.size();
            kept.push_back(std::move(line));
        }
        target = std::move(kept);
        return index;
    }
};

} // namespace

bool BillGoodsUtil::compareGoods(const GoodsDetailDto& a, const GoodsDetailDto& b, bool mergeHalfPriceGoods)
{
    if (&a == &b)
        return true;
    if (a.manualPrice != b.manualPrice || a.gift != b.gift)
        return false;
    // Lines that differ in being a promotion gift stay apart, unless half-price merging is on and
    // one of them has promotionType 2.
    if (a.promotionGift != b.promotionGift
        && !(mergeHalfPriceGoods && (a.promotionType == 2 || b.promotionType == 2)))
        return false;
    const bool detail = GoodsTool::isComboDetail(a);
    if (a.manualPrice && !detail && a.discountPrice != b.discountPrice && a.currencyPrice != b.currencyPrice)
        return false;
    if (!GoodsTool::compareUnitSku(a, b, !detail))
        return false;
    if (!GoodsTool::compareComboRow(a, b) || !GoodsTool::compareComboDetail(a, b) || !GoodsTool::compareBatch(a, b))
        return false;
    // From here on a is no promotion gift: ordinary lines match, and gifts must come from the same
    // coupon entry.
    if (!a.promotionGift)
        return !a.gift || giftCouponHelpId(a) == giftCouponHelpId(b);
    if (a.promotionType != b.promotionType || a.promotionId != b.promotionId)
        return false;
    // For these two types the same promotion is not enough; both gifts must also agree on
    // isSameGoodsGift.
    if (a.promotionType == 5 || a.promotionType == 3)
        return a.isSameGoodsGift == b.isSameGoodsGift;
    return true;
}

bool BillGoodsUtil::compareCombo(const GoodsDetailDto& h1, const GoodsDetailDto& h2, const DetailPtrs& d1,
                                 const DetailPtrs& d2, bool mergeHalfPriceGoods)
{
    // The headers must match and the number of details be equal before details are compared. Their
    // order does not matter.
    if (!compareGoods(h1, h2, mergeHalfPriceGoods) || d1.size() != d2.size())
        return false;
    return std::all_of(d1.begin(), d1.end(), [&](const GoodsDetailDto* x) {
        return std::any_of(d2.begin(), d2.end(),
                           [&](const GoodsDetailDto* y) { return compareGoods(*x, *y, mergeHalfPriceGoods); });
    });
}

void BillGoodsUtil::mergeGoods(GoodsDetailDto& kept, GoodsDetailDto& other, bool mergeHalfPriceGoods,
                               const DetailPtrs& existComboDetails, const DetailPtrs& newComboDetails)
{
    if (&kept == &other)
        return;
    // Written back to the field because other code reads comboRow directly, such as the repricing
    // in HeldBill::setDraftInfo.
    kept.comboRow = GoodsTool::isComboRow(kept);
    const Decimal qty = pricing::add(kept.unitQty, other.unitQty, pricing::Places::Qty);
    kept.unitQty = qty;
    // Amounts must follow the summed quantity, say 2 + 3 = 5, before foldLine corrects gifts and
    // the combo's total is shared out.
    pricing::GoodsQtyUtil::onQtyChange(kept, qty);
    foldLine(kept, &other);
    if (GoodsTool::isComboRow(kept)) {
        // A copy, so that a partner can be struck off once used. With two equal details on each
        // side, each kept detail takes the serial numbers of a different partner and none are
        // taken twice.
        DetailPtrs pool = newComboDetails;
        pricing::ComboPreferentialTool::handleComboDetail(
            kept, existComboDetails, [](const GoodsDetailDto& l) { return l.currencyTotal; },
            [](GoodsDetailDto& l, const Decimal& share) { pricing::GoodsTotalUtil::onCurrencyTotalChange(l, share); });
        for (GoodsDetailDto* detail : existComboDetails) {
            GoodsDetailDto* partner = nullptr;
            if (carriesSerialNumbers(*detail)) {
                auto it = std::find_if(pool.begin(), pool.end(), [&](const GoodsDetailDto* p) {
                    return compareGoods(*detail, *p, mergeHalfPriceGoods);
                });
                if (it != pool.end()) {
                    partner = *it;
                    pool.erase(it);
                }
            }
            foldLine(*detail, partner);
        }
    }
    // Done last, so that the manual discount is applied to the new quantity and, for a combo,
    // reaches the details as well. The other line is not removed here; callers mark it as
    // absorbed.
    if (kept.manualPrice)
        pricing::ManualPriceUtil::onDiscountChange(kept, kept.discount, existComboDetails);
}

void BillGoodsUtil::setTaxRate(GoodsDetailDto& line)
{
    const auto& config = pricing::DecimalDisplayHelper::config();
    // Both switches must be on for the line to keep its rate; with either one off the rate becomes
    // 0.
    if (!config.sysGlobalEnabledTax || !config.sysGlobalEnabledSaleTax)
        line.taxRate = Decimal(0);
}

void BillGoodsUtil::initGoodsInfo(GoodsDetailDto& line, const model::GoodsBillDto& bill)
{
    setTaxRate(line);
    line.vchcode = bill.vchcode;
    line.vchtype = bill.vchtype;
    // The store's ktypeId replaces the line's own only when it is a real value; otherwise the line
    // keeps what it had.
    if (const auto store = settings::SpTool::getStoreInfo();
        store && core::StringUtil::isNotZeroOrEmpty(store->ktypeId.value_or(QString()))) {
        line.ktypeId = store->ktypeId;
        line.kfullname = store->ktypeName;
    }
    // Rounded before any comparison, because compareGoods looks at currencyPrice for manually
    // priced lines and digits beyond the price places would keep equal lines apart.
    line.costPrice = pricing::roundTo(line.costPrice, pricing::Places::Price);
    line.currencyPrice = pricing::roundTo(line.currencyPrice, pricing::Places::Price);
}

std::optional<size_t> addGoodsDetails(model::GoodsBillDto& bill, std::vector<GoodsDetailDto>& target,
                                      std::vector<GoodsDetailDto>& newLines, bool mergeHalfPriceGoods)
{
    // Changes the caller's newLines in place, before they are compared or copied.
    for (auto& line : newLines)
        BillGoodsUtil::initGoodsInfo(line, bill);
    // Appended lines must keep their place in memory while the walk holds
    // pointers to them.
    if (&target != &newLines)
        target.reserve(target.size() + newLines.size());
    const SortedLines sorted = sortLines(newLines);
    MergeRun run{target, mergeHalfPriceGoods, {}, {}, nullptr};
    GoodsDetailDto* plainResult = nullptr;
    if (!sorted.plain.empty()) {
        run.addOrMergeGoods(sorted.plain);
        plainResult = run.result;
    }
    if (!sorted.headers.empty()) {
        run.result = nullptr;
        run.addOrMergeCombo(sorted.headers, sorted.details);
        // A plain line takes precedence as the reported result; a combo header is reported only
        // when no plain lines were added.
        if (plainResult)
            run.result = plainResult;
    }
    return run.finish();
}

} // namespace sale
