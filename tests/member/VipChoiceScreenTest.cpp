// The member choice on screen, offscreen, against the simulator's demo
// members: the phone dialog, the list of several members, the expired-member
// and new-member questions, and the member panel of the bill pages.
#include "SimFixture.h"
#include "core/Json.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"
#include "member/MemberPageOpeners.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using member::VipPanel;
using member::VipPanelHost;
using member::VipRecord;

namespace {

// The openers are process-wide: each test fills what it needs and leaves
// them empty.
struct OpenersGuard {
    // Runs also when a failed ASSERT leaves the test early. The openers hold lambdas that capture
    // test locals by reference, so one left in place would point to dead variables in the next
    // test.
    ~OpenersGuard() { member::memberPageOpeners() = {}; }
};

QString shownIdOf(const std::optional<VipRecord>& r) { return r && r->vip ? r->vip->id.value_or("") : QStringLiteral("<none>"); }

// Goes through the real JSON reading, so a key left out of the text stays unset in the record,
// just as with a sparse answer from the server.
VipRecord record(const char* json) { return VipRecord::fromJson(core::Json::parse(json)); }

} // namespace

// Puts a plain label page at depth 1 of a real navigator, so an open dialog shows up as depth 2.
// Tests start a dialog or search without awaiting it, drive the widgets, and then wait for the
// result to be ready.
class VipChoiceScreenTest : public SimTest {
protected:
    // The simulator comes first, then the login, then the store; the save is waited for, so no
    // test starts before the store is known.
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
        page = new QLabel("home");
        window.navigator()->push(page);
        window.resize(1200, 900);
        window.show();
        // A field can only have the keyboard focus in the active window, and the phone dialog test
        // checks for that focus.
        QApplication::setActiveWindow(&window);
    }

    // Pops down to the home page and stops as well when a pop is refused, so a page that will not
    // close cannot hang the run. The base fixture goes last, after the events of the closing have
    // been delivered.
    void TearDown() override
    {
        // Dialogs still open close now, while whoever awaits them still exists.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        SimTest::TearDown();
    }

    QWidget* top() const { return window.navigator()->top(); }
    int depth() const { return window.navigator()->depth(); }
    // Waits for the exact depth, not for at least that many pages: 2 is the home page plus one
    // dialog, and a second dialog on top would make the wait fail.
    bool waitForDialog(int expectedDepth = 2) { return waitUntil([&] { return depth() == expectedDepth; }); }
    // Reads the toast widgets that still exist in the window, so a toast from an earlier step
    // counts until it is gone. Tests compare the whole list, which also catches one toast too
    // many.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // A null widget fails the test but leaves only this helper; the calling test goes on with its
    // next line. The events are run after the click so that queued reactions are done before the
    // caller checks anything.
    void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // Returns void because the ASSERT macros need it. The save is waited for, so the right is in
    // force before the next tap.
    static void grant(const char* right, bool granted)
    {
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(core::Json{{right, granted}})));
    }

    kit::MainWindow window;
    QWidget* page = nullptr;
};

// ---- the phone dialog

TEST_F(VipChoiceScreenTest, ThePhoneDialogTakesDigitsAndRefusesAnEmptyPhone)
{
    // Kept unawaited: the result becomes ready only when the dialog closes, and the test has to
    // work the dialog until then.
    auto result = member::SearchVipDialog::open(page);
    ASSERT_TRUE(waitForDialog());
    auto* dialog = qobject_cast<member::SearchVipDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->phoneField()->hasFocus(); })) << "a scanner types into the field";
    EXPECT_EQ(dialog->phoneField()->placeholderText(), "输入手机号选择会员");

    // An empty phone gives a toast and leaves the dialog open, so the result is still pending
    // afterwards.
    dialog->submit();
    EXPECT_EQ(toasts(), QStringList{"请输入手机号"});
    EXPECT_FALSE(result.isReady());

    // Letters are dropped; the keyboard may type 14 digits, the keypad stops at 12.
    QTest::keyClicks(dialog->phoneField(), "1a3b8");
    EXPECT_EQ(dialog->phoneField()->text(), "138");
    // The field holds "138" already, so only the first 11 of these 14 digits fit: 3 + 11 = 14, and
    // the closing "234" is refused.
    QTest::keyClicks(dialog->phoneField(), "12345678901234");
    EXPECT_EQ(dialog->phoneField()->text(), "13812345678901");
    // Set directly to 12 digits, the keypad's limit. The field itself would still take two more
    // from the keyboard, so the refusal of "5" comes from the keypad.
    dialog->phoneField()->setText("123456789012");
    dialog->keypad()->press(kit::Key{"5"});
    EXPECT_EQ(dialog->phoneField()->text(), "123456789012");
    // Ten digits plus the "2" from the keypad make the 11-digit number that Return hands over
    // below.
    dialog->phoneField()->setText("1380000000");
    dialog->keypad()->press(kit::Key{"2"});

    QTest::keyClick(dialog->phoneField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    EXPECT_EQ(testsupport::waitFor(result), std::optional<QString>("13800000002"));
}

