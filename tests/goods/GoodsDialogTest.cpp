/*
 * Tests the shared parts of the goods dialogs, the search row and the goods header, through two
 * small dialogs built on the mixins, and separately the reading of a serial number record. A
 * dialog test makes a host window, shows the dialog in it, runs the pending events and then drives
 * or measures the widgets. The task that show() returns becomes ready when the dialog closes,
 * which lets a test see when closing happens. Accepted searches are logged by the dialog and
 * refusals are read from the toasts in the window.
 */
#include "TestSupport.h"
#include "goods/GoodsInfoMixin.h"
#include "goods/SearchMixin.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/images/ZeltoImage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseGoodsDialog.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The least a dialog must supply to carry the search row: a list of one fixed row, the hint, the
// colour and the hooks of the mixin.
class SearchDialog : public kit::BaseGoodsDialog, public kit::ListAndListTitleMixin, public goods::SearchMixin {
public:
    // Accepted searches in order; a refused text leaves no entry.
    QStringList searches;

protected:
    double dialogWidth() const override { return 800; }
    double dialogHeight() const override { return 600; }
    QString title() const override { return QStringLiteral("选择商品"); }
    QWidget* buildContent() override { return buildSearchContent(*this); }
    // Goes through the mixin, since the search field has to give up the focus before the dialog
    // closes.
    void onCloseButtonClick() override { closeSearchDialog(); }
    int itemCount() const override { return 1; }
    QWidget* buildListItem(int) override { return new QLabel(QStringLiteral("row")); }
    QString searchHintText() const override { return QStringLiteral("请输入商品名称/编号/条码查询"); }
    QColor searchFillColor() const override { return Qt::white; }
    void onSearched() override { searches << searchText; }
    kit::BaseCommonDialog* searchHost() override { return this; }
};

// The public fields feed the header's getters, so a test fills them before it shows the dialog.
class HeaderDialog : public kit::BaseGoodsDialog, public goods::GoodsInfoMixin {
public:
    QString name, pic, barcode;

protected:
    double dialogWidth() const override { return 500; }
    double dialogHeight() const override { return 400; }
    QWidget* buildContent() override { return buildGoodsInfoContent(new QLabel(QStringLiteral("body"))); }
    QString goodsName() const override { return name; }
    QString goodsPicUrl() const override { return pic; }
    QString goodsBarcode() const override { return barcode; }
};

// Made anew for each case, so that toasts and focus do not carry over from one case to the next.
struct DialogHost {
    kit::MainWindow window;
    DialogHost()
    {
        window.navigator()->push(new QLabel("home"));
        window.resize(1200, 900);
        window.show();
        // A widget has the keyboard focus only in the active window, and the closing test depends
        // on hasFocus().
        QApplication::setActiveWindow(&window);
    }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
};

// Enters a text as a user would. The old text is deleted first, because typed keys are added to
// what the field already holds, and Return starts the search.
void submit(kit::ZeltoTextField* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST(GoodsDialogTest, TheSearchRowAcceptsUpToTheLimitTrimmed)
{
    DialogHost host;
    auto* dialog = new SearchDialog;
    auto result = dialog->show(&host.window);
    QApplication::processEvents();
    ASSERT_NE(dialog->searchBox(), nullptr);
    kit::ZeltoTextField* field = dialog->searchBox()->field();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("请输入商品名称/编号/条码查询"));

    // Blanks at the ends are dropped and the one inside is kept.
    submit(field, QStringLiteral("  cola 6 "));
    EXPECT_EQ(dialog->searchText, QStringLiteral("cola 6"));

    // The limit itself is still allowed: 100 characters pass without a toast, and 101 are refused.
    const QString hundred(100, QLatin1Char('8'));
    submit(field, hundred);
    EXPECT_EQ(dialog->searchText, hundred);
    EXPECT_TRUE(host.toasts().isEmpty());

    submit(field, hundred + QLatin1Char('9'));
    EXPECT_EQ(dialog->searchText, hundred) << "a refused search keeps the previous one";
    EXPECT_EQ(dialog->searches, (QStringList{QStringLiteral("cola 6"), hundred}));
    EXPECT_TRUE(host.toasts().contains(QStringLiteral("允许输入的最大长度为100")));
}

