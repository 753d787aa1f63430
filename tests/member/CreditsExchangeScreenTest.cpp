// The points exchange page in a window against the simulator: the cards'
// pictures (goods from their web address, the other kinds drawn by the till,
// "暂无数据" for an empty list) and the list it keeps on the customer display
// from its start to its end.
#include "RecordingDisplay.h"
#include "SimFixture.h"
#include "TestSupport.h"

#include "kit/images/ZeltoImage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/CreditsExchangePage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Json;

namespace {

constexpr const char* kCreditsListPath = "/sale/shopsale/promotion/getPromtionCredits";

member::VipWithLevelAssertsRightsCardDTO exchangeMember()
{
    return member::VipWithLevelAssertsRightsCardDTO::fromJson(
        Json{{"vip", {{"id", "950001"}, {"name", "王芳"}, {"validDate", "2099-12-31 23:59:59"}}},
             {"ssVipAsserts", {{"availableScore", 1200}}}});
}

// A row of the display's list, by the item's name.
std::optional<Json> displayRowNamed(const Json& sent, const std::string& name)
{
    for (const Json& row : sent.value("list", Json::array()))
        if (row.value("name", std::string()) == name)
            return row;
    return std::nullopt;
}

std::vector<std::string> displayNames(const Json& sent)
{
    std::vector<std::string> out;
    for (const Json& row : sent.value("list", Json::array()))
        out.push_back(row.value("name", std::string()));
    return out;
}

class CreditsExchangeScreenTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        home = new QLabel(QStringLiteral("home"));
        window.navigator()->push(home);
        window.resize(1600, 1000);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        SimTest::TearDown();
    }

    member::CreditsExchangePage* openPage()
    {
        QCoro::Task<void> opened = member::CreditsExchangePage::open(home, exchangeMember());
        EXPECT_TRUE(waitUntil([&] { return window.navigator()->depth() == 2; }));
        return qobject_cast<member::CreditsExchangePage*>(window.navigator()->top());
    }

    static std::vector<kit::ZeltoImage*> cardPictures(member::CreditsExchangePage* page)
    {
        std::vector<kit::ZeltoImage*> out;
        for (int i = 0; page->card(i); ++i)
            if (auto* p = page->card(i)->findChild<kit::ZeltoImage*>(QStringLiteral("creditsPicture")))
                out.push_back(p);
        return out;
    }

    kit::MainWindow window;
    QWidget* home = nullptr;
};

} // namespace

TEST_F(CreditsExchangeScreenTest, TheDisplayShowsTheLoadedItemsFromStartToEnd)
{
    testsupport::ScopedRecordingDisplay display;
    member::CreditsExchangePage* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return display->sent("showScoreExchange").size() == 2; }));
    // Emptied at the start, then the first page.
    EXPECT_EQ(display->sent("showScoreExchange")[0], Json({{"list", Json::array()}}));
    const Json loaded = display->sent("showScoreExchange")[1];
    EXPECT_EQ(loaded["list"].size(), page->state().items().size());
    EXPECT_EQ(loaded["list"].size(), 7u);

    const std::string sim = simUrl().toStdString();
    const struct {
        const char* name;
        Json row; // name, score, count, picUrl, ptypeGroup, valueType
    } expected[] = {
        {"雪碧 500ml（瓶）",
         {{"name", "雪碧 500ml（瓶）"}, {"score", "30"}, {"count", 2}, {"picUrl", sim + "/images/sprite.svg"}, {"ptypeGroup", 3}, {"valueType", nullptr}}},
        {"满100减10元券",
         {{"name", "满100减10元券"}, {"score", "101"}, {"count", 5}, {"picUrl", ""}, {"ptypeGroup", 6}, {"valueType", 2}}},
        {"储值100元", {{"name", "储值100元"}, {"score", "100"}, {"count", 0}, {"picUrl", ""}, {"ptypeGroup", 7}, {"valueType", nullptr}}},
    };
    for (const auto& e : expected) {
        const auto row = displayRowNamed(loaded, e.name);
        ASSERT_TRUE(row.has_value()) << e.name << " not in " << loaded.dump();
        EXPECT_EQ(*row, e.row) << e.name;
    }

    // Another range loads page 1 again: the display gets that list whole.
    QTest::mouseClick(page->rangeButton(1), Qt::LeftButton); // "1-100"
    ASSERT_TRUE(waitUntil([&] { return display->sent("showScoreExchange").size() == 3; }));
    EXPECT_EQ(displayNames(display->sent("showScoreExchange")[2]),
              (std::vector<std::string>{"雪碧 500ml（瓶）", "储值100元", "畅饮套餐"}));

    ASSERT_EQ(display->log.back().method, QStringLiteral("showScoreExchange"));
    // The page ends once the window lets go of it.
    window.navigator()->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return display->log.back().method == QStringLiteral("hideScoreExchange"); }));
}

