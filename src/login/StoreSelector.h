#pragma once

#include "login/StoreSelectorModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace kit {
class ZeltoButton;
}

namespace login {

class TapBox;

// One row of a drop-down list: its text on one line and a thin rule below.
class ItemWidget : public QWidget {
    Q_OBJECT
public:
    ItemWidget(const QString& text, int index, std::function<void(int)> onTap, QWidget* parent = nullptr);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    int index_;
    std::function<void(int)> onTap_;
};

// "门店选择": the store and the register of this till. "确定" saves the pair
// shown and runs onSaved; "取消" logs out.
class StoreSelector : public QWidget {
    Q_OBJECT
public:
    StoreSelector(std::vector<settings::StoreInfo> stores, std::function<void()> onSaved, QWidget* parent = nullptr,
                  StoreSelectorModel::Loader loader = {});
    ~StoreSelector() override;

    StoreSelectorModel* model() const { return model_; }
    TapBox* storeField() const { return storeField_; }
    TapBox* cashierField() const { return cashierField_; }
    QString storeFieldText() const;
    QString cashierFieldText() const;
    kit::ZeltoButton* saveButton() const { return save_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; }
    // The list that is open (store or register), or null.
    QWidget* openList() const { return list_; }

    void openStoreList();
    void openCashierList();
    QCoro::Task<void> onSave();
    QCoro::Task<void> onCancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeList(const QStringList& texts, int maxHeight, std::function<void(int)> onTap);
    void refresh();

    StoreSelectorModel* model_;
    std::function<void()> onSaved_;
    TapBox* storeField_;
    TapBox* cashierField_;
    QLabel* storeName_;
    QLabel* cashierName_;
    kit::ZeltoButton* save_;
    kit::ZeltoButton* cancel_;
    QPointer<QWidget> list_;
    bool saving_ = false;
};

} // namespace login
