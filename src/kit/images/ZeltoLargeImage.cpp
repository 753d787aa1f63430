/*
 * Shows a list of pictures on black, one page each, with zoom, pan, page turning and saving. Each
 * page loads its own picture and turns mouse, wheel, touchpad and touch input into a scale and an
 * offset. What concerns the whole viewer goes up as signals: a tap closes or reloads, a double tap
 * starts an animated zoom, and drag distance the page could not use turns the page. A flag shared
 * by the tap and zoom code holds back closing around a zoom. Saving fetches the address again and
 * passes the bytes to a replaceable saver.
 */
#include "kit/images/ZeltoLargeImage.h"

#include "core/Alive.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/images/NetworkImageLoader.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/PlatformUtil.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImageWriter>
#include <QBuffer>
#include <QKeyEvent>
#include <QLabel>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <QCoro/QCoroNetworkReply>

#include <cmath>

namespace kit {

namespace {

// The reference lets setGallerySaver replace the one saver shared by all viewers.
ZeltoLargeImage::GallerySaver& gallerySaver()
{
    static ZeltoLargeImage::GallerySaver saver = &ZeltoLargeImage::saveToPicturesFolder;
    return saver;
}

// Starts empty, and saveCurrent treats an empty check on Android as a refusal, so one must be
// installed there before pictures can be saved.
std::function<bool()>& permissionCheck()
{
    static std::function<bool()> check;
    return check;
}

void toast(const QWidget* context, const QString& message) { ZeltoToast::show(context, message); }

QPixmap glyph(bool download, int size)
{
    // The kit's "xiazai" and "guanbi" icons in white.
    ZeltoIconFont icon(download ? QStringLiteral("xiazai") : QStringLiteral("guanbi"), size, QStringLiteral("#FFFFFF"));
    icon.resize(size, size);
    // Twice the pixels at ratio 2 keep the icon sharp: size 21 gives a 42 x 42 map that still
    // measures 21 in the layout.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    icon.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    return pm;
}

} // namespace

// ---- one page ------------------------------------------------------------

ZoomablePicture::ZoomablePicture(LargeImageItem item, QWidget* parent) : QWidget(parent), item_(std::move(item))
{
    tapTimer_ = new QTimer(this);
    tapTimer_->setSingleShot(true);
    // A tap counts once no second tap follows, so a double tap never closes.
    tapTimer_->setInterval(QApplication::doubleClickInterval());
    connect(tapTimer_, &QTimer::timeout, this, &ZoomablePicture::tapped);
    // A wheel reports no end of its movement, so a pause of wheelRestMs without another step
    // stands for the fingers lifting.
    wheelRest_ = new QTimer(this);
    wheelRest_->setSingleShot(true);
    wheelRest_->setInterval(wheelRestMs);
    connect(wheelRest_, &QTimer::timeout, this, &ZoomablePicture::endPinch);
    // A touch screen's pinch; single touches still arrive as mouse taps.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    reload();
}

void ZoomablePicture::reload()
{
    // Numbers this load, so that a slower network answer from an earlier one is dropped when it
    // arrives.
    const int generation = ++generation_;
    state_ = State::loading;
    update();
    switch (item_.kind) {
    case LargeImageItem::Kind::absent:
        // The repaint asked for above runs later from the event loop and already sees this state.
        state_ = State::failed;
        return;
    case LargeImageItem::Kind::file: picture_ = QImage(item_.text); break;
    case LargeImageItem::Kind::bytes: picture_ = QImage::fromData(item_.bytes); break;
    case LargeImageItem::Kind::text:
        if (item_.isNetwork()) {
            QPointer<ZoomablePicture> self(this);
            NetworkImageLoader::instance().load(QUrl(item_.text), this).then([self, generation](const std::optional<QImage>& img) {
                if (!self || generation != self->generation_)
                    return;
                self->picture_ = img.value_or(QImage());
                self->state_ = img ? State::loaded : State::failed;
                self->update();
            });
            return;
        }
        picture_ = KitPictures::asset(item_.text);
        break;
    }
    // File, bytes and application pictures meet here, decoded within the call, so their loading
    // state is not painted; a null image means that the source was missing or unreadable.
    state_ = picture_.isNull() ? State::failed : State::loaded;
    update();
}

// The fitted rectangle is scaled about the widget's centre, then moved by the offset. A square
// picture in a 400 x 300 page fits at 300 x 300; at scale 2 with no offset it covers 600 x 600
// from (-100, -150).
QRectF ZoomablePicture::pictureRect() const
{
    const QRectF base = KitPictures::fitRect(picture_.size(), rect(), BoxFit::contain);
    const QPointF c = QRectF(rect()).center() + offset_;
    return QRectF(c.x() - base.width() * scale_ / 2, c.y() - base.height() * scale_ / 2, base.width() * scale_,
                  base.height() * scale_);
}

// Keeps to the resting range, while pinchBy and the spring use the stretch limits.
void ZoomablePicture::setScale(double scale, QPointF focal)
{
    scaleWithin(scale, focal, minScale, maxScale);
}

void ZoomablePicture::scaleWithin(double scale, QPointF focal, double low, double high)
{
    const double old = scale_;
    scale_ = std::clamp(scale, low, high);
    // Keep the point under the finger where it is.
    const QPointF c = QRectF(rect()).center();
    // Uses the scale after clamping, so the offset matches what was really applied. With the
    // centre at 100, the focal point at 150 and no offset, going from 1 to 2 gives 50 - 50 * 2 =
    // -50: the picture's centre moves to 50, and the point once 50 to its right is now 100 to its
    // right, still at 150. The clamp that follows may shift it near an edge.
    offset_ = focal - c - (focal - c - offset_) * (scale_ / old);
    clampOffset();
    update();
}

void ZoomablePicture::pinchBy(double factor, QPointF focal)
{
    // Written as !(factor > 0) because NaN fails every comparison; a NaN let through would stay in
    // the scale and offset for all later steps.
    if (state_ != State::loaded || !(factor > 0) || !std::isfinite(factor))
        return;
    stopSpring();
    // Kept for endPinch and settleNow, which have no pointer position of their own.
    pinchFocal_ = focal;
    scaleWithin(scale_ * factor, focal, minStretch, maxStretch);
}

void ZoomablePicture::endPinch()
{
    wheelRest_->stop();
    // A scale already in the resting range comes back from the clamp unchanged, so the exact
    // comparison below is enough to skip the animation.
    const double target = std::clamp(scale_, minScale, maxScale);
    if (target == scale_)
        return;
    stopSpring();
    auto* anim = new QVariantAnimation(this);
    spring_ = anim;
    anim->setDuration(springMs);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setStartValue(scale_);
    anim->setEndValue(target);
    const QPointF focal = pinchFocal_;
    // The steps need the stretch limits: they start outside the resting range, and setScale would
    // clamp the first one straight to the target.
    connect(anim, &QVariantAnimation::valueChanged, this,
            [this, focal](const QVariant& v) { scaleWithin(v.toDouble(), focal, minStretch, maxStretch); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// The immediate form of endPinch: it drops any spring and clamps at once, so doubleTap can read a
// scale within the resting range.
void ZoomablePicture::settleNow()
{
    stopSpring();
    wheelRest_->stop();
    setScale(scale_, pinchFocal_);
}

bool ZoomablePicture::springing() const { return spring_ && spring_->state() == QAbstractAnimation::Running; }

void ZoomablePicture::stopSpring()
{
    if (spring_) {
        // Disconnected before stopping, so no further step of the old animation can change the
        // scale.
        spring_->disconnect(this);
        spring_->stop();
    }
}

// Steps multiply through the power: two half notches of about 1.095 make one full notch of 1.2,
// and a notch down undoes a notch up. Each event restarts the rest timer, so the scale springs
// back only after the last one.
void ZoomablePicture::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y();
    // A purely sideways scroll has no vertical delta; ignoring it offers the event to the parent
    // widget.
    if (notches == 0 || state_ != State::loaded) {
        event->ignore();
        return;
    }
    event->accept();
    // One notch (120) zooms by a fifth; a touchpad's finer steps by as much less.
    pinchBy(std::pow(1.2, notches / 120.0), event->position());
    wheelRest_->start();
}

bool ZoomablePicture::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        // A touchpad's pinch: the value is the change of scale since the last step.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        // Fingers coming down during the spring take over from it at the current scale.
        case Qt::BeginNativeGesture: stopSpring(); break;
        case Qt::ZoomNativeGesture: pinchBy(1.0 + gesture->value(), gesture->position()); break;
        case Qt::EndNativeGesture: endPinch(); break;
        default: return QWidget::event(event);
        }
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The factor is relative to the previous step, as pinchBy expects, and the centre is
            // mapped into the widget's coordinates.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                pinchBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            // A cancelled pinch must spring back too, or the scale would stay beyond its resting
            // range.
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                endPinch();
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomablePicture::resetZoom()
{
    stopSpring();
    wheelRest_->stop();
    scale_ = 1.0;
    offset_ = {};
    update();
}

void ZoomablePicture::clampOffset()
{
    const QRectF base = KitPictures::fitRect(picture_.size(), rect(), BoxFit::contain);
    // Half of what sticks out on each side is the furthest the picture may move. A 300-wide base
    // at scale 2 in a 400-wide page allows 100 either way; at scale 1 the difference is negative,
    // so the limit is 0 and the picture stays centred.
    const double mx = std::max(0.0, (base.width() * scale_ - width()) / 2);
    const double my = std::max(0.0, (base.height() * scale_ - height()) / 2);
    offset_.setX(std::clamp(offset_.x(), -mx, mx));
    offset_.setY(std::clamp(offset_.y(), -my, my));
}

void ZoomablePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // An absent item is also in the failed state, so it must be tested before the switch to get
    // its own text.
    if (isAbsent()) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("图片地址错误"));
        return;
    }
    switch (state_) {
    case State::loading: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor("#D5D6D7"), 3));
        // Angles are in sixteenths of a degree: the arc starts at the top and runs 270 degrees
        // clockwise, leaving a quarter open.
        p.drawArc(QRectF(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24), 90 * 16, -270 * 16);
        break;
    }
    case State::failed: {
        const QImage& err = KitPictures::loadError();
        p.drawImage(KitPictures::fitRect(err.size(), rect(), BoxFit::none), err);
        break;
    }
    case State::loaded: p.drawImage(pictureRect(), picture_); break;
    }
}

