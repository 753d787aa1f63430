#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "stock/StockDialogRules.h"

#include <QDate>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace stock {

// The frame both stocktaking dialogs share: the dialog's content above
// "确定" and "取消"; "取消" and the close icon close with no result.
class StockDialogFrame : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    QWidget* confirmButton() const { return confirm_; }
    QWidget* cancelButton() const { return cancel_; }

protected:
    double dialogWidth() const override { return 1000; }
    QWidget* buildContent() override;
    virtual QWidget* buildBody() = 0;
    virtual void clickBtn() = 0;
    // A view-only dialog offers only "取消".
    virtual bool confirmable() const { return true; }

private:
    QWidget* confirm_ = nullptr;
    QWidget* cancel_ = nullptr;
};

// "新增批次": a new row of the same goods for one batch. The batch goes to
// `onBatch` when the input is accepted; the dialog then closes.
class StockAddBatchDialog : public StockDialogFrame {
    Q_OBJECT
public:
    struct Goods {
        QString fullname;
        int protectDays = 0;
        int protectDaysUnit = 0;
        CountBounds bounds;
    };
    StockAddBatchDialog(Goods goods, std::function<void(const BatchForm::Batch&)> onBatch,
                        QDate opened = QDate::currentDate());

    BatchForm& form() { return form_; }
    QLineEdit* produceField() const { return produce_; }
    QLineEdit* expireField() const { return expire_; }
    QLineEdit* batchField() const { return batch_; }
    QLineEdit* quantityField() const { return quantity_; }
    QLabel* shelfLifeLabel() const { return shelfLife_; }
    // What confirming a date in the picker does.
    void pickProduceDate(const QDate& date);
    void pickExpireDate(const QDate& date);
    void clickBtn() override;

protected:
    double dialogHeight() const override { return 480; }
    QString title() const override { return QStringLiteral("新增批次"); }
    QWidget* buildBody() override;

private:
    QWidget* dateField(const QString& label, QLineEdit*& field, bool produce);
    void showDates();

    Goods goods_;
    std::function<void(const BatchForm::Batch&)> onBatch_;
    BatchForm form_;
    QLineEdit* produce_ = nullptr;
    QLineEdit* expire_ = nullptr;
    QLineEdit* batch_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLabel* shelfLife_ = nullptr;
};

// "录入序列号": the row's serial numbers in an editable table; closes with
// the confirmed numbers (a QStringList). View-only for a stocktaking the user
// may not change: it shows the numbers and offers only "取消".
class StockAddSnDialog : public StockDialogFrame {
    Q_OBJECT
public:
    StockAddSnDialog(const QStringList& serials, bool viewOnly);

    const SerialList& serials() const { return list_; }
    QLineEdit* lineField(int index) const;
    QWidget* addIcon(int index) const;
    QWidget* clearIcon(int index) const;
    void clickBtn() override;

protected:
    double dialogHeight() const override { return 600; }
    QString title() const override { return QStringLiteral("录入序列号"); }
    QWidget* buildBody() override;
    bool confirmable() const override { return !viewOnly_; }

private:
    void rebuildRows();

    SerialList list_;
    bool viewOnly_;
    QWidget* rowsHost_ = nullptr;
    QGridLayout* rows_ = nullptr;
};

} // namespace stock
