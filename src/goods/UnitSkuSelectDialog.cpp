/*
 * Shows the window in which a unit and SKU record is picked and hands that record to a waiting
 * coroutine. UnitSkuChoice holds the state of the choice; the chip and quantity buttons change it
 * and then call refresh, which carries enabled flags, check marks and texts over to the widgets.
 * buildContent creates those widgets and ends with the first refresh. Confirming closes the dialog
 * with the record in a QVariant, which choose unpacks after its co_await.
 */
#include "goods/UnitSkuSelectDialog.h"

#include "goods/GoodsChoiceTexts.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ScrollColumn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace goods {

using kit::ScreenAdapter;
using model::PtypeListModel;

namespace {

constexpr int kChipsPerRow = 4;

QPushButton* makeChip(const QString& text)
{
    auto* chip = new QPushButton(text);
    chip->setObjectName(QStringLiteral("specChip"));
    // Checkable so that the :checked style can show the choice. Qt flips the state by itself on a
    // click, and refresh then sets it to what UnitSkuChoice holds.
    chip->setCheckable(true);
    chip->setFixedHeight(ScreenAdapter::hi(50));
    chip->setMaximumWidth(ScreenAdapter::wi(200));
    // Selected: blue border and text; disabled: filled grey.
    chip->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #333333; border: 1px solid #333333; }"
                                       "QPushButton:checked { color: #3478FF; border-color: #3478FF; }"
                                       "QPushButton:disabled { background: #EEEEEE; color: #999999; }"));
    return chip;
}

QGridLayout* chipGrid()
{
    // Created without a parent; the addLayout calls in buildContent hand the grid, and with it the
    // chips, to the scrolled column.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(ScreenAdapter::wi(24));
    grid->setVerticalSpacing(ScreenAdapter::hi(20));
    return grid;
}

} // namespace

UnitSkuSelectDialog::UnitSkuSelectDialog(PtypeListModel ptype, QSizeF size, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , choice_(std::move(ptype))
    , size_(size)
{
    setObjectName(QStringLiteral("UnitSkuSelectDialog"));
}

QCoro::Task<std::optional<PtypeListModel>> UnitSkuSelectDialog::choose(const QWidget* context, PtypeListModel ptype,
                                                                       QSizeF size)
{
    auto* dialog = new UnitSkuSelectDialog(std::move(ptype), size);
    const QVariant result = co_await dialog->show(context);
    // confirmClicked closes with a PtypeListModel. A result that cannot give one, such as an empty
    // QVariant, becomes nullopt.
    if (!result.canConvert<PtypeListModel>())
        co_return std::nullopt;
    co_return result.value<PtypeListModel>();
}

QWidget* UnitSkuSelectDialog::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(ScreenAdapter::wi(20), ScreenAdapter::hi(10), ScreenAdapter::wi(20), 0);

    // The goods: picture, name, price and barcode of the chosen record.
    const PtypeListModel& shown = choice_.chosenRecord() ? *choice_.chosenRecord() : choice_.ptype();
    // The SKU's own picture comes first; without a SKU, or with a missing or empty url, the
    // picture of the shown record is used.
    const QString skuPic = shown.sku && shown.sku->picUrl ? *shown.sku->picUrl : QString();
    auto* info = new QHBoxLayout;
    info->addWidget(new kit::ZeltoImage(skuPic.isEmpty() ? shown.picUrl.value_or(QString()) : skuPic,
                                        ScreenAdapter::h(130), ScreenAdapter::h(130)));
    auto* texts = new QVBoxLayout;
    // The labels are created without text, because refresh fills them at the end of this method
    // and after each tap.
    name_ = new QLabel;
    price_ = new QLabel;
    price_->setStyleSheet(QStringLiteral("color: #FF2626;"));
    barcode_ = new QLabel;
    texts->addWidget(name_);
    texts->addWidget(price_);
    texts->addWidget(barcode_);
    info->addLayout(texts, 1);
    column->addLayout(info);

    kit::ScrollColumn scroll;
    for (const auto& group : choice_.groups()) {
        scroll.column->addWidget(new QLabel(group.name));
        auto* grid = chipGrid();
        int i = 0;
        for (const auto& value : group.values) {
            auto* chip = makeChip(value.value.propvalueName.value_or(QString()));
            // The handler gets copies, as group and value are only loop references. A missing id
            // becomes an empty string, the form in which tapValue and isChosen compare it.
            const QString propId = group.propId;
            const QString valueId = value.value.propvalueId.value_or(QString());
            // Bound to clicked, which setChecked does not emit, so the refresh inside the handler
            // cannot start it again.
            connect(chip, &QPushButton::clicked, this, [this, propId, valueId] {
                choice_.tapValue(propId, valueId);
                refresh();
            });
            valueChips_.push_back(ValueChip{propId, valueId, chip});
            // The running number gives the cell: i = 5 lands in row 5 / 4 = 1 and column 5 % 4 =
            // 1, the second chip of the second row.
            grid->addWidget(chip, i / kChipsPerRow, i % kChipsPerRow);
            ++i;
        }
        scroll.column->addLayout(grid);
    }
    // Goods without units get neither the heading nor the grid. The chips are stored in the order
    // of units(), since refresh, unitChip and tapUnit all rely on the same index.
    if (!choice_.units().empty()) {
        scroll.column->addWidget(new QLabel(QStringLiteral("单位")));
        auto* grid = chipGrid();
        for (int i = 0; i < int(choice_.units().size()); ++i) {
            auto* chip = makeChip(choice_.units()[size_t(i)].unitName.value_or(QString()));
            connect(chip, &QPushButton::clicked, this, [this, i] {
                choice_.tapUnit(i);
                refresh();
            });
            unitChips_.push_back(chip);
            grid->addWidget(chip, i / kChipsPerRow, i % kChipsPerRow);
        }
        scroll.column->addLayout(grid);
    }
    scroll.column->addWidget(new QLabel(QStringLiteral("购买数量")));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("quantityBox"));
    box->setFixedSize(ScreenAdapter::wi(220), ScreenAdapter::hi(50));
    box->setStyleSheet(QStringLiteral("#quantityBox { border: 1px solid #DDDDDD; }"));
    auto* steps = new QHBoxLayout(box);
    steps->setContentsMargins(0, 0, 0, 0);
    minus_ = new QPushButton(QStringLiteral("-"));
    plus_ = new QPushButton(QStringLiteral("+"));
    quantity_ = new QLabel;
    quantity_->setAlignment(Qt::AlignCenter);
    steps->addWidget(minus_);
    steps->addWidget(quantity_, 1);
    steps->addWidget(plus_);
    connect(minus_, &QPushButton::clicked, this, [this] {
        // A refused step leaves the quantity at 1, so the refresh below shows the same number
        // again.
        if (!choice_.minus())
            kit::ZeltoToast::show(this, UnitSkuChoice::quantityTooSmallText);
        refresh();
    });
    connect(plus_, &QPushButton::clicked, this, [this] {
        choice_.plus();
        refresh();
    });
    scroll.column->addWidget(box);
    // The stretch takes the spare height and keeps the rows together at the top.
    scroll.column->addStretch(1);
    // Stretch factor 1 gives the scroll area the height left over, so a long list of chips scrolls
    // while the goods above and the bar below stay in view.
    column->addWidget(scroll.scroll, 1);

    auto* bar = new QHBoxLayout;
    selected_ = new QLabel;
    selected_->setObjectName(QStringLiteral("selectedText"));
    confirm_ = new QPushButton(QStringLiteral("确定"));
    confirm_->setObjectName(QStringLiteral("confirm"));
    connect(confirm_, &QPushButton::clicked, this, [this] { confirmClicked(); });
    bar->addWidget(selected_, 1);
    bar->addWidget(confirm_);
    column->addLayout(bar);
    // Must come last: refresh also writes to quantity_ and selected_, which do not exist earlier
    // in this method.
    refresh();
    return body;
}

