// The print job against the simulator: the bill, the member's figures and
// stored value come from the back end, the copy goes to the file that stands
// in for the printer, and the back end counts the print.

#include "EscPosDecoder.h"
#include "SimFixture.h"

#include "devices/receipt/BillPrintJob.h"
#include "model/calls/BillModel.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QFile>
#include <QTemporaryDir>

using core::Json;
using devices::BillPrintJob;

namespace {

// Sets up a till with a login, a store, a print template and a file as the printer. The print path
// runs with its real services, and what was printed is read back by decoding that file.
class PrintJobSim : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // The display settings are shared state outside the fixture. They are set to the defaults
        // so that amounts print the same whatever ran before, and TearDown resets them.
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.fullname = QStringLiteral("演示门店");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        sink_ = printerDir_.filePath(QStringLiteral("printer.bin"));
        // Once this preference is saved, printed bytes land in the file, which does not exist
        // until something is printed.
        testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink, sink_));
        testsupport::waitFor(settings::SpTool::savePrintField(
            "SaleBill", Json::parse(R"({"sale_score": true, "store_total": true, "sumTotal": true})")));
    }
    void TearDown() override
    {
        pricing::DecimalDisplayHelper::reset();
        SimTest::TearDown();
    }

    // A member's sale of 12.5, 12.5 of it from stored value; its key.
    QString saveMemberSale()
    {
        model::GoodsBillDto bill;
        bill.vchtype = QStringLiteral("SaleBill");
        bill.businessType = QStringLiteral("SaleNormal");
        bill.otypeId = QStringLiteral("300001");
        bill.vipCardId = QStringLiteral("V1");
        bill.currencyBillTotal = QStringLiteral("12.5");
        model::GoodsDetailDto water;
        water.ptypeId = QStringLiteral("500001");
        water.pFullName = QStringLiteral("矿泉水");
        water.unitQty = core::Decimal(5);
        water.unitName = QStringLiteral("瓶");
        // The line total equals the bill total and the stored value spent, so the sale is paid in
        // full from the member's balance.
        water.currencyDisedTaxedTotal = core::Decimal::parseOr0("12.5");
        bill.outDetail = {water};
        model::BillModel::SaveExtras extras;
        extras.storedValue = QStringLiteral("12.5");
        auto saved = run(model::BillModel::saveGoodsBill(nullptr, bill, model::PaySaveBillEnum::COMMON, extras));
        EXPECT_TRUE(saved.ok());
        // A failed save gives an empty key. The helper returns a value, so it cannot use a fatal
        // assertion itself; the caller has to stop on the empty key.
        return saved.ok() ? saved.value().resultDTO->vchcode.value_or(QString()) : QString();
    }

    QStringList printedTexts() const
    {
        QFile f(sink_);
        // No file means nothing was printed, which the caller sees as an empty list and not as a
        // decoding error.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const testsupport::VirtualPaper paper = testsupport::decodeEscPos(f.readAll());
        EXPECT_TRUE(paper.ok()) << paper.error.toStdString();
        return paper.texts();
    }

    QTemporaryDir printerDir_;
    QString sink_;
};

} // namespace

TEST_F(PrintJobSim, LastBillIsPrintedWithTheBackEndsFiguresAndCounted)
{
    auto services = BillPrintJob::Services::fromTill();
    // Without this the job would wait for the services' own memberDelay before it goes on.
    services.memberDelay = std::chrono::milliseconds(0);
    // No last bill has been saved yet, so the call reports false and must leave no printer file
    // behind.
    EXPECT_FALSE(run(BillPrintJob::printLastBill(nullptr, services)));
    EXPECT_FALSE(QFile::exists(sink_));

    const QString key = saveMemberSale();
    ASSERT_FALSE(key.isEmpty());
    testsupport::waitFor(settings::SpTool::saveLastVchCode(key));
    EXPECT_TRUE(run(BillPrintJob::printLastBill(nullptr, services)));

    const QStringList texts = printedTexts();
    // The first three lines belong to the switches saved in SetUp. The last one appears although
    // the template does not name print_count, because that key is on by default for a SaleBill.
    for (const char* wanted : {"合计金额: 12.5", "储值余额: 12.5", "本次积分: 12", "实打/应打: 1/1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(wanted))) << wanted << "\n"
                                                               << texts.join('\n').toStdString();
    ASSERT_EQ(sim().requestsTo("/sale/shopsale/bill/writePrintCount").size(), 1u);
    // Loads the bill again, so the count is checked where the back end keeps it and not just as a
    // request that was sent.
    EXPECT_EQ(run(model::BillModel::getGoodsBill(nullptr, key, "SaleBill", ""))->printCount, 1);
}
