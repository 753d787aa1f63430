/*
 * Downloads the update package on the tablet, shows the progress and hands the finished package to
 * the installer. installOnTablet() obtains the storage permission and opens an
 * UpdateProgressDialog, which starts its download once it is first shown. Progress comes back
 * through the downloader's reported signal to the dialog held in listeningDialog(), a slot shared
 * by all dialogs. The downloader must be registered with setUpdateDownloader() before a dialog is
 * built, because the constructor makes the connection.
 */
#include "shell/update/UpdateProgressDialog.h"

#include "core/Alive.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

using kit::ScreenAdapter;

namespace {

UpdateDownloader*& downloaderSlot()
{
    static UpdateDownloader* downloader = nullptr;
    return downloader;
}

// The one dialog that hears the downloader.
QPointer<UpdateProgressDialog>& listeningDialog()
{
    static QPointer<UpdateProgressDialog> dialog;
    return dialog;
}

// Reports with any other status only move the bar.
constexpr int kStatusComplete = 3;
constexpr int kStatusFailed = 4;

} // namespace

void setUpdateDownloader(UpdateDownloader* downloader) { downloaderSlot() = downloader; }
UpdateDownloader* updateDownloader() { return downloaderSlot(); }

CustomLinearProgressIndicator::CustomLinearProgressIndicator(double value, QWidget* parent) : QWidget(parent), value_(value)
{
    setMinimumHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// An unchanged value returns early and saves a repaint.
void CustomLinearProgressIndicator::setValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

// Clamping keeps the blue part inside the track: at a width of 300, a value of 0.45 fills 135 and
// a value of 1.2 fills 300.
double CustomLinearProgressIndicator::filledWidth() const { return std::clamp(value_, 0.0, 1.0) * width(); }

void CustomLinearProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(track, QColor::fromRgba(0xFFEDF5FFu));
    const double filled = filledWidth();
    if (filled > 0) {
        QPainterPath part;
        part.addRoundedRect(QRectF(0, 0, filled, height()), 10, 10);
        p.fillPath(part, QColor::fromRgba(0xFF2288FCu));
    }
}

int UpdateProgressDialog::shownProgress(int progress) { return progress == -1 || progress > 100 ? 100 : progress; }

// Takes what follows the last "/", so no forward slash can remain in the name. "till_2.1.0.apk"
// passes; an address ending in "/" gives an empty name and is refused, as is ".APK", because the
// comparison is case-sensitive.
std::optional<QString> UpdateProgressDialog::packageFileName(const QString& packageUrl)
{
    const QString name = packageUrl.section(QLatin1Char('/'), -1);
    // The name comes from the back end: it must not reach outside the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\')) ||
        !name.endsWith(QLatin1String(".apk")) || name == QLatin1String(".apk"))
        return std::nullopt;
    return name;
}

std::optional<QString> UpdateProgressDialog::downloadFolder(UpdateDownloader& downloader)
{
    const auto base = downloader.baseFolder();
    if (!base)
        return std::nullopt;
    const QString folder = QDir(*base).filePath(QStringLiteral("apk"));
    // mkpath() also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

// Building a dialog takes the listening slot from an earlier one at once, before the new dialog is
// shown. The close button exists only when `closable` is set; otherwise close_ stays null.
UpdateProgressDialog::UpdateProgressDialog(QString packageUrl, bool closable, QWidget* parent)
    : UpdateBox(QStringLiteral("正在更新"), 500, parent), packageUrl_(std::move(packageUrl))
{
    setObjectName(QStringLiteral("UpdateProgressDialog"));
    auto* column = new QVBoxLayout(body());
    const int barWidth = ScreenAdapter::wi(356);
    const int bubble = ScreenAdapter::wi(63);
    column->setContentsMargins(ScreenAdapter::wi(30), ScreenAdapter::wi(30), ScreenAdapter::wi(30), ScreenAdapter::wi(20));
    // The bubble, moved right with the progress.
    auto* bubbleRow = new QHBoxLayout;
    bubbleRow->setContentsMargins(0, 0, 0, 0);
    bubbleRow->setSpacing(0);
    bubbleOffset_ = new QWidget(body());
    // An invisible spacer that setProgress() widens to push the bubble to the right.
    bubbleOffset_->setFixedSize(0, 1);
    bubbleRow->addWidget(bubbleOffset_);
    percent_ = new QLabel(QStringLiteral("0%"), body());
    percent_->setObjectName(QStringLiteral("updatePercent"));
    percent_->setFixedWidth(bubble);
    percent_->setAlignment(Qt::AlignCenter);
    QFont f = percent_->font();
    f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(20))));
    percent_->setFont(f);
    bubbleRow->addWidget(percent_);
    bubbleRow->addStretch(1);
    column->addLayout(bubbleRow);
    column->addSpacing(ScreenAdapter::wi(8));
    bar_ = new CustomLinearProgressIndicator(0, body());
    bar_->setFixedSize(barWidth, ScreenAdapter::wi(12));
    auto* barRow = new QHBoxLayout;
    // Half a bubble of margin puts the bubble's centre over the end of the blue part. With a
    // bubble 63 wide the bar starts at 31; at offset 0 the centre is at 31, and at offset 356 it
    // is at 387, the right end of a bar 356 wide.
    barRow->setContentsMargins(bubble / 2, 0, bubble / 2, 0);
    barRow->addWidget(bar_);
    barRow->addStretch(1);
    column->addLayout(barRow);
    if (closable)
        close_ = addButton(QStringLiteral("关闭"), false, [this] { close(); });
    // Only the newest dialog hears the downloader.
    listeningDialog() = this;
    // An older dialog that is still open keeps its connection, so the slot is compared at each
    // report and not just once here.
    if (auto* d = updateDownloader())
        connect(d, &UpdateDownloader::reported, this, [this](const QString& id, int status, int progress) {
            if (listeningDialog() == this)
                onReport(id, status, progress);
        });
}

