/*
 * Shows the till's receipt printing choices, stores each change and runs the dialogs that pick a
 * printer. A tap goes from a row to PrintSettingPage and on to PrintSettingState, which stores
 * first and changes its own copy only on success; the page then rebuilds its cards from that copy.
 * Picking a printer goes through a list dialog that ends with a row index, which is turned back
 * into a printer through a vector shared with the dialog. Page and dialog methods that wait check
 * afterwards that their widget still exists. The USB lister and the receipt-style opener are hooks
 * shared by the whole process.
 */
#include "shell/settings/PrintSettings.h"

#include "core/Alive.h"
#include "core/Seams.h"
#include "devices/BluetoothPrinter.h"
#include "devices/PrinterTransport.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/pages/SelectDialogs.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "settings/SpTool.h"
#include "shell/settings/NormalSettingPage.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace shell {

using settings::BluetoothDevice;
using settings::PrinterType;
using settings::SettingDto;
using settings::SpTool;
using settings::UsbPrinterInfo;

namespace {

// Empty until setUsbLister() fills it; listUsbPrinters() then asks the bus itself.
PrintSettingPage::UsbLister g_usbLister;
// Read during rebuild(), so an opener installed after a page was built gets its card only at that
// page's next rebuild.
ReceiptStyleOpener g_receiptStyleOpener;
TILL_SEAM("setReceiptStyleOpener", g_receiptStyleOpener);

const QString kPickPrinterTitle = QStringLiteral("请选择打印机");
const QString kSaveFailedText = QStringLiteral("保存失败，请重试");

// Offers the texts under their own positions, so the answer is an index into `texts`. The title
// and texts are taken by value: the coroutine keeps them while the dialog is open, and the lambda
// refers to that kept list.
QCoro::Task<std::optional<int>> pickPrintEntry(QWidget* context, QString title, QStringList texts)
{
    std::vector<int> indexes;
    for (int i = 0; i < texts.size(); ++i)
        indexes.push_back(i);
    co_return co_await kit::selectOne(context, std::move(title), std::move(indexes),
                                      [&texts](int i) { return texts.at(i); });
}

// Shows a printer list; completes with the tapped printer, or none when
// closed. The list outlives the dialog, which goes when it closes.
template <typename Printer>
QCoro::Task<std::optional<Printer>> pickListedPrinter(PrinterListDialog* dialog,
                                                      std::shared_ptr<std::vector<Printer>> printers,
                                                      const QWidget* context)
{
    // The dialog may be gone once this completes, so from here on only the result and the shared
    // vector are used.
    const QVariant result = co_await dialog->show(context);
    // The bound is the list's size now, not at opening: a USB scan may have appended printers
    // meanwhile. With two printers, index 1 is taken and index 2 gives none.
    if (!result.isValid() || result.toInt() < 0 || std::size_t(result.toInt()) >= printers->size())
        co_return std::nullopt;
    co_return (*printers)[std::size_t(result.toInt())];
}

// Printers are told apart by where they sit on the bus and what they are.
bool samePrinter(const UsbPrinterInfo& a, const UsbPrinterInfo& b)
{
    // The name is not compared, so a printer that reports a different name on a later scan is not
    // listed twice.
    return a.address == b.address && a.vendorId == b.vendorId && a.productId == b.productId;
}

// Serves both the stored number and the row index of the type dialog. A number that is not the
// Bluetooth one, even one outside the enum, becomes USB, so an odd stored value still gives a
// usable type.
PrinterType printerTypeAt(long long index)
{
    return index == static_cast<long long>(PrinterType::bluetooth) ? PrinterType::bluetooth : PrinterType::usb;
}

// A row's settings icon that runs `onTap`.
QWidget* printSettingsIcon(const char* name, std::function<void()> onTap)
{
    const int size = kit::ScreenAdapter::wi(40);
    auto* icon = new kit::TapArea(std::move(onTap));
    icon->setObjectName(QString::fromLatin1(name));
    icon->setFixedSize(size, size);
    auto* layout = new QHBoxLayout(icon);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* drawing = new kit::IconFont(kit::IconNames::shezhi, size);
    // The drawing covers the whole tap area; without this it would be the widget under the mouse
    // instead of the TapArea.
    drawing->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(drawing);
    return icon;
}

// Gives `owner` a tight vertical layout and hands it back, so it can be made and laid out in one
// expression. The widget must not have a layout yet, since Qt does not replace an existing one.
QWidget* printCardColumn(QWidget* owner)
{
    auto* col = new QVBoxLayout(owner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return owner;
}

} // namespace

// ---------------------------------------------------------------- state

PrintSettingState::PrintSettingState()
{
    autoPrint_ = SpTool::getPrint();
    // Made before the read, so settings that cannot be read leave the defaults of SettingDto and
    // the tab still opens.
    SettingDto s;
    try {
        s = SpTool::getSetting();
    } catch (const std::exception& e) {
        qWarning() << "till settings unreadable:" << e.what();
    }
    printerType_ = printerTypeAt(s.printerType);
    usbPrinter_ = s.usbPrinter;
    windowsPrinter_ = s.windowsBluetoothPrinter;
    androidPrinter_ = s.androidBluetoothPrinter;
    // Taken without a range check: a stored count of 5 or a width of 2 matches no row, and that
    // card shows no tick until the cashier sets one.
    paperCount_ = int(s.printPaperCount);
    paperWidth_ = int(s.printPaperWidth);
}

QString PrintSettingState::printerTypeLabel(PrinterType type)
{
    return type == PrinterType::usb ? QStringLiteral("USB打印机") : QStringLiteral("蓝牙打印机");
}

// The USB printer is one value for all platforms, while the Bluetooth printer is held once for
// Windows and once for the rest. A printer without a name gives the same empty text as no printer
// at all.
QString PrintSettingState::chosenPrinterName() const
{
    if (printerType_ == PrinterType::usb)
        return usbPrinter_ ? usbPrinter_->name.value_or(QString()) : QString();
    if (settings::SettingsPlatform::isWindows())
        return windowsPrinter_ ? windowsPrinter_->name : QString();
    return androidPrinter_ ? androidPrinter_->name.value_or(QString()) : QString();
}

QString PrintSettingState::paperWidthLabel(int index)
{
    return index == 0 ? QStringLiteral("80mm") : QStringLiteral("58mm");
}

// Static and free of members, so a save under way does not depend on the page that started it. The
// page passes the outcome to its own state through autoPrintStored().
QCoro::Task<bool> PrintSettingState::storeAutoPrint(bool on)
{
    bool stored = false;
    // Counts only when getPrint() throws; the roll-back below then turns printing on.
    bool before = true;
    try {
        // Must be read before the save, because afterwards the store already answers with the new
        // flag, even if the file was not written.
        before = SpTool::getPrint();
        stored = co_await SpTool::savePrint(on);
    } catch (const std::exception& e) {
        qWarning() << "automatic printing not stored:" << e.what();
    }
    // Reached both when the save reported false and when it threw. Example: printing is on, the
    // cashier switches it off and the write fails; `before` is true, so true is put back and the
    // checkout goes on printing.
    if (!stored) {
        try {
            // The store holds the new flag in memory already.
            auto back = SpTool::savePrint(before);
            // Not awaited: a QCoro task starts at once and runs on after its Task object is gone.
            // Whether this second write reaches the file does not change the answer, which is
            // already false.
            Q_UNUSED(back);
        } catch (const std::exception&) {
        }
    }
    co_return stored;
}

bool PrintSettingState::chooseType(PrinterType type)
{
    // The last argument keeps "updateSaleBillView" from firing: the print jobs read this value
    // when they run, so no sale screen has to be rebuilt. The other setters here pass false too.
    if (!storeTillSetting([type](SettingDto& s) { s.printerType = static_cast<long long>(type); }, false))
        return false;
    printerType_ = type;
    return true;
}

bool PrintSettingState::chooseUsbPrinter(const UsbPrinterInfo& printer)
{
    if (!storeTillSetting([printer](SettingDto& s) { s.usbPrinter = printer; }, false))
        return false;
    usbPrinter_ = printer;
    return true;
}

bool PrintSettingState::chooseBluetoothPrinter(const BluetoothDevice& printer)
{
    if (!storeTillSetting([printer](SettingDto& s) { s.windowsBluetoothPrinter = printer; }, false))
        return false;
    windowsPrinter_ = printer;
    return true;
}

bool PrintSettingState::paperCountTapped(int count, bool value)
{
    // Clearing a row's tick reports false and is turned down, so one count stays chosen. The
    // caller cannot tell this refusal from a failed store and in both cases does not rebuild.
    if (!value || count < 1 || count > 3)
        return false;
    if (!storeTillSetting([count](SettingDto& s) { s.printPaperCount = count; }, false))
        return false;
    paperCount_ = count;
    return true;
}

bool PrintSettingState::paperWidthTapped(int index, bool value)
{
    // What is stored is the row's index, not millimetres: ticking "58mm" stores 1.
    if (!value || index < 0 || index > 1)
        return false;
    if (!storeTillSetting([index](SettingDto& s) { s.printPaperWidth = index; }, false))
        return false;
    paperWidth_ = index;
    return true;
}

// ---------------------------------------------------------------- page

void setReceiptStyleOpener(ReceiptStyleOpener opener) { g_receiptStyleOpener = std::move(opener); }
// Refers to the hook itself, so a later setReceiptStyleOpener() shows through it. Test it before
// calling, since calling an empty std::function throws.
const ReceiptStyleOpener& receiptStyleOpener() { return g_receiptStyleOpener; }

void PrintSettingPage::setUsbLister(UsbLister lister) { g_usbLister = std::move(lister); }

// Runs synchronously, and the open USB dialog calls it every second from its timer, so a slow
// lister holds up the user interface.
std::vector<UsbPrinterInfo> PrintSettingPage::listUsbPrinters()
{
    return g_usbLister ? g_usbLister() : devices::PrinterConnections::discoverUsbPrinters();
}

PrintSettingPage::PrintSettingPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PrintSettingPage"));
    // Has to come before rebuild(), which adds the cards through layout().
    printCardColumn(this);
    rebuild();
}

