// The same sale from the local goods database and from the back end's goods
// search: each bill is scanned twice against the simulator, once with the
// downloaded goods switched on and once without, and must come out with the
// same lines, preferential entries and totals, for every kind of member and
// whether the member or the goods come first.
#include "LocalDbSimFixture.h"
#include "SaleScreensFixture.h"

#include "goods/ComboBindPage.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsSearchWorker.h"
#include "member/VipModel.h"
#include "pricing/promotion/PromotionList.h"
#include "sale/BarcodeScale.h"
#include "sale/SaleBusiness.h"
#include "sale/ScanTool.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;
using sale::GoodsLines;

namespace {

// Answers the scan's dialogs the same way on both roads: batches and serial
// numbers are left as found, except for goods that must carry serial
// numbers, which never go on without them: those get the cola's batch and
// one of its numbers.
class SameAnswersUi : public sale::ScanUi {
public:
    QStringList toasts;
    void toast(const QString& text) override { toasts << text; }
    QCoro::Task<std::optional<model::PtypeListModel>> chooseGoods(QString,
                                                                 std::vector<model::PtypeListModel> records) override
    {
        co_return records.front();
    }
    QCoro::Task<std::optional<GoodsDetailDto>> bindBatch(GoodsDetailDto line, BillType) override
    {
        if (line.snenabled == 1)
            line.batchNo = QStringLiteral("20261201");
        co_return line;
    }
    QCoro::Task<std::optional<GoodsDetailDto>> bindSerialNumbers(GoodsDetailDto line, std::vector<QString>, BillType,
                                                                 bool) override
    {
        if (line.snenabled == 1) {
            model::PtypeSerialNoDto number;
            number.snno = QStringLiteral("SN0001");
            line.serialNoList = {number};
        }
        co_return line;
    }
    QCoro::Task<void> bindComboBatches(GoodsLines&, GoodsDetailDto&) override { co_return; }
    QCoro::Task<void> bindComboSerialNumbers(GoodsDetailDto&, GoodsLines&, std::vector<QString>) override { co_return; }
};

// The demo catalogue's codes.
const QString kRoadSprite = QStringLiteral("6900000000028");     // 3.00, member 2.80, second at half price
const QString kRoadShirt = QStringLiteral("6900000000059");      // 59.00, member 55.00
const QString kRoadWater = QStringLiteral("6900000000035");      // store 2.00, member 1.80, buy three get one
const QString kColaBottle = QStringLiteral("6900000000011"); // store 3.00, member 2.80, special price 2.50
const QString kColaCase = QStringLiteral("6900000000127");   // the case of 12: store 34.00, member 33.00
// The drinks combo: 7.00 for two colas (5.00 of it) and a water (2.00).
const QString kDrinksCombo = QStringLiteral("6900000080019");
// A weighed label of format 0 (mark 2, goods code 5, weight 5 with 3
// places, amount 5 with 2 places, check digit): 1.500 of the apples (10.00,
// member 9.50) for 15.00.
const QString kApplesLabel = QStringLiteral("20123450150001500") + QLatin1Char('9');

QString text(const Decimal& d) { return d.stripped().toQString(); }

QString entries(const model::PreferentialMap& map)
{
    QStringList out;
    for (const auto& e : map.entries())
        out << e.first + QLatin1Char('=') + text(e.second.total);
    out.sort();
    return out.join(QLatin1Char(','));
}

// What a bill charges, line by line and in total: the words a difference
// between the roads shows up in.
QStringList chargedLines(sale::SaleBusiness& page)
{
    QStringList out;
    for (const GoodsDetailDto& l : page.goodsList())
        out << QStringLiteral("%1/%2 qty %3 price %4 total %5 discounted %6 promoted %7 pays %8 tax %9 off %10 "
                              "gift %11 [%12]")
                   .arg(l.ptypeId, l.unitId, text(l.unitQty), text(l.currencyPrice), text(l.currencyTotal),
                        text(l.discountTotal), text(l.promotedTotal), text(l.posCurrencyDisedTaxedTotal),
                        text(l.currencyTaxTotal), text(l.currencyPreferentialTotal),
                        QString::number(int(l.gift || l.promotionGift)), entries(l.preferentialHelp));
    out << QStringLiteral("bill %1 pays %2 off %3 [%4]")
               .arg(page.sumTotal, page.sumPosTotal, page.sumPreferentialTotal, entries(page.goodsBillDto.preferentialHelp));
    return out;
}

// The same, one line of text a line.
std::string charged(sale::SaleBusiness& page) { return chargedLines(page).join(QLatin1Char('\n')).toStdString(); }

struct Goods {
    const char* what;
    std::vector<QString> codes; // scanned in this order; a code twice adds to its line
};

struct Member {
    const char* what;
    QString vipId; // empty: no member
};

} // namespace

