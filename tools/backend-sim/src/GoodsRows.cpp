/*
 * Fills the table sim_goods_row with the rows of a goods download, each a JSON text filed under
 * company, kind and a running number. Rows come from the demo catalogue, from a generator with a
 * fixed seed, or from goods created one at a time, and all pass through RowWriter, which numbers
 * and batches them. The origin is stored with each row, so one set can be replaced without
 * deleting the others. Two settings remember what was last written, so unchanged data is not
 * written again. Companies, stores and accounts must be in the store beforehand.
 */
#include "GoodsRows.h"

#include "Data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace backendsim {

namespace {

using Json = Store::Json;

// Ids of generated rows: a distinct range per kind.
constexpr long long kGeneratedIdBase = 3000000000LL;
// The barcodes of generated goods: 69 and ten digits from this number on.
constexpr long long kGeneratedBarcodeBase = 1000000LL;

// Numbers above this are out of the way while the demo rows are written
// again in front of the others (seedDemoGoodsRows).
constexpr long long kSeqParked = 1000000000000LL;

// Collects rows and writes them many to a statement. Rows are numbered on
// from the last number of their kind, so the numbers stay without gaps.
class RowWriter {
public:
    // Where rows come from; "generated" in sim_goods_row.
    enum class Origin { Demo = 0, Generated = 1, Created = 2 };

    // Reads the highest number of each kind once, here. Rows of the company must therefore be
    // deleted or parked before the writer is made, and two writers for one company must not
    // overlap, or their numbers collide on the primary key. Parked rows are left out of the
    // maximum.
    RowWriter(Store& store, std::string profileId, Origin origin)
        : store_(store)
        , profileId_(std::move(profileId))
        , origin_(origin)
    {
        for (const Json& r : store.query("SELECT kind, MAX(seq) AS last FROM sim_goods_row WHERE profile_id = ? "
                                         "AND seq < ? GROUP BY kind",
                                         {profileId_, kSeqParked}))
            nextSeq_[r["kind"].get<std::string>()] = r["last"].get<long long>();
    }

    // Only buffers the row until a batch is full. The caller has to call flush() at the end, since
    // no destructor does it. The row must hold a text "id", or at() throws.
    void add(const std::string& kind, const std::string& ptypeId, const Json& row)
    {
        long long& seq = seqOf(kind);
        ++seq;
        pending_.push_back({kind, seq, row.at("id").get<std::string>(), ptypeId, row.dump()});
        if (pending_.size() >= kRowsPerStatement)
            flush();
    }

    void flush()
    {
        if (pending_.empty())
            return;
        // One INSERT with seven parameters per row, so a full batch binds 200 * 7 = 1400 values.
        std::string sql = "INSERT INTO sim_goods_row(profile_id, kind, seq, id, ptype_id, row, generated) VALUES ";
        std::vector<Json> params;
        params.reserve(pending_.size() * 7);
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            sql += i ? ",(?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?)";
            const Pending& p = pending_[i];
            params.insert(params.end(), {profileId_, p.kind, p.seq, p.id, p.ptypeId, p.row, static_cast<int>(origin_)});
        }
        store_.run(sql, params);
        // Reached only when the statement succeeded; after an exception the rows are still
        // pending, and the callers give up the writer.
        pending_.clear();
    }

private:
    // SQLite limits how many parameters one statement may bind, so a larger batch or another
    // column has to stay within that limit.
    static constexpr std::size_t kRowsPerStatement = 200;
    struct Pending {
        std::string kind;
        long long seq;
        std::string id;
        std::string ptypeId;
        std::string row;
    };

    long long& seqOf(const std::string& kind)
    {
        // A kind seen for the first time is inserted with 0, and add() raises it before use, so
        // its first row gets number 1.
        return nextSeq_[kind];
    }

    Store& store_;
    std::string profileId_;
    Origin origin_;
    // The last number given out per kind, not the next free one.
    std::map<std::string, long long> nextSeq_;
    std::vector<Pending> pending_;
};

// Money as a number with at most two places.
Json money(long long cents) { return static_cast<double>(cents) / 100.0; }

// Shared by class rows (`classed` true), plain goods and combos, which pass pcategory 2. Fields
// without a parameter get fixed values; a caller that knows better overwrites them afterwards, as
// the demo goods do with "weight".
Json ptypeRow(const std::string& profileId, const std::string& id, const std::string& typeId,
              const std::string& parTypeId, const std::string& usercode, const std::string& fullname,
              const std::string& namepy, bool classed, long long pcategory, long long snenabled, bool propenabled,
              bool batchenabled, long long costMode, long long skuPrice, const std::string& barcode,
              const std::string& standard)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["typeid"] = typeId;
    r["partypeid"] = parTypeId;
    r["usercode"] = usercode;
    r["fullname"] = fullname;
    r["shortname"] = fullname;
    r["namepy"] = namepy;
    r["classed"] = classed;
    r["standard"] = standard;
    r["ptypeType"] = "";
    r["costMode"] = costMode;
    r["pcategory"] = pcategory;
    r["taxRate"] = 13;
    r["costPrice"] = 0;
    r["ktypeLimit"] = false;
    r["snenabled"] = snenabled;
    r["propenabled"] = propenabled;
    r["batchenabled"] = batchenabled;
    r["protectDays"] = 0;
    r["protectDaysUnit"] = 0;
    r["weight"] = 0;
    r["weightUnit"] = 0;
    r["skuPrice"] = skuPrice;
    r["barcode"] = barcode;
    r["picUrl"] = nullptr;
    return r;
}

