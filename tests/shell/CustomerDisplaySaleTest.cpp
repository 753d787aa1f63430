// The customer display as the shopper sees it: the till's normal sale screen
// and its points exchange page drive a real display process (the till
// program started as the display window) over its private socket, and the
// test reads back what the window shows, with a picture of it for the
// artefacts.
#include "LoginSimFixture.h"
#include "ProbedDisplay.h"
#include "TestSupport.h"

#include "devices/display/DisplayProcess.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "member/CreditsExchangePage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using core::Json;
using devices::display::SecondaryScreenPlugin;
using devices::display::SecondaryWindows;

namespace {

const QString kShownSprite = QStringLiteral("6900000000028"); // 雪碧 500ml
const QString kShownShirt = QStringLiteral("6900000000059");  // 纯棉T恤

// Each expected text must equal a whole entry of the reply; order and repeats do not matter. It
// stops at the first text not found and writes missing just then, so after a success missing still
// holds whatever an earlier call left there. A reply without texts counts as an empty list.
bool textsHold(const Json& reply, const QStringList& expected, QString* missing)
{
    const Json texts = reply.value("texts", Json::array());
    for (const QString& e : expected) {
        if (std::find(texts.begin(), texts.end(), Json(e.toStdString())) == texts.end()) {
            *missing = e + QStringLiteral(" not in ") + QString::fromStdString(texts.dump());
            return false;
        }
    }
    return true;
}

// An advertising picture of the store, drawn here in the shape of the
// display's picture panel.
QImage advertisingPicture()
{
    // A new QImage has undefined pixels; the gradient fills the whole rectangle before anything
    // else is drawn.
    QImage img(1280, 1080, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 1080);
    sky.setColorAt(0, QColor("#FF8A3D"));
    sky.setColorAt(1, QColor("#FF4E50"));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(1040, 200), 300, 300);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(120);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 360, 1280, 160), Qt::AlignCenter, QStringLiteral("新鲜到店"));
    f.setPixelSize(64);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 560, 1280, 100), Qt::AlignCenter, QStringLiteral("会员积分 兑换好礼"));
    return img;
}

