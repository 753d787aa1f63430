#include "localdb/DatabaseHelper.h"

#include "core/BaseTypeUtil.h"
#include "localdb/BillDBManager.h"
#include "localdb/LocalSql.h"
#include "localdb/LoginUserDBManager.h"
#include "localdb/PaymentsInFlight.h"
#include "localdb/PtypeDbManager.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <map>
#include <sqlite3.h>
#include <utility>

Q_LOGGING_CATEGORY(lcLocalDb, "till.localdb", QtInfoMsg)

namespace localdb {

namespace {

const QString kFilePrefix = QStringLiteral(" BrelmontPondix_");
const QString kGoodsInfix = QStringLiteral("_goods_");
const QString kConnectionPrefix = QStringLiteral("localdb:");

// One prepared INSERT of a batch. On a SQLite connection it binds through
// SQLite itself, with the same value types as Qt's driver would (an integer,
// a real, a text, a blob or NULL): Qt's binding costs more than the insert
// when a download stores a million rows. Elsewhere it is a QSqlQuery.
class InsertStatement {
public:
    InsertStatement(QSqlDatabase& db, sqlite3* handle)
        : handle_(handle)
        , query_(db)
    {
    }
    InsertStatement(InsertStatement&& other) noexcept
        : handle_(other.handle_)
        , stmt_(std::exchange(other.stmt_, nullptr))
        , query_(std::move(other.query_))
        , error_(std::move(other.error_))
    {
    }
    InsertStatement(const InsertStatement&) = delete;
    InsertStatement& operator=(const InsertStatement&) = delete;
    InsertStatement& operator=(InsertStatement&&) = delete;
    ~InsertStatement() { sqlite3_finalize(stmt_); }

    bool prepare(const QString& sql)
    {
        if (!handle_) {
            if (query_.prepare(sql))
                return true;
            error_ = query_.lastError().text();
            return false;
        }
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle_, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr) == SQLITE_OK)
            return true;
        error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
        return false;
    }

    bool exec(const QVariantMap& row)
    {
        if (!handle_) {
            int i = 0;
            for (auto v = row.cbegin(); v != row.cend(); ++v)
                query_.bindValue(i++, v.value());
            if (query_.exec())
                return true;
            error_ = query_.lastError().text();
            return false;
        }
        sqlite3_reset(stmt_);
        int i = 1;
        for (auto v = row.cbegin(); v != row.cend(); ++v) {
            if (bindSqliteValue(stmt_, i++, v.value()) != SQLITE_OK) {
                error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
                return false;
            }
        }
        if (sqlite3_step(stmt_) == SQLITE_DONE)
            return true;
        error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
        return false;
    }

    const QString& error() const { return error_; }

private:
    sqlite3* handle_;
    sqlite3_stmt* stmt_ = nullptr;
    QSqlQuery query_;
    QString error_;
};


QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// A failed step as an error: the driver's text after `what`, damaged when
// SQLite found the file so.
DatabaseError stepFailure(const QString& what, const QSqlError& error)
{
    return DatabaseError(what + error.text(), isDamage(error));
}

int userVersion(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        throw stepFailure(QStringLiteral("本地数据库无法读取："), q.lastError());
    return q.value(0).toInt();
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw stepFailure(QStringLiteral("本地数据库操作失败："), q.lastError());
}

// The cheap look at a file: the schema read (SQLite checks the header
// first, its page count against the file's length too), each of the tables
// present, and each read from its root to its last row.
void checkTables(QSqlDatabase& db, const QStringList& tables, const QString& what)
{
    QSqlQuery schema(db);
    schema.setForwardOnly(true);
    if (!schema.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        throw stepFailure(what, schema.lastError());
    QSet<QString> present;
    while (schema.next())
        present.insert(schema.value(0).toString());
    if (schema.lastError().isValid())
        throw stepFailure(what, schema.lastError());
    schema.finish();
    for (const QString& table : tables) {
        if (!present.contains(table))
            throw DatabaseError(what + QStringLiteral("缺少数据表 ") + table, true);
        QSqlQuery last(db);
        last.setForwardOnly(true);
        if (!last.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid DESC LIMIT 1")
                           .arg(DatabaseHelper::quoteIdentifier(table))))
            throw stepFailure(what, last.lastError());
        last.next();
        if (last.lastError().isValid())
            throw stepFailure(what, last.lastError());
    }
}

