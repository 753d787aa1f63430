/*
 * Runs the member lookup as one coroutine that alternates between questions to the screen and
 * calls to the lookups. A phone, passed in or typed, goes to byCode; a hit may lead on to the
 * renewal page, no hit to the registration page. After either page the member is read again by id,
 * so the result reflects what the page saved. Since ui is held by reference, it must outlive the
 * task, and after each wait the code checks that context still exists before it touches ui.
 */
#include "member/VipSearch.h"

#include "core/Alive.h"
#include "member/VipUtil.h"
#include "settings/SpTool.h"

namespace member {

namespace {

QString vipIdOf(const VipRecord& record)
{
    return record.vip ? record.vip->id.value_or(QString()) : QString();
}

// A failure the request entry has not shown yet (a reply that does not
// read) is shown here, so a failed lookup never looks like "no member".
void showUnreported(VipSearchUi& ui, const backend::RequestError& error)
{
    if (!error.reported && !error.message.isEmpty())
        ui.toast(error.message);
}

// The member read again by id after a page of the search closed.
QCoro::Task<std::optional<VipRecord>> reread(QObject* context, VipSearchUi& ui, const VipLookups& lookups, QString vipId)
{
    // Made before the first wait, because context may be destroyed during the lookup. The test
    // below asks alive first, so ui is not called once context is gone.
    const core::Alive alive(context);
    auto found = co_await lookups.byId(context, vipId);
    if (!alive || !ui.shown())
        co_return std::nullopt;
    if (!found) {
        showUnreported(ui, found.error());
        co_return std::nullopt;
    }
    // A successful reply may still hold no member; that empty optional is passed on without a
    // toast.
    co_return std::move(found.value());
}

} // namespace

VipLookups VipLookups::backend()
{
    VipLookups l;
    l.byCode = [](QObject* context, QString phone, bool fuzzyQuery) {
        return VipModel::getVipWithLevelScoreRightsCardByCode(context, std::move(phone), fuzzyQuery);
    };
    l.byId = [](QObject* context, QString vipId) { return VipModel::getVipById(context, std::move(vipId)); };
    // The right is asked for when mayAdd is called, not when this struct is built.
    l.mayAdd = [] { return VipSearch::granted(&settings::PermissionDto::membervipadd); };
    return l;
}

bool VipSearch::granted(std::optional<bool> settings::PermissionDto::*right)
{
    try {
        // The read sits inside the try as well, so an exception from getPermission() also ends in
        // false.
        return settings::PermissionDto::granted(settings::SpTool::getPermission().*right);
    } catch (const std::exception&) {
        return false; // no login, or a damaged record: nothing is granted
    }
}

QString VipSearch::registerQuestion(const QString& phone)
{
    return QStringLiteral("找不到手机号为【") + phone + QStringLiteral("】的会员，是否新增？");
}

std::optional<QString> VipSearch::rowText(const VipRecord& record)
{
    if (!record.vip)
        return std::nullopt;
    return record.vip->name.value_or(QString()) + QLatin1Char('(') + record.vip->phone.value_or(QString()) +
           QLatin1Char(')');
}

QCoro::Task<std::optional<VipRecord>> VipSearch::searchVip(QObject* context, VipSearchUi& ui, VipSearchOptions options,
                                                          VipLookups lookups)
{
    const core::Alive alive(context);
    QString phone;
    if (options.phone) {
        phone = *options.phone;
    } else {
        auto typed = co_await ui.askPhone();
        if (!alive || !typed)
            co_return std::nullopt;
        phone = *typed;
    }
    if (phone.isEmpty() || !ui.shown())
        co_return std::nullopt;

    auto found = co_await lookups.byCode(context, phone, options.fuzzyQuery);
    // Shared before anything else: a long list let go on any road below (the
    // screen gone, nobody chosen) is freed off the screen's thread and its
    // memory returned.
    std::shared_ptr<std::vector<VipRecord>> list;
    // value_or makes a missing list an empty one, so both take the "no member" road below.
    if (found)
        list = shareMemberList(std::move(found.value()).value_or(std::vector<VipRecord>{}));
    if (!alive)
        co_return std::nullopt;
    if (!found) {
        if (ui.shown())
            showUnreported(ui, found.error());
        co_return std::nullopt;
    }

    if (!list->empty()) {
        std::optional<VipRecord> taken;
        if (list->size() == 1) {
            // A single hit is taken even without `vip`; its id then reads as empty and the record
            // is returned as it is.
            taken = std::move(list->front());
        } else {
            if (!ui.shown())
                co_return std::nullopt;
            auto index = co_await ui.chooseVip(list);
            // The index is checked against the list before it is used: with 3 records, 3 is
            // refused.
            if (!alive || !index || *index >= list->size() || !(*list)[*index].vip)
                co_return std::nullopt;
            // Copied, not moved, because the dialog was given the same list and may still hold it.
            taken = (*list)[*index];
        }
        const QString vipId = vipIdOf(*taken);
        // A non-empty id also proves that vip is set, which the dereference below relies on.
        if (!options.showExpiredDialog || vipId.isEmpty())
            co_return taken;
        const std::optional<QString> validDate = taken->vip->validDate;
        if (!isVipExpired(validDate, vipTypeOf(*taken)) || !ui.shown() || !ui.canRenew())
            co_return taken;
        const bool renew = co_await ui.askRenewal();
        if (!alive)
            co_return std::nullopt;
        // Declining still returns the expired member, so a result is no proof of a valid
        // membership.
        if (!renew || !ui.shown())
            co_return taken;
        co_await ui.openRenewal(vipId);
        if (!alive || !ui.shown())
            co_return std::nullopt;
        // The record in taken predates the renewal. If this read fails the caller gets nothing,
        // not the old record.
        co_return co_await reread(context, ui, lookups, vipId);
    }

    if (!ui.shown())
        co_return std::nullopt;
    if (!options.jumpToAdd || !ui.canRegister()) {
        ui.toast(notFoundText);
        co_return std::nullopt;
    }
    const QString question = registerQuestion(phone);
    // An unset mayAdd counts as no right. The question is asked either way.
    const bool mayAdd = lookups.mayAdd && lookups.mayAdd();
    const bool add = co_await ui.askRegistration(question, mayAdd);
    if (!alive || !add || !ui.shown())
        co_return std::nullopt;
    auto newId = co_await ui.openRegistration(phone);
    if (!alive || !newId || newId->isEmpty() || !ui.shown())
        co_return std::nullopt;
    co_return co_await reread(context, ui, lookups, *newId);
}

} // namespace member
