/*
 * Runs SQL with bound values against the local SQLite database and turns the rows into JSON
 * objects or variant maps. A JSON read on DatabaseHelper's own connection goes straight to SQLite
 * through a cache of prepared statements; other reads, and the batch write, go through QSqlQuery.
 * Both JSON paths share the key list and the skip/take window, so a caller can't tell which one
 * answered. The cache is static state tied to one connection handle and has to be emptied before
 * that connection closes. Failures leave as DatabaseError, and a failed read gives no partial
 * rows.
 */
#include "localdb/LocalSql.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"

#include "core/BaseTypeUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>
#include <algorithm>
#include <list>
#include <sqlite3.h>

namespace localdb {

// Writes no parentheses: "IN (" with {"a", "b"} becomes "IN (?,?" and two values, and the caller
// closes it. An empty list adds nothing at all.
BoundSql& BoundSql::bindList(const QStringList& list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        bind(list.at(i));
    }
    return *this;
}

namespace {

// Puts a backslash before each character that LIKE or the escape itself would interpret: a_5%
// becomes a\_5\%.
QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

// The outer percent signs are added after escaping, so they stay wildcards: 50% gives %50\%%. An
// empty text gives %%, which matches any text but not NULL.
QString containsPattern(const QString& text) { return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%'); }
QString startsWithPattern(const QString& text) { return escapeLike(text) + QLatin1Char('%'); }

namespace {

// The keys of a statement's rows: each camelCase key once, where it first
// appears, with the column whose value it takes (the last of that name).
using RowKeys = std::vector<std::pair<std::string, int>>;

// Columns a_b, c, a_b give (aB, 2), (c, 1): the repeat keeps the first place but takes the last
// column's value. The row builders simply append these keys, so duplicates must be settled here.
void addRowKey(RowKeys& keys, const QString& column, int index)
{
    std::string key = core::sstr(core::BaseTypeUtil::changeUnderscoreCaseToCamelCase(column));
    auto same = std::find_if(keys.begin(), keys.end(), [&key](const auto& k) { return k.first == key; });
    if (same == keys.end())
        keys.emplace_back(std::move(key), index);
    else
        same->second = index;
}

// A column of the current row as JSON, as the Qt driver reads it: integers
// and reals as numbers, NULL as null, texts (and blobs) as texts.
core::Json jsonOfColumn(sqlite3_stmt* stmt, int i)
{
    // The type is asked before the value is read, because SQLite's column readers may convert the
    // value and leave its type undefined.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
        return nullptr;
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return core::sstr(QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, i)));
    }
    default: {
        // Text first, byte count second: the first call may convert to UTF-8, and the count must
        // be that of the converted text. Passing the length also keeps embedded zero bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
    }
    }
}

// Statements of DatabaseHelper's database, prepared once by their text, the
// most recent first: the local search runs a few statements again and again,
// and preparing one of its joins costs more than running it. They are read
// through SQLite itself (Qt's reading costs more than the statement for the
// few rows of a scan). DatabaseHelper forgets them before it closes the file.
struct KeptStatement {
    QString sql;
    // Owned by the cache but without a destructor to free it: whoever drops an entry must finalize
    // this first.
    sqlite3_stmt* stmt = nullptr;
    RowKeys keys;
};
struct KeptStatements {
    sqlite3* handle = nullptr;
    std::list<KeptStatement> statements;

    // Must run while the connection is still open. Forgetting the handle matters too: a later
    // connection could get the same address and would then be taken for the old one.
    void clear()
    {
        for (KeptStatement& k : statements)
            sqlite3_finalize(k.stmt);
        statements.clear();
        handle = nullptr;
    }
};
// With 32 texts kept, preparing a 33rd drops the one unused for longest.
constexpr std::size_t kStatementsKept = 32;

KeptStatements& keptStatements()
{
    static KeptStatements kept;
    return kept;
}

// The message belongs to the connection and may be replaced by the next SQLite call, so it is
// copied at once.
QString sqliteError(sqlite3* handle) { return QString::fromUtf8(sqlite3_errmsg(handle)); }

