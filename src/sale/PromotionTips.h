#pragma once

#include "model/goods/PromotionHints.h"

#include <QWidget>
#include <vector>

namespace sale {

// The promotion hints under a goods line of the sale tables: one row per
// hint with the promotion's kind on an orange tag, the hint in orange, and
// "查看详情" when the hint offers the promotion's gift list (the read-only
// gift view, goods::PromotionGiftCheckDialog).
class PromotionTipsMixin {
public:
    // The block of rows; an empty list gives an empty block without insets.
    // `leftInset` is 0 in the normal table and 12 in the weighed-goods table.
    static QWidget* buildPromotionHints(const std::vector<model::PromotionHints>& hints, double leftInset = 0,
                                        QWidget* parent = nullptr);

    static constexpr double rowHeight = 30;
    static inline const QString detailLink = QStringLiteral("查看详情");
};

} // namespace sale
