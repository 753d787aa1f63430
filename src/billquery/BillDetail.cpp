/*
 * Loads the bill of the selected row and answers what the detail pane may show of it. Each select
 * takes a new number from selection_, awaits the loader and publishes its bill only if that number
 * is still the latest, then emits loaded. isLoading and settled compare the same two counters, so
 * they follow the latest selection rather than a single request.
 */
#include "billquery/BillDetail.h"

#include "core/Alive.h"
#include <QCoro/QCoroSignal>
#include "model/calls/BillModel.h"
#include "settings/SpTool.h"

namespace billquery {

std::vector<ShownLine> topLevelLines(const std::vector<model::GoodsDetailDto>& source)
{
    std::vector<ShownLine> out;
    for (const auto& line : source) {
        if (line.comboRow) {
            ShownLine shown{line, {}};
            // The whole source is searched for each combo, so its parts may stand before or after
            // it. A combo A, a part of A and a plain line give two entries, the first with one
            // detail.
            for (const auto& part : source)
                if (!part.comboRow && part.comboRowParId == line.comboRowId)
                    shown.comboDetails.push_back(part);
            out.push_back(std::move(shown));
        } else if (line.isPlainLine()) {
            out.push_back({line, {}});
        }
    }
    return out;
}

BillDetail::BillDetail(OrderBillType mode, Loader loader, QObject* parent)
    : QObject(parent)
    , mode_(mode)
    , loader_(std::move(loader))
{
    if (!loader_)
        loader_ = [this](QString vchcode, QString vchtype) {
            return model::BillModel::getGoodsBill(this, std::move(vchcode), std::move(vchtype),
                                                  QStringLiteral("SaleNormal"));
        };
}

QCoro::Task<bool> BillDetail::select(std::optional<QString> vchcode, std::optional<QString> vchtype, QString total)
{
    // Taken before any wait, so a selection without a code also overrides a load that is still
    // running.
    const quint64 mine = ++selection_;
    std::optional<model::GoodsBillDto> fetched;
    if (vchcode && vchtype && !vchtype->isEmpty()) {
        const core::Alive alive(this);
        auto task = loader_(*vchcode, *vchtype);
        fetched = co_await std::move(task);
        // alive comes first because selection_ is a member and must not be read once the object is
        // gone.
        if (!alive || mine != selection_)
            co_return false;
    }
    model::GoodsBillDto bill = fetched.value_or(model::GoodsBillDto());
    const QString kind = vchtype.value_or(QString());
    // The lines as loaded are what a take-back or a reprint hands on.
    if (kind == QLatin1String("SaleBackBill")) {
        bill.loadedDetail = bill.inDetail;
    } else if (kind == QLatin1String("SaleChangeBill")) {
        bill.loadedDetail = bill.outDetail;
        bill.loadedInDetail = bill.inDetail;
    } else if (kind == QLatin1String("SaleBill")) {
        bill.loadedDetail = bill.outDetail;
    }
    bill.currencyBillTotal = total;
    bill_ = std::move(bill);
    // Stays empty when nothing was fetched, so takeBack refuses the row instead of handing back an
    // empty bill.
    shownVchcode_ = fetched ? vchcode.value_or(QString()) : QString();
    shownVchtype_ = kind;
    // Must be set before loaded is emitted: listeners and settled read isLoading, which turns
    // false only here.
    shownSelection_ = mine;
    Q_EMIT loaded();
    co_return true;
}

bool BillDetail::showsExchangeToggle() const
{
    return bill_.vchtype == QStringLiteral("SaleChangeBill");
}

std::vector<ShownLine> BillDetail::shownLines(bool inChosen) const
{
    const bool exchange = shownVchtype_ == QLatin1String("SaleChangeBill");
    // An exchange with in-lines shows them only while the in side is chosen. One without in-lines
    // shows its out-lines whichever side is chosen.
    const bool useIn = !bill_.inDetail.empty() && (!exchange || inChosen);
    return topLevelLines(useIn ? bill_.inDetail : bill_.outDetail);
}

QCoro::Task<void> BillDetail::settled()
{
    const core::Alive alive(this);
    // A loop, because a newer selection may have begun by the time the waiter resumes.
    while (alive && isLoading())
        co_await qCoro(this, &BillDetail::loaded);
}

void BillDetail::chooseIn(bool in)
{
    if (inChosen_ == in)
        return;
    inChosen_ = in;
    Q_EMIT toggled();
}

bool BillDetail::mayReprint() const
{
    return mode_ == OrderBillType::OrderSaled
           && settings::PermissionDto::granted(settings::SpTool::getPermission().shopsaleprintpatchworknote)
           && shownVchtype_ != QLatin1String("SaleChangeBill");
}

void BillDetail::printed(const QString& vchcode, long long printCount)
{
    if (!isLoading() && vchcode == shownVchcode_)
        bill_.printCount = printCount;
}

std::optional<model::GoodsBillDto> BillDetail::takeBack(const QString& rowVchcode) const
{
    if (rowVchcode.isEmpty() || shownVchcode_ != rowVchcode)
        return std::nullopt;
    return billquery::takeBack(bill_, rowVchcode);
}

} // namespace billquery
