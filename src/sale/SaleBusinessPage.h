#pragma once

#include "core/Json.h"
#include "kit/pages/BaseStatefulPage.h"
#include "model/enums/BillEnums.h"
#include "sale/SaleBusiness.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace sale {

class IndexScrollerController;

// The four bill screens.
enum class SaleScreen { normal, fresh, back, change };

// What a bill screen is made with: its page frame and its bill kind.
struct SaleScreenSettings {
    bool showAppBar = false;
    bool showEndDrawer = false;
    model::BillType billType = model::BillType::SaleBill;
    // The scan field hides the system keyboard (all but the return screen).
    bool keyboardHiddenScan = true;

    static SaleScreenSettings of(SaleScreen screen);
};

// The plain text of a bill screen: the size in the screen's scaled pixels,
// the colour as a style sheet colour.
QLabel* screenLabel(const QString& text, double fontSize, const QString& color, bool bold = false);
// What a bill screen shows in place of its goods when the account lacks the
// right to make its bill.
QLabel* refusalLabel(const QString& text, const QString& objectName);

// The base of the bill screens: a full-screen page over the bill under work
// (SaleBusiness), with the table scroll controller the screen hands to its
// goods table and the scan-pay state. Its start runs the page's own start-up
// and asks whether promotions choose their gifts themselves; its end cancels
// the sale event subscription. Screens derive from it and end their own
// parts (scale, hotkeys) in their destructors, which run before this one.
class SaleBusinessPage : public kit::BaseStatefulPage, public SalePageHooks {
    Q_OBJECT
public:
    explicit SaleBusinessPage(SaleScreen screen, QWidget* parent = nullptr);
    ~SaleBusinessPage() override;

    SaleScreen screen() const { return screen_; }
    const SaleScreenSettings& settings() const { return settings_; }
    SaleBusiness& business() { return *business_; }
    IndexScrollerController* tableScrollController() const { return scrollController_; }

    // The scan field the screen focuses after each change (set by the screen).
    QPointer<QWidget> scanFocusNode;

    // The quick scan pay: the request, whether it runs, what follows success.
    core::Json scanPayRequest = core::Json::object();
    bool scanPayRunning = false;
    std::function<void()> scanPaySuccess;

    // Subscribes the bill under work to the sale event bus (member changes,
    // goods refresh, clearing) until the screen ends.
    void subscribeSaleEvents();
    bool subscribed() const { return subscribed_; }
    bool started() const { return started_; }

    // SalePageHooks: the core scrolls the table through the controller.
    void scrollToIndex(size_t index) override;
    void requestSearchFocus() override;
    // The edit in progress in the screen's goods tables ends: a quantity
    // still being typed goes onto its line.
    void endEdit() override;
    // Whether the screen is shown with no dialog or other page over it.
    bool shownOnTop() const;
    // The customer display follows the bill: the core sends the sale's rows
    // after each recalculation and an empty bill when a new one starts (the
    // return and exchange screens only the latter); it goes to the display
    // as its rows, never waited for.
    void showCustomerDisplay(const std::vector<model::GoodsDetailDto>& lines, const QString& total,
                             const QString& discount, const QString& scoreDiscount) override;

protected:
    // The field a keyboard wedge scanner types into, a child of the screen and
    // its focus node: the scanner's Enter hands the code on and empties the
    // field at once, ready for the next code. The screen places it.
    QLineEdit* makeScanField(const QString& objectName, const QString& placeholder,
                             std::function<void(QString code)> onCode);
    // A scan or goods search for the bill starts: refused with
    // "正在支付，请稍候" while the bill is under payment (none); else the
    // bill's mark, which its answer must still match to go onto the bill
    // (SaleBusiness::acceptsAnswer).
    std::optional<quint64> startLookUp();
    // A scanner's code is a scan wherever the keyboard is on the screen
    // while it is shown on top: in a quantity field, on any other control,
    // or on nothing at all (kit::ScanDetector tells it from typing). The
    // screens that scan call it once; the scan field is declared a code
    // field where it is made and takes its keys itself.
    void watchScans();
    // A code scanned elsewhere on the screen: the edit in progress ends
    // first (a quantity typed goes onto its own line), then the code goes
    // into the scan field and on, as if scanned there.
    void scanCode(const QString& code);
    // Runs an action of the screen without waiting for it.
    static void detach(QCoro::Task<void>&& task) { std::move(task).then([] {}); }
    static void detach(QCoro::Task<bool>&& task) { std::move(task).then([](bool) {}); }

    void showEvent(QShowEvent* event) override;
    // The promotion-automation question of the start; a failure keeps the
    // switch as it was.
    virtual QCoro::Task<void> askPromotionAutomation();

private:
    void initState();

    SaleScreen screen_;
    SaleScreenSettings settings_;
    IndexScrollerController* scrollController_ = nullptr;
    SaleBusiness* business_ = nullptr;
    bool subscribed_ = false;
    bool started_ = false;
};

} // namespace sale
