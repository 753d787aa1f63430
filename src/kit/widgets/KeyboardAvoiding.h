#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class QScrollArea;

namespace kit {

// Hands the height of an on-screen keyboard down to the wrappers below. The
// desktop till has no on-screen keyboard, so the inset the platform reports
// stays 0 and nothing moves; tests set it.
class ZeltoKeyboardMediaQuery : public QObject {
    Q_OBJECT
public:
    static ZeltoKeyboardMediaQuery& instance();

    // The inset the platform reports (the part covered by the keyboard).
    static void setPlatformBottomInset(double inset);
    static double platformBottomInset();
    // The inset the wrappers see: on iOS 45 more when a keyboard is up.
    static double bottomInset();

signals:
    void bottomInsetChanged(double inset);

private:
    double platformInset_ = 0;
};

// Lifts its child by inset x factor (drawing position only), animated over
// 200 ms ease-in-out. Dialogs use the factor 0.
class ZeltoKeyboardAvoiding : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset WRITE setOffset)
public:
    ZeltoKeyboardAvoiding(QWidget* child, double factor, QWidget* parent = nullptr);

    double factor() const { return factor_; }
    double offset() const { return offset_; }
    void setOffset(double offset);
    QWidget* child() const { return child_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(double inset);

    QPointer<QWidget> child_;
    double factor_;
    double offset_ = 0;
    QPropertyAnimation* animation_;
};

// Keeps the focused input of a scroll area visible above the keyboard:
// scrolls to it (100 ms ease-out, 12 pixels of room) when the focus moves
// into the area or the keyboard inset changes.
class ZeltoKeyboardAvoider : public QObject {
    Q_OBJECT
public:
    explicit ZeltoKeyboardAvoider(QScrollArea* area);

private:
    void reveal();

    QPointer<QScrollArea> area_;
};

} // namespace kit
