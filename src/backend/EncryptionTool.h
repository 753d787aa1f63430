#pragma once

#include <QString>

namespace backend {

// The digests the till sends or keeps.
class EncryptionTool {
public:
    // MD5 of the UTF-8 bytes, 32 lower-case hex digits.
    static QString md5FromString(const QString& text);
    // md5FromString(profile id of the saved login user + text): the member
    // payment password in the form the back end expects. Treat the result as
    // a password: never log or store it.
    static QString enCodeMD5(const QString& text);

    // The offline-login verifier of company + password + user: PBKDF2 with
    // HMAC-SHA256, a random 16-byte salt, `rounds` iterations. The text holds
    // method, rounds, salt and hash: "pbkdf2-sha256$<rounds>$<salt>$<hash>"
    // (salt and hash in base64).
    static QString offlineEnCodeMD5(const QString& password, const QString& company, const QString& user,
                                    int rounds = kOfflineRounds);
    // Recomputes with the verifier's own parameters; constant-time compare.
    // False for a verifier of another form.
    static bool offlineVerify(const QString& password, const QString& company, const QString& user,
                              const QString& verifier);

    static constexpr int kOfflineRounds = 600000;
};

} // namespace backend