TEST_F(VipChoiceScreenTest, ClosingThePhoneDialogGivesNothing)
{
    auto result = member::SearchVipDialog::open(page);
    ASSERT_TRUE(waitForDialog());
    QTest::keyClick(top(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    // Closing gives no value at all, which the caller can tell apart from a phone that was
    // entered.
    EXPECT_EQ(testsupport::waitFor(result), std::nullopt);
}

// ---- the list of several members

TEST_F(VipChoiceScreenTest, TheListShowsNameAndPhoneAndGivesTheTappedRow)
{
    // One record for each gap the row text must survive: complete, without a name, without the
    // member itself, and without a phone.
    std::vector<VipRecord> list{
        record(R"({"vip":{"id":"1","name":"王芳","phone":"13800000001"}})"),
        record(R"({"vip":{"id":"2","phone":"13800000002"}})"),
        record(R"({"level":{"levelName":"金卡"}})"),
        record(R"({"vip":{"id":"4","name":"赵敏"}})"),
    };
    auto result = member::SelectVipDialog::open(page, list);
    ASSERT_TRUE(waitForDialog());
    auto* dialog = qobject_cast<member::SelectVipDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (QWidget* row : dialog->rows())
        texts << row->findChild<kit::ZeltoLabel*>("vipRowText")->text();
    // The brackets stay when the name or the phone is missing, but a record without its member
    // gives an entirely empty row. That row is still listed, so row numbers match positions in the
    // list.
    EXPECT_EQ(texts, (QStringList{"王芳(13800000001)", "(13800000002)", "", "赵敏()"}));

    tap(dialog->rows()[2]);
    EXPECT_FALSE(result.isReady()) << "a record without its member cannot be chosen";
    tap(dialog->rows()[1]);
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
    // The answer is the position in the list passed in, counted from 0, not the member's id: the
    // second row gives 1 although its id is "2".
    EXPECT_EQ(testsupport::waitFor(result), std::optional<size_t>(1));
}

// ---- the questions of the search

TEST_F(VipChoiceScreenTest, TheExpiredPaidMemberQuestion)
{
    OpenersGuard guard;
    QStringList renewed;
    // Stands for the renewal page: it notes the id and finishes at once, so the waiting search can
    // go on.
    member::memberPageOpeners().renewVip = [&](QWidget*, QString id) -> QCoro::Task<void> {
        renewed << id;
        co_return;
    };
    // The action is the number in the button's object name, "action0" or "action1"; the last field
    // lists the ids the renewal opener must have received.
    struct Case {
        const char* name;
        int action;
        QStringList renewed;
    } const cases[] = {{"续费", 0, {"950003"}}, {"取消", 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renewed.clear();
        member::VipSearchOptions o;
        o.phone = QStringLiteral("13800000003");
        auto result = member::searchVip(page, o);
        ASSERT_TRUE(waitForDialog());
        EXPECT_EQ(top()->findChild<QLabel*>("title")->property("plainText").toString(), "该会员已过期");
        EXPECT_EQ(top()->findChild<QLabel*>("desc")->property("plainText").toString(), "是否续费?");
        EXPECT_EQ(top()->findChild<QAbstractButton*>("action0")->text(), "续费");
        EXPECT_EQ(top()->findChild<QAbstractButton*>("action1")->text(), "取消");
        tap(top()->findChild<QAbstractButton*>(QStringLiteral("action%1").arg(c.action)));
        ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
        // Both answers end with the expired member chosen. Cancelling declines only the renewal,
        // not the member, so the two cases differ just in whether the opener ran.
        EXPECT_EQ(shownIdOf(testsupport::waitFor(result)), "950003");
        EXPECT_EQ(renewed, c.renewed);
    }
}

TEST_F(VipChoiceScreenTest, TheNewMemberQuestionNeedsTheRightToAdd)
{
    OpenersGuard guard;
    QStringList opened;
    member::memberPageOpeners().addVip = [&](QWidget*, QString phone) -> QCoro::Task<std::optional<QString>> {
        opened << phone;
        co_return std::nullopt; // closed without saving
    };
    member::VipSearchOptions o;
    o.phone = QStringLiteral("13700000000");
    // Asks for the new-member question when the phone finds nobody; the answer then decides
    // whether the add opener is called with that phone.
    o.jumpToAdd = true;

    grant("membervipadd", false);
    auto refused = member::searchVip(page, o);
    ASSERT_TRUE(waitForDialog());
    // Here the alert is a child of the page on top of the navigator, so it is looked up by type,
    // unlike the phone dialog, which is the top page itself.
    auto* box = top()->findChild<kit::ZeltoPosAlertDialog*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageLabel()->text(), "找不到手机号为【13700000000】的会员，是否新增？");
    EXPECT_EQ(box->submitButton()->caption(), "立即新增");
    tap(box->submitButton());
    EXPECT_EQ(depth(), 2) << "without the right the question stays";
    // The question is still open after the refused tap, so it has to be cancelled before the
    // search can end without a member.
    tap(box->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return refused.isReady(); }));
    EXPECT_FALSE(testsupport::waitFor(refused));
    EXPECT_TRUE(opened.isEmpty());

    // Same search and same options again, so the right is the only thing that differs from the
    // first half.
    grant("membervipadd", true);
    auto allowed = member::searchVip(page, o);
    ASSERT_TRUE(waitForDialog());
    tap(top()->findChild<kit::ZeltoPosAlertDialog*>()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return allowed.isReady(); }));
    EXPECT_EQ(opened, QStringList{"13700000000"});
    // The form was closed without saving, so the search ends without a member even though the
    // right was there.
    EXPECT_FALSE(testsupport::waitFor(allowed));
    EXPECT_TRUE(toasts().isEmpty());
}

