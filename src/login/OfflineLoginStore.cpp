/*
 * Keeps local copies of accepted logins and checks them when a cashier logs in without the back
 * end. The two insert methods find the logged-in profile's database file and pass its path on with
 * the login and the current selling values. offlineLogin looks for a copy that accepts the
 * password. putBackSellingValues comes after that, once the matched user has been saved as the
 * login user. Database exceptions are caught inside these methods and end as an error result or a
 * log line.
 */
#include "login/OfflineLoginStore.h"

#include "backend/ShopConfigModel.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"
#include "settings/PreferenceKeys.h"
#include "settings/SellingValues.h"
#include "settings/SpTool.h"

#include <QtGlobal>
#include <optional>

namespace login {

namespace {

// Gives a thrown database error the same form as the errors LoginUserDBManager returns, so callers
// handle one error type.
backend::RequestError databaseFailure(const localdb::DatabaseError& e)
{
    return localdb::LoginUserDBManager::databaseFailure(e.message());
}

OfflineLoginStore* g_store = nullptr;

} // namespace

QCoro::Task<backend::Result<qint64>> OfflineLoginStore::insertLoginUser(QString company,
                                                                        settings::LoginUserModel loginUser,
                                                                        QString password, QString user)
{
    // The copy is written from a connection of its own on a worker: a new
    // profile's file is made at its first login, and each commit waits for
    // the disk, which under load takes longer than a frame. The screen's
    // connection stays as it is.
    QString path;
    // Only the path goes to the worker, because a Qt database connection may be used only in the
    // thread that created it. The lookup can throw, and catching it here turns a missing profile
    // into an ordinary error result.
    try {
        path = localdb::DatabaseHelper::instance().loggedInFilePath();
    } catch (const localdb::DatabaseError& e) {
        co_return databaseFailure(e);
    }
    // The selling values are collected as an argument, before the insert starts, so they are read
    // on the caller's side and not by the worker.
    co_return co_await localdb::LoginUserDBManager::insertLoginUser(path, company, loginUser, password, user, rounds_,
                                                                    settings::SellingValues::current());
}

// Differs from insertLoginUser only in the final call, which leaves an existing copy alone. A
// change to how the path, rounds or selling values are obtained belongs in both methods.
QCoro::Task<backend::Result<qint64>> OfflineLoginStore::keepMissingLoginUser(QString company,
                                                                             settings::LoginUserModel loginUser,
                                                                             QString password, QString user)
{
    QString path;
    try {
        path = localdb::DatabaseHelper::instance().loggedInFilePath();
    } catch (const localdb::DatabaseError& e) {
        co_return databaseFailure(e);
    }
    co_return co_await localdb::LoginUserDBManager::insertMissingLoginUser(path, company, loginUser, password, user,
                                                                          rounds_,
                                                                          settings::SellingValues::current());
}

QCoro::Task<backend::Result<std::vector<settings::LoginUserModel>>>
OfflineLoginStore::offlineLogin(QString company, QString password, QString user)
{
    QString savedProfile;
    try {
        savedProfile = settings::SpTool::getLoginUser().profileId.value_or(QString());
    } catch (const std::exception& e) {
        // Not fatal: savedProfile stays empty, and the search widens to the profile files on disk.
        qWarning("offline login: the saved login user cannot be read: %s", e.what());
    }
    // With a saved profile only its own database is searched, so a wrong password there does not
    // lead on to other profiles.
    const QStringList profiles =
        savedProfile.isEmpty() ? localdb::DatabaseHelper::profileIdsOnDisk() : QStringList{savedProfile};
    // Reached only without a saved profile, since otherwise the list has one entry.
    if (profiles.isEmpty())
        co_return databaseFailure(localdb::DatabaseError(QStringLiteral("未找到登录信息，请重新登录")));
    // Holds the latest failure only; a later one replaces it.
    std::optional<backend::RequestError> failure;
    for (const QString& profile : profiles) {
        std::vector<settings::LoginUserModel> found;
        try {
            QSqlDatabase db = localdb::DatabaseHelper::instance().database(profile);
            // The count serves the debug line alone. If it cannot be read, the search goes on to
            // the real lookup.
            if (const auto all = localdb::LoginUserDBManager::selectLoginUserAll(db))
                qDebug("offline login: %lld stored users (profile %s)", static_cast<long long>(all->size()),
                       qPrintable(profile));
            auto matched = co_await localdb::LoginUserDBManager::selectLoginUser(db, company, password, user, rounds_);
            if (!matched) {
                failure = matched.error();
                continue;
            }
            found = std::move(matched.value());
        } catch (const localdb::DatabaseError& e) {
            // One unreadable file does not hide the others.
            failure = databaseFailure(e);
            continue;
        }
        // The first file with a match ends the search and drops earlier failures. If file A is
        // unreadable and B matches, B's users are returned; if B has no match either, A's failure
        // is the answer.
        if (!found.empty())
            co_return found;
    }
    // Nothing matched: a file that could not be looked through is the
    // reason given, if there was one.
    if (failure)
        co_return *failure;
    // An empty list is a success that means no copy fits the account and password, unlike the
    // error results above.
    co_return std::vector<settings::LoginUserModel>{};
}

QCoro::Task<QStringList> OfflineLoginStore::putBackSellingValues(QString company, QString user)
{
    core::Json kept;
    try {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        const auto read = localdb::LoginUserDBManager::selectSellingValues(db, company, user);
        if (!read) {
            qWarning("offline login: the values for selling offline cannot be read: %s",
                     qPrintable(read.error().message));
            co_return QStringList();
        }
        kept = read.value();
    } catch (const localdb::DatabaseError& e) {
        qWarning("offline login: the values for selling offline cannot be read: %s", qPrintable(e.message()));
        co_return QStringList();
    }
    // Null marks a copy kept without selling values, so there is nothing to restore.
    if (kept.is_null())
        co_return QStringList();
    const QStringList putBack = co_await settings::SellingValues::putBack(kept);
    // What reads the configuration when it arrives from the back end (the
    // display's decimal places) reads it now.
    if (putBack.contains(QString::fromUtf8(settings::keys::systemConfig.name))) {
        // The configuration is read from the preferences, where putBack has just written it. This
        // runs only when that key was among those restored; otherwise the configuration in use is
        // left as it is.
        if (const auto map = settings::SpCustomUtil::getObject(settings::prefs::keyText(settings::keys::systemConfig)))
            co_await backend::ShopConfigModel::saveAllSystemConfig(*map);
    }
    // Logs the names of the keys, not their values.
    if (!putBack.isEmpty())
        qInfo("offline login: put back for selling offline: %s", qPrintable(putBack.join(QStringLiteral(", "))));
    co_return putBack;
}

OfflineLoginStore& offlineLoginStore()
{
    static OfflineLoginStore fallback;
    return g_store ? *g_store : fallback;
}

void setOfflineLoginStore(OfflineLoginStore* store)
{
    g_store = store;
}

} // namespace login