QCoro::Task<void> PrintSettingPage::toggleAutoPrint(bool on)
{
    const core::Alive alive(this);
    const bool stored = co_await PrintSettingState::storeAutoPrint(on);
    if (!alive)
        co_return;
    // On failure state_ keeps the old flag, and the rebuild below makes a new switch from it: on,
    // tapped off, save failed, on again.
    if (stored)
        state_.autoPrintStored(on);
    else
        kit::ZeltoToast::showError(this, kSaveFailedText);
    // The switch shows what is stored.
    rebuild();
}

QCoro::Task<void> PrintSettingPage::chooseType()
{
    const core::Alive alive(this);
    // The dialog names the types as the settings do, in their index order.
    QStringList types{QStringLiteral("bluetooth"), QStringLiteral("usb")};
    const std::optional<int> chosen = co_await pickPrintEntry(this, kPickPrinterTitle, std::move(types));
    // The order of the tests matters: state_ goes with the page, so `alive` comes first, and a
    // closed dialog has no index to read. Tapping "usb" gives 1, which is stored as the USB type;
    // a failed store leaves the page as it was.
    if (alive && chosen && (*chosen == 0 || *chosen == 1) && state_.chooseType(printerTypeAt(*chosen)))
        rebuild();
}

QCoro::Task<void> PrintSettingPage::choosePrinter()
{
    const core::Alive alive(this);
    if (state_.printerType() == PrinterType::usb) {
        const std::optional<UsbPrinterInfo> chosen = co_await UsbPrinterSelectDialog::pick(this);
        if (alive && chosen && state_.chooseUsbPrinter(*chosen))
            rebuild();
        // Without this return the Bluetooth list would open right after the USB list.
        co_return;
    }
    const std::optional<BluetoothDevice> chosen = co_await BluetoothPrinterSelectDialog::pick(this);
    if (alive && chosen && state_.chooseBluetoothPrinter(*chosen))
        rebuild();
}