// Logs in at the simulator, opens the till's main window and starts the display as a process of
// its own. SetUp does not wait for that process, so a test calls waitForDisplay before it reads
// anything back through probe or displayShows.
class CustomerDisplaySaleTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        logintest::SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(Json{{"recordsheetSaleBillcreate", true}})));
        // The hotkey manager and the global navigator are shared by the whole process, so both are
        // set up afresh here and cleared again in TearDown.
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        startDisplay();
    }
    void TearDown() override
    {
        // The window goes first, so that it does not outlive the display and the database
        // connection that are shut down below.
        window.reset();
        display.uninstall();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        logintest::SimTest::TearDown();
    }

    // The display the program runs: this till started as window 1, with its
    // own data folder holding the store's advertising picture.
    void startDisplay()
    {
        const QString media = display.homePath(QStringLiteral("till/secondaryScreen/300001/image"));
        ASSERT_TRUE(QDir().mkpath(media));
        const QString ad = QDir(media).filePath(QStringLiteral("store-ad.png"));
        ASSERT_TRUE(advertisingPicture().save(ad));
        settings::SettingDto setting = settings::SpTool::getSetting();
        // The stored setting is read, changed in this one field and saved back, which keeps its
        // other values. Both the picture and the setting are in place before the process starts.
        setting.secondaryScreenPictureUrls = {ad};
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));

        // A fatal failure inside install only returns from install; the wrapper makes this
        // function stop as well.
        ASSERT_NO_FATAL_FAILURE(display.install(/*offscreen=*/true));
    }

    // Waits until the display listens, then shows it as the home screen does
    // with the display switched on.
    void waitForDisplay()
    {
        // Starting a whole program takes far longer than a step on a screen, hence the 30 seconds.
        // The show request follows the connection because it has to reach a listening process.
        ASSERT_TRUE(logintest::waitUntil([&] { return display->connected(); }, 30000)) << "the display did not start";
        SecondaryWindows::showSecondaryWindow();
    }

    Json probe(bool screenshot = false) { return display.probe(screenshot); }

    // Asks the display again and again until it shows what `holds` wants.
    bool displayShows(const std::function<bool(const Json&)>& holds, Json* last, int ms = 20000)
    {
        // The loop asks at least once, even with no time left. The limit is looked at between
        // probes, so a slow probe can run past it; with 20000 ms and pauses of 50 ms there are at
        // most about 400 probes. last keeps the final reply in either case, for the caller's
        // checks and failure messages.
        QDeadlineTimer deadline(ms);
        do {
            *last = probe();
            if (holds(*last))
                return true;
            // qWait runs the event loop, so the till can go on working between two probes.
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return false;
    }

    void saveScreenshot(const QString& name)
    {
        // The picture travels as base64 PNG inside the JSON reply. If the field is absent, the
        // bytes are empty and loading fails at the assertion below.
        const Json reply = probe(true);
        const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(reply.value("screenshot", std::string())));
        QImage shot;
        ASSERT_TRUE(shot.loadFromData(png, "PNG")) << "no screenshot from the display";
        EXPECT_EQ(shot.size(), QSize(1280, 720));
        EXPECT_TRUE(shot.save(QDir(testsupport::artefactDir()).filePath(name)));
    }

    void showPage(QWidget* page)
    {
        // The result of the push gets an empty handler instead of being waited for, so the test
        // goes on while the page is open.
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Keyboard focus needs an active window; the sale test waits for QApplication::focusWidget
        // to be the scan field.
        window->activateWindow();
        QApplication::processEvents();
    }

    testsupport::ProbedDisplay display;
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(CustomerDisplaySaleTest, TheDisplayFollowsTheSaleOnTheScreen)
{
    auto* page = new sale::BillEditSaleNormalPage;
    showPage(page);
    // The screen's new bill starts the display, empty.
    waitForDisplay();
    Json shown;
    QString missing;
    // The empty bill is the starting point: once it shows, the goods found later must have come
    // from the scans.
    ASSERT_TRUE(displayShows([&](const Json& r) { return textsHold(r, {QStringLiteral("合计数量："), QStringLiteral("0.00")}, &missing); },
                             &shown))
        << missing.toStdString();

    // A reference to the live bill, so quantity and the expected texts below see every line the
    // scans add.
    auto& lines = page->business().goodsBillDto.outDetail;
    // Units are summed rather than lines counted, because a repeated barcode may raise the
    // quantity of an existing line and leave the line count unchanged.
    const auto quantity = [&] {
        core::Decimal q;
        for (const auto& l : lines)
            q += l.unitQty;
        return q;
    };
    for (const QString& code : {kShownSprite, kShownShirt, kShownSprite}) {
        // The next code waits until the scan field has the focus again, and the loop then waits
        // for the quantity to change, so two scans do not overlap.
        ASSERT_TRUE(logintest::waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        const core::Decimal before = quantity();
        QTest::keyClicks(page->scanField(), code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(logintest::waitUntil([&] { return quantity() != before; })) << code.toStdString();
    }

    // What the bill on the screen holds is what the shopper reads.
    QStringList expected;
    // Each row gives two separate texts, its number with the name, such as 1.name, and its total
    // with the currency sign.
    for (const auto& row : SecondaryScreenPlugin::goodsDetailListToGoodsItemList(lines))
        expected << QString::number(row.index) + QLatin1Char('.') + row.name << QStringLiteral("￥") + row.total;
    expected << QStringLiteral("合计金额：") << QStringLiteral("￥") + page->business().goodsBillDto.currencyBillTotal;
    // Two rows of two texts plus the two texts of the bill total make 6. That holds if the second
    // bottle joins the first one's row; a row of its own gives 8. A single row would give 4 and
    // fail.
    ASSERT_GE(expected.size(), 6);
    ASSERT_TRUE(displayShows([&](const Json& r) { return textsHold(r, expected, &missing); }, &shown))
        << missing.toStdString();
    // A window can hold the right texts while hidden, so visibility is checked separately, on the
    // reply that matched.
    EXPECT_TRUE(shown.value("visible", false));
    saveScreenshot(QStringLiteral("customer-display-sale.png"));
}

TEST_F(CustomerDisplaySaleTest, ThePointsExchangeListCoversTheDisplayWhileItsPageIsOpen)
{
    // The home screen starts the display with the advertising.
    SecondaryScreenPlugin::showSecondaryScreenImage(true);
    waitForDisplay();
    // A plain widget takes the place of the home screen, so that the exchange page has a page
    // beneath it to return to.
    auto* home = new QWidget;
    showPage(home);

    const auto vip = member::VipWithLevelAssertsRightsCardDTO::fromJson(
        Json{{"vip", {{"id", "950001"}, {"name", "王芳"}, {"validDate", "2099-12-31 23:59:59"}}},
             {"ssVipAsserts", {{"availableScore", 1200}}}});
    // The task is held, not waited for, because the test has to act while the page is open. A
    // depth of 2, the home widget and the exchange page, shows that it has arrived.
    QCoro::Task<void> opened = member::CreditsExchangePage::open(home, vip);
    ASSERT_TRUE(logintest::waitUntil([&] { return window->navigator()->depth() == 2; }));

    Json shown;
    QString missing;
    const QStringList items = {QStringLiteral("雪碧 500ml（瓶）"), QStringLiteral("30积分"), QStringLiteral("已兑换2次"),
                               QStringLiteral("储值100元"),       QStringLiteral("满100减10元券"), QStringLiteral("畅饮套餐")};
    ASSERT_TRUE(displayShows(
        [&](const Json& r) {
            // The count matters because all_of is true for an empty list. Pictures can load later
            // than the texts, so both belong to the polled condition, and the screenshot is taken
            // once they are all there.
            const Json pictures = r.value("pictures", Json::array());
            return textsHold(r, items, &missing) && pictures.size() == 7
                && std::all_of(pictures.begin(), pictures.end(), [](const Json& p) { return p == "loaded"; });
        },
        &shown))
        << missing.toStdString() << " " << shown.value("pictures", Json()).dump();
    saveScreenshot(QStringLiteral("customer-display-points-exchange.png"));

    // Closed, the page takes its list off: the sale view is back.
    window->navigator()->pop();
    // Both halves are needed: the sale view's label is back and the first item is gone. The second
    // textsHold fills missing precisely when the condition succeeds, so the failure message prints
    // the whole reply instead.
    ASSERT_TRUE(displayShows(
        [&](const Json& r) {
            return textsHold(r, {QStringLiteral("合计数量：")}, &missing) && !textsHold(r, {items[0]}, &missing);
        },
        &shown))
        << shown.dump();
}
