/*
 * Covers the tablet's update by download, from the rules for progress values and package names to
 * the dialog that follows a task. installUpdate works against a FakeDownloader that writes down
 * what it is asked and downloads nothing. The tests play the other side by emitting `reported` for
 * the task, then read the dialog, the toasts and the recorded calls. The downloader has to be
 * registered before install() runs.
 */
#include "StoreFixture.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "shell/update/UpdateProgressDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using shell::UpdateDownloader;
using shell::UpdateProgressDialog;

// Reports of -1 and 101 both show as 100, while 0, 57 and 100 pass unchanged. The bar takes
// fractions: at a width of 200, 0.25 fills 50, and -0.5 and 1.5 are held to 0 and 200.
TEST(UpdateProgress, UnknownOrExcessProgressShowsFullAndTheBarClamps)
{
    const std::pair<int, int> progress[] = {{-1, 100}, {101, 100}, {0, 0}, {57, 57}, {100, 100}};
    for (const auto& [reported, shown] : progress)
        EXPECT_EQ(UpdateProgressDialog::shownProgress(reported), shown) << reported;

    shell::CustomLinearProgressIndicator bar;
    bar.resize(200, 12);
    const std::pair<double, double> fills[] = {{-0.5, 0}, {0, 0}, {0.25, 50}, {1.5, 200}};
    for (const auto& [value, width] : fills) {
        bar.setValue(value);
        EXPECT_DOUBLE_EQ(bar.filledWidth(), width) << value;
    }
}

TEST(UpdateProgress, ThePackageNameStaysInsideTheFolder)
{
    // The last part of the address is taken as the file name if it ends in .apk with something
    // before that ending. Two dots, an empty part, another ending, a bare .apk and backslashes,
    // which separate folders on Windows, give no name.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"https://dl.example/till_2.0.1.apk", QStringLiteral("till_2.0.1.apk")},
        {"https://dl.example/a/..", std::nullopt},
        {"https://dl.example/", std::nullopt},
        {"https://dl.example/run.sh", std::nullopt},
        {"https://dl.example/.apk", std::nullopt},
        {"https://dl.example/x\\..\\y.apk", std::nullopt},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(UpdateProgressDialog::packageFileName(QString::fromLatin1(url)), name) << url;
}

namespace {

// The tablet's downloader, recorded.
class FakeDownloader : public UpdateDownloader {
public:
    // One answer per ask, in order, with the last one repeated: after Denied and DeniedForGood, a
    // third ask gets DeniedForGood again. It must not be empty, because size() - 1 would wrap and
    // let the index run past the end.
    std::vector<Permission> answers{Permission::Granted};
    std::optional<QString> base;
    std::vector<DownloadTask> running;
    QStringList calls;
    int permissionAsks = 0;

    QCoro::Task<Permission> requestStoragePermission() override
    {
        const Permission p = answers[std::min<std::size_t>(std::size_t(permissionAsks), answers.size() - 1)];
        ++permissionAsks;
        co_return p;
    }
    void openAppSettings() override { calls << "settings"; }
    std::optional<QString> baseFolder() override { return base; }
    std::vector<DownloadTask> tasks() override { return running; }
    void cancel(const QString& id) override { calls << "cancel " + id; }
    void remove(const QString& id) override { calls << "remove " + id; }
    // Records the folder's last name alone, as the temporary path differs between runs, and gives
    // out the fixed id t9 that the tests report on.
    QString enqueue(const QString& url, const QString& folder) override
    {
        calls << "enqueue " + url + " " + QDir(folder).dirName();
        return QStringLiteral("t9");
    }
    void openFile(const QString& id) override { calls << "open " + id; }
};

class TabletUpdate : public StoreTest {
protected:
    // First among the members, so the platform is Android before the window is built and until
    // after it is destroyed.
    kit::ScopedPlatform tablet{kit::Platform::Android};
    kit::MainWindow window;
    QWidget* home = new QWidget;
    FakeDownloader downloader;
    QTemporaryDir folder;

