// Renders the kit's controls and both icon sets to PNG files in the artefact
// folder, so a reviewer can look at them.
#include "TestSupport.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/DottedLine.h"
#include "kit/widgets/ZeltoButton.h"
#include "kit/widgets/ZeltoContainer.h"
#include "kit/widgets/ZeltoEmptyContainer.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Lays out and polishes what was just shown, so a picture of it is complete.
void settleGallery()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Waits until a toast has faded in fully, so the picture shows it as a
// cashier sees it.
void waitShown(const QPointer<ZeltoToastView>& toast)
{
    (void)QTest::qWaitFor([&] { return !toast || toast->opacity() >= 0.7; }, 5000);
}

// The label comes back without a parent; the layout it is added to hands it to a widget, which
// then deletes it. The size is set in pixels, not points, so the text does not change with the
// screen's DPI.
QLabel* caption(const QString& text, int px = 12)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Takes over `icon`: adding it to the column makes it a child of the cell. The cell itself stays
// without a parent until the caller puts it into a layout.
QWidget* iconCell(QWidget* icon, const QString& name)
{
    auto* cell = new QWidget;
    auto* col = new QVBoxLayout(cell);
    col->setContentsMargins(2, 4, 2, 4);
    col->setSpacing(4);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addWidget(caption(name, 11));
    return cell;
}

// `Names` has to be written out by the caller, as no argument reveals it, while `Make` is deduced
// from the lambda. Position i of `table` is cast straight to `Names`, so the enum must count from
// 0 in the table's order; otherwise a caption would stand under a different icon.
template <typename Names, typename Make>
QWidget* iconGrid(const QString& title, const std::vector<icons::IconDrawing>& table, Make make, QColor background)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->addWidget(caption(title, 20));
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    const int perRow = 13;
    for (std::size_t i = 0; i < table.size(); ++i) {
        QWidget* cell = iconCell(make(Names(int(i))), table[i].name);
        // A child widget leaves its background to its parent unless this is switched on, so the
        // palette colour set below would not show without it.
        cell->setAutoFillBackground(true);
        QPalette p = cell->palette();
        p.setColor(QPalette::Window, background);
        cell->setPalette(p);
        cell->setFixedWidth(140);
        // Cells fill row by row: with 13 to a row, entry 27 lands in row 2 (27 / 13), column 1 (27
        // % 13), both counted from 0.
        grid->addWidget(cell, int(i) / perRow, int(i) % perRow);
    }
    col->addLayout(grid);
    return box;
}

// Distinct colours of a picture, counted up to `enough`: a blank picture has one or two.
int galleryColours(const QImage& image, int enough = 16)
{
    // A colourful picture ends the scan early, as soon as `enough` colours have been met; only one
    // with fewer is read to its last pixel. The result therefore never exceeds `enough` for limits
    // of 1 and up.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= enough)
                return int(seen.size());
        }
    return int(seen.size());
}

// Every picture is taken at the design size, 1920 x 1080.
void atDesignSize()
{
    // The screen scale is static state that outlives a test, so it is reset before being set; the
    // result then does not depend on which test ran earlier. Callers do this before they build
    // their controls.
    ZeltoScreenUtil::resetForTests();
    ZeltoScreenUtil::init(QSizeF(1920, 1080));
    ScreenAdapter::setup(QSize(1920, 1080));
}

// The light grey board the controls of a picture stand on.
void paintBoard(QWidget& board)
{
    board.setAutoFillBackground(true);
    QPalette pal = board.palette();
    // fromRgba reads the number as alpha, red, green, blue: the leading FF makes the board opaque
    // and F5F7FA is its grey.
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFF5F7FAu));
    board.setPalette(pal);
}

