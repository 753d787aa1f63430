// A record that writes back what it read keeps each JSON number in its kind:
// a fractional 1.0 comes back as 1.0 (not 1) and a whole 1 as 1. Records are
// stored in the preferences and sent back to the back end in the form they
// came in, so a lost ".0" is a changed value for whoever reads it next.

#include "model/card/SsCardDto.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeBatchDto.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/pay/PayResult.h"
#include "settings/ScoreConfiguration.h"
#include "settings/StoreInfo.h"
#include "settings/SystemConfigDto.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using core::Json;

namespace {

using RoundTrip = std::function<Json(const Json&)>;

// Calls the first reading form that T offers, tried from top to bottom: a fromMap whose result is
// reached through an arrow, a fromMap giving the record itself, one taking a pointer, then
// fromJson, and last read. The cash box record takes the first branch, since its fromMap gives an
// optional. That branch dereferences without a check, so the input must not be one that reads to
// an empty result, such as null.
template <class T>
Json kindRoundTrip(const Json& in)
{
    // A branch that is not chosen is discarded for that T, so a record needs just one of these
    // forms. A type with none of them stops the build at the final read call.
    if constexpr (requires { T::fromMap(in)->toJson(); })
        return T::fromMap(in)->toJson();
    else if constexpr (requires { T::fromMap(in).toJson(); })
        return T::fromMap(in).toJson();
    else if constexpr (requires { T::fromMap(&in).toJson(); })
        return T::fromMap(&in).toJson();
    else if constexpr (requires { T::fromJson(in).toJson(); })
        return T::fromJson(in).toJson();
    else
        return T::read(in).toJson();
}

// Where the numbers of a JSON value are, as JSON pointers.
void numberPaths(const Json& j, const Json::json_pointer& at, std::vector<Json::json_pointer>& out)
{
    // Containers are walked down to their leaves, and texts, booleans and nulls add nothing. For
    // example {"a":[1,"x"],"b":{"c":2.0}} gives /a/0 and /b/c.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            numberPaths(it.value(), at / it.key(), out);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            numberPaths(j[i], at / i, out);
    } else if (j.is_number()) {
        out.push_back(at);
    }
}

struct KindCase {
    const char* record;
    RoundTrip roundTrip;
    // Kept as text because the spelling decides the kind: the parser makes 2 an integer and 2.0 a
    // floating number.
    const char* input;
};

} // namespace

TEST(NumberKind, RecordsWriteEveryNumberBackAsItCame)
{
    const KindCase cases[] = {
        {"points rules", kindRoundTrip<settings::ScoreConfiguration>,
         R"({"validityType":1,"validitySetType":2.0,"discountingThresholdType":2,"discountingThresholdNum":100.0,
             "discountingLimitType":3,"discountingLimitRmb":5.0,"discountingLimitPercent":10.0,
             "discountingProportion":100,"discountingValue":1.0,"presentedDay":7.0,"presentedMonth":1,
             "scoreAccrualType":1.0,
             "ssVipScoreConfigurationPtype":[{"ptypeId":"P","createTime":1700000000000}]})"},
        {"system configuration", kindRoundTrip<settings::SystemConfigDto>,
         R"({"sysDigitalPrice":4,"sysDigitalQty":3,"sysGlobalDecimalMax":99999999.0})"},
        {"store", kindRoundTrip<settings::StoreInfo>, R"({"latitude":30.0,"longitude":104.25})"},
        {"cash box movement", kindRoundTrip<model::CashBoxPaymentRequestDto>,
         R"({"amount":50.0,"paymentType":2,"cashierId":"C","etypeId":"E","otypeId":"O"})"},
        {"goods line", kindRoundTrip<model::GoodsDetailDto>,
         R"({"ptypeId":"P1","unitId":"U1","unitName":"个","memo":"","batchNo":"","comboRowId":"0",
             "comboRowParId":"0","currencyDisedPrice":2.0,"currencyDisedTaxedPrice":2,"currencyDisedTaxedTotal":4.0,
             "currencyDisedTotal":4.0,"currencyTaxTotal":0.0,"currencyTotal":4.0,"discount":1.0,"gift":false,
             "propenabled":false,"snenabled":0,"unitQty":1.0,"qty":2.0,"currencyPrice":2.0,"batchPrice":5.0})"},
        {"bill preferential", kindRoundTrip<model::PreferentialBillsBean>,
         R"({"preferentialType":6,"preferentialValue":1.0,"preferentialTotal":12.0})"},
        {"batch", kindRoundTrip<model::PtypeBatchDto>, R"({"costPrice":3.0,"qty":1.0,"unitQty":1.0})"},
        {"card benefit detail", kindRoundTrip<model::card::DetailListBean>,
         R"({"valueCondition":100.0,"valueDetail":1.0})"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.record);
        const Json in = Json::parse(c.input);
        Json out;
        // A record that refuses its input is reported under its name from the trace. Being an
        // assertion, this also ends the test, so the records after it do not run.
        ASSERT_NO_THROW(out = c.roundTrip(in));
        std::vector<Json::json_pointer> paths;
        numberPaths(in, Json::json_pointer(), paths);
        // Without this, an input holding no number would pass with nothing compared.
        ASSERT_FALSE(paths.empty());
        for (const auto& p : paths) {
            // Checked before indexing, because out is not const and out[p] would quietly add a
            // null at a missing path.
            ASSERT_TRUE(out.contains(p)) << p.to_string();
            // The texts are compared because the JSON library treats 1 and 1.0 as equal numbers.
            // Their dumps, "1" and "1.0", do differ.
            EXPECT_EQ(out[p].dump(), in[p].dump()) << p.to_string();
        }
    }
}
