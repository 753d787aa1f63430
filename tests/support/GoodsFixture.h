#pragma once

#include "LocalDbFixture.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/GoodsRows.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"
#include "settings/SpTool.h"

#include <QSqlQuery>

// A small catalogue in the generation kStamp, written through the records
// and inserts the download uses:
// - classes C1 (top, "001") and C2 (under C1);
// - p1 可口可乐 (class 00101, one SKU k1, units u1 bottle and u2 case; u1 has
//   two barcodes; retail 3 / 30, store s1 sells u1 at 2.5 and u2 at 0;
//   10 in stock in warehouse w1; listed for employee e1);
// - p2 T恤 (class 002, prices per SKU: k2a red at 12, k2b blue at 10; one unit
//   u3; stock 5 and 7 in w1; SKU code "TS-RED" on k2a);
// - p3 without any SKU row; p5 "50%折扣_特价" without prices or stock;
// - p4 a combo without SKU (goods barcode "COMBO4", unit u4) holding 2 × p1
//   u1 and a gift of 1 × p2 k2a, and a line of goods that are not there.
class GoodsTest : public LocalDbTest {
protected:
    static constexpr qint64 kStamp = 1700000000000;

    void SetUp() override
    {
        LocalDbTest::SetUp();
        db_ = localdb::DatabaseHelper::instance().database();
        localdb::PtypeDbManager::createGeneration(db_, kStamp);
        using localdb::GoodsTable;
        fill<localdb::PtypeDO>(GoodsTable::Ptype, R"([
            {"id":"C1","typeid":"001","partypeid":"00000","fullname":"饮料类","usercode":"KL-CLASS","classed":true},
            {"id":"C2","typeid":"00101","partypeid":"001","fullname":"碳酸饮料","classed":true},
            {"id":"p1","typeid":"00101","fullname":"可口可乐","usercode":"KL01","namepy":"kkkl","propenabled":true},
            {"id":"p2","typeid":"002","fullname":"T恤","usercode":"TX01","skuPrice":1,"propenabled":true},
            {"id":"p3","typeid":"002","fullname":"无规格商品","usercode":"WG01"},
            {"id":"p4","typeid":"003","fullname":"可乐套餐","usercode":"TC01","pcategory":2,"barcode":"COMBO4"},
            {"id":"p5","typeid":"003","fullname":"50%折扣_特价","usercode":"ZK01"}])");
        fill<localdb::SkuDO>(GoodsTable::Sku, R"([
            {"id":"k1","ptypeId":"p1"},
            {"id":"k2a","ptypeId":"p2","propName1":"颜色","propvalueName1":"红","propvalueNames":"红"},
            {"id":"k2b","ptypeId":"p2","propName1":"颜色","propvalueName1":"蓝","propvalueNames":"蓝"},
            {"id":"k5","ptypeId":"p5"}])");
        fill<localdb::UnitDO>(GoodsTable::Unit, R"([
            {"id":"u1","ptypeId":"p1","unitCode":1,"unitName":"瓶","unitRate":1},
            {"id":"u2","ptypeId":"p1","unitCode":2,"unitName":"箱","unitRate":12},
            {"id":"u3","ptypeId":"p2","unitCode":1,"unitName":"件","unitRate":1},
            {"id":"u4","ptypeId":"p4","unitCode":1,"unitName":"份","unitRate":1},
            {"id":"u5","ptypeId":"p5","unitCode":1,"unitName":"个","unitRate":1}])");
        fill<localdb::FullBarcodeDO>(GoodsTable::FullBarcode, R"([
            {"id":"b1","ptypeId":"p1","skuId":"k1","unitId":"u1","fullbarcode":"6901"},
            {"id":"b2","ptypeId":"p1","skuId":"k1","unitId":"u2","fullbarcode":"6902"},
            {"id":"b3","ptypeId":"p1","skuId":"k1","unitId":"u1","fullbarcode":"6901B"},
            {"id":"b4","ptypeId":"p2","skuId":"k2a","unitId":"u3","fullbarcode":"7001"}])");
        fill<localdb::XcodeDO>(GoodsTable::Xcode, R"([
            {"id":"x1","ptypeId":"p2","skuId":"k2a","unitId":"u3","xcode":"TS-RED"}])");
        fillWith<localdb::PriceDO>(GoodsTable::PtypePrice, &localdb::PriceDO::toPtypePriceJson, R"([
            {"id":"r1","ptypeId":"p1","skuId":"0","unitId":"u1","retailPrice":3},
            {"id":"r2","ptypeId":"p1","skuId":"0","unitId":"u2","retailPrice":30},
            {"id":"r3","ptypeId":"p2","skuId":"k2a","unitId":"u3","retailPrice":12},
            {"id":"r4","ptypeId":"p2","skuId":"k2b","unitId":"u3","retailPrice":10},
            {"id":"r5","ptypeId":"p2","skuId":"0","unitId":"u3","retailPrice":99}])");
        fillWith<localdb::PriceDO>(GoodsTable::OtypePrice, &localdb::PriceDO::toOtypePriceJson, R"([
            {"id":"o1","ptypeId":"p1","skuId":"0","unitId":"u1","xtypeId":"s1","salePrice":2.5,"saleOtypeVipPrice":2.2},
            {"id":"o2","ptypeId":"p1","skuId":"0","unitId":"u2","xtypeId":"s1","salePrice":0},
            {"id":"o3","ptypeId":"p1","skuId":"0","unitId":"u1","xtypeId":"s2","salePrice":1}])");
        fill<localdb::StockDO>(GoodsTable::Stock, R"([
            {"id":"t1","ptypeId":"p1","skuId":"k1","ktypeId":"w1","qty":10},
            {"id":"t2","ptypeId":"p2","skuId":"k2a","ktypeId":"w1","qty":5},
            {"id":"t3","ptypeId":"p2","skuId":"k2b","ktypeId":"w1","qty":7},
            {"id":"t4","ptypeId":"p2","skuId":"k2b","ktypeId":"w2","qty":100}])");
        fill<localdb::PtypeLimitDO>(GoodsTable::PtypeLimit, R"([{"id":"l1","ptypeId":"p1","etypeId":"e1"}])");
        fill<localdb::ComboDetailDO>(GoodsTable::ComboDetail, R"([
            {"id":"d1","comboId":"p4","ptypeId":"p1","skuId":"k1","unitId":"u1","qty":2,"price":2.5,"total":5},
            {"id":"d2","comboId":"p4","ptypeId":"p404","skuId":"0","unitId":"u9","qty":1},
            {"id":"d3","comboId":"p4","ptypeId":"p2","skuId":"k2a","unitId":"u3","qty":1,"price":0,"gifted":true}])");
        useGeneration(kStamp);
        generation_ = localdb::PtypeDbManager::currentGeneration();
        ASSERT_TRUE(generation_);
    }

    void TearDown() override
    {
        generation_.reset();
        db_ = QSqlDatabase();
        LocalDbTest::TearDown();
    }

    template <class R>
    void fill(localdb::GoodsTable t, const char* json)
    {
        fillWith<R>(t, &R::toJson, json);
    }
    template <class R>
    void fillWith(localdb::GoodsTable t, core::Json (R::*writer)() const, const char* json)
    {
        std::vector<R> records;
        for (const core::Json& j : core::Json::parse(json))
            records.push_back(R::fromMap(j));
        localdb::PtypeDbManager::insert(db_, t, localdb::toRows(records, writer), kStamp);
    }
    const localdb::GoodsGeneration& generation() const { return *generation_; }
    double scalar(const QString& sql)
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        return q.next() ? q.value(0).toDouble() : -1;
    }
    QString stockTable() const
    {
        return localdb::PtypeDbManager::getTimeSpanTableName(localdb::GoodsTable::Stock, kStamp);
    }

    QSqlDatabase db_;
    std::optional<localdb::GoodsGeneration> generation_;
};

// The catalogue above as the screens search it: the local goods switched on
// and the logged-in user an administrator (no goods limit). The search
// worker is closed at the end: it keeps the generation's file open.
class LocalCatalogueTest : public GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = true;
        ASSERT_TRUE(testsupport::waitFor(config.save()));
        settings::LoginUserModel user = settings::SpTool::getLoginUser();
        user.adminStatus = true;
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    }
    void TearDown() override
    {
        localdb::GoodsSearchWorker::instance().close();
        GoodsTest::TearDown();
    }
};