// A picture of `w` for the reviewer: it must be the widget's size and hold a
// drawing, not one flat colour. Returned so a test can compare pictures.
QImage shoot(QWidget* w, const QString& name)
{
    // grab() paints the widget with its children and does not copy the screen. A dialog that
    // opened as a window of its own would be absent from the picture, and the comparisons with
    // `bare` depend on that.
    const QImage shot = w->grab().toImage();
    // The image is measured in device pixels and the widget in logical ones: at a ratio of 2, a
    // widget of 1400 x 900 gives 2800 x 1800.
    EXPECT_EQ(shot.size(), w->size() * shot.devicePixelRatio()) << name.toStdString();
    // 16 is also the default limit of galleryColours, so the count stops exactly where this check
    // passes. Asking for more here needs a larger `enough` as well, or the check could never
    // succeed.
    EXPECT_GE(galleryColours(shot), 16) << name.toStdString() << " is blank";
    // The checks are EXPECT and not ASSERT because a fatal assertion cannot be used in a function
    // that returns a value. A failed picture also leaves the later ones to be taken.
    EXPECT_TRUE(shot.save(QDir(testsupport::artefactDir()).filePath(name))) << name.toStdString();
    return shot;
}

} // namespace

// Works in three stages: an icon sheet that is grabbed without being shown, a page of controls,
// and a window over which dialogs are opened and closed one after another. In the last stage each
// picture is compared with one of the bare window.
TEST(Gallery, RendersTheControlsAndBothIconSets)
{
    atDesignSize();

    // Both icon sets, default colours on a light grey so white paths show, and recoloured.
    QWidget icons;
    icons.setAutoFillBackground(true);
    auto* iconColumn = new QVBoxLayout(&icons);
    iconColumn->addWidget(iconGrid<IconNames>("IconFont (default colours)", icons::applicationIcons(),
                                              [](IconNames n) { return new IconFont(n, 48); }, QColor::fromRgba(0xFFB0B6C0u)));
    iconColumn->addWidget(iconGrid<ZeltoIconNames>("ZeltoIconFont (default colours)", icons::packageIcons(),
                                                   [](ZeltoIconNames n) { return new ZeltoIconFont(n, 48); }, QColor::fromRgba(0xFFB0B6C0u)));
    iconColumn->addWidget(iconGrid<ZeltoIconNames>("ZeltoIconFont, colour #FF2C68FF", icons::packageIcons(),
                                                   [](ZeltoIconNames n) { return new ZeltoIconFont(n, 48, "#FF2C68FF"); },
                                                   QColor(Qt::white)));
    // The sheet is never shown, so nothing else fits it to its contents. Taking the layout's
    // preferred size lets the picture grow with the number of icons.
    icons.adjustSize();
    shoot(&icons, "kit-gallery-icons.png");

    // The controls.
    QWidget controls;
    controls.setAutoFillBackground(true);
    QPalette pal = controls.palette();
    pal.setColor(QPalette::Window, Qt::white);
    controls.setPalette(pal);
    controls.resize(1400, 900);
    auto* col = new QVBoxLayout(&controls);
    col->setSpacing(14);

    col->addWidget(caption("ZeltoButton: filled, outlined, flat, disabled, with icon", 16));
    auto* buttons = new QHBoxLayout;
    // One options object is changed from button to button, and what was set stays set. That is why
    // the disabled button comes last of these four, and why the icon button starts from fresh
    // options: it would otherwise be disabled too.
    ZeltoButtonOptions o;
    o.text = "结算";
    buttons->addWidget(new ZeltoButton(ZeltoButtonType::elevatedButton, o));
    o.text = "挂单";
    buttons->addWidget(new ZeltoButton(ZeltoButtonType::outlinedButton, o));
    o.text = "更多";
    buttons->addWidget(new ZeltoButton(ZeltoButtonType::textButton, o));
    o.text = "不可用";
    o.enabled = false;
    buttons->addWidget(new ZeltoButton(ZeltoButtonType::elevatedButton, o));
    ZeltoButtonOptions withIcon;
    withIcon.text = "搜索";
    withIcon.icon = new IconFont(IconNames::sousuo, 30, "#FFFFFF");
    withIcon.backgroundColor = QColor::fromRgba(0xFF2288FCu);
    withIcon.width = 240;
    buttons->addWidget(new ZeltoButton(ZeltoButtonType::elevatedButton, withIcon));
    // The stretch soaks up the spare width, so the buttons gather at the left instead of being
    // spread over the row.
    buttons->addStretch(1);
    // The row's layout has no widget of its own. Joining the column makes the buttons children of
    // `controls`, which deletes them when the test ends.
    col->addLayout(buttons);

    col->addWidget(caption("ZeltoLabel / ZeltoPosLabel: one line cut with an ellipsis, three lines", 16));
    auto* cut = new ZeltoPosLabel("一个很长的商品名称，超过了标签的宽度，所以在这里被截断并显示省略号，点击可以查看全文");
    cut->setFixedWidth(420);
    col->addWidget(cut);
    ZeltoLabelOptions three;
    three.maxLines = 3;
    TextStyle style;
    style.fontSize = 20;
    style.color = QColor::fromRgba(0xFF333333u);
    three.textStyle = style;
    // The word has 37 letters, so four copies give 148 without a single space. There is no word
    // boundary to wrap at, which makes this the hard case: the lines can only break inside the
    // word.
    auto* multi = new ZeltoLabel(QString("Averyveryverylongwordwithoutanyspaces").repeated(4), three);
    multi->setFixedWidth(420);
    col->addWidget(multi);

    col->addWidget(caption("DottedLine 3,3 and 8,8", 16));
    col->addWidget(new DottedLine(1, QColor::fromRgba(0xFF999999u), {3, 3}));
    col->addWidget(new DottedLine(3, QColor::fromRgba(0xFF2288FCu), {8, 8}));

    col->addWidget(caption("ZeltoContainer (colour, border, radius, shadow) and ZeltoEmptyContainer", 16));
    auto* row = new QHBoxLayout;
    ZeltoContainerOptions co;
    co.color = QColor::fromRgba(0xFFF5F7FAu);
    co.border = BoxBorder{QColor::fromRgba(0xFF2288FCu), 2};
    co.borderRadius = 12;
    // An alpha of 60 out of 255 leaves the black shadow a little under a quarter opaque.
    co.borderShadow = {BoxShadow{QColor(0, 0, 0, 60), QPointF(0, 3), 10, 0}};
    co.padding = QMargins(20, 12, 20, 12);
    co.margin = QMargins(8, 8, 8, 8);
    row->addWidget(new ZeltoContainer({new IconFont(IconNames::huiyuan, 40), caption("  会员 张三  13800000000", 18)}, co));
    TextStyle grey;
    grey.color = QColor::fromRgba(0xFF999999u);
    grey.fontSize = 18;
    auto* empty = new ZeltoEmptyContainer(new ZeltoIconFont(ZeltoIconNames::xuanshangpin, 80), "暂无数据", grey,
                                          QMargins(30, 20, 30, 20));
    row->addWidget(empty);
    row->addStretch(1);
    col->addLayout(row);
    // Takes the height left over from the 900 pixels, so the rows stay together at the top.
    col->addStretch(1);
    controls.show();
    settleGallery();
    shoot(&controls, "kit-gallery-controls.png");

    // Dialogs, a toast and the confirmation box over a window.
    MainWindow window;
    Navigator::setGlobal(window.navigator());
    auto* page = new QLabel(QStringLiteral("收银台"));
    page->setAlignment(Qt::AlignCenter);
    page->setStyleSheet(QStringLiteral("background: #F5F7FA; color: #333333; font-size: 120px;"));
    window.navigator()->push(page);
    window.show();
    // The pictures below depend on a window that is really on screen, so the test stops here if it
    // does not appear in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settleGallery();
    // Each dialog must show in the window's picture, not beside it.
    const QImage bare = shoot(&window, "kit-gallery-window.png");
    ZeltoDialog dialog(page);
    dialog.desc = "确定要删除选中的商品吗?删除后不可恢复。";
    // showDetached returns a handle while the dialog is still open, so the test can go on to
    // photograph it. The handle closes it before the next one is opened, which keeps each picture
    // to its own dialog.
    DialogHandle standard = dialog.showDetached();
    // The wait also ends when the toast has been deleted, because the QPointer then turns null.
    // Running out of the 5 seconds is not a failure in itself; the picture is simply taken as
    // things stand.
    waitShown(ZeltoToast::showSuccess(page, "保存成功"));
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-dialog.png") != bare) << "kit-gallery-dialog.png shows its dialog";
    standard.close();

    ZeltoDialog column(page);
    column.title = "选择操作";
    column.actionModels = std::vector<CustomButtonModel>{{"打印小票", 400}, {"重新打印", 400}, {"作废", 400}, {"关闭", 400}};
    DialogHandle four = column.showDetached();
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-dialog-four-actions.png") != bare) << "kit-gallery-dialog-four-actions.png shows its dialog";
    four.close();
    ZeltoDialog loading(page);
    loading.isShowProgress = true;
    DialogHandle load = loading.showDetached();
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-loading.png") != bare) << "kit-gallery-loading.png shows its dialog";
    load.close();

    auto t = ZeltoPosAlertDialog::showAlertDialog(page, QString("该商品库存不足，是否继续销售?"));
    waitShown(ZeltoToast::showMsg(page, "存在多个扫码支付方式，请使用收银功能在结算界面选择后扫码"));
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-pos-alert.png") != bare) << "kit-gallery-pos-alert.png shows its dialog";
    // The alert is closed through the navigator, which is popped until one entry is left. A pop
    // that reports false ends the loop as well, so it cannot spin forever.
    while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
    }
    // Closing can queue events whose handlers queue more, which one pass need not reach. Ten
    // passes let them run while the window and its page still exist.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The number fields and the price keyboard's three layouts.
