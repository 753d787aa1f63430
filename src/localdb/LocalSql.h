#pragma once

#include "core/Json.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace localdb {

// An SQL text with its bound values, built in the order the placeholders
// appear.
struct BoundSql {
    QString text;
    QVariantList values;

    BoundSql& add(const QString& sql)
    {
        text += sql;
        return *this;
    }
    // A placeholder for the value.
    BoundSql& bind(const QVariant& value)
    {
        text += QLatin1Char('?');
        values << value;
        return *this;
    }
    // Another piece with its own values.
    BoundSql& append(const BoundSql& piece)
    {
        text += piece.text;
        values += piece.values;
        return *this;
    }
    // "?,?,?" for the values.
    BoundSql& bindList(const QStringList& list);
};

// A LIKE pattern that finds the text anywhere, with "%", "_" and "\" taken
// literally (use with ESCAPE '\').
QString containsPattern(const QString& text);
// The same for a text at the start.
QString startsWithPattern(const QString& text);

// Runs a statement and gives its rows (column name to value). Throws
// DatabaseError.
QList<QVariantMap> selectRows(QSqlDatabase db, const BoundSql& sql);
// The same with each row as a JSON object with camelCase keys (the form the
// goods records read). Statements on DatabaseHelper's database stay
// prepared for the next call with the same text.
// Only the rows from `skip` on, at most `take` of them, are made; `seen`
// gets the number of rows the statement gave.
std::vector<core::Json> selectJsonRows(QSqlDatabase db, const BoundSql& sql, std::size_t skip = 0,
                                       std::size_t take = static_cast<std::size_t>(-1), std::size_t* seen = nullptr);
// Forgets the statements kept prepared (DatabaseHelper closes its file).
void forgetPreparedStatements();
// The SQLite connection under a QSQLITE database; null for another driver.
sqlite3* sqliteHandleOf(const QSqlDatabase& db);
// Binds a value to a statement of SQLite with the value type Qt's driver
// would give it (an integer, a real, a text, a blob or NULL).
int bindSqliteValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// Runs statements of one shape with rows of values in one transaction: all
// or nothing. Throws DatabaseError.
void runBatch(QSqlDatabase db, const QString& sql, const QList<QVariantList>& rows);

} // namespace localdb