// Writes six property slots whatever the SKU has: a slot beyond `props` gets "0" ids and empty
// names. An empty `props` is the plain SKU of goods without properties, and pairs after the sixth
// are ignored.
Json skuRow(const std::string& profileId, const std::string& id, const std::string& ptypeId,
            const std::vector<std::pair<std::string, std::string>>& props)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["ptypeId"] = ptypeId;
    std::string names, values;
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const bool has = i < static_cast<int>(props.size());
        r["propId" + n] = has ? std::to_string(900 + i) : "0";
        r["propName" + n] = has ? props[static_cast<std::size_t>(i)].first : "";
        r["propvalueId" + n] = has ? std::to_string(9000 + i * 10 + static_cast<int>(props[static_cast<std::size_t>(i)].second.size())) : "0";
        r["propvalueName" + n] = has ? props[static_cast<std::size_t>(i)].second : "";
        if (has) {
            // Names and values are joined with ":" in the same order, so the n-th name belongs to
            // the n-th value.
            names += (names.empty() ? "" : ":") + props[static_cast<std::size_t>(i)].first;
            values += (values.empty() ? "" : ":") + props[static_cast<std::size_t>(i)].second;
        }
    }
    r["picUrl"] = "";
    r["propNames"] = names;
    r["propvalueNames"] = values;
    return r;
}

// `rate` is how many base units make up this unit; the base unit itself has rate 1.
Json unitRow(const std::string& profileId, const std::string& id, const std::string& ptypeId, long long code,
             const std::string& name, long long rate)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["ptypeId"] = ptypeId;
    r["unitCode"] = code;
    r["unitName"] = name;
    r["unitRate"] = rate;
    r["ptypeWeight"] = 0;
    return r;
}

// A `skuId` of "0" makes the price hold for the goods item as a whole; a real id prices one SKU.
Json priceRow(const std::string& profileId, const std::string& id, const std::string& ptypeId,
              const std::string& skuId, const std::string& unitId, long long cents)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["skuId"] = skuId;
    r["ptypeId"] = ptypeId;
    r["unitId"] = unitId;
    r["retailPrice"] = money(cents);
    return r;
}

Json otypePriceRow(const std::string& profileId, const std::string& id, const std::string& ptypeId,
                   const std::string& skuId, const std::string& unitId, const std::string& otypeId, long long cents)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["skuId"] = skuId;
    r["ptypeId"] = ptypeId;
    r["unitId"] = unitId;
    r["salePrice"] = money(cents);
    // The member price is 95 % of the store price, rounded down to the cent: 1999 cents give 1899,
    // or 18.99. Callers with a member price of their own overwrite this field.
    r["saleOtypeVipPrice"] = money(cents * 95 / 100);
    r["xtypeId"] = otypeId;
    return r;
}

Json stockRow(const std::string& profileId, const std::string& id, const std::string& ptypeId,
              const std::string& skuId, const std::string& ktypeId, double qty)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["ktypeId"] = ktypeId;
    r["skuId"] = skuId;
    r["ptypeId"] = ptypeId;
    r["qty"] = qty;
    return r;
}

Json limitRow(const std::string& profileId, const std::string& id, const std::string& ptypeId,
              const std::string& etypeId)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["ptypeId"] = ptypeId;
    r["etypeId"] = etypeId;
    return r;
}

// Builds both kinds of code row; `key` is the field that carries the code, "fullbarcode" or
// "xcode", and the callers ask for "infoType" only with the latter.
Json codeRow(const std::string& profileId, const std::string& id, const std::string& ptypeId,
             const std::string& skuId, const std::string& unitId, const char* key, const std::string& code,
             bool withInfoType)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["ptypeId"] = ptypeId;
    r["skuId"] = skuId;
    r["unitId"] = unitId;
    r[key] = code;
    r["defaulted"] = 1;
    if (withInfoType)
        r["infoType"] = 0;
    return r;
}

// `scale` is the line's share of the combo in per cent, and the total is price times quantity. The
// demo combos overwrite quantity and total with the values of their file.
Json comboDetailRow(const std::string& profileId, const std::string& id, const std::string& comboId,
                    const std::string& ptypeId, const std::string& skuId, const std::string& unitId, long long qty,
                    long long priceCents, double scale)
{
    Json r = Json::object();
    r["id"] = id;
    r["profileId"] = profileId;
    r["comboId"] = comboId;
    r["skuId"] = skuId;
    r["ptypeId"] = ptypeId;
    r["unitId"] = unitId;
    r["qty"] = qty;
    r["price"] = money(priceCents);
    r["total"] = money(priceCents * qty);
    r["gifted"] = false;
    r["scale"] = scale;
    return r;
}

// The prefix and a whole number of at least `width` digits, zeros in front.
std::string padded(const char* prefix, long long value, std::size_t width)
{
    // Longer numbers are not cut: padded("G", 42, 7) is "G0000042", while a number of eight digits
    // would make the text one longer.
    const std::string digits = std::to_string(value);
    std::string text = prefix;
    if (digits.size() < width)
        text.append(width - digits.size(), '0');
    text += digits;
    return text;
}