TEST(Gallery, RendersTheNumberInputs)
{
    atDesignSize();

    QWidget inputs;
    paintBoard(inputs);
    inputs.resize(1400, 900);
    auto* col = new QVBoxLayout(&inputs);
    col->setSpacing(14);

    col->addWidget(caption("ZeltoNumberTextField (two places) and a DecimalScaleInputFormatter field (max 100)", 16));
    auto* fields = new QHBoxLayout;
    ZeltoNumberTextFieldOptions two;
    two.decimalCount = 2;
    two.minWidth = 300;
    auto* number = new ZeltoNumberTextField(24, 0, {}, two);
    number->setText(QStringLiteral("12.50"));
    fields->addWidget(number);
    ZeltoTextFieldOptions amount;
    DecimalScaleInputFormatter scale;
    scale.scale = 2;
    scale.max = 100;
    amount.inputFormatters = {scale};
    amount.minWidth = 300;
    auto* amountField = new ZeltoTextField(8, 24, amount);
    amountField->setText(QStringLiteral("99.9"));
    fields->addWidget(amountField);
    fields->addStretch(1);
    col->addLayout(fields);

    col->addWidget(caption("PriceKeyBoard: default, with 清空, with 确定", 16));
    auto* pads = new QHBoxLayout;
    pads->setSpacing(30);
    PriceKeyBoardOptions clear;
    clear.keyList = PriceKeyBoardOptions::clearKeyList();
    PriceKeyBoardOptions confirm;
    confirm.keyList = PriceKeyBoardOptions::confirmKeyList();
    confirm.isPhone = true;
    confirm.allowEmpty = true;
    // The three pads are bound to the same `number` field, built with default options, the clear
    // key list and the confirm key list in that order. No key is pressed, so sharing the field
    // does not disturb the picture.
    for (auto* pad : {new PriceKeyBoard(number), new PriceKeyBoard(number, clear), new PriceKeyBoard(number, confirm)}) {
        pad->setFixedWidth(420);
        pads->addWidget(pad);
    }
    pads->addStretch(1);
    col->addLayout(pads);
    col->addStretch(1);
    inputs.show();
    settleGallery();
    shoot(&inputs, "kit-gallery-number-inputs.png");
}

