/*
 * Shows a GiftPage as widgets and feeds the cashier's input back into it. The page object holds
 * the counts and the search result, while the widgets only mirror them, so rows can be thrown away
 * and rebuilt at will. Typed counts and the random spread go to the page first, then to the
 * steppers, the remaining text and last the change callback. Submitting a search changes which
 * rows are shown and rebuilds them. Steppers are found by the gift's index in the full row list,
 * not by its place on screen.
 */
#include "goods/GiftPageWidget.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/images/ZeltoImage.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/PreferenceError.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace goods {

using core::Decimal;
using kit::ScreenAdapter;

namespace {

// Asked for with each countable row that is built. Without the catch a failing read would end
// buildRow() and with it the widget's constructor.
settings::SystemConfigDto giftPageConfig()
{
    try {
        return settings::SpTool::getSystemConfig();
    } catch (const std::exception&) {
        return {}; // no login: the defaults
    }
}

QWidget* giftDivider()
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    return line;
}

} // namespace

GiftPageWidget::GiftPageWidget(GiftPage page, std::function<void()> onChange, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), onChange_(std::move(onChange)), random_(pricing::RandomGiftUtil::systemRandom())
{
    setObjectName(QStringLiteral("giftPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(ScreenAdapter::wi(20), 0, ScreenAdapter::wi(20), ScreenAdapter::hi(10));
    column->setSpacing(ScreenAdapter::hi(8));
    // On a page without counts remaining_ stays null, the random button further down is left out
    // and the rows get no steppers; refreshHeader() and randomSpread() cope with that.
    if (page_.countable()) {
        remaining_ = new QLabel;
        remaining_->setObjectName(QStringLiteral("giftRemaining"));
        remaining_->setStyleSheet(QStringLiteral("color: #333333; font-size: %1px;").arg(ScreenAdapter::sp(20)));
        column->addWidget(remaining_);
        column->addWidget(giftDivider());
    }
    auto* searchRow = new QHBoxLayout;
    auto* icon = new QLabel(QStringLiteral("🔍"));
    searchRow->addWidget(icon);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("giftSearch"));
    kit::declareCodes(search_, kit::ScannedCode::typed);
    search_->setPlaceholderText(GiftPage::searchHint);
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // The text is taken before clearing, otherwise the search would be submitted empty.
        // Clearing lets the next scan or typed word start in an empty field instead of being
        // appended to the last one.
        const QString text = search_->text();
        search_->clear();
        searchSubmitted(text);
    });
    searchRow->addWidget(search_, 1);
    column->addLayout(searchRow);
    column->addWidget(giftDivider());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rowsBox_ = new QWidget;
    rows_ = new QVBoxLayout(rowsBox_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(rowsBox_);
    column->addWidget(scroll, 1);

    if (page_.countable()) {
        auto* random = new QPushButton(GiftPage::randomText);
        random->setObjectName(QStringLiteral("giftRandom"));
        random->setFixedSize(ScreenAdapter::wi(180), ScreenAdapter::hi(66));
        random->setStyleSheet(QStringLiteral("QPushButton{background:#FF8A00;color:white;border:none;border-radius:6px;font-size:%1px;}")
                                  .arg(ScreenAdapter::sp(18)));
        connect(random, &QPushButton::clicked, this, [this] { randomSpread(); });
        column->addWidget(random, 0, Qt::AlignHCenter);
    }
    // Needs rows_ and page_ in place, so it comes after the scroll area is set up.
    rebuildRows();
    refreshHeader();
}

void GiftPageWidget::refreshHeader()
{
    if (remaining_)
        remaining_->setText(page_.remainingText());
}

QList<QWidget*> GiftPageWidget::rowWidgets() const
{
    QList<QWidget*> out;
    if (!rows_)
        return out;
    // The layout also holds dividers and the closing stretch, so rows are picked by object name.
    // Three shown gifts make six items (three rows, two dividers, one stretch), of which three are
    // returned.
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* w = rows_->itemAt(i)->widget(); w && w->objectName() == QStringLiteral("giftRow"))
            out << w;
    return out;
}

