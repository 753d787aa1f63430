#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QPropertyAnimation;
class QScrollArea;

namespace sale {

// A table state that the screen's controller can scroll.
class IndexScrollTarget {
public:
    virtual ~IndexScrollTarget() = default;
    virtual void scrollToIndex(int index) = 0;
};

// The screen's handle on its goods table: the screen scrolls to a line after
// adding or merging it, whichever table shows the bill at that moment. The
// screen owns it for its lifetime; tables attach and detach themselves.
class IndexScrollerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Forwards to the attached table while it still exists; else nothing.
    void scrollToIndex(int index);
    void dispose() { attached_.clear(); }
    void attach(QWidget* table);
    QWidget* attachedState() const { return attached_; }

private:
    QPointer<QWidget> attached_;
};

struct ColumnWidth {
    double width = 0; // logical pixels, already scaled
};

struct BaseTableContentConfig {
    double rowHeight = 80; // design pixels of a 1080-high screen; 0 hides the row
    bool showBottomLine = true;
    double nameIndent = 0;   // read by the sale tables' name cell
    double detailIndent = 0; // read by the sale tables' name cell
};

struct BaseTableContent {
    BaseTableContentConfig config;
    std::vector<QWidget*> cells; // one per column; the table takes them over
};

struct BaseTableOptions {
    std::vector<QWidget*> titleWidgets; // the header cells; the table takes them over
    std::vector<BaseTableContent> contents;
    std::vector<ColumnWidth> columnWidths;
    IndexScrollerController* controller = nullptr;
    std::function<void(int)> onItemTap;
};

// The goods table frame of the sale screens: a header row that stays in view
// above body rows that scroll vertically; header and body scroll sideways
// together when wider than the pane. A tap on a row reports its index (a tap
// on a control inside a cell goes to that control). The owner rebuilds the
// table with new lists on every change of the bill; scroll positions stay.
class BaseTableWidget : public QWidget, public IndexScrollTarget {
    Q_OBJECT
public:
    explicit BaseTableWidget(BaseTableOptions options, QWidget* parent = nullptr);
    ~BaseTableWidget() override;

    // The owner's new lists (and maybe a new controller).
    void setOptions(BaseTableOptions options);

    // Animates the body to index × 80 design pixels (height-scaled) over a
    // second; a table without rows ignores it. Every row before the target
    // counts 80, whatever its real height.
    void scrollToIndex(int index) override;

    double totalWidth() const { return totalWidth_; }
    const std::map<int, double>& columnWidthMap() const { return columnWidthMap_; }
    QScrollArea* headerArea() const { return header_; }
    QScrollArea* bodyArea() const { return body_; }
    QWidget* row(int index) const;
    int rowCount() const { return int(rows_.size()); }
    // The offset the running (or last) scroll animation heads for.
    int scrollTarget() const { return scrollTarget_; }

    static constexpr int scrollMs = 1000;

private:
    void columnWidthAdaptation();
    void buildHeader();
    void buildBody();
    void attachTo(IndexScrollerController* controller);

    BaseTableOptions options_;
    // The controller may end before the table (both belong to the screen).
    QPointer<IndexScrollerController> controller_;
    std::map<int, double> columnWidthMap_;
    double totalWidth_ = 0;
    QScrollArea* header_ = nullptr;
    QScrollArea* body_ = nullptr;
    std::vector<QWidget*> rows_;
    QPropertyAnimation* animation_ = nullptr;
    int scrollTarget_ = 0;
};

} // namespace sale