QPushButton* UnitSkuSelectDialog::valueChip(const QString& propId, const QString& valueId) const
{
    // Both ids must match, as the same value id could occur under two properties. A pair that was
    // never built gives null.
    for (const ValueChip& chip : valueChips_) {
        if (chip.propId == propId && chip.valueId == valueId)
            return chip.button;
    }
    return nullptr;
}

QPushButton* UnitSkuSelectDialog::unitChip(int index) const
{
    // An index out of range gives null, and so does a chip already destroyed, because its QPointer
    // clears itself.
    return index >= 0 && index < int(unitChips_.size()) ? unitChips_[size_t(index)].data() : nullptr;
}

QString UnitSkuSelectDialog::selectedText() const
{
    QString text = choice_.selectedText();
    const auto& record = choice_.chosenRecord();
    // The stock belongs to one record, so it is added only once a record is chosen and carries a
    // quantity; while a property is still open the text ends with the choice.
    if (record && record->stockQty)
        text += QStringLiteral("(库存") + GoodsChoiceTexts::stock(*record) + QStringLiteral(")");
    return text;
}

void UnitSkuSelectDialog::refresh()
{
    for (const ValueChip& chip : valueChips_) {
        if (!chip.button)
            continue;
        // Looked up again by ids on each refresh, since a chip keeps no link to its Value; a chip
        // found in no group stays enabled.
        bool enabled = true;
        for (const auto& group : choice_.groups()) {
            if (group.propId != chip.propId)
                continue;
            for (const auto& v : group.values) {
                if (v.value.propvalueId.value_or(QString()) == chip.valueId)
                    enabled = v.enabled;
            }
        }
        chip.button->setEnabled(enabled);
        chip.button->setChecked(choice_.isChosen(chip.propId, chip.valueId));
    }
    // units() holds no duplicates, so at most one chip is checked. A second tap on the chosen unit
    // is unchecked by Qt and ignored by tapUnit, and this loop checks it again.
    for (int i = 0; i < int(unitChips_.size()); ++i) {
        if (unitChips_[size_t(i)])
            unitChips_[size_t(i)]->setChecked(choice_.chosenUnit() && *choice_.chosenUnit() == choice_.units()[size_t(i)]);
    }
    // Until a record is chosen, name, price and barcode come from the goods itself.
    const PtypeListModel& shown = choice_.chosenRecord() ? *choice_.chosenRecord() : choice_.ptype();
    // The labels are null until buildContent has run. This one test stands for all five, which are
    // created there together.
    if (name_) {
        name_->setText(shown.fullname);
        price_->setText(GoodsChoiceTexts::price(shown));
        barcode_->setText(QStringLiteral("SKU条码：") + shown.fullbarcode);
        quantity_->setText(QString::number(choice_.quantity()));
        selected_->setText(selectedText());
    }
}

void UnitSkuSelectDialog::confirmClicked()
{
    const auto answer = choice_.confirm();
    // Without a chosen record the dialog stays open after the toast, so the picking can go on.
    if (!answer) {
        kit::ZeltoToast::show(this, UnitSkuChoice::nothingChosenText);
        return;
    }
    // Wrapped as exactly the type that choose asks the QVariant for; another type would reach the
    // caller as no choice.
    closeDialog(QVariant::fromValue(*answer));
}

} // namespace goods
