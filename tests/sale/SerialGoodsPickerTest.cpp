// Goods that must carry serial numbers (可乐, strict serial numbers and
// batches) on the real sale screens against the simulator: the cashier
// closes a picker with its ×, and the goods stay off the bill on the weighed
// screen online and on the normal screen offline, where the batches cannot
// be loaded; what the simulator books, or the offline store keeps, has no
// such line without its serial numbers. Chosen batch and serial number, the
// goods go on and are booked with both.
#include "BookedBill.h"
#include "SaleScreensFixture.h"
#include "WindowInput.h"

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSn.h"
#include "goods/GoodsBindSnPage.h"
#include "goods/GoodsPanel.h"
#include "kit/lists/ZeltoList.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsSearchWorker.h"
#include "sale/BillEditSaleFreshPage.h"

#include <QLabel>
#include <QPointer>

using core::Decimal;

namespace {

const QString kColaId = QStringLiteral("500001");           // strict serial numbers, batches
const QString kColaCaseCode = QStringLiteral("6900000000127"); // 可乐 箱 of 12, 34.00 at the store
const QString kColaBatch = QStringLiteral("20261201");
const QString kColaSerial = QStringLiteral("SN0001"); // of batch 20261201

// How the cashier leaves the pickers of the cola.
enum class Leave {
    BatchByClose,  // × on "选择批次号"
    SerialByClose, // batch 20261201 chosen, × on "商品序列号"
    Chosen,        // batch 20261201 and serial number SN0001, "确定"
};

} // namespace

class SerialGoodsPickerTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(weighWithoutScale());
    }
    void TearDown() override
    {
        localdb::GoodsSearchWorker::instance().close();
        SaleScreensFixture::TearDown();
    }

    // The weighed screen's tile of the goods `ptypeId` in the unit
    // `unitName` (four tiles a row), once the panel lists it.
    QWidget* tile(const QString& ptypeId, const QString& unitName)
    {
        QWidget* found = nullptr;
        waitUntil([&] {
            const auto& records = fresh->goodsPanel()->panel().dataList();
            for (size_t i = 0; i < records.size(); ++i) {
                const model::PtypeListModel& r = records[i];
                if (r.id != ptypeId || (!unitName.isEmpty() && (!r.unit || r.unit->unitName != unitName)))
                    continue;
                QWidget* row = fresh->goodsPanel()->grid()->row(int(i) / 4);
                const auto cells = row ? row->findChildren<QWidget*>(QStringLiteral("goodsCell")) : QList<QWidget*>();
                if (int(i) % 4 < cells.size() && cells[int(i) % 4]->isVisible() && cells[int(i) % 4]->width() > 0)
                    found = cells[int(i) % 4];
                return found != nullptr;
            }
            return false;
        });
        return found;
    }

    // The × of a picker, tapped as a finger does.
    void close(kit::BaseGoodsDialog* picker)
    {
        ASSERT_NE(picker, nullptr);
        QWidget* cross = picker->findChild<QWidget*>(QStringLiteral("dialogClose"));
        ASSERT_NE(cross, nullptr);
        testsupport::ClickSequence(cross).click();
        ASSERT_TRUE(waitUntil([&] { return !window->navigator()->contains(picker); })) << "the × left the picker open";
    }

    // The row of `batchNo` on the batch picker, once the batches came.
    QWidget* batchRow(goods::GoodsBindBatchPage* picker, const QString& batchNo)
    {
        QWidget* found = nullptr;
        waitUntil([&] {
            for (QWidget* row : picker->findChildren<QWidget*>(QStringLiteral("batchRow")))
                for (QLabel* text : row->findChildren<QLabel*>())
                    if (text->text() == batchNo && row->isVisible())
                        found = row;
            return found != nullptr;
        });
        return found;
    }

    // The cola's pickers, as the cashier leaves them.
    void answerPickers(Leave how)
    {
        auto* batches = routeShown<goods::GoodsBindBatchPage>();
        ASSERT_NE(batches, nullptr) << "no batch picker; on top: "
                                    << (window->navigator()->top() ? window->navigator()->top()->metaObject()->className() : "none")
                                    << "; lines " << lines().size() << "; toasts: " << toastsShown().join(u'|').toStdString();
        if (how == Leave::BatchByClose)
            return close(batches);
        QWidget* row = batchRow(batches, kColaBatch);
        ASSERT_NE(row, nullptr) << "the batches did not come";
        testsupport::ClickSequence(row).click();
        auto* serials = routeShown<goods::GoodsBindSnPage>();
        ASSERT_NE(serials, nullptr) << "no serial-number picker after the batch";
        if (how == Leave::SerialByClose)
            return close(serials);
        // The serial number typed into the picker's field, which holds the
        // keyboard; then "确定".
        QLineEdit* field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return field && serials->isAncestorOf(field);
        })) << "the serial-number picker does not hold the keyboard";
        QTest::keyClicks(field, kColaSerial);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitUntil([&] { return serials->findChild<QWidget*>(QStringLiteral("snRow")) != nullptr; }))
            << "the serial number was not taken; toasts: " << toastsShown().join(u'|').toStdString()
            << "; field: " << field->text().toStdString() << "; checks sent: "
            << sim().requestsTo("/sale/shopsale/bill/getGoodsInfoBySnWithoutPrice").size();
        QWidget* confirm = serials->findChild<QWidget*>(QStringLiteral("confirm"));
        ASSERT_NE(confirm, nullptr);
        testsupport::ClickSequence(confirm).click();
    }
};

