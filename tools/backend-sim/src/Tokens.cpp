/*
 * Issues and checks signed login tokens, pairing each issued token with a row in the session
 * table. issue builds the profile claim, stores the row and signs header and payload; verify
 * recomputes the signature with the same stored secret, then lets the row decide on revocation,
 * expiry and identity. The simulator calls in here holding its dataMutex, which also covers the
 * store.
 */
#include "Tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <ctime>

namespace backendsim {

namespace {
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// Three bytes become four characters; a rest of one or two bytes gives two or three, without
// padding: "M" gives "TQ", "Ma" gives "TWE", "Man" gives "TWFu".
std::string Tokens::base64url(const std::string& bytes)
{
    std::string out;
    size_t i = 0;
    while (i + 2 < bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8)
            | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
        i += 3;
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> Tokens::unbase64url(const std::string& text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        const char* p = std::strchr(kAlphabet, c);
        // strchr also finds the terminating zero of the alphabet, so a zero character must be
        // refused by itself.
        if (c == '\0' || !p)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(p - kAlphabet);
        bits += 6;
        // At most one byte is ready per character. For "TQ" the buffer is 19 * 64 + 16 = 1232 with
        // 12 bits; shifted right by 4 it gives 77, which is "M".
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    if (text.size() % 4 == 1)
        return std::nullopt;
    return out;
}

Tokens::Tokens(Store& store)
    : store_(store)
{
}

// Made on first use and kept in the store, so tokens still verify after a restart on the same data
// file.
std::string Tokens::secret()
{
    if (auto s = store_.setting("token_secret"))
        return *s;
    const std::string s = randomHex(32);
    store_.setSetting("token_secret", s);
    return s;
}

std::string Tokens::sign(const std::string& data)
{
    const std::string key = secret();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac, &len);
    return base64url(std::string(reinterpret_cast<const char*>(mac), len));
}

// A missing company or employee throws Refusal. A missing account does not: the full name then
// serves as loginName and adminStatus is false.
Json Tokens::profile(const std::string& profileId, const std::string& employeeId)
{
    auto company = store_.queryOne("SELECT * FROM company WHERE profile_id = ?", {profileId});
    auto employee = store_.queryOne("SELECT * FROM employee WHERE profile_id = ? AND etype_id = ?", {profileId, employeeId});
    auto account = store_.queryOne("SELECT * FROM account WHERE profile_id = ? AND etype_id = ?", {profileId, employeeId});
    if (!company || !employee)
        throw Refusal(500, "用户不存在");
    Json p = Json::object();
    p["profileId"] = profileId;
    p["employeeId"] = employeeId;
    p["loginName"] = account ? (*account)["user"] : Json((*employee)["fullname"]);
    p["productId"] = (*company)["product_id"];
    p["deploy"] = "sim";
    p["redisWrited"] = true;
    p["serverId"] = "sim-1";
    p["redisKey"] = randomHex(8);
    p["adminStatus"] = account ? Json((*account)["admin"].get<long long>() != 0) : Json(false);
    p["qxrSessionId"] = randomHex(12);
    p["loginType"] = "1";
    p["greyFlag"] = false;
    p["testFlag"] = false;
    p["demoFlag"] = true;
    p["startTime"] = "00:00:00";
    p["endTime"] = "23:59:59";
    p["endDate"] = "2099-12-31";
    p["weekDays"] = 127;
    return p;
}

std::string Tokens::issue(const std::string& profileId, const std::string& employeeId)
{
    // Built first, so that a refusal leaves no session row behind.
    const Json prof = profile(profileId, employeeId);
    const std::string id = randomHex(12);
    const long long now = static_cast<long long>(std::time(nullptr));
    // Fixed here: a later setLifetime does not touch tokens already issued.
    const long long exp = now + lifetime_;
    store_.run("INSERT INTO session(token_id, profile_id, etype_id, expires_at, revoked) VALUES(?, ?, ?, ?, 0)",
               {id, profileId, employeeId, exp});
    Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    Json payload = Json::object();
    payload["profile"] = prof.dump();
    payload["jti"] = id;
    payload["iat"] = now;
    payload["exp"] = exp;
    const std::string signingInput = base64url(header.dump()) + "." + base64url(payload.dump());
    return signingInput + "." + sign(signingInput);
}

std::optional<Session> Tokens::verify(const std::string& token)
{
    const auto first = token.find('.');
    const auto last = token.rfind('.');
    if (first == std::string::npos || first == last)
        return std::nullopt;
    const std::string signingInput = token.substr(0, last);
    const std::string expected = sign(signingInput);
    const std::string given = token.substr(last + 1);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return std::nullopt;
    auto payloadText = unbase64url(token.substr(first + 1, last - first - 1));
    if (!payloadText)
        return std::nullopt;
    Json payload = Json::parse(*payloadText, nullptr, false);
    // Text that does not parse yields a discarded value, which is no object. A missing jti is
    // inserted as null by the brackets and fails the string test.
    if (!payload.is_object() || !payload["jti"].is_string())
        return std::nullopt;
    auto row = store_.queryOne("SELECT * FROM session WHERE token_id = ?", {payload["jti"]});
    if (!row || (*row)["revoked"].get<long long>() != 0)
        return std::nullopt;
    // A row with expires_at 1000 is good at 999 and refused at 1000. The row counts, not the exp
    // in the payload.
    if ((*row)["expires_at"].get<long long>() <= static_cast<long long>(std::time(nullptr)))
        return std::nullopt;
    return Session{(*row)["profile_id"].get<std::string>(), (*row)["etype_id"].get<std::string>(),
                   payload["jti"].get<std::string>()};
}

// The rows stay and the secret is unchanged; tokens issued afterwards start with revoked 0 and are
// accepted.
void Tokens::revokeAll() { store_.run("UPDATE session SET revoked = 1"); }

} // namespace backendsim
