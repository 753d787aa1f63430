#pragma once

#include "kit/lists/ZeltoList.h"
#include "kit/pages/BaseCommonDialog.h"
#include "model/item/PtypeListModel.h"

#include <QPointer>
#include <optional>
#include <vector>

namespace goods {

// The chooser of a scanned or typed code that matches several goods: the
// matches with barcode, code, name, properties, unit and price, further
// pages of the same code as the list reaches its end; a tap closes it with
// that goods. Enter does not choose: a scanner's next code must not pick a
// row by itself.
class PtypeSelector : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    static constexpr int kPageSize = 40;

    // `records` is the first page of matches.
    PtypeSelector(QString code, std::vector<model::PtypeListModel> records, QWidget* parent = nullptr);

    // The scan path's choice: the tapped goods, none when closed.
    static QCoro::Task<std::optional<model::PtypeListModel>> choose(QWidget* context, QString code,
                                                                   std::vector<model::PtypeListModel> records);

    const std::vector<model::PtypeListModel>& records() const { return records_; }
    int page() const { return page_; }
    bool hasMore() const { return hasMore_; }
    kit::ZeltoList* list() const { return list_; }
    // The texts of row `index`: left column (lines joined by "\n"), unit, price.
    QStringList rowTexts(int index) const;
    // The next page of the code, appended; a failed request changes nothing.
    QCoro::Task<void> request();
    void chooseRow(int index);

protected:
    double dialogWidth() const override;
    double dialogHeight() const override;
    QString title() const override { return QStringLiteral("条码：") + code_; }
    QWidget* buildContent() override;

private:
    QWidget* buildRow(int index);

    QString code_;
    std::vector<model::PtypeListModel> records_;
    int page_ = 2; // page 1 is the caller's
    bool hasMore_ = false;
    QPointer<kit::ZeltoList> list_;
};

} // namespace goods
