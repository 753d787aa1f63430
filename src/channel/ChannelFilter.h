#pragma once

#include "core/Json.h"
#include "kit/filters/FilterBox.h"
#include "model/convert/JsonConvert.h"

#include <QDateTime>
#include <QString>
#include <vector>

// The filter of the channel orders list: the choices the back end offers
// (read leniently through the application-wide converter, as generated
// records) and the filter state the orders page holds and copies.
namespace channel {

// A platform type the list can be narrowed to.
class BillChannelFilterEshopType {
public:
    long long code = 0;
    core::Json key; // held as read, null when absent
    QString description;

    static BillChannelFilterEshopType fromJson(const core::Json& map);
    core::Json toJson() const; // code, key, description
};

// A delivery mode; its key is what the list request sends.
class BillChannelFilterSelfDeliveryMode {
public:
    long long code = 0;
    QString key;
    QString description;

    static BillChannelFilterSelfDeliveryMode fromJson(const core::Json& map);
    core::Json toJson() const; // code, key, description
};

// An online shop; only enabled ones are offered.
class BillChannelFilterEshops {
public:
    QString id;
    core::Json profileId; // held as read
    QString fullname;
    long long eshopType = 0;
    QString platformName;
    bool enable = false;
    long long ocategory = 0;
    long long storeType = 0;

    static BillChannelFilterEshops fromJson(const core::Json& map);
    core::Json toJson() const; // the eight keys in this order
};

// The filter choices of the back end.
class BillChannelFilterEntity {
public:
    std::vector<BillChannelFilterEshopType> eshopType;
    std::vector<BillChannelFilterEshops> eshops;
    std::vector<BillChannelFilterSelfDeliveryMode> selfDeliveryMode;

    // A missing or null list stays empty. A key holding anything but a list,
    // or an element the converter cannot turn into its record (null
    // included), throws core::JsonReadError; a value inside an element that
    // does not convert keeps that field's default.
    static BillChannelFilterEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

// Order counts of the two tabs; known to the converter, requested nowhere.
class BillChannelCountEntity {
public:
    long long doneCount = 0;
    long long waiteCount = 0;

    static BillChannelCountEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

// Registers the five records above with the application-wide converter;
// later calls do nothing. The choice reader calls it itself, so it is only
// needed before converting one of them elsewhere.
void registerJsonConvertRecords();

// The filter state of the channel orders page. A value: a copy shares nothing
// with its source, so the page keeps a copy before the filter dialog edits
// the live filter and puts it back when the dialog is cancelled.
struct FilterData {
    QDateTime beforeTime = QDateTime::currentDateTime().addSecs(-604800);
    QDateTime afterTime = QDateTime::currentDateTime();
    QString textStartTimeController; // "yyyy-MM-dd HH:mm:ss", sent as the begin time
    QString textEndTimeController;   // sent as the end time
    QString textBillNumberController; // sent when not empty
    QString textPlatformTypeController; // names of the chosen platform types, joined by ","
    std::vector<kit::FilterBoxItem> platformBoxItems;
    QString textEshopTypeController; // names of the chosen shops, joined by ","
    std::vector<kit::FilterBoxItem> eshopBoxItems;
    QString textDeliveryTypeController; // value of the chosen delivery mode; sent when not empty
    std::vector<kit::FilterBoxItem> deliveryBoxItems;
    std::vector<kit::FilterBoxItem> selectPlatformBoxItems; // their values are sent as texts
    std::vector<kit::FilterBoxItem> selectEshopBoxItems;    // their values are sent as texts

    // The filter the page starts with: the range's texts from the two
    // times, empty texts, the lists as given.
    static FilterData build(const QDateTime& afterTime, const QDateTime& beforeTime,
                            std::vector<kit::FilterBoxItem> deliveryBoxItems,
                            std::vector<kit::FilterBoxItem> eshopBoxItems,
                            std::vector<kit::FilterBoxItem> platformBoxItems,
                            std::vector<kit::FilterBoxItem> selectEshopBoxItems = {},
                            std::vector<kit::FilterBoxItem> selectPlatformBoxItems = {});

    // The choices of the back end's filter entity: a platform type shows its
    // description with its key as value (its code when it has no key), an
    // enabled shop its name with its id, a delivery mode its description with
    // its key; none chosen.
    static std::vector<kit::FilterBoxItem> platformChoices(const BillChannelFilterEntity& e);
    static std::vector<kit::FilterBoxItem> eshopChoices(const BillChannelFilterEntity& e);
    static std::vector<kit::FilterBoxItem> deliveryChoices(const BillChannelFilterEntity& e);
};

} // namespace channel

template <>
struct model::JsonConvertName<channel::BillChannelCountEntity> {
    static constexpr const char* value = "BillChannelCountEntity";
};
template <>
struct model::JsonConvertName<channel::BillChannelFilterEntity> {
    static constexpr const char* value = "BillChannelFilterEntity";
};
template <>
struct model::JsonConvertName<channel::BillChannelFilterEshopType> {
    static constexpr const char* value = "BillChannelFilterEshopType";
};
template <>
struct model::JsonConvertName<channel::BillChannelFilterEshops> {
    static constexpr const char* value = "BillChannelFilterEshops";
};
template <>
struct model::JsonConvertName<channel::BillChannelFilterSelfDeliveryMode> {
    static constexpr const char* value = "BillChannelFilterSelfDeliveryMode";
};
