/*
 * Shows one goods line in a dialog and passes every edit to PtypeDetailRules, which holds the
 * values and applies the limits. Control runs in a circle: a field, switch or button calls a
 * method of rules_, then showValues() writes the outcome back into the widgets, so a value that
 * was cut or refused corrects itself on screen. Unit, retail price, batch and serial numbers are
 * coroutines that wait for a load or another page and check that the dialog still exists before
 * they touch it. open() is the entry for callers, and confirmClicked() closes with the result of
 * submit().
 */
#include "goods/PtypeDetailPage.h"

#include "core/Alive.h"
#include "core/Seams.h"
#include "goods/BackGoodsBindBatchPage.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "goods/PtypeDetailKeyboard.h"
#include "goods/PtypeModel.h"
#include "goods/PtypeTextField.h"
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace goods {

using model::GoodsDetailDto;

namespace {

// One input shared by all pages. As a static inside the function it is built at the first call, so
// it can be used even while other statics are still being set up.
PtypeDetailPage::RetailPriceInput& retailInputSlot()
{
    static PtypeDetailPage::RetailPriceInput input;
    return input;
}
TILL_SEAM("goods::PtypeDetailPage::setRetailPriceInput", retailInputSlot());

// The size is kept at 1 or more, because Qt refuses a pixel size of zero or less, which a small
// scale could give after the cut to int.
QFont detailFont(double points, int weight = 400)
{
    QFont f;
    f.setPixelSize(qMax(1, int(kit::ScreenAdapter::sp(points))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QLabel* textLabel(const QString& text, double points, const QString& color = QStringLiteral("#333333"))
{
    auto* label = new QLabel(text);
    label->setFont(detailFont(points));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

} // namespace

void PtypeDetailPage::setRetailPriceInput(RetailPriceInput input) { retailInputSlot() = std::move(input); }
const PtypeDetailPage::RetailPriceInput& PtypeDetailPage::retailPriceInput() { return retailInputSlot(); }

// The rights and the system settings are handed to rules_ once, here. A change of either while the
// dialog is open does not reach the rules.
PtypeDetailPage::PtypeDetailPage(int index, const model::GoodsBillDto& bill, model::BillType billType, bool editable,
                                 QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , rules_(index, bill, billType, editable,
             PtypeDetailRights::of(settings::SpTool::getPermission(), billType), settings::SpTool::getSystemConfig())
{
    setObjectName(QStringLiteral("ptypeDetailPage"));
    // Price, discount, total, quantity: no code is a value here.
    kit::declareCodes(this, kit::ScannedCode::refused);
    // The callback holds a bare pointer to the page. That works because rules_ is a member and
    // goes away together with it.
    rules_.toast = [this](const QString& text) { kit::ZeltoToast::show(this, text); };
}

// Builds the page, checks the index, shows the dialog and turns its QVariant answer back into a
// typed result. The refresher is stored before the dialog shows, since chooseUnit() passes it on.
QCoro::Task<std::optional<PtypeDetailResult>> PtypeDetailPage::open(const QWidget* context, int index,
                                                                    model::GoodsBillDto bill, model::BillType billType,
                                                                    bool editable, PriceRefresher refresher)
{
    auto* page = new PtypeDetailPage(index, bill, billType, editable);
    page->refresher_ = std::move(refresher);
    // An index outside the bill's lines ends here. The page was not shown yet and has no parent,
    // so it is deleted by hand, and the caller gets the same empty answer as after a cancel.
    if (!page->rules().valid()) {
        delete page;
        co_return std::nullopt;
    }
    const QVariant result = co_await page->show(context);
    // Only confirmClicked() closes with a PtypeDetailResult; closing by the cross passes no value,
    // so the conversion fails and the answer is empty.
    if (!result.canConvert<PtypeDetailResult>())
        co_return std::nullopt;
    co_return result.value<PtypeDetailResult>();
}

double PtypeDetailPage::dialogWidth() const { return kit::ScreenAdapter::w(604); }
// An editable line gets 310 design units more than a read-only one, a little over the 300 that the
// keypad takes.
double PtypeDetailPage::dialogHeight() const { return kit::ScreenAdapter::h(rules_.editable() ? 830 : 520); }

QWidget* PtypeDetailPage::buildTitle() { return header(); }

// Builds the top part: picture, name and price on the left, close button and unit chip on the
// right. The price and unit labels start empty, and showValues() fills them.
QWidget* PtypeDetailPage::header()
{
    const auto& line = rules_.line();
    auto* box = new QWidget;
    box->setFixedHeight(kit::ScreenAdapter::hi(95));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kit::ScreenAdapter::wi(24), kit::ScreenAdapter::hi(10), 0, 0);
    row->addWidget(new kit::ZeltoImage(QVariant(line.picUrl.value_or(QString())), kit::ScreenAdapter::w(85),
                                       kit::ScreenAdapter::w(85)));
    auto* names = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    QLabel* name = nullptr;
    // A combo row shows its name in bold with a badge and without properties. Other lines have the
    // text of their properties added to the name.
    if (line.comboRow) {
        name = textLabel(line.pFullName.value_or(QString()), 18);
        name->setFont(detailFont(18, 700));
        nameRow->addWidget(name, 1);
        auto* badge = textLabel(QStringLiteral("套"), 16, QStringLiteral("white"));
        badge->setStyleSheet(QStringLiteral("color: white; background: #8A4CF0; font-weight: bold; padding: 0 4px;"));
        nameRow->addWidget(badge);
    } else {
        name = textLabel(line.pFullName.value_or(QString()) + pricing::BillTool::getPropName(line.prop), 24);
        nameRow->addWidget(name, 1);
    }
    name->setObjectName(QStringLiteral("detailName"));
    names->addLayout(nameRow);
    auto* priceRow = new QHBoxLayout;
    priceLabel_ = textLabel(QString(), 28, QStringLiteral("#F23D3D"));
    priceLabel_->setObjectName(QStringLiteral("detailPrice"));
    priceRow->addWidget(priceLabel_);
    // Needs both the rule and a registered input. This is decided once while the header is built,
    // so editRetailPrice() tests both again at the tap, when the line may have become a gift.
    if (rules_.retailEditShown() && retailInputSlot()) {
        // A tap handler cannot wait for a coroutine, so the task runs on by itself and the empty
        // continuation takes its end. The other buttons here start their tasks the same way.
        auto* edit = new kit::TapArea([this] { editRetailPrice().then([] {}); });
        edit->setObjectName(QStringLiteral("retailPriceEdit"));
        auto* editLayout = new QHBoxLayout(edit);
        editLayout->setContentsMargins(0, 0, 0, 0);
        editLayout->addWidget(new kit::IconFont(QStringLiteral("bianji"), kit::ScreenAdapter::w(22)));
        priceRow->addWidget(edit);
    }
    priceRow->addStretch(1);
    names->addLayout(priceRow);
    row->addLayout(names, 1);

    auto* right = new QVBoxLayout;
    auto* close = new kit::TapArea([this] { closeDialog(); });
    close->setObjectName(QStringLiteral("detailClose"));
    auto* closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->addWidget(new kit::ZeltoIconFont(QStringLiteral("guanbi"), kit::ScreenAdapter::w(24)), 0,
                           Qt::AlignRight);
    right->addWidget(close);
    // Without the chip unitLabel_ stays null, and showValues() passes over it.
    if (rules_.unitChipShown()) {
        auto* chip = new kit::TapArea([this] { chooseUnit().then([] {}); });
        chip->setObjectName(QStringLiteral("unitChip"));
        chip->setFixedSize(kit::ScreenAdapter::wi(142), kit::ScreenAdapter::hi(52));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("background: #F5F5F5; border-radius: 6px;"));
        auto* chipLayout = new QHBoxLayout(chip);
        unitLabel_ = textLabel(QString(), 20);
        chipLayout->addWidget(unitLabel_);
        right->addWidget(chip);
    }
    row->addLayout(right);
    return box;
}

// Frames a field with its caption in front and, if one is given, its unit behind. The field takes
// all the width that the two texts leave.
QWidget* PtypeDetailPage::fieldRow(const QString& label, QWidget* field, const QString& unit)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("detailRow"));
    box->setFixedHeight(kit::ScreenAdapter::hi(65));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector limits the border to the box. A bare rule would pass down to the labels and the
    // field inside and draw a border around each of them.
    box->setStyleSheet(QStringLiteral("#detailRow { border: 1px solid #CDCDCD; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(kit::ScreenAdapter::wi(16), 0, kit::ScreenAdapter::wi(16), 0);
    row->addWidget(textLabel(label, 24));
    row->addWidget(field, 1);
    if (!unit.isEmpty())
        row->addWidget(textLabel(unit, 24));
    return box;
}

// Creates the fields with what stays fixed for them, such as decimal places, upper limit and
// callback. Their texts and enabled states come from showValues() at the end, so the options set
// here leave the text out.
QWidget* PtypeDetailPage::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit::ScreenAdapter::hi(10));

    PtypeTextFieldOptions d;
    d.afterPoint = rules_.discountPlaces();
    // The discount is typed in tenths, so 10 is the full price and 8.5 is 85% of it.
    d.maxValue = core::Decimal(10);
    d.onChange = [this](const QString& t) {
        rules_.onDiscountChange(t);
        showValues();
    };
    discount_ = new PtypeTextField(d);
    discount_->setObjectName(QStringLiteral("detailDiscount"));

    PtypeTextFieldOptions p;
    p.afterPoint = rules_.pricePlaces();
    p.maxValue = rules_.maxPrice();
    p.tips = PtypeDetailRules::priceTips;
    // The rules may cut the typed price to their maximum. Calling showValues() afterwards puts the
    // cut price in the field and brings discount and amount in line with it.
    p.onChange = [this](const QString& t) {
        rules_.onDiscountPriceChange(t);
        showValues();
    };
    price_ = new PtypeTextField(p);
    price_->setObjectName(QStringLiteral("detailPrice"));

    PtypeTextFieldOptions t;
    t.afterPoint = rules_.totalPlaces();
    // The amount follows from price and quantity and is not typed, so showValues() passes false
    // for it as well.
    t.enable = false;
    total_ = new PtypeTextField(t);
    total_->setObjectName(QStringLiteral("detailTotal"));

    // The quantity: minus, a keypad number field, plus; read-only text when
    // the line may not be edited.
    quantity_ = new QWidget;
    quantity_->setObjectName(QStringLiteral("detailQuantity"));
    quantity_->setFixedSize(kit::ScreenAdapter::wi(180), kit::ScreenAdapter::hi(40));
    auto* qRow = new QHBoxLayout(quantity_);
    qRow->setContentsMargins(0, 0, 0, 0);
    if (rules_.editable()) {
        // Counts from the quantity held by the rules, taking an unreadable text as zero, and stops
        // at zero: 0.5 less one gives 0, while 0.5 plus one gives 1.5. The upper limit and the
        // serial number check are left to onCountChange(), so plus at the maximum changes nothing.
        auto step = [this](int by) {
            core::Decimal next = core::Decimal::parse(rules_.qtyText()).value_or(core::Decimal(0)) + core::Decimal(by);
            if (next < core::Decimal(0))
                next = core::Decimal(0);
            rules_.onCountChange(next.toQString());
            showValues();
        };
        auto* sub = new kit::StepperButton(
            new kit::ZeltoIconFont(QStringLiteral("jiajianqijian"), 22, QStringLiteral("#666666")), true);
        sub->setObjectName(QStringLiteral("detailQtySub"));
        // The lambda is captured by copy, because the local variable is gone by the time a click
        // arrives.
        connect(sub, &QAbstractButton::clicked, this, [step] { step(-1); });
        PtypeTextFieldOptions q;
        q.afterPoint = settings::SpTool::getSystemConfig().sysDigitalQty;
        q.maxValue = rules_.maxQty();
        q.textAlign = Qt::AlignCenter;
        // Typed quantities take the same way as the two buttons, so the same limits hold for both.
        q.onChange = [this](const QString& text) {
            rules_.onCountChange(text);
            showValues();
        };
        auto* field = new PtypeTextField(q);
        field->setObjectName(QStringLiteral("detailQtyField"));
        auto* add = new kit::StepperButton(
            new kit::ZeltoIconFont(QStringLiteral("jiajianqijia"), 22, QStringLiteral("#2288FC")), false);
        add->setObjectName(QStringLiteral("detailQtyAdd"));
        connect(add, &QAbstractButton::clicked, this, [step] { step(1); });
        qRow->addWidget(sub);
        qRow->addWidget(field, 1);
        qRow->addWidget(add);
    } else {
        // The container holds either this label or the number field, never both. showValues()
        // looks for each by its object name and fills the one it finds.
        auto* text = textLabel(QString(), 24, QStringLiteral("#F23D3D"));
        text->setObjectName(QStringLiteral("detailQtyText"));
        qRow->addWidget(text);
    }

    auto* quantityRow = new QWidget;
    auto* qBox = new QHBoxLayout(quantityRow);
    qBox->setContentsMargins(0, 0, 0, 0);
    qBox->addWidget(textLabel(QStringLiteral("数量"), 24));
    qBox->addStretch(1);
    qBox->addWidget(quantity_);

    // The switch's new state is ignored. toggleGift() turns the flag held by the rules and may
    // refuse; showValues() then sets the switch to what the rules hold, so a refused tap springs
    // back.
    gift_ = new kit::ZeltoPosSwitch(
        rules_.line().gift,
        [this](bool) {
            // The focused field gives up the focus before the line changes, since a gift line
            // turns the discount and price fields off.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            rules_.toggleGift();
            showValues();
        },
        kit::ScreenAdapter::w(100), kit::ScreenAdapter::h(40));
    gift_->setObjectName(QStringLiteral("detailGift"));
    auto* giftRow = new QWidget;
    auto* gBox = new QHBoxLayout(giftRow);
    gBox->setContentsMargins(0, 0, 0, 0);
    gBox->addWidget(textLabel(QStringLiteral("赠品"), 24));
    gBox->addStretch(1);
    gBox->addWidget(gift_);

    // Puts two parts side by side at equal width. A null second part becomes an empty widget with
    // the same stretch, so the gift row fills only the left half and lines up with the rows above.
    auto pair = [](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(kit::ScreenAdapter::wi(24), kit::ScreenAdapter::hi(5), kit::ScreenAdapter::wi(24),
                                kit::ScreenAdapter::hi(5));
        row->setSpacing(kit::ScreenAdapter::wi(24));
        row->addWidget(a, 1);
        row->addWidget(b ? b : new QWidget, 1);
        return row;
    };
    column->addLayout(pair(fieldRow(QStringLiteral("折"), discount_, QString()), quantityRow));
    column->addLayout(pair(fieldRow(QStringLiteral("售价"), price_, QStringLiteral("元")),
                           fieldRow(QStringLiteral("金额"), total_, QStringLiteral("元"))));
    column->addLayout(pair(giftRow, nullptr));
    // When there is no keypad, keyboard_ stays null and showValues() skips it.
    if (rules_.keypadShown()) {
        PtypeDetailKeyboardOptions k;
        k.width = kit::ScreenAdapter::w(604);
        k.height = kit::ScreenAdapter::h(300);
        k.horizontalInset = kit::ScreenAdapter::w(24);
        keyboard_ = new PtypeDetailKeyboard(k);
        column->addWidget(keyboard_);
    }
    column->addStretch(1);
    column->addWidget(bottomBar());
    // Has to come after the last widget is made: it fills only the widgets that exist at that
    // moment.
    showValues();
    return body;
}

// The batch and serial buttons are made only when the rules ask for them. The stretch after them
// keeps the confirm button at the right edge in either case.
QWidget* PtypeDetailPage::bottomBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("detailBottom"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#detailBottom { border-top: 1px solid #CDCDCD; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kit::ScreenAdapter::wi(22), kit::ScreenAdapter::hi(22), kit::ScreenAdapter::wi(22),
                            kit::ScreenAdapter::hi(22));
    row->setSpacing(kit::ScreenAdapter::wi(10));
    auto binding = [](const QString& text, const QString& name) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFont(detailFont(28));
        b->setFixedHeight(kit::ScreenAdapter::hi(80));
        b->setStyleSheet(QStringLiteral("border: 2px solid #CDCDCD; border-radius: 6px; color: #333333; padding: 0 22px;"));
        return b;
    };
    if (rules_.batchButtonShown()) {
        auto* b = binding(QStringLiteral("批次号"), QStringLiteral("detailBatch"));
        connect(b, &QPushButton::clicked, this, [this] { bindBatch().then([] {}); });
        row->addWidget(b);
    }
    if (rules_.serialButtonShown()) {
        auto* b = binding(QStringLiteral("序列号"), QStringLiteral("detailSerial"));
        connect(b, &QPushButton::clicked, this, [this] { bindSerials().then([] {}); });
        row->addWidget(b);
    }
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("detailConfirm"));
    ok->setFixedSize(kit::ScreenAdapter::wi(160), kit::ScreenAdapter::hi(80));
    ok->setFont(detailFont(28));
    ok->setStyleSheet(QStringLiteral("background: #2288FC; color: white; border-radius: 6px;"));
    connect(ok, &QPushButton::clicked, this, [this] { confirmClicked(); });
    confirm_ = ok;
    row->addWidget(ok);
    return bar;
}

