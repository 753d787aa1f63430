#pragma once

#include "core/Json.h"

#include <QStringList>
#include <QCoro/QCoroTask>

namespace settings {

// What an offline sale reads of the preferences beyond the login user, as
// one record to keep elsewhere (the local database keeps it beside the
// offline login copy) and to put back when the preference file is lost with
// its backup: the logged-in user's store (with its ways of payment), cash
// register, rights, system configuration and local goods configuration.
class SellingValues {
public:
    // Each value as stored (its JSON object; null when none is stored, or
    // when its text cannot be read), with the login's ids:
    // {"profileId", "employeeId", "values": {key name: object}}. No secret
    // is among them. Throws nothing.
    static core::Json current();
    // Puts back the values of such a record that the preferences do not hold
    // for the logged-in user (nothing stored, or a text that cannot be
    // read); a value stored is the newer one and stays. A record of another
    // profile or employee puts nothing back, nor does a value its record
    // cannot read. Gives the key names put back.
    static QCoro::Task<QStringList> putBack(core::Json kept);
    // What a sale cannot do without and the preferences do not hold for the
    // logged-in user (key names): the store and the cash register, each with
    // its id, and the rights. Their fallbacks would open a home that names
    // no register and refuses every bill for want of a right. Empty when a
    // sale has them all. Throws nothing.
    static QStringList missingForSale();
};

} // namespace settings