// Builds all cards anew from state_ and then swaps them for the old ones, so no row has to be
// updated by itself. The handlers made here call it again after a stored change.
void PrintSettingPage::rebuild()
{
    const QPointer<PrintSettingPage> self(this);
    // Turns one of the page's coroutines into a tap handler. The task is dropped and finishes by
    // itself, possibly after the page has closed, which is why those coroutines carry an Alive.
    auto run = [self](QCoro::Task<void> (PrintSettingPage::*action)()) {
        return [self, action] {
            if (self) {
                auto task = (self.data()->*action)();
                Q_UNUSED(task);
            }
        };
    };
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto addCard = [col](const char* name, QWidget* inner) {
        inner->setObjectName(QString::fromLatin1(name));
        col->addWidget(kit::buildPageContainer(inner));
    };

    // Automatic printing after settlement.
    addCard("autoPrintCard",
            kit::buildSettingRichTitle(QStringLiteral("收银小票打印"),
                                       {.value = state_.autoPrint(),
                                        .onChanged = [self](bool on) {
                                            if (self) {
                                                auto stored = self->toggleAutoPrint(on);
                                                Q_UNUSED(stored);
                                            }
                                        },
                                        .subTitle = QStringLiteral("开启后收银结算时自动打印小票")}));

    // The printer connection.
    auto* printer = printCardColumn(new QWidget);
    auto* name = kit::buildTitleText(state_.chosenPrinterName(), kit::TextStyle{QColor(0x99, 0x99, 0x99), 24.0, 400});
    name->setObjectName(QStringLiteral("chosenPrinterName"));
    printer->layout()->addWidget(kit::buildRow({kit::buildTitleText(QStringLiteral("小票打印机连接")), name}));
    printer->layout()->addWidget(kit::buildDivider());
    auto* type = kit::buildTitleText(QStringLiteral("打印机类型：")
                                     + PrintSettingState::printerTypeLabel(state_.printerType()));
    type->setObjectName(QStringLiteral("printerTypeText"));
    printer->layout()->addWidget(
        kit::buildRow({type, printSettingsIcon("choosePrinterTypeIcon", run(&PrintSettingPage::chooseType))}));
    printer->layout()->addWidget(kit::buildDivider());
    printer->layout()->addWidget(kit::buildRow({kit::buildTitleText(QStringLiteral("选择打印机")),
                                                printSettingsIcon("choosePrinterIcon", run(&PrintSettingPage::choosePrinter))}));
    addCard("printerCard", printer);

    // Copies, then paper width: one ticked row each.
    auto* copies = printCardColumn(new QWidget);
    copies->layout()->addWidget(kit::buildSettingTitle(QStringLiteral("小票打印张数")));
    // `count` is captured by value, so each row reports its own number. With 2 stored, ticking 3
    // stores 3, and the rebuild draws the tick on 3 and none on 2.
    for (int count = 1; count <= 3; ++count) {
        if (count > 1)
            copies->layout()->addWidget(kit::buildDivider());
        copies->layout()->addWidget(
            kit::buildCheckBoxWithName(QString::number(count), state_.paperCount() == count, [self, count](bool value) {
                if (self && self->state_.paperCountTapped(count, value))
                    self->rebuild();
            }));
    }
    addCard("paperCountCard", copies);

    auto* width = printCardColumn(new QWidget);
    width->layout()->addWidget(kit::buildSettingTitle(QStringLiteral("打印纸宽度")));
    for (int index = 0; index <= 1; ++index) {
        if (index > 0)
            width->layout()->addWidget(kit::buildDivider());
        width->layout()->addWidget(kit::buildCheckBoxWithName(
            PrintSettingState::paperWidthLabel(index), state_.paperWidth() == index, [self, index](bool value) {
                if (self && self->state_.paperWidthTapped(index, value))
                    self->rebuild();
            }));
    }
    addCard("paperWidthCard", width);

    if (g_receiptStyleOpener) {
        // The handler keeps its own copy, so the card goes on opening the editor it was built for
        // even if the hook is replaced or emptied later.
        const ReceiptStyleOpener opener = g_receiptStyleOpener;
        addCard("receiptStyleCard",
                kit::buildRow({kit::buildTitleText(QStringLiteral("打印模版配置")), printSettingsIcon("receiptStyleIcon", [self, opener] {
                                   if (self)
                                       opener(self);
                               })}));
    }
    // Takes up the spare height, so the cards stay together at the top.
    col->addStretch(1);

    // The old content may be delivering the tap that asked for this.
    if (content_) {
        // Hidden at once, because deleteLater() acts only when control is back in the event loop
        // and both contents would show until then.
        content_->hide();
        content_->deleteLater();
    }
    // Remembered so that the next rebuild retires this content; adding it to the layout makes the
    // page its parent and owner.
    content_ = content;
    layout()->addWidget(content);
}

