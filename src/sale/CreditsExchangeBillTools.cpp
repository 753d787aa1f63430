/*
 * Builds the sale bill for goods or a combo that a member takes in exchange for credits, and hands
 * it back as JSON through a hook that installCreditsExchangeBill sets. makeExchangeBill gets a
 * bill, fills its head, adds the lines, then lets ScanTool settle batches and, line by line,
 * bindings. After its waits it checks that the page still exists before going on; an empty result
 * means that no bill was made. The second hook reads a JSON bill back and changes the local stock
 * by its outDetail lines.
 */
#include "sale/CreditsExchangeBillTools.h"

#include "core/Alive.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "member/CreditsExchangeBill.h"
#include "member/CreditsExchangeRules.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "sale/SaleScanUi.h"
#include "sale/ScanTool.h"
#include "settings/LoginUserModel.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QPointer>
#include <QWidget>

namespace sale {

namespace {

// The combo's lines: its head line, then one line per part.
std::optional<GoodsLines> exchangeComboLines(const model::PtypeSuitModel& suit, const settings::StoreInfo& store)
{
    // A combo without parts is treated as not loaded; the caller then shows its failure message.
    if (suit.suitDetails.empty())
        return std::nullopt;
    GoodsLines out;
    model::GoodsDetailDto head = suit.changeModel(store.ktypeId);
    head.comboRowId = ScanTool::nextComboRowKey();
    head.kfullname = store.ktypeName;
    out.push_back(head);
    for (std::size_t i = 0; i < suit.suitDetails.size(); ++i) {
        model::GoodsDetailDto part = suit.suitDetails[i].changeModel(1);
        part.comboRowParId = head.comboRowId;
        // Part ids are the head's key plus the position, so key K gives K0, K1 and so on, while
        // comboRowParId ties the part to its head. The key therefore has to be set before this
        // loop.
        part.comboRowId = head.comboRowId + QString::number(i);
        part.comboId = suit.id;
        part.ktypeId = store.ktypeId;
        part.kfullname = store.ktypeName;
        out.push_back(std::move(part));
    }
    return out;
}

QCoro::Task<std::optional<core::Json>> makeExchangeBill(QWidget* page, member::PromotionCreditsDTO item,
                                                        member::VipWithLevelAssertsRightsCardDTO vip)
{
    const core::Alive alive(page);
    // Existence is tested first, since isVisible must not be called on a deleted page. A page that
    // is merely hidden also ends the work.
    auto shown = [&alive, page] { return alive && (!page || page->isVisible()); };
    const QString newBill;
    const QString kind = QStringLiteral("SaleBill");
    const QString business = QStringLiteral("SaleNormal");
    auto loading = model::BillModel::getGoodsBill(page, newBill, kind, business);
    auto bill = co_await loading;
    if (!shown())
        co_return std::nullopt;
    if (!bill || !bill->vchcode || bill->vchcode->isEmpty()) {
        kit::ZeltoToast::show(page, QStringLiteral("获取单据失败"));
        co_return std::nullopt;
    }
    const auto store = settings::SpTool::getStoreInfo().value_or(settings::StoreInfo{});
    const QString vipId = vip.vip ? vip.vip->id.value_or(QString()) : QString();
    member::fillExchangeBillHead(*bill, vipId, store, settings::SpTool::getLoginUser());

    if (item.isKind(member::CreditsKind::Combo)) {
        const QString comboId = item.ptypeId.value_or(QString());
        auto loadingCombo = model::BillModelOther::getComboById(page, comboId);
        auto combo = co_await loadingCombo;
        if (!shown())
            co_return std::nullopt;
        std::optional<GoodsLines> lines;
        if (combo.ok() && combo.value())
            lines = exchangeComboLines(*combo.value(), store);
        // A failed request, an answer without a combo and a combo without parts all end here.
        if (!lines) {
            kit::ZeltoToast::show(page, QStringLiteral("获取套餐信息失败"));
            co_return std::nullopt;
        }
        bill->outDetail.insert(bill->outDetail.end(), lines->begin(), lines->end());
    } else {
        bill->outDetail.push_back(member::exchangeGoodsLine(item, store));
    }

    auto batching = ScanTool::getPtypeAutoBatch(bill->outDetail, page);
    co_await batching;
    if (!shown())
        co_return std::nullopt;
    SaleScanUi ui(page);
    // The length is read at every step: a binding may change the lines.
    for (std::size_t i = 0; i < bill->outDetail.size(); ++i) {
        // Marked before the combo test so that head lines, which skip the binding, are marked too.
        member::markExchangeLine(bill->outDetail[i]);
        if (bill->outDetail[i].comboRow)
            continue;
        if (!shown())
            co_return std::nullopt;
        // The binding gets copies, because the list may change during the wait and the element is
        // replaced after it.
        const GoodsLines current = bill->outDetail;
        const ScanTool::Found found = bill->outDetail[i];
        auto binding = ScanTool::handleScanResult(page, ui, found, current, model::BillType::SaleBill, true, true);
        auto bound = co_await binding;
        // One empty answer gives up the whole bill, including lines already bound.
        if (!alive || !bound || bound->empty())
            co_return std::nullopt; // the cashier cancelled a binding
        // The first returned line replaces the original, so the mark is set again below.
        bill->outDetail[i] = bound->front();
        member::markExchangeLine(bill->outDetail[i]);
    }
    if (!shown())
        co_return std::nullopt;
    co_return bill->toJson();
}

} // namespace

// Both hooks are plain assignments, so a second call just sets them anew. It has to run before an
// exchange uses them.
void installCreditsExchangeBill()
{
    member::creditsExchangeHooks().goodsBill = [](QWidget* page, member::PromotionCreditsDTO item,
                                                  member::VipWithLevelAssertsRightsCardDTO vip) {
        return makeExchangeBill(page, std::move(item), std::move(vip));
    };
    member::creditsExchangeHooks().changeLocalStock = [](const core::Json& bill) {
        try {
            const auto read = model::GoodsBillDto::fromMap(bill);
            goods::PtypeModel::changePtypeStockQtyByGoodsBill({}, read.outDetail);
        } catch (const core::JsonReadError&) {
            // The bill is the one made above; one that does not read back
            // changes no stock rather than a wrong one.
        }
    };
}

} // namespace sale