// Copies the state of the rules into the widgets and never the other way. Each edit has to end
// with this call, because one change can move several values: a new discount also alters price and
// amount. The null checks are needed since the set of widgets depends on the bill, the rights and
// the line.
void PtypeDetailPage::showValues()
{
    const auto& line = rules_.line();
    if (priceLabel_)
        priceLabel_->setText(QStringLiteral("¥") + line.currencyPrice.toQString());
    if (unitLabel_)
        unitLabel_->setText(rules_.unitChipText());
    // Starts from the options the field already has and replaces just text and enabled state, so
    // places, limit, tip and callback set in buildContent() survive.
    auto show = [](PtypeTextField* field, const QString& text, bool enable) {
        if (!field)
            return;
        PtypeTextFieldOptions o = field->fieldOptions();
        o.textString = text;
        o.enable = enable;
        field->setFieldOptions(o);
    };
    show(discount_, rules_.discountText(), rules_.discountEnabled());
    show(price_, rules_.priceText(), rules_.priceEnabled());
    show(total_, rules_.totalText(), false);
    // Only the container is kept as a member, so the field is found by name. On a read-only line
    // the search gives null and show() returns at once.
    if (auto* field = quantity_ ? quantity_->findChild<PtypeTextField*>(QStringLiteral("detailQtyField")) : nullptr)
        show(field, rules_.qtyText(), true);
    if (auto* text = quantity_ ? quantity_->findChild<QLabel*>(QStringLiteral("detailQtyText")) : nullptr)
        text->setText(rules_.qtyText());
    if (gift_)
        gift_->setValue(line.gift);
    // A gift or another change can switch the keypad on or off while the dialog is open, so this
    // is renewed with the values.
    if (keyboard_)
        keyboard_->setEnable(rules_.keypadActive());
}

