#include "sale/SaleBenefitDialogs.h"

#include "checkout/CardSelectDialog.h"
#include "checkout/PreferentialDetailDialog.h"
#include "checkout/UseScoreDialog.h"
#include "core/Alive.h"
#include "sale/BillActions.h"
#include "sale/SaleBusinessPage.h"

#include <QPointer>

namespace sale {

QCoro::Task<void> chooseCouponCards(SaleBusinessPage* page, BillActions& actions, std::function<void()> done)
{
    SaleBusiness& sale = page->business();
    const QString vipId = sale.vip && sale.vip->vip ? sale.vip->vip->id.value_or(QString()) : QString();
    const core::Alive alive(page);
    auto opening = checkout::CardSelectDialog::open(page, sale.selectedCards, vipId);
    auto answer = co_await std::move(opening);
    if (!alive || !answer)
        co_return;
    auto applying = actions.onCardDialogAnswer(std::move(answer->chosen), answer->listed);
    co_await std::move(applying);
    if (alive && done)
        done();
}

void chooseScore(SaleBusinessPage* page, BillActions& actions, std::function<void()> done)
{
    SaleBusiness& sale = page->business();
    std::optional<long long> available;
    if (sale.vip && sale.vip->ssVipAsserts)
        available = sale.vip->ssVipAsserts->availableScore;
    // No points rules: an empty record, with which nothing can be used.
    const settings::ScoreConfiguration rules = sale.scoreConfiguration.value_or(settings::ScoreConfiguration{});
    checkout::UseScore score(checkout::UseScoreDialog::inputsOf(sale.goodsBillDto, available, rules),
                             {sale.scoreEnabled, sale.scoreUseAll, sale.scoreNum});
    QPointer<SaleBusinessPage> alive(page);
    checkout::UseScoreDialog::show(page, std::move(score),
                                   [alive, &actions, done = std::move(done)](long long points, bool use, bool all) {
                                       if (!alive)
                                           return;
                                       actions.onScoreConfirmed(points, use, all);
                                       if (done)
                                           done();
                                   });
}

QCoro::Task<void> showPreferentialDetail(SaleBusinessPage* page)
{
    std::vector<model::GoodsDetailDto> lines = page->business().goodsBillDto.outDetail;
    co_await checkout::PreferentialDetailDialog::open(page, std::move(lines));
}

} // namespace sale
