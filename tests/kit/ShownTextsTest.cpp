// Texts the kit shows whole and at their size: a common dialog built before
// it is in a window still scales by the screen, not by the box's own width,
// a filter box that only shows a value is wide enough for it, and a field
// that takes no input looks it.
#include "kit/fields/ZeltoTextField.h"
#include "kit/filters/FilterBox.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoEmptyContainer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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

TEST(FilterBoxTexts, ABoxThatOnlyShowsItsValueShowsAllOfIt)
{
    struct Case {
        const char* name;
        QString title;
        QString value;
        double width;
        bool enabled;
        bool widens;
    };
    const Case cases[] = {
        {"a check number", QStringLiteral("盘点编号"), QStringLiteral("PD-20261216-000000123"), 350, false, true},
        {"a time", QStringLiteral("盘点时间"), QStringLiteral("2026-12-16 14:05:33"), 300, false, true},
        {"a short value keeps the width", QStringLiteral("盘点编号"), QStringLiteral("12"), 350, false, false},
        {"a field to type in keeps the width", QStringLiteral("单号"), QStringLiteral("PD-20261216-000000123"), 300,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterBoxOptions o;
        o.title = c.title;
        o.boxWidth = c.width;
        o.enabled = c.enabled;
        FilterBox box(o);
        box.show();
        // The value comes after the box was made, as a screen's data does.
        box.controller()->setText(c.value);
        QApplication::processEvents();
        box.layout()->activate();
        EXPECT_EQ(box.width() > int(c.width), c.widens) << box.width();
        EXPECT_GE(box.width(), int(c.width));
        if (c.enabled)
            continue;
        QLineEdit* field = box.controller();
        EXPECT_TRUE(field->isReadOnly());
        const int textWidth = field->fontMetrics().horizontalAdvance(c.value);
        EXPECT_GE(field->contentsRect().width() - field->textMargins().left() - field->textMargins().right(),
                  textWidth + 4)
            << field->width() << " for " << textWidth;
    }
}

// An empty list's words in a narrow pane (the bill query's detail beside
// its list) wrap onto as many lines as they need, each shown whole.
TEST(EmptyTexts, TheWordsWrapAndEveryLineIsShown)
{
    for (int width : {260, 320, 480, 900}) {
        SCOPED_TRACE(width);
        ZeltoEmptyContainer empty(new QLabel(QStringLiteral("图")), QStringLiteral("暂无权限查看或数据不存在"),
                                  TextStyle{QColor(0x99, 0x99, 0x99), 20});
        empty.resize(width, 600);
        empty.show();
        QApplication::processEvents();
        empty.layout()->activate();
        QLabel* label = empty.textLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->geometry().right(), empty.width());
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->width();
    }
}

// A price without the right to change it: the keys go nowhere, and the field
// says so by its look instead of looking like the field beside it.
TEST(ReadOnlyFields, AFieldThatTakesNoInputLooksIt)
{
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "not enabled");
        ZeltoTextFieldOptions o;
        o.enabled = enabled;
        o.defaultText = QStringLiteral("12.50");
        o.textAlign = Qt::AlignLeft;
        ZeltoTextField field(8, 28, o);
        field.resize(240, 56);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        if (enabled)
            field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("3"));
        EXPECT_EQ(field.text(), enabled ? QStringLiteral("12.503") : QStringLiteral("12.50"));
        // The ground at the field's empty right end, as drawn.
        const QImage look = field.grab().toImage();
        const QColor ground = look.pixelColor(look.width() - 4, look.height() / 2);
        EXPECT_EQ(ground, enabled ? QColor(Qt::white) : ZeltoTextField::kReadOnlyBackground) << ground.name().toStdString();
    }
}
