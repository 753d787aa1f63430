// What the channel order screens show of an order and what a tap on a goods
// row may do: the handed-over rule and the footers, badge colours, the order
// time, the quantities of combo orders, and the row edit's checks and
// write-back.
#include "channel/BillChannelModel.h"
#include "channel/ChannelOrderRules.h"

#include <gtest/gtest.h>

using channel::BillChannelDetailDto;
using channel::BillChannelTaskDetail;
using channel::ChannelRowEdit;
using channel::RowEditCheck;
using channel::RowRef;
using core::Json;

namespace {

// Regrouping puts a combo's details under its header in deliverDetail and leaves the order with
// flatDeliverDetail, the rows in the order they were sent. The tests need both: RowRef{0, 0} and
// flat row 1 are the same row of the combo order below.
BillChannelDetailDto orderOf(const char* json)
{
    BillChannelDetailDto order = BillChannelDetailDto::fromJson(Json::parse(json));
    channel::regroupDeliverDetail(order);
    return order;
}

// A combo header (one set) with its two details (two bottles each) and a
// plain row, as the back end lists them.
const char* const kComboOrder = R"({
  "warehouseTaskId": "T1", "selfDeliveryMode": "CUSTOMER_COLLECT",
  "deliverDetail": [
    {"warehouseTaskDetailId": "1", "ptypeId": "P1", "unitId": "0", "gift": false, "comboRowId": "7", "comboRowParId": "0", "comboId": "12", "combo": true, "unitQty": 1},
    {"warehouseTaskDetailId": "2", "ptypeId": "P2", "unitId": "0", "gift": false, "comboRowId": "71", "comboRowParId": "7", "comboId": "0", "combo": false, "unitQty": 2,
     "batchno": "B1", "batchId": "BID1",
     "ptype": {"fullName": "可乐", "picUrl": "", "snEnabled": 1, "batchenabled": true, "costMode": 0}},
    {"warehouseTaskDetailId": "3", "ptypeId": "P3", "unitId": "0", "gift": false, "comboRowId": "72", "comboRowParId": "7", "comboId": "0", "combo": false, "unitQty": 2}
  ]})";

// Sets just the fields that decide what a tap does. The id is there because a row without one
// could not be told from another when it is written back.
BillChannelTaskDetail rowOf(bool batch, long long sn, long long costMode)
{
    BillChannelTaskDetail row;
    row.warehouseTaskDetailId = QStringLiteral("9");
    row.batchenabled = batch;
    row.snenabled = sn;
    row.costMode = costMode;
    return row;
}

// A null argument leaves its field unset, which the rules must tell apart from a text such as
// "NONE". The mode is pick-up, since other modes may have no footer to check.
BillChannelDetailDto orderInState(const char* processState, const char* freightSyncState)
{
    BillChannelDetailDto order;
    order.selfDeliveryMode = QStringLiteral("CUSTOMER_COLLECT");
    channel::DetailState state;
    if (processState)
        state.processState = QString::fromUtf8(processState);
    if (freightSyncState)
        state.freightSyncState = QString::fromUtf8(freightSyncState);
    // The state is assigned after its fields are filled, because the order gets a copy: later
    // changes to the local one would not reach it.
    order.state = state;
    return order;
}

} // namespace

