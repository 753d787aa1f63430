#pragma once

#include "core/Alive.h"
#include "kit/lists/LoadState.h"
#include "kit/lists/ZeltoList.h"
#include "kit/pages/BaseStatefulPage.h"

#include <QMouseEvent>
#include <QVariantMap>

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

namespace kit {

class ZeltoTextField;

struct ListPageOptions {
    bool showFilter = false;
    double rightFlexRatio = 0;
    // List pages sit inside a host screen: no app bar of their own.
    bool showAppBar = false;
};

// The part of a paged list page that does not depend on the record type:
// paging, query values, the filter bar, the list and its empty state.
class BaseListPageBase : public BaseStatefulPage {
    Q_OBJECT
public:
    explicit BaseListPageBase(ListPageOptions options = {}, QWidget* parent = nullptr);

    int pageIndex = 1;
    int pageSize = defaultPageSize;
    bool hasMore = true;
    // Filter values the page puts into its request; "starTime" is spelt as
    // the back end reads it.
    QVariantMap queryParams;

    // Loads page pageIndex, replacing the rows for the first page.
    QCoro::Task<LoadState> onLoadData();
    // Loads the next page and appends it. A page that fails is asked again by
    // the next load-more: the page index goes back.
    QCoro::Task<LoadState> onLoadMore();
    // Pull to refresh: from page 1 again.
    QCoro::Task<void> onRefresh();
    // Applies the filter field: its text under "billNumber", from page 1.
    virtual void filterValue();

    bool lastLoadFailed() const { return lastFailed_; }
    ZeltoList* list() const { return list_; }
    QWidget* emptyBox() const { return empty_; }
    ZeltoTextField* filterField() const { return filter_; }
    QWidget* filterBar() const { return filterBar_; }
    virtual int rowCount() const = 0;

protected:
    virtual QWidget* buildTopWidget() { return nullptr; }
    virtual void onRowTapped(int index) = 0;
    virtual QWidget* buildRow(int index) = 0;
    // Fetches page pageIndex into the pending rows; the number of rows, or
    // none when the request failed (with the failure's text).
    virtual QCoro::Task<std::optional<int>> fetchPage(QString* failure) = 0;
    virtual void clearRows() = 0;
    virtual void takePending() = 0;

    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;

private:
    QCoro::Task<void> startUp();
    void showRows(bool replaced);

    ListPageOptions listOptions_;
    QWidget* content_ = nullptr;
    ZeltoList* list_ = nullptr;
    QWidget* empty_ = nullptr;
    ZeltoTextField* filter_ = nullptr;
    QWidget* filterBar_ = nullptr;
    bool lastFailed_ = false;
    QString lastFailure_;
    int generation_ = 0;
};

// A page that shows one paged list of records of type T. The subclass gives
// the request (onRequestData), the row (buildItemView) and the reaction to a
// tap (onItemClick).
template<typename T>
class BaseListPage : public BaseListPageBase {
public:
    using BaseListPageBase::BaseListPageBase;

    std::vector<T> dataList;
    int rowCount() const override { return int(dataList.size()); }

protected:
    // Page pageIndex of pageSize rows; none (or an exception) when it failed.
    virtual QCoro::Task<std::optional<std::vector<T>>> onRequestData() = 0;
    virtual QWidget* buildItemView(int index, const T& item) = 0;
    virtual void onItemClick(int, const T&) {}

private:
    QCoro::Task<std::optional<int>> fetchPage(QString* failure) override
    {
        const core::Alive alive(this);
        std::optional<std::vector<T>> rows;
        try {
            rows = co_await onRequestData();
        } catch (const std::exception& e) {
            if (failure)
                *failure = QString::fromUtf8(e.what());
        } catch (...) {
        }
        if (!alive || !rows)
            co_return std::nullopt;
        pending_ = std::move(*rows);
        co_return int(pending_.size());
    }
    void clearRows() override { dataList.clear(); }
    void takePending() override
    {
        for (auto& r : pending_)
            dataList.push_back(std::move(r));
        pending_.clear();
    }
    QWidget* buildRow(int index) override { return buildItemView(index, dataList[std::size_t(index)]); }
    void onRowTapped(int index) override
    {
        if (index >= 0 && index < rowCount())
            onItemClick(index, dataList[std::size_t(index)]);
    }

    std::vector<T> pending_;
};

} // namespace kit