void ZoomablePicture::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    dragging_ = false;
    pressAt_ = lastMove_ = event->position();
    event->accept();
}

void ZoomablePicture::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPointF delta = event->position() - lastMove_;
    lastMove_ = event->position();
    // Measured from the press rather than the last move, so a slow drag of many tiny steps still
    // counts. Once set, the flag lasts until the next press, even if the pointer returns to its
    // start.
    if (!dragging_ && (event->position() - pressAt_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (!dragging_)
        return;
    // A zoomed picture pans first; what it cannot take turns the page.
    const QPointF before = offset_;
    if (scale_ > 1.0) {
        offset_ += delta;
        clampOffset();
        update();
    }
    // The clamp may have accepted part of the move. If the pointer goes 12 to the right and only 5
    // are left before the edge, the viewer is told 7; at scale 1 nothing is taken and it gets all
    // 12. Vertical leftovers are dropped.
    const double taken = offset_.x() - before.x();
    if (std::abs(delta.x() - taken) > 0.01)
        emit dragged(delta.x() - taken, false);
}

void ZoomablePicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The release that follows a double click ends here, because the double click cleared the
    // flag; otherwise it would start the tap timer again.
    if (!pressed_)
        return;
    pressed_ = false;
    event->accept();
    // Tells the viewer to judge the distance it has summed; a drag does not count as a tap.
    if (dragging_) {
        emit dragged(0, true);
        return;
    }
    tapTimer_->start();
}

