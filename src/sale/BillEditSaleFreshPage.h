#pragma once

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "model/item/PtypeListModel.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/SellingScreenFrame.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <functional>

class QAbstractButton;

namespace devices {
class ScaleController;
}

namespace sale {

// What the weighed-goods screen opens in other folders or screens: the
// openers of every selling screen (it takes no goods choice: the goods panel
// is the choice).
using FreshSaleOpeners = SellingOpeners<SaleBusinessPage>;

// The sale screen of shops that sell by weight: goods are picked on the goods
// panel at the right instead of scanned, the scale panel shows the weight,
// and every picked goods that is not part of a combo is weighed into its
// quantity before it goes on the bill. The bill's cards, the member and the
// totals sit at the left with the button panel beside them. What it does
// with the bill is its frame's (SellingScreenFrame); this is its body. The
// home frame shows it as its body for the scan-and-select page kind:
// `new BillEditSaleFreshPage(parent)`.
class BillEditSaleFreshPage : public SellingScreenFrame {
    Q_OBJECT
public:
    // Sets a picked line's quantity from the scale (ScaleTool by default).
    using Weighing = std::function<void(model::GoodsDetailDto& line)>;

    explicit BillEditSaleFreshPage(QWidget* parent = nullptr);
    ~BillEditSaleFreshPage() override;

    devices::ScaleController* scaleController() const { return scale_; }
    void setWeighing(Weighing weighing);
    void setOpeners(FreshSaleOpeners openers) { setFrameOpeners(std::move(openers)); }

    // A goods record picked on the goods panel onto the bill.
    QCoro::Task<void> onGoodsSelected(model::PtypeListModel record);

    // ---- what the screen shows (for the home frame and the tests)
    goods::BillGoodsAndKeyboardWidget* goodsPanel() const { return goodsPanel_; }
    BillEditSaleFreshTable* billTable() const { return table_; }
    QWidget* scalePanel() const { return scalePanel_; }
    QLabel* weightLabel() const { return weight_; }
    QLabel* scaleStateLabel() const { return scaleState_; }
    QLabel* weightStateLabel() const { return weightState_; }
    QAbstractButton* button(const QString& text) const;
    QLabel* preferentialLabel() const { return preferential_; }
    QLabel* totalLabel() const { return total_; }

protected:
    QString getActionBarTitle() override { return QStringLiteral("开单"); }
    int getLeftFlex() override { return 11; }
    int getRightFlex() override { return 9; }
    QWidget* buildLeftBody() override;
    QWidget* buildRightBody() override;
    void startBody() override;
    void rebuildBody() override;

private:
    QWidget* buildScalePanel();
    QWidget* buildButtons();
    QWidget* buildMemberBox();
    QWidget* buildLeftBottom();
    void showScale();

    Weighing weighing_;
    devices::ScaleController* scale_ = nullptr;
    bool openFreshWight_ = false;
    bool searchByPtype_ = false;

    QPointer<goods::BillGoodsAndKeyboardWidget> goodsPanel_;
    QPointer<BillEditSaleFreshTable> table_;
    QPointer<QWidget> scalePanel_;
    QPointer<QLabel> weight_;
    QPointer<QLabel> scaleState_;
    QPointer<QLabel> weightState_;
    QPointer<QLabel> scaleLight_;
    QPointer<QLabel> weightLight_;
    QPointer<QLabel> preferential_;
    QPointer<QLabel> total_;
    QPointer<QWidget> buttons_;
};

} // namespace sale
