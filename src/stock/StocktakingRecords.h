#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/convert/JsonConvert.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The records of a stocktaking: what the till sends to the stocktaking calls,
// what it reads from their answers and the goods row both carry. Members are
// named as their JSON keys and their readers are lenient like the other
// generated records: each value goes through the application-wide converter,
// and a missing, null or unconvertible value keeps the member's default.
// Every writer writes every key of its record, in the record's order, none as
// null. A list key whose value is not a list, or a list element that is no
// record, fails the whole read with core::JsonReadError.
//
// Kinds: texts are QString, integers long long, flags bool; quantities are
// optional Decimals (none when absent, written as fractional numbers: 7 as
// 7.0); prices are Decimals written back in the form they came (3.9 stays
// 3.9, never truncated); raw values are core::Json (null when none).
namespace stock {

// The mode of a stocktaking: the whole warehouse, or only the goods brought
// in by choice or scan.
enum class CheckTableType { all, select };

// One serial number of a goods row.
class StockCheckInfoMySnList {
public:
    QString id;
    QString batchNo;
    QString batchId;
    core::Json detailId;
    QString snno;
    QString sn1;
    QString sn2;
    QString sn3;
    QString memo;
    core::Json profileId;
    core::Json produceDate;
    core::Json expireDate;
    QString proDateStr;
    QString expDateStr;
    QString ptypeId;
    QString skuId;
    core::Decimal batchPrice = 0;

    static StockCheckInfoMySnList fromJson(const core::Json& map);
    core::Json toJson() const;
    bool operator==(const StockCheckInfoMySnList&) const = default;
};

// One goods row of a stocktaking: a goods item (SKU, unit, batch) with its
// book stock, counted quantity, difference and counted serial numbers.
class StockCheckInfoEntity {
public:
    // The counted-quantity cell's text as typed: never read from or written
    // to JSON; a new row and a copy start with an empty text.
    QString countText;
    long long index = 0;
    QString ptypeId;
    core::Json picUrl;
    QString usercode;
    core::Json pFullname;
    core::Json shortname;
    core::Json brandName;
    QString standard;
    QString ptypeType;
    QString unitName;
    QString subUnitName;
    core::Json ptypeMemo;
    core::Json fullbarcode;
    QString skuId;
    core::Json xcode;
    core::Json taxRate;
    core::Decimal skuPrice = 0;
    core::Json pcategory;
    long long industryCategory = 0;
    core::Json parName1;
    core::Json parName2;
    core::Json parName3;
    core::Json parName4;
    core::Json parName5;
    core::Json ptypeWeight;
    core::Json unitRelation;
    core::Json picUrls;
    long long skuName = 0;
    QString propNames;
    QString propValues;
    core::Json propValueName1;
    core::Json propValueName2;
    QString batchno;
    QString produceDate;
    QString expireDate;
    core::Json defProduceDate;
    core::Json defExpireDate;
    core::Json customHead01;
    core::Json customHead02;
    core::Json customHead03;
    core::Json customHead04;
    core::Json customHead05;
    core::Json customHead06;
    core::Json customHead07;
    core::Json customHead08;
    core::Json customHead09;
    core::Json customHead10;
    core::Json customHead11;
    core::Json customHead12;
    core::Json customHead13;
    core::Json customHead14;
    core::Json subUnit;
    core::Json subQty;
    core::Json subInQty;
    core::Json subOutQty;
    core::Json subInOutQty;
    core::Json subInStockQty;
    core::Json subInOutPercent;
    core::Json subDiffQty;
    bool hasPerm = false;
    core::Json baseUnitName;
    QString unitxqty;
    core::Json ptypeUnits;
    std::vector<StockCheckInfoMySnList> mySnList;
    std::vector<StockCheckInfoMySnList> checkSnList;
    QString snnoStrButton;
    long long unitCode = 0;
    core::Json unitRate;
    QString unitId;
    QString detailId;
    QString stockCheckId;
    core::Decimal batchPrice = 0;
    std::optional<core::Decimal> batchQty;
    std::optional<core::Decimal> batchLifeQty;
    core::Decimal stockPrice = 0;
    QString id;
    core::Json profileId;
    QString fullname;
    core::Json shortName;
    core::Json namePy;
    core::Json classed;
    core::Json stoped;
    core::Json deleted;
    core::Json rowindex;
    QString barcode;
    QString ptypeArea;
    core::Json memo;
    core::Json createType;
    long long costMode = 0;
    core::Json taxNumber;
    core::Decimal costPrice = 0;
    core::Json supplyInfo;
    core::Json brandId;
    core::Json ktypeLimit;
    long long snenabled = 0;
    long long snEnabled = 0;
    bool propenabled = false;
    bool batchenabled = false;
    long long protectDays = 0;
    long long protectDaysUnit = 0;
    core::Json protectWarndays;
    core::Json weight;
    core::Json weightUnit;
    core::Json lithiumBattery;
    core::Json solid;
    core::Json difficultyLevel;
    core::Json weighted;
    core::Json retailDefaultUnit;
    core::Json saleDefaultUnit;
    core::Json purchaseDefaultUnit;
    core::Json stockDefaultUnit;
    core::Json ptypeLength;
    core::Json ptypeWidth;
    core::Json ptypeHeight;
    core::Json lengthUnit;
    core::Json createTime;
    core::Json updateTime;
    QString batchlifeId;
    std::optional<core::Decimal> stockQty;
    long long stockSubQty = 0;
    std::optional<core::Decimal> checkQty;
    core::Json checkSubQty;
    core::Json adjustQty;
    core::Json adjustSubQty;
    QString checkTypeStr;
    QString checkTime;
    bool checked = false;
    bool subChecked = false;
    QString propvalueName1;
    QString propvalueName2;
    QString propvalueName3;
    QString propvalueName4;
    QString propvalueName5;
    QString propvalueName6;
    QString propvalueAll;
    QString proDateStr;
    QString expDateStr;
    bool selectchecked = false;
    core::Json snno;
    QString costId;
    core::Json positionStrText;
    core::Json positionList;
    core::Json inoutId;

