/*
 * Builds demo goods lines, answers the dialogs of bill and scan code from a script, and puts a
 * test behind a login at the demo store. The scripted interfaces finish their coroutines at once
 * with a ready answer and keep the toasts for the test to compare. The fixture's helpers then read
 * requests and stock back from the simulator, or change its next answer. A derived fixture calls
 * this SetUp first and may then store another shop over the one saved here.
 */
#pragma once

#include "SimFixture.h"
#include "backendsim/Store.h"
#include "core/Json.h"
#include "model/goods/GoodsDetailDto.h"
#include "settings/SpTool.h"
#include "sale/ScanTool.h"
#include "transfer/TenderBillSession.h"

#include <QStringList>
#include <initializer_list>
#include <string>

namespace transfertest {

// A line of the demo goods in its unit.
inline model::GoodsDetailDto goodsLine(const char* ptypeId, const char* skuId, const char* qty, const char* rate = "1")
{
    model::GoodsDetailDto line;
    line.ptypeId = QString::fromLatin1(ptypeId);
    line.skuId = QString::fromLatin1(skuId);
    line.unitId = QStringLiteral("520001");
    line.unitName = QStringLiteral("瓶");
    line.pFullName = QStringLiteral("商品") + QString::fromLatin1(ptypeId);
    line.unitQty = core::Decimal::parseOr0(qty);
    line.unitRate = core::Decimal::parseOr0(rate);
    return line;
}

// The bill screen's dialogs and toasts, scripted: "继续" answers as set.
class ScriptedBillUi : public transfer::TenderBillUi {
public:
    QStringList toasts;  // every toast, as "kind:text"
    // Only the number of dialogs is kept: the save result handed in is dropped, so a test can tell
    // that one came up, not what it held.
    int alerts = 0;
    int questions = 0;
    // Read when the question is asked, so a test may change it between two saves.
    bool answerContinue = true;
    bool shown = true;

    bool isShown() const override { return shown; }
    // The prefix lets one list hold both the kind and the order of the toasts: toastError("x") is
    // stored as "error:x".
    void toast(const QString& t) override { toasts << QStringLiteral("plain:") + t; }
    void toastError(const QString& t) override { toasts << QStringLiteral("error:") + t; }
    void toastSuccess(const QString& t) override { toasts << QStringLiteral("success:") + t; }
    QCoro::Task<void> showSaveErrors(model::BillSaveResultDto) override
    {
        ++alerts;
        co_return;
    }
    QCoro::Task<bool> askContinue(model::BillSaveResultDto) override
    {
        ++questions;
        co_return answerContinue;
    }
};

// A scan's dialogs: the first goods is picked, batches and serial numbers
// stay as they are.
class ScriptedScanUi : public sale::ScanUi {
public:
    QStringList toasts;
    void toast(const QString& t) override { toasts << t; }
    QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QString, std::vector<model::PtypeListModel> r) override
    {
        // An empty result answers nullopt, since front() on an empty vector is undefined.
        co_return r.empty() ? std::nullopt : std::optional<model::PtypeListModel>(r.front());
    }
    QCoro::Task<std::optional<model::GoodsDetailDto>> bindBatch(model::GoodsDetailDto line, model::BillType) override
    {
        co_return line;
    }
    QCoro::Task<std::optional<model::GoodsDetailDto>> bindSerialNumbers(model::GoodsDetailDto line, std::vector<QString>,
                                                                        model::BillType, bool) override
    {
        co_return line;
    }
    // The combo's lines come by reference, so returning without touching them is the whole answer.
    QCoro::Task<void> bindComboBatches(sale::GoodsLines&, model::GoodsDetailDto&) override { co_return; }
    QCoro::Task<void> bindComboSerialNumbers(model::GoodsDetailDto&, sale::GoodsLines&, std::vector<QString>) override
    {
        co_return;
    }
};

// Logged in at the demo store "一店" (warehouse 600001) with the given rights.
class TransferSimTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("一店仓库");
        store.fullname = QStringLiteral("演示超市一店");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its store.
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
    }

    static void grant(std::initializer_list<const char*> rights)
    {
        // Starts empty at each call and names only the rights given now; those of an earlier grant
        // are not carried into it.
        core::Json map = core::Json::object();
        for (const char* r : rights)
            map[r] = true;
        testsupport::waitFor(settings::SpTool::savePermission(map));
    }

    core::Json lastBody(const std::string& path)
    {
        // A path nobody asked gives a null Json instead of a parse error on a missing body.
        const auto sent = sim().requestsTo("/sale/" + path);
        return sent.empty() ? core::Json() : core::Json::parse(sent.back().body);
    }
    std::size_t sentTo(const std::string& path) { return sim().requestsTo("/sale/" + path).size(); }

    // The simulator's stock of goods in a warehouse.
    double simStock(const char* ktypeId, const char* ptypeId, const char* skuId)
    {
        // Stays at -1 when the warehouse has no row for the goods, so a missing row cannot pass
        // for a stock of 0.
        double qty = -1;
        sim().withStore([&](backendsim::Store& s) {
            if (auto row = s.queryOne("SELECT qty FROM sim_ktype_stock WHERE ktype_id = ? AND ptype_id = ? AND sku_id = ?",
                                      {ktypeId, ptypeId, skuId}))
                qty = (*row)["qty"].get<double>();
        });
        return qty;
    }

    // An envelope without data, once, for a path.
    void answerWithoutData(const std::string& path)
    {
        // Status and code both report success and only the data is null, which takes the caller
        // past its error handling; with times at 1 the fault covers a single request.
        backendsim::Fault f;
        f.status = 200;
        f.body = R"({"code":200,"message":"成功","data":null})";
        f.times = 1;
        sim().setFault("/sale/" + path, f);
    }
};

} // namespace transfertest
