// Bill calls: validation, saving (plain, with scan payment, with scan refund),
// scan payments and their status, pay state, deletes, print counts, loading a
// bill, the member figures of a bill, the upload of offline bills and the
// requisition save.
//
// Saved bills are kept whole: the head in sim_bill, each goods line in
// sim_bill_detail and each payment in sim_bill_payment, so that a bill loaded
// back has the lines and payments it was saved with.
//
// Rules of the simulator:
// - validation: a bill without goods lines is an ERROR; a line whose base
//   quantity is above the stock kept in sim_stock for its goods (and SKU) is an
//   ERROR with one exception per short line; a line sold below its cost price
//   needs the cashier's CONFIRM; anything else is SUCCESS.
// - scan payment: the payment code's last digit decides: 4 cancelled by the
//   customer ("4"), 9 waiting ("9"; the status query then reports it paid and
//   the bill is saved), anything else paid ("1"). A code ending in 99 stays
//   waiting: every status query answers "9" and nothing is saved. A code
//   ending in 89 waits and then fails: the status query answers "4" with the
//   provider's error "余额不足" and nothing is saved.
// - a saved bill with a member (its "vipCardId") keeps that member in
//   sim_bill_vip as the back end keeps him with the bill: his id, and the
//   phone and name he had when the bill was saved, the principal and gift of
//   his stored value the bill moved (spent by a sale, given back by a return
//   or a refunding exchange: the lines of the asset change bill it sent, else
//   the save's "storedValue" and "giveStoredValue"),
//   and the bill's member asset change bill (a return's or an exchange's as
//   the till sent it under "VipAsserts"; a sale's made here: "-<principal>"
//   typed "1" and "<gift>" typed "2"). The sold-bill lookup of a return
//   answers them (BillDataRoutes.cpp).
// - every scan payment is kept under its trade number ("outNo"), so the
//   status query also answers for a payment whose answer never reached the
//   till; a payment sent again under a trade number already kept charges
//   nothing new: it gets the kept payment's state (a waiting one that has
//   gone through meanwhile is paid and its bill saved then).
#include "routes/Routes.h"
#include "Data.h"

#include <cmath>
#include <cstdlib>

namespace backendsim {

namespace {

double numberOf(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        return end && *end == '\0' ? d : 0.0;
    }
    return 0.0;
}

std::string textOf(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_null())
        return {};
    return v.dump();
}

std::string field(const Json& o, const char* key)
{
    auto it = o.find(key);
    return it == o.end() ? std::string() : textOf(*it);
}

bool isEmptyText(const std::string& s) { return s.empty() || s == "null" || s.find_first_not_of(' ') == std::string::npos; }

std::string nextNumber(Store& store, const std::string& key)
{
    long long n = std::atoll(store.setting(key).value_or("0").c_str()) + 1;
    store.setSetting(key, std::to_string(n));
    return std::to_string(n);
}

std::string newVchcode(Store& store) { return std::to_string(7000000000LL + std::atoll(nextNumber(store, "bill_seq").c_str())); }

std::string billNumberFor(Store& store, const std::string& vchtype)
{
    const std::string prefix = vchtype == "SaleBackBill" ? "XSTH" : vchtype == "SaleChangeBill" ? "XSHH" : "XS";
    std::string n = nextNumber(store, "bill_number_seq");
    while (n.size() < 6)
        n = "0" + n;
    return prefix + "-" + beijingNow().substr(0, 10) + "-" + n;
}

// The goods lines of both sides.
std::vector<std::pair<std::string, Json>> linesOf(const Json& bill)
{
    std::vector<std::pair<std::string, Json>> out;
    for (const char* side : {"outDetail", "inDetail"}) {
        auto it = bill.find(side);
        if (it != bill.end() && it->is_array())
            for (const Json& line : *it)
                if (line.is_object())
                    out.emplace_back(side, line);
    }
    return out;
}

bool isComboHead(const Json& line)
{
    auto it = line.find("comboRow");
    return it != line.end() && it->is_boolean() && it->get<bool>();
}

Json saveResult(const std::string& resultType, const std::string& message, const Json& exceptions,
                const std::string& vchcode = {}, const std::string& number = {}, const std::string& vchtype = {},
                const std::string& date = {})
{
    Json r = Json::object();
    r["vchcode"] = vchcode.empty() ? Json(nullptr) : Json(vchcode);
    r["billNumber"] = number.empty() ? Json(nullptr) : Json(number);
    r["vchtype"] = vchtype.empty() ? Json(nullptr) : Json(vchtype);
    r["resultType"] = resultType;
    r["exceptionInfo"] = exceptions;
    r["message"] = message;
    r["billDate"] = date;
    return r;
}

