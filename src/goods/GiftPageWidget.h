#pragma once

#include "goods/GiftSelect.h"
#include "kit/fields/ZeltoCountStepper.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>


namespace goods {

// A gift page on screen over its GiftPage rules: "还可选N件赠品" (when counts
// can be chosen), the search row "扫描选择赠品", the gift rows with picture,
// name, barcode and (when counts can be chosen) a stepper, and "随机赠送".
class GiftPageWidget : public QWidget {
    Q_OBJECT
public:
    // `onChange` runs after every count change and random spread.
    GiftPageWidget(GiftPage page, std::function<void()> onChange = {}, QWidget* parent = nullptr);

    const GiftPage& page() const { return page_; }
    // Where the random spread draws from (tests give a fixed one).
    void setRandom(pricing::RandomBelow random) { random_ = std::move(random); }

    // What the stepper of row `index` reports, as typed.
    void countTyped(size_t index, const QString& text);
    void randomSpread();
    void searchSubmitted(const QString& text);

    QLabel* remainingLabel() const { return remaining_; }
    QLineEdit* searchField() const { return search_; }
    // The rows on screen, in order ("giftRow" children).
    QList<QWidget*> rowWidgets() const;

private:
    void rebuildRows();
    void refreshHeader();
    QWidget* buildRow(size_t index);

    GiftPage page_;
    std::function<void()> onChange_;
    pricing::RandomBelow random_;
    QPointer<QLabel> remaining_;
    QPointer<QLineEdit> search_;
    QPointer<QVBoxLayout> rows_;
    QPointer<QWidget> rowsBox_;
    std::vector<QPointer<kit::ZeltoCountStepper>> steppers_;
};

} // namespace goods
