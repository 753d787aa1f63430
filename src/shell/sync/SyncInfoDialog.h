#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "shell/sync/ManualSync.h"

namespace kit {
class ZeltoButton;
class ZeltoPosCheckBox;
}

namespace shell {

using login::SyncInfoType;

// "手动同步信息": the cashier ticks what to load again and starts the data
// sync dialog with it ("立即同步"); a sync that ends the ordinary way closes
// this dialog as well.
class SyncInfoDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    // `open` runs the data sync dialog; by default runInfoSyncDialog over
    // this dialog.
    explicit SyncInfoDialog(ManualSyncChoice::Opener open = {}, QWidget* parent = nullptr);

    const ManualSyncChoice& choice() const { return choice_; }
    // The tappable row of row `index` (its check box inside).
    QWidget* row(int index) const;
    kit::ZeltoPosCheckBox* checkBox(int index) const;
    kit::ZeltoButton* syncButton() const { return sync_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; }

    QCoro::Task<void> showSyncDialog();

    static constexpr const char* kOfflineMessage =
        "离线登录情况仅支持基本开单功能，不能同步信息，请连接网络并正常登录";

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("手动同步信息"); }
    QWidget* buildContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCheckBox(int index);
    void flip(int index);

    ManualSyncChoice choice_;
    ManualSyncChoice::Opener open_;
    std::vector<QWidget*> rows_;
    std::vector<kit::ZeltoPosCheckBox*> boxes_;
    kit::ZeltoButton* sync_ = nullptr;
    kit::ZeltoButton* cancel_ = nullptr;
    bool syncing_ = false;
};

// The home screen's data sync: offline only the notice kOfflineMessage (no
// title, one button), else the manual sync dialog.
QCoro::Task<void> openManualSync(QWidget* context);

} // namespace shell