Json validate(Store& store, const std::string& profileId, const Json& bill)
{
    const auto lines = linesOf(bill);
    if (lines.empty())
        return saveResult("ERROR", "单据明细不能为空", Json::array({{{"message", "单据明细不能为空"}, {"detailList", Json::array()}}}));
    Json shortDetails = Json::array();
    Json belowCost = Json::array();
    for (const auto& [side, line] : lines) {
        if (side != "outDetail" || isComboHead(line))
            continue;
        const std::string ptypeId = field(line, "ptypeId");
        const std::string skuId = field(line, "skuId");
        const double rate = line.contains("unitRate") && !line["unitRate"].is_null() ? numberOf(line["unitRate"]) : 1.0;
        const double baseQty = numberOf(line.value("unitQty", Json(0))) * (rate > 0 ? rate : 1.0);
        auto stock = store.queryOne("SELECT qty FROM sim_stock WHERE profile_id = ? AND ptype_id = ? AND (sku_id = ? OR sku_id = '0')",
                                    {profileId, ptypeId, skuId.empty() ? "0" : skuId});
        if (stock && baseQty > numberOf((*stock)["qty"])) {
            Json d = Json::object();
            d["ptypeId"] = ptypeId;
            d["pfullname"] = line.value("pFullName", Json(nullptr));
            d["qty"] = std::to_string(baseQty);
            d["stockQty"] = textOf((*stock)["qty"]);
            d["message"] = "库存不足";
            shortDetails.push_back(d);
        }
        const double price = numberOf(line.value("currencyDisedPrice", Json(0)));
        const double cost = numberOf(line.value("costPrice", Json(0)));
        if (cost > 0 && price < cost) {
            Json d = Json::object();
            d["ptypeId"] = ptypeId;
            d["pfullname"] = line.value("pFullName", Json(nullptr));
            d["costPrice"] = textOf(line["costPrice"]);
            d["message"] = "售价低于成本价";
            belowCost.push_back(d);
        }
    }
    if (!shortDetails.empty())
        return saveResult("ERROR", "商品库存不足", Json::array({{{"message", "商品库存不足"}, {"detailList", shortDetails}}}));
    if (!belowCost.empty())
        return saveResult("CONFIRM", "存在低于成本价销售的商品，是否继续？",
                          Json::array({{{"message", "存在低于成本价销售的商品，是否继续？"}, {"detailList", belowCost}}}));
    return saveResult("SUCCESS", "", Json::array());
}

// Stores a bill whole (a bill of the same key is replaced) and answers its
// save result.
Json storeBill(Store& store, const std::string& profileId, Json bill, const std::string& payState,
               const Json& saveBody = Json::object())
{
    std::string vchcode = field(bill, "vchcode");
    if (isEmptyText(vchcode))
        vchcode = newVchcode(store);
    const std::string vchtype = field(bill, "vchtype");
    std::string number = field(bill, "number");
    if (isEmptyText(number))
        number = billNumberFor(store, vchtype);
    std::string date = field(bill, "date");
    if (isEmptyText(date))
        date = beijingNow();
    bill["vchcode"] = vchcode;
    bill["number"] = number;
    bill["date"] = date;
    bill["payState"] = payState;
    // An unpaid (held) bill stays unconfirmed; a paid one is posted.
    bill["postState"] = payState == "UnPay" ? "UNCONFIRMED" : "POSTED";

    Json head = bill;
    head.erase("inDetail");
    head.erase("outDetail");
    head.erase("payment");
    store.run("DELETE FROM sim_bill_detail WHERE vchcode = ?", {vchcode});
    store.run("DELETE FROM sim_bill_payment WHERE vchcode = ?", {vchcode});
    store.run("INSERT OR REPLACE INTO sim_bill(vchcode, profile_id, vchtype, business_type, number, bill_date, source_tag, "
              "pay_state, deleted, print_count, stored_value, vip_id, head) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?)",
              {vchcode, profileId, vchtype, field(bill, "businessType"), number, date, field(bill, "sourceTag"), payState,
               field(saveBody, "storedValue"), field(saveBody, "vipId"), head.dump()});
    long long row = 0;
    for (const auto& [side, line] : linesOf(bill)) {
        Json kept = line;
        kept["vchcode"] = vchcode;
        if (isEmptyText(field(kept, "detailId")))
            kept["detailId"] = vchcode + "-" + std::to_string(row + 1);
        store.run("INSERT INTO sim_bill_detail(vchcode, side, row_no, ptype_id, sku_id, unit_qty, currency_total, line) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                  {vchcode, side, row++, field(line, "ptypeId"), field(line, "skuId"), textOf(line.value("unitQty", Json(0))),
                   textOf(line.value("currencyTotal", Json(0))), kept.dump()});
    }
    row = 0;
    if (auto it = bill.find("payment"); it != bill.end() && it->is_array())
        for (const Json& p : *it)
            store.run("INSERT INTO sim_bill_payment(vchcode, row_no, payway_id, payway_type, amount, out_no, payment) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?)",
                      {vchcode, row++, field(p, "paywayId"), p.value("paywayType", Json(nullptr)),
                       field(p, "currencyAtypeTotal"), field(p, "outNo"), p.dump()});
    return saveResult("SUCCESS", "", Json::array(), vchcode, number, vchtype, date);
}

