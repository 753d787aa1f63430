#include "localdb/GoodsWriter.h"

#include "localdb/DatabaseHelper.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

#include <map>

namespace localdb {

namespace {

// How long a statement waits for another connection's lock (the screen's
// own writes: a bill kept offline, the stock refresh).
constexpr int kBusyTimeoutMs = 10000;
// The page cache of the writing connection: the new tables' key indexes
// stay in memory while they grow.
constexpr int kCacheKiB = 32768;

// The result of a call on the worker, on the caller's thread. (The calls
// hand their arguments to the worker before any coroutine starts.)
template <class T>
QCoro::Task<T> onceDone(QFuture<T> call)
{
    co_return co_await call;
}

} // namespace

// Everything of the worker's connection; touched only by the call running on
// the worker thread.
struct GoodsWriter::State {
    QString path;
    sqlite3* db = nullptr;
    bool inTransaction = false;
    std::map<QString, std::unique_ptr<GoodsPageReader>> readers; // by table name

    ~State()
    {
        readers.clear();
        if (!db)
            return;
        if (inTransaction)
            exec("COMMIT");
        sqlite3_close_v2(db);
    }

    std::optional<QString> failure(const char* what = "本地数据库操作失败：") const
    {
        return QString::fromUtf8(what) + QString::fromUtf8(sqlite3_errmsg(db));
    }

    std::optional<QString> exec(const QByteArray& sql)
    {
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure();
        return std::nullopt;
    }
    std::optional<QString> exec(const QStringList& statements)
    {
        for (const QString& sql : statements)
            if (auto e = exec(sql.toUtf8()))
                return e;
        return std::nullopt;
    }

    std::optional<QString> open()
    {
        if (db)
            return std::nullopt;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString error = QStringLiteral("本地数据库无法打开：") + QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close_v2(db);
            db = nullptr;
            return error;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (auto e = exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB).toUtf8()))
            return e;
        // The index build fills the log with the whole generation; once
        // that is in the database file, the file of the log shrinks again.
        if (auto e = exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(DatabaseHelper::kKeptLogBytes).toUtf8()))
            return e;
        // With the write-ahead log (DatabaseHelper sets it) a page's commit
        // need not wait for the disk: a crash may lose the last pages, never
        // the file. `finish` commits with the disk again.
        if (journalMode() == "wal")
            return exec("PRAGMA synchronous = NORMAL");
        return std::nullopt;
    }

    QByteArray journalMode()
    {
        QByteArray mode;
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            mode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))).toLower();
        sqlite3_finalize(q);
        return mode;
    }

    std::optional<QString> begin()
    {
        if (inTransaction)
            return std::nullopt;
        if (auto e = exec("BEGIN IMMEDIATE"))
            return e;
        inTransaction = true;
        return std::nullopt;
    }

    std::optional<QString> commit()
    {
        if (!inTransaction)
            return std::nullopt;
        if (auto e = exec("COMMIT")) {
            exec("ROLLBACK");
            inTransaction = false;
            return e;
        }
        inTransaction = false;
        return std::nullopt;
    }

    backend::Result<DownloadPageHead> writePage(GoodsTable table, qint64 stamp, int pageIndex, const QByteArray& body)
    {
        const auto sqlFailure = [](const QString& text) {
            backend::RequestError e;
            e.kind = backend::RequestError::Kind::Other;
            e.message = text;
            return backend::Result<DownloadPageHead>(e);
        };
        if (auto e = open())
            return sqlFailure(*e);
        if (auto e = begin())
            return sqlFailure(*e);
        const QString name = PtypeDbManager::getTimeSpanTableName(table, stamp);
        const auto undo = [&](backend::Result<DownloadPageHead> failed) {
            exec("ROLLBACK");
            inTransaction = false;
            // The statement of a table this page made (and took back again).
            if (pageIndex == 1)
                readers.erase(name);
            return failed;
        };
        backend::Result<DownloadPageHead> read;
        try {
            // Made once the first page is here: a table whose first page
            // failed does not exist in this generation.
            if (pageIndex == 1) {
                if (auto e = exec(PtypeDbManager::tableStatements(table, stamp, false)))
                    return undo(sqlFailure(*e));
            }
            auto& reader = readers[name];
            if (!reader)
                reader = std::make_unique<GoodsPageReader>(db, table, name);
            read = reader->read(body);
        } catch (const std::exception& e) {
            return undo(sqlFailure(QString::fromUtf8(e.what())));
        }
        if (!read)
            return undo(read);
        if (auto e = commit())
            return sqlFailure(*e);
        return read;
    }

    std::optional<QString> finish(qint64 stamp)
    {
        if (auto e = open())
            return e;
        readers.clear();
        // This commit waits for the disk, and with it every page before.
        if (auto e = exec("PRAGMA synchronous = FULL"))
            return e;
        QStringList statements;
        for (GoodsTable t : kGoodsTables)
            statements << PtypeDbManager::indexStatements(t, stamp);
        statements << PtypeDbManager::searchIndexStatements(stamp, true);
        if (auto e = begin())
            return e;
        if (auto e = exec(statements)) {
            exec("ROLLBACK");
            inTransaction = false;
            return e;
        }
        // The generation is on the disk before the configuration names it.
        return commit();
    }

    std::optional<QString> dropOthers(qint64 keepStamp)
    {
        if (auto e = open())
            return e;
        QStringList names;
        sqlite3_stmt* list = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr) != SQLITE_OK)
            return failure();
        while (sqlite3_step(list) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sqlite3_finalize(list);
        const QStringList drops = PtypeDbManager::dropStatements(names, keepStamp);
        if (drops.isEmpty())
            return std::nullopt;
        if (auto e = begin())
            return e;
        if (auto e = exec(drops)) {
            exec("ROLLBACK");
            inTransaction = false;
            return e;
        }
        return commit();
    }
};

GoodsWriter::GoodsWriter(QString path)
    : state_(std::make_shared<State>())
    , pool_(std::make_unique<QThreadPool>())
{
    state_->path = std::move(path);
    // One worker: the calls run one after another on the one connection.
    pool_->setMaxThreadCount(1);
}

GoodsWriter::~GoodsWriter()
{
    pool_->waitForDone();
    // The state goes with the last call's reference: here, on this thread.
}

QCoro::Task<backend::Result<DownloadPageHead>> GoodsWriter::writePage(GoodsTable table, qint64 stamp, int pageIndex,
                                                                     QByteArray body)
{
    return onceDone(QtConcurrent::run(pool_.get(), [state = state_, table, stamp, pageIndex, body = std::move(body)] {
        return state->writePage(table, stamp, pageIndex, body);
    }));
}

QCoro::Task<std::optional<QString>> GoodsWriter::finish(qint64 stamp)
{
    return onceDone(QtConcurrent::run(pool_.get(), [state = state_, stamp] { return state->finish(stamp); }));
}

QCoro::Task<std::optional<QString>> GoodsWriter::dropOthers(qint64 keepStamp)
{
    return onceDone(QtConcurrent::run(pool_.get(), [state = state_, keepStamp] { return state->dropOthers(keepStamp); }));
}

} // namespace localdb
