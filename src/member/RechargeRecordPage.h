#pragma once

#include "kit/pages/BaseStatefulPage.h"
#include "member/RechargeRecords.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace member::recharge {

// "会员储值记录": the store's recharges for a time range (and a phone), the
// chosen one in detail on the right, and its void for a cashier who holds
// the right. A void asks for a confirmation first and is shown done only
// when the back end recorded it.
class RechargeRecordPage : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit RechargeRecordPage(QWidget* parent = nullptr);

    // The home menu's "充值记录": pushes the page over `from`.
    static QCoro::Task<void> open(QWidget* from);

    RechargeRecordList& list() { return list_; }
    const std::optional<RechargeRecordDetailDTO>& detail() const { return detail_; }
    QListWidget* rows() const { return rows_; }
    QPushButton* loadMoreButton() const { return more_; }
    QPushButton* voidButton() const { return void_; }
    QLineEdit* phoneField() const { return phone_; }
    // The detail's label and value texts, in order, for tests.
    QStringList detailTexts() const;

    // The filter's texts, as if typed ("yyyy-MM-dd HH:mm:ss").
    void setFilter(const QString& start, const QString& end, const QString& phone);
    // "查询" (and Enter in the phone field): from page 1 with the filter.
    QCoro::Task<void> search();
    QCoro::Task<void> loadMore();
    void select(const QString& id);
    // "作废": asks first unless `confirmed` is given (tests).
    QCoro::Task<void> invalidate(std::optional<bool> confirmed = std::nullopt);

protected:
    QString getActionBarTitle() override { return QStringLiteral("会员储值记录"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    int getRightFlex() override { return 2; }

private:
    QCoro::Task<void> requestPage();
    QCoro::Task<void> loadDetail(QString id);
    void refreshRows();
    void refreshDetail();

    RechargeRecordList list_;
    std::optional<RechargeRecordDetailDTO> detail_;
    bool mayVoid_ = false;
    bool voiding_ = false;
    // The latest detail asked for: an older answer arriving later is dropped.
    int detailAsk_ = 0;
    // The latest search: pages of an earlier one arriving later are dropped,
    // and one page is asked at a time.
    int searchSeq_ = 0;
    bool loadingPage_ = false;
    // The filter of the last search (a phone typed but not searched is not used).
    QString start_, end_, searchedPhone_;
    QLineEdit* startField_ = nullptr;
    QLineEdit* endField_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QListWidget* rows_ = nullptr;
    QPushButton* more_ = nullptr;
    QVBoxLayout* detailBox_ = nullptr;
    QWidget* detailArea_ = nullptr;
    QPushButton* void_ = nullptr;
    std::vector<QLabel*> detailLabels_;
};

} // namespace member::recharge
