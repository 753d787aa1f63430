#pragma once

#include "localdb/GoodsPageReader.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class QThreadPool;

namespace localdb {

// Stores the pages of a goods download into a new generation from a thread
// of its own, over a connection of its own to the profile's database file,
// so that reading a page's rows and inserting them never holds up the
// screen. Every call is awaited before the next is made; each runs on the
// one worker thread and completes on the caller's.
//
// Each page is one transaction: a failing page leaves nothing behind (on its
// first page, not even its table), and between pages the writer holds no
// lock, so the till's own writes (a bill kept offline) never wait for more
// than a page. Pages are committed without waiting for the disk (the
// database keeps a write-ahead log: a crash may lose the last pages, not the
// file); the indexes and the search index are built after the last page, in
// a transaction that is on the disk, with every page before it, when
// `finish` completes.
class GoodsWriter {
public:
    // Opens nothing yet: the first call opens the file.
    explicit GoodsWriter(QString path);
    // Closes the connection (waiting for a call still running).
    ~GoodsWriter();
    GoodsWriter(const GoodsWriter&) = delete;
    GoodsWriter& operator=(const GoodsWriter&) = delete;

    // Reads the reply of page `pageIndex` of the table into the generation
    // of `stamp`; on page 1 the table (without its indexes) is made first.
    QCoro::Task<backend::Result<DownloadPageHead>> writePage(GoodsTable table, qint64 stamp, int pageIndex,
                                                             QByteArray body);
    // The indexes and the search index of the generation, committed; the
    // failure's text, or none.
    QCoro::Task<std::optional<QString>> finish(qint64 stamp);
    // Drops every goods table of another generation (PtypeDbManager::
    // dropPtypeTables), committed; the failure's text, or none.
    QCoro::Task<std::optional<QString>> dropOthers(qint64 keepStamp);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<QThreadPool> pool_;
};

} // namespace localdb
