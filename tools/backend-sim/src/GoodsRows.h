#pragma once

#include "backendsim/Store.h"

#include <string>

namespace backendsim {

// The rows the till downloads into its local goods tables, kept per company
// in sim_goods_row: one JSON object per row (the wire form, camelCase keys),
// numbered 1, 2, ... per company and kind so that a page is a range of
// numbers. `ptype_id` is the goods item a row belongs to (a combo's id for
// its content lines), for the goods-by-ids call.
//
// Kinds: "ptype", "price", "otypePrice", "limit", "stock", "sku", "unit",
// "combo", "fullbarcode", "xcode".
void createGoodsRowSchema(Store& store);

// The goods the online search sells (`saleGoods` and `saleCombos` of
// goods.json, stock from `goods`) and the goods classes as rows of every
// company of the demo data that has none yet. When the demo catalogue has
// changed since the rows were made, the demo rows are made again, in front
// of the generated goods and those made at the till.
void seedDemoGoodsRows(Store& store, const Store::Json& demo);

// `count` generated goods for the first company, replacing goods generated
// earlier (the demo goods stay): names from a list of brands, kinds and
// sizes, codes, EAN-13 barcodes, 1 to 3 units, SKUs, retail and store
// prices, stock in every warehouse of the company's stores, and about one
// combo in fifty. The same count always gives the same rows. A count equal
// to the one generated last time does nothing.
void seedGeneratedGoods(Store& store, long long count);
// The rows of a goods item made at the till ("ptype" and "otype" of the
// save): the item, its SKU and unit, its retail price, the store price of
// the price-book request and its code.
void addCreatedGoodsRows(Store& store, const std::string& profileId, const std::string& ptypeId,
                         const Store::Json& ptype, const Store::Json& otype);

} // namespace backendsim
