#include "localdb/GoodsSearchWorker.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/LocalSql.h"
#include "localdb/PtypeDbManager.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>

namespace localdb {

QString goodsSearchFile(qint64 stamp)
{
    return DatabaseHelper::instance().goodsFileOf(stamp);
}

namespace {

// The goods pages a search reads stay mapped into memory, and its page
// cache holds the indexes of a whole catalogue.
constexpr qint64 kSearchMappedBytes = 256LL * 1024 * 1024;
constexpr int kSearchCacheKiB = 32768;
// How many SQLite steps a statement runs between two looks at whether its
// search is still the newest.
constexpr int kStepsBetweenLooks = 2000;

const QString kConnectionName = QStringLiteral("till-goods-search");

// The file's identity on the disk: a file deleted and made again under the
// same name is another file.
std::optional<std::pair<dev_t, ino_t>> identityOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

// The worker's connection; touched only on the worker thread.
struct SearchConnection {
    QString path;
    std::optional<std::pair<dev_t, ino_t>> identity;
    QSqlDatabase db;

    QSqlDatabase open(const QString& file, const DatabaseConfig& config)
    {
        const auto now = identityOf(file);
        if (db.isOpen() && path == file && now && now == identity)
            return db;
        close();
        if (file.isEmpty())
            throw DatabaseError(QStringLiteral("本地数据库无法打开"));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(file);
        // Read only: the search never writes, and must not make a file that
        // is missing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const QString error = db.lastError().text();
            close();
            throw DatabaseError(QStringLiteral("本地数据库无法打开：") + error);
        }
        QSqlQuery(db).exec(QStringLiteral("PRAGMA mmap_size = %1").arg(kSearchMappedBytes));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kSearchCacheKiB));
        // The same cheap look as the screen's open takes: a damaged file
        // fails as damaged, not as a table that happens to be missing.
        try {
            const GoodsGeneration g{db, config};
            QStringList tables;
            for (GoodsTable t : kGoodsTables)
                tables << g.table(t);
            DatabaseHelper::checkGoodsTables(db, tables);
        } catch (...) {
            close();
            throw;
        }
        path = file;
        identity = now;
        return db;
    }

    void close()
    {
        if (!db.isValid() && !QSqlDatabase::contains(kConnectionName))
            return;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnectionName);
        path.clear();
        identity.reset();
    }
};

SearchConnection& searchConnection()
{
    // Never destroyed: it belongs to the worker's thread, which outlives
    // the program's static objects.
    static SearchConnection* connection = new SearchConnection;
    return *connection;
}

int stopWhenStale(void* stale) { return static_cast<std::atomic_bool*>(stale)->load(std::memory_order_relaxed) ? 1 : 0; }

// While it lives, the connection's statements stop (SQLITE_INTERRUPT) once
// the flag is raised.
class StopWhenStale {
public:
    StopWhenStale(const QSqlDatabase& db, std::atomic_bool* stale)
        : handle_(sqliteHandleOf(db))
    {
        if (handle_)
            sqlite3_progress_handler(handle_, kStepsBetweenLooks, &stopWhenStale, stale);
    }
    ~StopWhenStale()
    {
        if (handle_)
            sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
    StopWhenStale(const StopWhenStale&) = delete;
    StopWhenStale& operator=(const StopWhenStale&) = delete;

private:
    sqlite3* handle_;
};

void runSearch(const GoodsSearchAsk& ask, std::atomic_bool* stale, GoodsSearchAnswer& answer)
{
    try {
        QSqlDatabase db = searchConnection().open(ask.file, ask.config);
        const StopWhenStale stop(db, stale);
        const GoodsGeneration g{db, ask.config};
        answer.records = ask.request.searchByPtype
            ? PtypeDbManager::searchPtype(g, ask.isAdmin, ask.pageIndex, ask.pageSize, ask.ptypeLimited, ask.request)
            : PtypeDbManager::searchUnitSku(g, ask.isAdmin, ask.pageIndex, ask.pageSize, ask.ptypeLimited, ask.request);
    } catch (const DatabaseError& e) {
        answer.outcome = GoodsSearchAnswer::Outcome::Failed;
        answer.error = e.message();
        answer.damaged = e.damaged();
    } catch (const std::exception& e) {
        answer.outcome = GoodsSearchAnswer::Outcome::Failed;
        answer.error = QString::fromUtf8(e.what());
    }
}

} // namespace

GoodsSearchWorker& GoodsSearchWorker::instance()
{
    // Never destroyed: its thread may be running a search when the program
    // ends, and the connection belongs to that thread.
    static GoodsSearchWorker* worker = new GoodsSearchWorker;
    return *worker;
}

GoodsSearchWorker::GoodsSearchWorker()
    : pool_(new QThreadPool)
{
    // One thread that never expires: the connection stays on the thread
    // that opened it.
    pool_->setMaxThreadCount(1);
    pool_->setExpiryTimeout(-1);
}

std::shared_ptr<std::atomic_bool> GoodsSearchWorker::enter(quintptr lane, bool supersedes)
{
    auto stale = std::make_shared<std::atomic_bool>(false);
    if (lane == 0)
        return stale;
    const std::lock_guard<std::mutex> lock(lanesLock_);
    auto& searches = lanes_[lane];
    if (supersedes) {
        for (const auto& older : searches)
            older->store(true);
        searches.clear();
    }
    searches.push_back(stale);
    return stale;
}

void GoodsSearchWorker::leave(quintptr lane, const std::shared_ptr<std::atomic_bool>& stale)
{
    if (lane == 0)
        return;
    const std::lock_guard<std::mutex> lock(lanesLock_);
    const auto it = lanes_.find(lane);
    if (it == lanes_.end())
        return;
    std::erase(it->second, stale);
    if (it->second.empty())
        lanes_.erase(it);
}

QCoro::Task<GoodsSearchAnswer> GoodsSearchWorker::search(GoodsSearchAsk ask, quintptr lane, bool supersedes)
{
    const std::shared_ptr<std::atomic_bool> stale = enter(lane, supersedes);
    // A future hands out copies: the answer comes through a pointer.
    QFuture<std::shared_ptr<GoodsSearchAnswer>> searching = QtConcurrent::run(pool_, [ask = std::move(ask), stale] {
        auto answer = std::make_shared<GoodsSearchAnswer>();
        if (!stale->load())
            runSearch(ask, stale.get(), *answer);
        return answer;
    });
    const std::shared_ptr<GoodsSearchAnswer> answer = co_await searching;
    leave(lane, stale);
    // Looked at on arrival: an answer made before a newer search was asked
    // but back after it is as stale as one that was interrupted.
    if (stale->load()) {
        GoodsSearchAnswer superseded;
        superseded.outcome = GoodsSearchAnswer::Outcome::Superseded;
        co_return superseded;
    }
    co_return std::move(*answer);
}

void GoodsSearchWorker::close()
{
    QFuture<void> closing = QtConcurrent::run(pool_, [] { searchConnection().close(); });
    closing.waitForFinished();
}

QCoro::Task<void> GoodsSearchWorker::closeLater()
{
    // Queued behind the searches already asked for.
    QFuture<void> closing = QtConcurrent::run(pool_, [] { searchConnection().close(); });
    co_await closing;
}

} // namespace localdb
