#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace model {
class BillSaveExceptionDto;
}

namespace sale {

// One exception record of a bill check: its heading, and its detail rows
// behind a "展开"/"收起" toggle (shown only when there are details). Each
// item starts collapsed and its toggle flips only that item.
class ExceptionItemWidget : public QWidget {
    Q_OBJECT
public:
    ExceptionItemWidget(const QString& title, const QString& content, QWidget* parent = nullptr);
    // The item of a record: its message (or "保存失败，请联系管理员！") over
    // one line per detail row.
    static ExceptionItemWidget* fromRecord(const model::BillSaveExceptionDto& record, QWidget* parent = nullptr);
    static QString contentOf(const model::BillSaveExceptionDto& record);

    bool expanded() const { return expanded_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* toggle() const { return toggle_; }   // null without details
    QWidget* details() const { return details_; } // null without details

    void setExpanded(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool expanded_ = false;
    QLabel* title_ = nullptr;
    QLabel* toggle_ = nullptr;
    QWidget* details_ = nullptr;
};

} // namespace sale