TEST_F(CreditsExchangeScreenTest, EveryCardShowsItsPicture)
{
    member::CreditsExchangePage* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->state().items().size() == 7; }));
    std::vector<kit::ZeltoImage*> pictures;
    ASSERT_TRUE(waitUntil([&] {
        pictures = cardPictures(page);
        return pictures.size() == 7
            && std::all_of(pictures.begin(), pictures.end(),
                           [](kit::ZeltoImage* p) { return p->state() != kit::ZeltoImage::State::loading; });
    }, 10000));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& item = page->state().items()[i];
        SCOPED_TRACE(item.creditsName.value_or(QString()).toStdString());
        EXPECT_EQ(pictures[i]->state(), kit::ZeltoImage::State::loaded) << pictures[i]->address().toStdString();
        EXPECT_EQ(pictures[i]->address(), item.picture());
        // Goods and combos come over the network from the simulator's image store.
        if (item.ptypeGroup == 2 || item.ptypeGroup == 3) {
            EXPECT_TRUE(pictures[i]->address().startsWith(simUrl() + QStringLiteral("/images/")));
        }
    }
    window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("points-exchange-page.png")));

    // A list with nothing in it: the drawn "no data" picture above "暂无数据".
    sim().setFault(kCreditsListPath, {200, R"({"code":200,"message":"成功","data":{"list":[],"total":"0"}})"});
    QTest::mouseClick(page->rangeButton(4), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->state().items().empty() && page->emptyView()->isVisible(); }));
    auto* noData = page->emptyView()->findChild<kit::ZeltoImage*>();
    ASSERT_NE(noData, nullptr);
    ASSERT_TRUE(waitUntil([&] { return noData->state() != kit::ZeltoImage::State::loading; }));
    EXPECT_EQ(noData->state(), kit::ZeltoImage::State::loaded);
    EXPECT_FALSE(noData->shownPicture().isNull());
    sim().clearFaults();
}

// A range chosen while the answer for the one before is still on its way:
// the late answer changes neither the cards nor the customer display.
TEST_F(CreditsExchangeScreenTest, ALateAnswerForAnEarlierChoiceIsDropped)
{
    testsupport::ScopedRecordingDisplay display;
    member::CreditsExchangePage* page = openPage();
    ASSERT_NE(page, nullptr);
    int loads = 0;
    QObject::connect(page, &member::CreditsExchangePage::loaded, page, [&] { ++loads; });
    ASSERT_TRUE(waitUntil([&] { return page->state().items().size() == 7; }));
    const std::size_t shownBefore = display->sent("showScoreExchange").size();
    const int loadsBefore = loads;

    // "1-100" answers late with a list of its own; "101-500" answers at once.
    sim().setFault(kCreditsListPath,
                   {200,
                    R"({"code":200,"message":"成功","data":{"list":[{"creditsName":"迟到的兑换品","ptypeGroup":7,)"
                    R"("price":1,"preferential":"1"}],"total":"1"}})",
                    1500, 1});
    QTest::mouseClick(page->rangeButton(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(kCreditsListPath).size() == 2; }));
    QTest::mouseClick(page->rangeButton(2), Qt::LeftButton);
    // Both answers came: the prompt one and, after it, the late one.
    ASSERT_TRUE(waitUntil([&] { return loads == loadsBefore + 2; }, 10000)) << "the late answer never came";

    EXPECT_EQ(page->state().rangeIndex(), 2);
    std::vector<std::string> shown;
    for (const auto& item : page->state().items())
        shown.push_back(item.creditsName.value_or(QString()).toStdString());
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "迟到的兑换品"), 0);
    // The display got the newest list once and nothing after it.
    ASSERT_EQ(display->sent("showScoreExchange").size(), shownBefore + 1);
    const std::vector<std::string> onDisplay = displayNames(display->sent("showScoreExchange").back());
    EXPECT_EQ(onDisplay.size(), shown.size());
    EXPECT_EQ(std::count(onDisplay.begin(), onDisplay.end(), "迟到的兑换品"), 0);
}
