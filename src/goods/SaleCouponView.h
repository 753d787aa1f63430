#pragma once

#include "model/card/SsCardDto.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace goods {

// The coupons the bill uses as a row of tickets, each with its limit text
// ("满100元减10元") and a remove button that calls back with the coupon's
// position in the list.
class SaleCouponView : public QWidget {
    Q_OBJECT
public:
    SaleCouponView(const std::vector<model::card::SsCardDto>& cards, std::function<void(size_t)> onRemove,
                   QWidget* parent = nullptr);

    // The ticket texts in order.
    QStringList limitTexts() const;
    // The remove buttons in order.
    QList<QWidget*> removeButtons() const;
};

} // namespace goods
