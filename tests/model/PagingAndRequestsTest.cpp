/*
 * Checks the reading and writing of paged replies, the warehouse list and several small request
 * bodies. The two helpers read a page whose rows are passed through unchanged: one returns the
 * page, the other goes through readRecord and tells whether reading failed. Pages are tested for
 * their loose total, their strict other fields and the row reader and writer that the caller
 * supplies. The requests are compared as exact text or by key list, because the order of their
 * keys and their defaults are part of what is sent.
 */
#include "model/page/PageInfo.h"
#include "model/page/SmallRequests.h"
#include "model/json/ReadRecord.h"

#include <gtest/gtest.h>

using core::Json;
using model::PageInfo;

namespace {

PageInfo<Json> readPage(const char* text)
{
    return PageInfo<Json>::fromMap(Json::parse(text), [](const Json& row) { return row; });
}

// Uses readRecord so that a refused field becomes a failed result that can be tested, where
// readPage would let the error out.
bool pageFails(const char* text)
{
    auto r = model::readRecord<PageInfo<Json>>(Json::parse(text), [](const Json& j) {
        return PageInfo<Json>::fromMap(j, [](const Json& row) { return row; });
    });
    return !r.ok();
}

} // namespace

// The total may be an integer or the text of one. Anything else gives 0 without failing the page,
// so 35.0 and "35.5" are both read as 0 and not as 35.
TEST(PageInfo, TotalIsReadLooselyAndOtherFieldsStrictly)
{
    struct Case {
        const char* json;
        long long total;
    } cases[] = {
        {R"({"total": "35"})", 35},
        {R"({"total": 35})", 35},
        {R"({"total": 35.0})", 0},
        {R"({"total": "35.5"})", 0},
        {R"({})", 0},
        {R"({"total": null})", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readPage(c.json).total, c.total) << c.json;

    // A page number sent as text fails here, though the same form is accepted for the total.
    EXPECT_TRUE(pageFails(R"({"pageNum": "2"})"));
    EXPECT_TRUE(pageFails(R"({"isLastPage": 1})"));
    EXPECT_TRUE(pageFails(R"({"list": {}})"));
    // A null page is refused, while a null list inside a page, tested below, reads as no rows.
    EXPECT_TRUE(pageFails("null"));
}

TEST(PageInfo, RowsGoThroughTheCallersReaderAndRoundTrip)
{
    EXPECT_TRUE(readPage(R"({"list": null})").list.empty());
    EXPECT_TRUE(readPage(R"({})").list.empty());

    // The rows are turned into plain texts by the caller's reader, which shows that the page
    // itself knows nothing of their shape.
    const auto page = PageInfo<QString>::fromMap(
        Json::parse(R"({"pageNum":2,"pageSize":20,"size":2,"pages":3,"isFirstPage":false,"isLastPage":false,
                       "hasPreviousPage":true,"hasNextPage":true,"total":"45","list":[{"n":"a"},{"n":"b"}]})"),
        [](const Json& row) { return QString::fromStdString(row.at("n").get<std::string>()); });
    ASSERT_EQ(page.list.size(), 2u);
    EXPECT_EQ(page.list[1], "b");
    EXPECT_EQ(page.pageNum, 2);
    EXPECT_TRUE(page.hasPreviousPage);
    // Writing needs the opposite function from the caller. The total came in as the text "45" and
    // goes out as the number 45.
    const Json written = page.toJson([](const QString& s) { return Json{{"n", s.toStdString()}}; });
    EXPECT_EQ(written.dump(),
              R"({"pageNum":2,"pageSize":20,"size":2,"pages":3,"isFirstPage":false,"isLastPage":false,)"
              R"("hasPreviousPage":true,"hasNextPage":true,"total":45,"list":[{"n":"a"},{"n":"b"}]})");
}

// This list is stricter than the general page: the list key is required in an object and the total
// must be a text.
TEST(WarehouseList, NeedsItsListAndATextTotal)
{
    auto read = [](const char* text) { return model::readRecord<model::KtypeListDto>(Json::parse(text)); };
    EXPECT_FALSE(read(R"({"pageIndex": 1})").ok());
    EXPECT_FALSE(read(R"({"list": [], "total": 3})").ok());
    EXPECT_FALSE(read(R"({"list": [{"bondedType": "1"}]})").ok());

    // A null reply is accepted and leaves the list without a value, which callers can tell apart
    // from an empty list.
    const auto none = read("null");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().list.has_value());

    const auto page = read(R"({"list":[{"id":"7","fullname":"主仓","typeid":"0001","stoped":false,"scategory":2}],
                               "pageIndex":1,"pageSize":10000,"total":"1"})");
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    const model::KtypeItemDto& k = page.value().list->at(0);
    // The member has a trailing underscore because typeid is a C++ keyword; the JSON key is
    // written without it.
    EXPECT_EQ(k.typeid_, "0001");
    const Json item = k.toJson();
    // The row came with five keys and is written with all thirty, the unread ones such as memo as
    // null.
    EXPECT_EQ(item.size(), 30u);
    EXPECT_EQ(item.begin().key(), "address");
    EXPECT_EQ(item["typeid"], "0001");
    EXPECT_EQ(item["scategory"], 2);
    EXPECT_TRUE(item["memo"].is_null());
    // Stays a text when written, unlike the total of the general page.
    EXPECT_EQ(page.value().toJson()["total"], "1");
}

TEST(SmallRequests, WriteTheirKeysInOrderWithDefaults)
{
    EXPECT_EQ(model::BillPtypeRequest().toJson().dump(),
              R"({"btypeId":null,"ktypeId":null,"otypeId":null,"etypeId":null,"searchBySn":true,"filterValue":null,)"
              R"("fullBarCode":false,"ptypeLimit":true,"stockSelect":false,"typeId":null,"skuBarCode":null,"searchByPtype":false})");

    model::DeleteBillRequest del;
    del.vchcode = "901";
    del.vchtype = "Sale";
    del.billPostState = 0;
    del.billDate = "2026-12-14";
    EXPECT_EQ(del.toJson().dump(), R"({"vchcode":"901","vchtype":"Sale","billPostState":0,"billDate":"2026-12-14"})");

    EXPECT_EQ(model::BarcodeScaleScan().toJson().dump(),
              R"({"markPosition":"","weightPosition":"","totalPosition":"","pTypePosition":""})");

    model::BillLoadRequest load;
    load.vchtype = "TransferOrder";
    load.show = true;
    const Json j = load.toJson();
    // Fourteen shared keys come first, followed by the eleven of the load request itself.
    ASSERT_EQ(j.size(), 14u + 11u);
    EXPECT_EQ(j["source"], "POS");
    std::vector<std::string> own;
    int i = 0;
    // Skips the shared keys, so what is collected is the request's own part in its written order.
    for (auto it = j.begin(); it != j.end(); ++it, ++i)
        if (i >= 14)
            own.push_back(it.key());
    EXPECT_EQ(own, (std::vector<std::string>{"vchcode", "vchtype", "copyEnable", "sourceVchtype", "targetVchtype",
                                             "postState", "customType", "businessType", "orderSaleMode", "sourceTag",
                                             "show"}));
    EXPECT_TRUE(j["orderSaleMode"].is_null());
    EXPECT_EQ(j["show"], true);
}
