/*
 * Exercises picture loading, the full-screen viewer and saving against a small local HTTP server.
 * A test scripts the server's answers by path, builds a control on one of its addresses, then runs
 * the event loop until the control reaches the expected state. Request counts show how often the
 * loader tried. Zoom tests send wheel and gesture events straight to the picture and read its
 * scale between steps. The fixture clears the loader's memory before a test, because the loader is
 * one shared instance.
 */
#include "kit/images/NetworkImageLoader.h"
#include "kit/images/ZeltoImage.h"
#include "kit/images/ZeltoLargeImage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include "KitMessageCatcher.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <memory>

using namespace kit;

namespace {

// Encodes a plain one-colour picture in memory. The default 40 × 20 is relied on by the network
// test, which expects exactly that size back.
QByteArray pngBytes(QColor color = Qt::red, QSize size = {40, 20})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// A tiny HTTP server on the loopback interface: fixed answers per path and a
// count of the requests each path received.
class PictureServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray type = "image/png";
        QByteArray body;
    };
    // Looked up anew for a request, so a test can change an answer between two tries. Paths with
    // no entry get a 404, and those requests are counted in hits as well.
    QMap<QString, Answer> answers;
    QMap<QString, int> hits;

    PictureServer()
    {
        // Port 0 lets the system pick a free port, which is why url() has to ask the server for
        // the number.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Several connections may be waiting when the signal is handled, so the queue is
            // emptied.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    void closeServer() { server_.close(); }

private:
    void serve(QTcpSocket* s)
    {
        // A request can arrive in pieces. The bytes are gathered per socket until the blank line
        // that ends the headers, and nothing is answered before that.
        buffer_[s] += s->readAll();
        if (!buffer_[s].contains("\r\n\r\n"))
            return;
        // The request line "GET /ok.png HTTP/1.1" splits into three parts, and the second is the
        // path. A line without a second part counts as an empty path.
        const QList<QByteArray> first = buffer_[s].left(buffer_[s].indexOf("\r\n")).split(' ');
        // The entry is dropped before answering, so that a later socket at the same memory address
        // does not begin with old bytes.
        buffer_.remove(s);
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        hits[path] += 1;
        Answer a = answers.value(path, Answer{404, "text/plain", "not found"});
        // The no-store header keeps HTTP caches from holding the answer, which would otherwise
        // hide repeated requests from the hit counts. The length is that of the body alone.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.type +
                          "\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        s->write(head + a.body);
        // Closing this way still sends the bytes waiting to be written. One connection serves one
        // request, as the Connection header announces.
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffer_;
};

// Runs the event loop while waiting, which the server needs too because it lives in the same
// thread. Returns false if the state is not reached in time, so callers wrap it in an assertion.
bool waitForState(ZeltoImage& image, ZeltoImage::State state, int ms = 5000)
{
    return QTest::qWaitFor([&] { return image.state() == state; }, ms);
}

struct ImageTest : ::testing::Test {
    testsupport::TempDataHome home;
    // Without this, a picture kept from an earlier test could be shown without any request
    // reaching the server.
    void SetUp() override { NetworkImageLoader::instance().clearMemory(); }
};

} // namespace

TEST_F(ImageTest, EmptyOrNonTextAddressShowsThePlaceholderNeverTheErrorPicture)
{
    // An empty text, a variant with no value and a number: three ways for an address to be
    // unusable.
    const QVariant addresses[] = {QVariant(QString()), QVariant(), QVariant(42)};
    for (const auto& address : addresses) {
        ZeltoImage image(address, 100, 80);
        // The control starts as loading even with an unusable address. The failure shows up later,
        // once the event loop has run, and the picture shown stays the placeholder throughout.
        EXPECT_EQ(image.state(), ZeltoImage::State::loading);
        EXPECT_EQ(image.shownPicture(), KitPictures::placeholder());
        ASSERT_TRUE(waitForState(image, ZeltoImage::State::failed));
        EXPECT_FALSE(image.showsErrorPicture());
        EXPECT_EQ(image.shownPicture(), KitPictures::placeholder());
    }
}

