/*
 * Replaces a damaged profile database with a new one holding the rows that can still be read. The
 * rescue reads from a scratch copy, builds the new file under a ".new" name, moves the damaged
 * file aside and only then renames the new one into place, so a failure before the move leaves the
 * original path as it was. ProfileRescueReport carries the result through all steps. The coroutine
 * runs this on a worker between beginRescue and endRescue, and the text for the cashier is made
 * from the report alone.
 */
#include "localdb/ProfileRescue.h"

#include "localdb/DatabaseHelper.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <map>
#include <memory>

namespace localdb {

namespace {

// The tables whose records are taken over, and how the cashier names them.
struct RescuedTable {
    const char* name;
    const char* said;
};
// The order here is the order of the tables in the report and in the cashier's text. buildFresh
// fetches "payment_in_flight" and "login_user" with at(), which throws when the list lacks them.
const RescuedTable kRescuedTables[] = {
    {"payment_in_flight", "支付记录"},
    {"offline_sale_bill", "离线单据"},
    {"login_user", "离线登录账号"},
};

// A connection of this thread under a name of its own, removed with it.
class OwnConnection {
public:
    explicit OwnConnection(const QString& path)
    {
        // Qt keeps connections by name for the whole process, and adding a name again replaces the
        // earlier connection; the atomic count keeps the names apart across threads.
        static std::atomic<quint64> made{0};
        name_ = QStringLiteral("profile-rescue:%1").arg(++made);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
    }
    // The handle is cleared before removeDatabase, since Qt warns of a connection still in use
    // while a handle or query holds it. Queries must therefore be declared after the
    // OwnConnection, so that they go first.
    ~OwnConnection()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    // A copy would remove the same connection name a second time.
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    QSqlDatabase& db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

struct ReadTable {
    QList<QVariantMap> rows;
    // False also for a table that could not be found at all, not just for one read in part.
    bool whole = true;
};

// The rows of a table that can be read: in rowid order until a row cannot
// be read, then from the last row back to it.
ReadTable readWhatCan(QSqlDatabase& db, const QString& table)
{
    // Keyed by rowid, so both passes end up in one ascending list. With rows 1 to 10 and row 5
    // unreadable, the first pass gives 1-4 and the second 10 down to 6.
    std::map<qint64, QVariantMap> byRowid;
    // True when the read came to its end (or met the rows read before).
    const auto readIn = [&](const char* order) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // rowid is asked for explicitly and comes as column 0, which is why the copy of the fields
        // below starts at 1.
        if (!q.exec(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid %2")
                        .arg(DatabaseHelper::quoteIdentifier(table), QLatin1String(order))))
            return false;
        while (q.next()) {
            const qint64 rowid = q.value(0).toLongLong();
            if (byRowid.contains(rowid))
                return true;
            const QSqlRecord record = q.record();
            QVariantMap row;
            for (int i = 1; i < record.count(); ++i)
                row.insert(record.fieldName(i), q.value(i));
            byRowid.emplace(rowid, std::move(row));
        }
        // next() returns false at the end of the rows and on a read error alike; only lastError
        // tells them apart.
        return !q.lastError().isValid();
    };
    ReadTable out;
    if (!readIn("ASC")) {
        out.whole = false;
        // The result is not needed: once the first pass has failed, the table counts as not whole,
        // however far this one gets.
        readIn("DESC");
    }
    for (auto& [rowid, row] : byRowid)
        out.rows << std::move(row);
    return out;
}

// The row maps with only the columns the new table has.
QList<QVariantMap> fittingRows(QSqlDatabase& db, const QString& table, const QList<QVariantMap>& rows)
{
    // Taken from the new file, so a column that its schema no longer has is left out instead of
    // making the insert fail.
    const QSqlRecord columns = db.record(table);
    QList<QVariantMap> out;
    for (const QVariantMap& row : rows) {
        QVariantMap fitted;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (columns.contains(it.key()))
                fitted.insert(it.key(), it.value());
        out << fitted;
    }
    return out;
}

// Renames the file and the side files present; on a failure what was moved
// goes back. Whether all went.
bool moveWithSides(const QString& from, const QString& to)
{
    QStringList moved;
    // The empty suffix stands for the database file itself, which moves first. QFile::rename does
    // not overwrite, so the names under `to` must be free.
    for (const QString& suffix : QStringList{QString()} + DatabaseHelper::sideFileSuffixes()) {
        if (!QFile::exists(from + suffix))
            continue;
        if (!QFile::rename(from + suffix, to + suffix)) {
            // A lost shared-memory index is made again from the log.
            if (suffix == QStringLiteral("-shm") && QFile::remove(from + suffix))
                continue;
            // Only suffixes really renamed are in the list: if "-wal" fails after the main file
            // moved, the main file gets its old name back.
            for (const QString& back : moved)
                QFile::rename(to + back, from + back);
            return false;
        }
        moved << suffix;
    }
    return true;
}

// What could be read of the damaged file, from a copy of it (with its log)
// in `scratch`: opening the file itself would write into it (a log left by
// a kill is put into the file at the open).
std::map<QString, ReadTable> salvage(const QString& path, const QString& scratch)
{
    std::map<QString, ReadTable> read;
    // SQLite finds a log by the database's name plus "-wal", so the log copied below must be named
    // after this copy.
    const QString copy = QDir(scratch).filePath(QStringLiteral("damaged.db"));
    // A copy that failed (a full disk) is no file without records: the mend
    // stops there, or the payments in flight would be left behind.
    const bool copied = QFile::copy(path, copy)
        && (!QFile::exists(path + QStringLiteral("-wal")) || QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    if (!copied)
        throw DatabaseError(QStringLiteral("无法复制损坏的文件"));
    // Closed when the function returns, before the caller's temporary directory is deleted with
    // the copy in it.
    OwnConnection damaged(copy);
    QSet<QString> present;
    // A copy that cannot be opened, or whose schema cannot be read, is no error here: no table is
    // found, and the mend goes on with an empty new file.
    if (damaged.db().open()) {
        // A file shorter than its header says is read as far as it goes.
        QSqlQuery(damaged.db()).exec(QStringLiteral("PRAGMA writable_schema = ON"));
        QSqlQuery schema(damaged.db());
        if (schema.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            while (schema.next())
                present.insert(schema.value(0).toString());
        }
    }
    for (const RescuedTable& t : kRescuedTables) {
        const QString name = QString::fromLatin1(t.name);
        // A table missing from the schema is reported as unread, not as empty, because its records
        // may have been lost with the schema. Each rescued table gets an entry either way.
        read[name] = present.contains(name) ? readWhatCan(damaged.db(), name) : ReadTable{{}, false};
    }
    return read;
}

// The new file at `path` with the rows read; the report's lists from it.
void buildFresh(const QString& path, const QString& profileId, const std::map<QString, ReadTable>& read,
                ProfileRescueReport& report)
{
    // The connection ends with this function, so the file is closed before rescue renames it.
    // Closing the last connection also brings a write-ahead log, if there is one, into the file.
    OwnConnection fresh(path);
    if (!fresh.db().open())
        throw DatabaseError(QStringLiteral("本地数据库无法新建：") + fresh.db().lastError().text());
    // Has to come before the inserts: fittingRows asks this file for the columns of its tables.
    DatabaseHelper::prepareFile(fresh.db());
    for (const auto& [table, rows] : read)
        DatabaseHelper::batchInsert(fresh.db(), table, fittingRows(fresh.db(), table, rows.rows));

    const auto open = PaymentsInFlight::openRecords(fresh.db(), profileId);
    if (!open)
        throw DatabaseError(open.error().message);
    report.openPayments = open.value();
    // Every payment row read that openRecords does not return counts as ended: 12 rows read with 2
    // open give 10.
    report.endedPayments = int(read.at(QStringLiteral("payment_in_flight")).rows.size() - report.openPayments.size());
    // Listed from the new file, so the report names the bills that really arrived there.
    QSqlQuery bills(fresh.db());
    if (!bills.exec(QStringLiteral("SELECT vchcode FROM offline_sale_bill ORDER BY id")))
        throw DatabaseError(bills.lastError().text());
    while (bills.next())
        report.offlineBills << bills.value(0).toString();
    report.offlineLogins = int(read.at(QStringLiteral("login_user")).rows.size());
}

} // namespace

// For "p.db" the name is "p_damaged_" plus the time and ".db"; if that is taken, "_1", "_2" and so
// on go before the ending. A free name matters because moveWithSides cannot rename onto an
// existing file.
QString ProfileRescue::asidePath(const QString& path, const QDateTime& at)
{
    const QFileInfo file(path);
    const QString stem = file.completeBaseName() + QStringLiteral("_damaged_") + at.toString(QStringLiteral("yyyyMMddHHmmss"));
    QString aside = file.dir().filePath(stem + QStringLiteral(".db"));
    for (int n = 1; QFile::exists(aside); ++n)
        aside = file.dir().filePath(stem + QStringLiteral("_%1.db").arg(n));
    return aside;
}

ProfileRescueReport ProfileRescue::rescue(const QString& path, const QString& aside, const QString& profileId)
{
    ProfileRescueReport report;
    const QString building = path + QStringLiteral(".new");
    // A leftover of an interrupted mend would otherwise be opened as if it were new, with its old
    // rows in it.
    DatabaseHelper::removeWithSideFiles(building);
    try {
        std::map<QString, ReadTable> read;
        {
            // The inner block deletes the scratch copy before the new file is built, so the two do
            // not take up disk space together.
            QTemporaryDir scratch(QFileInfo(path).dir().filePath(QStringLiteral(".rescue-XXXXXX")));
            if (!scratch.isValid())
                throw DatabaseError(QStringLiteral("无法复制损坏的文件：") + scratch.errorString());
            read = salvage(path, scratch.path());
        }
        for (const RescuedTable& t : kRescuedTables)
            if (!read[QString::fromLatin1(t.name)].whole)
                report.unreadTables << QString::fromLatin1(t.name);
        buildFresh(building, profileId, read, report);
    } catch (const DatabaseError& e) {
        DatabaseHelper::removeWithSideFiles(building);
        // The report may be partly filled by now; it is reset so that a failure does not list
        // records as taken over.
        report = ProfileRescueReport();
        report.error = e.message();
        return report;
    }
    // On failure moveWithSides has already put back what it moved, so only the new file needs
    // removing.
    if (!moveWithSides(path, aside)) {
        DatabaseHelper::removeWithSideFiles(building);
        report = ProfileRescueReport();
        report.error = QStringLiteral("损坏的文件无法移开");
        return report;
    }
    if (!QFile::rename(building, path)) {
        // The path is free at this point, so the damaged file and its side files can return to it.
        moveWithSides(aside, path);
        DatabaseHelper::removeWithSideFiles(building);
        report = ProfileRescueReport();
        report.error = QStringLiteral("新建的文件无法放入");
        return report;
    }
    // Set only once the new file is in place; callers read the other fields by it.
    report.renewed = true;
    report.keptAside = aside;
    return report;
}

// The profile id is taken by value because the coroutine goes on after a suspension, when a
// caller's reference might be gone.
QCoro::Task<ProfileRescueReport> ProfileRescue::run(QString profileId)
{
    QString path;
    try {
        path = DatabaseHelper::databaseFilePath(profileId);
    } catch (const DatabaseError& e) {
        // This return comes before beginRescue, so no endRescue is due.
        ProfileRescueReport failed;
        failed.error = e.message();
        co_return failed;
    }
    // Must come before the worker starts, as the file is about to be renamed and may not be open
    // in the helper.
    DatabaseHelper::instance().beginRescue(profileId);
    const QString aside = asidePath(path, QDateTime::currentDateTime());
    // The lambda holds copies, and rescue opens its own connections there, since a Qt SQL
    // connection may be used only in the thread that made it.
    QFuture<std::shared_ptr<ProfileRescueReport>> mending = QtConcurrent::run([path, aside, profileId] {
        return std::make_shared<ProfileRescueReport>(rescue(path, aside, profileId));
    });
    const std::shared_ptr<ProfileRescueReport> report = co_await mending;
    if (report->renewed)
        qCWarning(lcLocalDb).noquote() << "the damaged local database was kept as" << report->keptAside
                                       << "and a new one made; not read whole:" << report->unreadTables.join(u',');
    else
        qCWarning(lcLocalDb).noquote() << "the damaged local database could not be mended:" << report->error;
    // Reached for a renewed and for a failed mend alike; the flag tells the helper which it was.
    DatabaseHelper::instance().endRescue(profileId, report->renewed);
    ProfileRescueReport out = *report;
    co_return out;
}

QString ProfileRescue::describe(const ProfileRescueReport& report)
{
    // A failed report was reset, so the error is all there is to tell.
    if (!report.renewed)
        return QStringLiteral("本地数据库文件已损坏，未能新建（%1）。损坏的文件保持原样，暂时无法收款，请联系技术支持。")
            .arg(report.error);
    QStringList lines;
    lines << QStringLiteral("本地数据库文件已损坏（可能因断电或磁盘故障），收银机已新建本地数据库，可以继续收银。");
    lines << QStringLiteral("损坏的文件已另存为“%1”，请勿删除。").arg(QFileInfo(report.keptAside).fileName().trimmed());
    lines << QStringLiteral("已转入新数据库：未完成的支付%1笔，离线单据%2张，离线登录账号%3个。")
                 .arg(report.openPayments.size())
                 .arg(report.offlineBills.size())
                 .arg(report.offlineLogins);
    // A payment without a way name is shown with a fixed label. The three texts go into one arg()
    // call, so a "%1" inside a name is not taken for a placeholder.
    for (const PaymentInFlight& p : report.openPayments)
        lines << QStringLiteral("· %1 ¥%2（%3）")
                     .arg(p.wayName.isEmpty() ? QStringLiteral("单据保存") : p.wayName,
                          QString::fromStdString(p.amount.toPlainString()),
                          QDateTime::fromMSecsSinceEpoch(p.askedAtMs).toString(QStringLiteral("MM-dd HH:mm")));
    if (!report.offlineBills.isEmpty())
        lines << QStringLiteral("离线单据：") + report.offlineBills.join(QStringLiteral("、"));
    if (!report.unreadTables.isEmpty()) {
        // The report holds table names; they are turned here into the words the cashier knows, in
        // the order of kRescuedTables.
        QStringList said;
        for (const RescuedTable& t : kRescuedTables)
            if (report.unreadTables.contains(QString::fromLatin1(t.name)))
                said << QString::fromUtf8(t.said);
        lines << QStringLiteral("原文件中有部分%1无法读取：如刚有顾客付款，请在后台核对最近的收款；"
                                "未上传的离线单据请联系技术支持从另存的文件中找回。")
                     .arg(said.join(QStringLiteral("、")));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace localdb
