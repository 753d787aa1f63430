#pragma once

#include "kit/pages/BaseCommonDialog.h"
#include "settings/StoreInfo.h"
#include "stock/StocktakingRecords.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace stock {

// The goods of the store's warehouse for the stocktaking's goods choice,
// page by page, without a window.
class StockPtypeChoice : public QObject {
    Q_OBJECT
public:
    explicit StockPtypeChoice(settings::StoreInfo store, QObject* parent = nullptr);

    const std::vector<StockCheckInfoEntity>& lines() const { return lines_; }
    bool hasMore() const { return hasMore_; }
    QString searchText() const { return search_; }

    // A changed search text loads page 1 again; the same text changes nothing.
    QCoro::Task<bool> setSearchText(QString text);
    QCoro::Task<bool> loadPage(int page);
    QCoro::Task<bool> loadMore() { return loadPage(page_ + 1); }
    // The stocktaking rows of a clicked line; none when the request failed.
    QCoro::Task<std::optional<std::vector<StockCheckInfoEntity>>> choose(int index);

private:
    settings::StoreInfo store_;
    QString search_;
    int page_ = 1;
    bool hasMore_ = false;
    std::vector<StockCheckInfoEntity> lines_;
    int generation_ = 0;
};

// "商品选择": a search box over the goods list; a click hands the goods'
// stocktaking rows to `onChosen` and closes the choice.
class StockPtypeSelect : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    using Chosen = std::function<void(std::vector<StockCheckInfoEntity>)>;
    StockPtypeSelect(settings::StoreInfo store, Chosen onChosen);

    StockPtypeChoice& choice() { return choice_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* lineWidget(int index) const;
    QCoro::Task<void> clickLine(int index);

protected:
    double dialogWidth() const override { return 1320; }
    double dialogHeight() const override { return 830; }
    QString title() const override { return QStringLiteral("商品选择"); }
    QWidget* buildContent() override;

private:
    void showLines();

    StockPtypeChoice choice_;
    Chosen onChosen_;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace stock