// An amount text without its sign ("0" for none or a text that is no
// number); amounts keep the digits the till sent.
std::string unsignedAmount(const Json& v)
{
    std::string t = textOf(v);
    while (!t.empty() && (t.front() == '-' || t.front() == '+' || t.front() == ' '))
        t.erase(t.begin());
    return isEmptyText(t) || numberOf(Json(t)) == 0.0 ? "0" : t;
}

std::string negated(const std::string& amount) { return amount == "0" ? amount : "-" + amount; }

// The principal and gift of stored value a bill moved: the lines of the
// member asset change bill a return or an exchange sends ("VipAsserts",
// typed "1" and "2"), else the save's "storedValue" and "giveStoredValue",
// else the bill's own stored-value payment and "giftStore" entry. An
// exchange's "giftStore" is the gift left on its new goods, not what its
// member gets back: its asset lines say that.
std::pair<std::string, std::string> storedValueMoved(const Json& bill, const Json& saveBody)
{
    if (const Json& lines = member(member(saveBody, "VipAsserts"), "assertsBillDetailDtoList");
        lines.is_array() && !lines.empty()) {
        std::string principal = "0", gift = "0";
        for (const Json& l : lines) {
            const std::string typed = textOf(member(l, "typed"));
            if (typed == "1")
                principal = unsignedAmount(member(l, "qty"));
            else if (typed == "2")
                gift = unsignedAmount(member(l, "qty"));
        }
        return {principal, gift};
    }
    std::string principal = unsignedAmount(member(saveBody, "storedValue"));
    std::string gift = unsignedAmount(member(saveBody, "giveStoredValue"));
    if (principal == "0")
        if (const Json& payments = member(bill, "payment"); payments.is_array())
            for (const Json& p : payments)
                if (member(p, "paywayType") == 3) {
                    principal = unsignedAmount(member(p, "currencyAtypeTotal"));
                    break;
                }
    if (gift == "0")
        gift = unsignedAmount(member(member(member(bill, "preferentialHelp"), "giftStore"), "total"));
    return {principal, gift};
}

// Keeps the member of a saved bill (see the rules above); a bill without
// one keeps nothing, and a bill saved again under its key replaces its row.
void keepBillMember(Call& call, const Json& savedResult, const Json& bill, const Json& saveBody)
{
    const std::string vchcode = textOf(member(savedResult, "vchcode"));
    const std::string vipId = textOf(member(bill, "vipCardId"));
    if (isEmptyText(vchcode) || isEmptyText(vipId) || vipId == "0")
        return;
    const std::string vchtype = field(bill, "vchtype");
    const auto [principal, gift] = storedValueMoved(bill, saveBody);
    // What the member's stored value changed by: a sale and an exchange the
    // customer paid for spend it, a return and a refunding exchange give it
    // back (an exchange's stored-value payment is negative then).
    bool givesBack = vchtype == "SaleBackBill";
    if (vchtype == "SaleChangeBill")
        if (const Json& payments = member(bill, "payment"); payments.is_array())
            for (const Json& p : payments)
                if (member(p, "paywayType") == 3) {
                    givesBack = textOf(member(p, "currencyAtypeTotal")).rfind('-', 0) == 0;
                    break;
                }
    std::string phone, name;
    if (auto record = memberRecordById(call, vipId)) {
        phone = textOf(member(member(*record, "vip"), "phone"));
        name = textOf(member(member(*record, "vip"), "name"));
    }
    Json asserts = member(saveBody, "VipAsserts");
    if (!asserts.is_object() && (principal != "0" || gift != "0")) {
        // A sale's own asset change: the stored value spent and its gift part.
        asserts = Json::object();
        asserts["id"] = nullptr;
        asserts["etypeId"] = member(bill, "etypeId");
        asserts["vchtype"] = nullptr;
        asserts["vchcode"] = nullptr;
        asserts["memo"] = "pos销售";
        asserts["statused"] = nullptr;
        asserts["sourceOperation"] = nullptr;
        asserts["assertsBillDetailDtoList"] = Json::array();
        const auto line = [&](const char* typed, const std::string& qty) {
            Json l = Json::object();
            l["id"] = nullptr;
            l["cardAssertBillId"] = nullptr;
            l["qty"] = qty;
            l["typed"] = typed;
            l["memo"] = "pos销售";
            l["assertId"] = nullptr;
            return l;
        };
        if (principal != "0")
            asserts["assertsBillDetailDtoList"].push_back(line("1", negated(principal)));
        if (gift != "0")
            asserts["assertsBillDetailDtoList"].push_back(line("2", gift));
    }
    if (asserts.is_object()) {
        // The asset change bill gets its key and its bill's.
        asserts["id"] = "VA" + vchcode;
        asserts["vchcode"] = vchcode;
        long long n = 0;
        if (Json& lines = asserts["assertsBillDetailDtoList"]; lines.is_array())
            for (Json& l : lines)
                if (l.is_object())
                    l["id"] = "VA" + vchcode + "-" + std::to_string(++n);
    }
    call.store.run("INSERT OR REPLACE INTO sim_bill_vip(vchcode, profile_id, vchtype, vip_id, phone, name, principal, gift, "
                   "asserts) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {vchcode, call.session->profileId, vchtype, vipId, phone, name,
                    givesBack ? principal : negated(principal), givesBack ? gift : negated(gift),
                    asserts.is_object() ? asserts.dump() : std::string()});
}

