// A long member list the cashier leaves - the picker closed by its icon or by
// the back key, or the read left at its spinner halfway - gives the memory its
// members took back: search after search, the till comes back within a
// margin of where it was.
//
// What is measured depends on the allocator the build has. With glibc's (the
// release build) it is the till's resident memory: glibc keeps what a worker
// freed unless it is asked to return it, so without that the till's idle
// memory climbs by tens of megabytes with every long list. Under
// AddressSanitizer (the test build CI runs), whose allocator is its own and
// returns nothing the same way, it is the heap the program holds, as that
// allocator counts it: the members are freed, wherever the list was left,
// and nothing keeps them.
//
// The simulator runs as a program of its own, as beside the running till, so
// the figures are the till's alone.
#include "BoundedWait.h"
#include "SimFixture.h"
#include "backend/HttpClientManager.h"
#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/lists/LazyRowList.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/VipModel.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TILL_SANITIZER_FIGURES 1
#define TILL_GLIBC_FIGURES 0
// AddressSanitizer's own count of the bytes the program has allocated and
// not freed (what waits in its quarantine is freed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#define TILL_SANITIZER_FIGURES 0
#define TILL_GLIBC_FIGURES 1
#include <malloc.h>
#else
#define TILL_SANITIZER_FIGURES 0
#define TILL_GLIBC_FIGURES 0
#endif

namespace {

#if TILL_SANITIZER_FIGURES
// The heap is counted exactly, so half the list tells as much, at half the
// time the sanitized reading takes: some 40 MB of records against a margin
// that what one search leaves in the network layer's and the widgets'
// caches stays well under.
constexpr int kListMembers = 6000;
constexpr long long kListMarginKb = 8 * 1024;

long long memoryKb() { return static_cast<long long>(__sanitizer_get_current_allocated_bytes() / 1024); }
#elif TILL_GLIBC_FIGURES
constexpr int kListMembers = 12000; // about 29 MB of answer, some 80 MB of records
constexpr long long kListMarginKb = 20 * 1024;

// The process's resident memory (kB), as the kernel counts it.
long long memoryKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
#else
constexpr int kListMembers = 0; // skipped
#endif

#if TILL_SANITIZER_FIGURES || TILL_GLIBC_FIGURES
// Holds the member record worker, once it is through what was queued
// before, until released.
struct ReadingHold {
    QSemaphore released;
    bool holding = true;
    ReadingHold()
    {
        member::memberRecordPool().start([this] { released.acquire(); });
    }
    void release()
    {
        if (holding)
            released.release();
        holding = false;
    }
    ~ReadingHold() { release(); }
};
#endif

} // namespace

class LongMemberListMemoryTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
#if !TILL_SANITIZER_FIGURES && !TILL_GLIBC_FIGURES
        GTEST_SKIP() << "no allocator whose figures this test can read";
#endif
        startSimulatorProgram();
        if (HasFatalFailure())
            return;
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        page = new QLabel("home");
        window.navigator()->push(page);
        window.resize(1200, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        backend::setRequestUi(&kitUi);
        auto& client = backend::HttpClientManager::instance();
        savedReceiveTimeout = client.config().receiveTimeout;
        client.config().receiveTimeout = 120000;
        client.deadlines().lookupMs = 120000;
    }

    void TearDown() override
    {
        auto& client = backend::HttpClientManager::instance();
        if (savedReceiveTimeout)
            client.config().receiveTimeout = savedReceiveTimeout;
        client.deadlines() = backend::CallDeadlines();
        backend::setRequestUi(&ui_.ui);
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(member::memberRecordPool().waitForDone(30000)) << "the member records were still being read";
        if (simProcess.state() != QProcess::NotRunning) {
            simProcess.terminate();
            simProcess.waitForFinished(5000);
        }
        SimTest::TearDown();
    }

    // The simulator's program on a data file of its own with the generated
    // members, and the till logged in to it.
    void startSimulatorProgram()
    {
        const std::string dataFile = (simDir.path() + QStringLiteral("/sim.db")).toStdString();
        QString token;
        {
            backendsim::Options o;
            o.dataFile = dataFile;
            o.generatedMembers = kListMembers;
            backendsim::Simulator seeding(o);
            token = QString::fromStdString(seeding.issueToken("100001", "200001"));
        }
        int port = 0;
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        simProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        simProcess.start(QStringLiteral(TILL_BACKENDSIM_PROGRAM),
                         {QStringLiteral("--members"), QString::number(kListMembers), QString::number(port),
                          QString::fromStdString(dataFile)});
        const bool up = waitUntil(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
                return probe.waitForConnected(200) || simProcess.state() == QProcess::NotRunning;
            },
            30000);
        ASSERT_TRUE(up && simProcess.state() == QProcess::Running) << "the simulator's program did not start";
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(port);
        settings::LoginUserModel user = settings::SpTool::decodeJWtAndUpdateUser(token);
        user.authorization = token;
        user.requestUrl = url;
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
        backend::OfflineMode::setOffline(false);
    }

    QWidget* top() const { return window.navigator()->top(); }
    bool workerIdle() const { return member::memberRecordPool().activeThreadCount() == 0; }

    // The panel's search for "136", as the cashier types it.
    void searchFromThePanel(member::VipPanel* panel)
    {
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(top()) != nullptr; }, 5000))
            << "the panel opened no phone dialog";
        QPointer<member::SearchVipDialog> phone = qobject_cast<member::SearchVipDialog*>(top());
        QTest::keyClicks(phone->phoneField(), "136");
        QTest::keyClick(phone->phoneField(), Qt::Key_Return);
    }

    QTemporaryDir simDir;
    QProcess simProcess;
    kit::MainWindow window;
    kit::KitRequestUi kitUi{std::function<QWidget*()>{}, window.navigator()};
    QPointer<QWidget> page;
    int savedReceiveTimeout = 0;
};