// ---- the member panel

TEST_F(VipChoiceScreenTest, ThePanelWithoutAndWithAMember)
{
    struct Case {
        const char* name;
        VipPanelHost host;
        QString placeholder;
        bool clearButton;
    } const cases[] = {
        {"sale page", VipPanelHost::Sale, "点击选择会员", true},
        {"return page", VipPanelHost::BackOrChange, "无会员", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = new VipPanel(c.host, page);
        // Switched on for both hosts, so a missing badge on the return page comes from the host
        // and not from the switch.
        panel->setShowGiftCoupon(true);
        panel->show();
        EXPECT_EQ(panel->findChild<QLabel*>("vipPlaceholder")->text(), c.placeholder);
        EXPECT_EQ(panel->mark()->property("colour").value<QColor>(), QColor::fromRgba(0xFFB3CFFC));
        EXPECT_EQ(panel->giftBadge() != nullptr, c.host == VipPanelHost::Sale) << "the badge only on sale pages";

        panel->setMember(record(R"({"vip":{"id":"9","name":"李强"},"level":{"levelName":"普通会员"},
                                    "ssVipAsserts":{"chargeTotal":100}})"));
        // The placeholder must be gone, not merely hidden, since findChild would also find a
        // hidden label.
        EXPECT_EQ(panel->findChild<QLabel*>("vipPlaceholder"), nullptr);
        EXPECT_EQ(panel->mark()->property("colour").value<QColor>(), QColor::fromRgba(0xFFFFB207));
        EXPECT_EQ(panel->findChild<QLabel*>("vipName")->text(), "李强");
        EXPECT_EQ(panel->findChild<QLabel*>("vipLevel")->text(), "普通会员");
        EXPECT_EQ(panel->findChild<QLabel*>("balanceTitle")->text(), "余额:");
        EXPECT_EQ(panel->findChild<QLabel*>("balance")->text(), "¥100.0");
        EXPECT_EQ(panel->findChild<QLabel*>("pointsTitle")->text(), "积分:");
        // The record carries no points, and the panel shows "0" instead of an empty text.
        EXPECT_EQ(panel->findChild<QLabel*>("points")->text(), "0");
        EXPECT_EQ(panel->clearButton() != nullptr, c.clearButton);
        // Removes the panel from the page, so the next case does not sit beside the old one.
        delete panel;
    }
}

TEST_F(VipChoiceScreenTest, TappingTheSalePanelChoosesAMemberAndTheClearButtonAsksToDropIt)
{
    auto* panel = new VipPanel(VipPanelHost::Sale, page);
    panel->show();
    // Both spies are attached before the tap, so no signal of the whole exchange can be missed.
    QSignalSpy chosen(panel, &VipPanel::memberChosen);
    QSignalSpy cleared(panel, &VipPanel::clearRequested);

    tap(panel);
    ASSERT_TRUE(waitForDialog());
    auto* dialog = qobject_cast<member::SearchVipDialog*>(top());
    ASSERT_NE(dialog, nullptr);
    dialog->phoneField()->setText("13800000002");
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return chosen.size() == 1; }));
    // First emission, first argument: the signal carries the whole record, not just an id.
    const auto m = chosen.front().front().value<VipRecord>();
    EXPECT_EQ(shownIdOf(m), "950002");

    // The page applies it and hands it back.
    panel->setMember(m);
    EXPECT_EQ(panel->findChild<QLabel*>("balance")->text(), "¥100.0");
    EXPECT_EQ(panel->findChild<QLabel*>("points")->text(), "80");
    // The button lies inside a box that itself reacts to taps. The click must give one clear
    // request and must not reach the box, which would open the phone dialog and raise the depth to
    // 2.
    tap(panel->clearButton());
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(depth(), 1) << "the clear button is not a tap on the box";
}

