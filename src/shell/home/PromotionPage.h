#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "pricing/promotion/PromotionList.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kit {
class ZeltoList;
}

namespace shell {

// "促销活动": the store's promotions running now, as the till keeps them.
// Pulling the list down fetches the store's list again; a fetched list is
// kept, shown as far as it runs now, and the open sale screens reprice with
// it ("updateGoodsDetail"). Offline, or when the fetch fails, the list and
// the sale screens stay as they were.
class PromotionPage : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit PromotionPage(QWidget* parent = nullptr);

    // Opens the page as a dialog that a tap beside it does not close.
    static QCoro::Task<void> open(QWidget* from);

    const std::vector<pricing::PromotionRef>& promotions() const { return promotions_; }
    kit::ZeltoList* list() const { return list_; }
    // What pulling the list down does.
    QCoro::Task<void> refresh();

    // The icon of a promotion kind.
    static QString iconName(long long promotionType);
    // The detail lines of an item: stores, kind, days and daily window.
    static QStringList detailLines(const model::BillPromotionInfoDto& promotion);

protected:
    double dialogWidth() const override { return 1000; }
    double dialogHeight() const override { return 800; }
    QString title() const override { return QStringLiteral("促销活动"); }
    QWidget* buildContent() override;

private:
    QWidget* buildItem(int index);

    std::vector<pricing::PromotionRef> promotions_;
    kit::ZeltoList* list_ = nullptr;
};

} // namespace shell
