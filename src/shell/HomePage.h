#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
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
    // The entries that wait for the home menu; an entry the user has no right
    // to is not made (null).
    // "系统配置": the settings screen.
    QAbstractButton* settingsEntry() const { return settingsEntry_; }
    // "数据同步": the manual data sync.
    QAbstractButton* syncEntry() const { return syncEntry_; }
    // "快捷键设置": on the desktop road for a user granted hotkey editing.
    QAbstractButton* hotkeyEntry() const { return hotkeyEntry_; }
    // "打印模版配置": the receipt-style editor, for a user granted its editing.
    QAbstractButton* printTemplateEntry() const { return printTemplateEntry_; }
    // "库存盘点": the stocktaking records, for a user granted to view them.
    QAbstractButton* stockCheckEntry() const { return stockCheckEntry_; }
    // "单据查询": the bill query, for a user granted to view sale bills.
    QAbstractButton* billQueryEntry() const { return billQueryEntry_; }
    // "库存查询": the inventory query.
    QAbstractButton* inventoryEntry() const { return inventoryEntry_; }

private:
    QAbstractButton* addEntry(QVBoxLayout* column, const QString& text, const QString& name,
                              std::function<void()> onPressed);
    static HomePage*& currentHome();

    QLabel* summary_;
    QAbstractButton* settingsEntry_ = nullptr;
    QAbstractButton* syncEntry_ = nullptr;
    QAbstractButton* hotkeyEntry_ = nullptr;
    QAbstractButton* printTemplateEntry_ = nullptr;
    QAbstractButton* stockCheckEntry_ = nullptr;
    QAbstractButton* billQueryEntry_ = nullptr;
    QAbstractButton* inventoryEntry_ = nullptr;
};

} // namespace shell
