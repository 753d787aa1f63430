#pragma once

#include "backendsim/Store.h"

#include <string>

namespace backendsim {

// Creates the tables when missing (every table "IF NOT EXISTS", so a data
// file of an older simulator keeps its rows; new tables are added).
void createSchema(Store& store);
// True when the store holds no company yet.
bool isEmpty(Store& store);
// The demo company, its stores, registers, payment ways and employees, the
// two cashier accounts and a phone login with two companies (README.md).
void seedDemo(Store& store);

// The kept form of an account password: SHA-256 of salt + password, in hex.
std::string passwordHash(const std::string& salt, const std::string& password);
// Adds or replaces an account with a fresh salt.
void putAccount(Store& store, const std::string& profileId, const std::string& user, const std::string& etypeId,
                const std::string& password, const std::string& mobile, bool admin);

} // namespace backendsim