void ZoomablePicture::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Cancels the tap armed by the first release, before it can close the viewer.
    tapTimer_->stop();
    pressed_ = false;
    event->accept();
    emit doubleTapped(event->position());
}

void ZoomablePicture::hideEvent(QHideEvent* event)
{
    // A page's zoom is not kept once the page is left.
    resetZoom();
    QWidget::hideEvent(event);
}

// ---- the viewer ------------------------------------------------------------

ZeltoLargeImage::ZeltoLargeImage(const QString& heroTag, QList<LargeImageItem> pictures, QWidget* parent)
    : QWidget(parent), heroTag_(heroTag), pictures_(std::move(pictures))
{
    setObjectName(heroTag_.isEmpty() ? QStringLiteral("largeImage") : heroTag_);
    setFocusPolicy(Qt::StrongFocus);
    pages_ = new QStackedWidget(this);
    // Each page starts loading in its constructor, so opening the viewer requests all its pictures
    // at once, not just the first.
    for (int i = 0; i < pictures_.size(); ++i) {
        auto* page = new ZoomablePicture(pictures_[i], pages_);
        pages_->addWidget(page);
        connect(page, &ZoomablePicture::tapped, this, [this, page] {
            // A tap retries a failed load, but an absent item has nothing to load, so a tap there
            // closes like one on a loading or loaded page.
            if (page->state() == ZoomablePicture::State::failed && !page->isAbsent())
                page->reload();
            else
                requestClose();
        });
        connect(page, &ZoomablePicture::doubleTapped, this, &ZeltoLargeImage::doubleTap);
        connect(page, &ZoomablePicture::dragged, this, &ZeltoLargeImage::onDrag);
    }
    close_ = new QLabel(this);
    close_->setPixmap(glyph(false, 21));
    close_->setAttribute(Qt::WA_TransparentForMouseEvents); // a tap on it is a tap on the viewer
    counter_ = new QLabel(this);
    counter_->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
    counter_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* download = new QToolButton(this);
    download->setIcon(QIcon(glyph(true, 30)));
    download->setIconSize(QSize(30, 30));
    download->setAutoRaise(true);
    download->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    download_ = download;
    connect(download_, &QAbstractButton::clicked, this, [this] { saveCurrent(); });
    // Comes last because it fills, shows and places the labels and button created above.
    setPage(0);
}

