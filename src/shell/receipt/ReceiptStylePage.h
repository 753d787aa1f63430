#pragma once

#include "devices/receipt/ReceiptStylePreviewRules.h"
#include "devices/receipt/ReceiptStyleRules.h"
#include "kit/pages/BaseStatefulPage.h"

#include <QPointer>
#include <QCoro/QCoroTask>
#include <string_view>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace kit {
class ZeltoButton;
}

namespace shell {

class ReceiptPreview;

// The receipt-style editor "收银小票打印样式": the bill kinds, the print
// field switches of the chosen kind and a live preview of a sample receipt.
// "保存" stores the chosen kind's switches; edits of a kind are dropped, after
// a question, when another kind (or the same one) is chosen.
class ReceiptStylePage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit ReceiptStylePage(devices::ReceiptStyleRules::Store store = devices::ReceiptStyleRules::Store::preferences(),
                              QWidget* parent = nullptr);

    const devices::ReceiptStyleRules& rules() const { return rules_; }
    QWidget* kindEntry(int index) const;
    // The row of a key in the field column (its switch, or its radio).
    QWidget* fieldRow(std::string_view key) const;
    ReceiptPreview* preview() const { return preview_; }
    QAbstractButton* paperButton(bool paper80mm) const { return paper80mm ? paper80_ : paper58_; }
    QLabel* configLink() const { return configLink_; }
    kit::ZeltoButton* saveButton() const { return save_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; }

    // What the taps do.
    QCoro::Task<void> chooseKind(int index);
    void tapSwitch(std::string_view key);
    void chooseCode(std::string_view subKey);
    QCoro::Task<void> saveFields();

protected:
    QString getActionBarTitle() override { return QStringLiteral("收银小票打印样式"); }
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    QWidget* buildKindColumn();
    QWidget* buildFieldColumn();
    QWidget* buildPreviewArea();
    QWidget* buildCard(const devices::ReceiptStyleRules::Card& card);
    QWidget* buildRow(const devices::ReceiptStyleRules::Row& row);
    void refresh();

    devices::ReceiptStyleRules rules_;
    devices::ReceiptStylePreviewRules::Sources sources_;
    std::vector<QWidget*> kindEntries_;
    QVBoxLayout* cardColumn_ = nullptr;
    QPointer<QWidget> cards_;
    QWidget* paperBox_ = nullptr;
    ReceiptPreview* preview_ = nullptr;
    QAbstractButton* paper58_ = nullptr;
    QAbstractButton* paper80_ = nullptr;
    QLabel* configLink_ = nullptr;
    kit::ZeltoButton* save_ = nullptr;
    kit::ZeltoButton* cancel_ = nullptr;
};

// Opens the receipt-style editor over the screen of `from`.
void openReceiptStyleEditor(QWidget* from);

} // namespace shell
