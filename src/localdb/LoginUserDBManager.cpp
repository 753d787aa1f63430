#include "localdb/LoginUserDBManager.h"

#include "localdb/DatabaseHelper.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include <atomic>
#include <functional>

namespace localdb {

namespace {

// How long the worker's connection waits for a writer on another connection
// to the same file (the screen's) before its step fails.
constexpr int kLoginCopyBusyTimeoutMs = 5000;

backend::RequestError loginTableFailure(const QString& what, const QSqlError& error)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Other;
    e.message = QStringLiteral("login_user: %1: %2").arg(what, error.text());
    return e;
}

bool sameTextConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool verifierAccepts(const QString& verifier, const QString& company, const QString& password, const QString& user)
{
    if (password.isEmpty())
        return false;
    if (LoginUserDBManager::isLegacyVerifier(verifier))
        return sameTextConstantTime(backend::EncryptionTool::md5FromString(company + password + user).toLatin1(),
                                    verifier.toLatin1());
    return backend::EncryptionTool::offlineVerify(password, company, user, verifier);
}

// The stored JSON as a login user: the failure names the row.
backend::Result<settings::LoginUserModel> readLoginRow(const QString& text, qint64 id)
{
    try {
        const std::optional<core::Json> parsed = core::parseJson(text.toStdString());
        const core::Json json = parsed.value_or(core::Json());
        if (!json.is_object()) {
            backend::RequestError e;
            e.kind = backend::RequestError::Kind::Format;
            e.message = QStringLiteral("login_user row %1: no JSON object").arg(id);
            return e;
        }
        return settings::LoginUserModel::fromMap(json);
    } catch (const std::exception& e) {
        return backend::RequestError::fromException(e, backend::RequestError::Kind::Format,
                                                    QStringLiteral("login_user row %1").arg(id));
    }
}

backend::RequestError noPasswordRefusal()
{
    backend::RequestError e;
    e.message = QStringLiteral("login_user: no password to keep a verifier of");
    return e;
}

// Whether the table holds a row of (company, user).
backend::Result<bool> hasLoginRow(QSqlDatabase& db, const QString& company, const QString& user)
{
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT COUNT(*) FROM login_user WHERE company = ? AND \"user\" = ?"));
    find.addBindValue(company);
    find.addBindValue(user);
    if (!find.exec() || !find.next())
        return loginTableFailure(QStringLiteral("find"), find.lastError());
    return find.value(0).toLongLong() > 0;
}

// What a write does to a row of (company, user) that is already there.
enum class ExistingRow { Replace, Keep };

// The text kept in "settings": the object's JSON, none for anything else
// (the column is then left as it is).
std::optional<QString> sellingValuesText(const core::Json& values)
{
    if (!values.is_object())
        return std::nullopt;
    return QString::fromUtf8(core::dumpJson(values));
}

// Updates the row of (company, user) or inserts one, on the connection as it
// is (in the caller's transaction, if any); a row kept as it is gives 0.
// With `settings`, the row's "settings" column takes it too.
backend::Result<qint64> writeLoginRow(QSqlDatabase& db, const QString& company, const QString& user,
                                      const QString& verifier, const QString& json,
                                      ExistingRow existing = ExistingRow::Replace,
                                      const std::optional<QString>& settings = std::nullopt)
{
    const auto found = hasLoginRow(db, company, user);
    if (!found)
        return found.error();
    const bool exists = found.value();
    if (exists && existing == ExistingRow::Keep)
        return qint64(0);

    QSqlQuery write(db);
    if (exists) {
        write.prepare(settings ? QStringLiteral("UPDATE login_user SET company = ?, \"user\" = ?, pwd = ?, json = ?, "
                                                "settings = ? WHERE company = ? AND \"user\" = ?")
                               : QStringLiteral("UPDATE login_user SET company = ?, \"user\" = ?, pwd = ?, json = ? "
                                                "WHERE company = ? AND \"user\" = ?"));
        for (const QString& v : {company, user, verifier, json})
            write.addBindValue(v);
        if (settings)
            write.addBindValue(*settings);
        write.addBindValue(company);
        write.addBindValue(user);
    } else {
        write.prepare(settings ? QStringLiteral("INSERT INTO login_user (company, \"user\", pwd, json, settings) "
                                                "VALUES (?, ?, ?, ?, ?)")
                               : QStringLiteral("INSERT INTO login_user (company, \"user\", pwd, json) VALUES (?, ?, ?, ?)"));
        for (const QString& v : {company, user, verifier, json})
            write.addBindValue(v);
        if (settings)
            write.addBindValue(*settings);
    }
    if (!write.exec())
        return loginTableFailure(exists ? QStringLiteral("update") : QStringLiteral("insert"), write.lastError());
    return exists ? qint64(write.numRowsAffected()) : write.lastInsertId().toLongLong();
}