// An EAN-13 barcode of twelve digits and its check digit.
std::string ean13(const std::string& twelve)
{
    // Digits are weighted 1, 3, 1, 3 and so on from the left. For "690001000010" that is 6 + 27 +
    // 3 + 1 = 37. The text must hold at least twelve characters, all of them digits.
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
    // The check digit fills the sum up to the next ten: 37 needs 3, giving "6900010000103". The
    // outer % 10 turns the 10 of a sum already divisible by ten into 0.
    return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// What the goods rows need to know of a company: its stores get prices, its warehouses get stock,
// and its limited employees get limit rows.
struct Company {
    std::string profileId;
    std::vector<std::string> otypeIds;
    std::vector<std::string> ktypeIds;
    std::vector<std::string> limitedEtypeIds; // employees without the administrator's right
};

// Collects the lists in a fixed order, because the generator walks them while drawing numbers and
// ids: another order would give other rows. With an empty `demo`, the warehouses are those of the
// stores alone.
Company companyOf(Store& store, const std::string& profileId, const Json& demo)
{
    Company c;
    c.profileId = profileId;
    for (const Json& s : store.query("SELECT otype_id, info FROM store WHERE profile_id = ? ORDER BY otype_id", {profileId})) {
        c.otypeIds.push_back(s["otype_id"].get<std::string>());
        // Text that does not parse gives a discarded value, for which member returns null: the
        // store is still listed but adds no warehouse.
        const Json info = Json::parse(s["info"].get<std::string>(), nullptr, false);
        const Json& ktype = member(info, "ktypeId");
        if (ktype.is_string() && std::find(c.ktypeIds.begin(), c.ktypeIds.end(), ktype.get<std::string>()) == c.ktypeIds.end())
            c.ktypeIds.push_back(ktype.get<std::string>());
    }
    // The warehouses the demo goods keep stock in.
    for (const Json& g : member(demo, "goods"))
        if (member(g, "stock").is_object())
            for (const auto& [ktypeId, qty] : g.at("stock").items())
                if (std::find(c.ktypeIds.begin(), c.ktypeIds.end(), ktypeId) == c.ktypeIds.end())
                    c.ktypeIds.push_back(ktypeId);
    // Decided per account, not per employee: one account without the administrator's flag is
    // enough to be listed.
    for (const Json& a : store.query("SELECT DISTINCT etype_id FROM account WHERE profile_id = ? AND admin = 0 ORDER BY etype_id", {profileId}))
        c.limitedEtypeIds.push_back(a["etype_id"].get<std::string>());
    return c;
}

// A text of the demo data: a text as it is, a whole number in digits, else
// the fallback (null included).
std::string demoText(const Json& v, const std::string& fallback = {})
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<long long>());
    return fallback;
}

// Rounds instead of cutting, since 19.99 * 100 comes out just below 1999 in floating point.
// Anything that is not a number counts as 0.
long long demoCents(const Json& v) { return v.is_number() ? std::llround(v.get<double>() * 100) : 0; }

// The stock of a goods item per warehouse (`goods` of the demo data, in base
// units): what the online search divides by the unit rate.
const Json& demoStock(const Json& demo, const std::string& ptypeId)
{
    for (const Json& g : member(demo, "goods"))
        if (demoText(member(g, "id")) == ptypeId)
            return member(g, "stock");
    // Null, not an empty object, for goods without an entry; the caller then writes no stock rows.
    static const Json none;
    return none;
}

