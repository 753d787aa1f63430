// A common dialog is built before it is in a window: its title and contents
// still scale by the screen, as every screen does, not by the box's own width.
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// A 700-unit box, sized by the screen like the manual sync's, with a
// 22-unit note.
class NoteDialog : public BaseCommonDialog {
public:
    QLabel* note = nullptr;

protected:
    double dialogWidth() const override { return ScreenAdapter::w(700, this); }
    double dialogHeight() const override { return ScreenAdapter::w(480, this); }
    QString title() const override { return QStringLiteral("手动同步信息"); }
    QWidget* buildContent() override
    {
        auto* content = new QWidget;
        note = new QLabel(QStringLiteral("说明:同步时请确保未进行业务操作"), content);
        QFont f = note->font();
        f.setPixelSize(ScreenAdapter::wi(22, this));
        note->setFont(f);
        return content;
    }
};

class DialogScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorded_ = ScreenAdapter::recordedSize();
        ScreenAdapter::setup(QSize(1920, 1080));
    }
    void TearDown() override { ScreenAdapter::setup(recorded_); }
    QSize recorded_;
};

} // namespace

TEST_F(DialogScaleTest, TitleAndContentsFollowTheScreenNotTheBox)
{
    MainWindow window;
    window.navigator()->push(new QLabel(QStringLiteral("home")));
    window.resize(1920, 1080);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dialog = new NoteDialog;
    auto result = dialog->show(&window);
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(700, 480));
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), 28);
    ASSERT_NE(dialog->note, nullptr);
    EXPECT_EQ(dialog->note->font().pixelSize(), 22);
    dialog->closeDialog();
    QApplication::processEvents();
}