UpdateProgressDialog::~UpdateProgressDialog()
{
    // Closing the dialog also removes its task from the downloader, whether or not the download
    // has finished.
    if (taskId_)
        if (auto* d = updateDownloader())
            d->remove(*taskId_);
    if (listeningDialog() == this)
        listeningDialog() = nullptr;
}

void UpdateProgressDialog::showEvent(QShowEvent* event)
{
    UpdateBox::showEvent(event);
    // A widget can receive several show events, but the download must start only once. The zero
    // timer lets the current show finish first, as start() may close the dialog, and it is dropped
    // if the dialog is destroyed before it fires.
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, [this] { start(); });
    }
}

void UpdateProgressDialog::start()
{
    auto* d = updateDownloader();
    if (!d)
        return;
    if (progress_ == 100 && taskId_) {
        d->openFile(*taskId_);
        return;
    }
    // Both checks come before anything is cancelled or deleted, so a bad name or folder leaves
    // existing tasks and files untouched.
    const auto folder = downloadFolder(*d);
    const auto name = packageFileName(packageUrl_);
    if (!folder || !name) {
        kit::ZeltoToast::show(this, kNoFolderMessage);
        close();
        return;
    }
    // The order matters: an earlier task for the same address is cancelled first, then its
    // leftover file is deleted, and only then is the new download queued. Deleting later could hit
    // the new file.
    for (const auto& task : d->tasks()) {
        if (task.url == packageUrl_) {
            d->cancel(task.id);
            break;
        }
    }
    // A missing file is no error, so the result is ignored. enqueue() gets only the folder, so
    // this name must match the one the downloader gives the file.
    QFile::remove(QDir(*folder).filePath(*name));
    taskId_ = d->enqueue(packageUrl_, *folder);
}

void UpdateProgressDialog::setProgress(int progress)
{
    progress_ = shownProgress(progress);
    percent_->setText(QString::number(progress_) + QLatin1Char('%'));
    bar_->setValue(progress_ / 100.0);
    // Multiplies before dividing because these are integers: a bar 356 wide at 45 gives 16020 /
    // 100 = 160, while 45 / 100 first would give 0.
    bubbleOffset_->setFixedWidth(bar_->width() * progress_ / 100);
}

void UpdateProgressDialog::onReport(const QString& taskId, int status, int progress)
{
    setProgress(progress);
    if (status == kStatusComplete) {
        // Emptying the slot stops further reports, so a repeated "complete" cannot schedule a
        // second openFile().
        listeningDialog() = nullptr;
        // The timer is bound to the dialog: if it is closed within these two seconds, the package
        // is not opened.
        QTimer::singleShot(2000, this, [this, taskId] {
            if (auto* d = updateDownloader())
                d->openFile(taskId);
        });
    } else if (status == kStatusFailed) {
        listeningDialog() = nullptr;
        kit::ZeltoToast::showInfo(this, kFailedMessage);
    }
}

// The record is a copy because the coroutine can outlive the caller's object. Each await may also
// outlast the context widget, so `alive` is tested after every one before the widget is used
// again.
QCoro::Task<bool> installOnTablet(QWidget* context, core::VersionInfo record, bool forced)
{
    const core::Alive alive(context);
    auto* d = updateDownloader();
    if (!d)
        co_return false;
    auto answer = co_await d->requestStoragePermission();
    if (!alive)
        co_return false;
    // Any first refusal leads to one more request, and only that second answer decides whether the
    // settings question appears.
    if (answer != UpdateDownloader::Permission::Granted) {
        answer = co_await d->requestStoragePermission();
        if (!alive)
            co_return false;
        if (answer == UpdateDownloader::Permission::DeniedForGood) {
            kit::AlertDialogOptions o;
            o.content = kStorageSettingsQuestion;
            o.actionLabels = QStringList{QStringLiteral("取消"), QStringLiteral("确定")};
            const QVariant choice = co_await kit::DialogUtil::showAlertDialog(context, o);
            if (!alive)
                co_return false;
            // The choice is the index of the label: 1 is "确定". An invalid result, from a dialog
            // closed without a choice, counts as cancelling.
            if (choice.isValid() && choice.toInt() == 1)
                d->openAppSettings();
            else
                kit::ZeltoToast::showInfo(context, QStringLiteral("取消"));
        }
    }
    // Opening the settings does not change `answer`, so that path ends here too, and the cashier
    // has to start the update again after granting the permission.
    if (answer != UpdateDownloader::Permission::Granted) {
        kit::ZeltoToast::showInfo(context, kNoStoragePermissionMessage);
        co_return false;
    }
    auto* nav = kit::Navigator::of(context);
    if (!nav)
        co_return false;
    const QString address = record.updateUrl + QLatin1Char('_') + record.versionName() + QStringLiteral(".apk");
    kit::DialogOptions options; // neither a tap beside nor the back key closes it
    // Does not wait for the download: true means only that the dialog was opened. A forced update
    // passes closable as false and so gets no close button.
    nav->showDialog(new UpdateProgressDialog(address, !forced), options).then([](const QVariant&) {});
    co_return true;
}

} // namespace shell
