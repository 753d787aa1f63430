/*
 * Runs SQL on one SQLite connection, owned from construction to destruction, and carries values in
 * and out as JSON. Calls with parameters prepare a statement, bind the parameters and step it to
 * the end; setting reads through queryOne, which builds on query, and setSetting writes through
 * run. SQL that fails throws std::runtime_error with SQLite's message. Nothing is locked here: the
 * simulator holds its dataMutex around handlers and withStore.
 */
#include "backendsim/Store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace backendsim {

namespace {

// Finalizes the statement on every way out of a call, the throws of fail and bind included.
// Finalizing a null handle does nothing, so a failed prepare is covered too.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

[[noreturn]] void fail(sqlite3* db, const std::string& what)
{
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void bind(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Store::Json>& params)
{
    for (size_t i = 0; i < params.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const auto& v = params[i];
        int rc = SQLITE_OK;
        // Integers are tested before numbers in general, since is_number is true for both: 3 is
        // bound as an integer, 3.5 as a double.
        if (v.is_null())
            rc = sqlite3_bind_null(stmt, at);
        else if (v.is_boolean())
            rc = sqlite3_bind_int64(stmt, at, v.get<bool>() ? 1 : 0);
        else if (v.is_number_integer())
            rc = sqlite3_bind_int64(stmt, at, v.get<long long>());
        else if (v.is_number())
            rc = sqlite3_bind_double(stmt, at, v.get<double>());
        else if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            rc = sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else {
            // Arrays and objects are stored as their JSON text. The string dies with this block,
            // so SQLITE_TRANSIENT is needed to make SQLite take its own copy.
            const std::string s = v.dump();
            rc = sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(db, "bind");
    }
}

} // namespace

Store::Store(const std::string& path)
{
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and must be closed.
        // The text is copied first; the destructor does not run when the constructor throws.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + msg);
    }
    exec("PRAGMA foreign_keys = ON;");
}

Store::~Store() { sqlite3_close(db_); }

void Store::exec(const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error("sql: " + msg);
    }
}

Store::Json Store::query(const std::string& sql, const std::vector<Json>& params)
{
    Statement s;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    bind(db_, s.stmt, params);
    Json rows = Json::array();
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db_, "step");
        Json row = Json::object();
        const int n = sqlite3_column_count(s.stmt);
        for (int c = 0; c < n; ++c) {
            const char* name = sqlite3_column_name(s.stmt, c);
            switch (sqlite3_column_type(s.stmt, c)) {
            case SQLITE_INTEGER:
                row[name] = static_cast<long long>(sqlite3_column_int64(s.stmt, c));
                break;
            case SQLITE_FLOAT:
                row[name] = sqlite3_column_double(s.stmt, c);
                break;
            case SQLITE_NULL:
                row[name] = nullptr;
                break;
            default: {
                // Text and blobs both come here. The length is asked for after the text, as the
                // conversion may change it, and it keeps zero bytes inside the value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
                row[name] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s.stmt, c)));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Joins the first column of the rows and ignores other columns. NULL adds an empty piece: a, NULL,
// b with a comma gives a,,b. No row gives an empty string.
std::string Store::queryJoined(const std::string& sql, const std::vector<Json>& params, char separator)
{
    Statement s;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    bind(db_, s.stmt, params);
    std::string out;
    for (bool first = true;; first = false) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(db_, "step");
        if (!first)
            out += separator;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
        out.append(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s.stmt, 0)));
    }
    return out;
}

std::optional<Store::Json> Store::queryOne(const std::string& sql, const std::vector<Json>& params)
{
    Json rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

long long Store::run(const std::string& sql, const std::vector<Json>& params)
{
    Statement s;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    bind(db_, s.stmt, params);
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(db_, "step");
    // The count belongs to the connection's latest INSERT, UPDATE or DELETE; another kind of
    // statement leaves the earlier count standing.
    return sqlite3_changes(db_);
}

long long Store::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

std::optional<std::string> Store::setting(const std::string& key)
{
    auto row = queryOne("SELECT value FROM sim_setting WHERE key = ?", {key});
    if (!row || !(*row)["value"].is_string())
        return std::nullopt;
    return (*row)["value"].get<std::string>();
}

// The upsert needs a unique key column in sim_setting; a second call with the same key replaces
// the value.
void Store::setSetting(const std::string& key, const std::string& value)
{
    run("INSERT INTO sim_setting(key, value) VALUES(?, ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {key, value});
}

} // namespace backendsim