// ---------------------------------------------------------------- printer lists

PrinterListDialog::PrinterListDialog(QWidget* parent)
    : DeviceListDialog(kPickPrinterTitle, parent)
{
}

const QString UsbPrinterSelectDialog::kNoneFound = QStringLiteral("未找到USB打印机，请检查打印机是否连接并打开");

UsbPrinterSelectDialog::UsbPrinterSelectDialog(QWidget* parent)
    : PrinterListDialog(parent)
    , printers_(std::make_shared<std::vector<UsbPrinterInfo>>())
{
    setObjectName(QStringLiteral("UsbPrinterSelectDialog"));
    // The looking stops with the dialog.
    rescan_.setInterval(1000);
    connect(&rescan_, &QTimer::timeout, this, &UsbPrinterSelectDialog::scan);
    rescan_.start();
    // Needed before the first scan, which redraws only when it finds something and would otherwise
    // leave the list without its text.
    showRows({}, kNoneFound);
    scan();
}

// Appends and never removes or reorders, because a row's number is its index in printers_. With A
// and B listed, a scan that finds B and C gives A, B, C, and row 1 is still B.
void UsbPrinterSelectDialog::scan()
{
    bool added = false;
    for (const UsbPrinterInfo& found : PrintSettingPage::listUsbPrinters()) {
        // Looks at the growing list, so a printer reported twice in one scan is also added once.
        const bool known = std::any_of(printers_->begin(), printers_->end(),
                                       [&found](const UsbPrinterInfo& p) { return samePrinter(p, found); });
        if (!known) {
            printers_->push_back(found);
            added = true;
        }
    }
    // Rows are redrawn only for a new printer, not at every tick of the timer.
    if (added)
        redrawPrinters();
}

