#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace shell {

// Where a login ends until the home frame exists: who is logged in, at which
// store and register.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;
    QLabel* summary() const { return summary_; }
    QPushButton* settingsEntry() const { return settingsEntry_; }
    // "数据同步": the manual data sync.
    QPushButton* syncEntry() const { return syncEntry_; }
    // "快捷键设置": on the desktop road for a user granted hotkey editing.
    QWidget* hotkeyEntry() const { return hotkeyEntry_; }
    // "打印模版配置": the receipt-style editor, for a user granted its editing.
    QWidget* printTemplateEntry() const { return printTemplateEntry_; }
    // "库存盘点": the stocktaking records, for a user granted to view them.
    QWidget* stockCheckEntry() const { return stockCheckEntry_; }
    QWidget* billQueryEntry() const { return billQueryEntry_; }

private:
    void addHotkeyEntry(QVBoxLayout* column);
    void addPrintTemplateEntry(QVBoxLayout* column);
    void addStockCheckEntry(QVBoxLayout* column);
    void addBillQueryEntry(QVBoxLayout* column);
    static HomePage*& currentHome();

    QLabel* summary_;
    QPushButton* settingsEntry_ = nullptr;
    QPushButton* syncEntry_ = nullptr;
    QWidget* hotkeyEntry_ = nullptr;
    QWidget* printTemplateEntry_ = nullptr;
    QWidget* stockCheckEntry_ = nullptr;
    QWidget* billQueryEntry_ = nullptr;
};

} // namespace shell
