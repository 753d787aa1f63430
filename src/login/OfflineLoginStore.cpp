#include "login/OfflineLoginStore.h"


namespace login {

QCoro::Task<bool> MemoryOfflineLoginStore::insertLoginUser(QString company, core::Json loginUserJson, QString password,
                                                          QString user)
{
    if (password.isEmpty())
        co_return false;
    // Whatever the caller hands over, the row never keeps a secret.
    if (loginUserJson.is_object()) {
        loginUserJson.erase("pwd");
        loginUserJson.erase("authorization");
    }
    rows_[{company, user}] = Row{backend::EncryptionTool::offlineEnCodeMD5(password, company, user, rounds_), std::move(loginUserJson)};
    co_return true;
}

QCoro::Task<std::vector<settings::LoginUserModel>> MemoryOfflineLoginStore::offlineLogin(QString company, QString password,
                                                                                        QString user)
{
    std::vector<settings::LoginUserModel> out;
    const auto it = rows_.find({company, user});
    if (it == rows_.end() || password.isEmpty() || !backend::EncryptionTool::offlineVerify(password, company, user, it->second.verifier))
        co_return out;
    try {
        out.push_back(settings::LoginUserModel::fromMap(it->second.json));
    } catch (const std::exception&) {
        // A row that no longer reads is no match.
    }
    co_return out;
}

namespace {
OfflineLoginStore* g_store = nullptr;
}

OfflineLoginStore& offlineLoginStore()
{
    static MemoryOfflineLoginStore fallback;
    return g_store ? *g_store : fallback;
}

void setOfflineLoginStore(OfflineLoginStore* store)
{
    g_store = store;
}

} // namespace login
