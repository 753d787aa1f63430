#pragma once

#include <QCoro/QCoroTask>
#include <functional>

namespace backend {

// The logged-in state against the login centre.
class LoginCenter {
public:
    // Blanks the password and the token of the saved login user (also in the
    // credential store) and saves it; company, user, mobile and server
    // address stay. Then calls loginOutSuccess when given.
    static QCoro::Task<void> loginOut(std::function<void()> loginOutSuccess = {});
    // Records nothing; completes with false.
    static QCoro::Task<bool> setFirstInstall();
};

} // namespace backend