TEST_F(LongMemberListMemoryTest, ALongListLeftGivesItsMemoryBack)
{
#if TILL_SANITIZER_FIGURES || TILL_GLIBC_FIGURES
    enum class Leave { CloseIcon, BackKey, SpinnerHalfway };
    struct Case {
        const char* what;
        Leave leave;
    };
    const Case cases[] = {
        {"the picker closed by its icon", Leave::CloseIcon},
        {"the picker left by the back key", Leave::BackKey},
        {"the read left at its spinner halfway", Leave::SpinnerHalfway},
        {"the picker closed by its icon again", Leave::CloseIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<member::VipPanel> panel = new member::VipPanel(member::VipPanelHost::Sale, page);
        panel->show();
        QApplication::processEvents();
#if TILL_GLIBC_FIGURES
        // What the fixture itself freed goes back first, so that the list
        // cannot hide in memory the allocator held from before.
        malloc_trim(0);
#endif
        const long long before = memoryKb();
        const auto over = [&] { return memoryKb() - before; };

        searchFromThePanel(panel);
        if (c.leave == Leave::SpinnerHalfway) {
            // Members are read while the answer still comes; the worker is
            // then held, so that the cashier leaves with thousands read.
            ASSERT_TRUE(waitUntil(
                [&] { return over() > 2 * kListMarginKb || qobject_cast<member::SelectVipDialog*>(top()) != nullptr; },
                120000));
            ReadingHold hold;
            ASSERT_EQ(qobject_cast<member::SelectVipDialog*>(top()), nullptr) << "the whole list came before the cashier left";
            ASSERT_EQ(kitUi.openLoadingCount(), 1);
            QTest::keyClick(top(), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return kitUi.openLoadingCount() == 0; }, 5000)) << "the spinner stayed";
            hold.release();
        } else {
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SelectVipDialog*>(top()) != nullptr; }, 120000))
                << "no picker showed";
            QPointer<member::SelectVipDialog> picker = qobject_cast<member::SelectVipDialog*>(top());
            QPointer<kit::LazyRowList> list = picker->findChild<kit::LazyRowList*>();
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), kListMembers);
            ASSERT_GT(over(), 2 * kListMarginKb) << "the list took too little memory to tell anything";
            if (c.leave == Leave::CloseIcon) {
                QPointer<QWidget> close = picker->findChild<QWidget*>(QStringLiteral("dialogClose"));
                ASSERT_TRUE(close);
                QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
            } else {
                QTest::keyClick(picker, Qt::Key_Escape);
            }
            ASSERT_TRUE(waitUntil([&] { return window.navigator()->depth() == 1; }, 5000)) << "the picker stayed";
        }
        const bool back = waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return workerIdle() && over() <= kListMarginKb;
            },
            20000);
        EXPECT_TRUE(back) << "the memory stayed " << over() / 1024 << " MB over where it was";
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete panel;
    }
#endif
}
