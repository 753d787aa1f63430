#pragma once

#include "backend/RequestError.h"
#include "kit/pages/BaseCommonDialog.h"
#include "model/card/SsCardDto.h"

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace checkout {

// The kind label of a coupon ("代金券", "折扣券", "礼品券"; empty for others).
QString cardKindLabel(const std::optional<long long>& cardType);

// The member's coupons for the bill: the cards loaded, the cards chosen (at
// most one of each kind), and the shown list filtered by coupon number with
// each card marked when chosen.
class CardSelect {
public:
    using Cards = std::vector<model::card::SsCardDto>;
    struct Shown {
        size_t card; // index into allCards()
        bool selected;
    };

    explicit CardSelect(Cards chosen);

    // The cards arrived: the cards handed in become the chosen ones.
    void loaded(Cards cards);
    bool isLoaded() const { return loaded_; }
    void setSearch(const QString& text);

    const Cards& allCards() const { return all_; }
    const Cards& chosen() const { return chosen_; }
    const std::vector<Shown>& shown() const { return shown_; }
    // Chooses or unchooses the shown card at `index`; a card of a kind
    // already chosen is not taken (the cashier takes the other off first).
    void toggle(size_t index);

    // The member's coupon kinds the dialog asks for.
    static inline const std::vector<long long> couponKinds{2, 3, 4};

private:
    void prepare();

    Cards handedIn_;
    Cards chosen_;
    Cards all_;
    std::vector<Shown> shown_;
    QString search_;
    bool loaded_ = false;
};

// "选择优惠券": the member's coupons of this store as a grid of two a row,
// filtered by the coupon number typed or scanned into the search field;
// "确定" closes with the chosen cards and the number of cards loaded,
// "取消" and the close button with none.
class CardSelectDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    using Cards = CardSelect::Cards;
    struct Answer {
        Cards chosen;
        long long listed = 0;
    };
    // Where the cards come from: the member's coupons of the kinds for the
    // store (the back end by default).
    using Load = std::function<QCoro::Task<backend::Result<std::optional<Cards>>>(QObject* context, QString vipId)>;

    CardSelectDialog(Cards chosen, QString vipId, Load load = {}, QWidget* parent = nullptr);

    static QCoro::Task<std::optional<Answer>> open(const QWidget* context, Cards chosen, QString vipId,
                                                   Load load = {});

    const CardSelect& rules() const { return rules_; }
    QLineEdit* searchField() const { return search_; }
    QList<QWidget*> cardWidgets() const;
    void cardTapped(size_t shownIndex);
    void confirm();
    // Loads the cards and shows them.
    QCoro::Task<void> load();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("选择优惠券"); }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildGrid();
    QWidget* buildCard(size_t shownIndex);

    CardSelect rules_;
    QString vipId_;
    Load load_;
    QPointer<QLineEdit> search_;
    QPointer<QGridLayout> grid_;
    std::shared_ptr<std::optional<Answer>> result_ = std::make_shared<std::optional<Answer>>();
};

} // namespace checkout
