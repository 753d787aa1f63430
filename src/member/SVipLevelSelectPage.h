#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "member/VipLevelPrice.h"

#include <QCoro/QCoroTask>
#include <map>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace member {

// "付费会员": renews a member's paid membership or moves the member to
// another paid level. The cashier picks a level and a pricing rule; "收银"
// works out the price with the unexpired fees credited and takes it on the
// member payment page, which posts the renewal once the money is in.
class SVipLevelSelectPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit SVipLevelSelectPage(QString vipId, QWidget* parent = nullptr);

    // Pushes the page over `from`; completes when it closes.
    static QCoro::Task<void> open(QWidget* from, QString vipId);

    const std::vector<VipLevelDto>& levels() const { return levels_; }
    const std::optional<VipLevelDto>& selectedLevel() const { return level_; }
    const std::optional<VipLevelRule>& selectedRule() const { return rule_; }
    const core::Decimal& listPrice() const { return listPrice_; }
    QStringList rightsShown() const;
    QLabel* priceLabel() const { return price_; }

    QCoro::Task<void> selectLevel(int index);
    void selectRule(int index);
    // "收银": true when a renewal or an upgrade was recorded (the page
    // then closes).
    QCoro::Task<bool> cashier();

protected:
    QString getActionBarTitle() override { return QStringLiteral("付费会员"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    QCoro::Task<void> startUp();
    void refresh();

    QString vipId_;
    std::optional<VipWithLevelAssertsRightsCardDTO> vip_;
    std::vector<VipLevelDto> levels_;
    std::map<QString, CardCouponCardTemplate> rightsCache_;
    std::optional<CardCouponCardTemplate> rights_;
    std::optional<VipLevelDto> level_;
    std::optional<VipLevelRule> rule_;
    core::Decimal listPrice_{0};
    bool paying_ = false;
    QVBoxLayout* levelList_ = nullptr;
    QVBoxLayout* rightsList_ = nullptr;
    QVBoxLayout* ruleList_ = nullptr;
    QLabel* price_ = nullptr;
};

} // namespace member
