#pragma once

#include "login/LoginServices.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace login {

// The text of a step in the sync log ("商品信息", "门店资料和设置", ...).
QString syncLabel(SyncInfoType type);

// How one step that is not the goods download ended. `Empty`: the back end
// answered without data, which fails the step (with no error text).
struct SyncStepOutcome {
    enum class Status { Done, Empty, Failed };
    Status status = Status::Done;
    QString error; // for Failed: the error's text, may be empty
};

// Progress of the goods download: a value from 0 to 1 and the whole text
// written so far.
using GoodsSyncProgress = std::function<void(double progress, const QString& text)>;

// What the sync runs. The back-end form fetches and stores; tests give their
// own. `context` is the dialog: once it is gone nothing more is fetched,
// stored or switched.
class SyncSteps {
public:
    virtual ~SyncSteps() = default;
    // Fetches and stores one step other than pType.
    virtual QCoro::Task<SyncStepOutcome> syncInfo(QObject* context, SyncInfoType type) = 0;
    // The full goods download; its failure (with the error's text) or success.
    virtual QCoro::Task<SyncStepOutcome> downloadGoods(QObject* context, GoodsSyncProgress progress) = 0;
};

// The steps against the back end and the till's stores.
SyncSteps& backendSyncSteps();

// The run of the data sync dialog, without the window: the progress, the log
// text and the steps that failed and have not succeeded since. The dialog
// owns it and draws what it holds after each `changed`.
class InfoSyncRun : public QObject {
    Q_OBJECT
public:
    explicit InfoSyncRun(SyncSteps& steps, QObject* parent = nullptr);

    // Runs the steps one after another in list order; a failed step never
    // stops the run. A call while a run goes on is refused (false at once):
    // two runs side by side would write one log and one failed list at the
    // same time. After the run, when nothing failed, `finished` follows
    // `closeDelayMs` later, unless the run object is gone by then.
    QCoro::Task<bool> start(std::vector<SyncInfoType> types);

    double progress() const { return progress_; }
    const QString& message() const { return message_; }
    const std::vector<SyncInfoType>& failedTypes() const { return failed_; }
    // Store, permissions or promotions failed: only a retry or the way back
    // to the login can go on.
    bool basicInfoFailed() const { return basicInfoFailed_; }
    bool running() const { return running_; }

    int closeDelayMs = defaultCloseDelayMs();
    // 3000; tests shorten it for every dialog made afterwards.
    static int defaultCloseDelayMs();
    static void setDefaultCloseDelayMsForTests(int ms);

signals:
    void changed();
    // The run ended without failures and the wait is over: close the dialog.
    void finished();

private:
    QCoro::Task<void> syncInfo(SyncInfoType type);
    QCoro::Task<void> refreshGoods();
    void markFailed(SyncInfoType type);
    void markDone(SyncInfoType type);

    SyncSteps& steps_;
    double progress_ = 0;
    QString message_;
    std::vector<SyncInfoType> failed_;
    bool basicInfoFailed_ = false;
    bool running_ = false;
};

} // namespace login