    static StockCheckInfoEntity fromJson(const core::Json& map);
    core::Json toJson() const;
    // A copy through the JSON form (the batch dialog's new row): equal in
    // every key, with an empty counted-quantity text.
    StockCheckInfoEntity copy() const;
    bool operator==(const StockCheckInfoEntity&) const = default;
};

// A goods record the back end knows by this name; no request carries it.
class StockCreateCheckPtypes {
public:
    QString ptypeId;
    QString picUrl;
    QString usercode;
    core::Json pFullname;
    core::Json shortname;
    core::Json brandName;
    QString standard;
    QString ptypeType;
    QString unitName;
    QString subUnitName;
    core::Json ptypeMemo;
    core::Json fullbarcode;
    QString skuId;
    QString xcode;
    core::Json taxRate;
    core::Decimal skuPrice = 0;
    core::Json pcategory;
    long long industryCategory = 0;
    core::Json parName1;
    core::Json parName2;
    core::Json parName3;
    core::Json parName4;
    core::Json parName5;
    core::Json ptypeWeight;
    core::Json unitRelation;
    core::Json picUrls;
    long long skuName = 0;
    QString propNames;
    QString propValues;
    core::Json propValueName1;
    core::Json propValueName2;
    core::Json batchno;
    core::Json produceDate;
    core::Json expireDate;
    core::Json defProduceDate;
    core::Json defExpireDate;
    core::Json customHead01;
    core::Json customHead02;
    core::Json customHead03;
    core::Json customHead04;
    core::Json customHead05;
    core::Json customHead06;
    core::Json customHead07;
    core::Json customHead08;
    core::Json customHead09;
    core::Json customHead10;
    core::Json customHead11;
    core::Json customHead12;
    core::Json customHead13;
    core::Json customHead14;
    core::Json subUnit;
    core::Json subQty;
    core::Json subInQty;
    core::Json subOutQty;
    core::Json subInOutQty;
    core::Json subInStockQty;
    core::Json subInOutPercent;
    core::Json subDiffQty;
    bool hasPerm = false;
    core::Json baseUnitName;
    QString unitxqty;
    core::Json ptypeUnits;
    std::vector<core::Json> mySnList;
    core::Json checkSnList;
    QString snnoStrButton;
    long long unitCode = 0;
    core::Json unitRate;
    QString unitId;
    core::Json detailId;
    core::Json stockCheckId;
    core::Decimal batchPrice = 0;
    long long batchQty = 0;
    core::Json batchLifeQty;
    core::Json stockPrice;
    QString id;
    core::Json profileId;
    QString fullname;
    core::Json shortName;
    core::Json namePy;
    core::Json classed;
    core::Json stoped;
    core::Json deleted;
    QString rowindex;
    QString barcode;
    QString ptypeArea;
    core::Json memo;
    core::Json createType;
    long long costMode = 0;
    core::Json taxNumber;
    core::Decimal costPrice = 0;
    core::Json supplyInfo;
    core::Json brandId;
    core::Json ktypeLimit;
    long long snenabled = 0;
    bool propenabled = false;
    bool batchenabled = false;
    long long protectDays = 0;
    long long protectDaysUnit = 0;
    core::Json protectWarndays;
    core::Json weight;
    core::Json weightUnit;
    core::Json lithiumBattery;
    core::Json solid;
    core::Json difficultyLevel;
    core::Json weighted;
    core::Json retailDefaultUnit;
    core::Json saleDefaultUnit;
    core::Json purchaseDefaultUnit;
    core::Json stockDefaultUnit;
    core::Json ptypeLength;
    core::Json ptypeWidth;
    core::Json ptypeHeight;
    core::Json lengthUnit;
    core::Json createTime;
    core::Json updateTime;
    QString batchlifeId;
    long long stockQty = 0;
    long long stockSubQty = 0;
    long long checkQty = 0;
    core::Json checkSubQty;
    long long adjustQty = 0;
    core::Json adjustSubQty;
    QString checkTypeStr;
    QString checkTime;
    long long checked = 0;
    bool subChecked = false;
    QString propvalueName1;
    QString propvalueName2;
    core::Json propvalueName3;
    core::Json propvalueName4;
    core::Json propvalueName5;
    core::Json propvalueName6;
    QString propvalueAll;
    QString proDateStr;
    QString expDateStr;
    bool selectchecked = false;
    core::Json snno;
    QString costId;
    core::Json positionStrText;
    core::Json positionList;
    core::Json inoutId;

