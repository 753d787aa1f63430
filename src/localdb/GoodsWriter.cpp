#include "localdb/GoodsWriter.h"

#include "localdb/DatabaseHelper.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <map>

namespace localdb {

namespace {

// How long a statement on the profile's file waits for another
// connection's lock (the screen's own writes: a bill kept offline).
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

// The folder's entry of a new file on the disk: a generation named by the
// configuration must still be there after a power cut.
void syncFolderOf(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

QString textOfColumn(sqlite3_stmt* q, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, column)));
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
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            const QString error = QStringLiteral("本地数据库无法打开：") + QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close_v2(db);
            db = nullptr;
            return error;
        }
        // Nobody else opens the file before the switch: no lock to share,
        // the undo of a page in memory, no wait for the disk at a page's
        // commit (`finish` waits for all of them at once).
        return exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = MEMORY; "
                                   "PRAGMA synchronous = OFF; PRAGMA cache_size = -%1")
                        .arg(kCacheKiB)
                        .toUtf8());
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
        if (!read) {
            // A key already stored: the back end sent rows again (a page
            // repeated where no page count bounds the paging).
            if (sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_PRIMARYKEY
                && read.error().message.startsWith(QStringLiteral("本地数据库写入失败")))
                return undo(sqlFailure(QString::fromUtf8(kRepeatedRowsMessage).arg(pageIndex)));
            return undo(read);
        }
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
        if (auto e = commit())
            return e;
        // From now on the screen writes (stock, prices, goods made at the
        // till) while its searches read: a write-ahead log, kept in the
        // file; the lock is given up with the connection.
        if (auto e = exec("PRAGMA locking_mode = NORMAL; PRAGMA journal_mode = WAL"))
            return e;
        // Closed: the writer holds nothing of the file the screen opens.
        sqlite3_close_v2(db);
        db = nullptr;
        // The generation is on the disk before the configuration names it.
        syncFolderOf(path);
        return std::nullopt;
    }

    static std::optional<QString> clearProfileFile(const QString& profilePath)
    {
        sqlite3* profile = nullptr;
        const auto fail = [&profile](const QString& what) {
            const QString text = what + QString::fromUtf8(sqlite3_errmsg(profile));
            sqlite3_close_v2(profile);
            return std::optional<QString>(text);
        };
        if (sqlite3_open_v2(profilePath.toUtf8().constData(), &profile, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("本地数据库无法打开："));
        sqlite3_busy_timeout(profile, kBusyTimeoutMs);
        QStringList names;
        sqlite3_stmt* list = nullptr;
        if (sqlite3_prepare_v2(profile, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr)
            != SQLITE_OK)
            return fail(QStringLiteral("本地数据库操作失败："));
        while (sqlite3_step(list) == SQLITE_ROW)
            names << textOfColumn(list, 0);
        sqlite3_finalize(list);
        // No generation has the stamp -1: every goods table goes.
        const QStringList drops = PtypeDbManager::dropStatements(names, -1);
        if (drops.isEmpty()) {
            sqlite3_close_v2(profile);
            return std::nullopt;
        }
        QByteArray script = "BEGIN IMMEDIATE;";
        for (const QString& sql : drops)
            script += sql.toUtf8() + ';';
        script += "COMMIT;";
        if (sqlite3_exec(profile, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(profile, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(QStringLiteral("本地数据库操作失败："));
        }
        // The file shrinks to the fixed tables, and so does its log.
        if (sqlite3_exec(profile, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("本地数据库操作失败："));
        sqlite3_close_v2(profile);
        return std::nullopt;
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

QCoro::Task<std::optional<QString>> GoodsWriter::clearProfileFile(QString profilePath)
{
    return onceDone(QtConcurrent::run(pool_.get(), [profilePath = std::move(profilePath)] {
        return State::clearProfileFile(profilePath);
    }));
}

QCoro::Task<int> GoodsWriter::removeGoodsFilesBut(QString profileId, qint64 keepStamp)
{
    return onceDone(QtConcurrent::run(pool_.get(), [profileId = std::move(profileId), keepStamp] {
        return DatabaseHelper::removeGoodsFilesBut(profileId, keepStamp);
    }));
}

} // namespace localdb
