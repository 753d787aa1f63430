// The record of payments in flight in the profile's database: a record is
// open from its request until it ends, ended records are never offered again,
// each profile sees its own, and what was written survives closing the file
// (the till's next start).
#include "LocalDbFixture.h"

#include "localdb/PaymentsInFlight.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using localdb::FlightKind;
using localdb::FlightState;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;

namespace {

// Leaves state, profile, employee and time unset: a fresh record counts as Asked, and the test
// that reads one back expects the others to be filled from the login and the clock.
PaymentInFlight scanPayment(const QString& code, const QString& outNo)
{
    PaymentInFlight r;
    r.kind = FlightKind::Bill;
    r.code = code;
    r.paywayId = QStringLiteral("PW3");
    r.wayName = QStringLiteral("聚合支付");
    r.amount = core::Decimal::parseOr0("63.50");
    r.outNo = outNo;
    r.payload = core::Json{{"bill", {{"vchcode", code.toStdString()}}}};
    return r;
}

// Gives each open record as code and state, such as "B1:unknown", so one comparison covers number,
// order and state. A failed read marks the test failed and yields an empty list.
QStringList openCodes()
{
    QStringList out;
    const auto open = PaymentsInFlight::openRecords();
    EXPECT_TRUE(open.ok()) << qPrintable(open.error().message);
    if (open.ok())
        for (const PaymentInFlight& r : open.value())
            out << r.code + QLatin1Char(':') + localdb::flightStateText(r.state);
    return out;
}

} // namespace

class PaymentsInFlightTest : public LocalDbTest {};

TEST_F(PaymentsInFlightTest, ARecordIsOpenUntilItEndsAndKeepsWhatWasWritten)
{
    const auto id = PaymentsInFlight::begin(scanPayment(QStringLiteral("B1"), QStringLiteral("B1-1")));
    ASSERT_TRUE(id.ok()) << qPrintable(id.error().message);

    // Read back after the file was closed, as at the next start.
    localdb::DatabaseHelper::instance().close();
    // The helper opens the file again on this call, so nothing held in memory can answer it.
    const auto found = PaymentsInFlight::openFor(FlightKind::Bill, QStringLiteral("B1"));
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value().has_value());
    const PaymentInFlight& r = *found.value();
    EXPECT_EQ(r.id, id.value());
    EXPECT_EQ(r.profileId, QStringLiteral("100001"));
    EXPECT_EQ(r.employeeId, QStringLiteral("200001"));
    EXPECT_EQ(r.state, FlightState::Asked);
    // The trailing zero must survive: the amount is compared as text, where 63.5 would differ.
    EXPECT_EQ(r.amount.toPlainString(), "63.50");
    EXPECT_EQ(r.outNo, QStringLiteral("B1-1"));
    EXPECT_EQ(r.wayName, QStringLiteral("聚合支付"));
    EXPECT_GT(r.askedAtMs, 0);
    EXPECT_EQ(r.payload.dump(), R"({"bill":{"vchcode":"B1"}})");

    // update() moves a record between states that are still open, so it stays in the list, now as
    // unknown. Only resolve() with an ending state takes it out.
    ASSERT_TRUE(PaymentsInFlight::update(id.value(), FlightState::Unknown).ok());
    EXPECT_EQ(openCodes(), QStringList{QStringLiteral("B1:unknown")});
    ASSERT_TRUE(PaymentsInFlight::resolve(id.value(), FlightState::Cancelled, QStringLiteral("cashier 200001: 取消"))
                    .ok());
    EXPECT_TRUE(openCodes().isEmpty());
    EXPECT_FALSE(PaymentsInFlight::openFor(FlightKind::Bill, QStringLiteral("B1")).value().has_value());

    // An ended record is neither moved nor ended again.
    EXPECT_FALSE(PaymentsInFlight::update(id.value(), FlightState::Paid).ok());
    EXPECT_FALSE(PaymentsInFlight::resolve(id.value(), FlightState::Saved, QStringLiteral("again")).ok());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    // byId() also finds ended records, which openFor() and openRecords() hide. It shows that the
    // two refused calls left state and resolution as the first ending wrote them.
    const auto ended = PaymentsInFlight::byId(db, id.value());
    ASSERT_TRUE(ended.ok() && ended.value().has_value());
    EXPECT_EQ(ended.value()->state, FlightState::Cancelled);
    EXPECT_EQ(ended.value()->resolution, QStringLiteral("cashier 200001: 取消"));
}

