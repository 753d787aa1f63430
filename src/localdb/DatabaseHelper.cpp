#include "localdb/DatabaseHelper.h"

#include "core/BaseTypeUtil.h"
#include "localdb/BillDBManager.h"
#include "localdb/LoginUserDBManager.h"
#include "settings/SpTool.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <map>

Q_LOGGING_CATEGORY(lcLocalDb, "till.localdb")

namespace localdb {

namespace {

const QString kFilePrefix = QStringLiteral(" BrelmontPondix_");

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

int userVersion(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        throw DatabaseError(QStringLiteral("本地数据库无法读取：") + q.lastError().text());
    return q.value(0).toInt();
}

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DatabaseError(QStringLiteral("本地数据库操作失败：") + q.lastError().text());
}

} // namespace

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

QSqlDatabase DatabaseHelper::database()
{
    const settings::LoginUserModel user = settings::SpTool::getLoginUser();
    if (!user.profileId || user.profileId->isEmpty())
        throw DatabaseError(QStringLiteral("未找到登录信息，请重新登录"));
    return database(*user.profileId);
}

QSqlDatabase DatabaseHelper::database(const QString& profileId)
{
    if (!connection_.isEmpty() && profileId_ == profileId) {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            return db;
    }
    return initDatabase(profileId);
}

QSqlDatabase DatabaseHelper::initDatabase(const QString& profileId)
{
    const QString name = fileName(profileId); // checks the id before anything is touched
    close();
    const QString dir = folder();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw DatabaseError(QStringLiteral("找不到本地数据库的存放目录"));
    const QString path = QDir(dir).filePath(name);
    const QString connection = QStringLiteral("localdb:") + path;
    {
        QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                             : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        try {
            if (!db.open())
                throw DatabaseError(QStringLiteral("本地数据库无法打开：") + db.lastError().text());
            const int version = userVersion(db);
            if (version == 0) {
                onCreate(db, kSchemaVersion);
            } else if (version < kSchemaVersion) {
                onUpgrade(db, version, kSchemaVersion);
            }
            if (version < kSchemaVersion)
                exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            onOpen(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
    }
    connection_ = connection;
    profileId_ = profileId;
    return QSqlDatabase::database(connection_, false);
}

void DatabaseHelper::close()
{
    if (connection_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
    profileId_.clear();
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

void DatabaseHelper::onOpen(QSqlDatabase& db)
{
    if (!LoginUserDBManager::createLoginUserTable(db) || !LoginUserDBManager::createPermissionConfigTable(db)
        || !BillDBManager::createSaleBillTable(db))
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
    QString failure;
    {
        // Rows of one page share their columns: one prepared statement per
        // column set, reused for every row of that shape.
        std::map<QStringList, QSqlQuery> statements;
        for (const QVariantMap& row : rows) {
            const QStringList columns = row.keys();
            auto it = statements.find(columns);
            if (it == statements.end()) {
                QStringList quoted;
                for (const QString& c : columns)
                    quoted << quoteIdentifier(c);
                const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoteIdentifier(table), quoted.join(QLatin1Char(',')),
                                             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
                QSqlQuery q(db);
                if (!q.prepare(sql)) {
                    failure = q.lastError().text();
                    break;
                }
                it = statements.emplace(columns, std::move(q)).first;
            }
            QSqlQuery& q = it->second;
            int i = 0;
            for (auto v = row.cbegin(); v != row.cend(); ++v)
                q.bindValue(i++, v.value());
            if (!q.exec()) {
                failure = q.lastError().text();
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
