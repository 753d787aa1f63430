#pragma once

#include "login/LoginServices.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace kit {
class ZeltoButton;
}

namespace login {

class TapBox;

// "选择登录公司": one row per company of a phone login, the first selected;
// "确定" hands over the selected company and closes the dialog.
class CompanySelect : public QWidget {
    Q_OBJECT
public:
    CompanySelect(std::vector<LoginCompany> companies, std::function<void(const LoginCompany&)> onSelected,
                  QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    void select(int index);
    TapBox* row(int index) const { return rows_.at(index); }
    QWidget* checkMark(int index) const { return marks_.at(index); }
    kit::ZeltoButton* confirmButton() const { return confirm_; }
    QString rowText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    std::vector<LoginCompany> companies_;
    std::function<void(const LoginCompany&)> onSelected_;
    int selected_ = 0;
    std::vector<TapBox*> rows_;
    std::vector<QWidget*> marks_;
    kit::ZeltoButton* confirm_;
};

} // namespace login
