/*
 * Supplies bills, settings and print services that record what they are given, so that receipts
 * can be compared as text. Till turns plain fields into the sources a receipt is laid out from,
 * and FakeTill adds the services a print job calls, keeping each sent copy for describe() to
 * render. The services of FakeTill point back at the object, so it must outlive them and stay in
 * place; changes to its fields after services() still take effect. The sources of Till hold copies
 * and shared pointers instead and can outlive it.
 */
#pragma once

// Bills, till sources and a readable form of print items for the receipt
// and print-job tests.

#include "devices/receipt/BillPrintJob.h"
#include "devices/receipt/ReceiptLayout.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"

#include <QStringList>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace receiptfixture {

using core::Decimal;
using core::Json;
using devices::PrintDataDto;
using devices::PrintItems;
using devices::PrintTypeEnum;
using model::GoodsDetailDto;

inline Decimal dec(const char* text) { return Decimal::parseOr0(text); }

inline GoodsDetailDto line(const char* name, const char* qty, const char* amount, const char* unit = "瓶")
{
    GoodsDetailDto l;
    l.pFullName = QString::fromUtf8(name);
    l.unitQty = dec(qty);
    l.unitName = QString::fromUtf8(unit);
    l.currencyDisedTaxedTotal = dec(amount);
    // The amount serves as total and price alike, which fits a quantity of 1; for other quantities
    // the caller sets the price afterwards, as plainSale() does for its cola.
    l.currencyPrice = dec(amount);
    return l;
}

// One item per entry: a text as it stands ("<MIDDLE,CENTER,B>" style marks
// only where they differ from the plain text style), a group as its cells
// joined by " | ", rules, pictures and feeds by a tag.
inline std::string describe(const PrintDataDto& item)
{
    using devices::PrintAlignEnum;
    using devices::PrintFontSizeEnum;
    // The marks come in the fixed order size, alignment, bold: a middle-sized, centred, bold text
    // starts with "<M,C,B>", and a plain one gets no brackets at all.
    auto style = [](const PrintDataDto& i) {
        QStringList marks;
        if (i.fontSize == PrintFontSizeEnum::MIDDLE)
            marks << "M";
        if (i.fontSize == PrintFontSizeEnum::BIG)
            marks << "L";
        if (i.align == PrintAlignEnum::CENTER)
            marks << "C";
        if (i.align == PrintAlignEnum::RIGHT)
            marks << "R";
        if (i.isBold)
            marks << "B";
        return marks.isEmpty() ? QString() : "<" + marks.join(',') + ">";
    };
    switch (item.type) {
    case PrintTypeEnum::TEXT:
        return (style(item) + item.content).toStdString();
    case PrintTypeEnum::GROUP: {
        QStringList cells;
        // A group without data counts as one without cells and gives "[]". Each cell ends in its
        // column weight, so a plain cell "A" of weight 2 reads "A@2" and a changed column layout
        // shows up in the comparison.
        for (const PrintDataDto& c : item.data.value_or(std::vector<PrintDataDto>()))
            cells << style(c) + c.content + "@" + QString::number(c.columnWeight);
        return ("[" + cells.join(" | ") + "]").toStdString();
    }
    case PrintTypeEnum::LINE:
        return "-----";
    case PrintTypeEnum::DOUBLE_LINE:
        return "=====";
    case PrintTypeEnum::TABLE:
        return "[table]";
    case PrintTypeEnum::IMAGE:
        // Only the width and whether there is content are shown, so a changed picture of the same
        // width gives the same text.
        return ("[image " + QString::number(item.imageWidth) + (item.content.isEmpty() ? " empty" : "") + "]")
            .toStdString();
    case PrintTypeEnum::EMPTY:
        return "[feed " + std::to_string(item.lines) + "]";
    }
    // Reached only by a type that none of the cases names.
    return {};
}

// Keeps the order and gives one text per item, so an index in the result is the index of the print
// item.
inline std::vector<std::string> describe(const PrintItems& items)
{
    std::vector<std::string> out;
    for (const PrintDataDto& i : items)
        out.push_back(describe(i));
    return out;
}

// A field map with exactly these keys on.
inline devices::PrintFieldMap fieldsOn(std::initializer_list<const char*> keys)
{
    // Keys not listed are absent from the object rather than set to false.
    Json j = Json::object();
    for (const char* k : keys)
        j[k] = true;
    return devices::PrintFieldMap(j);
}

// The till as the receipts see it: store 演示门店 in 浙江省杭州市西湖区文三路1号,
// 58 mm paper, two copies, printed at 2024-06-01 12:00:00. The back end's
// stored value is `backEndBalance` (none: the request fails).
struct Till {
    // Shared with the sources already handed out: assigning to the inner optional changes what
    // they answer next, while replacing the outer pointer does not reach them.
    std::shared_ptr<std::optional<Decimal>> backEndBalance = std::make_shared<std::optional<Decimal>>(Decimal(88));
    std::shared_ptr<QStringList> balanceAsked = std::make_shared<QStringList>();
    // Stored print fields by receipt kind; sources() takes a copy, so they have to be set before
    // it is called.
    Json templates = Json::object();
    bool paper80mm = false;
    QString requestUrl = QStringLiteral("http://shop.example");