    static StockCreateCheckPtypes fromJson(const core::Json& map);
    core::Json toJson() const;
    QString toString() const; // the JSON text of toJson()
};

// Creating a stocktaking (createCheck) and adding goods rows to one
// (insertCheckDetail); also the form of a stocktaking's information.
class StockCreateEntity {
public:
    std::vector<StockCheckInfoEntity> checkPtypes;
    long long checkId = 0; // a number on the wire, never a text
    bool checkBatchStock = false;
    QString scanMode; // "barcode", "snno" or empty
    QString scanPtypeFilter;
    long long checkMode = 0;
    QString checkKtypeId;
    QString summary;
    QString checkTime;
    QString memo;
    QString number;
    bool reCheck = false;
    long long checkType = 0; // in an information answer: 1 chosen goods, else the whole warehouse
    QString checkEtypeId;

    static StockCreateEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

class StockCheckInfosRequestQueryParams {
public:
    QString checkId;
    QString ktypeId;
    long long checkType = 0; // 2 the whole warehouse, 1 chosen goods
    bool checkScanPtype = false;
    long long viewMode = 0;
    std::vector<core::Json> gridFilter;
    bool checkAllStock = false;
    QString filterValue;

    static StockCheckInfosRequestQueryParams fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The paged request for the goods rows of a stocktaking.
class StockCheckInfosRequestEntity {
public:
    long long pageSize = 0;
    long long pageIndex = 0;
    StockCheckInfosRequestQueryParams queryParams;
    core::Json sorts;

    static StockCheckInfosRequestEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

class StockCheckRecordRequestQueryParams {
public:
    core::Json filter;
    core::Json selectType;
    QString isPC; // the text "true", not a flag
    core::Json batchno;
    QString startDate; // UTC date texts
    QString endDate;
    QString filterValue;
    core::Json ktypeId; // a text when set
    QString ktypeName;
    core::Json etypeId;         // a text when set
    long long filterFinish = 0; // 0 all, 1 not finished, 2 finished

    static StockCheckRecordRequestQueryParams fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The paged request for the list of stocktakings.
class StockCheckRecordRequestEntity {
public:
    bool refresh = false;
    StockCheckRecordRequestQueryParams queryParams;
    long long pageSize = 0;
    long long pageIndex = 0;
    long long first = 0;
    long long count = 0;

    static StockCheckRecordRequestEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

// Saving a stocktaking as a record (saveCheck) or finishing it (saveInout).
class StockCheckSaveEntity {
public:
    QString stockCheckId;
    QString memo;
    QString checkMemo;
    QString etypeId;

    static StockCheckSaveEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

class StockCheckInoutQueryParams {
public:
    QString source;
    QString stockCheckId;

    static StockCheckInoutQueryParams fromJson(const core::Json& map);
    core::Json toJson() const;
};

// A request form the back end knows by this name; no request carries it.
class StockCheckInoutEntity {
public:
    std::optional<StockCheckInoutQueryParams> queryParams; // null when none

