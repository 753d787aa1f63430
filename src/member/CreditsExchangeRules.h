#pragma once

#include "devices/display/DisplayRecords.h"
#include "member/PromotionCredits.h"
#include "member/VipRecord.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace member {

// What the exchange needs of later folders. Filled at start-up by the folder
// that has the goods bill tools; while `goodsBill` is empty, goods and
// combos cannot be exchanged ("获取单据失败"), the other kinds can.
struct CreditsExchangeHooks {
    // The exchange goods bill of a goods or combo item for the member, as
    // JSON: a new sale bill of the back end with the exchange head, its out
    // lines (a combo expanded), batches and serial numbers bound and the
    // money zeroed. Nullopt when it cannot be made or the cashier cancelled
    // a binding; the hook has shown any reason.
    std::function<QCoro::Task<std::optional<core::Json>>(QWidget* page, PromotionCreditsDTO item,
                                                         VipWithLevelAssertsRightsCardDTO vip)>
        goodsBill;
    // Takes the out lines of an exchanged goods bill off the local stock.
    std::function<void(const core::Json& goodsBill)> changeLocalStock;
};
CreditsExchangeHooks& creditsExchangeHooks();

// The state of the points exchange page without its widgets: the options,
// the pages of items, the selection, the checks before an exchange and the
// effects of one.
class CreditsExchangeState {
public:
    explicit CreditsExchangeState(VipWithLevelAssertsRightsCardDTO vip);

    const VipWithLevelAssertsRightsCardDTO& vip() const { return vip_; }
    const std::vector<PromotionCreditsDTO>& items() const { return items_; }
    int sortIndex() const { return sortIndex_; }
    int rangeIndex() const { return rangeIndex_; }
    int page() const { return page_; }
    std::optional<int> selected() const { return selected_; }

    // Each choice is a new search that starts again at page 1 (the caller
    // then loads); the pages still on their way for an earlier search are
    // dropped when they come.
    void chooseSort(int index);
    void chooseRange(int index);
    void refresh();
    // One page more; false (nothing changes) until the search's last asked
    // page came.
    bool loadMore();
    std::optional<long long> lowest() const;
    std::optional<long long> highest() const;

    // A load asked for: the search it belongs to and its page.
    struct PageRequest {
        long long search = 0;
        int page = 1;
    };
    // What the next load asks for.
    PageRequest request() const { return {search_, page_}; }
    // A page that came for `asked`. A page of the current search at the
    // current page index is taken (page 1 replaces the items; items without
    // a name are dropped); one of an earlier search, or one load-more has
    // gone past, is dropped (false), so the newest search wins.
    bool receive(const PageRequest& asked, const PromotionCreditsEntity& page);
    // A page that did not come: the items stay, and load-more asks for it again.
    void loadFailed(const PageRequest& asked);

    void select(std::optional<int> index) { selected_ = index; }

    // The items as the customer display's points-exchange list shows them.
    std::vector<devices::display::ScoreExchangeForWindows> displayRows() const;

    // "<name>(可用积分：<n>分)" of the app bar, and the points alone.
    QString memberName() const;
    long long availableScore() const;

    // The refusal shown before anything is sent, or none: an expired paid
    // member, too few points (equal is enough), an item without a points
    // text.
    std::optional<QString> refusalOf(int index, const QDateTime& now = QDateTime::currentDateTime()) const;

    // An exchange that succeeded: one more exchange of the item, its points
    // off the member's available points.
    void applyExchanged(int index);

    // A second confirm while one runs sends nothing: begin gives false then.
    bool beginExchange();
    void endExchange() { exchanging_ = false; }
    bool exchanging() const { return exchanging_; }

private:
    VipWithLevelAssertsRightsCardDTO vip_;
    std::vector<PromotionCreditsDTO> items_;
    int sortIndex_ = 0;
    int rangeIndex_ = 0;
    int page_ = 1;
    long long search_ = 0;
    int loadedPage_ = 0; // the last page of the search that came; 0: none yet
    bool exchanging_ = false;
    std::optional<int> selected_;
};

// How one confirmed exchange ended.
struct CreditsExchangeOutcome {
    enum class Kind {
        Busy,      // another exchange runs: nothing sent
        Refused,   // refused before sending: `message` is a toast, the panel stays
        Abandoned, // no bill (its reason shown) or the page closed: nothing sent
        Failed,    // the back end refused it: the failure dialog with `message`
        Error,     // the call failed: `message` unless already shown (`reported`)
        Done,      // exchanged: "兑换成功", points and count updated
    };
    Kind kind = Kind::Abandoned;
    QString message;
    bool reported = false;
};

// The exchange of the item `index` for the state's member: the checks,
// the request, the goods bill of goods and combos (through the hooks), the
// call, and on success the local stock and the state's update. `page` is
// the calling screen (its closing drops the outcome).
QCoro::Task<CreditsExchangeOutcome> runCreditsExchange(QWidget* page, CreditsExchangeState& state, int index);

} // namespace member