// The file at `path` on a connection of this thread, opened and readied
// here (made ready as DatabaseHelper makes it when it is new) and removed
// again before the answer; `work` runs on it.
backend::Result<qint64> onOwnConnection(const QString& path,
                                        const std::function<backend::Result<qint64>(QSqlDatabase&)>& work)
{
    // Qt's connections are per thread and named process-wide: a name of its
    // own for each job, so two jobs never share one.
    static std::atomic<quint64> jobs{0};
    const QString connection = QStringLiteral("login-copy:%1").arg(++jobs);
    backend::Result<qint64> result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLoginCopyBusyTimeoutMs));
        try {
            if (!db.open())
                throw DatabaseError(QStringLiteral("本地数据库无法打开：") + db.lastError().text());
            DatabaseHelper::prepareFile(db);
            // A file found damaged is left as it is for the mend (the home
            // screen's); a copy written into it could not be read anyway.
            DatabaseHelper::checkProfileFile(db);
            result = work(db);
        } catch (const DatabaseError& e) {
            result = LoginUserDBManager::databaseFailure(e.message());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

// The one worker the jobs on files run on, one at a time in the order
// asked: the values a job writes are read when it is asked for, so a job
// that ran after a later one would put older values over newer.
QThreadPool& fileJobs()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// The row written in the file at `path` from a connection of this thread.
// The verifier is made (`makeVerifier`, a second or so) before the write
// lock is taken, and only when something is to be written.
backend::Result<qint64> writeLoginRowInFile(const QString& path, const QString& company, const QString& user,
                                            const std::function<QString()>& makeVerifier, const QString& json,
                                            ExistingRow existing, const std::optional<QString>& settings)
{
    return onOwnConnection(path, [&](QSqlDatabase& db) -> backend::Result<qint64> {
        backend::Result<qint64> result;
        bool needed = true;
        if (existing == ExistingRow::Keep) {
            const auto found = hasLoginRow(db, company, user);
            if (!found)
                throw DatabaseError(found.error().message);
            needed = !found.value();
        }
        const QString verifier = needed ? makeVerifier() : QString();
        // The look for the row and its write in one transaction that
        // takes the write lock at once: a commit of another connection
        // in between could not make the row twice, nor fail the write
        // without the busy wait.
        QSqlQuery step(db);
        if (!needed) {
            result = qint64(0);
        } else if (!step.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            result = loginTableFailure(QStringLiteral("begin"), step.lastError());
        } else {
            result = writeLoginRow(db, company, user, verifier, json, existing, settings);
            if (result.ok() && !step.exec(QStringLiteral("COMMIT")))
                result = loginTableFailure(QStringLiteral("commit"), step.lastError());
            if (!result.ok())
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        }
        return result;
    });
}

// The verifier is made and the row written on the file jobs' worker: the
// rounds of hashing and the file's open and write stay off the event loop.
QCoro::Task<backend::Result<qint64>> keepLoginRowInFile(QString path, QString company,
                                                        settings::LoginUserModel loginUser, QString password,
                                                        QString user, int rounds, ExistingRow existing,
                                                        std::optional<QString> settings)
{
    if (password.isEmpty())
        co_return noPasswordRefusal();
    const QString json = QString::fromStdString(loginUser.withoutSecrets().toJson().dump());
    QFuture<backend::Result<qint64>> keeping =
        QtConcurrent::run(&fileJobs(), [path, company, user, password, json, rounds, existing, settings] {
            return writeLoginRowInFile(
                path, company, user,
                [&] { return backend::EncryptionTool::offlineEnCodeMD5(password, company, user, rounds); }, json,
                existing, settings);
        });
    co_return co_await keeping;
}

// The row's "settings" set to `text` unless it holds it already (nothing
// written then); no row gives 0.
backend::Result<qint64> writeSellingValues(QSqlDatabase& db, const QString& company, const QString& user,
                                           const QString& text)
{
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT settings FROM login_user WHERE company = ? AND \"user\" = ?"));
    find.addBindValue(company);
    find.addBindValue(user);
    if (!find.exec())
        return loginTableFailure(QStringLiteral("find the settings"), find.lastError());
    bool any = false;
    bool current = true;
    while (find.next()) {
        any = true;
        current = current && !find.value(0).isNull() && find.value(0).toString() == text;
    }
    find.finish();
    if (!any)
        return qint64(0);
    if (current)
        return qint64(1);
    QSqlQuery write(db);
    write.prepare(QStringLiteral("UPDATE login_user SET settings = ? WHERE company = ? AND \"user\" = ?"));
    for (const QString& v : {text, company, user})
        write.addBindValue(v);
    if (!write.exec())
        return loginTableFailure(QStringLiteral("keep the settings"), write.lastError());
    return qint64(1);
}

} // namespace

