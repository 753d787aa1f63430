#pragma once

#include "channel/ChannelFilter.h"
#include "kit/filters/FilterBox.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QCoro/QCoroTask>

namespace channel {

// The modal dialog "条件筛选" over the channel orders page. It keeps nothing
// of its own: its five boxes (time, bill number, platform types, shops,
// delivery mode) edit the given filter directly. "确定" closes it with true,
// "取消" and the close button with no result. The filter must outlive it.
class BillChannelFilterDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit BillChannelFilterDialog(FilterData& filter, QWidget* parent = nullptr);

    // The page's edit of its live filter: shows the dialog and completes
    // with true when it was confirmed; on any other close the live filter
    // is put back as it was before (the edits are dropped).
    static QCoro::Task<bool> editFilter(const QWidget* context, FilterData& live);

    kit::FilterBox* timeBox() const { return timeBox_; }
    kit::FilterBox* billNumberBox() const { return billNumberBox_; }
    kit::FilterBox* platformBox() const { return platformBox_; }
    kit::FilterBox* eshopBox() const { return eshopBox_; }
    kit::FilterBox* deliveryBox() const { return deliveryBox_; }

    // "确定": takes the keyboard focus from the boxes (so that none keeps an
    // unfinished edit), then closes with true.
    void confirm();
    // "取消": closes with no result.
    void cancel();

signals:
    // Also emitted outside a dialog (tests build the body alone).
    void finished(bool confirmed);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("条件筛选"); }
    QWidget* buildContent() override;
    void onCloseButtonClick() override { cancel(); }

private:
    FilterData& filter_;
    kit::FilterBox* timeBox_ = nullptr;
    kit::FilterBox* billNumberBox_ = nullptr;
    kit::FilterBox* platformBox_ = nullptr;
    kit::FilterBox* eshopBox_ = nullptr;
    kit::FilterBox* deliveryBox_ = nullptr;
};

} // namespace channel
