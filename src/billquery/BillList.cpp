/*
 * Loads the bills of one mode page by page and keeps one row index selected. A search clears the
 * rows and runs the base page's loader, which gets its data from onRequestData(); that method
 * turns the query map and the current settings into a request, and reports the first row while
 * index 0 is selected. Taps and removals report through the same callback, so the owner learns of
 * the selection in one place. Rows are drawn from dataList and selected_, so both must be up to
 * date before a redraw.
 */
#include "billquery/BillList.h"

#include "core/Alive.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "model/calls/BillModelOther.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace billquery {

namespace {

const char* const kSelectedBlue = "#2769FF";

// An absent key and a null variant both give nullopt, which leaves that filter field unset. A text
// that is empty but not null is passed on as a set value.
std::optional<QString> param(const QVariantMap& map, const char* key)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd() || it->isNull())
        return std::nullopt;
    return it->toString();
}

QLabel* badgeLabel(const Badge& badge, QWidget* parent)
{
    auto* l = new QLabel(badge.text, parent);
    l->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:6px;padding:2px 8px;font-size:16px;")
                         .arg(badge.color));
    return l;
}

} // namespace

BillList::BillList(OrderBillType mode, bool crossCashBill, Selected onSelected, TakeBack onTakeBack, QWidget* parent)
    : kit::BaseListPage<model::OrderBillItem>(kit::ListPageOptions{mode == OrderBillType::OrderSelling, 0, false}, parent)
    , mode_(mode)
    , crossCashBill_(crossCashBill)
    , onSelected_(std::move(onSelected))
    , onTakeBack_(std::move(onTakeBack))
{
    setObjectName(QStringLiteral("billList"));
    const QDateTime now = QDateTime::currentDateTime();
    // The default window is the last 30 days: 30 * 86400 = 2592000 seconds back from the moment
    // the list is created. The key is spelled "starTime" here, in filterRequset() and in
    // screenFilter(); changing it in one place alone would drop the start time from the query.
    queryParams.insert(QStringLiteral("starTime"), listTimeText(now.addSecs(-2592000)));
    queryParams.insert(QStringLiteral("endTime"), listTimeText(now));
}

model::BillListScreenFilter BillList::screenFilter() const
{
    model::BillListScreenFilter f;
    f.startTime = param(queryParams, "starTime");
    f.endTime = param(queryParams, "endTime");
    f.billNumber = param(queryParams, "billNumber");
    f.phone = param(queryParams, "phone");
    f.payOutNo = param(queryParams, "payOutNo");
    return f;
}

QCoro::Task<std::optional<std::vector<model::OrderBillItem>>> BillList::onRequestData()
{
    const core::Alive alive(this);
    // The number is taken before the wait and compared after it. If one search gets 1 and a second
    // gets 2 while the first is under way, the first reply finds 1 != 2 and gives up its page.
    const quint64 mine = ++requests_;
    std::vector<model::OrderBillItem> page;
    const auto query = listQuery(ListScope::current(mode_, crossCashBill_), pageIndex, screenFilter());
    // Without a query nothing is sent and the page stays empty, so the list shows its empty state
    // instead of an error.
    if (query) {
        auto reply = co_await model::BillModelOther::orderBillAllList(this, *query);
        // A newer search overtook this one: its page is dropped and its first
        // row must not replace the newer selection.
        if (!alive || mine != requests_)
            co_return std::nullopt;
        // Offline the request layer has said so; the list reads it as an
        // empty page. Any other failure keeps the rows and reports nothing.
        if (!reply && !reply.isOfflineRefusal())
            co_return std::nullopt;
        if (reply)
            page = std::move(reply.value());
    }
    // The new page is not in dataList yet. After a search dataList is empty and the first row
    // comes from the page; when a further page arrives it is still dataList's own first row. With
    // both empty, index 0 is reported without a row, which lets the owner clear its detail.
    if (selected_ == 0 && onSelected_) {
        std::optional<model::OrderBillItem> first;
        if (!dataList.empty())
            first = dataList.front();
        else if (!page.empty())
            first = page.front();
        onSelected_(0, first);
    }
    co_return page;
}

QCoro::Task<void> BillList::filterRequset(QString start, QString end, QString billNumber, QString phone,
                                          QString payOutNo)
{
    queryParams.insert(QStringLiteral("starTime"), start);
    queryParams.insert(QStringLiteral("endTime"), end);
    queryParams.insert(QStringLiteral("billNumber"), billNumber);
    queryParams.insert(QStringLiteral("phone"), phone);
    queryParams.insert(QStringLiteral("payOutNo"), payOutNo);
    co_await search();
}

