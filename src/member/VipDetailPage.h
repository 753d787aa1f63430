#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "member/VipDetailRules.h"
#include "member/VipInfoRows.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace member {

// Member pages the detail page opens that live in other work: filled at
// start-up by whoever builds them; while one is empty its button is hidden.
struct VipDetailOpeners {
    // The recharge page for the member record; completes when it closes.
    std::function<QCoro::Task<void>(QWidget* from, VipWithLevelAssertsRightsCardDTO record)> recharge;
    // The customer display: hidden while the paid-level, recharge or points
    // exchange page is up, its pictures shown again after (nothing while
    // empty).
    std::function<void()> hideCustomerDisplay;
    std::function<void()> showCustomerDisplay;
};
VipDetailOpeners& vipDetailOpeners();

// "会员详情": one member's identity, assets, membership, tags, cards and
// consumption, with a bar that leads to every member action. After an
// action returns or succeeds the member is loaded again.
class VipDetailPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit VipDetailPage(QString vipId, QWidget* parent = nullptr);

    // Pushes the page over `from`; completes when it closes.
    static QCoro::Task<void> open(QWidget* from, QString vipId);
    // The home menu's "会员": the member search (registration offered for an
    // unknown phone), then the detail page of the member found.
    static QCoro::Task<void> openFromMenu(QWidget* from);
    // Fills the member pages' detail opener with this page.
    static void install();

    const std::optional<VipWithLevelAssertsRightsCardDTO>& record() const { return record_; }
    const VipDetailView& view() const { return view_; }
    // The bar's button of an action; none when it is not shown.
    QPushButton* button(VipDetailAction action) const;
    QCoro::Task<void> reload();
    QCoro::Task<void> runAction(VipDetailAction action);

signals:
    void reloaded();

protected:
    QString getActionBarTitle() override { return QStringLiteral("会员详情"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    QCoro::Task<void> firstLoad();
    void rebuild();
    QWidget* buildTopBlock() const;
    QWidget* buildStrip(const std::vector<QWidget*>& items) const;

    QString vipId_;
    VipDetailRights rights_;
    VipInfoRowMixin rows_;
    std::optional<VipWithLevelAssertsRightsCardDTO> record_;
    VipDetailView view_;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* bar_ = nullptr;
    QHBoxLayout* barLayout_ = nullptr;
    std::vector<std::pair<VipDetailAction, QPushButton*>> buttons_;
};

} // namespace member