const QStringList& profileTables()
{
    static const QStringList tables{QStringLiteral("login_user"), QStringLiteral("permission_config"),
                                    QStringLiteral("offline_sale_bill"), QStringLiteral("payment_in_flight")};
    return tables;
}

// Opens the connection of that name to the file and readies it; on a
// failure the connection goes again and the failure is thrown on.
template <class Ready>
void openConnection(const QString& connection, const QString& path, Ready ready)
{
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    try {
        if (!db.open())
            throw DatabaseError(QStringLiteral("本地数据库无法打开：") + db.lastError().text(), isDamage(db.lastError()));
        ready(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
        throw;
    }
}

// Gives a notice on the next turn of the event loop: its listeners may close
// and mend the file, which the caller that found the damage may still hold.
template <class Emit>
void noticeLater(Emit emitting)
{
    QMetaObject::invokeMethod(&DamageNotices::instance(), std::move(emitting), Qt::QueuedConnection);
}

} // namespace

bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isDamage(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && isDamageCode(code);
}

DamageNotices& DamageNotices::instance()
{
    static DamageNotices notices;
    return notices;
}

DatabaseHelper& DatabaseHelper::instance()
{
    static DatabaseHelper helper;
    return helper;
}

bool DatabaseHelper::isValidProfileId(const QString& profileId)
{
    if (profileId.isEmpty())
        return false;
    for (QChar c : profileId) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

QString DatabaseHelper::fileName(const QString& profileId)
{
    if (!isValidProfileId(profileId))
        throw DatabaseError(QStringLiteral("公司信息有误，无法打开本地数据库"));
    return kFilePrefix + profileId + QStringLiteral(".db");
}

QString DatabaseHelper::filePath(const QString& profileId)
{
    return QDir(folder()).filePath(fileName(profileId));
}

QString DatabaseHelper::goodsFileName(const QString& profileId, qint64 stamp)
{
    if (!isValidProfileId(profileId))
        throw DatabaseError(QStringLiteral("公司信息有误，无法打开本地数据库"));
    if (stamp < 0)
        throw DatabaseError(QStringLiteral("商品数据的时间戳有误"));
    return kFilePrefix + profileId + kGoodsInfix + QString::number(stamp) + QStringLiteral(".db");
}

QString DatabaseHelper::goodsFilePath(const QString& profileId, qint64 stamp)
{
    return QDir(folder()).filePath(goodsFileName(profileId, stamp));
}

QList<qint64> DatabaseHelper::goodsFileStamps(const QString& profileId)
{
    const QString prefix = kFilePrefix + profileId + kGoodsInfix;
    static const QRegularExpression stampDb(QStringLiteral("^(0|[1-9][0-9]{0,18})\\.db$"));
    QList<qint64> stamps;
    if (!isValidProfileId(profileId))
        return stamps;
    const QStringList names = QDir(folder()).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = stampDb.match(name.mid(prefix.size()));
        bool ok = false;
        const qint64 stamp = m.hasMatch() ? m.captured(1).toLongLong(&ok) : -1;
        if (ok)
            stamps << stamp;
    }
    std::sort(stamps.begin(), stamps.end());
    return stamps;
}

QStringList DatabaseHelper::profileIdsOnDisk()
{
    // A goods generation's or a kept-aside file's name would also read as a
    // profile id with "_" in it: those are told by their endings.
    static const QRegularExpression notOwnFile(QStringLiteral("(_goods_[0-9]+|_damaged_[0-9]{14}(_[0-9]+)?)$"));
    QStringList ids;
    const QStringList names =
        QDir(folder()).entryList({kFilePrefix + QStringLiteral("*.db")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString id = name.mid(kFilePrefix.size(), name.size() - kFilePrefix.size() - 3);
        if (isValidProfileId(id) && !notOwnFile.match(id).hasMatch())
            ids << id;
    }
    ids.sort();
    return ids;
}

QString DatabaseHelper::loggedInProfileId() const
{
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    if (!user.profileId || user.profileId->isEmpty())
        throw DatabaseError(QStringLiteral("未找到登录信息，请重新登录"));
    return *user.profileId;
}

void DatabaseHelper::loadDriverAhead()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QThreadPool::globalInstance()->start([] {
        // Making a connection loads the plug-in; it stays loaded when the
        // connection goes.
        const QString name = QStringLiteral("localdb:driver-ahead");
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QSqlDatabase::removeDatabase(name);
    });
}

