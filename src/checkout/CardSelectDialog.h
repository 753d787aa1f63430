#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "model/card/SsCardDto.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLineEdit;

namespace checkout {

// The kind label of a coupon ("代金券", "折扣券", "礼品券"; empty for others).
QString cardKindLabel(const std::optional<long long>& cardType);
// The limit line of a coupon: "满100元减10元", "满100元打9折", "可提货2件";
// empty without equity values, details or a known kind.
QString cardLimitText(const model::SsCardDto& card);

// What the coupon choice returns on "确定": the chosen coupons and how many
// the back end gave.
struct CardSelection {
    std::vector<model::SsCardDto> chosen;
    long long loadedCount = 0;
};

// The coupon choice without a window: the loaded coupons, the search and the
// choice (at most one coupon of each kind).
class CardSelectRules {
public:
    explicit CardSelectRules(std::vector<model::SsCardDto> openerChosen) : openerChosen_(std::move(openerChosen)) {}

    struct Entry {
        model::SsCardDto card;
        bool selected = false;
    };

    // Loading ended (none: the back end gave no list): the opener's coupons
    // join the choice and the grid is built.
    void loaded(std::optional<std::vector<model::SsCardDto>> cards);
    // A tap on a shown entry.
    void tap(size_t index);
    void setSearch(const QString& text);

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<model::SsCardDto>& chosen() const { return chosen_; }
    // The result of "确定". While loading it is the opener's coupons and 0.
    CardSelection result() const;

private:
    void initList();

    std::vector<model::SsCardDto> openerChosen_;
    std::vector<model::SsCardDto> chosen_;
    std::vector<model::SsCardDto> loaded_;
    std::vector<Entry> entries_;
    QString search_;
    bool isLoaded_ = false;
};

// The coupon choice dialog of the sale screen ("选择优惠券").
class CardSelectDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::optional<std::vector<model::SsCardDto>>>(QObject*, QString vipId)>;

    CardSelectDialog(QString vipId, std::vector<model::SsCardDto> chosen, Loader loader = {}, QWidget* parent = nullptr);

    // Opens the choice over `from` for a member's coupons of this store; the
    // choice on "确定", none when it closed otherwise.
    static QCoro::Task<std::optional<CardSelection>> open(const QWidget* from, QString vipId,
                                                          std::vector<model::SsCardDto> chosen);

    QCoro::Task<void> load();
    // Receives the choice when "确定" closes the dialog.
    std::function<void(const CardSelection&)> onPicked;
    CardSelectRules& rules() { return rules_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* confirmButton() const { return confirm_; }
    QWidget* grid() const { return gridHost_; }

protected:
    double dialogWidth() const override { return 1094; }
    double dialogHeight() const override { return 870; }
    QString title() const override { return QStringLiteral("选择优惠券"); }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildGrid();

    QString vipId_;
    Loader loader_;
    CardSelectRules rules_;
    QLineEdit* search_ = nullptr;
    QWidget* gridHost_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QWidget* confirm_ = nullptr;
    bool loading_ = false;
};

} // namespace checkout
