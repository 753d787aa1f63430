#include "localdb/LocalSql.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"

#include "core/BaseTypeUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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

void execSelect(QSqlQuery& q, const BoundSql& sql)
{
    qCDebug(lcLocalDb).noquote() << sql.text;
    q.setForwardOnly(true);
    if (!q.prepare(sql.text))
        throw DatabaseError(QStringLiteral("本地商品查询失败：") + q.lastError().text());
    for (qsizetype i = 0; i < sql.values.size(); ++i)
        q.bindValue(static_cast<int>(i), sql.values.at(i));
    if (!q.exec())
        throw DatabaseError(QStringLiteral("本地商品查询失败：") + q.lastError().text());
}

} // namespace

std::vector<core::Json> selectJsonRows(QSqlDatabase db, const BoundSql& sql)
{
    QSqlQuery q(db);
    execSelect(q, sql);
    const QSqlRecord record = q.record();
    const int columns = record.count();
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        keys.push_back(core::sstr(core::BaseTypeUtil::changeUnderscoreCaseToCamelCase(record.fieldName(i))));
    std::vector<core::Json> rows;
    while (q.next()) {
        core::Json row = core::Json::object();
        for (int i = 0; i < columns; ++i)
            row[keys[static_cast<std::size_t>(i)]] = jsonOfSqlValue(q.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

QList<QVariantMap> selectRows(QSqlDatabase db, const BoundSql& sql)
{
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