    devices::ReceiptSources sources() const
    {
        devices::ReceiptSources s;
        settings::StoreInfo store;
        store.fullname = QStringLiteral("演示门店");
        store.province = QStringLiteral("浙江省");
        store.city = QStringLiteral("杭州市");
        store.district = QStringLiteral("西湖区");
        store.address = QStringLiteral("文三路1号");
        s.store = store;
        s.paper80mm = paper80mm;
        s.printPaperCount = 2;
        s.requestUrl = requestUrl;
        s.now = [] { return QDateTime(QDate(2024, 6, 1), QTime(12, 0)); };
        const Json t = templates;
        s.fieldsOf = [t](const QString& kind) {
            // A kind without a stored template is merged from an empty object, so a test only
            // needs to store the kinds it is about.
            const Json* stored = core::find(t, kind.toStdString());
            return devices::mergePrintFields(kind.toStdString(), stored ? *stored : Json::object());
        };
        // Local copies of the pointers are captured instead of the Till itself, which lets the
        // returned sources live longer than it.
        auto balance = backEndBalance;
        auto asked = balanceAsked;
        s.storedValueOf = [balance, asked](QObject*, QString vchcode) -> QCoro::Task<std::optional<Decimal>> {
            // The code is noted before the answer, so a request that fails is recorded too.
            asked->append(vchcode);
            co_return *balance;
        };
        return s;
    }
};

// The company's places: quantities 2, totals 2, prices 4 decimals.
class ReceiptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    // The config and setting source are set on the class, not on an object, and would otherwise
    // carry over into the next test.
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }
};

// ---- the bills of the golden receipts

// A member's sale of two goods paid in cash and from stored value.
inline model::GoodsBillDto plainSale()
{
    // The figures agree with each other: the cola is 2 x 3.5 = 7 less a preferential of 1, so 6;
    // with the rice at 35 the bill comes to 41, which is also the score earned. Other bills here
    // start from this one, so a change to it reaches them as well.
    model::GoodsBillDto b;
    b.vchtype = QStringLiteral("SaleBill");
    b.vchcode = QStringLiteral("900001");
    b.number = QStringLiteral("XS-20240601-0001");
    b.date = QStringLiteral("2024-06-01 10:30:00");
    b.createEfullname = QStringLiteral("张三");
    b.createUserCode = QStringLiteral("0001");
    b.vipCardId = QStringLiteral("7001");
    b.currencyBillTotal = QStringLiteral("41");
    b.pettyCash = QStringLiteral("4");
    model::VipBillInfoBean vip;
    vip.name = QStringLiteral("李四");
    vip.phone = QStringLiteral("13800000000");
    vip.saleScore = 41;
    vip.scoreTotal = 541;
    b.vipBillInfo = vip;
    model::PaymentDto cash;
    cash.paywayFullname = QStringLiteral("现金");
    model::PaymentDto stored;
    stored.paywayFullname = QStringLiteral("储值");
    b.payment = {cash, stored};
    GoodsDetailDto cola = line("可乐", "2", "6");
    cola.skuName = QStringLiteral("500ml");
    cola.pUserCode = QStringLiteral("KL500");
    cola.currencyPrice = dec("3.5");
    cola.currencyPreferentialTotal = dec("1");
    GoodsDetailDto rice = line("大米", "1", "35", "袋");
    rice.pUserCode = QStringLiteral("DM01");
    rice.currencyPrice = dec("35");
    b.outDetail = {cola, rice};
    return b;
}

// The plain sale's cola brought back.
inline model::GoodsBillDto saleReturn()
{
    model::GoodsBillDto b = plainSale();
    b.vchtype = QStringLiteral("SaleBackBill");
    b.vchcode = QStringLiteral("900002");
    b.number = QStringLiteral("XT-20240601-0001");
    b.currencyBillTotal = QStringLiteral("6");
    b.pettyCash = QStringLiteral("0");
    b.vipBillInfo.reset();
    b.vipCardId.reset();
    // Keeps the first payment only, which is the cash; this relies on the order plainSale() lists
    // them in.
    b.payment.resize(1);
    // The cola is copied over before outDetail is cleared; the other way round there would be no
    // front element to take.
    b.inDetail = {b.outDetail.front()};
    b.outDetail.clear();
    return b;
}

