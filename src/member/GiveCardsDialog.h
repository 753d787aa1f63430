#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "member/GiveCards.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <functional>

class QCheckBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace member {

// The dialogs "发放优惠券" and "发放权益卡": pages of templates with a box per
// row and a select-all box, and "确定" that gives the ticked ones to the
// members. The rows come 20 at a time; scrolling to the end asks for more.
class GiveCardsDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    GiveCardsDialog(GiveCardsKind kind, QStringList vipIds, std::vector<CardDto> held,
                    std::function<void()> onSuccess, QWidget* parent = nullptr);

    // Opens the dialog over `from`; completes when it has closed. A rights
    // card gift calls onSuccess a second after the dialog closed (only while
    // `from` is still there); a coupon gift calls it at once.
    static QCoro::Task<void> open(QWidget* from, GiveCardsKind kind, QStringList vipIds, std::vector<CardDto> held,
                                  std::function<void()> onSuccess);

    const GiveCardsState& state() const { return state_; }
    QCheckBox* selectAllBox() const { return selectAll_; }
    QCheckBox* rowBox(int index) const;
    QWidget* rowWidget(int index) const;
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    bool giving() const { return giving_; }

    QCoro::Task<void> loadFirstPage();
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> give();

protected:
    double dialogWidth() const override { return 1400; }
    double dialogHeight() const override { return 900; }
    QString title() const override { return texts_.title; }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<backend::Result<std::optional<std::vector<RightCartItemModel>>>> fetch();
    void rebuildRows();
    void syncBoxes();

    GiveCardsState state_;
    GiveCardsTexts texts_;
    QStringList vipIds_;
    std::function<void()> onSuccess_;
    QPointer<QWidget> from_; // the opener, for the delayed reload
    bool hadFrom_ = false;
    bool started_ = false;
    bool loading_ = false;
    bool giving_ = false;
    QCheckBox* selectAll_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<QWidget*> rowWidgets_;
    std::vector<QCheckBox*> rowBoxes_;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

} // namespace member