class GoodsRoadsTest : public LocalDbSimTest {
protected:
    void SetUp() override
    {
        LocalDbSimTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(chooseDemoStore());
        settings::StoreInfo store = *settings::SpTool::getStoreInfo();
        settings::BarcodeScaleConfig scale;
        scale.outputFormatType = 0;
        scale.markDigit = 2;
        scale.weightDigit = 3;
        scale.totalDigit = 2;
        store.barcodeScaleConfig = scale;
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));

        // The store's promotions as the login keeps them.
        const auto promotions = run(pricing::PromotionModel::getFullPromotionList(nullptr, false));
        ASSERT_TRUE(promotions.ok() && promotions.value());
        ASSERT_TRUE(run(pricing::PromotionListCache::savePromotionList(*promotions.value())));

        // The goods downloaded as a login with the local goods on does.
        const localdb::GoodsDownloadResult download = run(localdb::GoodsDownload::startSync({}, {}));
        ASSERT_TRUE(download.ok()) << download.error.toStdString();
    }
    void TearDown() override
    {
        localdb::GoodsSearchWorker::instance().close();
        LocalDbSimTest::TearDown();
    }

    void useLocalGoods(bool on)
    {
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = on;
        ASSERT_TRUE(run(config.save()));
        ASSERT_EQ(localdb::DatabaseConfig::load().useLocalGoods(), on);
    }

    // A member of the till's store, loaded as the member search does.
    std::optional<sale::Member> memberOf(const QString& vipId)
    {
        if (vipId.isEmpty())
            return std::nullopt;
        auto found = run(member::VipModel::getVipById(nullptr, vipId));
        EXPECT_TRUE(found.ok() && found.value()) << vipId.toStdString();
        return found.ok() ? found.value() : std::nullopt;
    }

    // One bill rung up on a road: the member chosen before or after the
    // goods are scanned.
    std::string ringUp(bool local, const Goods& goods, const Member& who, bool memberFirst)
    {
        useLocalGoods(local);
        sale::SaleBusiness page(BillType::SaleBill);
        page.loadData();
        const auto chooseMember = [&] {
            if (auto vip = memberOf(who.vipId))
                run(page.changeVip(std::move(vip)));
        };
        if (memberFirst)
            chooseMember();
        for (QString code : goods.codes) {
            const auto scaleConfig = settings::SpTool::getStoreInfo()->barcodeScaleConfig;
            const auto label = sale::BarcodeScale::parse(code, *scaleConfig);
            auto lines = run(sale::ScanTool::scan(BillType::SaleBill, nullptr, ui, page.goodsList(), code, true,
                                                  label ? label->pTypePosition : QString()));
            EXPECT_TRUE(lines) << code.toStdString() << (local ? " local " : " online ")
                               << ui.toasts.join(QLatin1Char('|')).toStdString();
            if (lines)
                run(page.setGoodsDetail(*lines, scaleConfig, label));
        }
        if (!memberFirst)
            chooseMember();
        EXPECT_TRUE(page.lastError.isEmpty()) << page.lastError.toStdString();
        return charged(page);
    }

    SameAnswersUi ui;
};

