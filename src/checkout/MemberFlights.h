#pragma once

#include "localdb/PaymentsInFlight.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace checkout {

// Finishes a member payment (paid membership, renewal, recharge) left open
// in the record of payments in flight, at the till's next start: the
// provider is asked about its trade number; a paid one has what it paid for
// posted (once, never twice), a failed one is ended, an unknown one stays
// open for the cashier. Gives the record's state afterwards.
QCoro::Task<localdb::FlightState> settleMemberFlight(QObject* context, localdb::PaymentInFlight record);

} // namespace checkout