void GiftPageWidget::rebuildRows()
{
    // Empties the layout before filling it again. Taking an item does not delete its widget, so
    // both are released here; deleteLater() lets a row finish an event it may still be handling.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Sized by all rows, not just the shown ones, and filled by buildRow(). If a search leaves
    // only row 3 of five, steppers_[3] is set and the other four entries stay null.
    steppers_.assign(page_.rows().size(), nullptr);
    for (size_t k = 0; k < page_.shown().size(); ++k) {
        if (k > 0)
            rows_->addWidget(giftDivider());
        rows_->addWidget(buildRow(page_.shown()[k]));
    }
    rows_->addStretch(1);
}

// `index` is the gift's position in page_.rows(), which a search does not shift as it does the
// position on screen. The change callback captures it by value, and so stays right for the life of
// the row.
QWidget* GiftPageWidget::buildRow(size_t index)
{
    const GiftRow& gift = page_.rows()[index];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("giftRow"));
    row->setProperty("giftIndex", QVariant::fromValue<qulonglong>(index));
    row->setFixedHeight(ScreenAdapter::hi(80));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A picture from the network only by http(s); anything else shows the
    // placeholder, never another scheme.
    QString picture = gift.couponAsset;
    if (picture.isEmpty() && (gift.picUrl.startsWith(QLatin1String("http://"))
                              || gift.picUrl.startsWith(QLatin1String("https://"))))
        picture = gift.picUrl;
    auto* image = new kit::ZeltoImage(QVariant(picture), ScreenAdapter::w(120), ScreenAdapter::h(60), kit::BoxFit::cover);
    image->setFixedSize(ScreenAdapter::wi(120), ScreenAdapter::hi(60));
    layout->addWidget(image);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(gift.displayName);
    name->setObjectName(QStringLiteral("giftName"));
    name->setTextFormat(Qt::PlainText);
    auto* barcode = new QLabel(gift.barcode);
    barcode->setObjectName(QStringLiteral("giftBarcode"));
    barcode->setTextFormat(Qt::PlainText);
    barcode->setStyleSheet(QStringLiteral("color: #999999;"));
    texts->addWidget(name);
    texts->addWidget(barcode);
    layout->addLayout(texts, 1);
    if (page_.countable()) {
        const auto config = giftPageConfig();
        kit::ZeltoCountStepperOptions o;
        o.decimalPlaces = config.sysDigitalQty;
        // Starting from the stored count is what brings a gift back with its earlier number after
        // a search has hidden its row and a later one shows it again.
        o.notifier = kit::ZeltoCountStepperNotifier::withGlobalMaximum(gift.count, config.sysGlobalDecimalMax);
        o.onChanged = [this, index](const Decimal& value) { countTyped(index, value.toQString()); };
        auto* stepper = new kit::ZeltoCountStepper(o);
        stepper->setObjectName(QStringLiteral("giftStepper"));
        steppers_[index] = stepper;
        layout->addWidget(stepper);
    }
    return row;
}

void GiftPageWidget::countTyped(size_t index, const QString& text)
{
    // The page may keep less than was typed, and reports that as a cut. If 5 is typed and the page
    // keeps 3, the stepper still shows 5 until the kept count is written back below.
    const bool cut = page_.setCount(index, text);
    if (cut) {
        kit::ZeltoToast::showMsg(this, GiftPage::overLimitText);
        // The method is public and may be called for a row that has no stepper, because counts are
        // off or a search hides it.
        if (index < steppers_.size() && steppers_[index] && steppers_[index]->notifier()) {
            const Decimal& count = page_.rows()[index].count;
            // The second argument is true for a fractional count such as 2.5 and false for a whole
            // one such as 3.
            steppers_[index]->notifier()->setNumber(count, !count.isInteger());
        }
    }
    refreshHeader();
    if (onChange_)
        onChange_();
}

void GiftPageWidget::randomSpread()
{
    page_.randomSpread(random_);
    // Only rows on screen have a stepper to update; a hidden row picks up its new count from the
    // page when it is next built. The callback below runs once for the whole spread, not per row.
    for (size_t i = 0; i < steppers_.size(); ++i)
        if (steppers_[i] && steppers_[i]->notifier()) {
            const Decimal& count = page_.rows()[i].count;
            steppers_[i]->notifier()->setNumber(count, !count.isInteger());
        }
    refreshHeader();
    if (onChange_)
        onChange_();
}

void GiftPageWidget::searchSubmitted(const QString& text)
{
    // The page has to search first, since rebuildRows() reads its shown() list. Pointers taken
    // earlier from rowWidgets() must not be used afterwards, as those rows are waiting to be
    // deleted.
    page_.search(text);
    rebuildRows();
}

} // namespace goods