TEST(GoodsDialogTest, ClosingTakesTheFocusFromTheSearchFirst)
{
    struct Case {
        const char* name;
        bool byBackKey;
    } const cases[] = {{"back key", true}, {"close icon", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogHost host;
        auto* dialog = new SearchDialog;
        auto result = dialog->show(&host.window);
        QApplication::processEvents();
        QWidget* field = dialog->searchFocusNode();
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        // Starts as true, so the test also fails if the focus never leaves the field.
        bool closedBeforeFocusLeft = true;
        // Notes, at the moment the field loses the focus, whether the dialog has already finished.
        // With the field as context the connection ends when the field is destroyed.
        QObject::connect(qApp, &QApplication::focusChanged, field, [&](QWidget* old, QWidget*) {
            if (old == field)
                closedBeforeFocusLeft = result.isReady();
        });
        if (c.byBackKey)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("dialogClose")), Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_TRUE(result.isReady());
        EXPECT_FALSE(testsupport::waitFor(result).isValid());
        EXPECT_FALSE(closedBeforeFocusLeft);
    }
}

// The two extremes of the layout: a line with no texts at all, and texts far wider than the 500
// wide dialog.
TEST(GoodsDialogTest, TheGoodsHeaderShowsTheLineAndCutsLongTexts)
{
    struct Case {
        const char* name;
        QString goodsName;
        QString barcode;
    } const cases[] = {
        {"empty line", QString(), QString()},
        {"long texts", QString(300, QChar(0x5546)), QString(200, QLatin1Char('6'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogHost host;
        auto* dialog = new HeaderDialog;
        dialog->name = c.goodsName;
        dialog->barcode = c.barcode;
        auto result = dialog->show(&host.window);
        QApplication::processEvents();
        auto* row = dialog->findChild<QWidget*>(QStringLiteral("goodsInfo"));
        ASSERT_NE(row, nullptr);
        auto* picture = row->findChild<kit::ZeltoImage*>(QStringLiteral("goodsPicture"));
        ASSERT_NE(picture, nullptr);
        // No picture address is set in either case, so the placeholder must be shown.
        EXPECT_EQ(picture->shownPicture(), kit::KitPictures::placeholder());
        auto* name = row->findChild<kit::ZeltoLabel*>(QStringLiteral("goodsName"));
        auto* barcode = row->findChild<kit::ZeltoLabel*>(QStringLiteral("goodsBarcode"));
        ASSERT_TRUE(name && barcode);
        // The label keeps the full text, all 300 characters of it. That it is cut on screen shows
        // only in the widths checked below.
        EXPECT_EQ(name->text(), c.goodsName);
        EXPECT_EQ(barcode->text(), c.barcode);
        EXPECT_GE(picture->geometry().left(), 0) << "the picture stays in the row";
        // The label's right edge is converted to the row's coordinates, as the label need not be a
        // direct child of the row.
        EXPECT_LE(name->mapTo(row, QPoint(name->width(), 0)).x(), row->width());
        EXPECT_LE(barcode->mapTo(row, QPoint(barcode->width(), 0)).x(), row->width());
        // Long texts must not squeeze the picture to nothing.
        EXPECT_GT(picture->width(), 0);
        EXPECT_EQ(row->layout()->contentsMargins().left(), dialog->dialogPadding().left());
    }
}

// The warehouse is read from ktypeId or from ktupeId. Where both are present ktypeId wins, so the
// third case gives 600001.
TEST(SerialRecordTest, TheWarehouseSurvivesEitherSpellingAndACopy)
{
    struct Case {
        const char* json;
        const char* warehouse;
    } const cases[] = {
        {R"({"snno":"SN1","ktypeId":"600001"})", "600001"},
        {R"({"snno":"SN1","ktupeId":"600002"})", "600002"},
        {R"({"snno":"SN1","ktypeId":"600001","ktupeId":"600002"})", "600001"},
    };
    for (const Case& c : cases) {
        const auto record = model::PtypeSerialNoDto::fromMap(core::Json::parse(c.json));
        EXPECT_EQ(record.ktypeId, QString::fromUtf8(c.warehouse)) << c.json;
        // Writing and reading again must keep the value whichever key it came from: 600002, read
        // from ktupeId, has to come back in ktypeId.
        const auto copy = model::PtypeSerialNoDto::fromMap(record.toJson());
        EXPECT_EQ(copy.ktypeId, QString::fromUtf8(c.warehouse)) << c.json;
    }
}