    void SetUp() override
    {
        StoreTest::SetUp();
        kit::ZeltoScreenUtil::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window.navigator()->push(home);
        window.resize(1920, 1080);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        downloader.base = folder.path();
        shell::setUpdateDownloader(&downloader);
    }
    void TearDown() override
    {
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        settle();
        shell::setUpdateDownloader(nullptr);
        StoreTest::TearDown();
    }
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    static core::VersionInfo record()
    {
        core::VersionInfo v;
        v.updateUrl = QStringLiteral("https://dl.example/till");
        v.fullVersionAndroid = QStringLiteral("a|2.0.1|n#");
        v.minVersion = QStringLiteral("1.0.0");
        return v;
    }
    UpdateProgressDialog* dialog() const { return qobject_cast<UpdateProgressDialog*>(window.navigator()->top()); }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // A true result says the update was taken on, not that a download began: it is also expected
    // when permission is refused or no folder exists.
    void install(bool forced)
    {
        ASSERT_TRUE(shell::installUpdate(home, record(), forced));
        settle();
    }
};

} // namespace

TEST_F(TabletUpdate, DownloadsAfreshAndShowsTheProgress)
{
    QFile old(QDir(folder.path()).filePath("apk/till_2.0.1.apk"));
    QDir().mkpath(QDir(folder.path()).filePath("apk"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Of these two, t2 fetches the same address, so it is cancelled before the new download is
    // queued, while t1 is left alone.
    downloader.running = {{"t1", "https://dl.example/other.apk"}, {"t2", "https://dl.example/till_2.0.1.apk"}};

    install(false);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(downloader.calls, (QStringList{"cancel t2", "enqueue https://dl.example/till_2.0.1.apk apk"}));
    EXPECT_FALSE(old.exists());

    emit downloader.reported("t9", 2, -1);
    EXPECT_EQ(dialog()->percent()->text(), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(dialog()->bar()->filledWidth(), dialog()->bar()->width());

    // The back key never closes it; "关闭" does, and the task goes with it.
    QTest::keyClick(dialog(), Qt::Key_Escape);
    settle();
    ASSERT_NE(dialog(), nullptr);
    ASSERT_NE(dialog()->closeButton(), nullptr);
    QTest::mouseClick(dialog()->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(dialog(), nullptr);
    // processEvents does not deliver deferred deletions outside a running event loop, so settle()
    // leaves them pending. They are sent here, before the removal of the task is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(downloader.calls.contains("remove t9"));
}

TEST_F(TabletUpdate, AFinishedPackageGoesToTheInstallerAFailedOneIsSaid)
{
    install(true);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->closeButton(), nullptr); // forced
    emit downloader.reported("t9", 4, 40);
    EXPECT_TRUE(toasts().contains(UpdateProgressDialog::kFailedMessage));
    emit downloader.reported("t9", 2, 70); // no longer heard
    EXPECT_EQ(dialog()->progress(), 40);

    window.navigator()->pop();
    settle();
    install(true);
    emit downloader.reported("t9", 3, 100);
    // Checked at once, within the two-second delay, which shows that the opening is put off; the
    // wait below allows four seconds for it.
    EXPECT_FALSE(downloader.calls.contains("open t9"));
    // The installer opens two seconds after completion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return downloader.calls.contains("open t9"); }, 4000));
}

TEST_F(TabletUpdate, WithoutPermissionOrFolderNothingDownloads)
{
    // The first ask is refused and the repeat is refused for good, which leads to the question
    // about the app settings.
    downloader.answers = {UpdateDownloader::Permission::Denied, UpdateDownloader::Permission::DeniedForGood};
    install(false);
    auto* question = window.navigator()->top()->findChild<kit::CustomDialog*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->descLabel()->property("plainText").toString(), shell::kStorageSettingsQuestion);
    QTest::mouseClick(question->findChild<QAbstractButton*>(QStringLiteral("action0")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(toasts().contains(shell::kNoStoragePermissionMessage));
    EXPECT_EQ(dialog(), nullptr);

    downloader.answers = {UpdateDownloader::Permission::Granted};
    downloader.permissionAsks = 0;
    downloader.base.reset();
    install(false);
    EXPECT_TRUE(toasts().contains(UpdateProgressDialog::kNoFolderMessage));
    EXPECT_EQ(dialog(), nullptr);
    // `calls` is not cleared between the two halves, so this covers the refused permission and the
    // missing folder together.
    EXPECT_TRUE(downloader.calls.filter("enqueue").isEmpty());
}