// The 可乐 箱 tile on the weighed screen, online: left by either × the cola
// is not on the bill and the cashier reads why; the sprite then paid is
// booked alone. Chosen, batch and serial number go on the bill and are booked.
TEST_F(SerialGoodsPickerTest, TheWeighedScreenKeepsSerialGoodsLeftWithoutNumbersOffTheBill)
{
    struct Case {
        const char* what;
        const char* unit; // the tile's unit
        Leave how;
    };
    // The simulator keeps SN0001 on the bottle.
    const Case cases[] = {
        {"× on the batch picker", "箱", Leave::BatchByClose},
        {"× on the serial-number picker", "箱", Leave::SerialByClose},
        {"batch and serial number chosen", "瓶", Leave::Chosen},
    };
    // One screen for every case: each ends with its bill paid.
    openFresh();
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lines().empty());
        QWidget* colaCase = tile(kColaId, QString::fromUtf8(c.unit));
        ASSERT_NE(colaCase, nullptr) << "no 可乐 tile in " << c.unit;
        testsupport::ClickSequence(colaCase).click();
        answerPickers(c.how);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == fresh; }));

        if (c.how != Leave::Chosen) {
            EXPECT_TRUE(waitUntil([&] { return toastShown(goods::GoodsBindSn::noneSetText); }))
                << toastsShown().join(u'|').toStdString();
            EXPECT_EQ(quantityOf(kColaId), Decimal(0)) << "the cola went on without its serial numbers";
            // Something else sold: the bill booked holds no cola.
            QWidget* sprite = tile(kSpriteId, QString());
            ASSERT_NE(sprite, nullptr);
            testsupport::ClickSequence(sprite).click();
            ASSERT_TRUE(waitUntil([&] { return quantityOf(kSpriteId) == Decimal(1); }));
            const testsupport::BookedBill booked = payInCash("100");
            EXPECT_EQ(booked.quantityOf(kSpriteId), Decimal(1));
            EXPECT_EQ(booked.quantityOf(kColaId), Decimal(0));
        } else {
            ASSERT_TRUE(waitUntil([&] { return quantityOf(kColaId) == Decimal(1); }));
            const testsupport::BookedBill booked = payInCash("100");
            ASSERT_EQ(booked.lines.size(), 1u);
            const model::GoodsDetailDto& cola = booked.lines.front();
            EXPECT_EQ(cola.ptypeId, kColaId);
            EXPECT_EQ(cola.batchNo, kColaBatch);
            ASSERT_EQ(cola.serialNoList.size(), 1u);
            EXPECT_EQ(cola.serialNoList.front().snno.value_or(QString()), kColaSerial);
        }
    }
}

// The normal screen offline, the goods from the local goods database: the
// batches cannot be loaded, the × closes the batch picker, and the cola stays
// off the bill; the bill then kept for the upload holds no cola.
TEST_F(SerialGoodsPickerTest, OfflineTheNormalScreenKeepsSerialGoodsClosedOutOfTheBatchPickerOffTheBill)
{
    const localdb::GoodsDownloadResult download = run(localdb::GoodsDownload::startSync({}, {}));
    ASSERT_TRUE(download.ok()) << download.error.toStdString();
    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.enableLocalPtype = true;
    ASSERT_TRUE(run(config.save()));
    ASSERT_TRUE(localdb::DatabaseConfig::load().useLocalGoods());
    openNormal();
    ASSERT_FALSE(HasFatalFailure());
    backend::OfflineMode::setOffline(true);

    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
    testsupport::scanInto(window.get(), kColaCaseCode);
    answerPickers(Leave::BatchByClose);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitUntil([&] { return toastShown(goods::GoodsBindSn::noneSetText); }))
        << toastsShown().join(u'|').toStdString();
    EXPECT_EQ(quantityOf(kColaId), Decimal(0)) << "the cola went on without its serial numbers";

    // The sprite sold offline: the bill kept for the upload has no cola.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
    testsupport::scanInto(window.get(), kSprite);
    ASSERT_TRUE(waitUntil([&] { return quantityOf(kSpriteId) == Decimal(1); }));
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    testsupport::payCash(dialog, "100");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << toastsShown().join(u'|').toStdString();
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
    const auto kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.value().size(), 1u);
    const auto& stored = kept.value().front().outDetail;
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const model::GoodsDetailDto& l) { return l.ptypeId == kColaId; }));
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const model::GoodsDetailDto& l) { return l.ptypeId == kSpriteId; }), 1);
}
