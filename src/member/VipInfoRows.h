#pragma once

#include "kit/theme/AppColorHelper.h"
#include "member/VipInfoRowRules.h"

#include <QWidget>
#include <functional>

namespace member {

// The chip of one member tag: 56 high, at most 250 wide, rounded, on the
// tag's colour, its name in white cut with an ellipsis and, with a delete
// action, a close cross whose tap reaches 14 beyond the icon.
class VipTagChip : public QWidget {
    Q_OBJECT
public:
    VipTagChip(VipTag tag, std::function<void(const VipTag&)> onDelete = {}, QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    QWidget* textLabel() const { return text_; }
    QWidget* deleteArea() const { return delete_; } // none without a delete action

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VipTag tag_;
    QColor colour_;
    QWidget* text_ = nullptr;
    QWidget* delete_ = nullptr;
};

// The row builders the member form and the member detail page share. A host
// holds one (its text styles are set when it is made) and calls the builders
// while it builds its screen.
class VipInfoRowMixin {
public:
    VipInfoRowMixin();

    kit::TextStyle labelStyle;   // titles: mid grey, 30
    kit::TextStyle contentStyle; // values: dark grey, 30

    // A row 100 high: the title in a column 188 wide, then the content.
    QWidget* buildRow(QWidget* content, const QString& title, bool required = false) const;
    // Title, a red "*" when required, then "：".
    QWidget* buildTitle(const QString& title, bool required = false) const;
    // The text on one line in the content style, cut with an ellipsis.
    QWidget* buildStringContent(const QString& text, Qt::Alignment textAlign = Qt::AlignLeft) const;
    QWidget* buildStringRow(const QString& title, const QString& text, Qt::Alignment textAlign = Qt::AlignLeft) const;
    // A horizontal line 2 high between rows, or a vertical line 1 wide.
    static QWidget* buildDivider(bool horizontal = true);
    static QWidget* buildTagItem(const VipTag& tag, std::function<void(const VipTag&)> onDelete = {});
};

} // namespace member
