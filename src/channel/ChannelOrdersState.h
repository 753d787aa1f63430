#pragma once

#include "channel/BillChannelModel.h"
#include "channel/ChannelFilter.h"
#include "channel/ChannelOrderRules.h"
#include "kit/lists/LoadState.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace channel {

// What the channel order screens need to tell or ask the cashier.
class ChannelPrompts {
public:
    enum class Kind { Info, Success, Error };
    virtual ~ChannelPrompts() = default;
    virtual void toast(const QString& text, Kind kind) = 0;
    // A yes/no question ("取消" / "确定"); true for "确定".
    virtual QCoro::Task<bool> confirm(QString question) = 0;
};

// The channel orders page without its widgets: the two tabs, the filter and
// the search text, the order list with its paging, the order shown on the
// right, the pick-up by code and the hand-over actions.
//
// Paging is real: a load-more asks for the next page and appends it. Every
// reload and every detail load supersedes the earlier ones still on their
// way; their answers are dropped, so the list never mixes two reloads and
// the right area shows the order last asked for. "核销", "系统发货" and
// "全部核销发货" are not sent again while one is on its way.
class ChannelOrdersState : public QObject {
    Q_OBJECT
public:
    static constexpr long long kPageSize = 15;
    static inline const QString emptyCodeText = QStringLiteral("请输入核销码");
    static inline const QString localSendQuestion = QStringLiteral("确定系统发货吗？");

    explicit ChannelOrdersState(ChannelPrompts& prompts, QObject* parent = nullptr);

    const std::vector<BillChannelDetailDto>& orders() const { return orders_; }
    const std::optional<BillChannelDetailDto>& currentDetail() const { return currentDetail_; }
    int tabIndex() const { return tabIndex_; }
    int selectedIndex() const { return selectedIndex_; }
    bool hasMore() const { return hasMore_; }
    long long pageIndex() const { return pageIndex_; }
    FilterData& filterData() { return filterData_; }
    const FilterData& filterData() const { return filterData_; }
    const QString& searchText() const { return searchText_; }
    // The body of the last list request.
    const BillChannelRequestPage& lastRequest() const { return request_; }
    // Changes whenever the list is started afresh (rows may then be replaced,
    // not only appended).
    unsigned listRun() const { return listRun_; }

    // ---- the list ----
    // Back to the defaults: no search text, the last 7 days, fresh filter
    // choices, then a reload. The tab stays.
    QCoro::Task<void> initData();
    // The first page of the tab and filter; the first order is shown.
    QCoro::Task<void> reloadRequestData();
    // The next page, appended. LoadFinish while full pages come, AllFinish
    // after a short one; a failed or superseded request gives LoadFinish.
    QCoro::Task<kit::LoadState> onLoadData();
    // 0 = "待发货", 1 = "已发货"; reloads also on the current tab.
    QCoro::Task<void> setTab(int index);
    // The search box: the text, as typed, becomes the bill number filter.
    QCoro::Task<void> search(QString text);
    // A tap on a row: its order is loaded and the row highlighted once it came.
    QCoro::Task<void> selectRow(int index);
    // Loads one order for the right area.
    QCoro::Task<void> getBillDetail(QString warehouseTaskId);

    // ---- the detail panel ----
    bool handingOver() const { return handingOver_; }
    // "核销" with the typed code; true (and a refresh) when verified.
    QCoro::Task<bool> verifyShownOrder(QString code);
    // "系统发货" after the cashier's confirmation; true (and a refresh) when sent.
    QCoro::Task<bool> sendShownOrder();

    // ---- the pick-up by code ----
    bool isVerified() const { return isVerified_; }
    const QString& verificateCode() const { return verificateCode_; }
    const BillChannelDetailDto& pickupDetail() const { return pickupDetail_; }
    bool verifyingPickup() const { return verifyingPickup_; }
    // Finds the order of a code; true when the drawer is to open.
    QCoro::Task<bool> lookupCode(QString code);
    // "全部核销发货"; true when verified. A verified order leaves the waiting
    // orders: the page is refreshed (initData) as after the panel's own.
    QCoro::Task<bool> verifyPickup();

    // ---- row edits ----
    // The order whose rows a screen edits: the shown one, or the pick-up's.
    BillChannelDetailDto* editedOrder(bool pickup);
    // Puts a confirmed row back into its order and sends all the order's
    // rows; "编辑成功" when stored. False, and nothing sent, when the order
    // was replaced while the dialog was open.
    QCoro::Task<bool> saveRow(bool pickup, QString warehouseTaskId, RowRef ref, BillChannelTaskDetail row);

signals:
    // Something shown changed.
    void changed();

private:
    BillChannelRequestPage makeRequest(long long page) const;
    QCoro::Task<void> loadDetail(QString warehouseTaskId, std::optional<int> select);

    ChannelPrompts& prompts_;
    std::vector<BillChannelDetailDto> orders_;
    std::optional<BillChannelDetailDto> currentDetail_;
    int tabIndex_ = 0;
    int selectedIndex_ = 0;
    bool hasMore_ = true;
    long long pageIndex_ = 1;
    FilterData filterData_;
    QString searchText_;
    BillChannelRequestPage request_;
    unsigned listRun_ = 0; // counts reloads: a reload's answer is dropped once a newer one started
    unsigned detailRun_ = 0;
    unsigned initRun_ = 0;
    bool loadingMore_ = false;
    bool handingOver_ = false;

    bool isVerified_ = false;
    QString verificateCode_;
    BillChannelDetailDto pickupDetail_;
    bool verifyingPickup_ = false;
};

} // namespace channel
