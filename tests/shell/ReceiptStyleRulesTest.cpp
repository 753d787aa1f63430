/*
 * Checks the rules behind the receipt style editor without any widget. The rules object holds a
 * working map of switches for one bill kind, presents it as cards and rows, and compares it with
 * the stored map to tell whether there are unsaved changes. Changing the kind loads the map from
 * storage, and save() writes it back under that kind. The fixture tests use the preference storage
 * of profile 100 at store 55, while the last test hands in its own read and write functions.
 */
#include "StoreFixture.h"

#include "devices/receipt/ReceiptStyleRules.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <set>
#include <string>

using core::Json;
using devices::ReceiptStyleRules;
using Rules = devices::ReceiptStyleRules;

namespace {

using Keys = std::set<std::string>;

class ReceiptStyleRulesTest : public ProfileAtStoreTest {
protected:
    // The template of a store is one object with the bill kinds as keys. When nothing has been
    // saved yet, an empty value is returned.
    static Json stored() { return settings::SpCustomUtil::getObject("100_55_print_config").value_or(Json()); }

    // The rows of the field column by kind.
    static Keys rowsOf(const Rules& rules, Rules::RowKind kind, bool checkedOnly = false)
    {
        // Being a set, the result says which keys are present but nothing about their order on the
        // page.
        Keys out;
        for (const auto& card : rules.cards())
            for (const auto& row : card.rows)
                if (row.kind == kind && (!checkedOnly || row.checked))
                    out.insert(std::string(row.key));
        return out;
    }
    // The cards are kept in a static so that the returned pointer outlives the call. The next call
    // replaces them, so finish with one row before asking for another. Null means that the column
    // has no such row.
    static const Rules::Row* row(const Rules& rules, std::string_view key)
    {
        static std::vector<Rules::Card> cards;
        cards = rules.cards();
        for (const auto& card : cards)
            for (const auto& r : card.rows)
                if (r.key == key)
                    return &r;
        return nullptr;
    }
};

} // namespace

TEST_F(ReceiptStyleRulesTest, OpensOnTheSaleBillWithItsDefaultTicks)
{
    const Rules rules;
    EXPECT_EQ(rules.selectIndex(), 0);
    EXPECT_EQ(rules.title(), QStringLiteral("销售出库单"));
    EXPECT_EQ(rules.billType(), QStringLiteral("SaleBill"));
    EXPECT_FALSE(rules.paper80mm());
    ASSERT_FALSE(rules.cards().empty());
    EXPECT_EQ(rules.cards().front().key, "shopName");
    EXPECT_EQ(rowsOf(rules, Rules::RowKind::Fixed), Keys{"shopName"});
    EXPECT_EQ(rowsOf(rules, Rules::RowKind::Switch, true), (Keys{"bill_date", "print_count"}));
    EXPECT_TRUE(rowsOf(rules, Rules::RowKind::Radio).empty());
    // The sub-keys have no card of their own; the QR switch sits in the bill
    // number's card with its label indented by eight blanks.
    for (const auto& card : rules.cards())
        EXPECT_TRUE(card.key != "bill_number_qrcode" && card.key != "pTypUserCode" && card.key != "pTypeSkuCode");
    const Rules::Row* qr = row(rules, "bill_number_qrcode");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->label, QStringLiteral("        打印为二维码"));
    EXPECT_EQ(row(rules, "shopName")->label, QStringLiteral("店铺名称"));
    // Nothing was written by opening.
    EXPECT_FALSE(settings::SpCustomUtil::contains("100_55_print_config"));
}

TEST_F(ReceiptStyleRulesTest, ThePaperWidthComesFromTheTillSettingsAndIsNeverStored)
{
    settings::SettingDto s;
    // 0 selects the 80 mm paper, while the untouched settings in the test above gave the narrow
    // one.
    s.printPaperWidth = 0;
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(s)));
    Rules rules;
    EXPECT_TRUE(rules.paper80mm());
    // The choice lasts for this object only: it does not count as an unsaved change, and a new
    // object reads the till setting again.
    rules.setPaper80mm(false);
    EXPECT_FALSE(rules.checkUnSaveTips());
    EXPECT_TRUE(Rules().paper80mm());
}

