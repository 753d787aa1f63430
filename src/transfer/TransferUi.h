#pragma once

#include "sale/ScanTool.h"
#include "transfer/TenderBillSession.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLayout;

namespace transfer {

// The bill screens' toasts and save dialogs on a widget: the back end's
// reasons listed in an alert, a needed confirmation asked with "取消" and
// "继续".
class WidgetBillUi : public TenderBillUi {
public:
    explicit WidgetBillUi(QWidget* host) : host_(host) {}
    bool isShown() const override { return host_ && host_->isVisible(); }
    void toast(const QString& text) override;
    void toastError(const QString& text) override;
    void toastSuccess(const QString& text) override;
    QCoro::Task<void> showSaveErrors(model::BillSaveResultDto result) override;
    QCoro::Task<bool> askContinue(model::BillSaveResultDto result) override;

    // The reasons of a save answer, one expandable entry each.
    static QWidget* exceptionList(const model::BillSaveResultDto& result);

private:
    QPointer<QWidget> host_;
};

// A scan's dialogs on a screen: the goods pick among several hits and the
// batch and serial-number binding dialogs of the goods folder. Combos are
// refused by the bill screen, so their dialogs never open.
class WidgetScanUi : public sale::ScanUi {
public:
    explicit WidgetScanUi(QWidget* host) : host_(host) {}
    bool isShown() const override { return host_ && host_->isVisible(); }
    void toast(const QString& text) override;
    // A code that finds no goods sounds the failure tone; a found one is silent.
    void playFailure() override;
    QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QString code,
                                                                 std::vector<model::PtypeListModel> records) override;
    QCoro::Task<std::optional<model::GoodsDetailDto>> bindBatch(model::GoodsDetailDto line,
                                                                model::BillType kind) override;
    QCoro::Task<std::optional<model::GoodsDetailDto>> bindSerialNumbers(model::GoodsDetailDto line,
                                                                        std::vector<QString> inUse,
                                                                        model::BillType kind,
                                                                        bool snLimitGoodsCount) override;
    QCoro::Task<void> bindComboBatches(sale::GoodsLines&, model::GoodsDetailDto&) override { co_return; }
    QCoro::Task<void> bindComboSerialNumbers(model::GoodsDetailDto&, sale::GoodsLines&, std::vector<QString>) override
    {
        co_return;
    }

private:
    QPointer<QWidget> host_;
};

// The buttons of the transfer screens.
QPushButton* filledButton(const QString& text, QWidget* parent = nullptr);
QPushButton* outlinedButton(const QString& text, QWidget* parent = nullptr);
// "暂无数据" on white.
QWidget* emptyView(QWidget* parent = nullptr);
// A centred cell of the screens' tables.
QLabel* tableCell(const QString& text);
// Takes every item out of a layout; its widgets go later.
void clearLayout(QLayout* layout);

} // namespace transfer
