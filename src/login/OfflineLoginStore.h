#pragma once

#include "backend/EncryptionTool.h"
#include "settings/LoginUserModel.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <map>
#include <utility>
#include <vector>

namespace login {

// Where the till keeps what it needs to let a cashier in without the back
// end: one row per company and account, holding the login user's JSON (never
// its password or token) and the password's verifier (a salted PBKDF2 hash,
// backend::EncryptionTool::offlineEnCodeMD5).
class OfflineLoginStore {
public:
    virtual ~OfflineLoginStore() = default;

    // Updates or inserts the row of (company, user). An empty password is
    // refused (false, nothing stored).
    virtual QCoro::Task<bool> insertLoginUser(QString company, core::Json loginUserJson, QString password, QString user) = 0;
    // The stored login users whose company and user equal the given ones and
    // whose verifier accepts the password (at most one).
    virtual QCoro::Task<std::vector<settings::LoginUserModel>> offlineLogin(QString company, QString password, QString user) = 0;
};

// Keeps the rows in memory for the run; the local database replaces it.
class MemoryOfflineLoginStore : public OfflineLoginStore {
public:
    explicit MemoryOfflineLoginStore(int rounds = backend::EncryptionTool::kOfflineRounds) : rounds_(rounds) {}

    QCoro::Task<bool> insertLoginUser(QString company, core::Json loginUserJson, QString password, QString user) override;
    QCoro::Task<std::vector<settings::LoginUserModel>> offlineLogin(QString company, QString password, QString user) override;

    struct Row {
        QString verifier;
        core::Json json;
    };
    const std::map<std::pair<QString, QString>, Row>& rows() const { return rows_; }

private:
    int rounds_;
    std::map<std::pair<QString, QString>, Row> rows_;
};

// The store the login screen uses; a MemoryOfflineLoginStore until one is set.
OfflineLoginStore& offlineLoginStore();
// Not owned; null restores the default.
void setOfflineLoginStore(OfflineLoginStore* store);

} // namespace login
