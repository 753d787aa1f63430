#pragma once

#include "localdb/GoodsPageReader.h"
#include "localdb/PtypeDbManager.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace localdb {

// Stops a running download from outside, usually because the screen that
// runs it went away. Copies share one flag; a token cannot be reset.
class DownloadCancel {
public:
    DownloadCancel();
    void cancel() const;
    bool isCancelled() const;
    // A token that is cancelled when `owner` is destroyed (a null owner: a
    // token nothing cancels but cancel()).
    static DownloadCancel whenDestroyed(QObject* owner);

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Receives every progress report: a value from 0 to 1 and the whole text
// written so far.
using DownloadProgress = std::function<void(double progress, const QString& text)>;

// How a download ended.
struct GoodsDownloadResult {
    enum class Status {
        Complete, // all ten tables stored, the new generation is current
        Stopped,  // cancelled: nothing switched, nothing dropped
        Failed,   // `error` says why; nothing switched, nothing dropped
    };
    Status status = Status::Failed;
    QString error;

    bool ok() const { return status == Status::Complete; }
};

// What the page function of the paging loop gives for one page index.
struct DownloadPageStep {
    enum class Kind { Page, Stop, Failed };
    Kind kind = Kind::Stop;
    DownloadPageHead head;
    QString error;

    static DownloadPageStep page(DownloadPageHead h) { return {Kind::Page, h, {}}; }
    static DownloadPageStep stop() { return {}; }
    static DownloadPageStep failed(QString e) { return {Kind::Failed, {}, std::move(e)}; }
};

// Fills the local goods database from the back end: the ten goods tables,
// page by page (2,000 rows a page, each page stored whole or not at all),
// into a new generation named by the start time; after the last page the
// tables' indexes and the search index are built. Only when all ten tables
// are complete and the download was not cancelled does the configuration
// switch to the new generation and the older tables go; a failure or a
// cancel leaves the configuration and the current generation as they were
// (the partial tables stay until the next complete download drops them).
//
// One download at a time: a second one started while one runs is refused at
// once. The requests and the progress run on the event loop; each page's
// reply is read and stored by a GoodsWriter on a worker thread while the
// screen goes on, and the next pages are asked for meanwhile (at most two
// pages held, out or being stored; only pages the last page's count
// announced; each page once).
class GoodsDownload {
public:
    static constexpr int kPageSize = 2000;

    // The whole download. `progress` (may be empty) gets every report as
    // long as `cancel` is not set; after a cancel nothing is reported, so a
    // closed screen's callback is never called.
    static QCoro::Task<GoodsDownloadResult> startSync(DownloadProgress progress, DownloadCancel cancel,
                                                      QObject* context = nullptr);
    // Whether a download is running now.
    static bool isRunning();

    // The paging loop over one table: calls `page` for pages 1, 2, ... until
    // the last page (true), a stop (false) or a failure (false, `error` set).
    // The last page is one without a next page, and also, whatever it says
    // of a next page, one without rows or the one whose index reaches the
    // page count of its head: a back end that announced next pages forever
    // would otherwise keep the download asking until its dialog closed. With
    // a buffer it writes "开始同步" and "同步完成" lines; with a callback it
    // reports 0 first, the page's progress after each page that has a next
    // one and 1 at the end.
    using PageFunction = std::function<QCoro::Task<DownloadPageStep>(int pageIndex)>;
    static QCoro::Task<bool> sync(PageFunction page, QString* buffer, DownloadProgress callback, QString* error);

    // pageNum / pages, carried to 8 places and rounded to 2, halves away
    // from zero; 0 when pages is not positive.
    static double pageProgress(long long pageNum, long long pages);

    // The header line of a table in the download text ("同步商品", ...).
    static QString headerLine(GoodsTable t);
};

// The refusal of a second download while one runs.
inline constexpr const char* kDownloadRunningMessage = "商品信息正在同步中，请稍候";

} // namespace localdb