// The failure of a goods read on the connection: damaged when SQLite found
// the file so.
DatabaseError readFailure(sqlite3* handle)
{
    return DatabaseError(QStringLiteral("本地商品查询失败：") + sqliteError(handle),
                         isDamageCode(sqlite3_extended_errcode(handle)));
}

DatabaseError readFailure(const QSqlError& error)
{
    return DatabaseError(QStringLiteral("本地商品查询失败：") + error.text(), isDamage(error));
}

// The reference stays valid only while the entry is kept: a later call may evict it, and a change
// of handle or a clear drops them all.
KeptStatement& keptStatement(sqlite3* handle, const QString& sql)
{
    KeptStatements& kept = keptStatements();
    if (kept.handle != handle) {
        kept.clear();
        kept.handle = handle;
    }
    for (auto it = kept.statements.begin(); it != kept.statements.end(); ++it) {
        if (it->sql == sql) {
            // Splicing relinks the list node without copying it, so the statement and its keys
            // stay where they are in memory.
            kept.statements.splice(kept.statements.begin(), kept.statements, it);
            return kept.statements.front();
        }
    }
    KeptStatement k;
    k.sql = sql;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &k.stmt, nullptr) != SQLITE_OK) {
        // The error is read before any further SQLite call can replace it. After a failed prepare
        // the statement is null, and finalizing null does nothing.
        DatabaseError error = readFailure(handle);
        sqlite3_finalize(k.stmt);
        throw error;
    }
    const int columns = sqlite3_column_count(k.stmt);
    for (int i = 0; i < columns; ++i)
        addRowKey(k.keys, QString::fromUtf8(sqlite3_column_name(k.stmt, i)), i);
    kept.statements.push_front(std::move(k));
    // The new entry is at the front, so the one removed at the back is never the one about to be
    // returned.
    if (kept.statements.size() > kStatementsKept) {
        sqlite3_finalize(kept.statements.back().stmt);
        kept.statements.pop_back();
    }
    return kept.statements.front();
}

// The rows of a kept statement; it is reset afterwards, so it holds no lock
// while it waits for its next use.
std::vector<core::Json> selectKept(sqlite3* handle, const BoundSql& sql, std::size_t skip, std::size_t take,
                                   std::size_t* seen)
{
    KeptStatement& k = keptStatement(handle, sql.text);
    sqlite3_stmt* stmt = k.stmt;
    // The destructor runs on return and on a throw alike. An exception's message is built before
    // the unwinding, so the reset can't disturb it. Clearing the bindings keeps one call's values
    // out of the next.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    // SQLite counts parameters from 1, the list from 0.
    for (qsizetype i = 0; i < sql.values.size(); ++i)
        if (bindSqliteValue(stmt, static_cast<int>(i) + 1, sql.values.at(i)) != SQLITE_OK)
            throw readFailure(handle);
    std::vector<core::Json> rows;
    std::size_t count = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw readFailure(handle);
        const std::size_t n = count++;
        // With skip 20 and take 10, rows 20 to 29 are made; the others are still stepped through,
        // so the count covers the whole result. Comparing n - skip avoids the sum skip + take,
        // which would wrap with the default take, and the first test keeps the subtraction from
        // going below zero.
        if (n < skip || n - skip >= take)
            continue;
        core::Json row = core::Json::object();
        auto& object = row.get_ref<core::Json::object_t&>();
        object.reserve(k.keys.size());
        for (const auto& [key, column] : k.keys)
            object.emplace_back(key, jsonOfColumn(stmt, column));
        rows.push_back(std::move(row));
    }
    // Set only after a complete read; when an exception leaves, the caller's variable is
    // untouched.
    if (seen)
        *seen = count;
    return rows;
}

