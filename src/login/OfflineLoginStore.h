#pragma once

#include "backend/EncryptionTool.h"
#include "backend/RequestError.h"
#include "settings/LoginUserModel.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <vector>

namespace login {

// What the login keeps to let a cashier in without the back end: the offline
// copies in the logged-in profile's local database (localdb::LoginUserDBManager),
// one per company and account, kept across runs. A copy holds the login
// user's JSON without password, token or session ids, and a salted PBKDF2
// verifier of the password.
class OfflineLoginStore {
public:
    // `rounds`: the verifier's PBKDF2 iterations for new copies (tests use few).
    explicit OfflineLoginStore(int rounds = backend::EncryptionTool::kOfflineRounds)
        : rounds_(rounds)
    {
    }

    // Updates or inserts the copy of (company, user) in the database of the
    // saved login user's profile, off the event loop (the profile's file is
    // made there when new; the screen's connection is not used). An empty
    // password is refused (nothing stored); so is a profile without a usable
    // database.
    QCoro::Task<backend::Result<qint64>> insertLoginUser(QString company, settings::LoginUserModel loginUser,
                                                         QString password, QString user);
    // The stored users of (company, user) whose verifier accepts the password,
    // from the database of the saved login user's profile; a copy of another
    // profile is not found there.
    QCoro::Task<backend::Result<std::vector<settings::LoginUserModel>>> offlineLogin(QString company, QString password,
                                                                                     QString user);

private:
    int rounds_;
};

// The store the login screen uses; a default one until one is set.
OfflineLoginStore& offlineLoginStore();
// Not owned; null restores the default.
void setOfflineLoginStore(OfflineLoginStore* store);

} // namespace login
