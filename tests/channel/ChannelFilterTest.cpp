// The filter of the channel orders: the back end's choices read through the
// converter, the choices offered from them, and copies of the filter state.
#include "channel/ChannelFilter.h"
#include "model/convert/JsonConvert.h"

#include <gtest/gtest.h>

using channel::BillChannelFilterEntity;
using channel::FilterData;
using core::Json;

TEST(ChannelFilterChoices, ValuesAreConvertedWhereTheyCanBe)
{
    const auto e = BillChannelFilterEntity::fromJson(Json::parse(R"({
        "eshopType":[{"code":"3","description":"淘宝"},{"code":1,"key":"JD","description":"京东"}],
        "selfDeliveryMode":[{"code":"abc","key":"CUSTOMER_COLLECT","description":"到店自提"}]})"));
    ASSERT_EQ(e.eshopType.size(), 2u);
    EXPECT_EQ(e.eshopType[0].code, 3);
    // A key that was not sent stays null. platformChoices then falls back on the code, and toJson
    // writes the null out again.
    EXPECT_TRUE(e.eshopType[0].key.is_null());
    EXPECT_EQ(e.eshopType[1].key, "JD");
    ASSERT_EQ(e.selfDeliveryMode.size(), 1u);
    EXPECT_EQ(e.selfDeliveryMode[0].code, 0); // "abc" does not convert, the mode is still read
    EXPECT_EQ(e.selfDeliveryMode[0].key, "CUSTOMER_COLLECT");
    EXPECT_TRUE(e.eshops.empty()); // no "eshops"

    const auto platforms = FilterData::platformChoices(e);
    ASSERT_EQ(platforms.size(), 2u);
    EXPECT_EQ(platforms[0].value, 3); // the code stands in for a missing key
    EXPECT_EQ(platforms[1].value, "JD");
    EXPECT_EQ(platforms[1].text, "京东");
    EXPECT_FALSE(platforms[1].isSelect);
    EXPECT_TRUE(FilterData::eshopChoices(e).empty());
    // at(0) throws on an empty list, so a lost mode fails the test instead of reading past the
    // end.
    EXPECT_EQ(FilterData::deliveryChoices(e).at(0).value, "CUSTOMER_COLLECT");

    const Json written = e.toJson();
    // Comparing the dumped text checks the order of the keys too: sorted by name, "description"
    // would come before "key". The code came as the text "3" and is written as a number.
    EXPECT_EQ(written["eshopType"][0].dump(), R"({"code":3,"key":null,"description":"淘宝"})");
    // A list that was not sent is written as an empty array, not as null.
    EXPECT_EQ(written["eshops"], Json::array());
}

TEST(ChannelFilterChoices, OnlyEnabledShopsAreOffered)
{
    // The three shops give "enable" as text, not at all, and as a boolean. A missing flag reads as
    // false, so E2 is read but not offered.
    const auto e = BillChannelFilterEntity::fromJson(Json::parse(R"({"eshops":[
        {"id":"E1","fullname":"一号店","enable":"1","profileId":100001,"eshopType":"2"},
        {"id":"E2","fullname":"二号店"},
        {"id":3,"fullname":"三号店","enable":true}]})"));
    ASSERT_EQ(e.eshops.size(), 3u);
    EXPECT_TRUE(e.eshops[0].enable);
    EXPECT_EQ(e.eshops[0].eshopType, 2);
    EXPECT_EQ(e.eshops[0].profileId, 100001); // taken as it came
    EXPECT_FALSE(e.eshops[1].enable);
    // The number 3 becomes the text "3", because shop ids are held as text whatever type was sent.
    EXPECT_EQ(e.eshops[2].id, "3");
    const auto offered = FilterData::eshopChoices(e);
    // Leaving E2 out moves the third shop to position 1, so a position among the choices is not a
    // position in e.eshops.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].text, "一号店");
    EXPECT_EQ(offered[0].value, "E1");
    EXPECT_EQ(offered[1].value, "3");
    // Fields the reply lacks are written with their defaults: an empty platformName and 0 for
    // ocategory and storeType.
    EXPECT_EQ(e.eshops[0].toJson().dump(),
              R"({"id":"E1","profileId":100001,"fullname":"一号店","eshopType":2,"platformName":"","enable":true,"ocategory":0,"storeType":0})");
}

