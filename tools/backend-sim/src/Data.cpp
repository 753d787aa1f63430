/*
 * Sets up the simulator's database and feeds it from the demo data folder. The JSON files are
 * merged into one object, which is cached per folder, and the companies in it are written with
 * their employees, accounts, stores and links inside one transaction. The tables must exist before
 * the other functions touch the store. Optional keys are read through member, which yields null
 * for what is absent, while required ones go through at() and throw, so a faulty record ends the
 * seeding.
 */
#include "Data.h"

#include "Router.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace backendsim {

using Json = Store::Json;

void createSchema(Store& store)
{
    // IF NOT EXISTS leaves a table that is already there as it is, columns included: a column
    // added to one of these statements does not reach an existing data file.
    store.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sim_setting(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS company(
  profile_id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, product_id INTEGER NOT NULL,
  registerdate TEXT, server_url TEXT,
  version_info TEXT, system_config TEXT, permissions TEXT);
CREATE TABLE IF NOT EXISTS employee(
  profile_id TEXT NOT NULL, etype_id TEXT NOT NULL, fullname TEXT, usercode TEXT, mobile TEXT,
  PRIMARY KEY(profile_id, etype_id));
CREATE TABLE IF NOT EXISTS account(
  profile_id TEXT NOT NULL, user TEXT NOT NULL, etype_id TEXT NOT NULL,
  salt TEXT NOT NULL, password_hash TEXT NOT NULL, mobile TEXT,
  password_expired INTEGER NOT NULL DEFAULT 0, admin INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(profile_id, user));
CREATE TABLE IF NOT EXISTS store(otype_id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, info TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS employee_store(
  profile_id TEXT NOT NULL, etype_id TEXT NOT NULL, otype_id TEXT NOT NULL,
  PRIMARY KEY(profile_id, etype_id, otype_id));
CREATE TABLE IF NOT EXISTS session(
  token_id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, etype_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL, revoked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sms_code(mobile TEXT PRIMARY KEY, code TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS phone_sign(
  sign TEXT PRIMARY KEY, profile_id TEXT NOT NULL, etype_id TEXT NOT NULL, mobile TEXT NOT NULL,
  expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS login_record(
  id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT, etype_id TEXT, otype_id TEXT, cashier_id TEXT,
  login_time TEXT, client_type INTEGER, shift_changed INTEGER, logout_time TEXT);
CREATE TABLE IF NOT EXISTS error_log(
  id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT, etype_id TEXT, body TEXT, received_at TEXT);
)SQL");
}

bool isEmpty(Store& store)
{
    return store.query("SELECT profile_id FROM company LIMIT 1").empty();
}

std::string passwordHash(const std::string& salt, const std::string& password)
{
    // The salt goes in front; a stored hash only matches when the check joins the two in the same
    // order.
    const std::string input = salt + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // High half of the byte first, so 0x3f becomes "3f"; the 32 bytes of SHA-256 give 64
    // characters.
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

void putAccount(Store& store, const std::string& profileId, const std::string& user, const std::string& etypeId,
                const std::string& password, const std::string& mobile, bool admin)
{
    const std::string salt = randomHex(16);
    // The key is company and user, so a second call for the same user replaces the whole row: new
    // salt, new hash, and password_expired back to 0. An empty mobile is stored as NULL.
    store.run("INSERT OR REPLACE INTO account(profile_id, user, etype_id, salt, password_hash, mobile, password_expired, admin) "
              "VALUES(?, ?, ?, ?, ?, ?, 0, ?)",
              {profileId, user, etypeId, salt, passwordHash(salt, password), mobile.empty() ? Json(nullptr) : Json(mobile), admin});
}

// Returns a reference, either into `object` or to one shared null, so the object must outlive the
// result. Looping over the null runs zero times, which lets callers loop over an optional list
// without checking for it.
const Json& member(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

namespace {

Json readJsonFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("backend-sim: cannot read demo data " + path.string());
    // With exceptions off, broken JSON gives a discarded value. That is no object either, so the
    // check below catches it together with a file whose top level is a list.
    Json j = Json::parse(in, nullptr, false);
    if (!j.is_object())
        throw std::runtime_error("backend-sim: demo data " + path.string() + " is not a JSON object");
    return j;
}

// A column of text, or NULL for an absent or empty one.
Json textOrNull(const Json& v) { return v.is_string() && !v.get<std::string>().empty() ? v : Json(nullptr); }

} // namespace

std::string defaultDemoDataDir()
{
    // A variable that is set but empty counts as not set, and the folder fixed at build time is
    // used.
    if (const char* env = std::getenv("BACKENDSIM_DATA_DIR"); env && *env)
        return env;
    return BACKENDSIM_DATA_DIR;
}

Json loadDemoData(const std::string& dir)
{
    Json data = Json::object();
    for (const char* file : kDemoDataFiles) {
        Json part = readJsonFile(std::filesystem::path(dir) / file);
        // The values are moved out of `part`, which is dropped after each file. A key found in two
        // files is an error, so that neither file silently overrides the other.
        for (auto& [key, value] : part.items()) {
            if (data.contains(key))
                throw std::runtime_error("backend-sim: demo data key \"" + key + "\" is in more than one file");
            data[key] = std::move(value);
        }
    }
    return data;
}

std::shared_ptr<const Json> sharedDemoData(const std::string& dir)
{
    // Tests start a simulator for every case: the files are parsed once per
    // process and read again only when one of them changed.
    struct Entry {
        // Modification time and size of each file, in the order of kDemoDataFiles.
        std::vector<std::pair<std::filesystem::file_time_type, std::uintmax_t>> stamps;
        std::shared_ptr<const Json> data;
    };
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;

    // The stamps are taken before the files are parsed. If a file changes in between, the kept
    // stamps are already out of date and the next call reads the folder again.
    std::vector<std::pair<std::filesystem::file_time_type, std::uintmax_t>> stamps;
    for (const char* file : kDemoDataFiles) {
        std::error_code ec;
        const auto path = std::filesystem::path(dir) / file;
        const auto time = std::filesystem::last_write_time(path, ec);
        // The size is asked for only when the time could be read, because the second call would
        // overwrite the error in `ec`. A file that cannot be read gets an empty stamp instead of
        // ending the call here.
        const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
        stamps.emplace_back(ec ? std::filesystem::file_time_type() : time, ec ? 0 : size);
    }
    // Held during the parsing too, so callers on other threads wait for one result instead of
    // reading the same folder at once.
    std::lock_guard lock(mutex);
    auto it = cache.find(dir);
    if (it != cache.end() && it->second.stamps == stamps)
        return it->second.data;
    // When this throws, the cache keeps its former entry. Replacing an entry does not disturb
    // holders of the older data, who share its ownership.
    auto data = std::make_shared<const Json>(loadDemoData(dir));
    cache[dir] = Entry{std::move(stamps), data};
    return data;
}

namespace {

// Plain inserts without a transaction of their own; seedDemo wraps them.
void seedCompany(Store& s, const Json& c, const Json& defaults)
{
    // A company's own value, else the default of every company.
    const auto companyValue = [&](const char* key) {
        const Json& own = member(c, key);
        // An explicit null in the company's record counts as absent and takes the default as well.
        return own.is_null() ? member(defaults, key) : own;
    };
    const std::string profileId = c.at("profileId").get<std::string>();
    // The three settings are stored as JSON text. One that is missing from both the company and
    // the defaults is therefore the text "null", not an SQL NULL.
    s.run("INSERT INTO company(profile_id, name, product_id, registerdate, server_url, version_info, system_config, permissions) "
          "VALUES(?, ?, ?, ?, NULL, ?, ?, ?)",
          {profileId, c.at("name"), c.at("productId"), companyValue("registerdate"), companyValue("versionInfo").dump(),
           companyValue("systemConfig").dump(), companyValue("permissions").dump()});
    for (const Json& e : member(c, "employees"))
        s.run("INSERT INTO employee(profile_id, etype_id, fullname, usercode, mobile) VALUES(?, ?, ?, ?, ?)",
              {profileId, e.at("etypeId"), e.at("fullname"), e.at("usercode"), textOrNull(member(e, "mobile"))});
    for (const Json& a : member(c, "accounts")) {
        const Json mobile = textOrNull(member(a, "mobile"));
        putAccount(s, profileId, a.at("user").get<std::string>(), a.at("etypeId").get<std::string>(),
                   a.at("password").get<std::string>(), mobile.is_null() ? "" : mobile.get<std::string>(),
                   member(a, "admin") == true);
    }
    // The whole store record is kept as text in `info`; the goods seeding later reads the store's
    // warehouse, "ktypeId", back out of it.
    for (const Json& st : member(c, "stores"))
        s.run("INSERT INTO store(otype_id, profile_id, info) VALUES(?, ?, ?)", {st.at("otypeId"), profileId, st.dump()});
    for (const Json& link : member(c, "employeeStores"))
        s.run("INSERT INTO employee_store(profile_id, etype_id, otype_id) VALUES(?, ?, ?)",
              {profileId, link.at("etypeId"), link.at("otypeId")});
}

} // namespace

void seedDemo(Store& s, const Json& demo)
{
    // Companies go in by file order, and the goods seeding takes the one with the lowest rowid as
    // the first company. Seeding the same companies twice fails on the primary key and is rolled
    // back.
    s.exec("BEGIN");
    try {
        for (const Json& c : member(demo, "companies"))
            seedCompany(s, c, member(demo, "companyDefaults"));
    } catch (...) {
        // A faulty data file leaves no half company behind.
        s.exec("ROLLBACK");
        throw;
    }
    s.exec("COMMIT");
}

} // namespace backendsim
