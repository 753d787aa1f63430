/*
 * Shows the manual sync dialog: three tickable rows, a note and the sync and cancel buttons. Ticks
 * live in choice_, and flip() is the one place that changes them and copies the result to the
 * check box. The sync button starts showSyncDialog(), which runs the choice's syncNow() and closes
 * the dialog only after a completed sync. openManualSync() is the way in and turns the cashier
 * away while the till is offline.
 */
#include "shell/sync/SyncInfoDialog.h"

#include "backend/OfflineMode.h"
#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/sync/InfoSyncDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace shell {

using login::SyncInfoType;

using kit::ScreenAdapter;

SyncInfoDialog::SyncInfoDialog(ManualSyncChoice::Opener open, QWidget* parent)
    : BaseCommonDialog(parent)
    , open_(std::move(open))
{
    setObjectName(QStringLiteral("SyncInfoDialog"));
    // Without an opener from the caller, the real data sync dialog is run on top of this one.
    if (!open_)
        open_ = [this](std::vector<SyncInfoType> steps) { return login::runInfoSyncDialog(this, std::move(steps)); };
    ensureBuilt();
}

double SyncInfoDialog::dialogWidth() const { return ScreenAdapter::w(700, this); }
double SyncInfoDialog::dialogHeight() const { return ScreenAdapter::w(480, this); }

// The index is the row's position in ManualSyncChoice, 0 to 2; both lists are filled by
// buildCheckBox().
QWidget* SyncInfoDialog::row(int index) const { return rows_.at(index); }
kit::ZeltoPosCheckBox* SyncInfoDialog::checkBox(int index) const { return boxes_.at(index); }

// Must be called once per row in ascending order: the row and box are appended, and flip() and
// eventFilter() rely on their list position being equal to index.
QWidget* SyncInfoDialog::buildCheckBox(int index)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("syncRow%1").arg(index));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The box reports its own taps through this callback. It ignores the value passed in, because
    // flip() takes the new state from choice_.
    auto* box = new kit::ZeltoPosCheckBox(choice_.rows()[index].selected, 40, 40, [this, index](bool) { flip(index); },
                                          kit::IconNames::xuanzhong, kit::IconNames::weixuanzhong, row);
    auto* label = new QLabel(choice_.rows()[index].title, row);
    QFont f = label->font();
    f.setPixelSize(ScreenAdapter::wi(28, this));
    f.setBold(true);
    label->setFont(f);
    line->addWidget(box);
    line->addWidget(label);
    line->addStretch(1);
    // The filter makes the whole line tappable, text included. The box is left out because its
    // callback already flips the row, and a second flip would undo the first.
    row->installEventFilter(this);
    label->installEventFilter(this);
    rows_.push_back(row);
    boxes_.push_back(box);
    return row;
}

bool SyncInfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
            if (watched == rows_[i] || watched->parent() == rows_[i]) {
                flip(i);
                // Consuming the release keeps a tap on the label from reaching the row beneath it,
                // where it would flip the tick back.
                return true;
            }
    }
    return BaseCommonDialog::eventFilter(watched, event);
}

// The model changes first and the box is then set from it, so the two agree whether the tap came
// from the box, the label or the row.
void SyncInfoDialog::flip(int index)
{
    choice_.toggle(index);
    boxes_.at(index)->setValue(choice_.rows()[index].selected);
}

QWidget* SyncInfoDialog::buildContent()
{
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(ScreenAdapter::wi(40, this), ScreenAdapter::wi(30, this), ScreenAdapter::wi(40, this),
                            ScreenAdapter::wi(30, this));
    auto* first = new QHBoxLayout;
    // Rows 0 and 1 share the first line with equal stretch and row 2 goes below; the calls keep
    // the ascending order that buildCheckBox() needs.
    first->addWidget(buildCheckBox(0), 1);
    first->addWidget(buildCheckBox(1), 1);
    col->addLayout(first);
    col->addWidget(buildCheckBox(2));
    auto* note = new QLabel(
        QStringLiteral("说明:当系统数据发生变动时可手动在pos端进行数据同步，同步时请确保未进行业务操作，同步后会初始化页面"),
        content);
    note->setObjectName(QStringLiteral("syncNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #999999;"));
    QFont nf = note->font();
    nf.setPixelSize(ScreenAdapter::wi(22, this));
    note->setFont(nf);
    col->addWidget(note);
    col->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    kit::ZeltoButtonOptions so;
    so.text = QStringLiteral("立即同步");
    so.width = 200;
    sync_ = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, so, content);
    kit::ZeltoButtonOptions co;
    co.text = QStringLiteral("取消");
    co.width = 200;
    cancel_ = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, co, content);
    buttons->addWidget(sync_);
    buttons->addSpacing(ScreenAdapter::wi(40, this));
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    col->addLayout(buttons);
    // The click handler returns as soon as the sync first suspends, so the window stays
    // responsive; the outcome is dealt with inside showSyncDialog().
    connect(sync_, &QAbstractButton::clicked, this, [this] { showSyncDialog().then([] {}); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { closeDialog(); });
    return content;
}

QCoro::Task<void> SyncInfoDialog::showSyncDialog()
{
    // One sync at a time from this dialog.
    if (syncing_)
        co_return;
    // The dialog can be destroyed while the sync is awaited, so this is checked before any member
    // is touched again.
    const core::Alive alive(this);
    syncing_ = true;
    // The notice is given before syncNow() first suspends, so this dialog still exists when the
    // lambda uses it.
    const auto outcome = co_await choice_.syncNow(open_, [this](const QString& message) {
        kit::ZeltoToast::showInfo(this, message);
    });
    if (!alive)
        co_return;
    // Cleared for each outcome, so after NothingChosen, Left or Blocked the dialog is still open
    // with its ticks and the button works again.
    syncing_ = false;
    if (outcome == ManualSyncChoice::Outcome::Synced)
        closeDialog();
}

QCoro::Task<void> openManualSync(QWidget* context)
{
    // Checked before the dialog is created: an offline till gets a message without title or cancel
    // button, and nothing can be ticked.
    if (backend::OfflineMode::isOffline()) {
        kit::PosAlertOptions o;
        o.showCancel = false;
        o.showTitle = false;
        const std::optional<QString> text = QString::fromUtf8(SyncInfoDialog::kOfflineMessage);
        co_await kit::ZeltoPosAlertDialog::showAlertDialog(context, text, o);
        co_return;
    }
    auto* dialog = new SyncInfoDialog;
    co_await dialog->show(context);
}

} // namespace shell