ZeltoLargeImage::~ZeltoLargeImage()
{
    // Stopped while the viewer is still whole: the handler of the state change uses its members,
    // and the timer it starts is dropped with the viewer.
    if (zoom_)
        zoom_->stop();
}

void ZeltoLargeImage::show(const QWidget* context, QList<LargeImageItem> pictures)
{
    if (Navigator* nav = Navigator::of(context))
        nav->push(new ZeltoLargeImage(QString(), std::move(pictures)));
}

void ZeltoLargeImage::setGallerySaver(GallerySaver saver)
{
    // An empty saver restores the default, so saveCurrent can call the stored one without testing
    // it.
    gallerySaver() = saver ? std::move(saver) : GallerySaver(&ZeltoLargeImage::saveToPicturesFolder);
}

void ZeltoLargeImage::setStoragePermissionCheck(std::function<bool()> check) { permissionCheck() = std::move(check); }

bool ZeltoLargeImage::saveToPicturesFolder(const QByteArray& bytes, int quality)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    // The time down to the millisecond keeps successive saves from sharing a name.
    const QString name = QStringLiteral("IMG_%1.jpg").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz")));
    return image.save(dir.filePath(name), "JPG", quality);
}

QString ZeltoLargeImage::counterText() const
{
    return QStringLiteral("%1/%2").arg(curIndex_ + 1).arg(pictures_.size());
}

bool ZeltoLargeImage::downloadVisible() const
{
    // The range test also covers an empty list, where the current index is 0 but no item exists.
    return curIndex_ >= 0 && curIndex_ < pictures_.size() && pictures_[curIndex_].isNetwork();
}

ZoomablePicture* ZeltoLargeImage::page(int index) const
{
    return qobject_cast<ZoomablePicture*>(pages_->widget(index));
}

// Clamps the index, so callers may step past either end: with 5 pictures, 5 becomes 4 and -1
// becomes 0, and no pageChanged follows if the page stays the same.
void ZeltoLargeImage::setPage(int index)
{
    if (pictures_.isEmpty())
        index = 0;
    else
        index = std::clamp(index, 0, int(pictures_.size()) - 1);
    const bool changed = index != curIndex_;
    curIndex_ = index;
    if (index < pages_->count())
        pages_->setCurrentIndex(index);
    counter_->setText(counterText());
    // The label must have its new width before placeOverlays aligns it to the right, as "10/10" is
    // wider than "9/10".
    counter_->adjustSize();
    download_->setVisible(downloadVisible());
    placeOverlays();
    if (changed)
        emit pageChanged(index);
}

void ZeltoLargeImage::requestClose()
{
    if (!closeAllowed_)
        return;
    emit closed();
    // Looked up after the signal, so if a listener has already taken the viewer off its navigator,
    // it is not removed twice.
    if (Navigator* nav = Navigator::of(this); nav && nav->contains(this))
        nav->removeRoute(this);
}

// Unlike requestClose, this neither waits for a zoom to settle nor emits closed.
void ZeltoLargeImage::handleBack()
{
    if (Navigator* nav = Navigator::of(this); nav && nav->contains(this))
        nav->removeRoute(this);
}