// ---- Input controls: count stepper, search box, choice and remark dialogs, employee selector ----

#include "kit/fields/ZeltoCountStepper.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/pages/EtypeSelector.h"
#include "kit/pages/SelectDialogs.h"
#include "model/base/SelectWrapperBean.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

namespace {

// Gives plus and minus the same fixed square, so the two ends of a stepper match although the
// characters differ in width.
QLabel* stepperSign(const QString& sign)
{
    auto* l = caption(sign, 20);
    l->setFixedSize(22, 22);
    return l;
}

// `start` is passed as text and so reaches the decimal type without a detour through binary
// floating point.
ZeltoCountStepper* galleryStepper(const char* start, double maximum)
{
    ZeltoCountStepperOptions o;
    o.addContent = stepperSign("+");
    o.subContent = stepperSign("-");
    o.border = BoxBorder{QColor("#DDDDDD"), 1};
    o.borderRadius = 4;
    o.decimalPlaces = 2;
    o.fontSize = 16;
    o.minWidth = 60;
    // The parse result is dereferenced at once, so `start` must be a number the parser accepts,
    // such as "2.5".
    o.notifier = new ZeltoCountStepperNotifier(*core::Decimal::parse(start), core::Decimal::fromDouble(maximum));
    return new ZeltoCountStepper(o);
}

// Wraps a ready list in the task form that selectMany asks of its loader. The list is taken by
// value because a coroutine may outlive the call that started it; its frame then holds its own
// copy.
QCoro::Task<std::vector<model::SelectWrapperBean<QString>>> galleryTags(std::vector<model::SelectWrapperBean<QString>> tags)
{
    co_return tags;
}

} // namespace

