#pragma once

#include "localdb/PtypeDbManager.h"

#include "backend/RequestError.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;

namespace localdb {

// The head of one downloaded page, what the paging loop needs.
struct DownloadPageHead {
    long long pageNum = 0;
    long long pages = 0;
    bool hasNextPage = false;
    long long rows = 0; // rows the page held
};

// Reads the reply of one page of the goods download (the envelope, the page
// head and the rows) straight into a table of a generation: each row goes
// from the reply text to a bound insert, with no JSON tree and no records in
// between. Rows are read as the table's row record reads them (PtypeDO, ...:
// the same JSON types, the same defaults, unknown keys ignored) and stored
// as its writer stores them (texts, integers, reals, 1/0 for booleans, NULL
// for an absent optional value).
//
// The envelope follows the request entry's rules, and its failures come
// with the reply as the request entry's would, for the caller to tell
// (HttpUtil::reportFailure): a body that is no JSON object, a code or
// message of the wrong type fail as Format with the client's text
// ("服务器返回异常（HTTP 200）", or the body's message with the status); a
// code other than 200 fails as Other with the server's message. Then
// "data" must be an object, its head is read as a page head, "list" holds
// the rows. A failed page may have inserted some of its rows: the caller
// runs each page in a savepoint of its own and rolls the page back.
//
// Plain C++ on a connection of its own: a download runs it on a worker
// thread. The insert is prepared once; the table must exist.
class GoodsPageReader {
public:
    GoodsPageReader(sqlite3* db, GoodsTable table, const QString& tableName);
    ~GoodsPageReader();
    GoodsPageReader(const GoodsPageReader&) = delete;
    GoodsPageReader& operator=(const GoodsPageReader&) = delete;

    // Reads one reply body: the page head, or the failure.
    backend::Result<DownloadPageHead> read(const QByteArray& body);
    // Rows inserted by the last read.
    long long rowsRead() const;

    struct Impl; // the reader's state, known to its source file only

private:
    std::unique_ptr<Impl> d_;
};

} // namespace localdb
