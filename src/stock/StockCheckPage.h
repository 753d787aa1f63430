#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "stock/StockCheckSession.h"

namespace kit {
class FilterBox;
}

namespace stock {

class StockCheckTableWidget;

// "库存盘点": one stocktaking under work, a thin screen over
// StockCheckSession and the goods table. Opened from the record screen with
// the stocktaking to show, or none for a new one.
class StockCheckPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    StockCheckPage(std::optional<StockCheckRecordEntity> record, RecordRights rights,
                   QDateTime startTime = QDateTime::currentDateTime());

    StockCheckSession& session() { return *session_; }
    StockCheckTableWidget* table() const { return table_; }
    kit::FilterBox* numberBox() const { return number_; }
    kit::FilterBox* checkerBox() const { return checker_; }
    kit::FilterBox* dateBox() const { return date_; }
    kit::FilterBox* scanBox() const { return scan_; }
    QWidget* chooseButton() const { return choose_; }
    QWidget* wholeButton() const { return whole_; }
    QWidget* bottomBar() const { return bottom_; }

    QCoro::Task<void> openChoice();
    // "保存盘点记录" (finish false) or "完成盘点" (finish true): the screen
    // closes once the back end has taken it.
    QCoro::Task<void> saveAndClose(bool finish);

protected:
    QString getActionBarTitle() override { return QStringLiteral("库存盘点"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildLeftBody() override;

private:
    void showHead();

    StockCheckSession* session_;
    StockCheckTableWidget* table_ = nullptr;
    kit::FilterBox* number_ = nullptr;
    kit::FilterBox* checker_ = nullptr;
    kit::FilterBox* date_ = nullptr;
    kit::FilterBox* scan_ = nullptr;
    QWidget* choose_ = nullptr;
    QWidget* whole_ = nullptr;
    QWidget* bottom_ = nullptr;
};

} // namespace stock
