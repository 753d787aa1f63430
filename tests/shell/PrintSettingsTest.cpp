// The print tab: what it shows with nothing stored, and that each choice is
// stored at once (and only a choice).

#include "RecordingRequestUi.h"
#include "StoreFixture.h"

#include "devices/BluetoothPrinter.h"
#include "devices/PrintUtil.h"
#include "devices/PrinterTransport.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/settings/SettingRows.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "shell/StartUp.h"
#include "shell/settings/PrintSettings.h"
#include "shell/settings/SettingsContent.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QTest>

#include <memory>

using settings::BluetoothDevice;
using settings::PrinterType;
using settings::SettingDto;
using settings::SpTool;
using settings::UsbPrinterInfo;

namespace {

// The paired devices as the system lists them. With a running gate, the
// answer waits until the gate's timer fires.
class PairedPrinters : public devices::PairedDeviceSource {
public:
    // The answer is read after the wait, not before, so a test may still change it while the gate
    // is held. With no gate, or one that is not running, the task ends without suspending and the
    // caller has its list at once.
    QCoro::Task<devices::PairedDevices> getAllPairedDevice() override
    {
        if (gate && gate->isActive())
            co_await *gate;
        // Returned as a copy, so the fixture's answer is still there for the next query.
        devices::PairedDevices copy = answer;
        co_return copy;
    }
    devices::PairedDevices answer;
    // Not owned. A test's timer is a local, and once it is destroyed this pointer reads null, so
    // the next query does not wait on it.
    QPointer<QTimer> gate;
};

// Product id and address are the same for whatever is built here, so two printers differ by name
// and vendor alone unless the caller changes the address afterwards.
UsbPrinterInfo usbPrinter(const char* name, const char* vendor)
{
    UsbPrinterInfo p;
    p.name = QString::fromUtf8(name);
    p.vendorId = QString::fromLatin1(vendor);
    p.productId = QStringLiteral("0x0001");
    p.address = QStringLiteral("1-4");
    return p;
}

class PrintSettingsTest : public StoreTest {
protected:
    // The hooks installed here are static and point into this fixture, so TearDown has to take
    // them out again before the fixture dies.
    void SetUp() override
    {
        StoreTest::SetUp();
        // The lambda reads onTheBus at the moment of the call. A test can therefore plug a printer
        // in by assigning the vector while a list is already open.
        shell::PrintSettingPage::setUsbLister([this] { return onTheBus; });
        devices::PrinterConnections::setPairedDeviceSource(&paired);
    }
    // The window goes first, while the hooks its page may still call are in place. The deferred
    // deletions are then run before the base class takes the store down.
    void TearDown() override
    {
        window.reset();
        shell::PrintSettingPage::setUsbLister({});
        shell::setReceiptStyleOpener({});
        devices::PrinterConnections::setPairedDeviceSource(nullptr);
        devices::PrinterConnections::setBluetoothConnector(nullptr);
        settings::SettingsPlatform::setQuery(nullptr);
        settle();
        StoreTest::TearDown();
    }