    static StockCheckInoutEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

class StockCheckBillQueryCheckPtypes {
public:
    QString id;
    QString skuId;
    QString propvalueName1;
    QString propvalueName2;
    QString propvalueName3;
    QString propvalueName4;
    QString propvalueName5;
    QString propvalueName6;
    bool propenabled = false;

    static StockCheckBillQueryCheckPtypes fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The goods query (getPtypes) that turns scan hits or a chosen goods item into
// full goods rows of the store's warehouse.
class StockCheckBillQueryEntity {
public:
    QStringList ptypeIds;
    QStringList skuIds;
    QString ktypeId;
    bool checkBatchStock = false;
    bool scanSnAndBarcode = false;
    bool scanPtype = false;
    std::vector<StockCheckBillQueryCheckPtypes> checkPtypes;
    QString snNo;

    static StockCheckBillQueryEntity fromJson(const core::Json& map);
    core::Json toJson() const;

    // The query for scan hits: every hit's ids in order, the serial number of
    // the last hit that has one.
    static StockCheckBillQueryEntity ofScanHits(const std::vector<StockCheckInfoEntity>& hits, const QString& ktypeId);
    // The query for one chosen goods row.
    static StockCheckBillQueryEntity ofChosen(const StockCheckInfoEntity& row, const QString& ktypeId);
};

// The answer to creating a stocktaking.
class StockCheckCreateEntity {
public:
    core::Json message;
    QString checkId; // the new stocktaking's id
    QString detailId;
    core::Json repeatDetails;

    static StockCheckCreateEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One element of repeatDetails of the answer to adding goods rows.
class StockCheckResultRepeatDetails {
public:
    core::Json ptypeId;
    QString picUrl;
    QString usercode;
    core::Json pFullname;
    core::Json shortname;
    core::Json brandName;
    QString standard;
    QString ptypeType;
    QString unitName;
    core::Json subUnitName;
    core::Json ptypeMemo;
    core::Json fullbarcode;
    QString skuId;
    QString xcode;
    core::Json taxRate;
    core::Decimal skuPrice = 0;
    core::Json pcategory;
    core::Json industryCategory;
    core::Json parName1;
    core::Json parName2;
    core::Json parName3;
    core::Json parName4;
    core::Json parName5;
    core::Json ptypeWeight;
    core::Json unitRelation;
    core::Json picUrls;
    long long skuName = 0;
    QString propNames;
    QString propValues;
    core::Json propValueName1;
    core::Json propValueName2;
    QString batchno;
    core::Json produceDate;
    core::Json expireDate;
    core::Json defProduceDate;
    core::Json defExpireDate;
    core::Json customHead01;
    core::Json customHead02;
    core::Json customHead03;
    core::Json customHead04;
    core::Json customHead05;
    core::Json customHead06;
    core::Json customHead07;
    core::Json customHead08;
    core::Json customHead09;
    core::Json customHead10;
    core::Json customHead11;
    core::Json customHead12;
    core::Json customHead13;
    core::Json customHead14;
    core::Json subUnit;
    core::Json subQty;
    core::Json subInQty;
    core::Json subOutQty;
    core::Json subInOutQty;
    core::Json subInStockQty;
    core::Json subInOutPercent;
    core::Json subDiffQty;
    bool hasPerm = false;
    core::Json baseUnitName;
    QString unitxqty;
    core::Json ptypeUnits;
    std::vector<core::Json> mySnList;
    std::vector<core::Json> checkSnList;
    QString snnoStrButton;
    long long unitCode = 0;
    core::Json unitRate;
    QString unitId;
    QString detailId;
    QString stockCheckId;
    core::Decimal batchPrice = 0;
    long long batchQty = 0;
    long long batchLifeQty = 0;
    core::Json stockPrice;
    QString id;
    core::Json profileId;
    QString fullname;
    core::Json shortName;
    core::Json namePy;
    core::Json classed;
    core::Json stoped;
    core::Json deleted;
    core::Json rowindex;
    QString barcode;
    QString ptypeArea;
    core::Json memo;
    core::Json createType;
    long long costMode = 0;
    core::Json taxNumber;
    core::Json costPrice;
    core::Json supplyInfo;
    core::Json brandId;
    core::Json ktypeLimit;
    long long snenabled = 0;
    bool propenabled = false;
    bool batchenabled = false;
    long long protectDays = 0;
    long long protectDaysUnit = 0;
    core::Json protectWarndays;
    core::Json weight;
    core::Json weightUnit;
    core::Json lithiumBattery;
    core::Json solid;
    core::Json difficultyLevel;
    core::Json weighted;
    core::Json retailDefaultUnit;
    core::Json saleDefaultUnit;
    core::Json purchaseDefaultUnit;
    core::Json stockDefaultUnit;
    core::Json ptypeLength;
    core::Json ptypeWidth;
    core::Json ptypeHeight;
    core::Json lengthUnit;
    core::Json createTime;
    core::Json updateTime;
    QString batchlifeId;
    long long stockQty = 0;
    long long stockSubQty = 0;
    core::Json checkQty;
    core::Json checkSubQty;
    core::Json adjustQty;
    core::Json adjustSubQty;
    QString checkTypeStr;
    QString checkTime;
    bool checked = false;
    bool subChecked = false;
    QString propvalueName1;
    QString propvalueName2;
    core::Json propvalueName3;
    core::Json propvalueName4;
    core::Json propvalueName5;
    core::Json propvalueName6;
    QString propvalueAll;
    QString proDateStr;
    QString expDateStr;
    bool selectchecked = false;
    core::Json snno;
    QString costId;
    core::Json positionStrText;
    core::Json positionList;
    core::Json inoutId;