void BillList::filterValue()
{
    // Replaces the bill number alone; the time window and the other entries stay as they were last
    // set.
    queryParams.insert(QStringLiteral("billNumber"), filterField() ? filterField()->text() : QString());
    search().then([] {});
}

QCoro::Task<void> BillList::search()
{
    // All of this has to be reset before the load starts. Rows left in dataList would be reported
    // by onRequestData() as the first row of the new search, and an old pageIndex would ask for a
    // later page.
    selected_ = 0;
    pageIndex = 1;
    hasMore = true;
    dataList.clear();
    redraw();
    co_await onLoadData();
}

// The selection goes back to row 0 and is reported even when the index is out of range and nothing
// is erased. No request is made: the remaining rows stay as loaded, and an emptied list reports no
// row.
void BillList::removeItem(int index)
{
    selected_ = 0;
    if (index >= 0 && index < rowCount())
        dataList.erase(dataList.begin() + index);
    redraw();
    if (onSelected_)
        onSelected_(0, dataList.empty() ? std::nullopt : std::optional<model::OrderBillItem>(dataList.front()));
}

void BillList::tapRow(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    // Set before the redraw, because buildItemView() compares each index with selected_ to pick
    // the colours and place the button. Tapping the selected row again reports it again.
    selected_ = index;
    redraw();
    if (onSelected_)
        onSelected_(index, dataList[std::size_t(index)]);
}

void BillList::onItemClick(int index, const model::OrderBillItem&)
{
    tapRow(index);
}

void BillList::redraw()
{
    // There may be no list widget yet; the rows are then left for a later build.
    if (!list())
        return;
    list()->setItemCount(rowCount(), true);
    // The list and its empty state share one stacked area.
    if (auto* stack = qobject_cast<QStackedLayout*>(list()->parentWidget()->layout()))
        stack->setCurrentWidget(rowCount() == 0 ? emptyBox() : static_cast<QWidget*>(list()));
}

// Held bills get two text lines, number and date, in a height of 120. Other bills get a third
// line, number, kind and date, and so need 150.
QWidget* BillList::buildItemView(int index, const model::OrderBillItem& item)
{
    const bool held = mode_ == OrderBillType::OrderSelling;
    const bool selected = index == selected_;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("billRow"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The #billRow selector keeps the background and the bottom border on the row itself; without
    // it the labels and the button inside would inherit them.
    row->setStyleSheet(QStringLiteral("#billRow{background:%1;border-bottom:1px solid #EEEEEE;}")
                           .arg(selected ? QStringLiteral("#F4F7FF") : QStringLiteral("white")));
    row->setFixedHeight(kit::ScreenAdapter::hi(held ? 120 : 150, this));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 8, 16, 8);
    h->addWidget(new kit::IconFont(kit::IconNames::xiaoshoudingdan, 32,
                                   selected ? QLatin1String(kSelectedBlue) : QStringLiteral("#A0A8B3"), row),
                 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* number = new QLabel(item.billNumber.value_or(QString()), row);
    number->setObjectName(QStringLiteral("billNumber"));
    number->setStyleSheet(QStringLiteral("font-size:20px;font-weight:500;color:%1;")
                              .arg(selected ? QLatin1String(kSelectedBlue) : QStringLiteral("black")));
    first->addWidget(number);
    for (const auto& badge : rowBadges(item)) {
        auto* b = badgeLabel(badge, row);
        b->setObjectName(QStringLiteral("badge"));
        first->addWidget(b);
    }
    first->addStretch(1);
    lines->addLayout(first);
    const QString grey = QStringLiteral("font-size:17px;color:#666666;");
    auto* second = new QLabel(held ? heldDateText(item.billDate) : kindTitle(item.vchtype), row);
    second->setStyleSheet(grey);
    lines->addWidget(second);
    if (!held) {
        auto* third = new QLabel(item.billDate.value_or(QString()), row);
        third->setStyleSheet(grey);
        lines->addWidget(third);
    }
    lines->addStretch(1);
    h->addLayout(lines, 1);
    if (held && selected) {
        auto* take = new QPushButton(QStringLiteral("取单"), row);
        take->setObjectName(QStringLiteral("takeBack"));
        take->setStyleSheet(QStringLiteral("QPushButton{background:#2769FF;color:white;border:none;border-radius:6px;"
                                           "padding:8px 18px;font-size:18px;}"));
        // The code is copied because the item reference need not outlive this call, while the
        // click comes later. With the row as context, the connection ends when the row is
        // destroyed.
        const QString vchcode = item.vchcode;
        QObject::connect(take, &QPushButton::clicked, row, [this, vchcode] {
            if (onTakeBack_)
                onTakeBack_(vchcode);
        });
        h->addWidget(take, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace billquery
