#pragma once

#include "channel/ChannelOrdersState.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/BaseStatefulPage.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kit {
class ZeltoList;
}

namespace channel {

// The code dialog "输入核销码": the input has the focus at once so that a
// scanner can type; Enter or "确定" gives the text as typed, the close
// button gives none.
class BillChannelScan : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit BillChannelScan(QWidget* parent = nullptr);
    static QCoro::Task<std::optional<QString>> ask(const QWidget* context);

    QLineEdit* input() const { return input_; }
    void submit();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("输入核销码"); }
    QWidget* buildContent() override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* input_ = nullptr;
};

// The dialog "批次/序列号编辑" over a ChannelRowEdit: the batch line and the
// serial line open the goods batch and serial dialogs; "确定" closes with the
// edited row, "取消" and the close button with none.
class BillChannelOrderSnBatchDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit BillChannelOrderSnBatchDialog(const BillChannelTaskDetail& row, QWidget* parent = nullptr);
    static QCoro::Task<std::optional<BillChannelTaskDetail>> edit(const QWidget* context,
                                                                 const BillChannelTaskDetail& row);

    const ChannelRowEdit& rules() const { return edit_; }
    QLineEdit* batchField() const { return batchField_; }
    QLineEdit* serialField() const { return serialField_; }
    QCoro::Task<void> chooseBatch();
    QCoro::Task<void> chooseSerials();
    void confirm();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return ChannelRowEdit::title; }
    QWidget* buildContent() override;

private:
    void refreshFields();

    ChannelRowEdit edit_;
    QLineEdit* batchField_ = nullptr;
    QLineEdit* serialField_ = nullptr;
};

class BillChannelOrdersQuery;

// The right area: one order ("订单详情") with its data, goods rows and, for a
// pick-up order, the footer of the hand-over or of the verified order.
class BillChannelOrderDetailWidget : public QWidget {
    Q_OBJECT
public:
    explicit BillChannelOrderDetailWidget(BillChannelOrdersQuery& page, QWidget* parent = nullptr);
    void refresh();

    // The texts shown, for tests.
    QStringList texts() const;
    QPushButton* verifyButton() const { return verify_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* printButton() const { return print_; }
    // A tap on a goods row.
    void tapRow(RowRef ref);
    // A tap on a combo header's " 展开"/" 收起".
    void toggleCombo(int top);

private:
    QWidget* buildRow(const BillChannelTaskDetail& row, RowRef ref, bool isChild);

    BillChannelOrdersQuery& page_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> body_;
    QPushButton* verify_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* print_ = nullptr;
};

// The end drawer of the page: the order of a pick-up code with
// "全部核销发货", then the result view.
class ChannelPickupDrawer : public QWidget {
    Q_OBJECT
public:
    explicit ChannelPickupDrawer(BillChannelOrdersQuery& page, QWidget* parent = nullptr);
    void refresh();

    QStringList texts() const;
    QPushButton* verifyButton() const { return verify_; }
    void tapRow(int index);

private:
    BillChannelOrdersQuery& page_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> body_;
    QPushButton* verify_ = nullptr;
};

// The page "全渠道订单": the tabs "待发货" and "已发货", the filter, the search
// box, the order list and "到店核销自提" on the left, the order on the right,
// the pick-up drawer at the end.
class BillChannelOrdersQuery : public kit::BaseStatefulPage, private ChannelPrompts {
    Q_OBJECT
public:
    explicit BillChannelOrdersQuery(QWidget* parent = nullptr);

    // Pushes the page over the window of `from` (the home menu's "全渠道订单"
    // and the sale pages' channel hotkey).
    static void open(QWidget* from);

    ChannelOrdersState& state() { return state_; }
    kit::ZeltoList* list() const { return list_; }
    QLineEdit* searchBox() const { return search_; }
    BillChannelOrderDetailWidget* detail() const { return detail_; }
    ChannelPickupDrawer* drawer() const { return drawer_; }

    // The actions behind the buttons, for the buttons and for tests.
    QCoro::Task<void> showFilterDialog();
    QCoro::Task<void> showChannelScanDialog();
    QCoro::Task<void> verifyShownOrder();
    QCoro::Task<void> editRow(bool pickup, RowRef ref);
    // Prints the shown order's slip.
    QCoro::Task<void> printShown();
    // The result view's "打印小票": the page reloads, and the order prints as
    // it was found by its code.
    QCoro::Task<void> printPickup();

protected:
    QString getActionBarTitle() override { return QStringLiteral("全渠道订单"); }
    std::vector<QWidget*> appBarActions() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    QWidget* buildEndDrawer() override;
    std::optional<QCoro::Task<void>> onInitState() override;

private:
    void toast(const QString& text, Kind kind) override;
    QCoro::Task<bool> confirm(QString question) override;
    QWidget* buildOrderRow(int index);
    void refresh();
    void refreshList();

    ChannelOrdersState state_;
    QPushButton* tabs_[2] = {nullptr, nullptr};
    QLineEdit* search_ = nullptr;
    kit::ZeltoList* list_ = nullptr;
    BillChannelOrderDetailWidget* detail_ = nullptr;
    ChannelPickupDrawer* drawer_ = nullptr;
    unsigned shownRun_ = 0;
};

// Prints the slip of a channel order on the chosen receipt printer; a job
// that cannot start tells the cashier itself.
QCoro::Task<bool> printChannelBill(const QWidget* context, BillChannelDetailDto order);

} // namespace channel

Q_DECLARE_METATYPE(channel::BillChannelTaskDetail)
