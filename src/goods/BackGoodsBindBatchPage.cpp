/*
 * Shows the dialog for entering a batch number and, for goods with a shelf life, a production
 * date. The widgets hold no rules of their own: typing and date picking go to rules_, and the date
 * labels are redrawn from it. Confirming asks rules_ for the finished line, which travels as the
 * dialog's result back to the caller waiting in open().
 */
#include "goods/BackGoodsBindBatchPage.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/pickers/DatePicker.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace goods {

using model::GoodsDetailDto;

BackGoodsBindBatchPage::BackGoodsBindBatchPage(GoodsDetailDto line, QWidget* parent)
    : kit::BaseGoodsDialog(parent)
    , rules_(std::move(line))
{
}

QCoro::Task<std::optional<GoodsDetailDto>> BackGoodsBindBatchPage::open(const QWidget* context, GoodsDetailDto line)
{
    auto* page = new BackGoodsBindBatchPage(std::move(line));
    const QVariant result = co_await page->show(context);
    // Closing the dialog without confirming gives a result that holds no line, which becomes none
    // here.
    if (!result.canConvert<GoodsDetailDto>())
        co_return std::nullopt;
    co_return result.value<GoodsDetailDto>();
}

double BackGoodsBindBatchPage::dialogWidth() const { return kit::ScreenAdapter::w(702); }
double BackGoodsBindBatchPage::dialogHeight() const { return kit::ScreenAdapter::h(650); }

// Name and picture are optional in the line; a missing one is given as empty text.
QString BackGoodsBindBatchPage::goodsName() const { return rules_.line().pFullName.value_or(QString()); }
QString BackGoodsBindBatchPage::goodsPicUrl() const { return rules_.line().picUrl.value_or(QString()); }
QString BackGoodsBindBatchPage::goodsBarcode() const { return rules_.line().fullbarcode; }

QWidget* BackGoodsBindBatchPage::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(dialogPadding());
    column->addWidget(buildGoodsInfoWidget());

    auto* rows = new QGridLayout;
    // The columns share the width 1 to 4, so the captions get about a fifth of it.
    rows->setColumnStretch(0, 1);
    rows->setColumnStretch(1, 4);
    kit::ZeltoTextFieldOptions options;
    options.hintText = QStringLiteral("录入批次号");
    options.maxLength = BackGoodsBindBatch::kMaxLength;
    // The batch number is trimmed on its way in: the field may still show outer spaces, and an
    // entry of spaces alone counts as empty on confirming.
    options.onChanged = [this](const QString& text) { rules_.setBatchNo(text); };
    auto* batchNo = new kit::ZeltoTextField(kit::ScreenAdapter::w(12), kit::ScreenAdapter::w(22), options);
    batchNo->setObjectName(QStringLiteral("batchNo"));
    kit::declareCodes(batchNo, kit::ScannedCode::typed);
    rows->addWidget(new QLabel(QStringLiteral("批次号")), 0, 0);
    rows->addWidget(batchNo, 0, 1);

    // Without a shelf life these rows are not built, and produce_ and expire_ stay null.
    if (rules_.hasDates()) {
        auto* produceArea = new kit::TapArea([this] { pickProduceDate(); });
        produceArea->setObjectName(QStringLiteral("produceDate"));
        auto* produceLayout = new QHBoxLayout(produceArea);
        produce_ = new QLabel;
        produceLayout->addWidget(produce_, 1);
        produceLayout->addWidget(new QLabel(QStringLiteral("📅")));
        produceArea->setToolTip(QStringLiteral("录入生产日期"));
        expire_ = new QLabel;
        expire_->setObjectName(QStringLiteral("expireDate"));
        expire_->setToolTip(QStringLiteral("到期日期"));
        expire_->setStyleSheet(QStringLiteral("background: #F5F5F5;"));
        rows->addWidget(new QLabel(QStringLiteral("生产日期")), 1, 0);
        rows->addWidget(produceArea, 1, 1);
        rows->addWidget(new QLabel(QStringLiteral("到期日期")), 2, 0);
        rows->addWidget(expire_, 2, 1);
        // The labels are created empty; this fills in the starting dates.
        showDates();
    }
    column->addLayout(rows);
    column->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("confirm"));
    connect(ok, &QPushButton::clicked, this, [this] { confirmClicked(); });
    column->addWidget(ok);
    return content;
}

// Call this after each change of the production date, since the labels do not follow rules_ by
// themselves.
void BackGoodsBindBatchPage::showDates()
{
    if (produce_)
        produce_->setText(BackGoodsBindBatch::shownDate(rules_.produceDate()));
    if (expire_)
        expire_->setText(BackGoodsBindBatch::shownDate(rules_.expireDate()));
}

kit::DatePicker* BackGoodsBindBatchPage::pickProduceDate()
{
    // The picker answers later, when this dialog may already be gone; the guarded pointer is then
    // null and the answer is dropped.
    const QPointer<BackGoodsBindBatchPage> self(this);
    return kit::DatePicker::showDatePicker(this, rules_.produceDate().date(), [self](const std::optional<QDate>& date) {
        if (!self || !date)
            return;
        // Moves the expiry as well: with a shelf life of 30 days, picking 2024-03-01 gives
        // 2024-03-31. Both labels therefore need redrawing.
        self->rules_.chooseProduceDate(*date);
        self->showDates();
    });
}

void BackGoodsBindBatchPage::confirmClicked()
{
    // The toast callback runs only during this call, so capturing this is enough here.
    const auto line = rules_.confirm([this](const QString& text) { kit::ZeltoToast::show(this, text); });
    // With no batch number there is no line, and the dialog stays open for the user to type one.
    // The type wrapped here must match the one open() unpacks.
    if (line)
        closeDialog(QVariant::fromValue(*line));
}

} // namespace goods
