#include "localdb/LocalSql.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"

#include "core/BaseTypeUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <list>
#include <optional>

namespace localdb {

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

QString containsPattern(const QString& text) { return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%'); }
QString startsWithPattern(const QString& text) { return escapeLike(text) + QLatin1Char('%'); }

namespace {

// Prepared statements of the held database by their text, the most recent
// first: the local search runs a few statements again and again, and
// preparing one of its joins costs more than running it. Only connections of
// DatabaseHelper are kept (it forgets them when it closes the file).
struct PreparedStatements {
    QString connection;
    std::list<std::pair<QString, QSqlQuery>> queries;
};
constexpr std::size_t kPreparedKept = 32;

PreparedStatements& preparedStatements()
{
    static PreparedStatements kept;
    return kept;
}

QSqlQuery& preparedSelect(QSqlDatabase& db, const QString& sql, std::optional<QSqlQuery>& fresh)
{
    const auto prepare = [&](QSqlQuery& q) {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DatabaseError(QStringLiteral("本地商品查询失败：") + q.lastError().text());
    };
    if (!DatabaseHelper::ownsConnection(db.connectionName())) {
        fresh.emplace(db);
        prepare(*fresh);
        return *fresh;
    }
    PreparedStatements& kept = preparedStatements();
    if (kept.connection != db.connectionName()) {
        kept.queries.clear();
        kept.connection = db.connectionName();
    }
    for (auto it = kept.queries.begin(); it != kept.queries.end(); ++it) {
        if (it->first == sql) {
            kept.queries.splice(kept.queries.begin(), kept.queries, it);
            return kept.queries.front().second;
        }
    }
    QSqlQuery q(db);
    prepare(q);
    kept.queries.emplace_front(sql, std::move(q));
    if (kept.queries.size() > kPreparedKept)
        kept.queries.pop_back();
    return kept.queries.front().second;
}

// Runs the statement and hands the query to `read`; the statement is reset
// afterwards, so it holds no lock while it waits in the cache.
template <class Read>
void runSelect(QSqlDatabase& db, const BoundSql& sql, Read read)
{
    qCDebug(lcLocalDb).noquote() << sql.text;
    std::optional<QSqlQuery> fresh;
    QSqlQuery& q = preparedSelect(db, sql.text, fresh);
    for (qsizetype i = 0; i < sql.values.size(); ++i)
        q.bindValue(static_cast<int>(i), sql.values.at(i));
    if (!q.exec()) {
        const QString text = q.lastError().text();
        q.finish();
        throw DatabaseError(QStringLiteral("本地商品查询失败：") + text);
    }
    try {
        read(q);
    } catch (...) {
        q.finish();
        throw;
    }
    q.finish();
}

} // namespace

void forgetPreparedStatements()
{
    PreparedStatements& kept = preparedStatements();
    kept.queries.clear();
    kept.connection.clear();
}

std::vector<core::Json> selectJsonRows(QSqlDatabase db, const BoundSql& sql, std::size_t skip, std::size_t take,
                                       std::size_t* seen)
{
    std::vector<core::Json> rows;
    std::size_t count = 0;
    runSelect(db, sql, [&](QSqlQuery& q) {
        const QSqlRecord record = q.record();
        const int columns = record.count();
        // Each key once, where it first appears, with the value of the last
        // column of that name; rows are built without looking keys up.
        std::vector<std::pair<std::string, int>> keys;
        keys.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            std::string key = core::sstr(core::BaseTypeUtil::changeUnderscoreCaseToCamelCase(record.fieldName(i)));
            auto same = std::find_if(keys.begin(), keys.end(), [&key](const auto& k) { return k.first == key; });
            if (same == keys.end())
                keys.emplace_back(std::move(key), i);
            else
                same->second = i;
        }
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
    });
    if (seen)
        *seen = count;
    return rows;
}

QList<QVariantMap> selectRows(QSqlDatabase db, const BoundSql& sql)
{
    QList<QVariantMap> rows;
    runSelect(db, sql, [&rows](QSqlQuery& q) {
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
    });
    return rows;
}

void runBatch(QSqlDatabase db, const QString& sql, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("本地数据库写入失败：") + db.lastError().text());
    QString failure;
    {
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
    if (failure.isEmpty())
        failure = db.lastError().text();
    db.rollback();
    throw DatabaseError(QStringLiteral("本地数据库写入失败：") + failure);
}

} // namespace localdb
