/*
 * Gives the four bill screens their common behaviour: page frame and bill kind chosen by screen,
 * the bill object, a one-time start on first show, and one route for scanned codes. A code typed
 * elsewhere goes from watchScans to scanCode, which puts it in the scan field and sends a Return
 * key, so it ends in the same returnPressed handler as a code scanned into the field itself. A
 * derived screen has to call makeScanField first; until then scanCode ends the open edit and drops
 * the code.
 */
#include "sale/SaleBusinessPage.h"

#include "core/HalfWidth.h"
#include "devices/display/SecondaryScreen.h"
#include "pricing/promotion/PromotionHandler.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "sale/BaseTableWidget.h"
#include "sale/BillEditSaleTableBase.h"
#include "sale/BillSubmit.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace sale {

// The braces fill showAppBar, showEndDrawer, billType and keyboardHiddenScan by position, so
// swapping two of the bool fields in the struct would still compile and change the screens.
SaleScreenSettings SaleScreenSettings::of(SaleScreen screen)
{
    switch (screen) {
    case SaleScreen::normal:
        return {false, false, model::BillType::SaleBill, true};
    case SaleScreen::fresh:
        return {false, true, model::BillType::SaleBill, true};
    case SaleScreen::back:
        return {true, false, model::BillType::SaleBackBill, false};
    case SaleScreen::change:
        return {true, false, model::BillType::SaleChangeBill, true};
    }
    // A value outside the enum gets the struct's defaults, which equal the settings of
    // SaleScreen::normal.
    return {};
}

namespace {

// Works from the screen value because the base class is constructed before settings_ exists.
kit::PageOptions screenPageOptions(SaleScreen screen)
{
    const SaleScreenSettings s = SaleScreenSettings::of(screen);
    kit::PageOptions o;
    o.rightFlexRatio = 0;
    o.showAppBar = s.showAppBar;
    o.showEndDrawer = s.showEndDrawer;
    return o;
}

} // namespace

SaleBusinessPage::SaleBusinessPage(SaleScreen screen, QWidget* parent)
    : kit::BaseStatefulPage(screenPageOptions(screen), parent)
    , screen_(screen)
    , settings_(SaleScreenSettings::of(screen))
    , scrollController_(new IndexScrollerController(this))
    , business_(new SaleBusiness(settings_.billType, this, MemberSource::backend(), this))
{
}

SaleBusinessPage::~SaleBusinessPage()
{
    // The bill under work goes first, and with it its sale event subscription:
    // no event reaches a screen that is ending.
    delete business_;
    // From here on business() must not be called, as it dereferences this pointer unchecked.
    business_ = nullptr;
}

void SaleBusinessPage::subscribeSaleEvents()
{
    // The flag is never reset, so addVipListener runs at most once per page however often a screen
    // calls this.
    if (subscribed_)
        return;
    subscribed_ = true;
    business_->addVipListener();
}

QLineEdit* SaleBusinessPage::makeScanField(const QString& objectName, const QString& placeholder,
                                           std::function<void(QString code)> onCode)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    QFont f = field->font();
    // setPixelSize needs a size above zero: a scaled size of 0.4 rounds to 0 and is lifted to 1.
    f.setPixelSize(qMax(1, qRound(kit::ScreenAdapter::sp(28))));
    field->setFont(f);
    connect(field, &QLineEdit::returnPressed, this, [field, onCode = std::move(onCode)] {
        // Read as half-width before anything looks at it (a barcode-scale
        // label is recognised by its digits).
        const QString code = core::toHalfWidth(field->text());
        // Cleared before onCode runs, so a code that opens a dialog or starts a long action leaves
        // an empty field, and text that onCode itself puts there is not wiped. Enter on an empty
        // field still calls onCode, with an empty code.
        field->clear();
        onCode(code);
    });
    kit::declareCodes(field, kit::ScannedCode::typed);
    // The field made last is the one that scanCode and requestSearchFocus use.
    scanFocusNode = field;
    return field;
}

