#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace backendsim {

// The simulator's data: one SQLite database. Every statement binds its
// parameters; values come and go as JSON (text, integer, real, null; a
// boolean binds as 0 or 1).
class Store {
public:
    using Json = nlohmann::ordered_json;

    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs one or more statements without parameters. Throws on error.
    void exec(const std::string& sql);
    // Rows as JSON objects (column name → value), in result order.
    Json query(const std::string& sql, const std::vector<Json>& params = {});
    std::optional<Json> queryOne(const std::string& sql, const std::vector<Json>& params = {});
    // The first column of every result row as text, joined by the separator
    // (large pages of stored JSON texts, without parsing them).
    std::string queryJoined(const std::string& sql, const std::vector<Json>& params, char separator);
    // Runs one statement; returns the number of changed rows.
    long long run(const std::string& sql, const std::vector<Json>& params = {});
    long long lastInsertId() const;

    // A kept setting of the simulator (table "sim_setting").
    std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

private:
    sqlite3* db_ = nullptr;
};

} // namespace backendsim
