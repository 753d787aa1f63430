#pragma once

#include "goods/GiftPageWidget.h"
#include "goods/GiftSelect.h"
#include "kit/pages/BaseGoodsDialog.h"
#include "pricing/promotion/PromotionRun.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTabWidget>
#include <memory>
#include <optional>
#include <vector>

namespace goods {

// "选择赠品": one tab per promotion that still has gifts to give, each a gift
// page with counts; "确定" closes with the gifts counted per tab (a tab left
// at zero gives an empty list); the close button and the back key give none.
class PromotionGiftSelectDialog : public kit::BaseGoodsDialog {
    Q_OBJECT
public:
    using Picks = std::vector<std::vector<pricing::GiftPick>>;

    explicit PromotionGiftSelectDialog(std::vector<PromotionGiftTab> tabs, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<Picks>> open(const QWidget* context, std::vector<PromotionGiftTab> tabs);

    const std::vector<PromotionGiftTab>& tabs() const { return tabs_; }
    GiftPageWidget* pageWidget(size_t tab) const;
    QTabWidget* tabWidget() const { return tabWidget_; }
    void confirm();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("选择赠品"); }
    QWidget* buildContent() override;

private:
    std::vector<PromotionGiftTab> tabs_;
    std::vector<QPointer<GiftPageWidget>> pages_;
    QPointer<QTabWidget> tabWidget_;
    std::shared_ptr<std::optional<Picks>> result_ = std::make_shared<std::optional<Picks>>();
};

// "查看赠品": the gift goods of one promotion, read only, with the search.
// A promotion no longer kept shows an empty area.
class PromotionGiftCheckDialog : public kit::BaseGoodsDialog {
    Q_OBJECT
public:
    PromotionGiftCheckDialog(QString promotionId, std::vector<pricing::PromotionRef> promotions,
                             QWidget* parent = nullptr);

    // Over the window of `from`, with the kept promotions; the opener of the
    // promotion hints' "查看详情".
    static void open(QWidget* from, const QString& promotionId);

    const pricing::PromotionRef& promotion() const { return promotion_; }
    GiftPageWidget* pageWidget() const { return page_; }

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("查看赠品"); }
    QWidget* buildContent() override;

private:
    pricing::PromotionRef promotion_;
    QPointer<GiftPageWidget> page_;
};

// The sale screens' gift choice: each promotion the sale core asks about is
// shown as the choice dialog over `context`.
class PromotionGiftDialogChoice : public pricing::PromotionGiftChoice {
public:
    explicit PromotionGiftDialogChoice(QWidget* context) : context_(context) {}
    QCoro::Task<std::optional<std::vector<pricing::GiftPick>>> chooseGifts(const pricing::GiftChoiceAsk& ask) override;

private:
    QPointer<QWidget> context_;
};

} // namespace goods
