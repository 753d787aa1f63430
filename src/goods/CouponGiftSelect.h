#pragma once

#include "goods/GiftPageWidget.h"
#include "goods/GiftSelect.h"
#include "kit/pages/BaseGoodsDialog.h"
#include "model/card/SsCardDto.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/CouponUtil.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace goods {

// The gift goods of a gift coupon: the goods of its first right's first
// detail (when the coupon has a card detail to book them to), counted within
// what the coupon still allows, then made gift lines at the store price
// with the whole amount taken off by a "giftCoupon" entry.
class CouponGiftSelect {
public:
    CouponGiftSelect(model::card::SsCardDto coupon, core::Decimal allowed);

    const model::card::SsCardDto& coupon() const { return coupon_; }
    const std::vector<model::PtypeListBean>& goods() const { return goods_; }
    // The page the cashier counts on (rows in the order of goods()).
    GiftPage page() const;
    bool hasGifts() const { return !goods_.empty(); }
    // The coupon's card detail the gifts are booked to.
    QString couponDetailId() const;
    // "已选礼品券:【name】"
    QString headerText() const;

    // A gift line per goods counted above 0 (quantity = count), before
    // prices. Throws what a line that cannot be made throws.
    std::vector<model::GoodsDetailDto> chosenLines(const GiftPage& counted) const;
    // After the store prices: discount 0, the total recomputed at that
    // quantity, and the line's whole amount as its "giftCoupon" entry.
    static void finishLines(std::vector<model::GoodsDetailDto>& lines, const QString& couponDetailId);

    static inline const QString noGiftText = QStringLiteral("无可用赠品");
    static inline const QString chooseHint = QStringLiteral("可以在下列商品中选择礼品");

private:
    model::card::SsCardDto coupon_;
    core::Decimal allowed_;
    std::vector<model::PtypeListBean> goods_;
};

// Loads and applies the store prices of gift lines (the sale screens give
// their bill tool's price load).
using GiftPriceLoad = std::function<QCoro::Task<void>(QObject* context, std::vector<model::GoodsDetailDto>& lines)>;

// The gift coupon page: the coupon's header, its gift page and "取消" /
// "确定". "确定" loads the prices of the counted goods and closes with their
// gift lines; "取消", the close button and the back key give none.
class CouponGiftSelectPage : public kit::BaseGoodsDialog {
    Q_OBJECT
public:
    CouponGiftSelectPage(model::card::SsCardDto coupon, core::Decimal allowed, GiftPriceLoad prices,
                         QWidget* parent = nullptr);

    static QCoro::Task<std::optional<std::vector<model::GoodsDetailDto>>> open(const QWidget* context,
                                                                               model::card::SsCardDto coupon,
                                                                               core::Decimal allowed,
                                                                               GiftPriceLoad prices);

    const CouponGiftSelect& rules() const { return rules_; }
    GiftPageWidget* pageWidget() const { return page_; }
    QCoro::Task<void> confirm();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("选择礼品"); }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    CouponGiftSelect rules_;
    core::Decimal allowed_;
    GiftPriceLoad prices_;
    QPointer<GiftPageWidget> page_;
    bool confirming_ = false;
    bool toasted_ = false;
    std::shared_ptr<std::optional<std::vector<model::GoodsDetailDto>>> result_ =
        std::make_shared<std::optional<std::vector<model::GoodsDetailDto>>>();
};

// The sale core's gift coupon choice: the gift coupon page over `context`.
class CouponGiftDialogChooser : public pricing::CouponGiftChooser {
public:
    CouponGiftDialogChooser(QWidget* context, GiftPriceLoad prices) : context_(context), prices_(std::move(prices)) {}
    QCoro::Task<std::optional<std::vector<model::GoodsDetailDto>>> chooseCouponGifts(model::card::SsCardDto coupon,
                                                                                    core::Decimal count) override;

private:
    QPointer<QWidget> context_;
    GiftPriceLoad prices_;
};

} // namespace goods
