/*
 * Looks up the sold bill's member by exact phone and builds a member panel whose refresh reloads
 * that member, then runs the caller's rebuild.
 */
#include "sale/ReturnScreenParts.h"

#include "core/Alive.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "sale/SaleBusinessPage.h"

namespace sale {

QCoro::Task<std::optional<Member>> findSourceMember(QWidget* context, QString phone)
{
    member::VipSearchOptions options;
    options.phone = std::move(phone);
    options.fuzzyQuery = false;
    options.showExpiredDialog = false;
    member::VipLookups lookups = member::VipLookups::backend();
    co_return co_await member::searchVip(context, options, lookups);
}

member::VipPanel* makeSourceMemberPanel(SaleBusinessPage* page, std::function<void()> rebuild)
{
    auto* panel = new member::VipPanel(member::VipPanelHost::BackOrChange);
    QObject::connect(panel, &member::VipPanel::refreshRequested, page, [page, rebuild = std::move(rebuild)] {
        // The rebuild is copied into each continuation because the panel can ask for a refresh
        // more than once; moving it would leave later ones empty.
        std::move(page->business().refreshVipInfo()).then([rebuild, alive = core::Alive(page)] {
            if (alive)
                rebuild();
        });
    });
    return panel;
}

} // namespace sale