// Stores a list of employees first, then photographs a page of inputs and four dialogs over it.
// The settings have to be open and saved before the employee selector is built, since the test
// hands it no list, only a callback.
TEST(Gallery, RendersTheInputControls)
{
    // Declared first, so C++ destroys it last, after the window and the dialogs.
    testsupport::TempDataHome home;
    settings::SpCustomUtil::open();
    settings::StoreInfo store;
    for (int i = 0; i < 12; ++i) {
        settings::StoreEtype e;
        e.etypeName = QStringLiteral("业务员%1").arg(i + 1);
        // The number is padded with zeros to three digits: the first employee gets YW001, the
        // twelfth YW012.
        e.usercode = QStringLiteral("YW%1").arg(i + 1, 3, 10, QChar('0'));
        store.etypeList.push_back(e);
    }
    // Saving is asynchronous. Waiting for it here ensures that the employees are stored before
    // anything looks for them.
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    atDesignSize();

    MainWindow window;
    Navigator::setGlobal(window.navigator());
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor("#F5F7FA"));
    page->setPalette(pal);
    auto* col = new QVBoxLayout(page);
    auto* steppers = new QHBoxLayout;
    // The three cases are a count of zero, one with a decimal part, and one that already stands at
    // its maximum of 10.
    steppers->addWidget(galleryStepper("0", 10));
    steppers->addWidget(galleryStepper("2.5", 10));
    steppers->addWidget(galleryStepper("10", 10));
    steppers->addStretch(1);
    col->addLayout(steppers);
    ZeltoSearchOptions so;
    so.hintText = QStringLiteral("请输入商品名称/条码");
    so.backgroundColor = QColor("#EEEEEE");
    so.hintColor = QColor("#999999");
    so.isShowClear = true;
    col->addWidget(new ZeltoSearch(so));
    col->addStretch(1);
    window.navigator()->push(page);
    window.resize(1920, 1080);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settleGallery();
    const QImage bare = shoot(&window, "kit-gallery-inputs.png");

    // The result is kept but never awaited, because nobody answers the dialog and waiting would
    // hang the test. The same holds for `many` and `memo` below; each dialog is taken away by a
    // pop instead.
    auto single = selectOne(page, QStringLiteral("会员类型"), std::vector<QString>{"免费会员", "付费会员"},
                            [](const QString& s) { return s; });
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-single-select.png") != bare) << "kit-gallery-single-select.png shows its dialog";
    window.navigator()->pop();

    std::vector<QString> tags{"常客", "学生", "教师", "企业客户", "生日月"};
    // The wrappers are given pointers to the elements of `tags`, so that vector must neither grow
    // nor go away while they are in use.
    std::vector<model::SelectWrapperBean<QString>> wrappers;
    // The two flags vary with the position: (true, false) for 0, 2 and 4, (false, true) for 1, and
    // (true, true) for 3. The picture so holds three of the four combinations.
    for (std::size_t i = 0; i < tags.size(); ++i)
        wrappers.emplace_back(&tags[i], i != 1, i % 2 == 1);
    // The loader captures `wrappers` by reference and passes on a copy at each call, so the vector
    // has to stay alive as long as the dialog may load.
    auto many = selectMany<model::SelectWrapperBean<QString>>(page, QStringLiteral("标签"),
                                                               [&] { return galleryTags(wrappers); },
                                                               [](const QString& s) { return s; });
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-multi-select.png") != bare) << "kit-gallery-multi-select.png shows its dialog";
    window.navigator()->pop();

    auto memo = MemoInputDialog::ask(page, QStringLiteral("少冰，打包带走"));
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-memo.png") != bare) << "kit-gallery-memo.png shows its dialog";
    window.navigator()->pop();

    ZeltoDialog etypes(page);
    // The callback is empty because the test only looks at the list and chooses nobody.
    etypes.child = new EtypeSelector([](const QWidget*, const settings::StoreEtype&) {});
    DialogHandle selector = etypes.showDetached();
    settleGallery();
    EXPECT_TRUE(shoot(&window, "kit-gallery-etype-selector.png") != bare) << "kit-gallery-etype-selector.png shows its dialog";
    selector.close();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The global navigator belongs to the local window, which is destroyed when the test returns,
    // so the global pointer is cleared first.
    Navigator::setGlobal(nullptr);
    settings::SpCustomUtil::close();
}

