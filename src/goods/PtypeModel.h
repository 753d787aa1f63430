#pragma once

#include "backend/HttpClientConfig.h"
#include "backend/RequestError.h"
#include "core/JsonFwd.h"
#include "model/base/Otype.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypePriceDto.h"
#include "model/goods/UnitsBean.h"
#include "model/item/PtypeListModel.h"
#include "model/order/OrderBillList.h"
#include "model/page/SmallRequests.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace goods {

template <class T>
using Result = backend::Result<T>;

// The goods requests of the bill screens. Each answers from the local goods
// database when it is switched on and downloaded (read again at every call),
// otherwise from the back end; the callers never know which.
//
// Back-end failures come back as the request entry's RequestError (shown
// already when `reported`); offline, the lookups answer as for a reply
// without data (an empty list) and the price-book write hands the refusal on.
// Local database failures come back as failures of kind Format. A goods file
// found damaged (at its open, or by the read that meets a bad page) is
// marked so: that read and every one after it go to the back end until a
// new generation is downloaded; offline the look-up fails saying so
// (kGoodsDamagedOfflineMessage), never as goods not found.
class PtypeModel {
public:
    // Whether the goods requests answer from the local goods database: its
    // switch and its downloaded data are on, and the generation in use is
    // not marked damaged. No login counts as no.
    static bool useLocal();

    // The request configuration of the goods search: time-outs of 5 s for a
    // scan of a whole barcode (the cashier is waiting at the till), 60 s
    // otherwise.
    static backend::HttpClientConfig searchConfig(bool fullBarCode);

    // One page (from 1) of goods and combos. Locally the request's etypeId
    // becomes the login's employee; `searchByPtype` gives one record per
    // goods item, otherwise one per unit and SKU. An answer that is not code
    // 200 with data gives an empty list. The back end's look-up is left when
    // the cashier closes its spinner: it ends at once as a reported Cancel.
    static QCoro::Task<Result<std::vector<model::PtypeListModel>>> selectPtypeAndCombo(
        QObject* context, int pageIndex, int pageSize, model::BillPtypeRequest request);

    // The prices of the lines in the store. No lines give none without a
    // call; a missing store fails. The back end is asked only for lines that
    // are not combo detail rows; the local database gets every line.
    static QCoro::Task<Result<std::vector<model::PtypePriceDto>>> getPtypePrice(
        QObject* context, std::vector<model::GoodsDetailDto> lines);

    // The units of a goods item. An answer with another code fails with the
    // answer's message.
    static QCoro::Task<Result<std::vector<model::PtypeUnitDto>>> getPtypeUnitList(QObject* context, QString ptypeId,
                                                                                  QString skuId);

    // The goods classes under the top class.
    static QCoro::Task<Result<std::vector<model::GoodsType>>> getPtypeAllRootType(QObject* context);

    // Writes the line's price into the store's price book (no loading
    // indicator). The back end decides whether the user may; with the local
    // database in use, the answered row id takes the same price locally.
    static QCoro::Task<Result<bool>> addOrUpdateOtypePrice(QObject* context, model::GoodsDetailDto line);

    // The stock rows a saved bill changes in the store's warehouse: out lines
    // first (negative), then in lines (positive), in base units; combo heads
    // and lines without a positive quantity give none; rows of the same goods,
    // SKU and warehouse are summed into the first.
    static std::vector<core::Json> stockRowsOfBill(const std::vector<model::GoodsDetailDto>& inDetail,
                                                   const std::vector<model::GoodsDetailDto>& outDetail,
                                                   const QString& ktypeId);
    // Applies a saved bill's stock rows to the local stock. Does nothing when
    // both lists are empty or the local database is not in use. Never fails:
    // a failure (a missing store warehouse too) only goes to the debug log.
    static void changePtypeStockQtyByGoodsBill(const std::vector<model::GoodsDetailDto>& inDetail = {},
                                               const std::vector<model::GoodsDetailDto>& outDetail = {});
};

// The store requests of the member and requisition screens.
class BaseInfoModel {
public:
    // The stores not stopped; nullopt when the answer has no data (and
    // offline).
    static QCoro::Task<Result<std::optional<std::vector<model::Otype>>>> getOtypeList(QObject* context);
    // The stores with their warehouses; none without data.
    static QCoro::Task<Result<std::vector<model::OtypeWithKtypeDTO>>> selectOtypeWithKtype(QObject* context);
};

} // namespace goods