// The download rows of the demo catalogue are the goods the online search
// sells (`saleGoods`, `saleCombos`): the same ids, SKUs, units, barcodes,
// prices and combo contents, so a till with its local goods database finds
// what the online search finds at the same price.
void seedCompanyDemoGoods(Store& store, const Json& demo, const Company& c)
{
    RowWriter w(store, c.profileId, RowWriter::Origin::Demo);
    const std::string& p = c.profileId;
    // Numbers the rows that have no id in the demo data, such as prices and codes, from 900001 on.
    // The counter starts again for each company and follows the order of the files, so inserting
    // goods shifts the ids after it.
    long long next = 900000;
    const auto nextId = [&next] { return std::to_string(++next); };

    // Classes are written as "ptype" rows as well, ahead of the goods, with `classed` true and no
    // SKU, unit or price rows.
    for (const Json& cls : member(demo, "goodsClasses")) {
        const std::string id = demoText(member(cls, "id"));
        w.add("ptype", id,
              ptypeRow(p, id, demoText(member(cls, "typeid")), demoText(member(cls, "partypeid")), "",
                       demoText(member(cls, "fullname")), "", true, 0, 0, false, false, 0, 0, "", ""));
    }
    for (const Json& g : member(demo, "saleGoods")) {
        const std::string id = demoText(member(g, "id"));
        // Passed below both as the item's own type id and as its parent's.
        const std::string typeId = demoText(member(g, "typeid"), "00001");
        const bool flag = member(g, "batchenabled") == true;
        Json ptype = ptypeRow(p, id, typeId, typeId, demoText(member(g, "usercode")), demoText(member(g, "fullname")),
                              "", false, member(g, "pcategory").is_number_integer() ? g.at("pcategory").get<long long>() : 0,
                              member(g, "snenabled").is_number_integer() ? g.at("snenabled").get<long long>() : 0,
                              member(g, "propenabled") == true, flag, 0, 0, "", "");
        if (member(g, "weight").is_number())
            ptype["weight"] = g.at("weight");
        w.add("ptype", id, ptype);
        const Json& skus = member(g, "skus");
        const Json& units = member(g, "units");
        for (const Json& sku : skus) {
            // Starting from a SKU without properties puts all the keys in place in their usual
            // order; the loop then fills in the ids and value names the demo data has.
            Json row = skuRow(p, demoText(member(sku, "id")), id, {});
            for (int n = 1; n <= 6; ++n) {
                const std::string k = std::to_string(n);
                row["propId" + k] = demoText(member(sku, ("propId" + k).c_str()), "0");
                row["propvalueId" + k] = demoText(member(sku, ("propvalueId" + k).c_str()), "0");
                row["propvalueName" + k] = demoText(member(sku, ("propvalueName" + k).c_str()));
            }
            w.add("sku", id, row);
        }
        for (const Json& unit : units) {
            const std::string unitId = demoText(member(unit, "id"));
            w.add("unit", id,
                  unitRow(p, unitId, id, member(unit, "unitCode").is_number_integer() ? unit.at("unitCode").get<long long>() : 1,
                          demoText(member(unit, "unitName")),
                          member(unit, "unitRate").is_number_integer() ? unit.at("unitRate").get<long long>() : 1));
            // Prices are not kept per SKU: one retail price per unit, and the
            // store price (0 for none: the retail price sells) with the
            // member price in every store.
            w.add("price", id, priceRow(p, nextId(), id, "0", unitId, demoCents(member(unit, "retailPrice"))));
            for (const std::string& o : c.otypeIds) {
                Json book = otypePriceRow(p, nextId(), id, "0", unitId, o, demoCents(member(unit, "otypePrice")));
                // Replaces the computed 95 % with the member price of the demo data, which is 0
                // when the unit names none.
                book["saleOtypeVipPrice"] = money(demoCents(member(unit, "vipPrice")));
                w.add("otypePrice", id, book);
            }
            // Codes are written for each pair of SKU and unit: two SKUs and two units give four
            // barcode rows and four scale-code rows, where the item has those codes. All SKUs of a
            // unit share its barcode.
            for (const Json& sku : skus) {
                const std::string skuId = demoText(member(sku, "id"));
                const std::string barcode = demoText(member(unit, "barcode"));
                if (!barcode.empty())
                    w.add("fullbarcode", id, codeRow(p, nextId(), id, skuId, unitId, "fullbarcode", barcode, false));
                // The scale code belongs to the goods item: every unit answers it.
                const std::string xcode = demoText(member(g, "xcode"));
                if (!xcode.empty())
                    w.add("xcode", id, codeRow(p, nextId(), id, skuId, unitId, "xcode", xcode, true));
            }
        }
        // Each SKU gets the item's full quantity in each warehouse, not a part of it. A quantity
        // that is not a number throws, and seedDemoGoodsRows rolls the company back.
        const Json& stock = demoStock(demo, id);
        if (stock.is_object())
            for (const Json& sku : skus)
                for (const auto& [ktypeId, qty] : stock.items())
                    w.add("stock", id, stockRow(p, nextId(), id, demoText(member(sku, "id")), ktypeId, qty.get<double>()));
        // Each demo goods item gets a row for each limited employee; combos below get none.
        for (const std::string& e : c.limitedEtypeIds)
            w.add("limit", id, limitRow(p, nextId(), id, e));
    }
    for (const Json& combo : member(demo, "saleCombos")) {
        const std::string id = demoText(member(combo, "id"));
        const std::string unitId = demoText(member(combo, "unitId"));
        const std::string typeId = demoText(member(combo, "typeid"), "00001");
        // The combo's barcode sits on this row itself; no "fullbarcode" rows are written for
        // combos.
        w.add("ptype", id,
              ptypeRow(p, id, typeId, typeId, demoText(member(combo, "usercode")), demoText(member(combo, "fullname")), "",
                       false, 2, 0, false, false, 0, 0, demoText(member(combo, "fullbarcode")), ""));
        w.add("sku", id, skuRow(p, demoText(member(combo, "skuId")), id, {}));
        w.add("unit", id, unitRow(p, unitId, id, 1, "套", 1));
        w.add("price", id, priceRow(p, nextId(), id, "0", unitId, demoCents(member(combo, "price"))));
        // The content lines as the search gives them: quantity, price, the
        // line's part of the combo's price and its share in per cent.
        for (const Json& d : member(combo, "details")) {
            const Json& share = member(d, "scale");
            Json row = comboDetailRow(p, nextId(), id, demoText(member(d, "ptypeId")), demoText(member(d, "skuId")),
                                      demoText(member(d, "unitId")), 1, demoCents(member(d, "price")),
                                      share.is_number() ? share.get<double>() : 0.0);
            // Copied as JSON, so a quantity or total stays exactly as the file gives it; the 1
            // passed to the builder above is overwritten.
            row["qty"] = member(d, "qty");
            row["total"] = member(d, "total");
            w.add("combo", id, row);
        }
    }
    // Writes the last, partly filled batch, which would otherwise be lost.
    w.flush();
}

