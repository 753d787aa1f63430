#pragma once

#include "shell/update/UpdateDialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace shell {

// A rounded progress bar: the light track over the whole area and, from the
// left, the blue part for clamp(value, 0, 1).
class CustomLinearProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CustomLinearProgressIndicator(double value = 0, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    // The width of the blue part; 0 draws only the track.
    double filledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
};

// The tablet's background downloader and storage permission (a platform
// facility; none on the desktop till). Status numbers: 3 complete, 4 failed.
class UpdateDownloader : public QObject {
    Q_OBJECT
public:
    struct DownloadTask {
        QString id;
        QString url;
    };
    enum class Permission { Granted, Denied, DeniedForGood };

    virtual QCoro::Task<Permission> requestStoragePermission() = 0;
    virtual void openAppSettings() = 0;
    // The external cache folder, else the downloads folder; none without either.
    virtual std::optional<QString> baseFolder() = 0;
    virtual std::vector<DownloadTask> tasks() = 0;
    virtual void cancel(const QString& taskId) = 0;
    virtual void remove(const QString& taskId) = 0;
    // Starts a download of `url` into `folder` and answers the task id.
    virtual QString enqueue(const QString& url, const QString& folder) = 0;
    // Hands the finished file to the system's package installer, which checks
    // the package's signature before it installs anything.
    virtual void openFile(const QString& taskId) = 0;

signals:
    // From the downloader, for whichever task.
    void reported(const QString& taskId, int status, int progress);
};

// The downloader of the platform; null (the desktop) leaves the tablet road
// without an install step. Not owned.
void setUpdateDownloader(UpdateDownloader* downloader);
UpdateDownloader* updateDownloader();

// The tablet's download dialog "正在更新": the package downloads in the
// background while a bar shows the percentage; when it is complete the
// package goes to the system installer. Only the newest dialog hears the
// downloader's reports, and none after it has closed.
class UpdateProgressDialog : public UpdateBox, public kit::RouteBackHandler {
    Q_OBJECT
public:
    UpdateProgressDialog(QString packageUrl, bool closable, QWidget* parent = nullptr);
    ~UpdateProgressDialog() override;

    // A progress of -1 (unknown) or above 100 shows as 100.
    static int shownProgress(int progress);
    // The name the package is kept under: the address's last segment when
    // it is a plain file name ending in ".apk"; none otherwise.
    static std::optional<QString> packageFileName(const QString& packageUrl);
    // "apk" inside the downloader's base folder, created when missing.
    static std::optional<QString> downloadFolder(UpdateDownloader& downloader);

    int progress() const { return progress_; }
    std::optional<QString> taskId() const { return taskId_; }
    CustomLinearProgressIndicator* bar() const { return bar_; }
    QLabel* percent() const { return percent_; }
    kit::ZeltoButton* closeButton() const { return close_; }

    void handleBack() override {} // the back key never closes it

    static inline const QString kNoFolderMessage = QStringLiteral("获取存储路径失败");
    static inline const QString kFailedMessage = QStringLiteral("下载失败，请联系客服或者前往官网下载");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void onReport(const QString& taskId, int status, int progress);
    void setProgress(int progress);

    QString packageUrl_;
    int progress_ = 0;
    std::optional<QString> taskId_;
    bool started_ = false;
    CustomLinearProgressIndicator* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QWidget* bubbleOffset_ = nullptr;
    kit::ZeltoButton* close_ = nullptr;
};

// The tablet's install step: the storage permission, then the download
// dialog (closable unless forced). False when it showed no dialog.
QCoro::Task<bool> installOnTablet(QWidget* context, core::VersionInfo record, bool forced);

inline const QString kNoStoragePermissionMessage = QStringLiteral("没有文件存储权限");
inline const QString kStorageSettingsQuestion = QStringLiteral("需要设置文件存储权限，是否打开应用设置？");

} // namespace shell
