// The login centre: account login, phone login in two steps, SMS codes.
#include "routes/Routes.h"

#include "Data.h"
#include "Tokens.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <ctime>

namespace backendsim {

namespace {

// One message for an unknown company, an unknown user and a wrong password, so the answer does not
// tell which of them failed.
const char* kWrongPassword = "账号或密码错误";
// Both lifetimes are in seconds, the unit of now(), to which they are added.
const long long kSmsLifetime = 300;
const long long kSignLifetime = 300;

// The length test comes first, so an empty text never reaches s[0].
bool isMobile(const std::string& s)
{
    return s.size() == 11 && s[0] == '1' && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

long long now() { return static_cast<long long>(std::time(nullptr)); }

// Finds the company by name, then the user within that company, so the same user name may exist in
// several companies. The token is issued only after the password and its expiry have been checked.
Reply accountLogin(Call& call)
{
    const Json body = call.bodyObject();
    const std::string company = call.text(body, "company");
    const std::string user = call.text(body, "user");
    const std::string pwd = call.text(body, "pwd");
    auto c = call.store.queryOne("SELECT * FROM company WHERE name = ?", {company});
    if (!c)
        return Reply::refuse(500, kWrongPassword);
    const std::string profileId = (*c)["profile_id"];
    auto acc = call.store.queryOne("SELECT * FROM account WHERE profile_id = ? AND user = ?", {profileId, user});
    if (!acc)
        return Reply::refuse(500, kWrongPassword);
    const std::string expected = (*acc)["password_hash"];
    const std::string given = passwordHash((*acc)["salt"], pwd);
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be equal
    // before it runs. Its time does not depend on where the hashes differ.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return Reply::refuse(500, kWrongPassword);
    // Reached only with the right password. An expired one is answered as a success that carries
    // just "changePassword" and no token.
    if ((*acc)["password_expired"].get<long long>() != 0) {
        Json data = Json::object();
        data["changePassword"] = true;
        return Reply::ok(data);
    }
    Json data = Json::object();
    data["authorization"] = call.tokens.issue(profileId, (*acc)["etype_id"]);
    data["productId"] = (*c)["product_id"];
    data["appLoginUrl"] = serverUrlOf(call, profileId);
    data["changePassword"] = false;
    return Reply::ok(data);
}

Reply sendCode(Call& call)
{
    const std::string mobile = call.pathParams["mobile"];
    if (!isMobile(mobile))
        return Reply::refuse(500, "手机号格式不正确");
    // The lifetime counts from this request: a code sent at second 1000 is still accepted at 1300
    // and refused from 1301, as the check refuses only an expiry below now().
    call.store.run("INSERT OR REPLACE INTO sms_code(mobile, code, expires_at) VALUES(?, ?, ?)",
                   {mobile, Simulator::kDemoSmsCode, now() + kSmsLifetime});
    return Reply::ok();
}

// First step of the phone login: trades a valid code for the accounts that carry this phone, each
// with a sign of its own. The till sends the chosen sign back as "token" to loginByProfileId.
Reply companiesOfPhone(Call& call)
{
    const Json body = call.bodyObject();
    const std::string mobile = call.text(body, "mobile");
    const std::string code = call.text(body, "validateCode");
    auto sent = call.store.queryOne("SELECT * FROM sms_code WHERE mobile = ?", {mobile});
    if (!sent || (*sent)["code"].get<std::string>() != code || (*sent)["expires_at"].get<long long>() < now())
        return Reply::refuse(500, "验证码错误或已过期");
    // A code is spent by its first match, even when no account has the phone and the list comes
    // back empty. A failed attempt returns above and leaves the row in place.
    call.store.run("DELETE FROM sms_code WHERE mobile = ?", {mobile});
    Json list = Json::array();
    const Json rows = call.store.query(
        "SELECT a.profile_id, a.user, a.etype_id, c.name, c.product_id, c.registerdate "
        "FROM account a JOIN company c ON c.profile_id = a.profile_id WHERE a.mobile = ? ORDER BY a.profile_id",
        {mobile});
    for (const auto& r : rows) {
        // One sign per account and request, tied to its company and user in phone_sign, so using
        // one does not spend the others.
        const std::string sign = randomHex(16);
        call.store.run("INSERT INTO phone_sign(sign, profile_id, etype_id, mobile, expires_at) VALUES(?, ?, ?, ?, ?)",
                       {sign, r["profile_id"], r["etype_id"], mobile, now() + kSignLifetime});
        Json c = Json::object();
        c["companyName"] = r["name"];
        c["loginUserName"] = r["user"];
        c["password"] = nullptr;
        c["profileId"] = r["profile_id"];
        c["productId"] = r["product_id"];
        c["etypeId"] = r["etype_id"];
        c["registerdate"] = r["registerdate"];
        c["sign"] = sign;
        c["loginPhone"] = mobile;
        list.push_back(c);
    }
    Json data = Json::object();
    data["data"] = list;
    return Reply::ok(data);
}

// Second step of the phone login. The company and user of the token come from the stored sign; the
// body's company name only has to agree with them.
Reply loginByProfileId(Call& call)
{
    const Json body = call.bodyObject();
    const std::string sign = call.text(body, "token");
    const std::string companyName = call.text(body, "companyName");
    auto row = call.store.queryOne(
        "SELECT s.*, c.name, c.product_id FROM phone_sign s JOIN company c ON c.profile_id = s.profile_id WHERE s.sign = ?",
        {sign});
    // The missing row must be tested first, since the other conditions read from it. Unknown,
    // used, expired and mismatched signs all get the same answer.
    if (!row || (*row)["used"].get<long long>() != 0 || (*row)["expires_at"].get<long long>() < now()
        || (*row)["name"].get<std::string>() != companyName)
        return Reply::refuse(500, "登录信息已失效，请重新获取验证码");
    // Marked before the token is issued, so a sign logs in once. A refused attempt, for example
    // with another company name, does not mark it.
    call.store.run("UPDATE phone_sign SET used = 1 WHERE sign = ?", {sign});
    const std::string profileId = (*row)["profile_id"];
    Json data = Json::object();
    // The token sits under "arguments" here, whereas accountLogin puts it directly in the data as
    // "authorization".
    data["arguments"] = {{"qxr-authorization", call.tokens.issue(profileId, (*row)["etype_id"])}};
    data["productId"] = (*row)["product_id"];
    data["appLoginUrl"] = serverUrlOf(call, profileId);
    return Reply::ok(data);
}

} // namespace

// A company's own server_url wins and is handed out exactly as stored, with no "/" added. A null
// or empty one, or an unknown company, falls back to the simulator's address.
std::string serverUrlOf(Call& call, const std::string& profileId)
{
    auto c = call.store.queryOne("SELECT server_url FROM company WHERE profile_id = ?", {profileId});
    if (c && (*c)["server_url"].is_string() && !(*c)["server_url"].get<std::string>().empty())
        return (*c)["server_url"];
    // The tenant server is this simulator; the trailing "/" is how the real
    // login centre hands it out.
    return call.selfUrl + "/";
}

void addLoginCenterRoutes(Router& r)
{
    r.loginCenter("POST", "app/login", accountLogin);
    // The {mobile} part of the path reaches sendCode through pathParams, so this call needs no
    // body.
    r.loginCenter("GET", "app/sendCode/{mobile}", sendCode);
    r.loginCenter("POST", "api/getLoginUser", companiesOfPhone);
    r.loginCenter("POST", "api/loginByProfileId", loginByProfileId);
}

} // namespace backendsim