QSqlDatabase DatabaseHelper::database() { return database(loggedInProfileId()); }

QString DatabaseHelper::goodsFileOf(qint64 stamp) const
{
    const QString profileId = loggedInProfileId();
    const QString own = goodsFilePath(profileId, stamp);
    return QFile::exists(own) ? own : filePath(profileId);
}

QSqlDatabase DatabaseHelper::goodsDatabase(qint64 stamp)
{
    const QString profileId = loggedInProfileId();
    if (damagedGoods_.contains({profileId, stamp}))
        throw DatabaseError(QString::fromUtf8(kGoodsDamagedMessage), true);
    if (!goodsConnection_.isEmpty() && goodsProfileId_ == profileId && goodsStamp_ == stamp) {
        QSqlDatabase db = QSqlDatabase::database(goodsConnection_, false);
        if (db.isOpen())
            return db;
    }
    const QString path = goodsFilePath(profileId, stamp);
    closeGoods();
    const QString connection = kConnectionPrefix + path;
    // The generation's own damage: marked (its notice downloads a new one)
    // and told in the goods' words.
    const auto damagedGeneration = [this, stamp](const DatabaseError& e) {
        qCWarning(lcLocalDb).noquote() << "the goods generation" << stamp << "cannot be read:" << e.message();
        noteGoodsDamaged(stamp);
        return DatabaseError(QString::fromUtf8(kGoodsDamagedMessage), true);
    };
    // Never made here: a generation without a file of its own is one an
    // earlier version kept in the profile's file, which must hold it. That
    // file failing to open (damaged, being mended) is the profile's failure,
    // passed on in its own words: only the goods tables' look speaks for the
    // generation.
    if (!QFile::exists(path)) {
        QSqlDatabase profile = database(profileId);
        try {
            checkGoodsTables(profile, {PtypeDbManager::getTimeSpanTableName(GoodsTable::Ptype, stamp)});
        } catch (const DatabaseError& e) {
            if (!e.damaged())
                throw;
            throw damagedGeneration(e);
        }
        return profile;
    }
    try {
        openConnection(connection, path, [stamp](QSqlDatabase& db) {
            // The download left the file with its write-ahead log: the
            // screen's writes (stock, prices, goods made here) never wait
            // for a reader of its own (the search's). The mode is the
            // file's; only the per-connection settings are made here.
            useWriteAheadLog(db);
            checkGoodsFile(db, stamp);
        });
    } catch (const DatabaseError& e) {
        if (!e.damaged())
            throw;
        throw damagedGeneration(e);
    }
    goodsConnection_ = connection;
    goodsProfileId_ = profileId;
    goodsStamp_ = stamp;
    return QSqlDatabase::database(goodsConnection_, false);
}