// The filter bar, the filter boxes and the date-time picker's two pages.
#include "kit/filters/FilterBox.h"
#include "kit/filters/FilterMixin.h"
#include "kit/pickers/ZeltoDateTimePicker.h"

namespace {

// FilterMixin supplies the filter state and bar but is no widget, so the host joins it to a
// QWidget that can carry the bar. The fixed date and time keep the picture the same on whatever
// day the test runs.
struct GalleryFilterHost : QWidget, FilterMixin {
    GalleryFilterHost() : FilterMixin(QDateTime(QDate(2026, 12, 14), QTime(10, 30))) {}
};

} // namespace

TEST(Gallery, RendersTheFiltersAndPickers)
{
    atDesignSize();

    GalleryFilterHost filters;
    paintBoard(filters);
    filters.resize(1700, 900);
    auto* col = new QVBoxLayout(&filters);
    col->setSpacing(14);
    filters.initFilterRange();
    col->addWidget(caption("FilterMixin bar", 16));
    col->addWidget(filters.buildFilterBar(&filters));

    col->addWidget(caption("FilterBox: date, text (enabled, disabled), drop, multi, scan", 16));
    FilterBoxOptions date;
    date.filterType = FilterBoxType::date;
    date.title = QStringLiteral("盘点时间");
    date.boxWidth = 700;
    // The latest time is the same moment as endTime below, so the range reaches right up to the
    // limit without passing it.
    date.latestTime = QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    date.startTime = QStringLiteral("2026-12-12 00:00:00");
    date.endTime = QStringLiteral("2026-12-15 00:00:00");
    col->addWidget(new FilterBox(date));
    auto* row = new QHBoxLayout;
    FilterBoxOptions text;
    text.title = QStringLiteral("盘点编号");
    text.text = QStringLiteral("PD20261214001");
    row->addWidget(new FilterBox(text));
    // The second text box reuses the options of the first; from here on they are disabled, with a
    // new title and text.
    text.enabled = false;
    text.title = QStringLiteral("盘点时间");
    text.text = QStringLiteral("2026-12-14 10:30:00");
    row->addWidget(new FilterBox(text));
    FilterBoxOptions drop;
    drop.filterType = FilterBoxType::drop;
    drop.title = QStringLiteral("完成状态");
    drop.items = {{QStringLiteral("全部"), "", false}, {QStringLiteral("已完成"), "1", false}};
    // The choice is made by value and not by label: "1" belongs to the second item, 已完成.
    drop.selectedValue = core::Json("1");
    row->addWidget(new FilterBox(drop));
    row->addStretch(1);
    col->addLayout(row);
    auto* row2 = new QHBoxLayout;
    FilterBoxOptions multi;
    multi.filterType = FilterBoxType::multi;
    multi.title = QStringLiteral("平台类型");
    multi.boxWidth = 400;
    multi.items = {{QStringLiteral("美团"), "mt", false}, {QStringLiteral("饿了么"), "elm", false}};
    auto* multiBox = new FilterBox(multi);
    // Both items are switched on, so the picture shows how the box presents several choices at
    // once.
    multiBox->toggle(0, true);
    multiBox->toggle(1, true);
    row2->addWidget(multiBox);
    FilterBoxOptions scan;
    scan.filterType = FilterBoxType::scan;
    scan.title = QStringLiteral("扫码盘点");
    scan.boxWidth = 500;
    row2->addWidget(new FilterBox(scan));
    row2->addStretch(1);
    col->addLayout(row2);

    col->addWidget(caption("ZeltoDateTimePicker: 日期 and 时间 pages", 16));
    auto* pickers = new QHBoxLayout;
    // A fixed moment with a one-digit month, day and minute, so the picture also shows how such
    // numbers are written.
    const QDateTime at(QDate(2024, 3, 9), QTime(14, 5, 30));
    auto* datePage = new ZeltoDateTimePicker(at, {});
    // A picker shows one page at a time, so a second one with the same moment is built and
    // switched to the time page, while the first is left as it opened.
    auto* timePage = new ZeltoDateTimePicker(at, {});
    timePage->showPage(ZeltoDateTimePickerType::Time);
    for (auto* p : {datePage, timePage}) {
        p->setFixedWidth(520);
        p->setAutoFillBackground(true);
        pickers->addWidget(p);
    }
    pickers->addStretch(1);
    col->addLayout(pickers);
    col->addStretch(1);
    filters.show();
    settleGallery();
    shoot(&filters, "kit-gallery-filters-pickers.png");
}

