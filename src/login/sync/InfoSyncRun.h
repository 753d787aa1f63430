#pragma once

#include "login/LoginServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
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

// How one step of a run ended, as the run waits for it: the step's own
// outcome, or none when the cashier left it. Shared by the run and the
// step, whichever goes last.
class SyncStepEnd : public QObject {
    Q_OBJECT
public:
    // The first end counts; later ones change nothing.
    void end(std::optional<SyncStepOutcome> outcome);
    bool over() const { return over_; }
    const std::optional<SyncStepOutcome>& outcome() const { return outcome_; }

signals:
    void ended();

private:
    bool over_ = false;
    std::optional<SyncStepOutcome> outcome_;
};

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
    // The step under way has shown no progress for `stallMs`: the cashier
    // may leave it (leaveStep).
    bool stalled() const { return stalled_; }
    // Leaves the step under way: it fails at once ("已取消") and the run goes
    // on with the next one. The step left behind reaches nothing: its
    // context (the object its requests and the goods download were given)
    // is gone, so it stores, reports and switches nothing, whenever its
    // answer comes.
    void leaveStep();

    int closeDelayMs = defaultCloseDelayMs();
    // 3000; tests shorten it for every dialog made afterwards.
    static int defaultCloseDelayMs();
    static void setDefaultCloseDelayMsForTests(int ms);
    // How long a step goes without progress before it may be left.
    int stallMs = defaultStallMs();
    // 20000; tests shorten it for every run made afterwards.
    static int defaultStallMs();
    static void setDefaultStallMsForTests(int ms);

signals:
    void changed();
    // The run ended without failures and the wait is over: close the dialog.
    void finished();

private:
    using StepCall = std::function<QCoro::Task<SyncStepOutcome>(QObject* context)>;
    QCoro::Task<void> syncInfo(SyncInfoType type);
    QCoro::Task<void> refreshGoods();
    // Runs one step with a context of its own and waits for it to end or to
    // be left (none). `call` is taken over before the first wait.
    QCoro::Task<std::optional<SyncStepOutcome>> awaitStep(StepCall& call);
    void markFailed(SyncInfoType type);
    void markDone(SyncInfoType type);
    // Tells the dialog; while a step runs, its stall clock starts again.
    void progressed();

    SyncSteps& steps_;
    double progress_ = 0;
    QString message_;
    std::vector<SyncInfoType> failed_;
    bool basicInfoFailed_ = false;
    bool running_ = false;
    bool stalled_ = false;
    QTimer stall_;
    // The step under way, while one is.
    QPointer<QObject> stepContext_;
    std::shared_ptr<SyncStepEnd> stepEnd_;
};

} // namespace login
