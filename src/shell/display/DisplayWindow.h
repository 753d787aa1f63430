#pragma once

#include "shell/display/DisplayScreenState.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QGridLayout;
class QVideoWidget;

namespace shell::display {

// The customer display's window: the sale view (goods rows and totals beside
// the advertising), and above it the points-exchange or the recharge view
// while one is shown. It has no controls; it draws its state after each change.
class DisplayWindow : public QWidget {
    Q_OBJECT
public:
    // With `realMedia` the pictures come from the media folder and the videos
    // play through Qt Multimedia; tests pass false and drive the state.
    explicit DisplayWindow(bool realMedia = true, QWidget* parent = nullptr);

    DisplayScreenState& state() { return *state_; }
    // Until ready the window is an empty page.
    void setReady();
    bool isReady() const { return ready_; }

    // The texts of the labels shown to the shopper, top to bottom.
    QStringList shownTexts() const;
    // How the pictures of the view on show stand: "loading", "loaded" or
    // "failed" each (the exchange items' pictures).
    QStringList shownPictureStates() const;

private:
    void rebuild();
    void showTopView();
    void rebuildGoods();
    void rebuildMedia();
    void rebuildExchange();
    void rebuildRecharge();
    QWidget* buildSaleView();
    QWidget* buildExchangeView();
    QWidget* buildRechargeView();

    DisplayScreenState* state_ = nullptr;
    bool ready_ = false;

    QStackedWidget* pages_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* salePage_ = nullptr;
    QWidget* exchangePage_ = nullptr;
    QWidget* rechargePage_ = nullptr;

    QScrollArea* goodsScroll_ = nullptr;
    QWidget* goodsList_ = nullptr;
    QVBoxLayout* goodsLayout_ = nullptr;
    QLabel* quantity_ = nullptr;
    QWidget* discountRow_ = nullptr;
    QLabel* discount_ = nullptr;
    QLabel* total_ = nullptr;

    QWidget* mediaPanel_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QWidget* picture_ = nullptr; // the picture view
    QString shownPicture_;

    QWidget* exchangeGrid_ = nullptr;
    QGridLayout* exchangeLayout_ = nullptr;

    QScrollArea* planScroll_ = nullptr;
    QWidget* planList_ = nullptr;
    QVBoxLayout* planLayout_ = nullptr;
    QLabel* rechargeAmount_ = nullptr;
    QLabel* giftAmount_ = nullptr;
    QLabel* gift_ = nullptr;
};

} // namespace shell::display