TEST_F(PaymentsInFlightTest, OpenRecordsAreTheProfilesOwnAndTheNewestOfACodeIsFound)
{
    ASSERT_TRUE(PaymentsInFlight::begin(scanPayment(QStringLiteral("B1"), QStringLiteral("B1-1"))).ok());
    const auto second = PaymentsInFlight::begin(scanPayment(QStringLiteral("B1"), QStringLiteral("B1-2")));
    ASSERT_TRUE(second.ok());
    // Same code as the two bills but another kind, so a lookup by code alone would return this
    // newer record for the bill.
    PaymentInFlight member = scanPayment(QStringLiteral("B1"), QStringLiteral("M-1"));
    member.kind = FlightKind::Member;
    ASSERT_TRUE(PaymentsInFlight::begin(member).ok());
    loginTo(QStringLiteral("100002"));
    ASSERT_TRUE(PaymentsInFlight::begin(scanPayment(QStringLiteral("B9"), QStringLiteral("B9-1"))).ok());
    EXPECT_EQ(openCodes(), QStringList{QStringLiteral("B9:asked")});

    loginTo(QStringLiteral("100001"));
    // Both bills and the member payment are listed: a second request for a code does not close the
    // first. The record of profile 100002 is missing.
    EXPECT_EQ(openCodes(), (QStringList{QStringLiteral("B1:asked"), QStringLiteral("B1:asked"),
                                        QStringLiteral("B1:asked")}));
    const auto bill = PaymentsInFlight::openFor(FlightKind::Bill, QStringLiteral("B1"));
    ASSERT_TRUE(bill.ok() && bill.value().has_value());
    // Of "B1-1" and "B1-2" the one begun last is returned.
    EXPECT_EQ(bill.value()->outNo, QStringLiteral("B1-2"));
    const auto pay = PaymentsInFlight::openFor(FlightKind::Member, QStringLiteral("B1"));
    ASSERT_TRUE(pay.ok() && pay.value().has_value());
    EXPECT_EQ(pay.value()->outNo, QStringLiteral("M-1"));
}

TEST_F(PaymentsInFlightTest, RefusesRecordsItCouldNotFindAgain)
{
    struct Case {
        const char* what;
        QString code;
        FlightState state;
    };
    // Without a code openFor() has nothing to look for, and a record that starts out as Saved
    // would never be listed as open.
    const Case cases[] = {
        {"no code", QString(), FlightState::Asked},
        {"born ended", QStringLiteral("B1"), FlightState::Saved},
    };
    for (const Case& c : cases) {
        PaymentInFlight r = scanPayment(c.code, QStringLiteral("X"));
        r.state = c.state;
        EXPECT_FALSE(PaymentsInFlight::begin(r).ok()) << c.what;
    }
    const auto id = PaymentsInFlight::begin(scanPayment(QStringLiteral("B1"), QStringLiteral("X")));
    ASSERT_TRUE(id.ok());
    // The two calls are kept strictly apart: update() rejects an ending state and resolve()
    // rejects an open one, so a record cannot end without passing through resolve(), which takes
    // the reason.
    EXPECT_FALSE(PaymentsInFlight::update(id.value(), FlightState::Saved).ok()) << "an end is not an update";
    EXPECT_FALSE(PaymentsInFlight::resolve(id.value(), FlightState::Unknown, QString()).ok()) << "unknown is no end";
    // A single entry, still asked, proves both that the refused changes left the record alone and
    // that the refused begins wrote none.
    EXPECT_EQ(openCodes(), QStringList{QStringLiteral("B1:asked")});
}

TEST_F(PaymentsInFlightTest, WithoutALoginNothingIsWrittenAndTheFailureIsToldNotThrown)
{
    // Saving an empty model is how the test logs out: there is no profile left whose database
    // could be opened.
    ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::loginUser, settings::LoginUserModel())));
    // Drops the connection of the earlier login, which could otherwise still serve the calls
    // below.
    localdb::DatabaseHelper::instance().close();
    const auto id = PaymentsInFlight::begin(scanPayment(QStringLiteral("B1"), QStringLiteral("X")));
    EXPECT_FALSE(id.ok());
    EXPECT_FALSE(PaymentsInFlight::openRecords().ok());
}
