#pragma once

#include "core/ZeltoTreeNodeDto.h"
#include "goods/GoodsCreation.h"
#include "kit/pages/BaseCommonDialog.h"
#include "kit/pages/BaseStatefulPage.h"

#include <optional>
#include <vector>

class QLabel;
class QTreeWidget;

namespace kit {
class ZeltoButton;
class ZeltoNumberTextField;
class ZeltoTextField;
} // namespace kit

namespace goods {

// The goods class tree over the flat class list: each class under the class
// whose typeid is its partypeid; a class whose parent is not in the list is
// left out. The current class is marked, with the classes above it open.
// Choosing a class closes the dialog with it.
class GoodsClassDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    GoodsClassDialog(std::vector<core::ZeltoTreeNodeDto> classes, std::optional<QString> currentTypeid,
                     QWidget* parent = nullptr);

    // Opens the tree over `context`; the chosen class, none when closed.
    static QCoro::Task<std::optional<core::ZeltoTreeNodeDto>> choose(const QWidget* context,
                                                                    std::vector<core::ZeltoTreeNodeDto> classes,
                                                                    std::optional<QString> currentTypeid);

    QTreeWidget* tree() const { return tree_; }
    // Chooses the class of this typeid (a tap on its row).
    void chooseTypeid(const QString& typeId);
    const std::optional<core::ZeltoTreeNodeDto>& chosen() const { return chosen_; }

protected:
    double dialogWidth() const override { return 700; }
    double dialogHeight() const override { return 800; }
    QString title() const override { return QStringLiteral("选择分类"); }
    QWidget* buildContent() override;

private:
    std::vector<core::ZeltoTreeNodeDto> classes_;
    std::optional<QString> current_;
    std::optional<core::ZeltoTreeNodeDto> chosen_;
    QTreeWidget* tree_ = nullptr;
};

// "新增商品": name, code, class, unit, retail and member price, saved with
// the store's price-book entry in one request.
class AddGoodsPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit AddGoodsPage(QWidget* parent = nullptr);

    // The entry of the home menu: pushes the screen.
    static void open(QWidget* from);

    GoodsCreation& creation() { return creation_; }
    const std::vector<core::ZeltoTreeNodeDto>& classes() const { return classes_; }
    kit::ZeltoTextField* nameField() const { return name_; }
    kit::ZeltoTextField* codeField() const { return code_; }
    kit::ZeltoTextField* unitField() const { return unit_; }
    kit::ZeltoNumberTextField* retailField() const { return retail_; }
    kit::ZeltoNumberTextField* vipField() const { return vip_; }
    QLabel* classLabel() const { return class_; }
    kit::ZeltoButton* saveButton() const { return save_; }

    // The actions behind "分类" and "保存".
    QCoro::Task<void> chooseClass();
    QCoro::Task<void> doSave();

protected:
    QString getActionBarTitle() override { return QStringLiteral("新增商品"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    QCoro::Task<void> loadClasses();
    void fillPrices();

    GoodsCreation creation_;
    std::vector<core::ZeltoTreeNodeDto> classes_;
    kit::ZeltoTextField* name_ = nullptr;
    kit::ZeltoTextField* code_ = nullptr;
    kit::ZeltoTextField* unit_ = nullptr;
    kit::ZeltoNumberTextField* retail_ = nullptr;
    kit::ZeltoNumberTextField* vip_ = nullptr;
    QLabel* class_ = nullptr;
    kit::ZeltoButton* save_ = nullptr;
};

} // namespace goods
