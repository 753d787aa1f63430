#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class QScrollArea;

namespace kit {

// A sheet with rounded top corners that rises from the bottom edge: a header
// (the pickers' "取消"/"确定" bar) over the content. At least 150 high and
// never higher than the screen less 56; a taller content scrolls only when
// the sheet is scrollable.
class ZeltoBottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 15;
    static constexpr int minHeight = 150;

    ZeltoBottomSheet(QWidget* context, QWidget* header, QWidget* content, bool scrollable = false);

    QScrollArea* scrollArea() const { return scroll_; }
    // Fits the sheet to a screen of `screen` size: full width, its height
    // between 150 and the screen height less 56.
    void fitTo(QSize screen);

    // Takes the focus from any input at once, and 100 ms later opens `widget`
    // (usually a ZeltoBottomSheet) rising from the bottom over the window of
    // `context`. Completes with the value it is closed with (ZeltoDialog::
    // closeDialogOf), or an invalid QVariant when it is dismissed.
    static QCoro::Task<QVariant> show(QWidget* context, QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header_;
    QWidget* content_;
    bool scrollable_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace kit
