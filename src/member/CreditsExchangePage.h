#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/BaseStatefulPage.h"
#include "member/CreditsExchangeRules.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace member {

// The confirm panel of one item: picture, points, name, "取消" and
// "确认兑换"; it stays open until the exchange has its answer.
class CreditsCommitDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    CreditsCommitDialog(PromotionCreditsDTO item, std::function<void()> onConfirm, QWidget* parent = nullptr);
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    double dialogWidth() const override { return 700; }
    double dialogHeight() const override { return 620; }
    bool showCloseButton() const override { return false; }
    QWidget* buildContent() override;

private:
    PromotionCreditsDTO item_;
    std::function<void()> onConfirm_;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "兑换失败" with the back end's message and "关闭".
class CreditsFailDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit CreditsFailDialog(QString message, QWidget* parent = nullptr);
    QPushButton* closeButtonWidget() const { return close_; }

protected:
    double dialogWidth() const override { return 600; }
    double dialogHeight() const override { return 420; }
    bool showCloseButton() const override { return false; }
    QWidget* buildContent() override;

private:
    QString message_;
    QPushButton* close_ = nullptr;
};

// "积分兑换": a member's points for one item of the store's points
// promotion at a time. Sort and range options above a grid of five cards a
// row; a tap on a card opens its confirm panel.
class CreditsExchangePage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit CreditsExchangePage(VipWithLevelAssertsRightsCardDTO vip, QWidget* parent = nullptr);
    // The customer display's points-exchange list goes with the page.
    ~CreditsExchangePage() override;

    // Pushes the page over `from`; completes when it closes. Callers open it
    // only for a member that is not expired.
    static QCoro::Task<void> open(QWidget* from, VipWithLevelAssertsRightsCardDTO vip);
    // The home menu's "积分兑换": the member search (registration offered
    // for an unknown phone), then the page for the member found, unless the
    // back end marks the member expired.
    static QCoro::Task<void> openFromMenu(QWidget* from);

    const CreditsExchangeState& state() const { return state_; }
    QLabel* memberLabel() const { return memberLabel_; }
    QWidget* card(int index) const;
    QLabel* cardTitle(int index) const;
    QWidget* emptyView() const { return empty_; }
    QPushButton* sortButton(int index) const;
    QPushButton* rangeButton(int index) const;
    CreditsCommitDialog* commitDialog() const { return commit_; }

    QCoro::Task<void> initData();
    QCoro::Task<void> loadMore();
    void tapCard(int index);
    QCoro::Task<void> confirmExchange(int index);

signals:
    void loaded();
    void exchangeEnded();

protected:
    QString getActionBarTitle() override { return QStringLiteral("积分兑换"); }
    std::vector<QWidget*> appBarActions() override;
    // The customer display starts with an empty points-exchange list.
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;

private:
    void rebuildGrid();
    void updateMember();
    void markOptions();

    CreditsExchangeState state_;
    QLabel* memberLabel_ = nullptr;
    std::vector<QPushButton*> sortButtons_;
    std::vector<QPushButton*> rangeButtons_;
    QStackedLayout* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* gridBox_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QPushButton* more_ = nullptr;
    std::vector<QWidget*> cards_;
    std::vector<QLabel*> titles_;
    QPointer<CreditsCommitDialog> commit_;
};

} // namespace member
