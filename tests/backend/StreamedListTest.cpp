// A list reply read as it arrives: the scan hands out the elements of the
// list under "data" one by one and keeps the rest of the envelope, whatever
// the pieces the bytes come in. What it gives is what a parse of the whole
// text gives, and what a parse refuses it refuses.
//
// Also the request entry's side: a call with a stream hands its 200 body
// over piece by piece, waits while the stream is behind, and still keeps
// error replies whole and counts every byte against its limit.
#include "SimFixture.h"

#include "backend/HttpUtil.h"
#include "backend/JsonListStream.h"
#include "backend/ReplyStream.h"

#include <QTimer>

using backend::JsonListStream;

namespace {

// What a scan gave: the elements (each parsed), how many lists started, and
// the envelope; nullopt envelope when it refused.
struct Scanned {
    std::vector<core::Json> elements;
    int lists = 0;
    bool elementUnreadable = false;
    std::optional<core::Json> envelope;
};

// Scans `text` fed in pieces: cut at each of `cuts` (offsets, ascending).
Scanned scanInPieces(const std::string& text, const std::vector<size_t>& cuts)
{
    Scanned out;
    JsonListStream scan(JsonListStream::Reader{[&] {
                                                   ++out.lists;
                                                   out.elements.clear();
                                               },
                                               [&](std::string_view element) {
                                                   auto parsed = core::parseJson(element);
                                                   if (!parsed)
                                                       out.elementUnreadable = true;
                                                   else
                                                       out.elements.push_back(std::move(*parsed));
                                               }});
    size_t at = 0;
    for (size_t cut : cuts) {
        scan.feed(std::string_view(text).substr(at, cut - at));
        at = cut;
    }
    scan.feed(std::string_view(text).substr(at));
    out.envelope = scan.finish();
    if (out.elementUnreadable)
        out.envelope.reset();
    if (!out.envelope)
        return out;
    // As its reader takes it: a list the scan left in the envelope (its key
    // written with escapes) is the list; without a list under "data" the
    // elements read are void.
    auto data = out.envelope->find("data");
    if (data == out.envelope->end() || !data->is_array()) {
        out.elements.clear();
    } else if (!data->empty()) {
        out.elements.clear();
        for (core::Json& e : *data)
            out.elements.push_back(std::move(e));
        *data = core::Json::array();
    }
    return out;
}

// The whole text parsed at once, with its data list taken out as the scan
// takes it out: what the scan must give.
struct Expected {
    std::vector<core::Json> elements;
    std::optional<core::Json> envelope;
};

Expected parsedWhole(const std::string& text)
{
    Expected out;
    out.envelope = core::parseJson(std::string_view(text));
    if (!out.envelope || !out.envelope->is_object()) {
        out.envelope.reset();
        return out;
    }
    auto data = out.envelope->find("data");
    if (data != out.envelope->end() && data->is_array()) {
        for (core::Json& e : *data)
            out.elements.push_back(std::move(e));
        *data = core::Json::array();
    }
    return out;
}

} // namespace

// Every body is cut in two at every byte, and also fed a byte at a time:
// a cut may fall inside a key, an escape, a number or a UTF-8 sequence.
TEST(StreamedListTest, EveryCutGivesWhatTheWholeTextGives)
{
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        const char* what;
        std::string text;
        bool reads; // false: the text is refused (no envelope)
    };
    const Case cases[] = {
        {"members with Chinese names", R"({"code":200,"message":"成功","data":[{"name":"王芳","phone":"13800000001"},{"name":"李强","tags":[1,2]}]})", true},
        {"an empty list", R"({"code":200,"data":[]})", true},
        {"spaces everywhere", " {\n \"code\" : 200 ,\r\n\t\"data\" : [ {\"a\" : 1} , {\"b\":[ ]} ] , \"message\":\"ok\" } \n", true},
        {"escapes and brackets inside strings", R"({"data":[{"t":"a\"]},{\\"},{"u":"\u4e2d\u6587\ud83d\ude00"}],"code":200})", true},
        {"scalars, strings and nested lists as elements", R"({"data":[1,-2.5e3,true,null,"x,]",[[{}]],{"k":{}}],"code":200})", true},
        {"four-byte UTF-8", "{\"code\":200,\"data\":[{\"n\":\"\xF0\x9F\x98\x80\xE4\xB8\xAD\"}]}", true},
        {"data that is no list", R"({"code":200,"data":{"list":[1,2]}})", true},
        {"data null", R"({"code":200,"data":null})", true},
        {"a list under another key", R"({"list":[{"a":1}],"data":[{"b":2}],"x":{"data":[3]}})", true},
        {"a second data in place of the first", R"({"data":[{"a":1},{"a":2}],"code":200,"data":[{"b":3}]})", true},
        {"a later data that is null", R"({"data":[{"a":1}],"data":null})", true},
        {"a key written with escapes", R"({"code":200,"d\u0061ta":[{"a":1}]})", true},
        {"a comma too many", R"({"code":200,"data":[{"a":1},]})", false},
        {"a missing comma", R"({"code":200,"data":[{"a":1} {"a":2}]})", false},
        {"a leading comma", R"({"code":200,"data":[,{"a":1}]})", false},
        {"an element that is no JSON", R"({"code":200,"data":[{"a":1},{"a":tru}]})", false},
        {"a bracket that closes wrong", R"({"code":200,"data":[{"a":1]]})", false},
        {"cut short in the list", R"({"code":200,"data":[{"a":1},{"a")", false},
        {"cut short after the list", R"({"code":200,"data":[{"a":1}])", false},
        {"text after the object", R"({"code":200,"data":[]} x)", false},
        {"not an object", R"([{"code":200}])", false},
        {"HTML", "<html><body>502 Bad Gateway</body></html>", false},
        {"empty", "", false},
        {"a broken UTF-8 sequence", "{\"code\":200,\"data\":[{\"n\":\"\xE4\xB8\"}]}", false},
        {"nested too deep in an element", R"({"code":200,"data":[)" + deep + "]}", false},
        {"nested too deep outside the list", R"({"code":200,"x":)" + deep + R"(,"data":[]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Expected whole = parsedWhole(c.text);
        ASSERT_EQ(whole.envelope.has_value(), c.reads) << "the case itself is wrong";
        std::vector<std::vector<size_t>> feeds;
        for (size_t cut = 0; cut <= c.text.size(); ++cut)
            feeds.push_back({cut});
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < c.text.size(); ++cut)
            everyByte.push_back(cut);
        feeds.push_back(everyByte);
        for (const auto& cuts : feeds) {
            SCOPED_TRACE(cuts.size() == 1 ? "cut at " + std::to_string(cuts[0]) : std::string("a byte at a time"));
            const Scanned scanned = scanInPieces(c.text, cuts);
            ASSERT_EQ(scanned.envelope.has_value(), c.reads);
            if (!c.reads)
                continue;
            EXPECT_EQ(*scanned.envelope, *whole.envelope);
            EXPECT_EQ(scanned.elements, whole.elements);
        }
    }
}

