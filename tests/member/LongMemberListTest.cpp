// A member search answered with thousands of members: the records are read on
// the member record worker while the screen goes on, and the list of them
// builds only the rows in sight.
#include "BoundedWait.h"
#include "SimFixture.h"
#include "backend/HttpClientManager.h"
#include "backend/ReplyReader.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/lists/LazyRowList.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoToast.h"
#include "member/VipModel.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <string>

using member::VipModel;
using member::VipRecord;

namespace {

// Adding i to an eleven-digit base keeps every phone distinct and lets a test work out the
// expected one: 1999 gives 13900001999.
std::string phoneOf(int i) { return std::to_string(13900000000LL + i); }

// Everything in the record follows from i, so a row can be checked against its index. For i = 1999
// the id is 961999, the name 会员1999 and the score 999, as the score starts again from 0 at each
// thousand.
std::string memberJson(int i)
{
    const std::string id = std::to_string(960000 + i);
    return R"({"vip":{"id":")" + id + R"(","name":"会员)" + std::to_string(i) + R"(","phone":")" + phoneOf(i)
         + R"(","vipType":0},"level":{"levelId":"1","levelName":"普通会员"},"ssVipAsserts":{"score":)"
         + std::to_string(i % 1000) + R"(}})";
}

// A search reply of `count` members; `bad` puts a member without its id last.
std::string searchReply(int count, bool bad = false)
{
    // The text is joined by hand instead of built as a JSON value, so the tests control the exact
    // bytes that arrive.
    std::string body = R"({"code":200,"message":"成功","data":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += memberJson(i);
    }
    // The bad member does carry an id, but a fraction, 960000.5. It stands last, so the good
    // members come before the failure. The piece starts with a comma, so count must be at least 1
    // for the body to stay valid JSON.
    if (bad)
        body += R"(,{"vip":{"id":960000.5}})";
    body += "]}";
    return body;
}

// Holds the member record worker until released.
struct WorkerHold {
    // Two semaphores for two directions: entered tells the test that the worker has been taken,
    // release tells the worker that it may go on.
    QSemaphore entered;
    QSemaphore release;
    WorkerHold()
    {
        // The task occupies one thread of the pool, so it holds the reading back as long as no
        // other thread of the pool is free.
        member::memberRecordPool().start([this] {
            entered.release();
            release.acquire();
        });
        // Waits until the task is really running. When the constructor returns, the worker is
        // already taken and not merely about to be.
        entered.acquire();
    }
    // Releasing here covers a test that leaves early on a failed ASSERT. Otherwise the worker
    // would stay blocked and the wait in TearDown would run out its 30 seconds.
    ~WorkerHold() { release.release(); }
};

} // namespace

class LongMemberListTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }

    void TearDown() override
    {
        // Done before the base class tears down, so that no reading runs on into the next test.
        // The time limit turns a stuck worker into a failure instead of a hang.
        EXPECT_TRUE(member::memberRecordPool().waitForDone(30000)) << "the member records were still being read";
        sim().clearFaults();
        SimTest::TearDown();
    }

    // Uses the simulator's fault mechanism for an ordinary answer: with status 200 and a body set,
    // the search route returns exactly this text. Calling it again puts a new answer in place for
    // the next case.
    void answerWith(const std::string& body)
    {
        backendsim::Fault f;
        f.status = 200;
        f.body = body;
        sim().setFault("/sale/member/vip/getVipByCode", f);
    }
};

