/*
 * Checks how the print switches of a bill kind come about and what the map that holds them
 * answers. A stored template goes through mergePrintFields, which adds the switches that are on by
 * default for the kind, and the tests read the resulting PrintFieldMap back as the set of keys
 * that are on. The store tests go one step further: they save a template through SpTool and let
 * getPrintConfig read and merge it for the current store. There the order counts, because atStore
 * changes which template the next read finds.
 */
#include "StoreFixture.h"

#include "devices/receipt/PrintFields.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <set>
#include <string>

using core::Json;
using devices::getPrintConfig;
using devices::mergePrintFields;

namespace {

// Walks the raw JSON for the key names but lets on() decide, so a key stored as false or as
// something other than a flag is left out of the set.
std::set<std::string> onKeys(const devices::PrintFieldMap& m)
{
    std::set<std::string> out;
    for (auto it = m.json().begin(); it != m.json().end(); ++it)
        if (m.on(it.key()))
            out.insert(it.key());
    return out;
}

class PrintConfigStore : public ProfileAtStoreTest {};

} // namespace

TEST(PrintFieldMerge, NothingStoredSwitchesOnOnlyTheFixedAndDefaultKeysOfTheKind)
{
    using Set = std::set<std::string>;
    struct Case {
        const char* kind;
        Set on;
    };
    // Both transfer kinds share one set, so a default changed for one of them alone fails here.
    const Set transfer{"shopName",         "kfullname",      "kfullname2", "etypeName", "TENDER_BILL_DATE",
                       "pfullname",        "TENDER_PRINT_DATE", "TENDER_SUM_QTY", "QTY"};
    const Case cases[] = {
        {"SaleBill", {"shopName", "bill_date", "print_count"}},
        {"SaleBackBill", {"shopName", "bill_date", "print_count"}},
        {"GoodsTrans", transfer},
        {"TransferOrder", transfer},
        {"ChannelBill", {"shopName"}},
        {"SaleChangeBill", {}},
        {"", {}},
    };
    // The kind is added to the message because a failing set alone does not tell which row it came
    // from.
    for (const Case& c : cases)
        EXPECT_EQ(onKeys(mergePrintFields(c.kind, Json::object())), c.on) << c.kind;
}

TEST(PrintFieldMerge, StoredSwitchesWinAndOnlyMissingKeysAreFilled)
{
    const Json stored = Json::parse(R"({"bill_date": false, "shopName": false, "memo": true, "logo": true,
                                        "print_count": "yes"})");
    // bill_date is on by default for this kind, yet the stored false stays. print_count is also on
    // by default, but the key is present with "yes", so no default replaces it and it counts as
    // off. That leaves memo and logo.
    const auto merged = mergePrintFields("SaleBill", stored);
    EXPECT_EQ(onKeys(merged), (std::set<std::string>{"memo", "logo"}));
    // A value that is no flag is kept as stored and counts as off.
    EXPECT_EQ(merged.json()["print_count"], "yes");

    // A kind without a default list reads exactly as stored.
    EXPECT_EQ(mergePrintFields("SaleChangeBill", stored).json(), stored);
    // Anything but an object is an empty map.
    EXPECT_EQ(mergePrintFields("ChannelBill", Json::array()).json(), Json::parse(R"({"shopName": true})"));
}

TEST(PrintFieldMerge, DefaultListsAndLabels)
{
    EXPECT_EQ(devices::defaultPrintFields("SaleBill").size(), 28u);
    EXPECT_EQ(devices::defaultPrintFields("SaleBackBill").size(), 26u);
    EXPECT_EQ(devices::defaultPrintFields("GoodsTrans").size(), 17u);
    EXPECT_EQ(devices::defaultPrintFields("ChannelBill").size(), 14u);
    EXPECT_EQ(devices::defaultPrintFields("SaleBill").front(), "shopName");
    EXPECT_EQ(devices::defaultPrintFields("SaleBill").back(), "InvoiceCode");

    // Every key of every list has a label for the editor.
    for (const char* kind : {"SaleBill", "SaleBackBill", "GoodsTrans", "ChannelBill"})
        for (std::string_view key : devices::defaultPrintFields(kind))
            EXPECT_FALSE(devices::printFieldLabel(key).isEmpty()) << kind << " " << key;
    // The leading spaces belong to the label and must survive an edit of the text.
    EXPECT_EQ(devices::printFieldLabel("bill_number_qrcode"), QStringLiteral("    打印为二维码"));
    EXPECT_EQ(devices::printFieldLabel("print_count"), QStringLiteral("打印张数"));
    EXPECT_EQ(devices::printFieldLabel("freightee"), QStringLiteral("物流费用"));
    // An unknown key gives an empty label, which is what lets the loop above notice a listed key
    // that has no label.
    EXPECT_EQ(devices::printFieldLabel("nothing"), QString());
}

TEST_F(PrintConfigStore, ReadsTheStoresTemplateAndNeverWritesBack)
{
    testsupport::waitFor(settings::SpTool::savePrintField("SaleBill", Json::parse(R"({"memo": true, "bill_date": false})")));
    EXPECT_EQ(onKeys(getPrintConfig("SaleBill")), (std::set<std::string>{"memo", "shopName", "print_count"}));
    // The merge did not reach the store.
    EXPECT_EQ(settings::SpTool::getPrintField("SaleBill"), Json::parse(R"({"memo": true, "bill_date": false})"));

    // Another store of the company has no template: the default switches.
    atStore("56");
    // The template saved above belongs to the store that was current then, so bill_date is on
    // again here and memo is gone.
    EXPECT_EQ(onKeys(getPrintConfig("SaleBill")), (std::set<std::string>{"shopName", "bill_date", "print_count"}));
}

TEST(PrintFieldMap, OnlyATrueFlagIsOnAndKeepOnlyFilters)
{
    // The number 1 is in the map to show that on() wants a JSON true and does not convert other
    // values.
    devices::PrintFieldMap m(Json::parse(R"({"a": true, "b": false, "c": 1, "d": true})"));
    EXPECT_TRUE(m.on("a"));
    EXPECT_FALSE(m.on("b"));
    EXPECT_FALSE(m.on("c"));
    EXPECT_FALSE(m.on("missing"));
    EXPECT_TRUE(m.anyOn({"missing", "d"}));

    const std::string_view keep[] = {"a", "b"};
    // The filter goes by key name and not by state: b stays although it is off, while d goes
    // although it is on.
    m.keepOnly(keep);
    EXPECT_EQ(m.json(), Json::parse(R"({"a": true, "b": false})"));
    EXPECT_EQ(devices::PrintFieldMap(Json("text")).json(), Json::object());
}
