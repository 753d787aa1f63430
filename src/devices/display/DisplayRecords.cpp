/*
 * Turns the customer display's records into JSON and back, so both ends of a message share the
 * same key names. Reading goes key by key through the lenient readers, and a value they cannot
 * give is replaced by a default on the spot. Writing puts out each key, also when the field still
 * holds its default. A new field therefore needs its key in the reader and in the writer of its
 * struct.
 */
#include "devices/display/DisplayRecords.h"

namespace devices::display {
namespace {

QString textOr(const core::Json& map, std::string_view key, const QString& fallback)
{
    return core::lenient::string(map, key).value_or(fallback);
}

} // namespace

core::Json objectOrEmpty(const core::Json& value)
{
    return value.is_object() ? value : core::Json::object();
}

// The items are copied, so the result may outlive `value`. A missing key or one that holds no
// array gives an empty vector, and [{"name":"a"}, 5, null] gives one record.
std::vector<core::Json> objectsOf(const core::Json& value, std::string_view key)
{
    std::vector<core::Json> out;
    const core::Json* list = core::find(value, key);
    if (!list || !list->is_array())
        return out;
    for (const auto& item : *list) {
        if (item.is_object())
            out.push_back(item);
    }
    return out;
}

// The defaults repeat the member initialisers in the header, so that an empty object reads as a
// row equal to GoodsItemBean{}. Change both places together.
GoodsItemBean GoodsItemBean::fromJson(const core::Json& map)
{
    GoodsItemBean b;
    b.index = core::lenient::integer(map, "index").value_or(0);
    b.name = textOr(map, "name", QString());
    b.unit = textOr(map, "unit", QString());
    b.price = textOr(map, "price", QStringLiteral("0"));
    b.currentPrice = textOr(map, "currentPrice", QStringLiteral("0"));
    b.count = textOr(map, "count", QStringLiteral("0"));
    b.discount = textOr(map, "discount", QStringLiteral("0"));
    b.total = textOr(map, "total", QStringLiteral("0"));
    b.isCombo = core::lenient::boolean(map, "isCombo").value_or(false);
    return b;
}

core::Json GoodsItemBean::toJson() const
{
    core::Json j = core::Json::object();
    j["index"] = index;
    j["name"] = core::sstr(name);
    j["unit"] = core::sstr(unit);
    j["price"] = core::sstr(price);
    j["currentPrice"] = core::sstr(currentPrice);
    j["count"] = core::sstr(count);
    j["discount"] = core::sstr(discount);
    j["total"] = core::sstr(total);
    j["isCombo"] = isCombo;
    return j;
}

ScoreExchangeForWindows ScoreExchangeForWindows::fromMap(const core::Json& map)
{
    ScoreExchangeForWindows s;
    s.name = textOr(map, "name", QString());
    s.score = textOr(map, "score", QStringLiteral("0"));
    s.count = core::lenient::integer(map, "count").value_or(0);
    s.picUrl = textOr(map, "picUrl", QString());
    // Unlike count, which falls back to 0, these two stay nullopt when they cannot be read, so
    // that an absent value can be told from a real 0.
    s.ptypeGroup = core::lenient::integer(map, "ptypeGroup");
    s.valueType = core::lenient::integer(map, "valueType");
    return s;
}

core::Json ScoreExchangeForWindows::toJson() const
{
    core::Json j = core::Json::object();
    j["name"] = core::sstr(name);
    j["score"] = core::sstr(score);
    j["count"] = count;
    j["picUrl"] = core::sstr(picUrl);
    j["ptypeGroup"] = core::jsonOf(ptypeGroup);
    j["valueType"] = core::jsonOf(valueType);
    return j;
}

RechargeStrategyForWindows RechargeStrategyForWindows::fromMap(const core::Json& map)
{
    RechargeStrategyForWindows r;
    r.selected = core::lenient::boolean(map, "selected").value_or(false);
    r.chargeTotal = textOr(map, "chargeTotal", QString());
    r.chargeMessage = textOr(map, "chargeMessage", QString());
    return r;
}

core::Json RechargeStrategyForWindows::toJson() const
{
    core::Json j = core::Json::object();
    j["selected"] = selected;
    j["chargeTotal"] = core::sstr(chargeTotal);
    j["chargeMessage"] = core::sstr(chargeMessage);
    return j;
}

} // namespace devices::display