// Words of generated goods names, each with its pinyin initials.
struct Word {
    const char* text;
    const char* py;
};
// Picks depend on the size and order of these tables. Changing one changes the generated goods but
// not the stored setting, so the edition number in seedGeneratedGoods has to go up with it.
constexpr std::array<Word, 16> kBrands{{{"康师傅", "ksf"}, {"统一", "ty"}, {"农夫山泉", "nfsq"}, {"伊利", "yl"},
                                        {"蒙牛", "mn"}, {"旺旺", "ww"}, {"达利园", "dly"}, {"三只松鼠", "szss"},
                                        {"良品铺子", "lppz"}, {"百事", "bs"}, {"娃哈哈", "whh"}, {"金龙鱼", "jly"},
                                        {"海天", "ht"}, {"洽洽", "qq"}, {"德芙", "df"}, {"立白", "lb"}}};
constexpr std::array<Word, 24> kKinds{{{"红烧牛肉面", "hsnrm"}, {"冰红茶", "bhc"}, {"矿泉水", "kqs"}, {"纯牛奶", "cnn"},
                                       {"酸奶", "sn"}, {"雪饼", "xb"}, {"小面包", "xmb"}, {"夏威夷果", "xwyg"},
                                       {"猪肉脯", "zrf"}, {"可乐", "kl"}, {"绿茶", "lc"}, {"调和油", "tiy"},
                                       {"生抽", "sc"}, {"瓜子", "gz"}, {"巧克力", "qkl"}, {"洗衣液", "xyy"},
                                       {"苏打饼干", "sdbg"}, {"橙汁", "cz"}, {"八宝粥", "bbz"}, {"火腿肠", "htc"},
                                       {"薯片", "sp"}, {"牙膏", "yg"}, {"纸巾", "zj"}, {"大米", "dm"}}};
constexpr std::array<const char*, 10> kSizes{"250ml", "500ml", "1L", "1.5L", "100g", "250g", "500g", "1kg", "12袋装", "5kg"};
constexpr std::array<const char*, 4> kBaseUnits{"个", "瓶", "袋", "盒"};
// Must have at least three entries, like the flavours below: a generated item takes up to three
// SKUs from the front of one of the two.
constexpr std::array<const char*, 3> kColours{"红色", "蓝色", "白色"};
constexpr std::array<const char*, 3> kFlavours{"原味", "香辣", "五香"};

} // namespace

void createGoodsRowSchema(Store& store)
{
    // The key is the running number within company and kind, so `id` may repeat as far as the
    // table is concerned. `generated` holds the number of RowWriter::Origin, 0 to 2, rather than a
    // yes or no.
    store.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sim_goods_row(
  profile_id TEXT NOT NULL, kind TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, ptype_id TEXT NOT NULL,
  row TEXT NOT NULL, generated INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(profile_id, kind, seq));
CREATE INDEX IF NOT EXISTS sim_goods_row_ptype ON sim_goods_row(profile_id, ptype_id);
)SQL");
}

// What the demo rows are made of: when it changes, the rows are made again.
std::string demoCatalogueFingerprint(const Json& demo)
{
    // "goods" belongs in here because the stock rows come from it. The code that builds the rows
    // does not count: after a change to a builder alone, the fingerprint is the same and seeded
    // companies keep their old rows.
    std::string text;
    for (const char* key : {"goodsClasses", "saleGoods", "saleCombos", "goods"})
        text += member(demo, key).dump();
    // std::hash may differ between standard libraries. A data file moved to another build may then
    // have its demo rows written again, with the same content.
    return std::to_string(std::hash<std::string>{}(text));
}

void seedDemoGoodsRows(Store& store, const Json& demo)
{
    const std::string fingerprint = demoCatalogueFingerprint(demo);
    // A data file without the setting counts as changed.
    const bool changed = store.setting("demoGoodsRows") != fingerprint;
    for (const Json& company : store.query("SELECT profile_id FROM company ORDER BY rowid")) {
        const std::string profileId = company["profile_id"].get<std::string>();
        // Rows of any origin count here. A company without rows is seeded even when the catalogue
        // is unchanged, for example one added later.
        const bool seeded = store.queryOne("SELECT 1 AS x FROM sim_goods_row WHERE profile_id = ? LIMIT 1", {profileId}).has_value();
        if (seeded && !changed)
            continue;
        store.exec("BEGIN");
        try {
            // The demo rows of an older catalogue go; the generated goods and
            // those made at the till stay behind the new demo rows, in their
            // order and without gaps.
            store.run("DELETE FROM sim_goods_row WHERE profile_id = ? AND generated = 0", {profileId});
            // Moves the remaining rows out of the range the demo rows are about to take, where
            // they would collide on the primary key: number 41 becomes 1000000000041.
            store.run("UPDATE sim_goods_row SET seq = seq + ? WHERE profile_id = ?", {kSeqParked, profileId});
            // The writer made in there ignores the parked rows and so starts again at 1 for each
            // kind.
            seedCompanyDemoGoods(store, demo, companyOf(store, profileId, demo));
            // Brings the parked rows back: each gets its place among the parked rows of its kind
            // plus the highest demo number of that kind, or plus 0 when there is none. With 45
            // demo rows, parked 1000000000041 and 1000000000042 become 46 and 47.
            store.run("UPDATE sim_goods_row SET seq = r.n FROM (SELECT s.rowid AS rid, ROW_NUMBER() OVER "
                      "(PARTITION BY s.kind ORDER BY s.seq) + IFNULL((SELECT MAX(d.seq) FROM sim_goods_row d WHERE "
                      "d.profile_id = s.profile_id AND d.kind = s.kind AND d.seq < ?), 0) AS n FROM sim_goods_row s "
                      "WHERE s.profile_id = ? AND s.seq >= ?) AS r WHERE sim_goods_row.rowid = r.rid",
                      {kSeqParked, profileId, kSeqParked});
        } catch (...) {
            // Undoes this company alone; those before it are already committed.
            store.exec("ROLLBACK");
            throw;
        }
        store.exec("COMMIT");
    }
    // Saved only after all companies are done. If one fails, the old fingerprint stays and the
    // next call writes them all again.
    if (changed)
        store.setSetting("demoGoodsRows", fingerprint);
}

