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
// of its own, over a connection of its own to the generation's own file (a
// new one, DatabaseHelper::goodsFilePath), so that reading a page's rows and
// inserting them never holds up the screen, and nothing the screen reads or
// writes shares a page cache or a lock with it. Every call is awaited before
// the next is made; each runs on the one worker thread and completes on the
// caller's.
//
// Each page is one transaction: a failing page leaves nothing behind (on its
// first page, not even its table). Nobody reads the file before the
// configuration names it, so the pages are committed without waiting for
// the disk and with their undo kept in memory: a crash may leave the file
// damaged, and the download that follows deletes it. `finish` builds the
// indexes and the search index, waits for the disk with every page before
// it, and leaves the file with a write-ahead log for the screen and its
// searches to share.
class GoodsWriter {
public:
    // Opens nothing yet: the first call makes the file.
    explicit GoodsWriter(QString path);
    // Closes the connection (waiting for a call still running).
    ~GoodsWriter();
    GoodsWriter(const GoodsWriter&) = delete;
    GoodsWriter& operator=(const GoodsWriter&) = delete;

    // Reads the reply of page `pageIndex` of the table into the generation
    // of `stamp`; on page 1 the table (without its indexes) is made first.
    // A page holding a row whose id is already stored (a back end that
    // sends a page again) fails with kRepeatedRowsMessage.
    QCoro::Task<backend::Result<DownloadPageHead>> writePage(GoodsTable table, qint64 stamp, int pageIndex,
                                                             QByteArray body);
    // The indexes and the search index of the generation, committed and on
    // the disk; the failure's text, or none.
    QCoro::Task<std::optional<QString>> finish(qint64 stamp);
    // Empties the profile's own file (`profilePath`) of the goods tables an
    // earlier version kept there and gives their pages back to the disk, on
    // a connection of its own; nothing when it holds none. The failure's
    // text, or none.
    QCoro::Task<std::optional<QString>> clearProfileFile(QString profilePath);
    // Deletes the profile's goods files but the one of `keepStamp`
    // (DatabaseHelper::removeGoodsFilesBut; the caller closed the screen's
    // connection to them first). Answers how many went.
    QCoro::Task<int> removeGoodsFilesBut(QString profileId, qint64 keepStamp);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<QThreadPool> pool_;
};

// The failure of a page that repeats rows already stored ("%1": the page).
inline constexpr const char* kRepeatedRowsMessage = "服务器重复返回了已同步的商品数据（第%1页），同步已停止";


} // namespace localdb
