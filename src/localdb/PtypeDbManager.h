#pragma once

#include "localdb/DatabaseConfig.h"

#include "core/Json.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <map>
#include <optional>
#include <vector>

namespace model {
class BillPtypeRequest;
class GoodsDetailDto;
class GoodsType;
class PtypeListModel;
class PtypeUnitDto;
} // namespace model

namespace localdb {

// The ten downloaded goods tables. Each generation of them carries the time
// stamp of the download that made it in its names ("ptype_unit_" + stamp).
enum class GoodsTable {
    Ptype,       // ptype: goods items and goods classes
    PtypePrice,  // ptype_price: retail prices
    OtypePrice,  // ptype_otype_price: the store price book
    PtypeLimit,  // ptype_limit: goods an employee may sell
    Stock,       // ptype_stock: quantity per SKU and warehouse
    Sku,         // ptype_sku
    Unit,        // ptype_unit
    ComboDetail, // ptype_combo_detail: the content lines of combos
    FullBarcode, // ptype_fullbarcode
    Xcode,       // ptype_xcode: SKU codes
};
inline constexpr GoodsTable kGoodsTables[] = {GoodsTable::Ptype,      GoodsTable::PtypePrice, GoodsTable::OtypePrice,
                                              GoodsTable::PtypeLimit, GoodsTable::Stock,      GoodsTable::Sku,
                                              GoodsTable::Unit,       GoodsTable::ComboDetail, GoodsTable::FullBarcode,
                                              GoodsTable::Xcode};

// The database and the configuration naming the current generation.
struct GoodsGeneration {
    QSqlDatabase db;
    DatabaseConfig config;
    // The current name of a table (its stamp from the configuration).
    QString table(GoodsTable t) const;
    // The table's stamp in the configuration.
    qint64 stampOf(GoodsTable t) const;
};

// The statements on the goods tables: creating, filling and dropping
// generations, the local goods search, prices and stock.
//
// Table names are made only from the fixed base names and an integer stamp
// and are quoted; every value from outside a statement is bound. Failures
// throw DatabaseError (SQL) or core::JsonReadError (a row that makes no
// record); the callers report them at the edge of their action.
class PtypeDbManager {
public:
    // ---- tables ----
    static QString baseName(GoodsTable t);
    // base name + "_" + stamp in decimal. Throws DatabaseError for a
    // negative stamp.
    static QString getTimeSpanTableName(GoodsTable t, qint64 stamp);
    // The table's own index names (unique per table and stamp); none for the
    // goods table's key index. The first is the lookup index every table but
    // ptype has; the others serve the scan and the text search.
    static QStringList indexNames(GoodsTable t, qint64 stamp);

    // Creates the table and (unless a download builds them at its end) its
    // indexes for the stamp when missing (all or nothing).
    static void createTable(QSqlDatabase& db, GoodsTable t, qint64 stamp, bool withIndexes = true);
    // The ten tables of a generation with their indexes and its search index,
    // which keeps itself up to date as rows are inserted.
    static void createGeneration(QSqlDatabase& db, qint64 stamp);
    // After the last page of a download: the indexes of the ten tables and
    // the search index built from their rows (all or nothing).
    static void finishGeneration(QSqlDatabase& db, qint64 stamp);
    // CREATE TABLE (and, when asked, CREATE INDEX) statements of a table of
    // the stamp; the CREATE INDEX statements alone.
    static QStringList tableStatements(GoodsTable t, qint64 stamp, bool withIndexes);
    static QStringList indexStatements(GoodsTable t, qint64 stamp);