TEST(ChannelFilterChoices, AnElementOrListThatDoesNotConvertFailsTheChoices)
{
    // The cases are a null element, a number as an element, and an object in place of a list. Each
    // one fails the whole read, unlike the single field "abc" above, which only turns into 0.
    for (const char* bad : {R"({"eshops":[null]})", R"({"eshopType":[1]})", R"({"selfDeliveryMode":{"a":1}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BillChannelFilterEntity::fromJson(Json::parse(bad)), core::JsonReadError);
    }
    // Null in place of a whole list is accepted and reads like a missing list.
    EXPECT_TRUE(BillChannelFilterEntity::fromJson(Json::parse(R"({"eshops":null})")).eshops.empty());
}

// The five records are known to the application-wide converter by name.
TEST(ChannelFilterChoices, TheConverterKnowsTheRecords)
{
    // The test registers the records itself, so it does not depend on another test having done so
    // in the same process.
    channel::registerJsonConvertRecords();
    auto& jc = model::JsonConvert::instance();
    for (const char* name : {"BillChannelCountEntity", "BillChannelFilterEntity", "BillChannelFilterEshopType",
                             "BillChannelFilterEshops", "BillChannelFilterSelfDeliveryMode"})
        EXPECT_TRUE(jc.collection().containsKey(name)) << name;
    // The text "4" becomes 4. The fraction of 2.7 is cut off and not rounded, which would give 3.
    const auto count =
        jc.convert<channel::BillChannelCountEntity>(Json::parse(R"({"doneCount":"4","waiteCount":2.7})"));
    // The conversion can come back empty, so the result is asserted before it is dereferenced.
    ASSERT_TRUE(count);
    EXPECT_EQ(count->doneCount, 4);
    EXPECT_EQ(count->waiteCount, 2);
    EXPECT_EQ(count->toJson().dump(), R"({"doneCount":4,"waiteCount":2})");
    // This converts a record that holds a list of another record, so the nested shop has to be
    // read as well.
    const auto entity = jc.convert<BillChannelFilterEntity>(Json::parse(R"({"eshops":[{"id":"E1"}]})"));
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->eshops.at(0).id, "E1");
}

TEST(ChannelFilterData, BuildFillsTheRangeTexts)
{
    const QDateTime after(QDate(2026, 12, 14), QTime(18, 30, 5));
    // 604800 seconds are 7 × 86400, so the range begins on 7 December at the same time of day.
    // build takes the end of the range first and the start second.
    const QDateTime before = after.addSecs(-604800);
    const FilterData d = FilterData::build(after, before, {{"到店自提", "CUSTOMER_COLLECT", false}}, {}, {});
    EXPECT_EQ(d.textStartTimeController, "2026-12-07 18:30:05");
    EXPECT_EQ(d.textEndTimeController, "2026-12-14 18:30:05");
    EXPECT_EQ(d.afterTime, after);
    EXPECT_TRUE(d.textBillNumberController.isEmpty());
    EXPECT_TRUE(d.textDeliveryTypeController.isEmpty());
    // One mode is offered but none is chosen, which is why the delivery text above is empty.
    EXPECT_EQ(d.deliveryBoxItems.size(), 1u);
}

// The page keeps a copy before the dialog edits the live filter and puts it
// back on cancel: the two share nothing.
TEST(ChannelFilterData, ACopySharesNothingWithItsSource)
{
    // The current time will do here, because no range text is compared in this test.
    FilterData live = FilterData::build(QDateTime::currentDateTime(), QDateTime::currentDateTime().addDays(-7), {},
                                        {{"一号店", "E1", false}, {"二号店", "E2", false}}, {});
    live.textBillNumberController = "123";
    live.selectEshopBoxItems = {{"一号店", "E1", true}};

    FilterData copy = live;
    // The edits touch a text, a chosen list and a flag inside an offered item. The last one would
    // show a copy that has its own list but shares the items.
    copy.textBillNumberController = "456";
    copy.selectEshopBoxItems.push_back({"二号店", "E2", true});
    copy.eshopBoxItems[0].isSelect = true;
    EXPECT_EQ(live.textBillNumberController, "123");
    EXPECT_EQ(live.selectEshopBoxItems.size(), 1u);
    EXPECT_FALSE(live.eshopBoxItems[0].isSelect);

    // Cancel: the live filter becomes a copy of the saved one again.
    const FilterData saved = live;
    live.selectEshopBoxItems.clear();
    live = saved;
    ASSERT_EQ(live.selectEshopBoxItems.size(), 1u);
    EXPECT_EQ(live.selectEshopBoxItems[0].value, "E1");
}