// Adds the rows of one new goods item from the two JSON objects of its creation. Only the first
// unit and the first store price are used. Both arguments must be objects, since value() throws on
// anything else.
void addCreatedGoodsRows(Store& store, const std::string& profileId, const std::string& ptypeId, const Json& ptype,
                         const Json& otype)
{
    // A number under the key gives an empty text too; only JSON strings are read.
    const auto text = [](const Json& o, const char* key) {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // "12.5" becomes 1250. stod throws on empty or unreadable text, which then counts as 0.
    const auto cents = [](const std::string& price) {
        try {
            return std::llround(std::stod(price) * 100);
        } catch (...) {
            return 0LL;
        }
    };
    const Json units = ptype.value("units", Json::array());
    const Json unit = units.is_array() && !units.empty() ? units[0] : Json::object();
    const Json rows = otype.value("undefinedList", Json::array());
    const Json book = rows.is_array() && !rows.empty() ? rows[0] : Json::object();
    // Ids are derived from the goods id rather than drawn: goods "77" get SKU "5177", unit "5277",
    // and "771", "772" and so on for the price and code rows.
    const std::string unitId = "52" + ptypeId;
    const std::string skuId = "51" + ptypeId;
    long long next = 0;
    const auto nextId = [&] { return ptypeId + std::to_string(++next); };

    // Marked Created, so neither a new demo catalogue nor another generated count deletes these
    // rows.
    RowWriter w(store, profileId, RowWriter::Origin::Created);
    w.add("ptype", ptypeId,
          ptypeRow(profileId, ptypeId, text(ptype, "partypeid"), text(ptype, "partypeid"), text(ptype, "usercode"),
                   text(ptype, "fullname"), "", false, 0, 0, false, false, 0, 0, "", ""));
    w.add("sku", ptypeId, skuRow(profileId, skuId, ptypeId, {}));
    w.add("unit", ptypeId, unitRow(profileId, unitId, ptypeId, 1, text(unit, "unitName"), 1));
    w.add("price", ptypeId, priceRow(profileId, nextId(), ptypeId, skuId, unitId, cents(text(unit, "retailPrice"))));
    // Without a store id there is nothing to attach a store price to, and the row is left out.
    if (!text(book, "xtypeId").empty()) {
        Json o = otypePriceRow(profileId, nextId(), ptypeId, skuId, unitId, text(book, "xtypeId"),
                               cents(text(book, "salePrice")));
        o["saleOtypeVipPrice"] = money(cents(text(book, "saleOtypeVipPrice")));
        w.add("otypePrice", ptypeId, o);
    }
    if (!text(ptype, "usercode").empty())
        w.add("xcode", ptypeId, codeRow(profileId, nextId(), ptypeId, skuId, unitId, "xcode", text(ptype, "usercode"), true));
    // At most six rows are pending, so all of them go out in one statement and appear together or
    // not at all.
    w.flush();
}

// Makes `count` goods for the first company, or none when there is no company. A negative count is
// taken as 0, and 0 removes the goods generated before.
void seedGeneratedGoods(Store& store, long long count)
{
    const auto first = store.queryOne("SELECT profile_id FROM company ORDER BY rowid LIMIT 1");
    if (!first)
        return;
    // Ten barcode digits hold a million goods.
    count = std::clamp(count, 0LL, 1000000LL);
    // The generator's edition with the count: goods of an older generator
    // are made again.
    const std::string countText = "2:" + std::to_string(count);
    if (store.setting("generatedGoods") == countText)
        return;
    // No demo data is passed, so stock is generated only for the warehouses named by the company's
    // stores.
    const Company c = companyOf(store, (*first)["profile_id"].get<std::string>(), Json::object());
    const std::string& p = c.profileId;

    store.exec("BEGIN");
    try {
        // Generated rows come after the demo rows of their kind: dropping
        // them leaves the numbers without gaps.
        store.run("DELETE FROM sim_goods_row WHERE profile_id = ? AND generated = 1", {p});
        // Made after the DELETE, because it reads the highest remaining numbers when it is
        // constructed.
        RowWriter w(store, p, RowWriter::Origin::Generated);
        // The fixed seed makes each run draw the same numbers. The goods therefore depend on the
        // order of the pick() calls: one more call anywhere changes everything drawn after it.
        std::mt19937_64 random(20261214);
        const auto pick = [&random](long long n) { return static_cast<long long>(random() % static_cast<unsigned long long>(n)); };
        // One counter for all rows, whatever their kind: the first goods item is 3000000001, its
        // SKU 3000000002 and its unit id comes next.
        long long nextId = kGeneratedIdBase;
        const auto id = [&nextId] { return std::to_string(++nextId); };
        // Plain goods the combos are made of: id, SKU, base unit and price.
        struct Part {
            std::string ptypeId, skuId, unitId;
            long long cents;
        };
        std::vector<Part> parts;

        for (long long i = 0; i < count; ++i) {
            const std::string ptypeId = id();
            const std::string usercode = padded("G", i + 1, 7);
            const std::string typeId = i % 2 ? "00002" : "00001";
            // Every fiftieth item, the first at i = 49, is a combo, provided at least three
            // possible parts exist by then.
            const bool combo = i % 50 == 49 && parts.size() >= 3;
            if (combo) {
                const long long detailCount = 2 + pick(2);
                long long cents = 0;
                // Points into `parts`, which must not grow while these are in use; the branch for
                // combos adds nothing to it. The same part may be drawn twice and then makes two
                // lines.
                std::vector<std::pair<const Part*, long long>> chosen;
                for (long long d = 0; d < detailCount; ++d) {
                    const Part& part = parts[static_cast<std::size_t>(pick(static_cast<long long>(parts.size())))];
                    const long long qty = 1 + pick(3);
                    chosen.emplace_back(&part, qty);
                    cents += part.cents * qty;
                }
                // At least 1, as it is a divisor below. It is kept before the discount because the
                // shares compare the parts with each other, not with the combo's price.
                const long long worth = std::max(1LL, cents); // what the parts sell for apart
                cents = cents * 9 / 10; // a combo sells below its parts
                const std::string name = std::string("超值组合") + std::to_string(i / 50 + 1) + "号";
                w.add("ptype", ptypeId,
                      ptypeRow(p, ptypeId, typeId, typeId, usercode, name, "czzh", false, 2, 0, false, false, 0, 0,
                               "", ""));
                const std::string skuId = id(), unitId = id();
                w.add("sku", ptypeId, skuRow(p, skuId, ptypeId, {}));
                w.add("unit", ptypeId, unitRow(p, unitId, ptypeId, 1, "套", 1));
                w.add("price", ptypeId, priceRow(p, id(), ptypeId, "0", unitId, cents));
                // Each line's share of the combo in per cent, by what its goods
                // are worth; the last takes what the others leave of 100.
                long long sharesLeft = 10000; // hundredths of a per cent
                // For lines worth 1000 and 500 cents, the first gets 1000 * 10000 / 1500 = 6666,
                // or 66.66 %, and the last the remaining 33.34 %. Dividing rounds down, so handing
                // the rest to the last line keeps the sum at exactly 100.
                for (std::size_t d = 0; d < chosen.size(); ++d) {
                    const auto& [part, qty] = chosen[d];
                    const long long share = d + 1 < chosen.size() ? part->cents * qty * 10000 / worth : sharesLeft;
                    sharesLeft -= share;
                    w.add("combo", ptypeId,
                          comboDetailRow(p, id(), ptypeId, part->ptypeId, part->skuId, part->unitId, qty, part->cents,
                                         static_cast<double>(share) / 100.0));
                }
                // Combos skip everything below: they get no barcode, stock or limit rows and never
                // become a part of another combo.
                continue;
            }

            const Word& brand = kBrands[static_cast<std::size_t>(pick(kBrands.size()))];
            const Word& kind = kKinds[static_cast<std::size_t>(pick(kKinds.size()))];
            const char* size = kSizes[static_cast<std::size_t>(pick(kSizes.size()))];
            const std::string name = std::string(brand.text) + kind.text + " " + size;
            const std::string namepy = std::string(brand.py) + kind.py;
            // One goods item in ten comes in two or three SKUs.
            std::vector<std::vector<std::pair<std::string, std::string>>> skus;
            if (i % 10 == 3) {
                const bool colours = pick(2) == 0;
                // Two or three, which is as many as the colour and flavour tables hold.
                const long long n = 2 + pick(2);
                for (long long s = 0; s < n; ++s)
                    skus.push_back({{colours ? "颜色" : "口味",
                                     colours ? kColours[static_cast<std::size_t>(s)] : kFlavours[static_cast<std::size_t>(s)]}});
            } else {
                skus.push_back({});
            }
            // Whether each SKU has its own price. With a single SKU the second draw does not
            // happen at all.
            const bool skuPrice = skus.size() > 1 && pick(2) == 0;
            // One, two or three units: the base unit, a pack, a case.
            const long long unitCount = 1 + (pick(10) < 6 ? 0 : pick(10) < 7 ? 1 : 2);
            const long long packRate = std::array<long long, 3>{6, 12, 24}[static_cast<std::size_t>(pick(3))];
            // From 1.50 to 61.49 for one base unit.
            const long long baseCents = 150 + pick(6000);

            std::vector<std::string> skuIds;
            for (std::size_t s = 0; s < skus.size(); ++s)
                skuIds.push_back(id());
            struct Unit {
                std::string id;
                long long rate;
            };
            // The base unit has rate 1, the pack its drawn rate and the case four packs: a pack of
            // 12 gives 1, 12 and 48.
            std::vector<Unit> units;
            for (long long u = 0; u < unitCount; ++u)
                units.push_back({id(), u == 0 ? 1 : u == 1 ? packRate : packRate * 4});

            // Above the demo goods' barcodes (690000000001x…): a scan of a
            // demo code never finds a generated goods item.
            const long long serial = kGeneratedBarcodeBase + (i + 1) * 10;
            // Serials are ten apart, which leaves room for the item's further codes: SKU * 3 +
            // unit is at most 2 * 3 + 2 = 8 and never reaches the next item.
            const std::string twelve = padded("69", serial, 10);
            w.add("ptype", ptypeId,
                  ptypeRow(p, ptypeId, typeId, typeId, usercode, name, namepy, false, 0, 0, skus.size() > 1,
                           false, 0, skuPrice ? 1 : 0, ean13(twelve), size));
            for (std::size_t s = 0; s < skus.size(); ++s)
                w.add("sku", ptypeId, skuRow(p, skuIds[s], ptypeId, skus[s]));
            for (std::size_t u = 0; u < units.size(); ++u)
                w.add("unit", ptypeId,
                      unitRow(p, units[u].id, ptypeId, static_cast<long long>(u) + 1,
                              u == 0 ? kBaseUnits[static_cast<std::size_t>(i % 4)] : u == 1 ? "提" : "箱",
                              units[u].rate));
            // One item in five also has store prices; for the others no such rows are written.
            const bool storePrice = i % 5 == 0;
            for (std::size_t u = 0; u < units.size(); ++u) {
                // Larger units are 5 % cheaper per piece: at 500 cents, a pack of 12 costs 500 *
                // 12 * 95 / 100 = 5700. Multiplying first keeps the rounding to the last division.
                const long long cents = baseCents * units[u].rate * (u == 0 ? 100 : 95) / 100;
                // "0" stands for one price shared by all SKUs, so the loop below runs once per
                // unit; otherwise it runs once per SKU.
                const std::vector<std::string> priced = skuPrice ? skuIds : std::vector<std::string>{"0"};
                for (std::size_t s = 0; s < priced.size(); ++s) {
                    // Each further SKU costs 50 cents more than the one before, in every unit.
                    const long long skuCents = cents + static_cast<long long>(s) * 50;
                    w.add("price", ptypeId, priceRow(p, id(), ptypeId, priced[s], units[u].id, skuCents));
                    // The store price is nine tenths of the retail price, and otypePriceRow takes
                    // the member price from that: 57.00 gives 51.30 and 48.73.
                    if (storePrice)
                        for (const std::string& o : c.otypeIds)
                            w.add("otypePrice", ptypeId,
                                  otypePriceRow(p, id(), ptypeId, priced[s], units[u].id, o, skuCents * 9 / 10));
                }
            }
            for (std::size_t s = 0; s < skuIds.size(); ++s) {
                for (const std::string& k : c.ktypeIds)
                    w.add("stock", ptypeId,
                          stockRow(p, id(), ptypeId, skuIds[s], k, static_cast<double>(pick(500))));
                for (std::size_t u = 0; u < units.size(); ++u) {
                    // The base unit of the first SKU has the goods' own barcode.
                    std::string code = ean13(twelve);
                    if (s || u) {
                        // For i = 3 the serial is 1000040; its second SKU (s = 1) in the case (u =
                        // 2) gets 1000040 + 5 before the check digit is added.
                        code = ean13(padded("69", serial + static_cast<long long>(s * 3 + u), 10));
                    }
                    w.add("fullbarcode", ptypeId, codeRow(p, id(), ptypeId, skuIds[s], units[u].id, "fullbarcode", code, false));
                }
                // One code per SKU, for the base unit only: the second SKU of the item with i = 3
                // gets "G0000004-2".
                w.add("xcode", ptypeId,
                      codeRow(p, id(), ptypeId, skuIds[s], units[0].id, "xcode",
                              usercode + "-" + std::to_string(s + 1), true));
            }
            // One item in four gets limit rows, one for each limited employee.
            if (i % 4 == 0)
                for (const std::string& e : c.limitedEtypeIds)
                    w.add("limit", ptypeId, limitRow(p, id(), ptypeId, e));
            // Only goods with a single SKU can be parts, as a combo line names one SKU and one
            // price. baseCents is exactly the base unit's retail price, and the list stops growing
            // at 1000.
            if (skus.size() == 1 && parts.size() < 1000)
                parts.push_back({ptypeId, skuIds[0], units[0].id, baseCents});
        }
        w.flush();
        // Written inside the transaction, so a failure rolls it back with the rows and the next
        // call starts over instead of taking the goods for finished.
        store.setSetting("generatedGoods", countText);
    } catch (...) {
        store.exec("ROLLBACK");
        throw;
    }
    store.exec("COMMIT");
}

} // namespace backendsim