// An empty answer keeps the dialog open with all edits in place. For a negative amount submit()
// has already shown the reason, so nothing more is said here.
void PtypeDetailPage::confirmClicked()
{
    auto result = rules_.submit();
    if (!result)
        return;
    closeDialog(QVariant::fromValue(*result));
}

// Loads the units at the first tap and keeps them in units_ for later taps. A failed load leaves
// units_ empty, so the next tap asks again.
QCoro::Task<void> PtypeDetailPage::chooseUnit()
{
    if (!rules_.unitChipActive())
        co_return;
    // The dialog may be closed during the wait, so nothing of the page may be used after a
    // co_await until this has been checked.
    core::Alive alive(this);
    if (units_.empty()) {
        // The ids are copied into locals, which live in the coroutine through the whole wait,
        // whatever happens to the line meanwhile.
        const QString ptypeId = rules_.line().ptypeId;
        const QString skuId = rules_.line().skuId.value_or(QString());
        auto answer = co_await PtypeModel::getPtypeUnitList(this, ptypeId, skuId);
        if (!alive)
            co_return;
        if (!answer) {
            kit::ZeltoToast::show(this, answer.error().message);
            co_return;
        }
        units_ = std::move(answer.value());
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("unitList"));
    list->setFixedWidth(kit::ScreenAdapter::wi(200));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet(QStringLiteral("background: white; border-radius: 6px;"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    for (const auto& unit : units_) {
        auto* item = new kit::TapArea([this, unit] {
            kit::ZeltoPopWindow::disMiss();
            // The page and the unit are parameters instead of captures. A coroutine keeps copies
            // of its parameters, whereas captures live in the lambda object, and this one is gone
            // right after the call.
            [](PtypeDetailPage* self, model::PtypeUnitDto chosen) -> QCoro::Task<void> {
                const core::Alive alive(self);
                const bool changed = co_await self->rules_.changeUnit(self, std::move(chosen), self->refresher_);
                // After a refusal the line is unchanged and changeUnit() has given the reason, so
                // the shown values can stay.
                if (alive && changed)
                    self->showValues();
            }(this, unit).then([] {});
        });
        item->setObjectName(QStringLiteral("unitItem"));
        item->setFixedHeight(kit::ScreenAdapter::hi(60));
        auto* itemLayout = new QHBoxLayout(item);
        itemLayout->addWidget(textLabel(unit.unitName, 26, QStringLiteral("#666666")));
        column->addWidget(item);
    }
    // 58 is the list's width of 200 less the chip's 142: the shift to the left makes up for the
    // extra width.
    if (QWidget* chip = findChild<QWidget*>(QStringLiteral("unitChip")))
        kit::ZeltoPopWindow::show(chip, list, -kit::ScreenAdapter::wi(58), kit::ScreenAdapter::hi(2));
}

// Offers the line's current retail price as the starting text. No text back means cancelled and
// leaves the line as it is, whereas the same text back still goes through applyRetailPrice().
QCoro::Task<void> PtypeDetailPage::editRetailPrice()
{
    const auto& input = retailInputSlot();
    if (!input || !rules_.retailEditShown())
        co_return;
    core::Alive alive(this);
    const QString start = rules_.line().currencyPrice.toQString();
    auto text = co_await input(this, start, rules_.pricePlaces());
    if (!alive || !text)
        co_return;
    rules_.applyRetailPrice(*text);
    showValues();
}

// Sends a copy of the line to one of two pages: bills with out lines pick from the store's
// batches, other bills use the back-goods page. Nothing is written to the rules until a bound line
// comes back.
QCoro::Task<void> PtypeDetailPage::bindBatch()
{
    core::Alive alive(this);
    GoodsDetailDto line = rules_.line();
    std::optional<GoodsDetailDto> bound;
    if (rules_.picksStoreBatch())
        bound = co_await GoodsBindBatchPage::open(this, std::move(line));
    else
        bound = co_await BackGoodsBindBatchPage::open(this, std::move(line));
    if (!alive || !bound)
        co_return;
    rules_.applyBatch(*bound);
    showValues();
}

// A line that still lacks its batch is turned away with a message before the page opens.
QCoro::Task<void> PtypeDetailPage::bindSerials()
{
    if (const auto refusal = rules_.serialRefusal()) {
        kit::ZeltoToast::show(this, *refusal);
        co_return;
    }
    core::Alive alive(this);
    GoodsDetailDto copy = GoodsDetailDto::copyOf(rules_.line());
    std::vector<QString> inUse = rules_.serialsInUse();
    const model::BillType billType = rules_.billType();
    // Passed as the last argument: true for a line that may not be edited.
    const bool limit = !rules_.editable();
    auto bound = co_await GoodsBindSnPage::open(this, std::move(copy), std::move(inUse), billType, limit);
    if (!alive || !bound)
        co_return;
    rules_.applySerials(*bound);
    showValues();
}

} // namespace goods
