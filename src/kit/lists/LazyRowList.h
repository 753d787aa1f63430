#pragma once

#include <QScrollArea>

#include <functional>
#include <map>
#include <vector>

namespace kit {

// A column of rows of one height that scrolls up and down and builds only the
// rows in sight (and a few around them): a list of 15,000 rows costs the
// widgets of a screenful. The rows come from `builder(index)`, the height of
// every row is the one row 0 asks for. A row scrolled far out of sight is
// deleted and built again when it comes back, so a row keeps no state of its
// own: the host keeps it and builds the row from it.
// The keys of a scroll area move the list (arrows, Page Up / Page Down).
class LazyRowList : public QScrollArea {
    Q_OBJECT
public:
    // How many rows beyond each edge of the view are kept built.
    static constexpr int kOverscan = 2;

    LazyRowList(int count, std::function<QWidget*(int)> builder, QWidget* parent = nullptr);

    int count() const { return count_; }
    int rowHeight() const { return rowHeight_; }
    // The built row at `index`, or none when it is out of sight.
    QWidget* row(int index) const;
    // The built rows, in list order.
    std::vector<QWidget*> builtRows() const;
    // Scrolls so that row `index` is in sight and built.
    void showRow(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void measure();
    void place();

    int count_;
    std::function<QWidget*(int)> builder_;
    QWidget* canvas_;
    int rowHeight_ = 0;
    std::map<int, QWidget*> rows_;
};

} // namespace kit
