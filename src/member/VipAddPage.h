#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "member/VipAddForm.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace member {

// The member form: registers a member ("新增会员") or edits one ("编辑会员
// 信息"). It closes with the saved member's id, or without a result on
// "取消". A new member on a paid level pays first on the payment page of the
// member payment opener, which saves the member once the money is in.
class VipAddPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    // Add mode without a member id (the phone preset); edit mode with one.
    explicit VipAddPage(std::optional<QString> vipId, QString phone = {}, QWidget* parent = nullptr);

    // Pushes the page over `from`; completes with the saved member's id.
    static QCoro::Task<std::optional<QString>> open(QWidget* from, std::optional<QString> vipId, QString phone);

    VipAddForm& form() { return form_; }

    // The rows' controls, for the row actions and for tests.
    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* growthField() const { return growth_; }
    QLineEdit* scoreField() const { return score_; }
    QWidget* typeRow() const { return typeRow_; }
    QWidget* ruleRow() const { return ruleRow_; }
    QWidget* growthRow() const { return growthRow_; }
    QWidget* scoreRow() const { return scoreRow_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* levelText() const { return levelText_; }
    QPushButton* ruleText() const { return ruleText_; }

    // "保存": the saved member's id, or none (a check failed, or the save).
    QCoro::Task<std::optional<QString>> save();

    // The choices behind the rows.
    QCoro::Task<void> chooseType();
    QCoro::Task<void> chooseLevel();
    QCoro::Task<void> chooseRule();
    QCoro::Task<void> chooseTags();
    QCoro::Task<void> chooseRightsCards();
    QCoro::Task<void> chooseArea();
    void chooseBirthday();

protected:
    QString getActionBarTitle() override;
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;
    QWidget* buildBottomBody() override;

private:
    QCoro::Task<void> startUp();
    QCoro::Task<void> loadLevels();
    QCoro::Task<std::optional<QString>> payAndSave();
    void refresh();

    VipAddForm form_;
    bool saving_ = false;
    // The registration's own number, which keys its payment in flight.
    QString paymentNo_;
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QRadioButton* male_ = nullptr;
    QRadioButton* female_ = nullptr;
    QPushButton* birthday_ = nullptr;
    QPushButton* area_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* email_ = nullptr;
    QWidget* typeRow_ = nullptr;
    QPushButton* typeText_ = nullptr;
    QWidget* levelRow_ = nullptr;
    QPushButton* levelText_ = nullptr;
    QLabel* levelStar_ = nullptr;
    QWidget* ruleRow_ = nullptr;
    QPushButton* ruleText_ = nullptr;
    QWidget* growthRow_ = nullptr;
    QLineEdit* growth_ = nullptr;
    QWidget* scoreRow_ = nullptr;
    QLineEdit* score_ = nullptr;
    QWidget* tagRow_ = nullptr;
    QWidget* tagChips_ = nullptr;
    QWidget* rightsRow_ = nullptr;
    QPushButton* rightsText_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace member