// ---- the request entry with a stream

namespace {

// Keeps what it was given; behind until told to catch up, when asked to.
class KeptStream : public backend::ReplyStream {
public:
    void take(QByteArray bytes) override
    {
        ++pieces;
        body += bytes;
    }
    bool behind() const override { return holding; }
    void catchUp()
    {
        holding = false;
        if (resume)
            resume();
    }

    QByteArray body;
    int pieces = 0;
    bool holding = false;
};

std::string longBody(int rows)
{
    std::string body = R"({"code":200,"message":"成功","data":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            body += ',';
        body += R"({"id":")";
        body += std::to_string(900000 + i);
        body += R"(","name":"会员"})";
    }
    body += "]}";
    return body;
}

} // namespace

class StreamedReplyTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
    void TearDown() override
    {
        sim().clearFaults();
        SimTest::TearDown();
    }

    backend::Result<backend::ResponseModel> call(std::shared_ptr<KeptStream> stream, qint64 maxBytes = 0)
    {
        backend::HttpUtil::Options o;
        o.isLoading = false;
        o.autoHandleError = false;
        o.stream = std::move(stream);
        o.maxReplyBytes = maxBytes;
        return run(backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), std::move(o)));
    }
};

TEST_F(StreamedReplyTest, ABodyReachesTheStreamWholeInOrderAndIsNotKept)
{
    const std::string body = longBody(60000); // megabytes: many pieces
    struct Case {
        const char* what;
        bool chunked;
    };
    for (const Case& c : {Case{"announced length", false}, Case{"chunked", true}}) {
        SCOPED_TRACE(c.what);
        backendsim::Fault f{200, body};
        if (c.chunked)
            f.chunkedBytes = static_cast<long long>(body.size());
        sim().setFault("/sale/member/vip/getVipByCode", f);
        auto stream = std::make_shared<KeptStream>();
        auto r = call(stream);
        ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
        EXPECT_FALSE(r.value().rawBody);
        EXPECT_FALSE(r.value().code);
        EXPECT_GT(stream->pieces, 1);
        EXPECT_EQ(stream->body.size(), qsizetype(body.size()));
        EXPECT_TRUE(stream->body == QByteArray::fromStdString(body));
    }
}

TEST_F(StreamedReplyTest, AStreamThatIsBehindHoldsTheReadingUntilItCatchesUp)
{
    const std::string body = longBody(60000);
    sim().setFault("/sale/member/vip/getVipByCode", backendsim::Fault{200, body});
    auto stream = std::make_shared<KeptStream>();
    stream->holding = true;
    backend::HttpUtil::Options o;
    o.isLoading = false;
    o.stream = stream;
    auto task = backend::HttpUtil::request(nullptr, QStringLiteral("member/vip/getVipByCode"), std::move(o));
    // Nothing is taken while the stream is behind, and the call does not
    // end: the body waits in the connection.
    EXPECT_FALSE(waitUntil([&] { return task.isReady(); }, 1500));
    EXPECT_EQ(stream->pieces, 0);
    // Caught up, it takes the rest in turn, each time it falls behind again.
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        stream->catchUp();
        stream->holding = true;
    });
    pace.start(5);
    ASSERT_TRUE(waitUntil([&] { return task.isReady(); }, 60000));
    pace.stop();
    auto r = run(std::move(task));
    ASSERT_TRUE(r.ok()) << r.error().message.toStdString();
    EXPECT_TRUE(stream->body == QByteArray::fromStdString(body));
}

TEST_F(StreamedReplyTest, ErrorRepliesAreKeptWholeAndTheLimitCountsStreamedBytes)
{
    auto stream = std::make_shared<KeptStream>();
    sim().setFault("/sale/member/vip/getVipByCode", backendsim::Fault{500, R"({"code":500,"message":"服务繁忙"})"});
    auto refused = call(stream);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(stream->pieces, 0);
    EXPECT_EQ(refused.error().message, QStringLiteral("服务繁忙（HTTP 500）"));

    const std::string body = longBody(60000);
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "announced length");
        backendsim::Fault f{200, body};
        if (chunked)
            f.chunkedBytes = static_cast<long long>(body.size());
        sim().setFault("/sale/member/vip/getVipByCode", f);
        auto r = call(std::make_shared<KeptStream>(), 1024 * 1024);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, QString::fromUtf8(backend::kReplyTooLargeMessage).arg(1));
    }
}