TEST_F(GoodsRoadsTest, BothRoadsChargeTheSameForEveryGoodsAndMember)
{
    // A plain member of the store: a free level and no cards.
    core::Json registration = core::Json::object();
    registration["phone"] = "13800000077";
    registration["name"] = "孙丽";
    registration["vipLevelId"] = "960001";
    registration["otypeIds"] = core::Json::array({"300001"});
    const auto plainId = run(member::VipModel::addVip(nullptr, registration));
    ASSERT_TRUE(plainId.ok()) << plainId.error().message.toStdString();

    const Goods goods[] = {
        {"plain", {kRoadShirt}},
        {"member-priced", {kRoadWater}},
        {"promoted: the second at half price", {kRoadSprite, kRoadSprite}},
        {"promoted: buy three, one free", {kRoadWater, kRoadWater, kRoadWater}},
        {"promoted: special price", {kColaBottle}},
        {"weighed", {kApplesLabel}},
        {"multi-unit: the case", {kColaCase}},
        {"all together, over the order reduction", {kRoadShirt, kRoadSprite, kColaCase, kRoadSprite, kRoadShirt, kApplesLabel}},
        {"a combo", {kDrinksCombo}},
        {"a combo twice", {kDrinksCombo, kDrinksCombo}},
        {"a combo among other goods", {kRoadSprite, kDrinksCombo, kRoadShirt, kRoadSprite}},
    };
    const Member members[] = {
        {"no member", QString()},
        {"plain level", plainId.value()},
        {"paid level with its 0.9 rights card", QStringLiteral("950001")},
        {"free level with a 0.95 rights card", QStringLiteral("950002")},
        {"paid level expired", QStringLiteral("950003")},
    };
    for (const Goods& g : goods)
        for (const Member& m : members)
            for (const bool memberFirst : {false, true}) {
                if (m.vipId.isEmpty() && memberFirst)
                    continue;
                SCOPED_TRACE(std::string(g.what) + ", " + m.what + (memberFirst ? ", member first" : ", goods first"));
                const std::string online = ringUp(false, g, m, memberFirst);
                const std::string local = ringUp(true, g, m, memberFirst);
                EXPECT_EQ(local, online);
            }
}

// What both roads must agree on: the member price, then the member's rights
// card on what the member price left.
TEST_F(GoodsRoadsTest, AMemberPaysTheMemberPriceUnderTheRightsCardOnBothRoads)
{
    struct Case {
        const char* what;
        QString vipId;
        const char* pays;
    };
    const Case cases[] = {
        {"no member: the retail price", QString(), "3"},
        {"rights card 0.95 on the member price 2.80", QStringLiteral("950002"), "2.66"},
        {"rights card 0.9 on the member price 2.80", QStringLiteral("950001"), "2.52"},
        {"an expired paid member: no member price", QStringLiteral("950003"), "3"},
    };
    for (const Case& c : cases)
        for (const bool local : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (local ? ", local" : ", online"));
            const std::string bill = ringUp(local, {"one sprite", {kRoadSprite}}, {c.what, c.vipId}, false);
            const std::string sprite = bill.substr(0, bill.find('\n'));
            EXPECT_NE(sprite.find(" pays " + std::string(c.pays) + " tax"), std::string::npos) << bill;
        }
}

