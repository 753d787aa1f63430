#pragma once

#include <QWidget>

#include <vector>

namespace kit {

// A section that keeps its children hidden until the strip below them is
// tapped; with no children it shows nothing.
class ZeltoExpandedWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZeltoExpandedWidget(std::vector<QWidget*> children, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void toggle();
    QWidget* strip() const { return strip_; }
    QWidget* body() const { return body_; }
    // Where the strip draws its chevron icon of `iconSize`: centred, whole pixels.
    static QRect chevronRect(QSize strip, double iconSize);

private:
    bool expanded_ = false;
    QWidget* body_ = nullptr;
    QWidget* strip_ = nullptr;
};

} // namespace kit
