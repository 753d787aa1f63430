#pragma once

#include "backend/RequestError.h"
#include "member/CardCouponCardTemplate.h"
#include "model/promotion/CouponGift.h"

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kit/pages/BaseCommonDialog.h"

namespace goods {

// The coupons granted with a bill as the rights dialog shows them: their
// templates by id (the first of a repeated id stays), the texts of each
// card, the delete mode and the removal.
class GiftRights {
public:
    GiftRights(std::vector<model::CouponGift> gifts, const std::vector<member::CardCouponCardTemplate>& templates);

    const std::vector<model::CouponGift>& gifts() const { return gifts_; }
    // The gift's template, or an empty one when it was not handed in.
    member::CardCouponCardTemplate templateOf(const model::CouponGift& gift) const;

    struct CardTexts {
        QString kind;      // "代金券", "折扣券", "礼品券" or ""
        QString kindColor; // "#E96A6A", …; "" without a kind
        QString name;      // "优惠券名字:…"
        QString expiry;    // "到期日期:…"
        QString stores;    // "可用门店:…"
        QString quantity;  // "x1"
    };
    CardTexts textsOf(size_t index) const;

    bool deleteMode() const { return deleteMode_; }
    void toggleDeleteMode() { deleteMode_ = !deleteMode_; }
    // Drops the gift at `index`; false when there is none.
    bool remove(size_t index);

    // "领券后【30】天" for a validity in days, else "固定到期:" and the date.
    static QString expiryText(const member::CardCouponCardTemplate& t);
    // "全部门店" when the template is for every store, else its stores.
    static QString storesText(const member::CardCouponCardTemplate& t);
    // The limit of the template's first right: "满100.0元减10.0元",
    // "满200.0元打8.5折", "可提货2.0件"; the values print as the floating
    // numbers the detail holds, the discount as an exact tenfold.
    static QString limitText(const member::CardCouponCardTemplate& t);
    static QString kindLabel(std::optional<long long> cardType);
    static QString kindColor(std::optional<long long> cardType);

    static inline const QString deleteQuestion = QStringLiteral("是否删除该项权益?");

private:
    std::vector<model::CouponGift> gifts_;
    std::vector<std::pair<QString, member::CardCouponCardTemplate>> templates_;
    bool deleteMode_ = false;
};

// "赠送权益": the coupons granted with the bill as cards; a long press
// switches the delete mode, a delete asks first and then removes the coupon
// through `onRemove` (its position in the bill's list); a tap reads the
// coupon's template and shows its details below the card.
class GiftRightsDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    using TemplateLoad = std::function<QCoro::Task<backend::Result<std::optional<member::CardCouponCardTemplate>>>(
        QObject* context, QString id)>;

    GiftRightsDialog(std::vector<model::CouponGift> gifts, const std::vector<member::CardCouponCardTemplate>& templates,
                     std::function<void(size_t)> onRemove, TemplateLoad load = {}, QWidget* parent = nullptr);

    // Over the window of `context`; completes when it closes.
    static QCoro::Task<void> open(QWidget* context, std::vector<model::CouponGift> gifts,
                                  std::vector<member::CardCouponCardTemplate> templates,
                                  std::function<void(size_t)> onRemove);

    const GiftRights& rules() const { return rules_; }
    QList<QWidget*> cards() const;
    void longPressed();
    QCoro::Task<void> deleteTapped(size_t index);
    QCoro::Task<void> cardTapped(size_t index);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("赠送权益  (长按进入或退出删除模式)"); }
    QWidget* buildContent() override;

private:
    void rebuildGrid();
    QWidget* buildCard(size_t index);

    GiftRights rules_;
    std::function<void(size_t)> onRemove_;
    TemplateLoad load_;
    QPointer<QGridLayout> grid_;
    QPointer<QWidget> gridBox_;
};

// The details of one template, shown below its card.
class GiftRightsDetailDialog : public QWidget {
    Q_OBJECT
public:
    GiftRightsDetailDialog(const member::CardCouponCardTemplate& t, const QString& expiryLine,
                           QWidget* parent = nullptr);
};

} // namespace goods