TEST_F(LongMemberListTest, ALongListIsReadOnTheWorkerWhileTheLoopRuns)
{
    const std::string body = searchReply(2000);
    // Guards the test's own premise. A reply shorter than kWorkerParseBytes is read at once, and
    // then the held worker would prove nothing.
    ASSERT_GE(qsizetype(body.size()), backend::kWorkerParseBytes);
    answerWith(body);
    // Held through a pointer so that the worker can be released in the middle of the test by
    // reset(), and also on an early return.
    auto hold = std::make_unique<WorkerHold>();
    // The future is kept instead of being passed to run(), because the test has to look at it
    // while it is still unfinished.
    auto search = VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "139", true);
    ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo("/sale/member/vip/getVipByCode").empty(); }));
    // The reply is in; its reading waits for the worker, and the loop runs
    // meanwhile.
    QElapsedTimer waited;
    waited.start();
    // Half a second of event handling gives the answer time to arrive and be taken up. Had the
    // records been read on this thread, the search would be ready by the end even with the worker
    // held.
    while (waited.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(search.isReady()) << "the records were read on the screen's thread";
    hold.reset();
    ASSERT_TRUE(waitUntil([&] { return search.isReady(); }));
    auto r = testsupport::waitFor(search);
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    ASSERT_TRUE(r.value());
    ASSERT_EQ(r.value()->size(), 2000u);
    EXPECT_EQ(r.value()->front().vip->phone, QString::fromStdString(phoneOf(0)));
    // The first and the last member are both checked, which shows that the order of the reply was
    // kept and that its end was not cut off.
    EXPECT_EQ(r.value()->back().vip->phone, QString::fromStdString(phoneOf(1999)));
    EXPECT_EQ(r.value()->back().level->levelName, QStringLiteral("普通会员"));
}

TEST_F(LongMemberListTest, ALongListThatDoesNotReadFailsAsAFormatFailure)
{
    // With 2000 members the reply is long enough for the worker, so the failure arises there and
    // still has to reach the caller as an ordinary error result.
    answerWith(searchReply(2000, true));
    auto r = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "139", true));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, backend::RequestError::Kind::Format);
    // The message has to name the field that did not read, here the id of the last member.
    EXPECT_TRUE(r.error().message.contains("id")) << r.error().message.toStdString();
}

// The list is read straight from the body, a short one at once and a long one
// on the worker: either way the envelope and the data are judged as the
// request entry judges every reply.
TEST_F(LongMemberListTest, TheReplyIsJudgedAlikeShortOrLong)
{
    using Kind = backend::RequestError::Kind;
    // The members of a list, between brackets.
    const auto membersOf = [](int count) {
        std::string list = "[";
        for (int i = 0; i < count; ++i) {
            if (i)
                list += ',';
            list += memberJson(i);
        }
        list += ']';
        return list;
    };
    // The 300 opening and 300 closing brackets balance, so this is well-formed JSON and only its
    // depth can make it fail.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything. That is why
        // members and deep are handed in as arguments.
        std::string (*body)(const std::string& members, const std::string& deep);
        std::optional<Kind> fails; // nullopt: it reads
        const char* message;       // what the failure says, or part of it
        bool told;                 // the failure was shown as the request entry shows it
        bool list;                 // what reads is the list of members (else no list)
    };
    const Case cases[] = {
        {"a refusal", [](const std::string& m, const std::string&) {
             // The data is a complete, readable list, yet the code 500 must win: the members are
             // dropped and the back end's own message is passed on.
             return R"({"code":500,"message":"查询失败","data":)" + m + "}"; },
         Kind::Other, "查询失败", true, false},
        {"no JSON", [](const std::string& m, const std::string&) { return "<html>" + m + "</html>"; },
         Kind::Format, "服务器返回异常（HTTP 200）", true, false},
        {"nested too deep", [](const std::string& m, const std::string& d) {
             // Takes the closing bracket off the list, adds the deep value as one more element and
             // closes it again, so [a,b] becomes [a,b,[[...]]].
             return R"({"code":200,"data":)" + m.substr(0, m.size() - 1) + "," + d + "]}"; },
         Kind::Format, "服务器返回异常（HTTP 200）", true, false},
        {"a list under another key", [](const std::string& m, const std::string&) {
             // The members sit under list and data is null. The reader must look at data alone, so
             // the call succeeds without a value instead of picking up the other list.
             return R"({"code":200,"message":"成功","list":)" + m + R"(,"data":null})"; },
         std::nullopt, "", false, false},
        {"data that is no list", [](const std::string& m, const std::string&) {
             // The envelope is fine here and the shape of data is what fails, so the error names
             // data and is not marked as reported, unlike the failures of the envelope above.
             return R"({"code":200,"data":{"list":)" + m + "}}"; },
         Kind::Format, "data", false, false},
        {"a second data in place of the first", [](const std::string& m, const std::string&) {
             // The last of two equal keys counts. The first data holds an id of 1.5, which does
             // not read, so success shows that the first list was dropped without its error
             // surviving.
             return R"({"code":200,"data":[{"vip":{"id":1.5}}],"data":)" + m + "}"; },
         std::nullopt, "", false, true},
    };
    // The same cases and expectations run for both sizes, so the two ways of reading cannot drift
    // apart. 2000 members pass kWorkerParseBytes, as the first test asserts.
    for (const int count : {3, 2000}) {
        const std::string members = membersOf(count);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << count << " members");
            answerWith(c.body(members, deep));
            auto r = run(VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, "139", true));
            if (c.fails) {
                ASSERT_FALSE(r.ok());
                EXPECT_EQ(r.error().kind, *c.fails);
                EXPECT_EQ(r.error().reported, c.told);
                EXPECT_TRUE(r.error().message.contains(QString::fromUtf8(c.message))) << r.error().message.toStdString();
                continue;
            }
            ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
            if (!c.list) {
                EXPECT_FALSE(r.value());
                continue;
            }
            ASSERT_TRUE(r.value());
            ASSERT_EQ(r.value()->size(), std::size_t(count));
            EXPECT_EQ(r.value()->back().vip->phone, QString::fromStdString(phoneOf(count - 1)));
        }
    }
}