void ZeltoLargeImage::doubleTap(QPointF position)
{
    ZoomablePicture* picture = page(curIndex_);
    if (!picture || picture->state() != ZoomablePicture::State::loaded)
        return;
    closeAllowed_ = false;
    if (zoom_) {
        // The earlier zoom's listeners go with it.
        zoom_->disconnect(this);
        zoom_->stop();
        zoom_->deleteLater();
    }
    // Must come before the scale is read: a stretched picture is brought into range, and its
    // spring cannot compete with the new animation.
    picture->settleNow();
    const double from = picture->scale();
    // Exact equality works because resetZoom and the end of a zoom out both leave precisely 1.0.
    // Any other scale, such as 1.7, goes back to 1.0.
    const double to = from == 1.0 ? ZoomablePicture::maxScale : 1.0;
    auto* anim = new QVariantAnimation(this);
    zoom_ = anim;
    anim->setDuration(300);
    anim->setStartValue(from);
    anim->setEndValue(to);
    QPointer<ZoomablePicture> target(picture);
    connect(anim, &QVariantAnimation::valueChanged, this, [target, position](const QVariant& v) {
        if (target)
            target->setScale(v.toDouble(), position);
    });
    // Each change of the animation's state re-arms the close after 500 ms:
    // allowed once the zoom has finished, refused while it runs.
    connect(anim, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State now, QAbstractAnimation::State) {
        // For one undisturbed zoom begun at 0 ms: the start arms a refusal for 500 ms, the end at
        // about 300 ms arms a permission for about 800 ms, so closing works again from then on.
        const bool completed = now == QAbstractAnimation::Stopped;
        QPointer<ZeltoLargeImage> self(this);
        QTimer::singleShot(500, this, [self, completed] {
            if (self)
                self->closeAllowed_ = completed;
        });
    });
    // Started after the connections, so the change to running reaches the handler too.
    anim->start();
}

void ZeltoLargeImage::onDrag(double dx, bool finished)
{
    if (!finished) {
        dragDx_ += dx;
        return;
    }
    // A fifth of the width, but at least 40: an 800-wide viewer needs 160, a 150-wide one 40.
    // Dragging left goes to the next page, and one drag turns at most one page.
    const double threshold = std::max(40.0, width() / 5.0);
    if (dragDx_ <= -threshold)
        setPage(curIndex_ + 1);
    else if (dragDx_ >= threshold)
        setPage(curIndex_ - 1);
    dragDx_ = 0;
}

QCoro::Task<bool> ZeltoLargeImage::saveCurrent()
{
    if (!downloadVisible())
        co_return false;
    // Copied before the first wait, since the user may turn the page while the download runs.
    const QString address = pictures_[curIndex_].text;
    const core::Alive alive(this);
    if (PlatformUtil::isAndroid()) {
        const auto& check = permissionCheck();
        if (!check || !check()) {
            toast(this, QStringLiteral("请检查存储权限"));
            co_return false;
        }
    }
    // A plain GET by a client of its own: none of the back end's headers go along.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(30000);
    QNetworkReply* reply = manager.get(request);
    co_await qCoro(reply).waitForFinished(std::chrono::seconds(40));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A wait that ran out leaves the reply unfinished with no error set, so being finished is
    // tested separately.
    const bool fetched = reply->isFinished() && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const QByteArray bytes = fetched ? reply->readAll() : QByteArray();
    // Deleted here, after its bytes were read and before the local manager that is its parent
    // goes.
    delete reply;
    // Only a real picture that was stored counts as saved; an error page is not one.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
        co_return false;
    if (!gallerySaver()(bytes, 80))
        co_return false;
    // The viewer may have closed during the download. The picture is stored all the same; the
    // message, which needs the viewer, is left out.
    if (alive)
        toast(this, QStringLiteral("图片已保存成功"));
    co_return true;
}

void ZeltoLargeImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void ZeltoLargeImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Taps on the close icon, the counter or the black around the pages.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        requestClose();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZeltoLargeImage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left) {
        setPage(curIndex_ - 1);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        setPage(curIndex_ + 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZeltoLargeImage::resizeEvent(QResizeEvent*)
{
    pages_->setGeometry(rect());
    placeOverlays();
}

void ZeltoLargeImage::placeOverlays()
{
    close_->adjustSize();
    close_->move(20, 30);
    // Right-aligned by its own width: in an 800-wide viewer a 40-wide counter starts at 740,
    // leaving a margin of 20.
    counter_->move(width() - counter_->width() - 20, 30);
    download_->adjustSize();
    download_->move(width() - download_->width() - 30, height() - download_->height() - 40);
    close_->raise();
    counter_->raise();
    download_->raise();
}

} // namespace kit
