/*
 * Puts the transfer screens' messages, questions and pick dialogs on a host widget, and builds the
 * small widgets those screens share. Each coroutine first checks that the host still exists, then
 * awaits a dialog and turns its result into a plain bool or optional, so callers handle no dialog
 * values. The host is held by a QPointer, which turns null when the widget is destroyed; a bill or
 * scan flow that outlives its screen then gets false or nullopt, the same as a cancel.
 */
#include "transfer/TransferUi.h"

#include "core/Alive.h"
#include "devices/voice/NotifyVoice.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/pages/BaseCommonDialog.h"
#include "sale/ExceptionItemWidget.h"
#include "settings/SpTool.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace transfer {

void WidgetBillUi::toast(const QString& text) { kit::ZeltoToast::show(host_, text); }
void WidgetBillUi::toastError(const QString& text) { kit::ZeltoToast::showError(host_, text); }
void WidgetBillUi::toastSuccess(const QString& text) { kit::ZeltoToast::showSuccess(host_, text); }

// Builds one row per reason and wraps the rows in a scroll area. An answer without exceptionInfo
// gives an empty list, not a failure. The result has no parent, so the caller must hand it to an
// owner, as both dialogs below do through childContent.
QWidget* WidgetBillUi::exceptionList(const model::BillSaveResultDto& result)
{
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 10, 0, 0);
    for (const auto& e : result.exceptionInfo.value_or(std::vector<model::BillSaveExceptionDto>()))
        rows->addWidget(sale::ExceptionItemWidget::fromRecord(e));
    // The stretch takes the spare height, so one or two reasons stay at the top instead of
    // spreading over the area.
    rows->addStretch();
    auto* scroll = new QScrollArea;
    // Lets the list follow the viewport's width and grow when an entry expands.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMinimumSize(600, 200);
    return scroll;
}

QCoro::Task<void> WidgetBillUi::showSaveErrors(model::BillSaveResultDto result)
{
    if (!host_)
        co_return;
    kit::AlertDialogOptions o;
    o.title = result.message.value_or(QString());
    o.childContent = exceptionList(result);
    co_await kit::DialogUtil::showAlertDialog(host_, std::move(o));
}

QCoro::Task<bool> WidgetBillUi::askContinue(model::BillSaveResultDto result)
{
    if (!host_)
        co_return false;
    kit::ConfirmDialogOptions o;
    o.title = result.message.value_or(QString());
    o.childContent = exceptionList(result);
    // The order matters: the answer is compared by position, 0 for "取消" and 1 for "继续".
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("继续")};
    const QVariant tapped = co_await kit::DialogUtil::showConfirmDialog(host_, labels, std::move(o));
    // Only position 1 confirms. A dialog closed without a value gives an invalid QVariant and
    // counts as a refusal.
    co_return tapped.isValid() && tapped.toInt() == 1;
}

namespace {

// The goods a scanned code found, one button each.
class GoodsPickDialog : public kit::BaseCommonDialog {
public:
    explicit GoodsPickDialog(std::vector<model::PtypeListModel> records) : records_(std::move(records)) {}

protected:
    double dialogWidth() const override { return 800; }
    double dialogHeight() const override { return 600; }
    QString title() const override { return QStringLiteral("选择商品"); }
    QWidget* buildContent() override
    {
        auto* w = new QWidget;
        auto* rows = new QVBoxLayout(w);
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const auto& r = records_[i];
            auto* b = new QPushButton(r.fullname + QLatin1Char(' ') + r.fullbarcode);
            b->setFlat(true);
            // The index is captured by value because the loop variable is gone by the time of a
            // click. It becomes the dialog's result, which chooseGoods uses to look up the record.
            QObject::connect(b, &QPushButton::clicked, w, [this, i] { closeDialog(int(i)); });
            rows->addWidget(b);
        }
        rows->addStretch();
        return w;
    }

private:
    // A copy in the caller's order, so a button's index means the same record in both lists.
    std::vector<model::PtypeListModel> records_;
};

} // namespace

void WidgetScanUi::toast(const QString& text) { kit::ZeltoToast::showError(host_, text); }

void WidgetScanUi::playFailure() { devices::NotifyVoicePlugin::failure(); }

QCoro::Task<std::optional<model::PtypeListModel>> WidgetScanUi::chooseGoods(QString,
                                                                           std::vector<model::PtypeListModel> records)
{
    if (!host_)
        co_return std::nullopt;
    auto* dialog = new GoodsPickDialog(records);
    const QVariant picked = co_await dialog->show(host_);
    // Closing without a pick gives an invalid value. The range check guards the lookup below: with
    // three records only 0 to 2 pass.
    if (!picked.isValid() || picked.toInt() < 0 || std::size_t(picked.toInt()) >= records.size())
        co_return std::nullopt;
    co_return records[std::size_t(picked.toInt())];
}

QCoro::Task<std::optional<model::GoodsDetailDto>> WidgetScanUi::bindBatch(model::GoodsDetailDto line, model::BillType)
{
    if (!host_)
        co_return std::nullopt;
    co_return co_await goods::GoodsBindBatchPage::open(host_, std::move(line));
}

QCoro::Task<std::optional<model::GoodsDetailDto>> WidgetScanUi::bindSerialNumbers(model::GoodsDetailDto line,
                                                                                  std::vector<QString> inUse,
                                                                                  model::BillType kind,
                                                                                  bool snLimitGoodsCount)
{
    if (!host_)
        co_return std::nullopt;
    co_return co_await goods::GoodsBindSnPage::open(host_, std::move(line), std::move(inUse), kind, snLimitGoodsCount);
}

QPushButton* filledButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:#2288FC;color:white;border:none;border-radius:4px;"
                                    "padding:8px 24px;}"));
    return b;
}

QPushButton* outlinedButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#333333;border:1px solid #333333;"
                                    "border-radius:4px;padding:8px 24px;}"));
    return b;
}

QWidget* emptyView(QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("暂无数据"), parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:#999999;background:white;"));
    return l;
}

QLabel* tableCell(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(60);
    return l;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deferred deletion lets a widget whose own signal led here finish its handler first.
        if (QWidget* w = item->widget())
            w->deleteLater();
        // takeAt gives up ownership of the item, and deleting a widget's item does not delete the
        // widget, so both need their own release.
        delete item;
    }
}

} // namespace transfer
