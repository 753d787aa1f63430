#pragma once

#include "localdb/DatabaseConfig.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace localdb {

// The file that holds the goods tables of the generation of `stamp`: the one
// place the search learns where to read. Call it on the screen's thread.
QString goodsSearchFile(qint64 stamp);

// One goods search as the worker runs it: copies only.
struct GoodsSearchAsk {
    QString file;          // goodsSearchFile of the generation
    DatabaseConfig config; // the generation's stamps
    bool isAdmin = false;
    int pageIndex = 1;
    int pageSize = 40;
    std::optional<long long> ptypeLimited;
    model::BillPtypeRequest request; // searchByPtype chooses the form
};

struct GoodsSearchAnswer {
    enum class Outcome {
        Found,      // `records` is the page
        Failed,     // `error` says why (a statement failed, a row made no record)
        Superseded, // a newer search of the same lane was asked: drop it
    };
    Outcome outcome = Outcome::Found;
    std::vector<model::PtypeListModel> records;
    QString error;
    // Failed because the file is damaged (DatabaseError::damaged).
    bool damaged = false;
};

// The goods searches of the screens, run off the event loop: one thread of
// its own with one read-only connection to the generation's file (opened by
// the first search, opened again when a search names another file), so a
// search never holds the screen and never shares a page cache with the
// screen's connection. Searches run one at a time in the order asked.
//
// Lanes: a screen's searches share a lane (any non-zero key, the asking
// object's address as a rule). A search asked with `supersedes` makes every
// older search of its lane stale: one still waiting is skipped, one running
// is interrupted, and either answers Superseded, however late it comes.
// Each search thus examines its candidates only while it is the newest.
class GoodsSearchWorker {
public:
    static GoodsSearchWorker& instance();

    // Hands the search to the worker at once and answers on the caller's
    // thread. Superseded when a search that supersedes it was asked before
    // its answer is back, even if the answer was made before.
    QCoro::Task<GoodsSearchAnswer> search(GoodsSearchAsk ask, quintptr lane = 0, bool supersedes = true);

    // Closes the worker's connection, waiting for the searches asked before
    // (a log-out, a deleted file, a test's end). The next search opens again.
    void close();
    // Closes the connection once the searches asked before have run, off
    // the event loop; the task completes then. A generation's file is
    // deleted only after: SQLite closes a file holding its process-wide lock
    // of files, which every other connection's open and close waits for, and
    // the last close of a deleted file is where the system frees its disk (a
    // tenth of a second or more for a generation's file).
    QCoro::Task<void> closeLater();

private:
    GoodsSearchWorker();
    ~GoodsSearchWorker() = delete; // lives to the end of the program

    std::shared_ptr<std::atomic_bool> enter(quintptr lane, bool supersedes);
    void leave(quintptr lane, const std::shared_ptr<std::atomic_bool>& stale);

    QThreadPool* pool_;
    std::mutex lanesLock_;
    // The searches of each lane not yet answered: their flags are raised
    // when a search that supersedes them is asked.
    std::map<quintptr, std::vector<std::shared_ptr<std::atomic_bool>>> lanes_;
};

} // namespace localdb