TEST_F(ImageTest, TheKitDrawsItsOwnPicturesAndNamesNoFileElsewhere)
{
    struct Case {
        const char* path;
        QSize size; // 0 × 0: no picture
    };
    const Case cases[] = {
        {"assets/images/nodata.png", {240, 180}},
        {"assets/images/quanyika.png", {320, 320}},
        {"assets/images/chuzhika.png", {320, 320}},
        {"assets/images/daijinquan.png", {320, 320}},
        {"assets/images/dikouquan.png", {320, 320}},
        {"assets/images/lipingquan.png", {320, 320}},
        {"assets/images/lipinquan.png", {320, 320}}, // the gift-coupon list's spelling
        {"assets/images/none-such.png", {0, 0}},
    };
    for (const Case& c : cases) {
        const QImage img = KitPictures::asset(QString::fromLatin1(c.path));
        EXPECT_EQ(img.size(), c.size) << c.path;
        if (!img.isNull()) {
            // Drawn, not blank: the middle of the picture is not transparent.
            EXPECT_GT(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 0) << c.path;
        }
    }
    // A picture file elsewhere is no asset, even named by its full path.
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere.png");
    // The file is a real, readable picture, so a null result below can come only from the path
    // being refused.
    ASSERT_TRUE(QImage::fromData(pngBytes()).save(elsewhere));
    EXPECT_TRUE(KitPictures::asset(elsewhere).isNull());
    // Nor is one right outside the program's folder, reached by climbing out.
    const QString outside = QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(QStringLiteral("../kit-image-test-%1.png").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QImage::fromData(pngBytes()).save(outside));
    // A shared pointer runs its deleter even when it holds null, so the file is removed at the end
    // of the test, also when an assertion leaves early.
    const std::shared_ptr<void> removeOutside(nullptr, [&outside](void*) { QFile::remove(outside); });
    // Proves that the file can be read from here. Otherwise the null results below would say
    // nothing about climbing out.
    ASSERT_FALSE(QImage(outside).isNull());
    // Both spellings lead to the same file: one climbs at once, the other first enters the assets
    // folder and leaves it again.
    const QString climbing = QStringLiteral("../") + QFileInfo(outside).fileName();
    for (const QString& path : {climbing, QStringLiteral("assets/../") + climbing})
        EXPECT_TRUE(KitPictures::asset(path).isNull()) << path.toStdString();

    ZeltoImage noData(QStringLiteral("assets/images/nodata.png"));
    ASSERT_TRUE(waitForState(noData, ZeltoImage::State::loaded));
    // With no width or height given, the control asks for the picture's own size.
    EXPECT_EQ(noData.sizeHint(), QSize(240, 180));
}

TEST_F(ImageTest, NetworkPictureLoadsAndLetsTapsThroughToItsRow)
{
    PictureServer server;
    server.answers["/goods.png"] = {200, "image/png", pngBytes()};
    QWidget row;
    int rowTaps = 0;
    struct TapRow : QWidget {
        int* taps;
        explicit TapRow(int* t) : taps(t) {}
        void mouseReleaseEvent(QMouseEvent*) override { ++*taps; }
    };
    TapRow tapRow(&rowTaps);
    tapRow.resize(200, 100);
    auto* image = new ZeltoImage(server.url("/goods.png"), 100, 80, BoxFit::cover, &tapRow);
    tapRow.show();
    ASSERT_TRUE(waitForState(*image, ZeltoImage::State::loaded));
    // The picture keeps its own 40 × 20 here, although the control was given 100 × 80. Fitting it
    // to the box is a separate step.
    EXPECT_EQ(image->shownPicture().size(), QSize(40, 20));
    QTest::mouseClick(&tapRow, Qt::LeftButton, {}, image->geometry().center());
    EXPECT_EQ(rowTaps, 1);
}

TEST_F(ImageTest, UnreachablePictureRetriesThreeTimesThenShowsErrorAndReloadsOnTap)
{
    // No answer is scripted for the path, so the tries end in a 404 until the test adds one.
    PictureServer server;
    QWidget host;
    host.resize(300, 300);
    auto* image = new ZeltoImage(server.url("/gone.png"), 120, {}, BoxFit::cover, &host);
    host.show();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitForState(*image, ZeltoImage::State::failed));
    EXPECT_EQ(server.hits["/gone.png"], 4) << "one try and three retries";
    // Three pauses of 100 ms lie between the four tries, so less than 300 ms would mean that a
    // pause was skipped.
    EXPECT_GE(clock.elapsed(), 300) << "retries 100 ms apart";
    EXPECT_TRUE(image->showsErrorPicture());
    EXPECT_EQ(image->sizeHint().width(), 120);

    server.answers["/gone.png"] = {200, "image/png", pngBytes(Qt::blue)};
    QTest::mouseClick(image, Qt::LeftButton);
    // Read with no wait after the click, so the tap itself must start the reload. The address is
    // the same as before, and only the server's answer has changed.
    EXPECT_EQ(image->state(), ZeltoImage::State::loading);
    ASSERT_TRUE(waitForState(*image, ZeltoImage::State::loaded));
}