TEST_F(VipChoiceScreenTest, TappingAPanelThatMayNotSearch)
{
    OpenersGuard guard;
    QStringList details;
    member::memberPageOpeners().vipDetail = [&](QWidget*, QString id) -> QCoro::Task<void> {
        details << id;
        co_return;
    };
    const VipRecord someone = record(R"({"vip":{"id":"950002","name":"李强"}})");
    // One row for each way a tap can end without a search: offline, a return page without a
    // member, and a shown member with or without the view right. Only the last calls the detail
    // opener.
    struct Case {
        const char* name;
        VipPanelHost host;
        bool withMember;
        bool offline;
        bool mayView;
        QStringList toasts;
        QStringList details;
    } const cases[] = {
        {"offline", VipPanelHost::Sale, false, true, true, {"离线模式只能使用基础开单功能"}, {}},
        {"return page without a member", VipPanelHost::BackOrChange, false, false, true, {}, {}},
        {"member without the view right", VipPanelHost::BackOrChange, true, false, false, {}, {}},
        {"member with the view right", VipPanelHost::Sale, true, false, true, {}, {"950002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        details.clear();
        grant("membervipview", c.mayView);
        backend::OfflineMode::setOffline(c.offline);
        auto* panel = new VipPanel(c.host, page);
        panel->show();
        if (c.withMember)
            panel->setMember(someone);
        QSignalSpy refresh(panel, &VipPanel::refreshRequested);
        // Counted after the right is saved and the member is set, so only requests caused by the
        // tap would change the number.
        const auto before = sim().requests().size();
        tap(panel);
        QApplication::processEvents();
        EXPECT_EQ(depth(), 1) << "no dialog";
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(details, c.details);
        // One refresh request for each detail page opened: 1 in the last case, 0 in the others.
        // The panel only asks for the new reading; it sends no request itself, as the next check
        // shows.
        EXPECT_EQ(refresh.size(), c.details.size()) << "the member is read again after its detail page";
        EXPECT_EQ(sim().requests().size(), before);
        // The offline switch is not part of the panel, so it would carry over into the next case.
        backend::OfflineMode::setOffline(false);
        // The offline case leaves a toast on screen, and the next case expects an empty list.
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            delete t;
        delete panel;
    }
}
