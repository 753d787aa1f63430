#pragma once

#include "backendsim/Store.h"

#include <memory>
#include <string>

namespace backendsim {

// Creates the tables when missing (every table "IF NOT EXISTS", so a data
// file of an older simulator keeps its rows; new tables are added).
void createSchema(Store& store);
// True when the store holds no company yet.
bool isEmpty(Store& store);
// The files of the demo data, each a JSON object whose top-level keys are
// distinct across the files (README.md, "Demo data").
inline constexpr const char* kDemoDataFiles[] = {"companies.json", "goods.json", "promotions.json", "members.json",
                                                 "bills.json", "channel.json", "points.json"};
// Where the demo data is read from when no folder is given: the folder in
// the environment variable BACKENDSIM_DATA_DIR, else the source folder
// tools/backend-sim/data this simulator was built from.
std::string defaultDemoDataDir();
// The demo data files of a folder merged into one object (their top-level
// keys). Throws std::runtime_error naming the file that is missing or not
// JSON.
Store::Json loadDemoData(const std::string& dir);
// loadDemoData, kept for the process: a folder is parsed again only when one
// of its files changed (size or modification time).
std::shared_ptr<const Store::Json> sharedDemoData(const std::string& dir);
// The value under key of a JSON object; a null value when absent or when
// `object` is no object.
const Store::Json& member(const Store::Json& object, const char* key);
// The companies of the demo data ("companies" of companies.json): each with
// its employees, accounts, stores and the stores each employee may sell for.
void seedDemo(Store& store, const Store::Json& demo);

// The kept form of an account password: SHA-256 of salt + password, in hex.
std::string passwordHash(const std::string& salt, const std::string& password);
// Adds or replaces an account with a fresh salt.
void putAccount(Store& store, const std::string& profileId, const std::string& user, const std::string& etypeId,
                const std::string& password, const std::string& mobile, bool admin);

} // namespace backendsim