    // Reads the whole settings record, changes it and saves it, so fields the caller does not
    // touch keep their stored values. The assertion ends just this helper, not the test that
    // called it.
    static void store(const std::function<void(SettingDto&)>& change)
    {
        SettingDto s = SpTool::getSetting();
        change(s);
        ASSERT_TRUE(testsupport::waitFor(SpTool::saveSetting(s)));
    }
    // processEvents() alone does not carry out deleteLater() here, so those events are sent
    // explicitly. Several rounds are run because handling one event may post another, such as a
    // deletion that leads to a redraw.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The tab as the settings screen shows it, in a window whose dialogs
    // open over it.
    void openPage()
    {
        // The old window goes before the new one is built, so lookups cannot find widgets, dialogs
        // or toasts of an earlier page. Calling this twice in a test acts as leaving the tab and
        // coming back.
        window.reset();
        settle();
        window = std::make_unique<kit::MainWindow>();
        page = new shell::PrintSettingPage;
        auto shown = window->navigator()->push(page);
        Q_UNUSED(shown);
        window->resize(1920, 1080);
        window->show();
        settle();
    }
    template <typename D>
    D* topDialog() const
    {
        // Lets a dialog that is just being opened appear before the search.
        QCoreApplication::processEvents();
        // The last match in child order is taken as the top dialog. A closed dialog still counts
        // until it is deleted, which is why answerDialog() settles after its click.
        const auto all = window->findChildren<D*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // The rows' texts of the list dialog on top.
    QStringList dialogRows() const
    {
        // Rows are probed by object name, selectRow0, selectRow1 and so on, until one is missing.
        // The result is empty both for a dialog without rows and for no dialog at all, so tests
        // that expect no rows check the dialog separately.
        QStringList texts;
        auto* dialog = topDialog<kit::SingleSelectDialog>();
        for (int i = 0; dialog; ++i) {
            auto* row = dialog->findChild<QWidget*>(QStringLiteral("selectRow%1").arg(i));
            if (!row)
                break;
            auto* label = row->findChild<QLabel*>();
            // A row without a label still adds an entry, so the size of the list stays the number
            // of rows.
            texts << (label ? label->text() : QString());
        }
        return texts;
    }
    QString dialogTitle() const
    {
        auto* dialog = topDialog<kit::SingleSelectDialog>();
        auto* title = dialog ? dialog->findChild<QLabel*>("dialogTitle") : nullptr;
        // The marker tells a missing dialog or title from a title that is empty.
        return title ? title->text() : QStringLiteral("<none>");
    }
    // Taps a row of the dialog on top, or its close icon (index -1).
    void answerDialog(int index)
    {
        auto* dialog = topDialog<kit::SingleSelectDialog>();
        ASSERT_NE(dialog, nullptr);
        // For example, 1 looks for "selectRow1" and -1 for "dialogClose".
        auto* target = dialog->findChild<QWidget*>(index < 0 ? QStringLiteral("dialogClose")
                                                             : QStringLiteral("selectRow%1").arg(index));
        ASSERT_NE(target, nullptr) << index;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Gives the code waiting for the dialog the chance to resume and store the choice, so
        // callers can check the result straight away.
        settle();
    }

    // Counts the toasts still in the present window. As openPage() makes a new window, those of an
    // earlier case are not included.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }

    // Several widgets may carry the same name, for instance an old card awaiting deletion, so
    // hidden ones are passed over. Null means that the page does not show such a card.
    QWidget* card(const char* name) const
    {
        for (auto* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(page))
                return w;
        return nullptr;
    }
    QString labelText(const char* name) const
    {
        for (auto* l : page->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (l->isVisibleTo(page))
                return l->text();
        return QStringLiteral("<none>");
    }
    // The check boxes of a card's rows, each with its row's name.
    std::vector<std::pair<QString, kit::ZeltoPosCheckBox*>> rows(const char* cardName) const
    {
        // The box pointers are raw and hold until the card is drawn anew, so call this again after
        // a tap instead of keeping the result.
        std::vector<std::pair<QString, kit::ZeltoPosCheckBox*>> out;
        QWidget* c = card(cardName);
        if (!c)
            return out;
        for (auto* box : c->findChildren<kit::ZeltoPosCheckBox*>()) {
            QString name;
            // The row is the box's parent, and its name is the text of all labels below it joined
            // together.
            for (auto* l : box->parentWidget()->findChildren<QLabel*>())
                name += l->text();
            out.emplace_back(name, box);
        }
        return out;
    }
    QStringList ticked(const char* cardName) const
    {
        QStringList names;
        for (const auto& [name, box] : rows(cardName))
            if (box->value())
                names << name;
        return names;
    }
    // Goes through a real mouse click, so the box's own toggling is tested along with the page's
    // answer to it.
    void tapRow(const char* cardName, const QString& name)
    {
        for (const auto& [rowName, box] : rows(cardName))
            if (rowName == name) {
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                settle();
                // Leaves at once, because the click may have replaced the card and with it the
                // boxes still to come in the loop.
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    testsupport::ScopedRequestUi requestUi;
    PairedPrinters paired;
    // What the USB lister reports, read afresh on each call.
    std::vector<UsbPrinterInfo> onTheBus;
    std::unique_ptr<kit::MainWindow> window;
    // Becomes null by itself when the page is destroyed with its window.
    QPointer<shell::PrintSettingPage> page;
};

} // namespace

TEST_F(PrintSettingsTest, StartUpInstallsThePrintTab)
{
    shell::installAppScreens();
    const shell::SettingsContentFactory factory = shell::configTabContent(shell::ConfigType::PRINT);
    ASSERT_TRUE(factory);
    // The factory hands over a widget without a parent, so the test owns and deletes it.
    std::unique_ptr<QWidget> tab(factory());
    EXPECT_NE(qobject_cast<shell::PrintSettingPage*>(tab.get()), nullptr);
}

TEST_F(PrintSettingsTest, WithNothingStoredTheDefaultsShow)
{
    openPage();
    EXPECT_EQ(ticked("paperWidthCard"), QStringList{"58mm"});
    EXPECT_EQ(ticked("paperCountCard"), QStringList{"1"});
    EXPECT_EQ(labelText("printerTypeText"), "打印机类型：USB打印机");
    EXPECT_EQ(labelText("chosenPrinterName"), "");
    // Away from the desktop road the default printer is a Bluetooth one.
    settings::SettingsPlatform::setQuery([] { return false; }, [] { return true; });
    openPage();
    // Put back as soon as the page is built. The label checked next was already drawn under the
    // other platform answer.
    settings::SettingsPlatform::setQuery(nullptr);
    EXPECT_EQ(labelText("printerTypeText"), "打印机类型：蓝牙打印机");
    auto* autoPrint = card("autoPrintCard")->findChild<kit::ZeltoPosSwitch*>();
    ASSERT_NE(autoPrint, nullptr);
    EXPECT_TRUE(autoPrint->value());
    // The rows come in their order: 80 mm first.
    ASSERT_EQ(rows("paperWidthCard").size(), 2u);
    EXPECT_EQ(rows("paperWidthCard").front().first, "80mm");
    // No editor installed: no link to it.
    EXPECT_EQ(card("receiptStyleCard"), nullptr);
}

// The second tap on "3" would leave the card with no choice. The page has to keep 3 in the store
// and also show the tick again, since the click itself has turned the box off.
TEST_F(PrintSettingsTest, TickingARowStoresItAndUntickingStoresNothing)
{
    openPage();
    tapRow("paperCountCard", "3");
    EXPECT_EQ(SpTool::getSetting().printPaperCount, 3);
    EXPECT_EQ(ticked("paperCountCard"), QStringList{"3"});
    tapRow("paperCountCard", "3"); // the ticked box turned off
    EXPECT_EQ(SpTool::getSetting().printPaperCount, 3);
    EXPECT_EQ(ticked("paperCountCard"), QStringList{"3"});

    tapRow("paperWidthCard", "80mm");
    // The widths are stored as codes, not millimetres: 80mm is 0.
    EXPECT_EQ(SpTool::getSetting().printPaperWidth, 0);
    EXPECT_EQ(ticked("paperWidthCard"), QStringList{"80mm"});

    // A new page reads what was stored.
    openPage();
    EXPECT_EQ(ticked("paperCountCard"), QStringList{"3"});
    EXPECT_EQ(ticked("paperWidthCard"), QStringList{"80mm"});
}

// Both cases start from a stored true and click once. If the save works, the switch ends at false
// with no toast; if the file cannot be replaced, it must go back to true and say so.
TEST_F(PrintSettingsTest, TheAutomaticPrintingSwitchShowsWhatWasStored)
{
    struct Case {
        const char* what;
        bool fileWritable;
        bool shown;        // the switch once the save has ended
        QStringList toasts;
    };
    const Case cases[] = {
        {"stored", true, false, {}},
        {"the file cannot be written", false, true, {QStringLiteral("保存失败，请重试")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::waitFor(SpTool::savePrint(true)));
        openPage();
        // Set after the starting value is saved and the page is open, so the click's own save is
        // the one that fails.
        if (!c.fileWritable)
            settings::SpCustomUtil::setReplaceHookForTesting([](const QString&) { return false; });
        // Watched through a QPointer because the redraw deletes this switch. Its turning null is
        // the sign the wait below looks for.
        QPointer<kit::ZeltoPosSwitch> sw = card("autoPrintCard")->findChild<kit::ZeltoPosSwitch*>();
        ASSERT_NE(sw, nullptr);
        QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
        // The card is drawn anew when the save has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sw; }));
        settle();
        // Looked up again, as the switch that was clicked no longer exists.
        EXPECT_EQ(card("autoPrintCard")->findChild<kit::ZeltoPosSwitch*>()->value(), c.shown);
        EXPECT_EQ(toasts(), c.toasts);
        // The checkout reads what the switch shows, now and after a restart.
        EXPECT_EQ(SpTool::getPrint(), c.shown);
        // Removed before the store is opened again, so that neither the reopening nor a later case
        // runs with the failing hook.
        settings::SpCustomUtil::setReplaceHookForTesting({});
        reopen();
        EXPECT_EQ(SpTool::getPrint(), c.shown);
    }
}

TEST_F(PrintSettingsTest, ChoosingATypeKeepsThePrinterOfTheOther)
{
    // Both printers are stored from the start, so the label can show whether changing the type
    // picks the right one and leaves the other alone.
    store([](SettingDto& s) {
        s.printerType = 0;
        s.usbPrinter = usbPrinter("XP-58", "0x0416");
        s.windowsBluetoothPrinter = BluetoothDevice{QStringLiteral("BT-80"), QStringLiteral("bt1"), false};
    });
    openPage();
    EXPECT_EQ(labelText("printerTypeText"), "打印机类型：蓝牙打印机");
    EXPECT_EQ(labelText("chosenPrinterName"), "BT-80");

    // The task is kept in a variable while the dialog is open. It is ready only after the dialog
    // has been answered and the choice has been dealt with.
    auto toUsb = page->chooseType();
    EXPECT_EQ(dialogTitle(), "请选择打印机");
    EXPECT_EQ(dialogRows(), (QStringList{"bluetooth", "usb"}));
    // Row and stored type share their numbers here: row 0 is bluetooth and type 0, row 1 is usb
    // and type 1.
    answerDialog(1);
    ASSERT_TRUE(toUsb.isReady());
    EXPECT_EQ(SpTool::getSetting().printerType, 1);
    EXPECT_EQ(labelText("printerTypeText"), "打印机类型：USB打印机");
    EXPECT_EQ(labelText("chosenPrinterName"), "XP-58");

    auto closed = page->chooseType();
    // Closing must also finish the task, with the type left at 1.
    answerDialog(-1);
    ASSERT_TRUE(closed.isReady());
    EXPECT_EQ(SpTool::getSetting().printerType, 1);

    auto back = page->chooseType();
    answerDialog(0);
    ASSERT_TRUE(back.isReady());
    EXPECT_EQ(SpTool::getSetting().printerType, 0);
    EXPECT_EQ(labelText("chosenPrinterName"), "BT-80");
    ASSERT_TRUE(SpTool::getSetting().usbPrinter);
    EXPECT_EQ(SpTool::getSetting().usbPrinter->name, "XP-58");
}

TEST_F(PrintSettingsTest, APrinterIsStoredOnlyWhenOneIsChosen)
{
    // The second printer has no name, so its label looks the same as no choice at all. Its vendor
    // id is what proves that it was stored.
    onTheBus = {usbPrinter("XP-58", "0x0416"), usbPrinter("", "0x0fe6")};
    paired.answer.devices = {BluetoothDevice{QStringLiteral("BT-80"), QStringLiteral("bt1"), false},
                             BluetoothDevice{QStringLiteral("BT-58"), QStringLiteral("bt2"), true}};
    struct Case {
        const char* name;
        long long type;
        QStringList listed;
        // No value means that the dialog is closed without a choice.
        std::optional<int> pick;
        QString shown;
    };
    const Case cases[] = {
        {"usb, the nameless one", 1, {"XP-58", ""}, 1, ""},
        {"usb, closed", 1, {"XP-58", ""}, std::nullopt, ""},
        {"bluetooth, the second", 0, {"BT-80", "BT-58"}, 1, "BT-58"},
        {"bluetooth, closed", 0, {"BT-80", "BT-58"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both printers, so a pick from the previous case cannot pass for one made in this
        // case.
        store([&](SettingDto& s) {
            s.printerType = c.type;
            s.usbPrinter.reset();
            s.windowsBluetoothPrinter.reset();
        });
        openPage();
        auto choosing = page->choosePrinter();
        EXPECT_EQ(dialogTitle(), "请选择打印机");
        EXPECT_EQ(dialogRows(), c.listed);
        answerDialog(c.pick ? *c.pick : -1);
        ASSERT_TRUE(choosing.isReady());
        const SettingDto s = SpTool::getSetting();
        if (c.type == 1) {
            // Compared before the printer is read: a pick must have stored one and a closed dialog
            // must not. For "usb, closed" both sides are false and nothing more is read.
            ASSERT_EQ(s.usbPrinter.has_value(), c.pick.has_value());
            if (c.pick) {
                EXPECT_EQ(s.usbPrinter->vendorId, "0x0fe6");
            }
        } else {
            ASSERT_EQ(s.windowsBluetoothPrinter.has_value(), c.pick.has_value());
            if (c.pick) {
                EXPECT_EQ(s.windowsBluetoothPrinter->deviceId, "bt2");
            }
        }
        EXPECT_EQ(labelText("chosenPrinterName"), c.shown);
    }
}

TEST_F(PrintSettingsTest, TheEditorLinkOpensTheInstalledEditor)
{
    QWidget* openedFrom = nullptr;
    // Installed before the page is opened, because the page shows the card only when there is an
    // editor to open.
    shell::setReceiptStyleOpener([&](QWidget* context) { openedFrom = context; });
    openPage();
    ASSERT_NE(card("receiptStyleCard"), nullptr);
    auto* icon = page->findChild<QWidget*>("receiptStyleIcon");
    ASSERT_NE(icon, nullptr);
    QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
    // The opener is given the page itself, not the icon that was clicked.
    EXPECT_EQ(openedFrom, page.data());
}

TEST_F(PrintSettingsTest, APrinterPluggedInWhileTheListIsOpenShowsUp)
{
    onTheBus = {usbPrinter("XP-58", "0x0416")};
    openPage();
    auto choosing = page->choosePrinter();
    EXPECT_EQ(dialogRows(), QStringList{"XP-58"});

    // Plugged in; the same printer seen again is not listed twice.
    UsbPrinterInfo second = usbPrinter("XP-80", "0x0fe6");
    // The helper gives every printer the address 1-4, so the new one needs its own to be a
    // different device on the bus.
    second.address = QStringLiteral("1-5");
    // The first printer is built anew with equal values, so it has to be recognised by its
    // contents.
    onTheBus = {usbPrinter("XP-58", "0x0416"), second};
    // Nothing tells the dialog about the change; it must ask the lister again by itself within
    // three seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogRows().size() == 2; }, 3000));
    EXPECT_EQ(dialogRows(), (QStringList{"XP-58", "XP-80"}));

    answerDialog(1);
    ASSERT_TRUE(choosing.isReady());
    ASSERT_TRUE(SpTool::getSetting().usbPrinter);
    // The address shows that the second printer was stored as a whole, not just its name.
    EXPECT_EQ(SpTool::getSetting().usbPrinter->address, "1-5");
    EXPECT_EQ(labelText("chosenPrinterName"), "XP-80");
}

// Opened by its settings icon with no printer on the bus, the USB list says
// so instead of showing an empty box; a printer plugged in meanwhile takes
// the line's place.
TEST_F(PrintSettingsTest, TheUsbListSaysWhenNoPrinterIsFound)
{
    using Dialog = shell::UsbPrinterSelectDialog;
    // With type 1 stored, the icon opens the USB list and not the Bluetooth one.
    store([](SettingDto& s) { s.printerType = 1; });
    onTheBus.clear();
    openPage();
    auto* icon = page->findChild<QWidget*>("choosePrinterIcon");
    ASSERT_NE(icon, nullptr);
    QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
    auto* dialog = topDialog<Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogTitle(), "请选择打印机");
    EXPECT_EQ(dialogRows(), QStringList{});
    // The note is checked twice, as the dialog's value here and as the visible label below, so a
    // text that is set but not shown would fail.
    EXPECT_EQ(dialog->note(), Dialog::kNoneFound);
    auto* note = dialog->findChild<QLabel*>("deviceListNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(dialog));
    EXPECT_EQ(note->text(), "未找到USB打印机，请检查打印机是否连接并打开");

    onTheBus = {usbPrinter("XP-58", "0x0416")};
    // Stops the test if the row does not come, since the checks after it depend on that row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogRows().size() == 1; }, 3000));
    EXPECT_EQ(dialogRows(), QStringList{"XP-58"});
    EXPECT_EQ(dialog->note(), "");
    answerDialog(-1);
    // A printer that was listed but not tapped must not be stored.
    EXPECT_FALSE(SpTool::getSetting().usbPrinter);
}

TEST_F(PrintSettingsTest, TheBluetoothListSaysWhyItHasNoPrinter)
{
    using State = devices::PairedDevices::State;
    using Dialog = shell::BluetoothPrinterSelectDialog;
    // The two kinds of message are kept apart: a missing adapter or an empty list gives a note
    // alone, while a failed query gives a note and a toast.
    struct Case {
        const char* what;
        State state;
        std::vector<BluetoothDevice> devices;
        QStringList rows;
        QString note;
        QStringList toasts;
    };
    const Case cases[] = {
        {"paired printers", State::listed, {BluetoothDevice{QStringLiteral("BT-58"), QStringLiteral("11:22:33:44:55:66"), true}},
         {"BT-58"}, "", {}},
        {"none paired", State::listed, {}, {}, Dialog::kNonePaired, {}},
        {"no adapter", State::noAdapter, {}, {}, "未找到蓝牙适配器", {}},
        {"the list failed", State::failed, {}, {}, Dialog::kFailed, {"获取蓝牙设备失败，请检查蓝牙是否打开"}},
    };
    store([](SettingDto& s) { s.printerType = 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error text is filled in for the failed case alone. The toast expected there is the
        // fixed message, not this text.
        paired.answer = devices::PairedDevices{c.state, c.devices, c.state == State::failed ? "org.bluez: timeout" : ""};
        openPage();
        // The answer waits: meanwhile the list says it is looking.
        QTimer gate;
        gate.setSingleShot(true);
        gate.start(std::chrono::hours(1)); // held until the test lets it go
        // The timer must already be running when the icon is clicked, because the source waits
        // only on an active gate.
        paired.gate = &gate;
        auto* icon = page->findChild<QWidget*>("choosePrinterIcon");
        ASSERT_NE(icon, nullptr);
        QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
        auto* dialog = topDialog<Dialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->note(), Dialog::kLooking);
        EXPECT_FALSE(dialog->answered());
        // Restarting with 0 makes the timer fire on the next pass of the event loop, which resumes
        // the waiting query.
        gate.start(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->answered(); }));
        settle();
        EXPECT_EQ(dialogRows(), c.rows);
        EXPECT_EQ(dialog->note(), c.note);
        auto* note = dialog->findChild<QLabel*>("deviceListNote");
        // A dialog that has no note label counts as one with an empty note, so the case with a
        // paired printer passes either way.
        EXPECT_EQ(note ? note->text() : QString(), c.note);
        EXPECT_EQ(toasts(), c.toasts);
        answerDialog(-1);
        EXPECT_FALSE(SpTool::getSetting().windowsBluetoothPrinter);
    }
}

namespace {

// A Bluetooth printer that takes every job, recording where it was sent.
class PairedPrinterLine : public devices::PrinterTransport {
public:
    // The list is borrowed and must outlive the transport. It belongs to the test, so what was
    // sent can be read after the transport is gone.
    PairedPrinterLine(QStringList* called, QString address)
        : called_(called)
        , address_(std::move(address))
    {
    }
    QCoro::Task<devices::SendResult> send(QByteArray bytes) override
    {
        // An empty job is reported as done but leaves no entry, so an entry means that bytes
        // really went to this address.
        if (!bytes.isEmpty())
            *called_ << address_;
        co_return devices::SendResult::done();
    }

private:
    QStringList* called_;
    QString address_;
};

} // namespace

// Runs the whole way through the icons: switch from USB to Bluetooth, pick the second device, then
// print. The address recorded by the transport shows that printing uses the choice just stored.
TEST_F(PrintSettingsTest, TheChosenBluetoothPrinterIsTheOneReceiptsGoTo)
{
    QStringList called;
    // Makes a recording transport for whichever device printing asks for, so a wrong choice would
    // show up as the other address.
    devices::PrinterConnections::setBluetoothConnector([&called](const BluetoothDevice& device) {
        return std::make_unique<PairedPrinterLine>(&called, device.deviceId);
    });
    paired.answer.devices = {BluetoothDevice{QStringLiteral("BT-80"), QStringLiteral("11:22:33:44:55:01"), false},
                             BluetoothDevice{QStringLiteral("BT-58"), QStringLiteral("11:22:33:44:55:02"), true}};
    // Starts on USB with no Bluetooth printer, so neither the type nor the device can be right by
    // having been there before.
    store([](SettingDto& s) {
        s.printerType = 1;
        s.windowsBluetoothPrinter.reset();
    });
    openPage();
    const auto tap = [this](const char* name) {
        auto* icon = page->findChild<QWidget*>(name);
        // A failed assertion leaves the lambda alone; the test itself goes on.
        ASSERT_NE(icon, nullptr) << name;
        QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
        settle();
    };
    tap("choosePrinterTypeIcon");
    EXPECT_EQ(dialogRows(), (QStringList{"bluetooth", "usb"}));
    answerDialog(0);
    EXPECT_EQ(labelText("printerTypeText"), "打印机类型：蓝牙打印机");
    tap("choosePrinterIcon");
    // The devices come from a coroutine, so the rows are waited for and not expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogRows().size() == 2; }));
    EXPECT_EQ(dialogRows(), (QStringList{"BT-80", "BT-58"}));
    answerDialog(1);
    EXPECT_EQ(labelText("chosenPrinterName"), "BT-58");

    devices::PrintConfigDto config;
    config.pageSize = QStringLiteral("58mm");
    EXPECT_TRUE(testsupport::waitFor(devices::startPrint(nullptr, {devices::PrintDataDto::text(QStringLiteral("合计 12.50"))}, config)));
    // Comparing the whole list also rules out a second job: two sends with bytes would give two
    // entries and fail.
    EXPECT_EQ(called, QStringList{"11:22:33:44:55:02"});
    // These are the toasts raised through the request UI, not those in the window that toasts()
    // reads.
    EXPECT_TRUE(requestUi.ui.toasts.isEmpty());
}