TEST_F(ReceiptStyleRulesTest, FixedKeysAndCardsPerKind)
{
    struct Case {
        int index;
        const char* billType;
        Keys fixed;
        bool hasBillNumber;
        bool hasGoodsCode;
    } cases[] = {
        {0, "SaleBill", {"shopName"}, true, true},
        {1, "SaleBackBill", {"shopName"}, true, true},
        {2, "GoodsTrans", {"shopName", "pfullname", "QTY"}, true, false},
        {3, "TransferOrder", {"shopName", "pfullname", "QTY"}, true, false},
        {4, "ChannelBill", {"shopName"}, false, false},
    };
    // One object goes through the kinds in turn, so each step also shows that changeBill()
    // replaces the rows of the kind before.
    Rules rules;
    for (const Case& c : cases) {
        rules.changeBill(c.index);
        EXPECT_EQ(rules.billType(), QString::fromLatin1(c.billType));
        EXPECT_EQ(rowsOf(rules, Rules::RowKind::Fixed), c.fixed) << c.billType;
        for (const std::string& key : c.fixed) {
            // A fixed key must ignore the toggle in the map as well as in its row, or the unsaved
            // check below would report a change.
            rules.toggle(key);
            EXPECT_TRUE(rules.on(key)) << c.billType << " " << key;
        }
        EXPECT_EQ(row(rules, "billNumber") != nullptr, c.hasBillNumber) << c.billType;
        EXPECT_EQ(row(rules, "pTypeCode") != nullptr, c.hasGoodsCode) << c.billType;
        EXPECT_FALSE(rules.checkUnSaveTips()) << c.billType;
    }
    // The kinds end at index 4, so 5 is ignored and the last choice stays.
    rules.changeBill(5);
    EXPECT_EQ(rules.selectIndex(), 4);
}

TEST_F(ReceiptStyleRulesTest, AnyDifferenceFromTheStoredSwitchesIsAnUnsavedChange)
{
    Rules rules;
    EXPECT_FALSE(rules.checkUnSaveTips());
    // On and off again: the key is now present with false, which the stored
    // template (lacking the key) does not hold.
    rules.toggle("cashierName");
    rules.toggle("cashierName");
    EXPECT_EQ(rules.printFieldMap().at("cashierName"), Json(false));
    EXPECT_TRUE(rules.checkUnSaveTips());
    // Reloading the same kind drops the edit.
    rules.changeBill(0);
    EXPECT_FALSE(rules.printFieldMap().contains("cashierName"));
    EXPECT_FALSE(rules.checkUnSaveTips());
    // A save stores every key, so there is no difference until the next edit.
    rules.toggle("memo");
    ASSERT_TRUE(testsupport::waitFor(rules.save()));
    EXPECT_FALSE(rules.checkUnSaveTips());
    rules.toggle("memo");
    EXPECT_TRUE(rules.checkUnSaveTips());
    // Switching a default key off differs from the stored true.
    rules.changeBill(0);
    // The reload dropped the last toggle, which had switched memo off, and brought back the saved
    // true.
    EXPECT_TRUE(rules.on("memo"));
    rules.toggle("bill_date");
    EXPECT_TRUE(rules.checkUnSaveTips());
}

TEST_F(ReceiptStyleRulesTest, TheCodeRadiosAreAChoiceOfOneWhileTheGoodsCodeIsOn)
{
    Rules rules;
    rules.chooseCode("pTypeSkuCode"); // off: no choice to make
    EXPECT_FALSE(rules.printFieldMap().contains("pTypeSkuCode"));

    rules.toggle("pTypeCode");
    EXPECT_EQ(rowsOf(rules, Rules::RowKind::Radio), (Keys{"pTypUserCode", "pTypeSkuCode"}));
    // Neither stored: the user code shows chosen, nothing is written to the map.
    EXPECT_EQ(rowsOf(rules, Rules::RowKind::Radio, true), Keys{"pTypUserCode"});
    EXPECT_FALSE(rules.printFieldMap().contains("pTypUserCode"));
    EXPECT_EQ(row(rules, "pTypeSkuCode")->label, QStringLiteral("   SKU条码 "));

    rules.chooseCode("pTypeSkuCode");
    // A choice writes both keys, the chosen one as true and the other as false, so two codes are
    // not on together.
    EXPECT_EQ(rules.printFieldMap().at("pTypeSkuCode"), Json(true));
    EXPECT_EQ(rules.printFieldMap().at("pTypUserCode"), Json(false));
    EXPECT_EQ(rowsOf(rules, Rules::RowKind::Radio, true), Keys{"pTypeSkuCode"});
    rules.chooseCode("billNumber"); // not a code: ignored
    EXPECT_FALSE(rules.on("billNumber"));

    // Off hides the radios and keeps both values; on again shows the choice.
    rules.toggle("pTypeCode");
    EXPECT_TRUE(rowsOf(rules, Rules::RowKind::Radio).empty());
    EXPECT_TRUE(rules.on("pTypeSkuCode"));
    rules.toggle("pTypeCode");
    EXPECT_EQ(rowsOf(rules, Rules::RowKind::Radio, true), Keys{"pTypeSkuCode"});
}

