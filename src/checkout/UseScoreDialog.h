#pragma once

#include "core/Decimal.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoNumberTextField.h"
#include "kit/pages/BaseGoodsDialog.h"
#include "settings/ScoreConfiguration.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace model {
class GoodsBillDto;
}

namespace checkout {

// The cashier's points choice for one bill: paying with points on or off,
// all usable points or a typed number, the money they are worth and the
// points the member keeps.
class UseScore {
public:
    struct Inputs {
        core::Decimal billAmount;              // the bill before its points discount
        std::optional<long long> availableScore; // none: no assets record
        std::optional<settings::ScoreConfiguration> config; // none: no points rules
        int totalPlaces = 2;
    };
    struct Choice {
        bool use = false;
        bool all = false;
        long long points = 0;
    };

    UseScore(Inputs inputs, Choice previous);

    const Choice& choice() const { return choice_; }
    long long maxPoints() const { return max_; }
    // The points field: empty while all points are taken.
    const QString& fieldText() const { return field_; }
    bool fieldEnabled() const { return !choice_.all && max_ != 0; }

    void setUse(bool on);
    void setAll(bool all);
    // A typed number of points (whole digits; empty is 0). More than the
    // maximum is refused: false, and nothing changes.
    bool typePoints(const QString& text);

    core::Decimal money() const;
    // "3.0", "1.5": the money as a floating number prints.
    QString moneyText() const;
    QString useText() const;  // "使用300积分抵用"
    QString leftText() const; // "剩余积分：200"
    // What "确定" hands back: the points (0 while switched off), on, all.
    Choice confirmed() const;

private:
    long long computeMax() const;

    Inputs inputs_;
    Choice choice_;
    long long max_ = 0;
    QString field_;
};

// "积分抵现" over UseScore: the switch, "全部抵现" / "部分抵现" with the points
// field, the money line and the points left; "确定" calls back and closes,
// every other way out closes without a word.
class UseScoreDialog : public kit::BaseGoodsDialog {
    Q_OBJECT
public:
    using Confirm = std::function<void(long long points, bool use, bool all)>;

    UseScoreDialog(UseScore rules, Confirm onConfirm, QWidget* parent = nullptr);

    // The inputs from the bill, the member's available points and the rules.
    static UseScore::Inputs inputsOf(const model::GoodsBillDto& bill, std::optional<long long> availableScore,
                                     std::optional<settings::ScoreConfiguration> config);
    static UseScoreDialog* show(const QWidget* context, UseScore rules, Confirm onConfirm);

    const UseScore& rules() const { return rules_; }
    kit::ZeltoPosSwitch* useSwitch() const { return switch_; }
    kit::ZeltoNumberTextField* pointsField() const { return field_; }
    QLabel* useLabel() const { return useLabel_; }
    QLabel* moneyLabel() const { return money_; }
    QLabel* leftLabel() const { return left_; }
    void chooseAll(bool all);
    void confirm();

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("积分抵现"); }
    QWidget* buildContent() override;

private:
    void refresh();

    UseScore rules_;
    Confirm onConfirm_;
    QPointer<kit::ZeltoPosSwitch> switch_;
    QPointer<kit::ZeltoNumberTextField> field_;
    QPointer<QWidget> allRadio_;
    QPointer<QWidget> partRadio_;
    QPointer<QWidget> useRow_;
    QPointer<QLabel> useLabel_;
    QPointer<QLabel> money_;
    QPointer<QLabel> left_;
    bool refreshing_ = false;
};

} // namespace checkout
