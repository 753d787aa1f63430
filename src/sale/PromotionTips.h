#pragma once

#include "model/goods/PromotionHints.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace sale {

// The promotion hints under a goods line of the sale tables: one row per
// hint with the promotion's kind on an orange tag, the hint in orange, and
// "查看详情" when the hint offers the promotion's gift list.
class PromotionTipsMixin {
public:
    // Opens the read-only gift list of a promotion (filled by the folder that
    // has that dialog); without it "查看详情" does nothing.
    using GiftCheckOpener = std::function<void(QWidget* from, const QString& promotionId)>;
    static void setGiftCheckOpener(GiftCheckOpener opener);
    static const GiftCheckOpener& giftCheckOpener();

    // The block of rows; an empty list gives an empty block without insets.
    // `leftInset` is 0 in the normal table and 12 in the weighed-goods table.
    static QWidget* buildPromotionHints(const std::vector<model::PromotionHints>& hints, double leftInset = 0,
                                        QWidget* parent = nullptr);

    static constexpr double rowHeight = 30;
    static inline const QString detailLink = QStringLiteral("查看详情");
};

} // namespace sale