backend::RequestError LoginUserDBManager::databaseFailure(const QString& message)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Other;
    e.message = message;
    return e;
}

bool LoginUserDBManager::createLoginUserTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS login_user ( id INTEGER PRIMARY KEY "
                                 "AUTOINCREMENT,company VARCHAR(100), user VARCHAR(100), pwd "
                                 "VARCHAR(200),json VARCHAR  )"));
}

bool LoginUserDBManager::createPermissionConfigTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS permission_config ( id INTEGER "
                                 "PRIMARY KEY AUTOINCREMENT,profile_id VARCHAR(100), json VARCHAR  )"));
}

bool LoginUserDBManager::addSellingValuesColumn(QSqlDatabase& db)
{
    if (db.record(QStringLiteral("login_user")).contains(QStringLiteral("settings")))
        return true;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("ALTER TABLE login_user ADD COLUMN settings VARCHAR"));
}

bool LoginUserDBManager::isLegacyVerifier(const QString& verifier)
{
    if (verifier.size() != 32)
        return false;
    for (const QChar c : verifier) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QCoro::Task<backend::Result<qint64>> LoginUserDBManager::insertLoginUser(QSqlDatabase db, QString company,
                                                                         settings::LoginUserModel loginUser,
                                                                         QString password, QString user, int rounds)
{
    if (password.isEmpty())
        co_return noPasswordRefusal();
    // Named, not a temporary of the co_await: GCC 12 destroys such
    // temporaries twice.
    QFuture<QString> making = QtConcurrent::run([password, company, user, rounds] {
        return backend::EncryptionTool::offlineEnCodeMD5(password, company, user, rounds);
    });
    const QString verifier = co_await making;
    const QString json = QString::fromStdString(loginUser.withoutSecrets().toJson().dump());
    co_return writeLoginRow(db, company, user, verifier, json);
}

QCoro::Task<backend::Result<qint64>> LoginUserDBManager::insertLoginUser(QString path, QString company,
                                                                         settings::LoginUserModel loginUser,
                                                                         QString password, QString user, int rounds,
                                                                         core::Json sellingValues)
{
    co_return co_await keepLoginRowInFile(path, company, std::move(loginUser), password, user, rounds,
                                          ExistingRow::Replace, sellingValuesText(sellingValues));
}

QCoro::Task<backend::Result<qint64>> LoginUserDBManager::insertMissingLoginUser(QString path, QString company,
                                                                                settings::LoginUserModel loginUser,
                                                                                QString password, QString user,
                                                                                int rounds, core::Json sellingValues)
{
    co_return co_await keepLoginRowInFile(path, company, std::move(loginUser), password, user, rounds,
                                          ExistingRow::Keep, sellingValuesText(sellingValues));
}

QCoro::Task<backend::Result<qint64>> LoginUserDBManager::keepSellingValues(QString path, QString company, QString user,
                                                                           core::Json sellingValues)
{
    const std::optional<QString> text = sellingValuesText(sellingValues);
    if (!text)
        co_return qint64(0);
    QFuture<backend::Result<qint64>> keeping = QtConcurrent::run(&fileJobs(), [path, company, user, text] {
        // A file that is not there keeps no copy to add to; it is not made
        // for this.
        if (!QFile::exists(path))
            return backend::Result<qint64>(qint64(0));
        return onOwnConnection(path, [&](QSqlDatabase& db) { return writeSellingValues(db, company, user, *text); });
    });
    co_return co_await keeping;
}

backend::Result<core::Json> LoginUserDBManager::selectSellingValues(QSqlDatabase& db, const QString& company,
                                                                    const QString& user)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT id, settings FROM login_user WHERE company = ? AND \"user\" = ? ORDER BY id"));
    q.addBindValue(company);
    q.addBindValue(user);
    if (!q.exec())
        return loginTableFailure(QStringLiteral("select the settings"), q.lastError());
    if (!q.next() || q.value(1).isNull())
        return core::Json();
    const auto parsed = core::parseJson(q.value(1).toString().toUtf8());
    if (!parsed || !parsed->is_object()) {
        qCWarning(lcLocalDb) << "login_user row" << q.value(0).toLongLong() << ": the kept settings are no JSON object";
        return core::Json();
    }
    return *parsed;
}

