#pragma once

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace kit {

// A small spinning ring, shown while something loads.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(int radius = 10, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {radius_ * 2 + 2, radius_ * 2 + 2}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int radius_;
    int angle_ = 0;
    int timer_ = 0;
};

// The footer of a paged list: "上拉加载更多", "正在加载数据" with a spinner,
// or "没有更多数据".
class LoadMoreFooter : public QWidget {
    Q_OBJECT
public:
    explicit LoadMoreFooter(QColor textColor, QWidget* parent = nullptr);
    void setState(bool hasMore, bool loading);
    QString text() const;
    bool spinning() const;

private:
    QLabel* label_;
    ActivityIndicator* spinner_;
};

struct ZeltoListOptions {
    std::function<QWidget*(int index)> itemBuilder;
    // When given, pulling the list down at its top refreshes it.
    std::function<QCoro::Task<void>()> onRefresh;
    // Asked for more rows at the end of the list (only with a controller).
    std::function<QCoro::Task<void>()> onLoadMore;
    bool hasMore = true;
    // The list is watched for reaching its end; without it nothing loads more.
    bool controller = true;
    bool avoidKeyboard = false;
    // The footer under the rows and the colour of its texts.
    bool showFooter = true;
    QColor footerColor = QColor("#999999");
};

// The kit's list: rows built by the item builder, a footer that tells
// whether more may come, load-more at the end and pull-to-refresh at the
// top. Rows scroll by wheel and by dragging with the mouse.
class ZeltoList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int pullThreshold = 60;

    ZeltoList(int itemCount, ZeltoListOptions options, QWidget* parent = nullptr);

    int itemCount() const { return int(rows_.size()); }
    QWidget* row(int index) const { return index >= 0 && index < itemCount() ? rows_[std::size_t(index)] : nullptr; }
    // The items changed: rows past the old count are built, or all are built
    // afresh when `rebuildAll` (the list was replaced).
    void setItemCount(int count, bool rebuildAll = false);
    void setHasMore(bool hasMore);
    bool hasMore() const { return options_.hasMore; }
    bool isLoading() const { return loading_; }
    bool isRefreshing() const { return refreshing_; }
    LoadMoreFooter* footer() const { return footer_; }

    // What reaching the end of the list does.
    void maybeLoadMore();
    // What pulling the list down does.
    QCoro::Task<void> refresh();
    void scrollToEnd();

signals:
    void loadMoreStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QCoro::Task<void> runLoadMore();
    void watch(QWidget* w);
    void updateFooter();

    ZeltoListOptions options_;
    QWidget* content_;
    QVBoxLayout* rowsLayout_;
    QWidget* refreshBar_;
    LoadMoreFooter* footer_;
    std::vector<QWidget*> rows_;
    bool loading_ = false;
    bool refreshing_ = false;
    // mouse dragging
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
    int pressValue_ = 0;
    int pull_ = 0;
};

} // namespace kit