void UsbPrinterSelectDialog::redrawPrinters()
{
    QStringList names;
    // A printer without a name still gets a row, though an empty one; skipping it would shift the
    // later rows against printers_.
    for (const UsbPrinterInfo& p : *printers_)
        names << p.name.value_or(QString());
    showRows(names, kNoneFound);
}

QCoro::Task<std::optional<UsbPrinterInfo>> UsbPrinterSelectDialog::pick(const QWidget* context)
{
    auto* dialog = new UsbPrinterSelectDialog;
    // Hands over the shared pointer, not a copy of the list, so printers found while the dialog is
    // open can be picked too.
    co_return co_await pickListedPrinter(dialog, dialog->printers_, context);
}

const QString BluetoothPrinterSelectDialog::kLooking = QStringLiteral("正在获取已配对的蓝牙设备…");
const QString BluetoothPrinterSelectDialog::kNonePaired =
    QStringLiteral("没有已配对的蓝牙设备，请先在系统的蓝牙设置中配对打印机");
const QString BluetoothPrinterSelectDialog::kNoAdapter = QStringLiteral("未找到蓝牙适配器");
const QString BluetoothPrinterSelectDialog::kFailed = QStringLiteral("获取蓝牙设备失败，请检查蓝牙是否打开");

BluetoothPrinterSelectDialog::BluetoothPrinterSelectDialog(QWidget* parent)
    : PrinterListDialog(parent)
    , printers_(std::make_shared<std::vector<BluetoothDevice>>())
{
    setObjectName(QStringLiteral("BluetoothPrinterSelectDialog"));
    showRows({}, kLooking);
}

void BluetoothPrinterSelectDialog::showEvent(QShowEvent* event)
{
    PrinterListDialog::showEvent(event);
    // Asked once, when the cashier sees the list (and its toast).
    if (!asked_) {
        // Set before the request starts: a widget can be shown more than once, and a second show
        // must not ask again.
        asked_ = true;
        auto loading = load();
        Q_UNUSED(loading);
    }
}

QCoro::Task<void> BluetoothPrinterSelectDialog::load()
{
    const core::Alive alive(this);
    const devices::PairedDevices paired = co_await devices::PrinterConnections::getAllPairedDevice();
    // The cashier may have closed the list before the devices came.
    if (!alive)
        co_return;
    answered_ = true;
    switch (paired.state) {
    // The devices are written into the existing vector, because pick() already shares it. Pointing
    // printers_ at a new vector would leave pick() with the empty one, and a tap would give no
    // printer.
    case devices::PairedDevices::State::listed: {
        *printers_ = paired.devices;
        QStringList names;
        for (const BluetoothDevice& d : paired.devices)
            names << d.name;
        showRows(names, kNonePaired);
        break;
    }
    case devices::PairedDevices::State::noAdapter:
        showRows({}, kNoAdapter);
        break;
    case devices::PairedDevices::State::failed:
        qWarning() << "paired Bluetooth devices not listed:" << paired.error;
        showRows({}, kFailed);
        kit::ZeltoToast::showError(this, kFailed);
        break;
    }
}

QCoro::Task<std::optional<BluetoothDevice>> BluetoothPrinterSelectDialog::pick(const QWidget* context)
{
    auto* dialog = new BluetoothPrinterSelectDialog;
    co_return co_await pickListedPrinter(dialog, dialog->printers_, context);
}

} // namespace shell