// A combo's price, and what a member's rights card leaves of it, is shared
// over its goods by each one's share of the combo (the water 28.57 %, the
// colas the rest), on both roads.
TEST_F(GoodsRoadsTest, ACombosPriceIsSharedOverItsGoodsByTheirSharesOnBothRoads)
{
    struct Case {
        const char* what;
        QString vipId;
        const char* combo;
        const char* colas;
        const char* water;
    };
    const Case cases[] = {
        {"no member: the combo's price", QString(), "7", "5", "2"},
        {"rights card 0.95 on the combo", QStringLiteral("950002"), "6.65", "4.75", "1.9"},
        {"rights card 0.9 on the combo", QStringLiteral("950001"), "6.3", "4.5", "1.8"},
    };
    for (const Case& c : cases)
        for (const bool local : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (local ? ", local" : ", online"));
            const std::string bill = ringUp(local, {"the drinks combo", {kDrinksCombo}}, {c.what, c.vipId}, false);
            const QStringList lines = QString::fromStdString(bill).split(QLatin1Char('\n'));
            ASSERT_EQ(lines.size(), 4) << bill; // the combo, its two goods, the bill
            const auto pays = [](const QString& line, const char* what) {
                return line.contains(QStringLiteral(" pays %1 tax").arg(QLatin1String(what)));
            };
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("800001/")) && pays(lines[0], c.combo)) << bill;
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("500001/")) && pays(lines[1], c.colas)) << bill;
            EXPECT_TRUE(lines[2].startsWith(QStringLiteral("500003/")) && pays(lines[2], c.water)) << bill;
        }
}

// The combo scanned into the real sale screen's scan field: its lines reach
// the bill and the table, at the combo's price, from either road.
class ComboOnTheSaleScreenTest : public SaleScreensFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        const localdb::GoodsDownloadResult download = run(localdb::GoodsDownload::startSync({}, {}));
        ASSERT_TRUE(download.ok()) << download.error.toStdString();
        localdb::DatabaseConfig config = localdb::DatabaseConfig::load();
        config.enableLocalPtype = GetParam();
        ASSERT_TRUE(run(config.save()));
        ASSERT_EQ(localdb::DatabaseConfig::load().useLocalGoods(), GetParam());
    }
    void TearDown() override
    {
        localdb::GoodsSearchWorker::instance().close();
        SaleScreensFixture::TearDown();
    }
};

TEST_P(ComboOnTheSaleScreenTest, ScanningTheComboAddsItsLines)
{
    openNormal();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
    QTest::keyClicks(normal->scanField(), kDrinksCombo);
    QTest::keyClick(normal->scanField(), Qt::Key_Return);
    // The colas take batches and serial numbers, the water a batch: the
    // cashier leaves both combo dialogs without binding them.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<goods::ComboBindBatchPage*>(window->navigator()->top()); }))
        << "no batch choice for the combo";
    window->navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<goods::ComboBindSnPage*>(window->navigator()->top()); }))
        << "no serial numbers asked for the combo";
    window->navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return lines().size() == 3; })) << "the combo added " << lines().size() << " lines";

    struct Line {
        const char* ptypeId;
        bool comboRow;
        const char* qty;
        const char* pays;
    };
    const Line expected[] = {{"800001", true, "1", "7"}, {"500001", false, "2", "5"}, {"500003", false, "1", "2"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].ptypeId);
        const GoodsDetailDto& l = lines()[i];
        EXPECT_EQ(l.ptypeId, QLatin1String(expected[i].ptypeId));
        EXPECT_EQ(l.comboRow, expected[i].comboRow);
        EXPECT_EQ(text(l.unitQty), QLatin1String(expected[i].qty));
        EXPECT_EQ(text(l.posCurrencyDisedTaxedTotal), QLatin1String(expected[i].pays));
        if (i > 0) {
            EXPECT_EQ(l.comboRowParId, lines()[0].comboRowId);
        }
    }
    EXPECT_EQ(page->business().goodsBillDto.currencyBillTotal, "7");
    EXPECT_TRUE(waitUntil([&] { return normal->totalLabel()->text() == QStringLiteral("¥7"); }))
        << normal->totalLabel()->text().toStdString();
    normal->billTable()->refresh();
    // The table shows the combo's row with its fold switch over its goods.
    EXPECT_TRUE(waitUntil([&] { return normal->billTable()->findChild<QWidget*>(QStringLiteral("comboSwitch")); }));
}

INSTANTIATE_TEST_SUITE_P(BothRoads, ComboOnTheSaleScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Local" : "Online"; });