    // The search index of a generation: a table with each goods item's names
    // and codes (its rowid is the goods row's), a trigram text index over it
    // and a table holding those texts kSearchChunk goods to a row (rowid:
    // the goods rowid divided by kSearchChunk). `fill` builds them from the
    // goods and barcode rows already stored; triggers keep them up to date as
    // goods and barcodes are added.
    static constexpr int kSearchChunk = 64;
    static QString searchTableName(qint64 stamp);
    static QString textIndexName(qint64 stamp);
    static QString chunkTableName(qint64 stamp);
    static QStringList searchIndexStatements(qint64 stamp, bool fill);
    // Whether the generation has its search index (generations of older
    // versions have none: their text search reads the goods tables).
    static bool hasSearchIndex(QSqlDatabase db, qint64 stamp);
    static void createPtypeTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::Ptype, stamp); }
    static void createPtypePriceTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::PtypePrice, stamp); }
    static void createOtypePriceTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::OtypePrice, stamp); }
    static void createPtypeLimitTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::PtypeLimit, stamp); }
    static void createPtypeStockTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::Stock, stamp); }
    static void createPtypeSkuTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::Sku, stamp); }
    static void createPtypeUnitTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::Unit, stamp); }
    static void createComboDetailTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::ComboDetail, stamp); }
    static void createFullBarcodeTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::FullBarcode, stamp); }
    static void createXcodeTable(QSqlDatabase& db, qint64 stamp) { createTable(db, GoodsTable::Xcode, stamp); }

    // Inserts snake_case rows into the table of the stamp: one transaction
    // per call, a failing row keeps none of them (DatabaseHelper::batchInsert).
    // Without a database the file of the stamp's generation is taken
    // (DatabaseHelper::goodsDatabase).
    static void insert(QSqlDatabase& db, GoodsTable t, const QList<QVariantMap>& rows, qint64 stamp);
    static void insert(GoodsTable t, const QList<QVariantMap>& rows, qint64 stamp);
    static void insertPtype(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::Ptype, rows, stamp); }
    static void insertPtypePrice(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::PtypePrice, rows, stamp); }
    static void insertOtypePrice(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::OtypePrice, rows, stamp); }
    static void insertPtypeLimit(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::PtypeLimit, rows, stamp); }
    static void insertPtypeStock(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::Stock, rows, stamp); }
    static void insertPtypeSku(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::Sku, rows, stamp); }
    static void insertPtypeUnit(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::Unit, rows, stamp); }
    static void insertComboDetail(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::ComboDetail, rows, stamp); }
    static void insertFullBarcode(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::FullBarcode, rows, stamp); }
    static void insertXcode(const QList<QVariantMap>& rows, qint64 stamp) { insert(GoodsTable::Xcode, rows, stamp); }

    // Drops every goods table of another generation (complete or not) with
    // its search index, in one transaction. Only names that are exactly a
    // base name, "_" and a stamp are touched; other tables that happen to
    // begin with "ptype" stay. Without a database: the profile's own file
    // (where earlier versions kept the goods).
    static void dropPtypeTables(QSqlDatabase& db, qint64 keepStamp);
    static void dropPtypeTables(qint64 keepStamp);
    // The DROP statements of those among the database's tables.
    static QStringList dropStatements(const QStringList& tableNames, qint64 keepStamp);

    // ---- the current generation ----
    // The configuration of the logged-in profile and, when it has goods
    // data, the file of its generation (DatabaseHelper::goodsDatabase);
    // nullopt (nothing opened) when hasPtypeData is false.
    // Without a login it throws settings::PreferenceError, like the
    // functions below that read it.
    static std::optional<GoodsGeneration> currentGeneration();

    // ---- search (each has a form on a given generation) ----
    // One record per goods item, SKU and unit, in the goods' insertion
    // order. `ptypeLimited` is the user's goods limit (absent counts as
    // limited); the limit applies to a non-administrator with an employee id.
    static std::vector<model::PtypeListModel> searchUnitSku(bool isAdmin, int pageIndex, int pageSize,
                                                            std::optional<long long> ptypeLimited,
                                                            const model::BillPtypeRequest& request);
    static std::vector<model::PtypeListModel> searchUnitSku(const GoodsGeneration& g, bool isAdmin, int pageIndex,
                                                            int pageSize, std::optional<long long> ptypeLimited,
                                                            const model::BillPtypeRequest& request);
    // One record per goods item with its unit/SKU records attached, the
    // lowest of their prices and the stock of the base unit summed over SKUs.
    static std::vector<model::PtypeListModel> searchPtype(bool isAdmin, int pageIndex, int pageSize,
                                                          std::optional<long long> ptypeLimited,
                                                          const model::BillPtypeRequest& request);
    static std::vector<model::PtypeListModel> searchPtype(const GoodsGeneration& g, bool isAdmin, int pageIndex,
                                                          int pageSize, std::optional<long long> ptypeLimited,
                                                          const model::BillPtypeRequest& request);
    // The goods-limit rule.
    static bool shouldLimitPtype(bool isAdmin, const std::optional<QString>& etypeId,
                                 std::optional<long long> ptypeLimited);
    // The combo content lines by combo id, in insertion order. A content line
    // whose goods item is missing is skipped (and logged).
    static std::map<QString, std::vector<model::PtypeListModel>> getComboDetailsByIds(const GoodsGeneration& g,
                                                                                       const QStringList& comboIds);
    // Fills comboDetails of the combo records.
    static void getComboDetails(const GoodsGeneration& g, std::vector<model::PtypeListModel*>& combos);
    // The units of a goods item, with the barcode of the SKU's unit (none
    // without a SKU id), one per unit.
    static std::vector<model::PtypeUnitDto> getPtypeUnitList(const QString& ptypeId, const QString& skuId);
    static std::vector<model::PtypeUnitDto> getPtypeUnitList(const GoodsGeneration& g, const QString& ptypeId,
                                                             const QString& skuId);
    // The class rows whose parent is the top ("00000").
    static std::vector<model::GoodsType> getPtypeAllRootType();
    static std::vector<model::GoodsType> getPtypeAllRootType(const GoodsGeneration& g);
    // Query rows (snake_case) as goods records.
    static std::vector<model::PtypeListModel> changePtypeListModelFromSelectResult(const QList<QVariantMap>& rows);

    // ---- prices and stock ----
    // One map per item {primaryId (position), ptypeId, skuId, unitId,
    // skuPrice, retailPrice, otypePrice, vipPrice}, in input order; prices
    // without a row are 0. Items are {ptypeId, skuId, unitId (texts),
    // skuPrice (integer or absent)}; an item without one of the ids throws
    // core::JsonReadError.
    static std::vector<core::Json> selectPriceList(const std::vector<core::Json>& items, const QString& otypeId);
    static std::vector<core::Json> selectPriceList(const GoodsGeneration& g, const std::vector<core::Json>& items,
                                                   const QString& otypeId);
    // Adds each item's qty (signed) to the stock of its goods, SKU and
    // warehouse, in one transaction; a missing stock row is not created.
    static void changePtypeStockQty(const std::vector<core::Json>& items);
    static void changePtypeStockQty(const GoodsGeneration& g, const std::vector<core::Json>& items);
    // Sets the stock of each row (snake_case, from StockDO) by its id in the
    // stock table of the stamp (in the file of its generation without a
    // database), in one transaction. A row without a quantity
    // is skipped; an unknown id changes nothing.
    static void updatePtypeStock(const QList<QVariantMap>& rows, qint64 stamp);
    static void updatePtypeStock(QSqlDatabase& db, const QList<QVariantMap>& rows, qint64 stamp);
    // Writes the line's price as the store's sale price into the price-book
    // row of that id, inserting the row when missing. Nothing without goods
    // data or without a store.
    static void addOrUpdateOtypePrice(const model::GoodsDetailDto& line, const QString& priceRowId);
    static void addOrUpdateOtypePrice(const GoodsGeneration& g, const model::GoodsDetailDto& line,
                                      const QString& priceRowId, const QString& otypeId, const QString& profileId);
};

} // namespace localdb
