#pragma once

#include "core/Decimal.h"
#include "pricing/promotion/PromotionRun.h"
#include "pricing/promotion/PromotionUtil.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {
class PromotionPtype;
class PtypeListBean;
} // namespace model

namespace goods {

// One gift offered on a gift page, as the page shows and searches it.
struct GiftRow {
    QString displayName; // name, property text and unit
    QString searchName;  // what the search compares besides the barcode
    QString barcode;
    QString picUrl;       // a goods picture
    QString couponAsset;  // a coupon gift's picture instead; empty for goods
    core::Decimal count;  // chosen; 0 at start
};

// The rules of one gift page: counts within what the page allows, the
// random spread of what is left, and the search. Shared by the promotion
// gift choice, the gift coupon choice and the read-only gift view (which
// allows nothing and counts nothing).
class GiftPage {
public:
    GiftPage(std::vector<GiftRow> rows, core::Decimal allowed, bool countable);

    const std::vector<GiftRow>& rows() const { return rows_; }
    // The rows on screen (all, or the search hits), as indices into rows().
    const std::vector<size_t>& shown() const { return shown_; }
    const core::Decimal& allowed() const { return allowed_; }
    const core::Decimal& remaining() const { return remaining_; }
    bool countable() const { return countable_; }

    // "还可选1件赠品" ("2.5" keeps its fraction).
    QString remainingText() const;

    // A count typed or stepped for a row; a text that is no number counts 0.
    // A count beyond what the page allows is cut to what is left for it and
    // true is returned (the caller toasts overLimitText).
    bool setCount(size_t index, const QString& text);
    // Spreads what is left at random over all rows (whatever the search
    // shows), on top of the counts chosen; then nothing is left.
    void randomSpread(const pricing::RandomBelow& random);
    // The rows whose search name or barcode contains the text (case
    // sensitive); all rows for an empty text.
    void search(const QString& text);

    // Indices and counts of the rows counted above 0, in row order.
    std::vector<std::pair<size_t, core::Decimal>> chosen() const;

    static inline const QString overLimitText = QStringLiteral("数量已达最大值");
    static inline const QString searchHint = QStringLiteral("扫描选择赠品");
    static inline const QString randomText = QStringLiteral("随机赠送");

private:
    core::Decimal othersThan(size_t index) const;

    std::vector<GiftRow> rows_;
    std::vector<size_t> shown_;
    core::Decimal allowed_;
    core::Decimal remaining_;
    bool countable_;
};

// One promotion's page of the gift choice: the promotion's gifts of the
// asked kind (goods for 1, coupons for 6; a row of another kind could not be
// given), allowing the asked count.
struct PromotionGiftTab {
    pricing::GiftChoiceAsk ask;
    QString label; // the promotion's name
    std::vector<const model::PromotionPtype*> entries; // per page row
    GiftPage page;

    static PromotionGiftTab of(const pricing::GiftChoiceAsk& ask, bool countable = true);
    // The gifts counted on `counted` (this tab's page as the cashier left it).
    std::vector<pricing::GiftPick> picks(const GiftPage& counted) const;
};

// The row of a promotion's gift: "fullname prop1:prop2 unit"; a coupon gift
// (ptypeGroup 6) shows the picture of its coupon kind.
GiftRow giftRowOf(const model::PromotionPtype& gift);
// The row of a gift coupon's goods; the search compares its ptypeName.
GiftRow giftRowOf(const model::PtypeListBean& gift);
// The picture of a coupon by the name of its kind ("代金券", "折扣券",
// "提货券" or "礼品券"; any other: the empty picture).
QString couponAssetOf(const QString& valueTypeName);

} // namespace goods
