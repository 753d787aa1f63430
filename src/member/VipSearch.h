#pragma once

#include "backend/RequestError.h"
#include "member/VipModel.h"
#include "member/VipRecord.h"
#include "settings/PermissionDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Finding the member for a bill (or for a member screen) by phone: one hit is
// taken at once, several are offered in a list, an expired paid member is
// offered a renewal and a phone without a member a registration. The rules
// here know no widgets; the screen answers through VipSearchUi.
namespace member {

using VipRecord = VipWithLevelAssertsRightsCardDTO;

struct VipSearchOptions {
    std::optional<QString> phone; // none: ask for it with the phone dialog
    bool fuzzyQuery = true;       // false: exact phone matches only
    bool jumpToAdd = false;       // nothing found: offer the registration instead of "会员不存在"
    bool showExpiredDialog = true; // an expired paid member: offer the renewal
};

// What the search asks of the screen it runs for. Every question is modal;
// after each one the search looks at shown() again.
class VipSearchUi {
public:
    virtual ~VipSearchUi() = default;
    // Whether the calling screen is still shown.
    virtual bool shown() const = 0;
    // The phone dialog: the typed text, or nothing when it was closed.
    virtual QCoro::Task<std::optional<QString>> askPhone() = 0;
    // The list of several members: the index of the tapped one, or nothing.
    // Shared, not copied: a search may find thousands.
    virtual QCoro::Task<std::optional<size_t>> chooseVip(std::shared_ptr<const std::vector<VipRecord>> list) = 0;

    // Whether a renewal page exists to open (without one the question is not asked).
    virtual bool canRenew() const = 0;
    // "该会员已过期" / "是否续费?": true for "续费".
    virtual QCoro::Task<bool> askRenewal() = 0;
    virtual QCoro::Task<void> openRenewal(QString vipId) = 0;

    // Whether a registration page exists to open (without one a phone
    // without a member is answered with "会员不存在").
    virtual bool canRegister() const = 0;
    // The registration question; its submit answers yes only when mayAdd,
    // otherwise it does nothing and the dialog stays.
    virtual QCoro::Task<bool> askRegistration(QString question, bool mayAdd) = 0;
    // The registration page with the phone preset: the new member's id or nothing.
    virtual QCoro::Task<std::optional<QString>> openRegistration(QString phone) = 0;

    virtual void toast(QString message) = 0;
};

// Where the search finds members and the right it reads; the back end and
// the saved rights by default, tests answer them.
struct VipLookups {
    std::function<QCoro::Task<backend::Result<MaybeList<VipRecord>>>(QObject*, QString phone, bool fuzzyQuery)> byCode;
    // The member by id, seen from the till's store.
    std::function<QCoro::Task<backend::Result<std::optional<VipRecord>>>(QObject*, QString vipId)> byId;
    // The right to register a member (membervipadd).
    std::function<bool()> mayAdd;

    static VipLookups backend();
};

class VipSearch {
public:
    static inline const QString notFoundText = QStringLiteral("会员不存在");
    static inline const QString expiredTitle = QStringLiteral("该会员已过期");
    static inline const QString expiredContent = QStringLiteral("是否续费?");
    static inline const QString renewText = QStringLiteral("续费");
    static inline const QString addText = QStringLiteral("立即新增");

    // "找不到手机号为【<phone>】的会员，是否新增？"
    static QString registerQuestion(const QString& phone);

    // The search. Gives the chosen member record, or nothing when none was
    // chosen, the lookup failed (shown already) or the screen went away.
    static QCoro::Task<std::optional<VipRecord>> searchVip(QObject* context, VipSearchUi& ui, VipSearchOptions options,
                                                          VipLookups lookups = VipLookups::backend());

    // The member's row in the list: name "(" phone ")", a missing part as an
    // empty text; nothing for a record without `vip` (a row that cannot be
    // chosen).
    static std::optional<QString> rowText(const VipRecord& record);

    // Whether the logged-in employee holds a right; unset, or no login, is
    // not granted.
    static bool granted(std::optional<bool> settings::PermissionDto::*right);
};

} // namespace member