std::optional<Json> loadBill(Store& store, const std::string& profileId, const std::string& vchcode)
{
    auto row = store.queryOne("SELECT head, print_count FROM sim_bill WHERE vchcode = ? AND profile_id = ? AND deleted = 0",
                              {vchcode, profileId});
    if (!row)
        return std::nullopt;
    Json bill = Json::parse((*row)["head"].get<std::string>());
    bill["printCount"] = (*row)["print_count"];
    bill["outDetail"] = Json::array();
    bill["inDetail"] = Json::array();
    for (const Json& d : store.query("SELECT side, line FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no", {vchcode}))
        bill[d["side"].get<std::string>()].push_back(Json::parse(d["line"].get<std::string>()));
    Json payments = Json::array();
    for (const Json& p : store.query("SELECT payment FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {vchcode}))
        payments.push_back(Json::parse(p["payment"].get<std::string>()));
    bill["payment"] = payments;
    return bill;
}

Json goodsBillOf(const Json& body)
{
    auto it = body.find("goodsBill");
    if (it == body.end() || !it->is_object())
        throw Refusal(500, "单据不能为空");
    return *it;
}

std::string lastDigitStatus(const std::string& authCode)
{
    if (authCode.empty())
        throw Refusal(500, "付款码不能为空");
    const char last = authCode.back();
    if (last == '4')
        return "4";
    if (last == '9')
        return "9";
    return "1";
}

Json tradeResultText(const std::string& status, const std::string& amount)
{
    Json t = Json::object();
    t["resp_code"] = "0";
    t["result_code"] = status == "4" ? "1" : "0";
    t["amount"] = amount;
    t["status"] = status;
    t["error_msg"] = status == "4" ? "用户取消支付" : "";
    return t.dump();
}

Json payAnswer(const std::string& status, const std::string& outNo, const std::string& amount, const Json& resultDTO)
{
    Json a = Json::object();
    a["status"] = status;
    a["outNo"] = outNo;
    a["successed"] = status == "1";
    a["message"] = status == "1" ? "支付成功" : status == "4" ? "用户取消支付" : "等待用户支付";
    a["data"] = nullptr;
    a["tradeResult"] = tradeResultText(status, amount);
    a["resultDTO"] = resultDTO;
    return a;
}

Reply validation(Call& call)
{
    const Json body = call.bodyObject();
    return Reply::ok(validate(call.store, call.session->profileId, goodsBillOf(body)));
}

// The held-bill list reads its rows from sim_bill_row (made with the bill
// query's demo rows); a held sale is one such row with post state 0.
void ensureHeldRows(Store& store)
{
    store.run("CREATE TABLE IF NOT EXISTS sim_bill_row(vchcode TEXT PRIMARY KEY, profile_id TEXT NOT NULL, otype_id TEXT, "
              "vchtype INTEGER NOT NULL, post_state INTEGER, bill_date TEXT, info TEXT NOT NULL)",
              {});
}

// A plain save. A bill sent unpaid ("UnPay") is held: it is kept unconfirmed
// and listed among the held bills until it is saved again paid, under the
// same key.
Reply submit(Call& call)
{
    const Json body = call.bodyObject();
    const Json bill = goodsBillOf(body);
    const bool held = field(bill, "payState") == "UnPay";
    Json result = storeBill(call.store, call.session->profileId, bill, held ? "UnPay" : "Paied", body);
    if (!held)
        keepBillMember(call, result, bill, body);
    const std::string vchcode = textOf(result["vchcode"]);
    ensureHeldRows(call.store);
    call.store.run("DELETE FROM sim_bill_row WHERE vchcode = ? AND post_state = 0", {vchcode});
    if (held) {
        Json row = Json::object();
        row["vchcode"] = vchcode;
        row["billNumber"] = result["billNumber"];
        row["billDate"] = result["billDate"];
        row["vchtype"] = 2000;
        row["vchtypeEnum"] = "SaleBill";
        row["otypeId"] = bill.value("otypeId", Json(nullptr));
        row["ktypeId"] = bill.value("ktypeId", Json(nullptr));
        row["kfullname"] = bill.value("kfullname", Json(nullptr));
        row["memo"] = bill.value("memo", Json(""));
        row["currencyBillTotal"] = numberOf(bill.value("currencyBillTotal", Json(0)));
        row["billTotal"] = row["currencyBillTotal"];
        row["createEtypeId"] = bill.value("createEtypeId", Json(nullptr));
        row["postState"] = 0;
        call.store.run("INSERT OR REPLACE INTO sim_bill_row(vchcode, profile_id, otype_id, vchtype, post_state, bill_date, "
                       "info) VALUES(?, ?, ?, 2000, 0, ?, ?)",
                       {vchcode, call.session->profileId, field(bill, "otypeId"), textOf(result["billDate"]), row.dump()});
    }
    return Reply::ok(result);
}

// The state a waiting payment is kept in: "waiting" stays so, "fails" ends
// failed ("failed") at the next status query, "9" ends paid ("1") there, and
// "wait:<n>" answers "9" to n more status queries before it is paid (a code
// ending in 79: paid at the third query).
std::string waitingState(const std::string& authCode)
{
    auto endsWith = [&authCode](const char* tail) {
        const std::string t(tail);
        return authCode.size() >= t.size() && authCode.compare(authCode.size() - t.size(), t.size(), t) == 0;
    };
    if (endsWith("99"))
        return "waiting";
    if (endsWith("89"))
        return "fails";
    if (endsWith("79"))
        return "wait:2";
    return "9";
}

const char* const kFailedTradeMessage = "余额不足";

void keepScanPay(Store& store, const std::string& outNo, const std::string& profileId, const std::string& state,
                 const std::string& amount, const std::string& saveBody)
{
    store.run("INSERT OR REPLACE INTO sim_scan_pay(out_no, profile_id, status, amount, save_body) VALUES(?, ?, ?, ?, ?)",
              {outNo, profileId, state, amount, saveBody});
}

// The state of a kept payment as a status query sees it, moving a waiting
// one on: "9" is paid now (its bill saved, as `bill` when given, else as it
// was sent), "fails" has failed. Answers the status and, for "4", the
// provider's error.
std::pair<std::string, std::string> settleKept(Call& call, const std::string& outNo, const Json& kept,
                                               const std::optional<Json>& bill)
{
    Store& store = call.store;
    const std::string& profileId = call.session->profileId;
    const std::string state = kept["status"].get<std::string>();
    const std::string saveBody = textOf(kept["save_body"]);
    if (state == "waiting")
        return {"9", ""};
    if (state.rfind("wait:", 0) == 0) {
        const int left = std::stoi(state.substr(5));
        if (left > 0) {
            store.run("UPDATE sim_scan_pay SET status = ? WHERE out_no = ?", {"wait:" + std::to_string(left - 1), outNo});
            return {"9", ""};
        }
    }
    if (state == "fails" || state == "failed") {
        store.run("UPDATE sim_scan_pay SET status = 'failed' WHERE out_no = ?", {outNo});
        return {"4", kFailedTradeMessage};
    }
    if (state == "9" || state.rfind("wait:", 0) == 0) {
        if (!saveBody.empty()) {
            // Paid now: the bill the till still holds is saved as it was sent then.
            const Json body = Json::parse(saveBody);
            const Json saved = bill ? *bill : goodsBillOf(body);
            keepBillMember(call, storeBill(store, profileId, saved, "Paied", body), saved, body);
        }
        store.run("UPDATE sim_scan_pay SET status = '1' WHERE out_no = ?", {outNo});
        return {"1", ""};
    }
    return {state, std::string()}; // "1" paid, "4" cancelled by the customer
}

Json tradeResultOf(const std::string& status, const std::string& amount, const std::string& error)
{
    if (error.empty())
        return tradeResultText(status, amount);
    Json t = Json::parse(tradeResultText(status, amount).get<std::string>());
    t["error_msg"] = error;
    return t.dump();
}

// The answer to a payment or refund sent again under a number already kept:
// the kept one's state, nothing charged or refunded again.
Json keptPayAnswer(Call& call, const std::string& outNo, const std::string& amount,
                   const Json& kept)
{
    const auto [state, error] = settleKept(call, outNo, kept, std::nullopt);
    Json a = payAnswer(state, outNo, amount, nullptr);
    a["tradeResult"] = tradeResultOf(state, amount, error);
    return a;
}

Reply payAndSave(Call& call)
{
    const Json body = call.bodyObject();
    Json bill = goodsBillOf(body);
    const Json payInfo = body.value("payInfo", Json::object());
    if (!payInfo.is_object())
        throw Refusal(500, "支付信息不能为空");
    const std::string authCode = field(payInfo, "authCode");
    const std::string status = lastDigitStatus(authCode);
    std::string outNo = field(payInfo, "outNo");
    if (isEmptyText(outNo))
        outNo = "PAY" + nextNumber(call.store, "pay_seq");
    const std::string amount = field(payInfo, "tradeAmount");
    const std::string profileId = call.session->profileId;
    if (auto kept = call.store.queryOne("SELECT status, save_body FROM sim_scan_pay WHERE out_no = ? AND profile_id = ?",
                                        {outNo, profileId})) {
        // Sent again under a kept trade number: no new charge.
        return Reply::ok(keptPayAnswer(call, outNo, amount, *kept));
    }
    if (status == "1") {
        Json saved = storeBill(call.store, profileId, bill, "Paied", body);
        keepBillMember(call, saved, bill, body);
        keepScanPay(call.store, outNo, profileId, "1", amount, "");
        return Reply::ok(payAnswer(status, outNo, amount, saved));
    }
    keepScanPay(call.store, outNo, profileId, status == "9" ? waitingState(authCode) : status, amount,
                status == "9" ? body.dump() : std::string());
    return Reply::ok(payAnswer(status, outNo, amount, nullptr));
}

// A refund is kept like a payment, under its own number (`refundOutNo`):
// the status query answers for it, and one sent again under a kept number
// refunds nothing more.
Reply refundAndSave(Call& call)
{
    const Json body = call.bodyObject();
    const Json payInfo = body.value("payInfo", Json::object());
    if (!payInfo.is_object() || isEmptyText(field(payInfo, "outNo")))
        throw Refusal(500, "原支付单号不能为空");
    const std::string refundOutNo = isEmptyText(field(payInfo, "refundOutNo")) ? "REF" + nextNumber(call.store, "pay_seq")
                                                                              : field(payInfo, "refundOutNo");
    const std::string amount = field(payInfo, "refundAmount");
    const std::string profileId = call.session->profileId;
    if (auto kept = call.store.queryOne("SELECT status, save_body FROM sim_scan_pay WHERE out_no = ? AND profile_id = ?",
                                        {refundOutNo, profileId})) {
        return Reply::ok(keptPayAnswer(call, refundOutNo, amount, *kept));
    }
    Json saved = storeBill(call.store, profileId, goodsBillOf(body), "Paied", body);
    keepBillMember(call, saved, goodsBillOf(body), body);
    keepScanPay(call.store, refundOutNo, profileId, "1", amount, "");
    return Reply::ok(payAnswer("1", refundOutNo, amount, saved));
}

// A member order (recharge, paid membership): there is no bill to save when
// it is paid. The till's own trade number is kept when it sends one; sent
// again under a kept number, nothing is charged again.
Reply payOrder(Call& call)
{
    const Json body = call.bodyObject();
    const std::string authCode = field(body, "authCode");
    const std::string status = lastDigitStatus(authCode);
    std::string outNo = field(body, "outNo");
    if (isEmptyText(outNo))
        outNo = "PAY" + nextNumber(call.store, "pay_seq");
    const std::string amount = field(body, "tradeAmount");
    const std::string profileId = call.session->profileId;
    if (auto kept = call.store.queryOne("SELECT status, save_body FROM sim_scan_pay WHERE out_no = ? AND profile_id = ?",
                                        {outNo, profileId})) {
        const auto [state, error] = settleKept(call, outNo, *kept, std::nullopt);
        Json a = payAnswer(state, outNo, amount, nullptr);
        a.erase("resultDTO");
        a["tradeResult"] = tradeResultOf(state, amount, error);
        return Reply::ok(a);
    }
    keepScanPay(call.store, outNo, profileId, status == "9" ? waitingState(authCode) : status, amount, "");
    Json a = payAnswer(status, outNo, amount, nullptr);
    a.erase("resultDTO");
    return Reply::ok(a);
}

Reply queryPayStatus(Call& call)
{
    const Json body = call.bodyObject();
    const std::string outNo = field(body, "outNo");
    auto kept = call.store.queryOne("SELECT status, amount, save_body FROM sim_scan_pay WHERE out_no = ? AND profile_id = ?",
                                    {outNo, call.session->profileId});
    if (!kept)
        throw Refusal(500, "支付单号不存在");
    const std::string amount = textOf((*kept)["amount"]);
    std::optional<Json> held;
    if (auto p = body.find("requestParams"); p != body.end() && p->is_object() && p->contains("goodsBill")
                                             && (*p)["goodsBill"].is_object())
        held = (*p)["goodsBill"];
    const auto [status, error] = settleKept(call, outNo, *kept, held);
    Json answer = Json::object();
    answer["ordNo"] = outNo;
    if (status == "1")
        answer["tradeAmount"] = static_cast<long long>(std::llround(numberOf(Json(amount)) * 100));
    answer["status"] = status;
    answer["outNo"] = outNo;
    answer["tradeResult"] = tradeResultOf(status, amount, error);
    return Reply::ok(answer);
}

Reply updateBillPayState(Call& call)
{
    Json bill = call.bodyObject();
    const std::string vchcode = field(bill, "vchcode");
    const bool posted = bill.value("whetherPost", Json(false)) == Json(true);
    auto existing = call.store.queryOne("SELECT vchcode FROM sim_bill WHERE vchcode = ? AND profile_id = ?",
                                        {vchcode, call.session->profileId});
    if (existing)
        call.store.run("UPDATE sim_bill SET pay_state = ? WHERE vchcode = ?", {posted ? "Paied" : "UnPay", vchcode});
    else if (posted)
        keepBillMember(call, storeBill(call.store, call.session->profileId, bill, "Paied"), bill, Json::object());
    return Reply::ok(nullptr);
}

Reply logicalDeleteBill(Call& call)
{
    const std::string vchcode = call.request.body;
    call.store.run("UPDATE sim_bill SET deleted = 1 WHERE vchcode = ? AND profile_id = ?", {vchcode, call.session->profileId});
    return Reply::ok(nullptr);
}

Reply deleteBill(Call& call)
{
    const Json body = call.bodyObject();
    long long changed = call.store.run("UPDATE sim_bill SET deleted = 1 WHERE vchcode = ? AND profile_id = ? AND deleted = 0",
                                       {field(body, "vchcode"), call.session->profileId});
    // A held bill of the demo data lives in the list rows only.
    if (changed == 0) {
        ensureHeldRows(call.store);
        changed = call.store.run("DELETE FROM sim_bill_row WHERE vchcode = ? AND profile_id = ? AND post_state = 0",
                                 {field(body, "vchcode"), call.session->profileId});
    }
    // A deleted held bill leaves the held-bill list too.
    if (changed > 0) {
        ensureHeldRows(call.store);
        call.store.run("DELETE FROM sim_bill_row WHERE vchcode = ? AND profile_id = ? AND post_state = 0",
                       {field(body, "vchcode"), call.session->profileId});
    }
    Json r = Json::object();
    r["errorDetail"] = Json::array();
    r["partialDataFields"] = nullptr;
    r["result"] = changed > 0 ? "SUCCESS" : "ERROR";
    r["success"] = changed > 0;
    if (changed == 0)
        r["errorDetail"].push_back({{"bizErrorCode", "404"}, {"detailList", nullptr}, {"message", "单据不存在或已删除"},
                                    {"relationBillList", nullptr}});
    return Reply::ok(r);
}

Reply writePrintCount(Call& call)
{
    const Json body = call.bodyObject();
    const Json params = body.value("clientParams", Json::object());
    const long long times = body.value("printTimes", Json(0)).is_number_integer() ? body["printTimes"].get<long long>() : 0;
    call.store.run("UPDATE sim_bill SET print_count = print_count + ? WHERE vchcode = ? AND profile_id = ?",
                   {times, field(params, "vchcode"), call.session->profileId});
    return Reply::ok(nullptr);
}

// A saved bill names its member by id alone (vipCardId); the back end answers
// it with the member's phone and name, by which the till finds him again.
void addMemberInfo(Call& call, Json& bill)
{
    if (member(bill, "vipBillInfo").is_object())
        return;
    const std::string vipId = textOf(member(bill, "vipCardId"));
    if (isEmptyText(vipId) || vipId == "0")
        return;
    if (auto record = memberRecordById(call, vipId)) {
        const Json& vip = member(*record, "vip");
        Json info = Json::object();
        info["phone"] = member(vip, "phone");
        info["name"] = member(vip, "name");
        bill["vipBillInfo"] = std::move(info);
    }
}

Reply getGoodsBill(Call& call)
{
    const Json body = call.bodyObject();
    const std::string vchcode = field(body, "vchcode");
    if (isEmptyText(vchcode)) {
        // A new bill of the asked kind.
        const std::string vchtype = field(body, "vchtype");
        Json bill = Json::object();
        bill["vchcode"] = newVchcode(call.store);
        bill["vchtype"] = vchtype;
        bill["businessType"] = body.value("businessType", Json(nullptr));
        bill["number"] = billNumberFor(call.store, vchtype);
        bill["date"] = beijingNow();
        bill["inDetail"] = Json::array();
        bill["outDetail"] = Json::array();
        bill["payment"] = Json::array();
        return Reply::ok(bill);
    }
    if (field(body, "vchtype") == "GoodsTrans")
        if (auto transfer = loadTransferBill(call, vchcode))
            return Reply::ok(*transfer);
    auto owner = call.store.queryOne("SELECT profile_id FROM sim_bill WHERE vchcode = ? AND deleted = 0", {vchcode});
    if (owner && (*owner)["profile_id"] != call.session->profileId)
        return Reply::refuse(202, "没有权限");
    auto bill = loadBill(call.store, call.session->profileId, vchcode);
    if (bill)
        addMemberInfo(call, *bill);
    if (!bill && !owner) {
        // The demo data's listed bills are never saved through the bill
        // calls; the bill query still shows them.
        bool foreign = false;
        bill = listedDemoBill(call, vchcode, &foreign);
        if (foreign)
            return Reply::refuse(202, "没有权限");
    }
    if (!bill)
        return Reply::refuse(500, "单据不存在");
    return Reply::ok(*bill);
}

Reply getVipBillByVchcode(Call& call)
{
    auto row = call.store.queryOne("SELECT stored_value FROM sim_bill WHERE vchcode = ? AND profile_id = ?",
                                   {call.request.body, call.session->profileId});
    if (!row)
        return Reply::ok(nullptr);
    Json data = Json::object();
    const std::string stored = textOf((*row)["stored_value"]);
    if (!isEmptyText(stored))
        data["assertTotal"] = numberOf(Json(stored));
    return Reply::ok(data);
}

Reply getBillVipScoreInfo(Call& call)
{
    const Json body = call.bodyObject();
    auto bill = loadBill(call.store, call.session->profileId, field(body, "vchcode"));
    if (!bill || isEmptyText(field(body, "vipId")))
        return Reply::ok(nullptr);
    Json info = Json::object();
    info["vipGrowthValue"] = nullptr;
    info["phone"] = nullptr;
    info["name"] = nullptr;
    info["vipScore"] = nullptr;
    info["scoreTotal"] = nullptr;
    info["saleScore"] = static_cast<long long>(std::floor(numberOf(bill->value("currencyBillTotal", Json("0")))));
    return Reply::ok(info);
}

Reply submitList(Call& call)
{
    const Json body = Json::parse(call.request.body, nullptr, false);
    if (!body.is_array())
        throw Refusal(500, "请求参数格式错误");
    Json taken = Json::array();
    for (const Json& item : body) {
        if (!item.is_object() || !item.contains("goodsBill") || !item["goodsBill"].is_object())
            continue;
        const Json r = storeBill(call.store, call.session->profileId, item["goodsBill"], "Paied", item);
        keepBillMember(call, r, item["goodsBill"], item);
        taken.push_back(r["vchcode"]);
    }
    return Reply::ok(taken);
}

Reply jxcSubmit(Call& call)
{
    Json bill = call.bodyObject();
    // A transfer between two warehouses moves their stock.
    if (field(bill, "vchtype") == "GoodsTrans" && !isEmptyText(field(bill, "ktypeId2")))
        return saveTransferBill(call, std::move(bill));
    if (linesOf(bill).empty())
        return Reply::ok(saveResult("ERROR", "单据明细不能为空", Json::array({{{"message", "单据明细不能为空"}, {"detailList", Json::array()}}})));
    return Reply::ok(storeBill(call.store, call.session->profileId, bill, "Paied"));
}

} // namespace

void createBillSchema(Store& store)
{
    store.exec(R"SQL(
CREATE TABLE IF NOT EXISTS sim_bill(
  vchcode TEXT PRIMARY KEY, profile_id TEXT NOT NULL, vchtype TEXT, business_type TEXT, number TEXT, bill_date TEXT,
  source_tag TEXT, pay_state TEXT, deleted INTEGER NOT NULL DEFAULT 0, print_count INTEGER NOT NULL DEFAULT 0,
  stored_value TEXT, vip_id TEXT, head TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sim_bill_detail(
  vchcode TEXT NOT NULL, side TEXT NOT NULL, row_no INTEGER NOT NULL, ptype_id TEXT, sku_id TEXT,
  unit_qty TEXT, currency_total TEXT, line TEXT NOT NULL, PRIMARY KEY(vchcode, row_no));
CREATE TABLE IF NOT EXISTS sim_bill_payment(
  vchcode TEXT NOT NULL, row_no INTEGER NOT NULL, payway_id TEXT, payway_type INTEGER, amount TEXT, out_no TEXT,
  payment TEXT NOT NULL, PRIMARY KEY(vchcode, row_no));
CREATE TABLE IF NOT EXISTS sim_scan_pay(
  out_no TEXT PRIMARY KEY, profile_id TEXT NOT NULL, status TEXT NOT NULL, amount TEXT, save_body TEXT);
CREATE TABLE IF NOT EXISTS sim_bill_vip(
  vchcode TEXT PRIMARY KEY, profile_id TEXT NOT NULL, vchtype TEXT, vip_id TEXT NOT NULL, phone TEXT, name TEXT,
  principal TEXT NOT NULL, gift TEXT NOT NULL, asserts TEXT);
CREATE TABLE IF NOT EXISTS sim_stock(
  profile_id TEXT NOT NULL, ptype_id TEXT NOT NULL, sku_id TEXT NOT NULL DEFAULT '0', qty REAL NOT NULL,
  PRIMARY KEY(profile_id, ptype_id, sku_id));
)SQL");
}

void addBillRoutes(Router& r)
{
    r.tenant("POST", "shopsale/bill/validationGoodsBill", validation);
    r.tenant("POST", "shopsale/bill/submitGoodsBill", submit);
    r.tenant("POST", "shopsale/bill/payOrderAndSaveBill", payAndSave);
    r.tenant("POST", "shopsale/bill/payRefundAndSaveBill", refundAndSave);
    r.tenant("POST", "shopsale/bill/payOrder", payOrder);
    r.tenant("POST", "shopsale/bill/queryPayStatus", queryPayStatus);
    r.tenant("POST", "shopsale/bill/updateBillPayState", updateBillPayState);
    r.tenant("POST", "shopsale/bill/logicalDeleteBill", logicalDeleteBill);
    r.tenant("POST", "shopsale/billcore/check/deleteBill", deleteBill);
    r.tenant("POST", "shopsale/bill/writePrintCount", writePrintCount);
    r.tenant("POST", "shopsale/bill/getGoodsBill", getGoodsBill);
    r.tenant("POST", "shopsale/bill/getVipBillByVchcode", getVipBillByVchcode);
    r.tenant("POST", "shopsale/bill/getBillVipScoreInfo", getBillVipScoreInfo);
    r.tenant("POST", "shopsale/bill/submitGoodsBillList", submitList);
    r.tenant("POST", "shopsale/bill/jxcSubmitGoodsBill", jxcSubmit);
}

} // namespace backendsim