TEST_F(ReceiptStyleRulesTest, TheQrSwitchStaysSwitchableWhileTheBillNumberIsOff)
{
    Rules rules;
    ASSERT_FALSE(rules.on("billNumber"));
    rules.toggle("bill_number_qrcode");
    // The tick shows the key's own value even under a parent that is off. On paper the QR code
    // needs both, but the rules keep the two values apart.
    EXPECT_TRUE(row(rules, "bill_number_qrcode")->checked);
    EXPECT_EQ(row(rules, "bill_number_qrcode")->kind, Rules::RowKind::Switch);
    // Switching the parent off leaves its sub-key as it is.
    rules.toggle("billNumber");
    rules.toggle("billNumber");
    EXPECT_TRUE(rules.on("bill_number_qrcode"));
}

TEST_F(ReceiptStyleRulesTest, SaveReplacesOnlyTheChosenKindOfThisStore)
{
    // Each kind gets an entry beforehand, so a save that lost or changed another kind would show
    // in the comparison of the whole object.
    Json all = Json::object();
    for (const auto& kind : devices::receiptStyleKinds())
        all[std::string(kind.billType)] = Json{{"shopName", true}, {"memo", true}};
    ASSERT_TRUE(testsupport::waitFor(settings::SpCustomUtil::putObject("100_55_print_config", all)));

    Rules rules;
    rules.changeBill(1);
    rules.toggle("summary");
    ASSERT_TRUE(testsupport::waitFor(rules.save()));

    Json expected = all;
    // The saved map also carries shopName and memo, which were loaded and not edited, so the kind
    // is replaced as a whole without losing them.
    expected["SaleBackBill"] = rules.printFieldMap();
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(stored()["SaleBackBill"]["summary"], Json(true));
    // Another store of the profile has its own template.
    atStore("56");
    // A new object loads its map for store 56, where memo has its default, off.
    EXPECT_FALSE(Rules().on("memo"));
}

TEST_F(ReceiptStyleRulesTest, AFailedWriteIsReported)
{
    Rules rules;
    rules.toggle("memo");
    // The hook refuses the file replacement, and the result of save() is how the caller learns of
    // it.
    settings::SpCustomUtil::setReplaceHookForTesting([](const QString&) { return false; });
    EXPECT_FALSE(testsupport::waitFor(rules.save()));
}

TEST(ReceiptStyleRulesStore, TheWriteGetsTheKindAndItsWholeMap)
{
    QString writtenKind;
    Json writtenMap;
    Rules::Store store;
    // Gives the same single switch whatever kind is asked for, so the expected map is this one
    // plus the toggled key.
    store.read = [](const QString&) { return devices::PrintFieldMap(Json{{"shopName", true}}); };
    // Taking the arguments by value gives the coroutine its own copies, which do not depend on the
    // rules object staying alive.
    store.write = [&](QString kind, Json fields) -> QCoro::Task<bool> {
        writtenKind = kind;
        writtenMap = fields;
        co_return true;
    };
    auto rules = std::make_unique<Rules>(true, store);
    rules->changeBill(3);
    rules->toggle("BARCODE");
    // The task is held outside the rules because it is awaited after they are destroyed. For that
    // to work, save() must not need its object once the write is under way.
    QCoro::Task<bool> saving = rules->save();
    rules.reset(); // the editor may close before the write ends
    EXPECT_TRUE(testsupport::waitFor(std::move(saving)));
    EXPECT_EQ(writtenKind, QStringLiteral("TransferOrder"));
    // The write receives the loaded switch along with the toggled one, not just the difference.
    EXPECT_EQ(writtenMap, (Json{{"shopName", true}, {"BARCODE", true}}));
}