// ---- the list of members on screen

class LongMemberChoiceTest : public ::testing::Test {
protected:
    // This fixture needs neither simulator nor login: the records are made in memory and handed
    // straight to the dialog.
    void SetUp() override
    {
        page = new QLabel("home");
        window.navigator()->push(page);
        window.resize(1200, 900);
        window.show();
    }
    void TearDown() override
    {
        // The home page stays at depth 1. Testing the result of pop() as well ends the loop if a
        // page refuses to go, instead of spinning forever.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        settle();
    }

    static void settle()
    {
        QApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests, so they are sent explicitly.
        // Without this a closed dialog and its rows would still exist when the next step looks for
        // widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static std::vector<VipRecord> members(int count)
    {
        std::vector<VipRecord> out;
        out.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            out.push_back(VipRecord::fromJson(core::Json::parse(memberJson(i))));
        return out;
    }

    member::SelectVipDialog* top() const
    {
        return qobject_cast<member::SelectVipDialog*>(window.navigator()->top());
    }

    kit::MainWindow window;
    QWidget* page = nullptr;
};

TEST_F(LongMemberChoiceTest, FifteenThousandMembersShowAsFewWidgetsAsThirty)
{
    // Opens the picker, counts every widget below it and closes it again, so that the next call
    // finds its own dialog on top. Without a dialog it returns -1.
    auto widgetsFor = [&](int count) {
        auto result = member::SelectVipDialog::open(page, members(count));
        settle();
        member::SelectVipDialog* dialog = top();
        EXPECT_NE(dialog, nullptr);
        const int widgets = dialog ? int(dialog->findChildren<QWidget*>().size()) : -1;
        if (dialog)
            dialog->closeDialog();
        settle();
        return widgets;
    };
    const int thirty = widgetsFor(30);
    // Rules out a false match: if no dialog opened, both calls would return -1 and the comparison
    // below would hold.
    EXPECT_GT(thirty, 0);
    // The counts are equal because rows are built for the visible part alone. Thirty members must
    // therefore be enough to fill it, which matters if the window size or the row height is
    // changed.
    EXPECT_EQ(widgetsFor(15000), thirty);
}

TEST_F(LongMemberChoiceTest, AMemberFarDownIsChosenByClickAfterTheKeys)
{
    auto result = member::SelectVipDialog::open(page, members(15000));
    settle();
    member::SelectVipDialog* dialog = top();
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<kit::LazyRowList*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(list, Qt::Key_PageDown);
    settle();
    // These are the rows built at the moment, not one for each of the 15000 members, so a position
    // in this vector is not a member's index.
    const std::vector<QWidget*> rows = dialog->rows();
    ASSERT_FALSE(rows.empty());
    // The first row wholly in sight.
    QWidget* row = nullptr;
    // A negative y means that the row starts above the viewport; its centre might then be hidden
    // and the click would miss it.
    for (QWidget* w : rows)
        if (w->mapTo(list->viewport(), QPoint(0, 0)).y() >= 0) {
            row = w;
            break;
        }
    ASSERT_NE(row, nullptr);
    // The property ties the widget to its member. The text and the chosen result are both checked
    // against it below.
    const int index = row->property("index").toInt();
    EXPECT_GT(index, 100);
    auto* text = row->findChild<kit::ZeltoLabel*>("vipRowText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("会员%1(%2)").arg(index).arg(QString::fromStdString(phoneOf(index))));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    settle();
    ASSERT_TRUE(result.isReady());
    // The dialog answers with the position in the vector it was given, not with the record or its
    // id.
    EXPECT_EQ(testsupport::waitFor(result), std::optional<size_t>(size_t(index)));
}

// ---- a store of thousands of members, through the sale page's member panel

class LongMemberSearchTest : public SimTest {
protected:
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
        QApplication::setActiveWindow(&window);
        // The kit's own spinner and toasts, as the cashier sees them.
        backend::setRequestUi(&kitUi);
        // The simulator makes thousands of members for each search, which
        // under the sanitizer takes longer than a real back end's answer.
        auto& client = backend::HttpClientManager::instance();
        // The client is one shared instance, so the old value is kept and TearDown puts it back
        // for the tests that follow.
        savedReceiveTimeout = client.config().receiveTimeout;
        client.config().receiveTimeout = 600000;
        // The lookup deadline is raised together with the receive timeout, since either limit
        // alone could end the search early.
        client.deadlines().lookupMs = 600000;
    }

    void TearDown() override
    {
        auto& client = backend::HttpClientManager::instance();
        client.config().receiveTimeout = savedReceiveTimeout;
        client.deadlines() = backend::CallDeadlines();
        // kitUi is a member of this fixture and is destroyed with it, so the request layer must be
        // pointed back at the base fixture's interface before that.
        backend::setRequestUi(&ui_.ui);
        while (window.navigator()->depth() > 1)
            window.navigator()->pop();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The reading is waited for once the pages are gone, and before the simulator is put back
        // and the base class tears down.
        member::memberRecordPool().waitForDone();
        sim().seedMembers(0);
        sim().clearFaults();
        SimTest::TearDown();
    }

    QWidget* top() const { return window.navigator()->top(); }
    QStringList toasts() const
    {
        QStringList out;
        // Reads the toasts from the live views under the window, so a message drops out of the
        // list once its view is deleted.
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }

    kit::MainWindow window;
    // Must stay declared after window: members are initialised in the order of their declaration,
    // and this one asks window for its navigator.
    kit::KitRequestUi kitUi{std::function<QWidget*()>{}, window.navigator()};
    QPointer<QWidget> page;
    int savedReceiveTimeout = 0;
};

// The cashier taps the member panel, types the phone part and sends it; the
// list of every member found shows, and a member far down is taken by a
// click. A list beyond the search's limit is refused with its message.
TEST_F(LongMemberSearchTest, AStoreOfFifteenThousandMembersReachesThePicker)
{
    // One MiB above the limit, worked out from the constant, so the cases still exceed it if the
    // limit is changed.
    const qint64 overLimit = member::kMemberSearchMaxReplyBytes + 1024 * 1024;
    // An answer beyond the limit: a list padded with spaces, which reads.
    const std::string padded = R"({"code":200,"data":[)" + std::string(size_t(overLimit), ' ') + "]}";
    // The message shows the limit in whole MiB, so the expected text is built by the same division
    // from bytes.
    const QString tooLarge = QString::fromUtf8(backend::kReplyTooLargeMessage).arg(member::kMemberSearchMaxReplyBytes / (1024 * 1024));
    struct Case {
        const char* what;
        std::function<void(backendsim::Simulator&)> answer;
        int members;          // in the picker; 0: no picker
        QStringList toasts;
    };
    const Case cases[] = {
        {"the simulator's members", [](backendsim::Simulator& sim) { sim.seedMembers(15000); }, 15000, {}},
        {"a longer answer, its length announced",
         [&](backendsim::Simulator& sim) { sim.setFault("/sale/member/vip/getVipByCode", backendsim::Fault{200, padded}); },
         0, {tooLarge}},
        {"a longer answer in chunks",
         [&](backendsim::Simulator& sim) {
             backendsim::Fault f{200, padded};
             // A chunked answer announces no total length, so the till can notice the excess only
             // while the bytes come in. The case before can be refused by its header.
             f.chunkedBytes = overLimit;
             sim.setFault("/sale/member/vip/getVipByCode", f);
         },
         0, {tooLarge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The toasts of the case before are gone (each goes after 2 s).
        ASSERT_TRUE(waitUntil([&] { return toasts().isEmpty(); }, 5000));
        c.answer(sim());
        QPointer<member::VipPanel> panel = new member::VipPanel(member::VipPanelHost::Sale, page);
        panel->show();
        // Attached before the first click, so no choice can slip by unseen, and so the size of 0
        // in the refused cases means something.
        QSignalSpy chosen(panel.data(), &member::VipPanel::memberChosen);
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(top()) != nullptr; }, 5000))
            << "the panel opened no phone dialog";
        QPointer<member::SearchVipDialog> phone = qobject_cast<member::SearchVipDialog*>(top());
        QTest::keyClicks(phone->phoneField(), "136");
        QTest::keyClick(phone->phoneField(), Qt::Key_Return);

        if (c.members == 0) {
            // Shorter than the 600000 set as the lookup deadline, so a search that hangs fails
            // here with this message first.
            ASSERT_TRUE(waitUntil([&] { return !toasts().isEmpty(); }, 400000)) << "nothing was said";
            EXPECT_EQ(toasts(), c.toasts);
            // Depth 1 means that only the home page is left: the phone dialog has closed as well,
            // and no picker took its place.
            EXPECT_EQ(window.navigator()->depth(), 1) << "a picker showed";
            EXPECT_EQ(chosen.size(), 0);
            sim().clearFaults();
            delete panel;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SelectVipDialog*>(top()) != nullptr; }, 400000))
            << "no picker showed; the log ends: " << logLines.mid(logLines.size() - 12).join('\n').toStdString();
        QPointer<member::SelectVipDialog> picker = qobject_cast<member::SelectVipDialog*>(top());
        QPointer<kit::LazyRowList> list = picker->findChild<kit::LazyRowList*>();
        ASSERT_TRUE(list);
        // count() covers the whole list, while the widgets exist for the rows in sight alone.
        EXPECT_EQ(list->count(), c.members);
        // Down to the last member, as the scroll bar takes the cashier there.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QApplication::processEvents();
        // The list builds its rows for the new scroll position while events are handled, so row()
        // is asked after that. It is null for a row that is not built.
        QPointer<QWidget> last = list->row(c.members - 1);
        ASSERT_TRUE(last) << "the last row is not built";
        QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
        ASSERT_TRUE(waitUntil([&] { return chosen.size() == 1; }, 10000));
        const auto record = chosen.front().front().value<member::VipRecord>();
        ASSERT_TRUE(record.vip);
        // The index is padded with zeros to eight digits after 136, so the last of 15000 members,
        // index 14999, has the phone 13600014999.
        EXPECT_EQ(record.vip->phone, QStringLiteral("136%1").arg(c.members - 1, 8, 10, QLatin1Char('0')));
        EXPECT_TRUE(toasts().isEmpty()) << toasts().join('|').toStdString();
        delete panel;
        // Takes the generated members away again, so the next case starts from the simulator's
        // ordinary data.
        sim().seedMembers(0);
    }
}
