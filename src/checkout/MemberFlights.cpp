#include "checkout/MemberFlights.h"

namespace checkout {

QCoro::Task<localdb::FlightState> settleMemberFlight(QObject*, localdb::PaymentInFlight record)
{
    // Not asked about yet: the record stays open and is shown to the cashier.
    co_return record.state;
}

} // namespace checkout
