#pragma once

#include <QString>
#include <stdexcept>

namespace settings {

// A preference operation that cannot be carried out: a key that cannot be
// formed without a login, a token that cannot be decoded, a configuration
// that is missing. The message is the one the cashier may be shown.
class PreferenceError : public std::runtime_error {
public:
    explicit PreferenceError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace settings
