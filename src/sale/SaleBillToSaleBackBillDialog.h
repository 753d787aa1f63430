#pragma once

#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/item/PtypeListModel.h"
#include "model/order/OrderBillList.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/pages/BaseCommonDialog.h"
#include "sale/ReturnRules.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QDateTime>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace sale {

// The return-source picker's state without a window: the time window, the
// filters, the pages of paid store sales loaded so far, the one selected row
// and the refusals of the choice.
class ReturnPickerRules {
public:
    static constexpr long long kPageSize = 50;

    ReturnPickerRules(model::BillType kind, const QDate& today);

    model::BillType kind() const { return kind_; }
    QString startText() const { return start_.toString(kPickerTimeFormat); }
    QString endText() const { return end_.toString(kPickerTimeFormat); }
    QString billNumber;

    // The chosen member, shown as name, a blank and phone; none at first.
    struct Member {
        QString name;
        QString phone;
    };
    std::optional<Member> member;
    QString memberText() const;

    // The chosen goods as a sale line: a combo stands for its header line.
    std::optional<model::GoodsDetailDto> goods;
    // A record of the goods choice; false (nothing changes) for a combo that
    // gives no lines.
    bool chooseGoods(const model::PtypeListModel& record);
    QString goodsText() const;
    // What the list is filtered by: a combo header's combo id, another
    // line's SKU id, empty without goods.
    QString goodsId() const;

    // A picked start or end time: refused (with the toast's text) when it
    // would put the start after the end.
    std::optional<QString> pickStart(const QDateTime& at);
    std::optional<QString> pickEnd(const QDateTime& at);
    // The earliest day the start picker offers: 30 days before today's end.
    QDate earliestStartDay() const { return windowEnd_.date().addDays(-30); }
    // The end of the window, kept from the opening: it bounds both pickers.
    QDateTime windowEnd() const { return windowEnd_; }

    // The request of the next page.
    model::BillListQuery nextQuery(const QString& otypeId) const;
    // A page asked for: the search it belongs to and its request.
    struct PageRequest {
        long long search = 0;
        model::BillListQuery query;
    };
    // The next page of the current search; none while one of its pages is
    // on its way or after its last page.
    std::optional<PageRequest> startLoad(const QString& otypeId);
    // A page came. A page of the current search adds its rows, moves the
    // page index on, and when short ends the loading of more; a page of an
    // earlier search is dropped (false).
    bool takePage(const PageRequest& request, std::vector<model::OrderBillItem> rows);
    // A page that did not come: the list stays, load-more asks again.
    void loadFailed(const PageRequest& request);
    // Whether any page is on its way, of this search or an earlier one.
    bool loading() const { return onTheirWay_ > 0; }
    // A new search starts again from page 1 with no rows; the pages still on
    // their way for the earlier search are dropped when they come.
    void restart();
    bool hasMore() const { return hasMore_; }
    long long pageIndex() const { return pageIndex_; }
    const std::vector<model::OrderBillItem>& rows() const { return rows_; }

    // Only one row is selected at a time.
    void select(std::size_t index);
    std::optional<std::size_t> selected() const { return selected_; }
    // The chosen row, or the refusal's text.
    struct Choice {
        std::optional<model::OrderBillItem> row;
        std::optional<QString> refusal;
    };
    Choice submit() const;

private:
    model::BillType kind_;
    QDateTime start_, end_, windowEnd_;
    long long pageIndex_ = 1;
    bool hasMore_ = true;
    long long search_ = 0;
    bool searchLoading_ = false;
    int onTheirWay_ = 0;
    std::vector<model::OrderBillItem> rows_;
    std::optional<std::size_t> selected_;
};

// The return-source picker, 1220 by 914, titled "选择单据": the time window
// and the filters, the list of paid store sales with their badges, "取消" and
// "确定". A chosen row closes it and goes to `onChosen`; a refused one stays
// with its toast.
class SaleBillToSaleBackBillDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    SaleBillToSaleBackBillDialog(model::BillType kind, std::function<void(model::OrderBillItem)> onChosen,
                                 QWidget* parent = nullptr);

    ReturnPickerRules& rules() { return rules_; }
    // The member search ("会员"): the chosen member, none when closed.
    std::function<QCoro::Task<std::optional<ReturnPickerRules::Member>>(QWidget* context)> searchVip;
    // The goods choice ("商品"): the chosen record, none when closed.
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(QWidget* context)> selectGoods;

    QCoro::Task<void> loadPage();
    QCoro::Task<void> search();
    void submit();

    // A tap on the member or goods box, and on its delete icon. Choosing or
    // clearing does not search.
    QCoro::Task<void> chooseMember();
    QCoro::Task<void> chooseGoods();
    void clearMember();
    void clearGoods();

    QLineEdit* billNumberField() const { return billNumber_; }
    kit::FilterTimeRange* timeRange() const { return times_; }
    QLabel* memberBox() const { return memberBox_; }
    QLabel* goodsBox() const { return goodsBox_; }
    QLabel* countLabel() const { return count_; }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* searchButton() const { return search_; }
    QWidget* rowWidget(std::size_t index) const;

protected:
    double dialogWidth() const override { return 1220; }
    double dialogHeight() const override { return 914; }
    QString title() const override { return QStringLiteral("选择单据"); }
    QWidget* buildContent() override;

private:
    void redraw();

    ReturnPickerRules rules_;
    std::function<void(model::OrderBillItem)> onChosen_;
    QPointer<QLineEdit> billNumber_;
    QPointer<kit::FilterTimeRange> times_;
    QPointer<QLabel> memberBox_;
    QPointer<QLabel> goodsBox_;
    QPointer<QVBoxLayout> list_;
    QPointer<QLabel> count_;
    QPointer<QAbstractButton> ok_;
    QPointer<QAbstractButton> search_;
    QPointer<QAbstractButton> more_;
    std::vector<QPointer<QWidget>> rowWidgets_;
};

// The return and exchange flows from the home menu or a sale screen: the
// picker, then the screen for the chosen sale with the till's checkout. The
// caller checks the rights first (the menu's refusals, the sale screen's
// return button). Each completes when the flow is over: the picker closed
// without a choice, or the screen of the chosen sale closed (after its save
// or without one), so the caller reads the member again only then.
struct ReturnFlows {
    static QCoro::Task<void> openSaleBack(QWidget* from);   // "退货单"
    static QCoro::Task<void> openSaleChange(QWidget* from); // "换货单"
};

} // namespace sale
