#pragma once

#include "kit/nav/Navigator.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include <QCoro/QCoroTask>

class QLabel;
class QStackedWidget;
class QVariantAnimation;
class QAbstractButton;

namespace kit {

// One picture of the viewer: an address (network or application picture),
// a file of this computer, the bytes of an encoded picture, or nothing.
struct LargeImageItem {
    enum class Kind { absent, text, file, bytes };
    Kind kind = Kind::absent;
    QString text;
    QByteArray bytes;

    static LargeImageItem address(const QString& a) { return {Kind::text, a, {}}; }
    static LargeImageItem file(const QString& path) { return {Kind::file, path, {}}; }
    static LargeImageItem encoded(const QByteArray& b) { return {Kind::bytes, {}, b}; }
    bool isNetwork() const { return kind == Kind::text && text.startsWith(QLatin1String("http")); }
};

// One page of the viewer: the picture with double-tap zoom between 1 and 4.
// The wheel, a touchpad pinch and a touch pinch zoom too; while they act the
// scale may stretch to 0.7 and 4.5, and it springs back to the bounds once
// they let go.
class ZoomablePicture : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, failed, loaded };
    static constexpr double minScale = 1.0;
    static constexpr double maxScale = 4.0;
    static constexpr double minStretch = 0.7;
    static constexpr double maxStretch = 4.5;
    // How long the wheel must rest before its zoom counts as let go.
    static constexpr int wheelRestMs = 250;
    static constexpr int springMs = 200;

    explicit ZoomablePicture(LargeImageItem item, QWidget* parent = nullptr);

    State state() const { return state_; }
    double scale() const { return scale_; }
    void setScale(double scale, QPointF focal);
    // One step of a pinch (or a wheel notch): multiplies the scale by `factor`
    // about `focal`, within the stretch.
    void pinchBy(double factor, QPointF focal);
    // The pinch let go: a scale past the bounds springs back to them.
    void endPinch();
    bool springing() const;
    // Stops a pinch or its spring at once, the scale back within the bounds.
    void settleNow();
    void resetZoom();
    void reload();
    bool isAbsent() const { return item_.kind == LargeImageItem::Kind::absent; }

signals:
    void tapped();
    void doubleTapped(QPointF position);
    void dragged(double dx, bool finished);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRectF pictureRect() const;
    void clampOffset();
    void scaleWithin(double scale, QPointF focal, double low, double high);
    void stopSpring();

    LargeImageItem item_;
    State state_ = State::loading;
    QImage picture_;
    double scale_ = 1.0;
    QPointF offset_;
    QPointF pressAt_;
    QPointF lastMove_;
    bool dragging_ = false;
    bool pressed_ = false;
    class QTimer* tapTimer_;
    class QTimer* wheelRest_;
    QPointer<QVariantAnimation> spring_;
    QPointF pinchFocal_;
    int generation_ = 0;
};

// The full-screen picture viewer: pages through the pictures, zooms on a
// double tap, closes on a tap and saves a network picture on request.
class ZeltoLargeImage : public QWidget, public RouteBackHandler {
    Q_OBJECT
public:
    ZeltoLargeImage(const QString& heroTag, QList<LargeImageItem> pictures, QWidget* parent = nullptr);
    ~ZeltoLargeImage() override;

    // Pushes the viewer as an ordinary page.
    static void show(const QWidget* context, QList<LargeImageItem> pictures);

    // Where a saved picture goes: answers whether the bytes were stored.
    using GallerySaver = std::function<bool(const QByteArray& bytes, int quality)>;
    static void setGallerySaver(GallerySaver saver);
    // Asked before saving on Android; elsewhere saving needs no permission.
    static void setStoragePermissionCheck(std::function<bool()> check);
    // The desktop's saver: a JPEG of that quality in the pictures folder.
    static bool saveToPicturesFolder(const QByteArray& bytes, int quality);

    int curIndex() const { return curIndex_; }
    int count() const { return int(pictures_.size()); }
    QString counterText() const;
    bool closeAllowed() const { return closeAllowed_; }
    bool downloadVisible() const;
    QString heroTag() const { return heroTag_; }
    ZoomablePicture* page(int index) const;
    QAbstractButton* downloadButton() const { return download_; }

    void setPage(int index);
    // A tap: closes the viewer unless a zoom settled less than 500 ms ago.
    void requestClose();
    void doubleTap(QPointF position);
    // Saves the picture on screen; true when it was stored (and the success
    // message shown).
    QCoro::Task<bool> saveCurrent();
    void handleBack() override;

signals:
    void closed();
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOverlays();
    void onDrag(double dx, bool finished);

    QString heroTag_;
    QList<LargeImageItem> pictures_;
    QStackedWidget* pages_;
    QLabel* close_;
    QLabel* counter_;
    QAbstractButton* download_;
    int curIndex_ = 0;
    bool closeAllowed_ = true;
    QPointer<QVariantAnimation> zoom_;
    double dragDx_ = 0;
};

} // namespace kit