void DatabaseHelper::closeGoods()
{
    if (goodsConnection_.isEmpty())
        return;
    // The statements kept prepared may be on this connection.
    forgetPreparedStatements();
    {
        QSqlDatabase db = QSqlDatabase::database(goodsConnection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(goodsConnection_);
    goodsConnection_.clear();
    goodsProfileId_.clear();
    goodsStamp_ = -1;
}

int DatabaseHelper::removeGoodsFiles(const QString& profileId, qint64 keepStamp)
{
    closeGoodsBut(profileId, keepStamp);
    return removeGoodsFilesBut(profileId, keepStamp);
}

void DatabaseHelper::closeGoodsBut(const QString& profileId, qint64 keepStamp)
{
    if (goodsProfileId_ == profileId && goodsStamp_ != keepStamp && goodsFileStamps(profileId).contains(goodsStamp_))
        closeGoods();
}

int DatabaseHelper::removeGoodsFilesBut(const QString& profileId, qint64 keepStamp)
{
    int removed = 0;
    for (qint64 stamp : goodsFileStamps(profileId)) {
        if (stamp != keepStamp && removeGoodsFile(profileId, stamp))
            ++removed;
    }
    return removed;
}

bool DatabaseHelper::removeGoodsFile(const QString& profileId, qint64 stamp)
{
    const QString path = goodsFilePath(profileId, stamp);
    // A file left behind is found (and deleted) by the next download.
    if (removeWithSideFiles(path))
        return true;
    qCWarning(lcLocalDb).noquote() << "the goods file could not be deleted:" << path;
    return false;
}

const QStringList& DatabaseHelper::sideFileSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return suffixes;
}

bool DatabaseHelper::removeWithSideFiles(const QString& path)
{
    for (const QString& side : sideFileSuffixes())
        QFile::remove(path + side);
    return !QFile::exists(path) || QFile::remove(path);
}

QSqlDatabase DatabaseHelper::database(const QString& profileId)
{
    if (damagedProfiles_.contains(profileId))
        throw DatabaseError(QString::fromUtf8(unmendedProfiles_.contains(profileId) ? kProfileUnmendedMessage
                                                                                    : kProfileDamagedMessage),
                            true);
    if (!connection_.isEmpty() && profileId_ == profileId) {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            return db;
    }
    return initDatabase(profileId);
}

QString DatabaseHelper::loggedInFilePath() const { return databaseFilePath(loggedInProfileId()); }

QString DatabaseHelper::databaseFilePath(const QString& profileId)
{
    const QString name = fileName(profileId); // checks the id before anything is touched
    const QString dir = folder();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw DatabaseError(QStringLiteral("找不到本地数据库的存放目录"));
    return QDir(dir).filePath(name);
}

void DatabaseHelper::prepareFile(QSqlDatabase& db)
{
    // Outside any transaction: SQLite refuses to change the journal within
    // one.
    useWriteAheadLog(db);
    // The schema in one commit: a sync per table would hold whoever makes
    // the file that long.
    if (!db.transaction())
        throw stepFailure(QStringLiteral("本地数据库无法打开："), db.lastError());
    const int version = userVersion(db);
    if (version == 0) {
        onCreate(db, kSchemaVersion);
    } else if (version < kSchemaVersion) {
        onUpgrade(db, version, kSchemaVersion);
    }
    if (version < kSchemaVersion)
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    onOpen(db);
    if (!db.commit())
        throw stepFailure(QStringLiteral("本地数据库建表失败："), db.lastError());
}

void DatabaseHelper::checkGoodsFile(QSqlDatabase& db, qint64 stamp)
{
    QStringList tables;
    for (GoodsTable t : kGoodsTables)
        tables << PtypeDbManager::getTimeSpanTableName(t, stamp);
    checkGoodsTables(db, tables);
}

void DatabaseHelper::checkGoodsTables(QSqlDatabase& db, const QStringList& tables)
{
    checkTables(db, tables, QStringLiteral("本地商品数据无法读取："));
}

void DatabaseHelper::checkProfileFile(QSqlDatabase& db)
{
    checkTables(db, profileTables(), QStringLiteral("本地数据库无法读取："));
}

QSqlDatabase DatabaseHelper::initDatabase(const QString& profileId)
{
    fileName(profileId); // checks the id before anything is touched
    closeConnections();
    const QString path = databaseFilePath(profileId);
    const QString connection = kConnectionPrefix + path;
    try {
        openConnection(connection, path, [](QSqlDatabase& db) {
            prepareFile(db);
            checkProfileFile(db);
        });
    } catch (const DatabaseError& e) {
        if (!e.damaged())
            throw;
        qCWarning(lcLocalDb).noquote() << "the local database cannot be read:" << path << e.message();
        noteProfileDamaged(profileId);
        throw DatabaseError(QString::fromUtf8(kProfileDamagedMessage), true);
    }
    connection_ = connection;
    profileId_ = profileId;
    return QSqlDatabase::database(connection_, false);
}

bool DatabaseHelper::ownsConnection(const QString& connectionName)
{
    return connectionName.startsWith(kConnectionPrefix);
}

void DatabaseHelper::close()
{
    damagedGoods_.clear();
    damagedProfiles_.clear();
    unmendedProfiles_.clear();
    closeConnections();
}

void DatabaseHelper::closeConnections()
{
    closeGoods();
    if (connection_.isEmpty())
        return;
    forgetPreparedStatements();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
    profileId_.clear();
}

// ------------------------------------------------------------------ damage

void DatabaseHelper::noteGoodsDamaged(qint64 stamp)
{
    QString profileId;
    try {
        profileId = loggedInProfileId();
    } catch (const DatabaseError&) {
        return;
    }
    if (!damagedGoods_.insert({profileId, stamp}).second)
        return;
    qCWarning(lcLocalDb).noquote() << "goods generation" << stamp << "of profile" << profileId << "found damaged";
    noticeLater([profileId, stamp] { emit DamageNotices::instance().goodsDamaged(profileId, stamp); });
}

bool DatabaseHelper::isGoodsDamaged(qint64 stamp) const
{
    try {
        return damagedGoods_.contains({loggedInProfileId(), stamp});
    } catch (const DatabaseError&) {
        return false;
    }
}

void DatabaseHelper::noteProfileDamaged(const QString& profileId)
{
    if (!damagedProfiles_.insert(profileId).second)
        return;
    qCWarning(lcLocalDb).noquote() << "the local database of profile" << profileId << "found damaged";
    noticeLater([profileId] { emit DamageNotices::instance().profileDamaged(profileId); });
}

bool DatabaseHelper::isProfileDamaged(const QString& profileId) const { return damagedProfiles_.contains(profileId); }

bool DatabaseHelper::noteIfDamaged(const QSqlDatabase& db, const QSqlError& error)
{
    if (!isDamage(error))
        return false;
    // The held connections are the event loop's; a worker's own connection
    // is never one of them.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return true;
    const QString name = db.connectionName();
    if (!connection_.isEmpty() && name == connection_)
        noteProfileDamaged(profileId_);
    else if (!goodsConnection_.isEmpty() && name == goodsConnection_)
        noteGoodsDamaged(goodsStamp_);
    return true;
}

QString DatabaseHelper::failureText(const QSqlDatabase& db, const QSqlError& error, const QString& said)
{
    if (!noteIfDamaged(db, error))
        return said;
    qCWarning(lcLocalDb).noquote() << said;
    return QString::fromUtf8(kProfileDamagedMessage);
}

void DatabaseHelper::beginRescue(const QString& profileId)
{
    damagedProfiles_.insert(profileId);
    unmendedProfiles_.erase(profileId);
    if (profileId_ == profileId)
        closeConnections();
}

void DatabaseHelper::endRescue(const QString& profileId, bool renewed)
{
    if (!renewed) {
        unmendedProfiles_.insert(profileId);
        return;
    }
    damagedProfiles_.erase(profileId);
    unmendedProfiles_.erase(profileId);
}

void DatabaseHelper::onCreate(QSqlDatabase&, int)
{
    qCDebug(lcLocalDb) << "_onCreate database";
}

void DatabaseHelper::onUpgrade(QSqlDatabase& db, int oldVersion, int newVersion)
{
    qCDebug(lcLocalDb) << "_onUpgrade database";
    for (int v = oldVersion + 1; v <= newVersion; ++v) {
        if (v == 2 && !LoginUserDBManager::createLoginUserTable(db))
            throw DatabaseError(QStringLiteral("本地数据库升级失败"));
    }
}

void DatabaseHelper::useWriteAheadLog(QSqlDatabase& db)
{
    // Read through SQLite's own page cache, not mapped into memory: the
    // goods file in use is closed at each switch to a new generation, and
    // unmapping a file of a generation's size (after a day's scans) held
    // the screen 12-30 ms. A page read from the system's cache costs a
    // scan microseconds.
    // A write-ahead log: the goods download writes its pages and builds its
    // indexes from a connection of its own while this one reads and writes
    // on (scans, searches, bills kept offline); a reader never waits for a
    // writer. The mode is kept in the file, so only its first open changes
    // it. This connection keeps waiting for the disk at each commit.
    //
    // Should the switch be refused (a file system without shared memory,
    // another program holding the file locked at the first open), the file
    // keeps its rollback journal: everything works on, only readers then
    // wait for the download's commits. That is logged, not a failed open.
    QSqlQuery q(db);
    const bool answered = q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && q.next();
    const QString mode = answered ? q.value(0).toString().toLower() : QString();
    if (mode != QStringLiteral("wal"))
        qCWarning(lcLocalDb).noquote() << "no write-ahead log for the local database:"
                                       << (answered ? mode : q.lastError().text());
    q.finish();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_size_limit = %1").arg(kKeptLogBytes));
}

void DatabaseHelper::onOpen(QSqlDatabase& db)
{
    if (!LoginUserDBManager::createLoginUserTable(db) || !LoginUserDBManager::addSellingValuesColumn(db)
        || !LoginUserDBManager::createPermissionConfigTable(db) || !BillDBManager::createSaleBillTable(db)
        || !PaymentsInFlight::createTable(db))
        throw DatabaseError(QStringLiteral("本地数据库建表失败：") + db.lastError().text());
    qCDebug(lcLocalDb) << "open database";
}

// ------------------------------------------------------------------ batches

void DatabaseHelper::batchInsert(const QString& table, const QList<QVariantMap>& rows)
{
    if (rows.isEmpty())
        return;
    QSqlDatabase db = database();
    batchInsert(db, table, rows);
}

void DatabaseHelper::batchInsert(QSqlDatabase& db, const QString& table, const QList<QVariantMap>& rows)
{
    if (rows.isEmpty())
        return;
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("本地数据库写入失败：") + db.lastError().text());
    sqlite3* handle = sqliteHandleOf(db);
    QString failure;
    {
        // Rows of one page share their columns: one prepared statement per
        // column set, reused for every row of that shape.
        std::map<QStringList, InsertStatement> statements;
        // Whether the row has exactly these columns (most rows have the
        // previous row's: no list is made for them).
        const auto hasColumns = [](const QVariantMap& row, const QStringList& columns) {
            if (row.size() != columns.size())
                return false;
            qsizetype i = 0;
            for (auto k = row.keyBegin(); k != row.keyEnd(); ++k)
                if (*k != columns.at(i++))
                    return false;
            return true;
        };
        auto previous = statements.end();
        for (const QVariantMap& row : rows) {
            auto it = previous != statements.end() && hasColumns(row, previous->first) ? previous
                                                                                         : statements.find(row.keys());
            if (it == statements.end()) {
                const QStringList columns = row.keys();
                QStringList quoted;
                for (const QString& c : columns)
                    quoted << quoteIdentifier(c);
                const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoteIdentifier(table), quoted.join(QLatin1Char(',')),
                                             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
                InsertStatement statement(db, handle);
                if (!statement.prepare(sql)) {
                    failure = statement.error();
                    break;
                }
                it = statements.emplace(columns, std::move(statement)).first;
            }
            previous = it;
            if (!it->second.exec(row)) {
                failure = it->second.error();
                break;
            }
        }
    }
    if (!failure.isEmpty()) {
        db.rollback();
        throw DatabaseError(QStringLiteral("本地数据库写入失败：") + failure);
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw DatabaseError(QStringLiteral("本地数据库写入失败：") + text);
    }
}

