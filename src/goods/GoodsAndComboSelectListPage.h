#pragma once

#include "goods/SearchMixin.h"
#include "kit/fields/ZeltoSearch.h" // SearchMixin hands out the whole type
#include "goods/SelectGoodsAndCombo.h"
#include "kit/lists/ZeltoList.h"
#include "kit/pages/BaseGoodsDialog.h"

#include <QPointer>

namespace goods {

// "选择商品": the goods and combos of the store, searched by name, code or
// barcode page by page; a tap on a row closes it with that record.
class GoodsAndComboSelectListPage : public kit::BaseGoodsDialog, public kit::ListAndListTitleMixin, public SearchMixin {
    Q_OBJECT
public:
    explicit GoodsAndComboSelectListPage(QWidget* parent = nullptr);

    // Opens the list over `context`: the chosen record, none when closed.
    static QCoro::Task<std::optional<model::PtypeListModel>> select(const QWidget* context);

    SelectGoodsAndCombo& paging() { return paging_; }
    kit::ZeltoList* list() const { return list_; }
    bool openStock() const { return openStock_; }
    // The texts of row `index`, one per column.
    QStringList rowTexts(int index) const;
    // Pulling down, and reaching the end of the list.
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadMore();
    void chooseRow(int index);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("选择商品"); }
    QWidget* buildContent() override;
    void onCloseButtonClick() override { closeSearchDialog(); }
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QStringList listTitles() const override;
    std::vector<int> listColumnFlex() const override;
    QMargins listPadding() const override;
    int itemCount() const override { return int(paging_.searchResults.size()); }
    QWidget* buildListItem(int index) override;

    QString searchHintText() const override { return QStringLiteral("请输入商品名称/编号/条码查询"); }
    QColor searchFillColor() const override { return Qt::white; }
    void onSearched() override;
    kit::BaseCommonDialog* searchHost() override { return this; }

private:
    void showPage(bool replaced);
    // A failed search's words, over the dialog.
    void tellFailure();

    SelectGoodsAndCombo paging_;
    const bool openStock_;
    bool started_ = false;
    QPointer<kit::ZeltoList> list_;
};

} // namespace goods
