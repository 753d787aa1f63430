#pragma once

#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <memory>

namespace kit {

// Sizes the kit derives from the scaling of its window, computed the first
// time a control of that window needs them and kept for the rest of the run
// (a later init of the same window does not change them).
struct KitDefaults {
    double buttonHeight;      // 88 kit width units
    double buttonFontSize;    // 34 kit text units
    double buttonRadius;      // 10 kit text units
    double outLineWidth;      // 3 kit width units
    double iconTextPadding;   // 10 kit width units
    double dialogActionHeight; // 100 kit width units
    double emptyPadding;      // 80 kit width units
    double emptySpacing;      // 16 kit width units
};

// The kit's own converter: scales recorded by the last init of a window.
// One shared instance serves every window that has none of its own; a second
// top-level window (the customer display) may keep its own by passing itself
// to init.
class ZeltoScreenUtil {
public:
    ZeltoScreenUtil(QSizeF maxSize, QSizeF uiSize);

    // Makes a new instance from the screen size of the moment and the design
    // size. With a window, the instance belongs to that window only.
    static void init(QSizeF maxSize, QSizeF uiSize = QSizeF(1920, 1080), const QWidget* window = nullptr);
    // The instance for `context`'s window, else the shared one, else an
    // instance at the design size (every scale 1) for code running before init.
    static const ZeltoScreenUtil& instance(const QWidget* context = nullptr);
    // The kit defaults of `context`'s window (or the shared ones).
    static const KitDefaults& defaults(const QWidget* context = nullptr);
    // Forgets every instance and computed default (tests start afresh).
    static void resetForTests();

    QSizeF uiSize() const { return uiSize_; }
    QSizeF maxSize() const { return maxSize_; }
    double scaleWidth() const;
    double scaleHeight() const;
    double scaleText() const;
    // kit width units and kit text units
    double setWidth(double value) const { return value * scaleWidth(); }
    double setSp(double value) const { return value * scaleText(); }

private:
    QSizeF maxSize_;
    QSizeF uiSize_;
};

// The screens' own converter from the 1920 x 1080 design: width units, height
// units and font units. The screen size is read at each conversion from the
// live size of the context's window; without a context (or before that window
// has a size) the size recorded at set-up serves.
class ScreenAdapter {
public:
    static constexpr double designWidth = 1920;
    static constexpr double designHeight = 1080;

    static void setup(QSize screenSize);
    static QSize recordedSize();

    static QSizeF screenSize(const QWidget* context = nullptr);
    static double w(double value, const QWidget* context = nullptr);
    static double h(double value, const QWidget* context = nullptr);
    static double sp(double value, const QWidget* context = nullptr);
    // Rounded forms for Qt's integer geometry.
    static int wi(double value, const QWidget* context = nullptr) { return qRound(w(value, context)); }
    static int hi(double value, const QWidget* context = nullptr) { return qRound(h(value, context)); }
};

} // namespace kit