// A combo of two parts, a gift, a line of 10 for 3 pieces and a batch line.
inline model::GoodsBillDto comboSale()
{
    model::GoodsBillDto b = plainSale();
    b.vchcode = QStringLiteral("900003");
    b.number = QStringLiteral("XS-20240601-0002");
    b.vipBillInfo.reset();
    b.vipCardId.reset();
    b.payment.resize(1);
    GoodsDetailDto combo = line("早餐套餐", "1", "15", "份");
    combo.comboRow = true;
    // The parts name this id as their parent row, which is what ties them to the combo; their
    // amounts, 8 and 7, add up to its 15.
    combo.comboRowId = QStringLiteral("501");
    GoodsDetailDto part1 = line("牛奶", "1", "8", "盒");
    part1.comboRowParId = QStringLiteral("501");
    GoodsDetailDto part2 = line("面包", "1", "7", "个");
    part2.comboRowParId = QStringLiteral("501");
    GoodsDetailDto gift = line("可乐", "1", "0");
    gift.skuName = QStringLiteral("500ml");
    gift.gift = true;
    // 10 for 3 pieces does not divide evenly, and the list price of 3.5 would give 10.5, so a unit
    // price worked out from the total differs from the one on the line.
    GoodsDetailDto thirds = line("纸巾", "3", "10", "包");
    thirds.currencyPrice = dec("3.5");
    thirds.batchenabled = true;
    thirds.batchNo = QStringLiteral("B1");
    thirds.produceDate = QStringLiteral("2024-01-01");
    thirds.expireDate = QStringLiteral("2025-01-01");
    b.outDetail = {combo, part1, part2, gift, thirds};
    return b;
}

// A till whose printer, back end and settings the test sets.
struct FakeTill {
    Till till;
    bool printerChosen = true;
    std::vector<bool> printerTakes; // per copy; missing entries: taken
    std::optional<Json> memberFigures = Json::parse(R"({"name": "李四", "phone": "13800000000", "saleScore": 7,
                                                        "scoreTotal": 70})"); // none: the request fails
    std::optional<model::GoodsBillDto> storedBill;
    // Answers the job's own paperCount service; the sources of the till carry a separate, fixed
    // count of 2.
    long long paperCount = 2;

    std::vector<PrintItems> sent;
    std::vector<devices::PrintConfigDto> configs;
    QStringList asked; // member figures: "vchcode/vipId"
    std::vector<std::pair<QString, long long>> counted;

    devices::BillPrintJob::Services services()
    {
        devices::BillPrintJob::Services s;
        s.prepare = [this](QObject*) -> QCoro::Task<std::optional<devices::PrintConfigDto>> {
            if (!printerChosen)
                co_return std::nullopt;
            devices::PrintConfigDto config;
            config.pageSize = till.paper80mm ? QStringLiteral("80mm") : QStringLiteral("58mm");
            co_return config;
        };
        s.send = [this](QObject*, PrintItems items, devices::PrintConfigDto config) -> QCoro::Task<bool> {
            // The index is taken before the push, so it is this copy's place in `sent`. With
            // printerTakes {true, false} the second copy is refused and the third taken; a refused
            // copy is still recorded, together with its config.
            const size_t copy = sent.size();
            sent.push_back(std::move(items));
            configs.push_back(config);
            co_return copy >= printerTakes.size() || printerTakes[copy];
        };
        s.memberFigures = [this](QObject*, QString vchcode, QString vipId) -> QCoro::Task<backend::Result<Json>> {
            asked << vchcode + "/" + vipId;
            if (!memberFigures)
                co_return backend::RequestError{};
            co_return *memberFigures;
        };
        s.writePrintCount = [this](QObject*, QString vchcode, QString vchtype, long long copies) -> QCoro::Task<void> {
            // Kept as code and type in one text, such as "900001/SaleBill", beside the number of
            // copies.
            counted.emplace_back(vchcode + "/" + vchtype, copies);
            co_return;
        };
        s.loadSaleBill = [this](QObject*, QString) -> QCoro::Task<std::optional<model::GoodsBillDto>> {
            // Gives the same bill whatever code is asked for, and none while storedBill is unset.
            co_return storedBill;
        };
        // Built afresh at each call, so templates or paper width changed between two calls are
        // picked up.
        s.sources = [this] { return till.sources(); };
        s.paperCount = [this] { return paperCount; };
        // No wait before the member figures, so tests do not spend time on it.
        s.memberDelay = std::chrono::milliseconds(0);
        return s;
    }

    // The texts of one sent copy that start with `prefix`.
    std::vector<std::string> linesOf(size_t copy, const std::string& prefix) const
    {
        // The prefix is matched against the text describe() gives, style marks and brackets
        // included: a group is found by "[" and a centred text only by a prefix that begins with
        // its mark. Asking for a copy that was never sent throws from at().
        std::vector<std::string> out;
        for (const std::string& t : describe(sent.at(copy)))
            if (t.rfind(prefix, 0) == 0)
                out.push_back(t);
        return out;
    }
};

} // namespace receiptfixture
