#include "kit/images/ZeltoImage.h"

#include "kit/images/NetworkImageLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

#include <cmath>

// The kit's drawings are a resource of its static library: referencing the
// initialiser keeps the linker from dropping them.
static void initKitDrawings()
{
    Q_INIT_RESOURCE(kit_images);
}

namespace kit {

namespace {

QImage drawPicture(bool broken)
{
    // A light grey card with a small landscape; the error picture crosses it out.
    QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor("#F2F3F5"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#D5D6D7"));
    p.drawEllipse(QPointF(42, 44), 10, 10);
    QPolygonF hills;
    hills << QPointF(20, 92) << QPointF(50, 58) << QPointF(68, 76) << QPointF(82, 62) << QPointF(100, 92);
    p.drawPolygon(hills);
    if (broken) {
        p.setPen(QPen(QColor("#C0C4CC"), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(96, 96));
    }
    return img;
}

} // namespace

const QImage& KitPictures::placeholder()
{
    static const QImage img = drawPicture(false);
    return img;
}

const QImage& KitPictures::loadError()
{
    static const QImage img = drawPicture(true);
    return img;
}

namespace {

// A picture the kit draws itself: "<name>.png" is drawn from the resource
// "<name>.svg" at the drawing's own size.
QImage kitDrawing(const QString& path)
{
    if (!path.endsWith(QLatin1String(".png")))
        return {};
    const QString svg = QStringLiteral(":/") + path.chopped(4) + QStringLiteral(".svg");
    if (!QFile::exists(svg))
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    QImage img(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    renderer.render(&p);
    return img;
}

} // namespace

QImage KitPictures::asset(const QString& path)
{
    if (path.isEmpty())
        return {};
    static const bool drawingsReady = [] {
        initKitDrawings();
        return true;
    }();
    Q_UNUSED(drawingsReady);
    QImage img(QStringLiteral(":/") + path);
    if (img.isNull())
        img = kitDrawing(path);
    if (img.isNull()) {
        // Only relative paths inside the program's folder: an asset name
        // never climbs out of it, nor names a file elsewhere.
        if (QDir::isRelativePath(path) && !path.contains(QLatin1String(".."))) {
            const QString local = QDir(QCoreApplication::applicationDirPath()).filePath(path);
            if (QFile::exists(local))
                img.load(local);
        }
    }
    return img;
}

QRectF KitPictures::fitRect(QSizeF picture, const QRectF& box, BoxFit fit)
{
    if (picture.isEmpty() || box.isEmpty())
        return box;
    QSizeF size = picture;
    switch (fit) {
    case BoxFit::fill: size = box.size(); break;
    case BoxFit::contain: size = picture.scaled(box.size(), Qt::KeepAspectRatio); break;
    case BoxFit::cover: size = picture.scaled(box.size(), Qt::KeepAspectRatioByExpanding); break;
    case BoxFit::fitWidth: size = QSizeF(box.width(), picture.height() * box.width() / picture.width()); break;
    case BoxFit::fitHeight: size = QSizeF(picture.width() * box.height() / picture.height(), box.height()); break;
    case BoxFit::none: break;
    case BoxFit::scaleDown:
        if (picture.width() > box.width() || picture.height() > box.height())
            size = picture.scaled(box.size(), Qt::KeepAspectRatio);
        break;
    }
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
}

ZeltoImage::ZeltoImage(const QVariant& picUrl, std::optional<double> width, std::optional<double> height, BoxFit fit,
                       QWidget* parent)
    : QWidget(parent), isText_(picUrl.metaType().id() == QMetaType::QString), width_(width), height_(height), fit_(fit)
{
    // Any value other than a text counts as an empty application picture.
    address_ = isText_ ? picUrl.toString() : QString();
    if (width_)
        setFixedWidth(int(std::lround(*width_)));
    if (height_)
        setFixedHeight(int(std::lround(*height_)));
    startLoad();
}

void ZeltoImage::setState(State state)
{
    state_ = state;
    followTaps();
    updateGeometry();
    update();
    emit stateChanged(state);
}

void ZeltoImage::followTaps()
{
    // A loaded picture takes no pointer input: taps belong to the row or
    // button around it. So does every state's, where the holder takes them all.
    setAttribute(Qt::WA_TransparentForMouseEvents, tapsGoToHolder_ || state_ == State::loaded);
}

void ZeltoImage::setTapsGoToHolder(bool on)
{
    tapsGoToHolder_ = on;
    followTaps();
}

void ZeltoImage::reload()
{
    if (state_ == State::loading)
        return;
    startLoad();
}

void ZeltoImage::startLoad()
{
    const int generation = ++generation_;
    setState(State::loading);
    if (!KitPictures::isNetwork(address_)) {
        QImage img = KitPictures::asset(address_);
        // Asset pictures fail or load on the next turn of the loop, as a network one would.
        QTimer::singleShot(0, this, [this, img, generation] {
            if (generation != generation_)
                return;
            picture_ = img;
            setState(img.isNull() ? State::failed : State::loaded);
        });
        return;
    }
    QPointer<ZeltoImage> self(this);
    NetworkImageLoader::instance().load(QUrl(address_), this).then([self, generation](const std::optional<QImage>& img) {
        // The control may have gone, or a newer load may have started.
        if (!self || generation != self->generation_)
            return;
        self->picture_ = img.value_or(QImage());
        self->setState(img ? State::loaded : State::failed);
    });
}

bool ZeltoImage::showsErrorPicture() const { return state_ == State::failed && !address_.isEmpty(); }

QImage ZeltoImage::shownPicture() const
{
    switch (state_) {
    case State::loaded: return picture_;
    case State::loading: return KitPictures::placeholder();
    case State::failed: return showsErrorPicture() ? KitPictures::loadError() : KitPictures::placeholder();
    }
    return {};
}

QSize ZeltoImage::sizeHint() const
{
    const QImage shown = shownPicture();
    QSizeF s = shown.size();
    if (state_ == State::loaded || showsErrorPicture()) {
        if (width_ && !height_ && s.width() > 0)
            s = QSizeF(*width_, s.height() * *width_ / s.width());
    }
    return QSize(width_ ? int(std::lround(*width_)) : int(s.width()), height_ ? int(std::lround(*height_)) : int(s.height()));
}

void ZeltoImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    const QImage shown = shownPicture();
    if (shown.isNull())
        return;
    QRectF target;
    if (state_ == State::loaded)
        target = KitPictures::fitRect(shown.size(), rect(), fit_);
    else if (showsErrorPicture())
        target = KitPictures::fitRect(shown.size(), rect(), BoxFit::fitWidth); // the error picture spans the width
    else
        target = KitPictures::fitRect(shown.size(), rect(), BoxFit::none);     // the placeholder at its own size
    p.drawImage(target, shown);
}

void ZeltoImage::mousePressEvent(QMouseEvent* event)
{
    if (state_ == State::failed && !tapsGoToHolder_ && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZeltoImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (state_ == State::failed && !tapsGoToHolder_ && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint())) {
        event->accept();
        reload();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace kit