void SaleBusinessPage::scrollToIndex(size_t index) { scrollController_->scrollToIndex(int(index)); }

// The caller has to stop on nullopt; the toast has already been shown. The mark is read before the
// request goes out, so a bill that changes during the wait can be told from the one the question
// was asked for.
std::optional<quint64> SaleBusinessPage::startLookUp()
{
    if (business().fixed()) {
        kit::ZeltoToast::show(this, BillSubmit::kPaying);
        return std::nullopt;
    }
    return business().billMark();
}

void SaleBusinessPage::endEdit()
{
    // Every goods table of the screen (the exchange screen has two).
    for (BillEditSaleTableBase* table : findChildren<BillEditSaleTableBase*>())
        table->endEdit();
}

// Tests visibility, then modal dialogs and popups of the whole application, then the navigator. A
// page without a navigator passes the last test.
bool SaleBusinessPage::shownOnTop() const
{
    if (!isVisible())
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (const kit::Navigator* nav = kit::Navigator::of(this)) {
        const QWidget* top = nav->top();
        // The top widget may be the page itself or a container around it; both count as this page
        // being on top.
        if (top && top != this && !top->isAncestorOf(this))
            return false;
    }
    return true;
}

void SaleBusinessPage::watchScans()
{
    // A code typed on any control of the screen, or on nothing at all, is a
    // scan; the scan field takes its own keys.
    kit::sendCodesToScan(this, [this](const QString& code) { scanCode(code); });
}

void SaleBusinessPage::scanCode(const QString& code)
{
    endEdit();
    // sendEvent runs the returnPressed handler before it returns, and that handler may lead to the
    // field being deleted. The QPointer turns null then, which the check between the press and the
    // release relies on.
    const QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(scanFocusNode.data());
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    // Replaces whatever was half typed in the field, so the code is not appended to it.
    field->setText(code);
    // The scanner's Enter: the field hands the code on as it does its own.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &press);
    if (!field)
        return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &release);
}

void SaleBusinessPage::requestSearchFocus()
{
    // Null until a scan field is made, and again once that widget is destroyed.
    if (scanFocusNode)
        scanFocusNode->setFocus(Qt::OtherFocusReason);
}

void SaleBusinessPage::showCustomerDisplay(const std::vector<model::GoodsDetailDto>& lines, const QString& total,
                                           const QString& discount, const QString& scoreDiscount)
{
    using devices::display::SecondaryScreenPlugin;
    SecondaryScreenPlugin::showGoodsList(SecondaryScreenPlugin::goodsDetailListToGoodsItemList(lines), total, discount,
                                         scoreDiscount);
}

// The label has no parent, so the caller owns it until it is placed in a layout or given one.
QLabel* screenLabel(const QString& text, double fontSize, const QString& color, bool bold)
{
    auto* label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(qMax(1, qRound(kit::ScreenAdapter::sp(fontSize))));
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

QLabel* refusalLabel(const QString& text, const QString& objectName)
{
    QLabel* refusal = screenLabel(text, 28, QStringLiteral("#333333"));
    refusal->setObjectName(objectName);
    refusal->setAlignment(Qt::AlignCenter);
    return refusal;
}

// Runs at each show, not only the first: initState guards itself, while the focus is taken every
// time.
void SaleBusinessPage::showEvent(QShowEvent* event)
{
    kit::BaseStatefulPage::showEvent(event);
    initState();
    // A screen that shows takes the keyboard into its scan field, where a
    // keyboard-wedge scanner types (the exchange screen after the picker).
    requestSearchFocus();
}

void SaleBusinessPage::initState()
{
    if (started_)
        return;
    started_ = true;
    // Not awaited, so the page shows without waiting for the answer. The call is virtual and comes
    // after construction, so a derived screen's override is reached.
    askPromotionAutomation().then([] {});
}

QCoro::Task<void> SaleBusinessPage::askPromotionAutomation()
{
    co_await pricing::PromotionHelper::refreshPromotionAutomation(this);
}

} // namespace sale
