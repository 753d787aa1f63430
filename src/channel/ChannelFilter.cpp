/*
 * Turns the back end's filter choices into records and then into the selectable items of the
 * filter, and sets up the page's starting filter state. Field tables drive both reading and
 * writing of each record. Reading is lenient inside a record but strict about the lists: a list or
 * element of the wrong kind fails the entity. The entity reader registers the records with the
 * converter first, because its lists are converted through it.
 */
#include "channel/ChannelFilter.h"

#include "core/Fields.h"

#include <mutex>

namespace channel {

using core::Json;
namespace f = core::fields;
using model::converted;

namespace {

// The key skips the conversion the other two fields go through, so its JSON kind survives and
// platformChoices can tell a null key from a present one.
const auto& eshopTypeChoiceFields()
{
    using R = BillChannelFilterEshopType;
    static const auto table = f::table(converted("code", &R::code), f::field("key", &R::key),
                                       converted("description", &R::description));
    return table;
}

const auto& deliveryChoiceFields()
{
    using R = BillChannelFilterSelfDeliveryMode;
    static const auto table = f::table(converted("code", &R::code), converted("key", &R::key),
                                       converted("description", &R::description));
    return table;
}

const auto& eshopChoiceFields()
{
    using R = BillChannelFilterEshops;
    static const auto table = f::table(converted("id", &R::id), f::field("profileId", &R::profileId),
                                       converted("fullname", &R::fullname), converted("eshopType", &R::eshopType),
                                       converted("platformName", &R::platformName), converted("enable", &R::enable),
                                       converted("ocategory", &R::ocategory), converted("storeType", &R::storeType));
    return table;
}

const auto& countFields()
{
    using R = BillChannelCountEntity;
    // The text "waiteCount" is the JSON key for reading and writing; respelling it would leave
    // that count at 0 for data using the present key.
    static const auto table = f::table(converted("doneCount", &R::doneCount), converted("waiteCount", &R::waiteCount));
    return table;
}

// A generated reader: anything but an object gives the defaults.
template <class R, class Table>
R readChoice(const Table& table, const Json& map)
{
    R r;
    if (map.is_object())
        f::read(table, map, r);
    return r;
}

// The list under key, each element converted to its record; a missing or
// null list is empty, anything else that does not convert fails the entity.
template <class T>
std::vector<T> choiceList(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    core::strict::asArray(*it, key);
    std::vector<T> out;
    out.reserve(it->size());
    for (const Json& item : *it) {
        auto converted = model::convertValue<T>(item);
        // One bad element gives up the whole list: with three shops of which the second is null,
        // this throws and the first is not returned.
        if (!converted)
            core::strict::typeError(key, model::JsonConvertName<T>::value, item);
        out.push_back(std::move(*converted));
    }
    return out;
}

template <class T>
Json choiceListJson(const std::vector<T>& list)
{
    // Starting from an array makes an empty list write as [] rather than null.
    Json out = Json::array();
    for (const T& item : list)
        out.push_back(item.toJson());
    return out;
}

// Letter case counts in Qt's form: MM is the month, mm the minutes, HH the 24-hour clock.
const QString kChannelTimeForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

BillChannelFilterEshopType BillChannelFilterEshopType::fromJson(const Json& map)
{
    return readChoice<BillChannelFilterEshopType>(eshopTypeChoiceFields(), map);
}
Json BillChannelFilterEshopType::toJson() const { return f::write(eshopTypeChoiceFields(), *this); }

BillChannelFilterSelfDeliveryMode BillChannelFilterSelfDeliveryMode::fromJson(const Json& map)
{
    return readChoice<BillChannelFilterSelfDeliveryMode>(deliveryChoiceFields(), map);
}
Json BillChannelFilterSelfDeliveryMode::toJson() const { return f::write(deliveryChoiceFields(), *this); }

BillChannelFilterEshops BillChannelFilterEshops::fromJson(const Json& map)
{
    return readChoice<BillChannelFilterEshops>(eshopChoiceFields(), map);
}
Json BillChannelFilterEshops::toJson() const { return f::write(eshopChoiceFields(), *this); }

BillChannelCountEntity BillChannelCountEntity::fromJson(const Json& map)
{
    return readChoice<BillChannelCountEntity>(countFields(), map);
}
Json BillChannelCountEntity::toJson() const { return f::write(countFields(), *this); }

BillChannelFilterEntity BillChannelFilterEntity::fromJson(const Json& map)
{
    // Has to run before choiceList, whose convertValue calls look for these records in the
    // converter.
    registerJsonConvertRecords();
    BillChannelFilterEntity e;
    // Anything but an object gives an entity with three empty lists instead of an error.
    if (!map.is_object())
        return e;
    e.eshopType = choiceList<BillChannelFilterEshopType>(map, "eshopType");
    e.eshops = choiceList<BillChannelFilterEshops>(map, "eshops");
    e.selfDeliveryMode = choiceList<BillChannelFilterSelfDeliveryMode>(map, "selfDeliveryMode");
    return e;
}

Json BillChannelFilterEntity::toJson() const
{
    Json out = Json::object();
    out["eshopType"] = choiceListJson(eshopType);
    out["eshops"] = choiceListJson(eshops);
    out["selfDeliveryMode"] = choiceListJson(selfDeliveryMode);
    return out;
}

void registerJsonConvertRecords()
{
    // Threads arriving together wait until the first has finished registering, so none goes on
    // with a half-filled converter.
    static std::once_flag once;
    std::call_once(once, [] {
        model::registerJsonConvertRecord<BillChannelCountEntity>();
        model::registerJsonConvertRecord<BillChannelFilterEntity>();
        model::registerJsonConvertRecord<BillChannelFilterEshopType>();
        model::registerJsonConvertRecord<BillChannelFilterEshops>();
        model::registerJsonConvertRecord<BillChannelFilterSelfDeliveryMode>();
    });
}

// The names run against intuition: beforeTime is the start of the range and afterTime its end, yet
// afterTime is passed first. The five lists share one type, so swapped arguments compile without
// complaint.
FilterData FilterData::build(const QDateTime& afterTime, const QDateTime& beforeTime,
                             std::vector<kit::FilterBoxItem> deliveryBoxItems,
                             std::vector<kit::FilterBoxItem> eshopBoxItems,
                             std::vector<kit::FilterBoxItem> platformBoxItems,
                             std::vector<kit::FilterBoxItem> selectEshopBoxItems,
                             std::vector<kit::FilterBoxItem> selectPlatformBoxItems)
{
    FilterData d;
    d.beforeTime = beforeTime;
    d.afterTime = afterTime;
    // The texts are made once, here. Code that later changes a time must renew its text as well,
    // since the texts are what is sent.
    d.textStartTimeController = beforeTime.toString(kChannelTimeForm);
    d.textEndTimeController = afterTime.toString(kChannelTimeForm);
    d.deliveryBoxItems = std::move(deliveryBoxItems);
    d.eshopBoxItems = std::move(eshopBoxItems);
    d.platformBoxItems = std::move(platformBoxItems);
    d.selectEshopBoxItems = std::move(selectEshopBoxItems);
    d.selectPlatformBoxItems = std::move(selectPlatformBoxItems);
    return d;
}

// A type with code 3 and no key gets the number 3 as its value; with the key "a" it gets "a". An
// empty text is not null, so it is kept as the key.
std::vector<kit::FilterBoxItem> FilterData::platformChoices(const BillChannelFilterEntity& e)
{
    std::vector<kit::FilterBoxItem> out;
    for (const auto& t : e.eshopType)
        out.push_back({t.description, t.key.is_null() ? Json(t.code) : t.key, false});
    return out;
}

std::vector<kit::FilterBoxItem> FilterData::eshopChoices(const BillChannelFilterEntity& e)
{
    std::vector<kit::FilterBoxItem> out;
    // A shop read without "enable" keeps the default false and is left out. Positions in the
    // result therefore need not match those in e.eshops.
    for (const auto& s : e.eshops)
        if (s.enable)
            out.push_back({s.fullname, core::jsonOf(s.id), false});
    return out;
}

std::vector<kit::FilterBoxItem> FilterData::deliveryChoices(const BillChannelFilterEntity& e)
{
    std::vector<kit::FilterBoxItem> out;
    // Unlike platform types, a mode without a key does not fall back to its code.
    for (const auto& m : e.selfDeliveryMode)
        out.push_back({m.description, core::jsonOf(m.key), false});
    return out;
}

} // namespace channel
