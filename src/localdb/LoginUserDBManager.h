#pragma once

#include "backend/EncryptionTool.h"
#include "backend/RequestError.h"
#include "core/Json.h"
#include "settings/LoginUserModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QCoro/QCoroTask>
#include <vector>

namespace localdb {

// Owner of the offline-login table (and of the permission table kept for
// files written by earlier versions; nothing reads or writes it).
//
// One row per company and user (compared exactly, case included), written at
// each online account login: the login user's JSON without its password,
// token or session ids, and a verifier of company + password + user (a salted
// PBKDF2 hash, backend::EncryptionTool::offlineEnCodeMD5). Rows of an older
// version hold the bare MD5 of that text instead; such a row still lets its
// user in once, and that login rewrites it in the salted form at once.
class LoginUserDBManager {
public:
    // Create the tables when missing; true when the statement ran.
    static bool createLoginUserTable(QSqlDatabase& db);
    static bool createPermissionConfigTable(QSqlDatabase& db);
    // Adds the column "settings" to a login table made without it (by an
    // earlier version); true when the table has it afterwards. It keeps,
    // per row, what an offline sale of that login needs of the preferences
    // (settings::SellingValues::current), as JSON: a preference file
    // lost with its backup does not take it.
    static bool addSellingValuesColumn(QSqlDatabase& db);

    // Updates the row of (company, user), with a fresh salt, or inserts one.
    // Gives the number of rows updated, or the id of the new row. An empty
    // password is refused: it would prove nothing offline.
    //
    // The verifiers are made and checked on a worker thread (a second or so
    // at the full rounds) while the event loop runs on; the database is used
    // on the calling thread only.
    static QCoro::Task<backend::Result<qint64>> insertLoginUser(QSqlDatabase db, QString company,
                                                               settings::LoginUserModel loginUser, QString password,
                                                               QString user,
                                                               int rounds = backend::EncryptionTool::kOfflineRounds);
    // The same in the database file at `path` (the profile's file, see
    // DatabaseHelper::databaseFilePath), entirely off the calling thread:
    // one worker job makes the verifier, opens the file on a connection of
    // its own (made ready as DatabaseHelper makes it when it is new: a
    // write-ahead log, the fixed tables), writes the row in one transaction
    // and closes the connection again. The commits' waits for the disk
    // happen there, not on the event loop, and no connection of the caller
    // is touched; a writer on another connection is waited for (a busy
    // timeout). A file that cannot be opened or made ready fails the call
    // with the DatabaseError's message (databaseFailure).
    // `sellingValues`, when it is an object, is written into the row's
    // "settings" in the same transaction.
    //
    // The jobs on files (this one, the next two) run one at a time in the
    // order asked, so a later one never finds what an earlier one writes
    // still to come.
    static QCoro::Task<backend::Result<qint64>> insertLoginUser(QString path, QString company,
                                                               settings::LoginUserModel loginUser, QString password,
                                                               QString user,
                                                               int rounds = backend::EncryptionTool::kOfflineRounds,
                                                               core::Json sellingValues = core::Json());
    // The same, but only where the file holds no row of (company, user): a
    // copy already kept stays as it is (nothing is written, no verifier is
    // made). Gives the id of the new row, or 0 when one was there.
    static QCoro::Task<backend::Result<qint64>> insertMissingLoginUser(QString path, QString company,
                                                                      settings::LoginUserModel loginUser,
                                                                      QString password, QString user,
                                                                      int rounds = backend::EncryptionTool::kOfflineRounds,
                                                                      core::Json sellingValues = core::Json());
    // Writes `sellingValues` into the "settings" of the row of (company,
    // user) in the file at `path`, off the calling thread as above. No row
    // (an account never logged in online on this till, a phone login) or no
    // file takes nothing, and creates nothing: gives 0. Gives 1 when the row
    // holds the values afterwards.
    static QCoro::Task<backend::Result<qint64>> keepSellingValues(QString path, QString company, QString user,
                                                                 core::Json sellingValues);
    // The "settings" of the first row of (company, user): null when there is
    // none, or when what is kept is no JSON object (an unreadable value is
    // logged; it must not keep the cashier out).
    static backend::Result<core::Json> selectSellingValues(QSqlDatabase& db, const QString& company,
                                                           const QString& user);

    // The stored users of (company, user) whose verifier accepts the password,
    // in table order. A row of the older form that matches is rewritten with
    // a salted verifier of `rounds` before it is given back. A row whose JSON
    // is no login user fails the call.
    static QCoro::Task<backend::Result<std::vector<settings::LoginUserModel>>>
    selectLoginUser(QSqlDatabase db, QString company, QString password, QString user,
                    int rounds = backend::EncryptionTool::kOfflineRounds);

    // Every stored user, in table order.
    static backend::Result<std::vector<settings::LoginUserModel>> selectLoginUserAll(QSqlDatabase& db);

    // True for a verifier of the older form: 32 lower-case hex digits.
    static bool isLegacyVerifier(const QString& verifier);

    // A local database step that failed, as the login's calls report it
    // (Kind::Other, the step's message).
    static backend::RequestError databaseFailure(const QString& message);
};

} // namespace localdb