    static StockCheckResultRepeatDetails fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The answer to adding goods rows to a stocktaking.
class StockCheckResultEntity {
public:
    QString message; // shown when not empty
    core::Json checkId;
    core::Json detailId; // the added row's id when one row was sent (text or null)
    std::vector<StockCheckResultRepeatDetails> repeatDetails;

    static StockCheckResultEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One stocktaking of the list; posted back whole to delete it.
class StockCheckRecordEntity {
public:
    QString id;
    QString ktypeUsercode;
    QString ktypeId;
    QString ktypeName;
    QString otypeId;
    core::Json otypeName;
    QString etypeName; // the checker
    QString number;
    QString checkTime;
    long long checkState = 0; // 0 open; any other value finished
    QString checkStateName;
    QString memo;
    QString summary;
    long long checkType = 0;

    static StockCheckRecordEntity fromJson(const core::Json& map);
    core::Json toJson() const;
};

// A counted quantity as the count field shows it: the shortest form, a whole
// number keeping one decimal place (5 -> "5.0", 2.50 -> "2.5").
QString countTextOf(const core::Decimal& qty);

// Registers the stocktaking records with the application-wide converter;
// later calls do nothing.
void registerJsonConvertRecords();

} // namespace stock

template <>
struct model::JsonConvertName<stock::StockCheckInfoMySnList> {
    static constexpr const char* value = "StockCheckInfoMySnList";
};
template <>
struct model::JsonConvertName<stock::StockCheckInfoEntity> {
    static constexpr const char* value = "StockCheckInfoEntity";
};
template <>
struct model::JsonConvertName<stock::StockCreateCheckPtypes> {
    static constexpr const char* value = "StockCreateCheckPtypes";
};
template <>
struct model::JsonConvertName<stock::StockCreateEntity> {
    static constexpr const char* value = "StockCreateEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckInfosRequestQueryParams> {
    static constexpr const char* value = "StockCheckInfosRequestQueryParams";
};
template <>
struct model::JsonConvertName<stock::StockCheckInfosRequestEntity> {
    static constexpr const char* value = "StockCheckInfosRequestEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckRecordRequestQueryParams> {
    static constexpr const char* value = "StockCheckRecordRequestQueryParams";
};
template <>
struct model::JsonConvertName<stock::StockCheckRecordRequestEntity> {
    static constexpr const char* value = "StockCheckRecordRequestEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckSaveEntity> {
    static constexpr const char* value = "StockCheckSaveEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckInoutQueryParams> {
    static constexpr const char* value = "StockCheckInoutQueryParams";
};
template <>
struct model::JsonConvertName<stock::StockCheckInoutEntity> {
    static constexpr const char* value = "StockCheckInoutEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckBillQueryCheckPtypes> {
    static constexpr const char* value = "StockCheckBillQueryCheckPtypes";
};
template <>
struct model::JsonConvertName<stock::StockCheckBillQueryEntity> {
    static constexpr const char* value = "StockCheckBillQueryEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckCreateEntity> {
    static constexpr const char* value = "StockCheckCreateEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckResultRepeatDetails> {
    static constexpr const char* value = "StockCheckResultRepeatDetails";
};
template <>
struct model::JsonConvertName<stock::StockCheckResultEntity> {
    static constexpr const char* value = "StockCheckResultEntity";
};
template <>
struct model::JsonConvertName<stock::StockCheckRecordEntity> {
    static constexpr const char* value = "StockCheckRecordEntity";
};
