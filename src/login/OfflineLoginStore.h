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
// user's JSON without password, token or session ids, a salted PBKDF2
// verifier of the password, and what an offline sale of that login needs of
// the preferences (localdb::OfflineSellingValues): the store with its ways
// of payment, the cash register, the rights, the system configuration and
// where the local goods are. An offline login puts those back where the
// preferences lost them (a preference file damaged with its backup).
class OfflineLoginStore {
public:
    // `rounds`: the verifier's PBKDF2 iterations for new copies (tests use few).
    explicit OfflineLoginStore(int rounds = backend::EncryptionTool::kOfflineRounds)
        : rounds_(rounds)
    {
    }

    // Updates or inserts the copy of (company, user) in the database of the
    // saved login user's profile, off the event loop (the profile's file is
    // made there when new; the screen's connection is not used), with the
    // values for selling offline as the preferences hold them now. An empty
    // password is refused (nothing stored); so is a profile without a usable
    // database.
    QCoro::Task<backend::Result<qint64>> insertLoginUser(QString company, settings::LoginUserModel loginUser,
                                                         QString password, QString user);
    // The same, but a copy already kept for (company, user) stays as it is:
    // for a login that did not just check the password at the login centre
    // (an automatic one, with the password remembered from the last account
    // login) and only makes good a copy that was lost (a profile database
    // made anew). Gives the id of the new copy, or 0 when one was there.
    QCoro::Task<backend::Result<qint64>> keepMissingLoginUser(QString company, settings::LoginUserModel loginUser,
                                                              QString password, QString user);
    // The stored users of (company, user) whose verifier accepts the password,
    // from the database of the saved login user's profile; a copy of another
    // profile is not found there. Without a saved login user (the preference
    // file lost with its backup), every profile database in the folder is
    // looked through, in the order of their profile ids, up to the first that
    // holds a match: what those files keep does not depend on the
    // preferences.
    QCoro::Task<backend::Result<std::vector<settings::LoginUserModel>>> offlineLogin(QString company, QString password,
                                                                                     QString user);
    // After an offline login as the copy of (company, user), now the saved
    // login user: the values for selling offline kept with that copy, put
    // back where the preferences hold none for this login (a copy kept for
    // another profile or employee puts nothing back). Gives the key names
    // put back; a copy without values, or a database that cannot be read,
    // puts nothing back (logged): the cashier is in all the same.
    QCoro::Task<QStringList> putBackSellingValues(QString company, QString user);

private:
    int rounds_;
};

// The store the login screen uses; a default one until one is set.
OfflineLoginStore& offlineLoginStore();
// Not owned; null restores the default.
void setOfflineLoginStore(OfflineLoginStore* store);

} // namespace login
