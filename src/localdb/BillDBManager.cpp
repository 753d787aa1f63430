/*
 * Keeps offline sale bills as JSON rows in a SQLite table and gives them back as records. Saving
 * replaces the earlier row of the same profile and code inside one transaction; reading turns rows
 * back into bills; deleting removes rows by code. SQL failures go through billTableFailure, which
 * has DatabaseHelper look for file damage, while bad input and unreadable rows go through
 * billRefusal, which does not involve the database.
 */
#include "localdb/BillDBManager.h"

#include "localdb/DatabaseHelper.h"
#include "model/json/ReadRecord.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtGlobal>

namespace localdb {

namespace {

backend::RequestError billTableFailure(const QSqlDatabase& db, const QString& what, const QSqlError& error)
{
    backend::RequestError e;
    // failureText gives this text back unchanged unless the error means damage; then it logs the
    // text and returns the damage message instead. Both values go into one arg call, so a percent
    // sign in the driver's text is not taken for a placeholder.
    e.kind = backend::RequestError::Kind::Other;
    // A damaged file is marked (it is then mended) and told in plain words.
    e.message = DatabaseHelper::instance().failureText(db, error,
                                                       QStringLiteral("offline_sale_bill: %1: %2").arg(what, error.text()));
    return e;
}

backend::RequestError billRefusal(const QString& why)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Other;
    e.message = QStringLiteral("offline_sale_bill: ") + why;
    return e;
}

// A bill whose row could not be read: the reason, for the log.
backend::Result<model::GoodsBillDto> readBillRow(const QString& text)
{
    const std::optional<core::Json> parsed = core::parseJson(text.toStdString());
    if (!parsed)
        return billRefusal(QStringLiteral("no JSON text"));
    const core::Json& json = *parsed;
    // An array, a number or null is valid JSON too, so the type is checked before the fields are
    // read.
    if (!json.is_object())
        return billRefusal(QStringLiteral("no JSON object"));
    return model::readRecord<model::GoodsBillDto>(json);
}

} // namespace

bool BillDBManager::createSaleBillTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The table has no UNIQUE rule on profile and code: one row per pair holds because
    // insertSaleBill deletes before it inserts. AUTOINCREMENT never hands out an old id again,
    // which lets the id stand for the order of saving.
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_sale_bill ( id INTEGER PRIMARY "
                                 "KEY AUTOINCREMENT, profile_id VARCHAR(100), vchcode VARCHAR(100), "
                                 "json VARCHAR  )"));
}

backend::Result<qint64> BillDBManager::insertSaleBill(QSqlDatabase& db, const model::GoodsBillDto& bill,
                                                      const QString& profileId)
{
    const QString vchcode = bill.vchcode.value_or(QString());
    // Checked before the transaction begins, so a refusal has nothing to undo.
    if (profileId.isEmpty() || vchcode.isEmpty())
        return billRefusal(QStringLiteral("a bill is kept under its profile and its code; one of them is empty"));
    const QString json = QString::fromStdString(bill.toJson().dump());

    // SQLite has no nested BEGIN, so the caller must not have a transaction open on this
    // connection.
    if (!db.transaction())
        return billTableFailure(db, QStringLiteral("begin"), db.lastError());
    // Whatever happens below before the commit is undone with the transaction.
    const auto fail = [&db](const QString& what, const QSqlError& error) {
        // The error was copied out of the query or connection before this call, so the rollback
        // cannot replace the reason that is reported.
        db.rollback();
        return billTableFailure(db, what, error);
    };
    qint64 id = 0;
    {
        // Delete and insert rather than update, so that a saved bill moves to the end: A gets id
        // 1, B gets 2, and A saved again gets 3, after which selectSaleBill gives B, then A. Both
        // queries are gone before the commit.
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM offline_sale_bill WHERE profile_id = ? AND vchcode = ?"));
        remove.addBindValue(profileId);
        remove.addBindValue(vchcode);
        if (!remove.exec())
            return fail(QStringLiteral("replace"), remove.lastError());

        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO offline_sale_bill (profile_id, vchcode, json) VALUES (?, ?, ?)"));
        insert.addBindValue(profileId);
        insert.addBindValue(vchcode);
        insert.addBindValue(json);
        if (!insert.exec())
            return fail(QStringLiteral("insert"), insert.lastError());
        id = insert.lastInsertId().toLongLong();
    }
    if (!db.commit())
        return fail(QStringLiteral("commit"), db.lastError());
    return id;
}

backend::Result<std::vector<model::GoodsBillDto>> BillDBManager::selectSaleBill(QSqlDatabase& db,
                                                                                const QString& profileId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, json FROM offline_sale_bill WHERE profile_id = ? ORDER BY id"));
    q.addBindValue(profileId);
    if (!q.exec())
        return billTableFailure(db, QStringLiteral("select"), q.lastError());
    std::vector<model::GoodsBillDto> out;
    while (q.next()) {
        auto bill = readBillRow(q.value(1).toString());
        if (!bill) {
            // One unreadable row must not hold back the other bills' upload.
            qWarning("offline_sale_bill: row %lld skipped: %s", q.value(0).toLongLong(),
                     qPrintable(bill.error().message));
            continue;
        }
        out.push_back(std::move(bill.value()));
    }
    // A read that failed half-way is no shorter list.
    if (q.lastError().isValid())
        return billTableFailure(db, QStringLiteral("select"), q.lastError());
    return out;
}

backend::Result<int> BillDBManager::deleteSaleBillList(QSqlDatabase& db, const QString& profileId,
                                                       const QStringList& vchcodes)
{
    if (vchcodes.isEmpty())
        return 0;
    QString placeholders;
    // Three codes give "?, ?, ?". The codes are bound as values, so quotes in them cannot alter
    // the statement; the profile is bound first because its mark comes first.
    for (qsizetype i = 0; i < vchcodes.size(); ++i)
        placeholders += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM offline_sale_bill WHERE profile_id = ? AND vchcode IN (%1)").arg(placeholders));
    q.addBindValue(profileId);
    for (const QString& code : vchcodes)
        q.addBindValue(code);
    if (!q.exec())
        return billTableFailure(db, QStringLiteral("delete"), q.lastError());
    // This can be less than the number of codes, since a code without a row adds nothing.
    return q.numRowsAffected();
}

} // namespace localdb