void execSelect(QSqlQuery& q, const BoundSql& sql)
{
    // Has to be set before the statement runs; the driver then need not cache rows, and callers
    // can only move ahead with next().
    q.setForwardOnly(true);
    if (!q.prepare(sql.text))
        throw readFailure(q.lastError());
    for (qsizetype i = 0; i < sql.values.size(); ++i)
        q.bindValue(static_cast<int>(i), sql.values.at(i));
    if (!q.exec())
        throw readFailure(q.lastError());
}

} // namespace

// The handle still belongs to Qt's driver, so callers must not close it. The variant holds the
// pointer itself, hence the cast to a pointer to a pointer after the type name is checked.
sqlite3* sqliteHandleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The index counts from 1, and the result is SQLite's own code, left to the caller to check.
int bindSqliteValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the local bytes are gone once
        // this returns.
        return sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    // Unsigned values take the 64-bit path because 4000000000, for one, doesn't fit a signed
    // 32-bit integer.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        // The length is in bytes, two per UTF-16 unit: "abc" passes 6.
        return sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    }
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

void forgetPreparedStatements() { keptStatements().clear(); }

std::vector<core::Json> selectJsonRows(QSqlDatabase db, const BoundSql& sql, std::size_t skip, std::size_t take,
                                       std::size_t* seen)
{
    qCDebug(lcLocalDb).noquote() << sql.text;
    // Only DatabaseHelper empties the cache before closing, so a statement kept for any other
    // connection could outlive it.
    if (DatabaseHelper::ownsConnection(db.connectionName())) {
        if (sqlite3* handle = sqliteHandleOf(db))
            return selectKept(handle, sql, skip, take, seen);
    }
    QSqlQuery q(db);
    execSelect(q, sql);
    const QSqlRecord record = q.record();
    RowKeys keys;
    for (int i = 0; i < record.count(); ++i)
        addRowKey(keys, record.fieldName(i), i);
    std::vector<core::Json> rows;
    std::size_t count = 0;
    while (q.next()) {
        const std::size_t n = count++;
        if (n < skip || n - skip >= take)
            continue;
        core::Json row = core::Json::object();
        auto& object = row.get_ref<core::Json::object_t&>();
        object.reserve(keys.size());
        for (const auto& [key, column] : keys)
            object.emplace_back(key, jsonOfSqlValue(q.value(column)));
        rows.push_back(std::move(row));
    }
    // A read that failed half-way (a damaged page) is no shorter answer.
    if (q.lastError().isValid())
        throw readFailure(q.lastError());
    if (seen)
        *seen = count;
    return rows;
}

// Keys are the column names unchanged. When two columns share a name, the later insert replaces
// the earlier value.
QList<QVariantMap> selectRows(QSqlDatabase db, const BoundSql& sql)
{
    qCDebug(lcLocalDb).noquote() << sql.text;
    QSqlQuery q(db);
    execSelect(q, sql);
    QList<QVariantMap> rows;
    const QSqlRecord record = q.record();
    const int columns = record.count();
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names << record.fieldName(i);
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < columns; ++i)
            row.insert(names.at(i), q.value(i));
        rows.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw readFailure(q.lastError());
    return rows;
}

// Each row needs one value per placeholder, in the same order; the count isn't checked here. With
// no rows, no transaction is opened.
void runBatch(QSqlDatabase db, const QString& sql, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("本地数据库写入失败：") + db.lastError().text());
    QString failure;
    {
        // The inner scope destroys the query before the commit or rollback, so no statement is
        // still active on the connection then.
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            failure = q.lastError().text();
        } else {
            for (const QVariantList& values : rows) {
                for (qsizetype i = 0; i < values.size(); ++i)
                    q.bindValue(static_cast<int>(i), values.at(i));
                if (!q.exec()) {
                    failure = q.lastError().text();
                    break;
                }
            }
        }
    }
    if (failure.isEmpty() && db.commit())
        return;
    // Reached with no text only when the commit itself failed; its error is read before the
    // rollback can replace it.
    if (failure.isEmpty())
        failure = db.lastError().text();
    db.rollback();
    throw DatabaseError(QStringLiteral("本地数据库写入失败：") + failure);
}

} // namespace localdb
