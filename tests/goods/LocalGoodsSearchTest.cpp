// The goods requests over the local goods: a text search is answered by the
// search worker while the event loop turns, a scan on the event loop; a
// screen's new search drops its older ones.
#include "GoodsFixture.h"

#include "backend/OfflineMode.h"
#include "goods/PtypeModel.h"
#include "localdb/DatabaseHelper.h"

#include <QObject>
#include <gtest/gtest.h>

using goods::PtypeModel;
using backend::RequestError;

namespace {

model::BillPtypeRequest request(const QString& text, bool scan = false, bool byGoods = false)
{
    model::BillPtypeRequest r;
    r.filterValue = text;
    r.fullBarCode = scan;
    r.searchByPtype = byGoods;
    r.otypeId = QStringLiteral("s1");
    r.ktypeId = QStringLiteral("w1");
    return r;
}

std::vector<std::string> jsonOf(const std::vector<model::PtypeListModel>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r.toJson().dump());
    return out;
}

std::vector<QString> idsOf(const std::vector<model::PtypeListModel>& records)
{
    std::vector<QString> out;
    for (const auto& r : records)
        out.push_back(r.id);
    return out;
}

} // namespace

class LocalGoodsSearchTest : public LocalCatalogueTest {
protected:
    QObject screen_, otherScreen_;
};

TEST_F(LocalGoodsSearchTest, TextSearchesAnswerOffTheLoopScansOnIt)
{
    struct Case {
        const char* text;
        bool scan, byGoods;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {"可乐", false, false, {"p1", "p1", "p4"}},
        {"可乐", false, true, {"p1", "p4"}},
        {"T恤", false, false, {"p2", "p2"}},
        {"", false, false, {"p1", "p1", "p2", "p2", "p4", "p5"}},
        {"6901", true, false, {"p1"}},
        {"COMBO4", true, false, {"p4"}},
        {"no-such", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.scan ? " scan" : " search") + (c.byGoods ? " goods" : ""));
        const auto r = request(QString::fromUtf8(c.text), c.scan, c.byGoods);
        auto asking = PtypeModel::selectPtypeAndCombo(&screen_, 1, 40, r);
        // A scan has its answer when the call returns; a search has not.
        EXPECT_EQ(asking.isReady(), c.scan);
        const auto found = testsupport::waitFor(std::move(asking));
        ASSERT_TRUE(found.ok()) << found.error().message.toStdString();
        EXPECT_EQ(idsOf(found.value()), c.ids);
        // The records the search on the screen's own connection gives.
        const auto local = c.byGoods ? localdb::PtypeDbManager::searchPtype(generation(), true, 1, 40, 0, r)
                                     : localdb::PtypeDbManager::searchUnitSku(generation(), true, 1, 40, 0, r);
        EXPECT_EQ(jsonOf(found.value()), jsonOf(local));
    }
}

// Two searches asked before either answered: the second drops the first
// when it is a new search (page 1) of the same screen.
TEST_F(LocalGoodsSearchTest, ANewSearchOfAScreenDropsItsOlderOne)
{
    struct Case {
        const char* what;
        QObject* secondContext;
        int secondPage;
        bool firstAnswered;
    };
    const Case cases[] = {
        {"a new search of the same screen", &screen_, 1, false},
        {"a further page of the same screen", &screen_, 2, true},
        {"a search of another screen", &otherScreen_, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto first = PtypeModel::selectPtypeAndCombo(&screen_, 1, 1, request(QStringLiteral("T")));
        auto second = PtypeModel::selectPtypeAndCombo(c.secondContext, c.secondPage, 1, request(QStringLiteral("T")));
        const auto firstFound = testsupport::waitFor(std::move(first));
        const auto secondFound = testsupport::waitFor(std::move(second));
        ASSERT_TRUE(secondFound.ok()) << secondFound.error().message.toStdString();
        EXPECT_EQ(idsOf(secondFound.value()), std::vector<QString>{"p2"});
        EXPECT_EQ(firstFound.ok(), c.firstAnswered);
        if (!c.firstAnswered && !firstFound.ok()) {
            // Dropped without a word to the cashier.
            EXPECT_EQ(firstFound.error().kind, RequestError::Kind::Cancel);
            EXPECT_TRUE(firstFound.error().reported);
        }
    }
}

// A generation whose tables are not there cannot be read: its look-ups turn
// to the back end, and offline, where none can answer, they fail saying so,
// never as an empty list.
TEST_F(LocalGoodsSearchTest, AGenerationThatCannotBeReadFailsNeverAnsweringAnEmptyList)
{
    localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
    config.setPtypeTimestamp(kStamp + 1);
    ASSERT_TRUE(testsupport::waitFor(config.save()));
    struct Online {
        ~Online() { backend::OfflineMode::setOffline(false); }
    } online;
    backend::OfflineMode::setOffline(true);
    for (bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "scan" : "search");
        const auto found = testsupport::waitFor(PtypeModel::selectPtypeAndCombo(&screen_, 1, 40, request(QStringLiteral("6901"), scan)));
        ASSERT_FALSE(found.ok());
        EXPECT_FALSE(found.error().reported);
        EXPECT_EQ(found.error().message, QString::fromUtf8(localdb::kGoodsDamagedOfflineMessage));
    }
    EXPECT_TRUE(localdb::DatabaseHelper::instance().isGoodsDamaged(kStamp + 1));
    EXPECT_FALSE(PtypeModel::useLocal());
}
