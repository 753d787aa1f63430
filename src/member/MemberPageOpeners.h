#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace member {

// The member pages that the member choice and the member panel open but that
// live in later work (registration, paid-level renewal, member detail). The
// folder or the shell that builds a page fills its opener at start-up; while
// an opener is empty, the entry that would open it is hidden.
struct MemberPageOpeners {
    // The registration page with the phone preset; completes with the new
    // member's id, or nothing when the page closes without saving.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* from, QString phone)> addVip;
    // The paid-level page for a member (renewal); completes when it closes.
    // The opener hides the customer display while its page is up and shows
    // its pictures again afterwards.
    std::function<QCoro::Task<void>(QWidget* from, QString vipId)> renewVip;
    // The member detail page; completes when it closes.
    std::function<QCoro::Task<void>(QWidget* from, QString vipId)> vipDetail;
};

// The process-wide openers (empty until filled).
MemberPageOpeners& memberPageOpeners();

} // namespace member