#include "FakePhotoChannel.h"
#include "kit/gallery/PhotoPicker.h"
#include "kit/region/CityPicker.h"

// Shows each picker as a window of its own. The city picker starts with an address of four levels;
// the photo picker gets its items from a fake channel, so no real photo library is needed.
TEST(Gallery, RendersTheCityAndPhotoPickers)
{
    CityPicker city([](const CityAddress&) {},
                    {{"province", "广东省"}, {"city", "深圳市"}, {"district", "南山区"}, {"street", "南头街道"}});
    city.resize(480, 560);
    city.show();
    settleGallery();
    shoot(&city, "kit-gallery-city-picker.png");

    auto channel = std::make_shared<kittest::FakePhotoChannel>();
    channel->itemCount = 23;
    PhotoMainPage photos(PhotoPickerOptions::themed(nullptr, 3, PickType::all), PhotoManager(channel), {});
    photos.resize(480, 640);
    photos.show();
    // Loading goes on in the event loop, which this wait keeps running for up to 3 seconds. It
    // needs both conditions: with the first load done and no more to come, the positions toggled
    // below exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos.loaded() && photos.provider().noMore(); }, 3000));
    // The photos are picked out of grid order, so a mark that follows the order of choice can be
    // told from one that follows the position.
    for (int i : {2, 0, 7})
        photos.toggle(i);
    settleGallery();
    shoot(&photos, "kit-gallery-photo-picker.png");
}
