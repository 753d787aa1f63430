#include "sale/SaleScanUi.h"

#include "devices/voice/NotifyVoice.h"
#include "goods/BackGoodsBindBatchPage.h"
#include "goods/ComboBindPage.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/ZeltoToast.h"

namespace sale {

using model::BillType;
using model::GoodsDetailDto;

SaleScanUi::SaleScanUi(QWidget* screen)
    : screen_(screen)
{
}

bool SaleScanUi::isShown() const { return screen_ && screen_->isVisible(); }

void SaleScanUi::toast(const QString& text) { kit::ZeltoToast::show(screen_, text); }

void SaleScanUi::playSuccess() { devices::NotifyVoicePlugin::success(); }

void SaleScanUi::playFailure() { devices::NotifyVoicePlugin::failure(); }

QCoro::Task<std::optional<model::PtypeListModel>> SaleScanUi::chooseGoods(QString code,
                                                                         std::vector<model::PtypeListModel> records)
{
    if (!chooseGoodsOpener || !screen_) {
        toast(severalGoodsText);
        co_return std::nullopt;
    }
    auto choice = chooseGoodsOpener(screen_, std::move(code), std::move(records));
    co_return co_await std::move(choice);
}

QCoro::Task<std::optional<GoodsDetailDto>> SaleScanUi::bindBatch(GoodsDetailDto line, BillType kind)
{
    // A sale or an exchange picks one of the store's batches; the other kinds
    // type the batch in.
    const bool pick = kind == BillType::SaleBill || kind == BillType::SaleChangeBill;
    auto asking = pick ? goods::GoodsBindBatchPage::open(screen_, line) : goods::BackGoodsBindBatchPage::open(screen_, line);
    auto bound = co_await std::move(asking);
    // Closed without a batch, by its × or the back key alike: the line as it
    // was. What may then go on the bill is the scan's rule, the same on
    // every screen.
    if (bound)
        co_return bound;
    co_return line;
}

QCoro::Task<std::optional<GoodsDetailDto>> SaleScanUi::bindSerialNumbers(GoodsDetailDto line,
                                                                        std::vector<QString> inUse, BillType kind,
                                                                        bool snLimitGoodsCount)
{
    auto bound = goods::GoodsBindSnPage::open(screen_, std::move(line), std::move(inUse), kind, snLimitGoodsCount);
    co_return co_await std::move(bound);
}

QCoro::Task<void> SaleScanUi::bindComboBatches(GoodsLines& lines, GoodsDetailDto& header)
{
    auto bound = goods::ComboBindBatchPage::open(screen_, lines, header);
    co_await std::move(bound);
}

QCoro::Task<void> SaleScanUi::bindComboSerialNumbers(GoodsDetailDto& header, GoodsLines& lines,
                                                     std::vector<QString> inUse)
{
    auto bound = goods::ComboBindSnPage::open(screen_, std::move(inUse), lines, header);
    co_await std::move(bound);
}

} // namespace sale
