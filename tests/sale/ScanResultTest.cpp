// A found goods record turned into bill lines: combos, batches and serial
// numbers, without a look-up.
#include "StoreFixture.h"

#include "sale/ScanTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;
using model::PtypeListModel;
using sale::GoodsLines;
using sale::ScanTool;

namespace {

// Dialogs that note what was asked; the batch choice and the serial numbers
// are closed by the cashier (the line comes back unchanged).
class ClosingUi : public sale::ScanUi {
public:
    std::vector<QString> toasts;
    std::vector<BillType> batchKinds;
    int snDialogs = 0;
    void toast(const QString& text) override { toasts.push_back(text); }
    QCoro::Task<std::optional<PtypeListModel>> chooseGoods(QString, std::vector<PtypeListModel>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<GoodsDetailDto>> bindBatch(GoodsDetailDto line, BillType kind) override
    {
        batchKinds.push_back(kind);
        co_return line;
    }
    QCoro::Task<std::optional<GoodsDetailDto>> bindSerialNumbers(GoodsDetailDto line, std::vector<QString>, BillType,
                                                                 bool) override
    {
        ++snDialogs;
        co_return line;
    }
    QCoro::Task<void> bindComboBatches(GoodsLines&, GoodsDetailDto&) override { co_return; }
    QCoro::Task<void> bindComboSerialNumbers(GoodsDetailDto&, GoodsLines&, std::vector<QString>) override { co_return; }
};

PtypeListModel record(const char* id)
{
    PtypeListModel r;
    r.id = QString::fromLatin1(id);
    r.fullname = QStringLiteral("商品");
    r.count = std::nullopt;
    return r;
}

model::PtypeSerialNoDto serial(const char* sn)
{
    model::PtypeSerialNoDto s;
    s.snno = QString::fromLatin1(sn);
    return s;
}

} // namespace

class ScanResultTest : public StoreTest {
protected:
    std::optional<GoodsLines> handle(ScanTool::Found found, GoodsLines onBill = {}, BillType kind = BillType::SaleBill,
                                     bool handleBatch = true)
    {
        return testsupport::waitFor(ScanTool::handleScanResult(nullptr, ui, std::move(found), std::move(onBill), kind,
                                                         handleBatch));
    }
    ClosingUi ui;
};

TEST_F(ScanResultTest, ComboCountsAndKeys)
{
    struct Case {
        const char* count; // none: absent
        size_t details;
        size_t lines;
        const char* firstQty;
    };
    const Case cases[] = {{"3", 1, 2, "6"}, {nullptr, 1, 2, "2"}, {"0", 1, 1, nullptr}, {"1", 11, 12, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "absent");
        PtypeListModel combo = record("c1");
        combo.comboId = QStringLiteral("c1");
        combo.pcategory = 2;
        combo.count = c.count ? std::optional<Decimal>(Decimal::parseOr0(c.count)) : std::nullopt;
        for (size_t i = 0; i < c.details; ++i) {
            PtypeListModel d = record("p1");
            d.count = Decimal(2); // per combo
            d.currencyPrice = Decimal(3);
            d.total = Decimal(5);
            combo.comboDetails.push_back(d);
        }
        const auto lines = ScanTool::transformComboToGoodsList(combo, BillType::SaleBill);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0].pcategory, Decimal(2));
        if (!c.firstQty)
            continue;
        const Decimal qty = Decimal::parseOr0(c.firstQty);
        EXPECT_EQ(lines[1].unitQty, qty);
        // The details are repriced for their quantity.
        EXPECT_EQ(lines[1].currencyTotal, qty * Decimal(3));
        EXPECT_EQ(lines[1].comboId, QStringLiteral("c1"));
        EXPECT_EQ(lines.back().comboRowId, lines[0].comboRowId + QString::number(c.details - 1));
    }
    // Another kind of record gives nothing.
    EXPECT_TRUE(ScanTool::transformComboToGoodsList(record("p1"), BillType::SaleBill).empty());
}

TEST_F(ScanResultTest, BatchAndSerialSteps)
{
    // Batch choice on a sale, entry on a return; closing it skips the serial
    // numbers and keeps the line, except for goods that must carry serial
    // numbers (strict, 1): those give nothing, and the cashier reads why.
    struct Mode {
        long long snenabled;
        bool kept;
    };
    for (const Mode mode : {Mode{0, true}, Mode{2, true}, Mode{1, false}})
        for (BillType kind : {BillType::SaleBill, BillType::SaleBackBill}) {
            SCOPED_TRACE(testing::Message() << "serial mode " << mode.snenabled << ", kind " << int(kind));
            ui = ClosingUi();
            PtypeListModel batched = record("p1");
            batched.batchenabled = true;
            batched.snenabled = mode.snenabled;
            const auto lines = handle(batched, {}, kind);
            EXPECT_EQ(bool(lines), mode.kept);
            EXPECT_EQ(ui.batchKinds, std::vector<BillType>{kind});
            EXPECT_EQ(ui.snDialogs, 0);
            EXPECT_EQ(ui.toasts.size(), mode.kept ? 0u : 1u);
        }

    // Serial goods without numbers ask for them; closing that dialog keeps
    // loose serial goods (the quantity 0 becomes 1), never strict ones.
    for (const Mode mode : {Mode{2, true}, Mode{1, false}}) {
        SCOPED_TRACE(testing::Message() << "serial mode " << mode.snenabled);
        ui = ClosingUi();
        PtypeListModel serialGoods = record("p2");
        serialGoods.snenabled = mode.snenabled;
        serialGoods.count = Decimal(0);
        const auto lines = handle(serialGoods);
        EXPECT_EQ(ui.snDialogs, 1);
        ASSERT_EQ(bool(lines), mode.kept);
        EXPECT_EQ(ui.toasts.size(), mode.kept ? 0u : 1u);
        if (!lines)
            continue;
        EXPECT_EQ(lines->front().unitQty, Decimal(1));
        EXPECT_EQ(lines->front().skuPrice, 0);
    }

    // Without the batch step nothing is asked and nothing corrected.
    ui = ClosingUi();
    PtypeListModel serialGoods = record("p2");
    serialGoods.snenabled = 1;
    serialGoods.count = Decimal(0);
    const auto unchecked = handle(serialGoods, {}, BillType::SaleBill, false);
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(ui.snDialogs, 0);
    EXPECT_EQ(unchecked->front().unitQty, Decimal(0));

    // A line found by a serial number already in use on the bill.
    ui = ClosingUi();
    GoodsDetailDto bySerial;
    bySerial.ptypeId = QStringLiteral("p2");
    bySerial.snenabled = 1;
    bySerial.serialNoList = {serial("SN7")};
    GoodsDetailDto onBill = bySerial;
    EXPECT_FALSE(handle(bySerial, {onBill}));
    EXPECT_EQ(ui.toasts, std::vector<QString>{ScanTool::serialInUseText});
    onBill.serialNoList = {serial("SN8")};
    EXPECT_TRUE(handle(bySerial, {onBill}));
}
