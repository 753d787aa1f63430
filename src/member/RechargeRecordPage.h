#pragma once

#include "kit/filters/FilterMixin.h"
#include "kit/pages/BaseStatefulPage.h"
#include "member/RechargeRecords.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace kit {
class ZeltoButton;
}

namespace member::recharge {

// "会员储值记录": the store's recharges for a time range (and a phone), the
// chosen one in detail on the right, and its void for a cashier who holds
// the right. The filter bar is the kit's: the range is picked with the
// date-time picker (the start at most 30 days back, never after the end).
// "作废" acts only on the record whose detail was loaded for the current
// selection; it asks first, naming the record, and is shown done only when
// the back end recorded it.
class RechargeRecordPage : public kit::BaseStatefulPage, public kit::FilterMixin {
    Q_OBJECT
public:
    // The range ends at 00:00 of the day after `createdAt` and starts three
    // days before that.
    explicit RechargeRecordPage(QWidget* parent = nullptr, const QDateTime& createdAt = QDateTime::currentDateTime());

    // The home menu's "会员储值记录": pushes the page over `from`.
    static QCoro::Task<void> open(QWidget* from);

    RechargeRecordList& list() { return list_; }
    const std::optional<RechargeRecordDetailDTO>& detail() const { return detail_; }
    QListWidget* rows() const { return rows_; }
    QPushButton* loadMoreButton() const { return more_; }
    QPushButton* voidButton() const { return void_; }
    kit::ZeltoButton* searchButton() const { return searchButton_; }
    // The detail's label and value texts, in order, for tests.
    QStringList detailTexts() const;
    // Whether "作废" would act now: a valid record whose detail was loaded
    // for the current selection, no other detail on its way, the right held.
    bool mayVoidShown() const;
    // A void is under way (asking or sending): another "作废" does nothing.
    bool voiding() const { return voiding_; }

    // From page 1 with the filter of the last search.
    QCoro::Task<void> search();
    QCoro::Task<void> loadMore();
    void select(const QString& id);
    // "作废": asks first (the question names the record), then voids.
    QCoro::Task<void> invalidate();

    // The question before a void, naming the record by its member, time and amount.
    static QString voidQuestion(const RechargeRecordDetailDTO& detail, const RechargeRecordDTO* row);

protected:
    QString getActionBarTitle() override { return QStringLiteral("会员储值记录"); }
    std::optional<QCoro::Task<void>> onInitState() override;
    QWidget* buildTopBody() override;
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    int getRightFlex() override { return 2; }
    // The phone field in a box at most 500 units wide.
    QWidget* buildFilterValueQuery(QWidget* context) override;
    // "查询" and Enter in the phone field: the filter's texts, from page 1.
    void onSearch() override;

private:
    QCoro::Task<void> requestPage();
    QCoro::Task<void> loadDetail(QString id);
    void refreshRows();
    void refreshDetail();

    RechargeRecordList list_;
    std::optional<RechargeRecordDetailDTO> detail_;
    // The selection the shown detail was loaded for; none while the shown
    // detail belongs to an earlier selection (its load failed or is on its way).
    std::optional<QString> detailFor_;
    bool detailLoading_ = false;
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
    kit::ZeltoButton* searchButton_ = nullptr;
    QListWidget* rows_ = nullptr;
    QPushButton* more_ = nullptr;
    QVBoxLayout* detailBox_ = nullptr;
    QWidget* detailArea_ = nullptr;
    QPushButton* void_ = nullptr;
    std::vector<QLabel*> detailLabels_;
};

} // namespace member::recharge