TEST(ChannelOrderRules, HandedOverOrdersAndTheirFooter)
{
    // NOT_NEED counts as handed over whatever the process state, even a missing one. NONE and
    // SUCCESS count only together with SENDED. A failed or missing sync does not count even when
    // the order is SENDED.
    struct Case {
        const char* process;
        const char* sync;
        bool verified;
    } cases[] = {
        {"SENDED", "NONE", true},      {"SENDED", "SUCCESS", true},  {"WAIT_SEND", "NOT_NEED", true},
        {nullptr, "NOT_NEED", true},   {"WAIT_SEND", "NONE", false}, {"WAIT_SEND", "SUCCESS", false},
        {"SENDED", "FAIL", false},     {"SENDED", nullptr, false},   {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        // A missing state is traced as "-", because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.process ? c.process : "-") + "/" + (c.sync ? c.sync : "-"));
        const BillChannelDetailDto order = orderInState(c.process, c.sync);
        EXPECT_EQ(channel::isVerified(order), c.verified);
        EXPECT_EQ(channel::detailFooter(order),
                  c.verified ? channel::DetailFooter::Verified : channel::DetailFooter::Actions);
    }
    EXPECT_FALSE(channel::isVerified(BillChannelDetailDto{})); // no state at all

    // Only a pick-up order has a footer.
    BillChannelDetailDto express = orderInState("SENDED", "NOT_NEED");
    // SENDED with NOT_NEED would count as verified, so the missing footer can come only from the
    // delivery mode.
    express.selfDeliveryMode = QStringLiteral("EXPRESS_LOGISTICS");
    EXPECT_EQ(channel::detailFooter(express), channel::DetailFooter::None);
}

TEST(ChannelOrderRules, BadgeColourOfEachDeliveryMode)
{
    // The colours are 0xAARRGGBB with full alpha. An unknown mode and a missing one share the same
    // fallback colour.
    struct Case {
        std::optional<QString> mode;
        QRgb colour;
    } cases[] = {
        {QStringLiteral("INTRA_CITY_DISTRIBUTION"), 0xFFFAAD14}, {QStringLiteral("CUSTOMER_COLLECT"), 0xFF53C31B},
        {QStringLiteral("EXPRESS_LOGISTICS"), 0xFFA28FDF},       {QStringLiteral("DELIVERY_BY_SELF"), 0xFFFF4D4F},
        {QStringLiteral("SOMETHING_NEW"), 0xFF2869FD},           {std::nullopt, 0xFF2869FD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(channel::deliveryModeColor(c.mode).rgba(), c.colour) << c.mode.value_or("missing").toStdString();
}

TEST(ChannelOrderRules, OrderTimeIsShownEightHoursLater)
{
    // 20:30 plus eight hours is 04:30 the next day, which here also changes the year. Milliseconds
    // are read but not shown, and a date without a time gives an empty text.
    struct Case {
        std::optional<QString> stored;
        const char* shown;
    } cases[] = {
        {QStringLiteral("2024-12-31 20:30:00"), "2025-01-01 04:30:00"},
        {QStringLiteral("2024-05-01 10:00:00.123"), "2024-05-01 18:00:00"},
        {QStringLiteral("2024-05-01"), ""},
        {std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(channel::orderTimeText(c.stored), c.shown) << c.stored.value_or("missing").toStdString();
}

TEST(ChannelOrderRules, QuantitiesLeaveComboHeadersOut)
{
    BillChannelDetailDto order = orderOf(kComboOrder);
    // The flat rows hold 1, 2 and 2. The 1 belongs to the combo header, so the sum is 4 and not 5.
    // The sum keeps one decimal while the verified quantity drops it when whole.
    EXPECT_EQ(channel::sumQtyText(order), "4.0");
    EXPECT_EQ(channel::verifyQtyText(order), "4");

    // A decimal quantity makes both decimal.
    order.flatDeliverDetail[2].unitQty = *core::Decimal::parse("0.5");
    EXPECT_EQ(channel::sumQtyText(order), "2.5");
    EXPECT_EQ(channel::verifyQtyText(order), "2.5");

    // An order without rows gives zero in the same two formats.
    EXPECT_EQ(channel::sumQtyText(BillChannelDetailDto{}), "0.0");
    EXPECT_EQ(channel::verifyQtyText(BillChannelDetailDto{}), "0");
}

TEST(ChannelOrderRules, WhatATapOnARowDoes)
{
    const BillChannelDetailDto waiting = orderInState("WAIT_SEND", "NONE");
    const BillChannelDetailDto verified = orderInState("SENDED", "SUCCESS");
    // This order is not handed over, yet its failed sync alone stops the edit in the panel.
    const BillChannelDetailDto failed = orderInState("WAIT_SEND", "FAIL");
    struct Case {
        const char* name;
        BillChannelTaskDetail row;
        // A null pointer stands for a tap in the drawer, where the state of the order plays no
        // part in the decision.
        const BillChannelDetailDto* panelOrder;
        RowEditCheck::Outcome outcome;
    } cases[] = {
        {"batch row", rowOf(true, 0, 0), &waiting, RowEditCheck::Open},
        {"serial row", rowOf(false, 1, 0), &waiting, RowEditCheck::Open},
        {"neither", rowOf(false, 0, 0), &waiting, RowEditCheck::Ignore},
        {"cost mode 1, batch row", rowOf(true, 0, 1), &waiting, RowEditCheck::Refuse},
        {"verified order in the panel", rowOf(true, 1, 0), &verified, RowEditCheck::Ignore},
        {"freight sync failed in the panel", rowOf(true, 1, 0), &failed, RowEditCheck::Ignore},
        {"the drawer does not look at the order", rowOf(true, 1, 0), nullptr, RowEditCheck::Open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowEditCheck check = channel::checkRowEdit(c.row, c.panelOrder);
        EXPECT_EQ(check.outcome, c.outcome);
        // A toast comes only with a refusal. A tap that is ignored stays silent, so the text must
        // be empty for the other outcomes.
        EXPECT_EQ(check.toast, c.outcome == RowEditCheck::Refuse ? "个别加价商品暂不支持修改批次号/序列号" : "");
    }
}

TEST(ChannelOrderRules, RowEditDialogLinesAndHeight)
{
    // One line, batch or serial, needs a height of 270 and both need 370, so the second line adds
    // 100. A serial setting of 2 shows the line just as 1 does.
    struct Case {
        bool batch;
        long long sn;
        int height;
    } cases[] = {{true, 1, 370}, {true, 0, 270}, {false, 2, 270}};
    for (const Case& c : cases) {
        const ChannelRowEdit edit(rowOf(c.batch, c.sn, 0));
        EXPECT_EQ(edit.height(), c.height);
        EXPECT_EQ(edit.showsBatch(), c.batch);
        EXPECT_EQ(edit.showsSerials(), c.sn > 0);
    }
}

TEST(ChannelOrderRules, SerialNumbersNeedABatchFirst)
{
    // The helper gives no batch number or dates, so a row with both settings is refused its
    // serials until it has a batch.
    BillChannelTaskDetail row = rowOf(true, 1, 0);
    EXPECT_EQ(ChannelRowEdit(row).serialRefusal(), "请先选择批次号");
    // Batch dates without a number are a batch too.
    row.produceDate = QStringLiteral("2026-01-01");
    row.expireDate = QStringLiteral("2027-01-01");
    row.protectDays = core::Decimal(365);
    EXPECT_EQ(ChannelRowEdit(row).serialRefusal(), std::nullopt);
    // A row without batches has nothing to choose first, so its serials are open at once.
    EXPECT_EQ(ChannelRowEdit(rowOf(false, 1, 0)).serialRefusal(), std::nullopt);
}

// The choice dialogs work on a plain goods line; what they give back must
// land on the row, its own batch id included.
TEST(ChannelOrderRules, ChoicesLandOnTheRowAndConfirmSavesThem)
{
    BillChannelDetailDto order = orderOf(kComboOrder);
    // This refers to the row inside the order. The edit works on its own copy, or the checks for
    // an untouched order further down would fail.
    const BillChannelTaskDetail& shown = *channel::rowAt(order, RowRef{0, 0});
    ChannelRowEdit edit(shown);
    EXPECT_EQ(edit.batchText(), "B1");

    // A batch dialog closed without a choice gives the line back unchanged.
    edit.takeBatch(edit.lineForChoice());
    EXPECT_EQ(edit.row().batchId, "BID1");

    model::GoodsDetailDto chosen = edit.lineForChoice();
    // The number and the batch id are two fields and have to change together. With only the number
    // set, the row would carry B2 with the id of B1.
    chosen.batchNo = QStringLiteral("B2");
    chosen.setBatchId(QStringLiteral("BID2"));
    chosen.produceDate = QStringLiteral("2026-02-01");
    chosen.serialNoList.clear();
    edit.takeBatch(chosen);
    model::PtypeSerialNoDto sn;
    sn.snno = QStringLiteral("SN9");
    // The line is taken again after takeBatch, so it starts from B2. A line taken earlier would
    // still carry the old batch.
    model::GoodsDetailDto numbered = edit.lineForChoice();
    numbered.serialNoList = {sn, sn};
    numbered.serialNoList[1].snno = QStringLiteral("SN10");
    edit.takeSerials(numbered);
    // The numbers are joined with a comma and no space, in the order of the list.
    EXPECT_EQ(edit.serialText(), "SN9,SN10");
    EXPECT_EQ(edit.serialsInUse(), (std::vector<QString>{"SN9", "SN10"}));

    const BillChannelTaskDetail confirmed = edit.confirmed();
    EXPECT_EQ(confirmed.batchno, "B2");
    EXPECT_EQ(confirmed.serialNo.size(), 2u);
    EXPECT_EQ(confirmed.batchId, "BID2");

    // Until it is put back the order is untouched: a cancel loses the batch
    // id and dates of the choice as well as its number.
    EXPECT_EQ(order.flatDeliverDetail[1].batchId, "BID1");
    EXPECT_FALSE(order.flatDeliverDetail[1].produceDate.has_value());

    // The write succeeds because the row at {0, 0} still has the same warehouseTaskDetailId, "2".
    // It changes the grouped row and the flat one together.
    ASSERT_TRUE(channel::putRowBack(order, RowRef{0, 0}, confirmed));
    EXPECT_EQ(channel::rowAt(order, RowRef{0, 0})->batchno, "B2");
    // The flat copy, which a row update sends, has the edit too.
    const auto rows = channel::rowsToSend(order);
    // The combo header is sent too, so the edited detail is the second of three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].batchno, "B2");
    EXPECT_EQ(rows[1].batchId, "BID2");
    EXPECT_EQ(rows[1].toJson()["serialNo"].size(), 2u);
    EXPECT_EQ(rows[2].batchno, "");

    // A row that is not at its place any more is not overwritten.
    BillChannelTaskDetail other = confirmed;
    // Id "3" belongs to the other detail of the combo while {0, 0} holds "2", so the mismatch
    // stops the write.
    other.warehouseTaskDetailId = QStringLiteral("3");
    EXPECT_FALSE(channel::putRowBack(order, RowRef{0, 0}, other));
    // The -1 means a top-level row and not a detail of a combo. Position 5 is past the end of this
    // order, which has to give false and not an access outside the list.
    EXPECT_FALSE(channel::putRowBack(order, RowRef{5, -1}, confirmed));
}