// ------------------------------------------------------------------ SQL text

void DatabaseHelper::removeEnd(QString& buffer, const QString& word)
{
    if (word.isEmpty())
        return;
    qsizetype end = buffer.size();
    while (end > 0 && buffer.at(end - 1).isSpace())
        --end;
    QString text = buffer.left(end);
    while (text.endsWith(word)) {
        text.chop(word.size());
        buffer = text + QLatin1Char(' ');
    }
}

QString& DatabaseHelper::addSearchLimit(int pageIndex, int pageSize, QString& buffer)
{
    const long long offset = pageIndex <= 1 ? 0 : static_cast<long long>(pageSize) * (pageIndex - 1);
    buffer += QStringLiteral(" LIMIT %1 OFFSET %2").arg(pageSize).arg(offset);
    return buffer;
}

QVariantMap DatabaseHelper::changeUnderscoreCaseMapToCamelCaseMap(const QVariantMap& map)
{
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(core::BaseTypeUtil::changeUnderscoreCaseToCamelCase(it.key()), it.value());
    return out;
}

QVariantMap DatabaseHelper::changeCamelCaseMapToUnderscoreCaseMap(const QVariantMap& map)
{
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(core::BaseTypeUtil::changeCamelCaseToUnderscoreCase(it.key()), it.value());
    return out;
}

QString DatabaseHelper::quoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace localdb