QCoro::Task<backend::Result<std::vector<settings::LoginUserModel>>>
LoginUserDBManager::selectLoginUser(QSqlDatabase db, QString company, QString password, QString user, int rounds)
{
    struct Row {
        qint64 id;
        QString verifier;
        QString json;
    };
    std::vector<Row> rows;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT id, pwd, json FROM login_user WHERE company = ? AND \"user\" = ? ORDER BY id"));
        q.addBindValue(company);
        q.addBindValue(user);
        if (!q.exec())
            co_return loginTableFailure(QStringLiteral("select"), q.lastError());
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    }

    // The checks, and a salted verifier for each matching row of the older
    // form, all in one trip to the worker.
    std::vector<QString> verifiers;
    for (const Row& r : rows)
        verifiers.push_back(r.verifier);
    struct Checked {
        std::vector<bool> accepted;
        std::vector<QString> rewritten; // per row; empty unless a matching older row
    };
    QFuture<Checked> checking = QtConcurrent::run([verifiers, company, password, user, rounds] {
        Checked c;
        for (const QString& v : verifiers) {
            const bool ok = verifierAccepts(v, company, password, user);
            c.accepted.push_back(ok);
            c.rewritten.push_back(ok && LoginUserDBManager::isLegacyVerifier(v)
                                      ? backend::EncryptionTool::offlineEnCodeMD5(password, company, user, rounds)
                                      : QString());
        }
        return c;
    });
    const Checked checked = co_await checking;

    std::vector<settings::LoginUserModel> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!checked.accepted[i])
            continue;
        auto read = readLoginRow(rows[i].json, rows[i].id);
        if (!read)
            co_return read.error();
        out.push_back(std::move(read.value()));
    }
    // An unsalted digest is let through only this once: the password is at
    // hand now, so the row gets its salted verifier straight away.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (checked.rewritten[i].isEmpty())
            continue;
        QSqlQuery rewrite(db);
        rewrite.prepare(QStringLiteral("UPDATE login_user SET pwd = ? WHERE id = ?"));
        rewrite.addBindValue(checked.rewritten[i]);
        rewrite.addBindValue(rows[i].id);
        if (!rewrite.exec())
            co_return loginTableFailure(QStringLiteral("rewrite the verifier"), rewrite.lastError());
    }
    co_return out;
}

backend::Result<std::vector<settings::LoginUserModel>> LoginUserDBManager::selectLoginUserAll(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT id, json FROM login_user ORDER BY id")))
        return loginTableFailure(QStringLiteral("select all"), q.lastError());
    std::vector<settings::LoginUserModel> out;
    while (q.next()) {
        auto read = readLoginRow(q.value(1).toString(), q.value(0).toLongLong());
        if (!read)
            return read.error();
        out.push_back(std::move(read.value()));
    }
    return out;
}

} // namespace localdb
