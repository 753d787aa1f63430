#include "login/OfflineLoginStore.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"

#include <QtGlobal>

namespace login {

namespace {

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
    try {
        path = localdb::DatabaseHelper::instance().loggedInFilePath();
    } catch (const localdb::DatabaseError& e) {
        co_return databaseFailure(e);
    }
    co_return co_await localdb::LoginUserDBManager::insertLoginUser(path, company, loginUser, password, user, rounds_);
}

QCoro::Task<backend::Result<std::vector<settings::LoginUserModel>>>
OfflineLoginStore::offlineLogin(QString company, QString password, QString user)
{
    try {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        if (const auto all = localdb::LoginUserDBManager::selectLoginUserAll(db))
            qDebug("offline login: %lld stored users", static_cast<long long>(all->size()));
        co_return co_await localdb::LoginUserDBManager::selectLoginUser(db, company, password, user, rounds_);
    } catch (const localdb::DatabaseError& e) {
        co_return databaseFailure(e);
    }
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