TEST_F(ImageTest, PictureArrivingAfterTheControlClosedIsDropped)
{
    // The request is under way when the control closes. A picture that then
    // arrives goes to nobody; a failure is not tried again for nobody.
    struct Case {
        const char* path;
        bool served;
    };
    for (const Case c : {Case{"/late.png", true}, Case{"/late-missing.png", false}}) {
        const kittest::KitMessageCatcher messages;
        PictureServer server;
        if (c.served)
            server.answers[c.path] = {200, "image/png", pngBytes()};
        auto* image = new ZeltoImage(server.url(c.path), 50, 50);
        // Waits until the server has seen the request, so the control is deleted after loading has
        // really begun and not before anything was sent.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.hits[c.path] == 1; }, 3000)) << c.path;
        delete image;
        // A fixed wait past the three retries, 100 ms apart, a live control would get.
        QTest::qWait(600);
        // For the missing picture a control still alive would have brought the count to 4. One hit
        // means the retries ended with the control.
        EXPECT_EQ(server.hits[c.path], 1) << c.path;
        EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join('\n').toStdString();
    }
}

TEST_F(ImageTest, FitRectTable)
{
    // A 40 × 20 picture in a 100 × 100 box. To contain it, the scale is 100 / 40 = 2.5, giving 100
    // × 50 with 25 above and below. To cover the box it is 100 / 20 = 5, giving 200 × 100 with 50
    // cut off on either side. Unscaled, it is centred at (100 - 40) / 2 = 30 and (100 - 20) / 2 =
    // 40.
    struct Case {
        BoxFit fit;
        QRectF want;
    } cases[] = {
        {BoxFit::fill, {0, 0, 100, 100}},
        {BoxFit::contain, {0, 25, 100, 50}},
        {BoxFit::cover, {-50, 0, 200, 100}},
        {BoxFit::none, {30, 40, 40, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KitPictures::fitRect({40, 20}, QRectF(0, 0, 100, 100), c.fit), c.want);
}

TEST_F(ImageTest, ViewerCounterPagesAndDownloadButtonFollowThePicture)
{
    // One item of each kind, in page order: bytes, a web address, an asset path, a local file and
    // an empty item. The web address is the one that offers a download.
    const QList<LargeImageItem> items = {
        LargeImageItem::encoded(pngBytes()), LargeImageItem::address("http://127.0.0.1:9/a.png"),
        LargeImageItem::address("assets/images/x.png"), LargeImageItem::file("/nonexistent.png"), LargeImageItem{}};
    ZeltoLargeImage viewer(QString(), items);
    viewer.resize(800, 600);
    // The counter starts at 1 while setPage() counts from 0, so page 1 reads "2/5".
    EXPECT_EQ(viewer.counterText(), "1/5");
    EXPECT_FALSE(viewer.downloadVisible()) << "bytes";
    viewer.setPage(1);
    EXPECT_EQ(viewer.counterText(), "2/5");
    EXPECT_TRUE(viewer.downloadVisible());
    EXPECT_FALSE(viewer.downloadButton()->isHidden());
    for (int i : {2, 3, 4}) {
        viewer.setPage(i);
        EXPECT_FALSE(viewer.downloadVisible()) << i;
    }
    EXPECT_TRUE(viewer.page(4)->isAbsent());

    ZeltoLargeImage single(QString(), {LargeImageItem::encoded(pngBytes())});
    // Page 1 does not exist in a viewer with one picture, and the counter must stay at "1/1".
    single.setPage(1);
    EXPECT_EQ(single.counterText(), "1/1");
}

TEST_F(ImageTest, DoubleTapZoomsAndBlocksTheCloseUntilHalfASecondAfterItSettles)
{
    MainWindow window;
    auto* nav = window.navigator();
    // A page is put below the viewer first, so that closing the viewer leaves something on the
    // navigator.
    nav->push(new QLabel("home"));
    auto* viewer = new ZeltoLargeImage(QString(), {LargeImageItem::encoded(pngBytes())});
    // The returned route becomes ready when the viewer is closed, which is how the end of this
    // test tells a real close from an ignored one.
    auto route = nav->push(viewer);
    window.show();
    ZoomablePicture* picture = viewer->page(0);
    ASSERT_EQ(picture->state(), ZoomablePicture::State::loaded);

    viewer->doubleTap(QPointF(100, 100));
    (void)QTest::qWaitFor([&] { return picture->scale() == 4.0; }, 2000);
    // The result of the wait above is dropped on purpose: if the zoom never arrives, this
    // comparison fails and shows the scale reached.
    EXPECT_DOUBLE_EQ(picture->scale(), 4.0);
    viewer->requestClose();
    EXPECT_TRUE(nav->contains(viewer)) << "a tap right after the zoom does not close";

    // The same gesture goes back to 1 when the picture is already zoomed in.
    viewer->doubleTap(QPointF(100, 100));
    (void)QTest::qWaitFor([&] { return picture->scale() == 1.0; }, 2000);
    EXPECT_DOUBLE_EQ(picture->scale(), 1.0);
    // A fixed wait: the check is what a tap does inside the 500 ms after the
    // zoom ended.
    QTest::qWait(300);
    viewer->requestClose();
    EXPECT_TRUE(nav->contains(viewer)) << "still within 500 ms of the end";

    (void)QTest::qWaitFor([&] { return viewer->closeAllowed(); }, 2000);
    viewer->requestClose();
    EXPECT_TRUE(route.isReady());
    EXPECT_FALSE(nav->contains(viewer));
}

namespace {

// Wheel notches (120 each, negative zooms out) over the middle of a picture.
void turnWheel(ZoomablePicture& picture, int notches)
{
    const QPointF at = QRectF(picture.rect()).center();
    QWheelEvent e(at, picture.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // sendEvent() returns after the handler has run, so the caller can read the new scale at once.
    // The pixel delta is left empty, so the angle delta alone carries the turn.
    QApplication::sendEvent(&picture, &e);
}

// A touchpad's pinch gesture: its begin, zoom steps of `value` each and its end.
void touchpadPinch(ZoomablePicture& picture, Qt::NativeGestureType type, double value = 0)
{
    const QPointF at = QRectF(picture.rect()).center();
    // The 2 is the number of fingers. The value matters for zoom steps and stays 0 for begin and
    // end.
    QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, picture.mapToGlobal(at), value,
                          QPointF());
    QApplication::sendEvent(&picture, &e);
}

} // namespace

TEST_F(ImageTest, WheelAndTouchpadPinchZoomWithTheStretchAndSpringBack)
{
    // Each case zooms step by step from 1; while it acts the scale may pass
    // the bounds 1 and 4 only as far as 0.7 and 4.5, and once it lets go the
    // scale springs back within them.
    struct Case {
        const char* name;
        std::vector<std::function<void(ZoomablePicture&)>> steps; // the last one lets go
        // The extremes are taken before the last step, while the gesture still holds the picture.
        // The settled scale is read after the spring has ended.
        double highest;
        double lowest;
        double settled;
    };
    const auto wheel = [](int notches) { return [notches](ZoomablePicture& p) { turnWheel(p, notches); }; };
    const auto pinch = [](double value) {
        return [value](ZoomablePicture& p) { touchpadPinch(p, Qt::ZoomNativeGesture, value); };
    };
    const auto begin = [](ZoomablePicture& p) { touchpadPinch(p, Qt::BeginNativeGesture); };
    const auto end = [](ZoomablePicture& p) { touchpadPinch(p, Qt::EndNativeGesture); };
    // A wheel sends no event when the hand leaves it, so a pause longer than wheelRestMs stands
    // for letting go. The extra 50 ms is a margin for the timer.
    const auto rest = [](ZoomablePicture&) { QTest::qWait(ZoomablePicture::wheelRestMs + 50); };
    const double inTwo = std::pow(1.2, 2);
    // A notch multiplies the scale by 1.2, so two give 1.44, and fifteen would give about 15.4 but
    // stop at 4.5. Six notches out would give about 0.33 and stop at 0.7. A pinch step multiplies
    // by 1 + value: three steps of 1.0 would reach 8 and stop at 4.5, and two of -0.2 would reach
    // 0.64 and stop at 0.7.
    const std::vector<Case> cases = {
        {"two notches in stay inside", {wheel(1), wheel(1), rest}, inTwo, 1.0, inTwo},
        {"many notches in stretch to 4.5, settle at 4", {wheel(5), wheel(5), wheel(5), rest}, 4.5, 1.0, 4.0},
        {"notches out stretch to 0.7, settle at 1", {wheel(-3), wheel(-3), rest}, 1.0, 0.7, 1.0},
        {"pinch open past the top", {begin, pinch(1.0), pinch(1.0), pinch(1.0), end}, 4.5, 1.0, 4.0},
        {"pinch closed past the bottom", {begin, pinch(-0.2), pinch(-0.2), end}, 1.0, 0.7, 1.0},
        {"pinch within the bounds", {begin, pinch(0.5), end}, 1.5, 1.0, 1.5},
    };
    for (const Case& c : cases) {
        ZoomablePicture picture(LargeImageItem::encoded(pngBytes()));
        picture.resize(400, 300);
        ASSERT_EQ(picture.state(), ZoomablePicture::State::loaded) << c.name;
        double highest = picture.scale(), lowest = picture.scale();
        // The last step is left out here because it lets go, and the spring back would blur the
        // extremes.
        for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) {
            c.steps[i](picture);
            highest = std::max(highest, picture.scale());
            lowest = std::min(lowest, picture.scale());
        }
        EXPECT_NEAR(highest, c.highest, 1e-9) << c.name;
        EXPECT_NEAR(lowest, c.lowest, 1e-9) << c.name;
        c.steps.back()(picture);
        (void)QTest::qWaitFor([&] { return !picture.springing(); }, 2000);
        EXPECT_NEAR(picture.scale(), c.settled, 1e-9) << c.name;
    }
}

TEST_F(ImageTest, DoubleTapRightAfterAWheelZoomOutStartsFromTheBounds)
{
    ZeltoLargeImage viewer(QString(), {LargeImageItem::encoded(pngBytes())});
    viewer.resize(800, 600);
    ZoomablePicture* picture = viewer.page(0);
    ASSERT_EQ(picture->state(), ZoomablePicture::State::loaded);
    // Five notches out would give about 0.4, so the scale rests at the lower stretch limit.
    turnWheel(*picture, -5);
    ASSERT_NEAR(picture->scale(), ZoomablePicture::minStretch, 1e-9);
    // Before the spring back: the double tap counts the scale as 1, so it zooms in.
    viewer.doubleTap(QPointF(100, 100));
    (void)QTest::qWaitFor([&] { return picture->scale() == 4.0; }, 2000);
    EXPECT_DOUBLE_EQ(picture->scale(), 4.0);
    // Waits past the moment when the wheel's delayed let-go would have acted, so a timer still
    // pending would show up as a changed scale.
    QTest::qWait(ZoomablePicture::wheelRestMs + 50);
    EXPECT_DOUBLE_EQ(picture->scale(), 4.0) << "the wheel's pending let-go no longer acts";
}

TEST_F(ImageTest, SaveStoresOnlyARealPictureAndReportsSuccessOnlyThen)
{
    PictureServer server;
    server.answers["/ok.png"] = {200, "image/png", pngBytes()};
    // The status is 200 but the body is a web page. Saving has to look at the content, as the
    // status alone would let it through.
    server.answers["/page.png"] = {200, "text/html", "<html>login</html>"};
    int saved = 0;
    bool saverAnswer = true;
    // The saver is set for the class, so it serves the viewers of every case below. It holds
    // references to this test's local variables.
    ZeltoLargeImage::setGallerySaver([&](const QByteArray& bytes, int quality) {
        EXPECT_EQ(quality, 80);
        EXPECT_FALSE(QImage::fromData(bytes).isNull());
        ++saved;
        return saverAnswer;
    });
    struct Case {
        const char* name;
        QString path;
        bool saverOk;
        bool want;
        // Counts calls of the saver, not successes. In the last case it is called once and
        // refuses, so the count is 1 while the result is false.
        int wantSaved;
    } cases[] = {
        {"picture", "/ok.png", true, true, 1},
        {"http error", "/missing.png", true, false, 0},
        {"not a picture", "/page.png", true, false, 0},
        {"saver fails", "/ok.png", false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saved = 0;
        saverAnswer = c.saverOk;
        ZeltoLargeImage viewer(QString(), {LargeImageItem::address(server.url(c.path))});
        EXPECT_EQ(testsupport::waitFor(viewer.saveCurrent()), c.want);
        EXPECT_EQ(saved, c.wantSaved);
    }
    // Takes the saver out before the local variables it refers to go away.
    ZeltoLargeImage::setGallerySaver({});
    QTest::qWait(150); // let the closed viewers' picture requests end
}
