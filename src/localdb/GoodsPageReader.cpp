/*
 * Turns one downloaded page of JSON into table rows while the text is being parsed, holding one
 * row's values in memory at a time. A static table of column specs drives both ends: the
 * constructor builds the INSERT from it, and the parser's callbacks use it to find, type-check and
 * bind each field. The callbacks form a small state machine: a stack of open containers plus a
 * note of what the next value is. Failures are mostly noted rather than thrown during the parse,
 * and read() then weighs them in a fixed order. The prepared statement and the row count live in
 * the reader's state and are shared by successive reads.
 */
#include "localdb/GoodsPageReader.h"

#include "localdb/DatabaseHelper.h"

#include "backend/ReplyReader.h"
#include "backend/ResponseModel.h"
#include "core/BaseTypeUtil.h"
#include "core/Json.h"
#include "model/page/PageInfo.h"

#include <sqlite3.h>

#include <limits>
#include <unordered_map>
#include <vector>

namespace localdb {

namespace {

using core::Json;

// How a key of a row record is read and stored.
enum class ColumnKind {
    Text,      // a string; missing or null: the record's default text
    OptText,   // a string; missing or null: NULL
    Integer,   // a JSON integer; missing or null: the default
    Number,    // any JSON number, stored as a real; missing or null: 0
    OptNumber, // any JSON number; missing or null: NULL
    Boolean,   // true or false, stored as 1 or 0; missing or null: 0
};

// The default text is a bare pointer that is later bound without a copy, so it must have static
// lifetime; the specs below pass string literals.
struct ColumnSpec {
    std::string key;
    ColumnKind kind = ColumnKind::Text;
    const char* text = ""; // the default of a Text
    long long integer = 0; // the default of an Integer
    bool stored = true;    // false: read (its type checked), not written
};

struct RecordSpec {
    const char* what; // the record, in an error about a row that is no object
    std::vector<ColumnSpec> columns;
};

ColumnSpec pageText(std::string key, const char* orElse = "") { return {std::move(key), ColumnKind::Text, orElse}; }
ColumnSpec pageInteger(std::string key, long long orElse = 0) { return {std::move(key), ColumnKind::Integer, "", orElse}; }
ColumnSpec pageOf(std::string key, ColumnKind kind) { return {std::move(key), kind}; }
// Takes a copy, so marking it as not stored leaves the caller's spec as it was. The field keeps
// its type check: a wrong type there still fails the row.
ColumnSpec readOnly(ColumnSpec c)
{
    c.stored = false;
    return c;
}

// The keys the row records read, in their order, with their defaults
// (GoodsRows.h); the price table reads the store's price fields too and
// writes only the retail price, the price book the other way round.
const RecordSpec& recordSpecOf(GoodsTable t)
{
    using K = ColumnKind;
    // Built once, on the first call, and kept for the life of the program, so readers can hold a
    // pointer to their spec. C++ makes this initialisation thread-safe, which matters as downloads
    // run on worker threads.
    static const std::vector<RecordSpec> specs = [] {
        const auto ids = [] { return std::vector<ColumnSpec>{pageText("id", "0"), pageText("profileId", "0")}; };
        // The head is taken by value, so each record extends its own copy of the two id columns.
        const auto with = [](std::vector<ColumnSpec> head, std::initializer_list<ColumnSpec> tail) {
            head.insert(head.end(), tail);
            return head;
        };
        std::vector<ColumnSpec> sku = with(ids(), {pageText("ptypeId", "0")});
        // Adds four columns for each n, 24 in all: n = 1 gives propId1, propName1, propvalueId1
        // and propvalueName1. With the three ids before the loop and the three texts after it, the
        // sku has 30 columns.
        for (int n = 1; n <= 6; ++n) {
            const std::string s = std::to_string(n);
            sku.insert(sku.end(), {pageText("propId" + s, "0"), pageText("propName" + s), pageText("propvalueId" + s, "0"),
                                   pageText("propvalueName" + s)});
        }
        sku.insert(sku.end(), {pageText("picUrl"), pageText("propNames"), pageText("propvalueNames")});
        // Both price tables read the same nine keys. With retail true six are stored (five ids and
        // retailPrice); with retail false eight are (five ids, salePrice, saleOtypeVipPrice and
        // xtypeId). A string in salePrice therefore fails a retail page too, though it is not
        // written there.
        const auto price = [&](bool retail) {
            auto onlyIf = [](bool keep, ColumnSpec c) { return keep ? c : readOnly(c); };
            return with(ids(), {pageText("skuId", "0"), pageText("ptypeId", "0"), pageText("unitId", "0"),
                                onlyIf(retail, pageOf("retailPrice", K::OptNumber)),
                                onlyIf(!retail, pageOf("salePrice", K::OptNumber)),
                                onlyIf(!retail, pageOf("saleOtypeVipPrice", K::OptNumber)),
                                onlyIf(!retail, pageOf("xtypeId", K::OptText))});
        };
        // The two code tables differ in the name of their code column and in infoType, which is
        // added for one of them.
        const auto codes = [&](const char* code, bool infoType) {
            auto c = with(ids(), {pageText("ptypeId", "0"), pageText("skuId", "0"), pageText("unitId", "0"), pageText(code),
                                  pageInteger("defaulted")});
            if (infoType)
                c.push_back(pageInteger("infoType"));
            return c;
        };
        std::vector<RecordSpec> s(std::size(kGoodsTables));
        // Each spec goes to the slot of its enum value, so the order of the put calls does not
        // matter, but the enum values must stay below the size of kGoodsTables.
        const auto put = [&s](GoodsTable table, const char* what, std::vector<ColumnSpec> columns) {
            s[static_cast<std::size_t>(table)] = RecordSpec{what, std::move(columns)};
        };
        put(GoodsTable::Ptype, "ptype",
            with(ids(), {pageText("typeid"), pageText("partypeid"), pageText("usercode"), pageText("fullname"),
                         pageText("shortname"), pageText("namepy"), pageOf("classed", K::Boolean), pageText("standard"),
                         pageText("ptypeType"), pageInteger("costMode"), pageInteger("pcategory"),
                         pageOf("taxRate", K::Number), pageOf("costPrice", K::Number), pageOf("ktypeLimit", K::Boolean),
                         pageInteger("snenabled"), pageOf("propenabled", K::Boolean), pageOf("batchenabled", K::Boolean),
                         pageInteger("protectDays"), pageInteger("protectDaysUnit"), pageOf("weight", K::Number),
                         pageInteger("weightUnit"), pageInteger("skuPrice"), pageText("barcode"),
                         pageOf("picUrl", K::OptText)}));
        put(GoodsTable::PtypePrice, "price", price(true));
        put(GoodsTable::OtypePrice, "price", price(false));
        put(GoodsTable::PtypeLimit, "ptypeLimit", with(ids(), {pageText("ptypeId", "0"), pageText("etypeId", "0")}));
        put(GoodsTable::Stock, "stock",
            with(ids(), {pageText("ktypeId", "0"), pageText("skuId", "0"), pageText("ptypeId", "0"), pageOf("qty", K::Number)}));
        put(GoodsTable::Sku, "sku", sku);
        put(GoodsTable::Unit, "unit",
            with(ids(), {pageText("ptypeId", "0"), pageInteger("unitCode", 1), pageText("unitName"), pageOf("unitRate", K::Number),
                         pageOf("ptypeWeight", K::Number)}));
        put(GoodsTable::ComboDetail, "comboDetail",
            with(ids(), {pageText("comboId", "0"), pageText("skuId", "0"), pageText("ptypeId", "0"), pageText("unitId", "0"),
                         pageOf("qty", K::Number), pageOf("price", K::Number), pageOf("total", K::Number),
                         pageOf("gifted", K::Boolean), pageOf("scale", K::Number)}));
        put(GoodsTable::FullBarcode, "fullBarcode", codes("fullbarcode", false));
        put(GoodsTable::Xcode, "xcode", codes("xcode", true));
        return s;
    }();
    // A value past the end throws std::out_of_range instead of reading outside the vector.
    return specs.at(static_cast<std::size_t>(t));
}

// The keys of a page's head (PageInfoBase reads them).
bool isPageHeadKey(const std::string& key)
{
    static const char* const keys[] = {"pageNum",     "pageSize",        "size",        "pages", "isFirstPage",
                                       "isLastPage", "hasPreviousPage", "hasNextPage", "total"};
    for (const char* k : keys)
        if (key == k)
            return true;
    return false;
}

// One value of a row, as it came.
struct PageValue {
    // Integer and Unsigned are separate because the parser reports negative whole numbers through
    // one callback and the others through another: -5 arrives as Integer, 5 as Unsigned. A column
    // of whole numbers has to accept both.
    enum class Type { Absent, Null, Integer, Unsigned, Float, String, Boolean, Object, Array };
    Type type = Type::Absent;
    long long integer = 0;
    unsigned long long unsignedInteger = 0;
    double real = 0;
    bool boolean = false;
    std::string text;

    // A missing key and an explicit null count alike, so both get the column's default.
    bool absent() const { return type == Type::Absent || type == Type::Null; }
    // The value as JSON, for the message of a type error.
    Json json() const
    {
        switch (type) {
        case Type::Integer: return integer;
        case Type::Unsigned: return unsignedInteger;
        case Type::Float: return real;
        case Type::String: return text;
        case Type::Boolean: return boolean;
        // The contents of a nested object or array are skipped during the parse, so an empty one
        // stands for it in the message.
        case Type::Object: return Json::object();
        case Type::Array: return Json::array();
        case Type::Absent:
        case Type::Null: break;
        }
        return nullptr;
    }
};

} // namespace

struct GoodsPageReader::Impl {
    sqlite3* db = nullptr;
    const RecordSpec* spec = nullptr;
    // Maps a key to its position in spec->columns, fields that are not stored included. This is
    // not the parameter number in the insert, which counts stored columns only.
    std::unordered_map<std::string, int> columnIndex;
    sqlite3_stmt* insert = nullptr;
    long long rows = 0;
};

namespace {

// The SAX reader of one page (nlohmann's SAX interface). It keeps the
// envelope's code and message and the page head as small JSON values, and
// puts each row straight into the prepared insert.
class PageSax {
public:
    using string_t = std::string;
    using binary_t = Json::binary_t;

    // One slot per column, at the same index as its spec. The slots are reused from row to row.
    PageSax(GoodsPageReader::Impl& d)
        : d_(d)
        , values_(d.spec->columns.size())
    {
    }

    // What went wrong, in the order the checks of the request entry and the
    // page reader come (the envelope first).
    bool syntaxError = false;
    bool topNotObject = false;
    // Also set when "list" comes twice inside "data". Either repeat stops the parse.
    bool secondData = false;
    bool dataSeen = false;
    bool dataNotObject = false;
    std::optional<std::string> rowError;  // a row that the record cannot read
    // Set when a bind or a step fails. Unlike a row error this stops the parse, so the envelope
    // may be incomplete by then.
    std::optional<QString> databaseError; // an insert that failed
    Json envelope = Json::object();
    Json head = Json::object();

    // Each plain value passes through scalar() with a small setter, which runs only where the
    // value is wanted; skipped and ignored values are not copied.
    bool null() { return scalar(PageValue::Type::Null, [](PageValue&) {}); }
    bool boolean(bool v)
    {
        return scalar(PageValue::Type::Boolean, [v](PageValue& p) { p.boolean = v; });
    }
    bool number_integer(std::int64_t v)
    {
        return scalar(PageValue::Type::Integer, [v](PageValue& p) { p.integer = v; });
    }
    bool number_unsigned(std::uint64_t v)
    {
        return scalar(PageValue::Type::Unsigned, [v](PageValue& p) { p.unsignedInteger = v; });
    }
    bool number_float(double v, const string_t&)
    {
        return scalar(PageValue::Type::Float, [v](PageValue& p) { p.real = v; });
    }
    bool string(string_t& v)
    {
        // Swapping takes the parser's text without a copy, which nlohmann's SAX interface allows,
        // and hands back the slot's old buffer.
        return scalar(PageValue::Type::String, [&v](PageValue& p) { p.text.swap(v); });
    }
    // JSON text has no binary values; the SAX interface merely requires the callback.
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return container(PageValue::Type::Object); }
    bool start_array(std::size_t) { return container(PageValue::Type::Array); }

    bool key(string_t& k)
    {
        if (skipping_)
            return true;
        switch (frames_.back()) {
        case Frame::Envelope:
            if (k == "data") {
                // dataSeen is set when the value of "data" begins, in scalar() or container(), so
                // a repeat is noticed here, before any of its rows could be inserted.
                if (dataSeen) {
                    secondData = true;
                    return false;
                }
                next_ = Target::Data;
            } else if (k == "code" || k == "message") {
                // Remembers where the coming value belongs; scalar() or container() stores it
                // there. If the key is repeated, the later value replaces the earlier one.
                next_ = Target::Captured;
                capturedIn_ = &envelope;
                capturedKey_ = k;
            } else {
                next_ = Target::Ignored;
            }
            break;
        case Frame::Data:
            if (k == "list") {
                if (listSeen_) {
                    secondData = true;
                    return false;
                }
                listSeen_ = true;
                next_ = Target::List;
            } else if (isPageHeadKey(k)) {
                next_ = Target::Captured;
                capturedIn_ = &head;
                capturedKey_ = k;
            } else {
                next_ = Target::Ignored;
            }
            break;
        case Frame::Row: {
            field_ = columnOf(k);
            next_ = field_ >= 0 ? Target::Field : Target::Ignored;
            break;
        }
        case Frame::List:
            break;
        }
        return true;
    }

    bool end_object()
    {
        if (skipping_)
            return leaveSkipped();
        const Frame done = frames_.back();
        frames_.pop_back();
        // finishRow() sets the next target itself, so afterValue() is not called here for a row.
        if (done == Frame::Row)
            return finishRow();
        afterValue();
        return true;
    }
    bool end_array()
    {
        if (skipping_)
            return leaveSkipped();
        frames_.pop_back(); // the list
        afterValue();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        syntaxError = true;
        return false;
    }

private:
    // Only containers whose contents matter are pushed, so the stack is at most four deep:
    // Envelope, Data, List, Row. Skipped containers are counted in skipping_ instead.
    enum class Frame { Envelope, Data, List, Row };
    // What the next value is.
    enum class Target { Root, Data, Captured, List, Row, Field, Ignored };

    int columnOf(const std::string& k)
    {
        // Rows repeat their keys in one order: the key after the last one is
        // tried first.
        const auto& columns = d_.spec->columns;
        // For a stock row the columns run id, profileId, ktypeId, skuId, ptypeId, qty. After id
        // the guess is profileId; if skuId comes instead, the map finds index 3 and the next guess
        // is 4, ptypeId. An unknown key leaves the guess unchanged.
        if (expected_ < columns.size() && columns[expected_].key == k)
            return static_cast<int>(expected_++);
        const auto it = d_.columnIndex.find(k);
        if (it == d_.columnIndex.end())
            return -1;
        expected_ = static_cast<std::size_t>(it->second) + 1;
        return it->second;
    }

    // After a value inside an object or a list: a list's next element is a
    // row again.
    void afterValue() { next_ = !frames_.empty() && frames_.back() == Frame::List ? Target::Row : Target::Ignored; }

    // Returns false, which stops the parse, only for a plain value at the top level. Other errors
    // are noted and parsing goes on, so a code or message placed after "data" is still read and
    // can take precedence in read().
    template <class Set>
    bool scalar(PageValue::Type type, Set set)
    {
        if (skipping_)
            return true;
        switch (next_) {
        case Target::Root:
            topNotObject = true;
            return false;
        case Target::Data:
            dataSeen = true;
            dataNotObject = true;
            break;
        case Target::Captured: {
            PageValue v;
            v.type = type;
            set(v);
            (*capturedIn_)[capturedKey_] = v.json();
            break;
        }
        case Target::List:
            // A null list is accepted and gives no rows; any other plain value fails the page.
            if (type != PageValue::Type::Null) {
                PageValue v;
                v.type = type;
                set(v);
                failRow(jsonReadMessage([&] { core::strict::typeError("list", "array", v.json()); }));
            }
            break;
        case Target::Row:
            // A null element is an error here as well, since each element must be an object.
            if (!rowError) {
                PageValue v;
                v.type = type;
                set(v);
                failRow(jsonReadMessage([&] { core::strict::typeError(d_.spec->what, "object", v.json()); }));
            }
            break;
        case Target::Field: {
            // A key repeated within a row overwrites its slot, so the last value counts.
            PageValue& v = values_[static_cast<std::size_t>(field_)];
            v.type = type;
            set(v);
            break;
        }
        case Target::Ignored:
            break;
        }
        afterValue();
        return true;
    }

    bool container(PageValue::Type type)
    {
        if (skipping_) {
            // Counts nesting while passing over a value: for {"a":[{}]} the count goes 1, 2, 3,
            // then back to 0 at the outer brace, where normal reading resumes.
            ++skipping_;
            return true;
        }
        const bool object = type == PageValue::Type::Object;
        switch (next_) {
        case Target::Root:
            if (!object) {
                topNotObject = true;
                return false;
            }
            frames_.push_back(Frame::Envelope);
            return true;
        case Target::Data:
            dataSeen = true;
            if (!object) {
                dataNotObject = true;
                return skip();
            }
            frames_.push_back(Frame::Data);
            return true;
        case Target::Captured:
            (*capturedIn_)[capturedKey_] = object ? Json::object() : Json::array();
            return skip();
        case Target::List:
            if (object) {
                failRow(jsonReadMessage([] { core::strict::typeError("list", "array", Json::object()); }));
                return skip();
            }
            frames_.push_back(Frame::List);
            next_ = Target::Row;
            return true;
        case Target::Row:
            // After a row error the remaining rows are parsed but not inserted.
            if (!object || rowError || databaseError) {
                if (!rowError && !object)
                    failRow(jsonReadMessage([&] { core::strict::typeError(d_.spec->what, "object", Json::array()); }));
                return skip();
            }
            frames_.push_back(Frame::Row);
            // Clearing the type is enough: old texts and numbers stay in the slots, but they are
            // read only according to the type. Without this a key missing from the row would take
            // the previous row's value.
            for (PageValue& v : values_)
                v.type = PageValue::Type::Absent;
            expected_ = 0;
            return true;
        case Target::Field: {
            // A record's fields are plain values: a list or an object fails
            // the row (its contents are passed over).
            PageValue& v = values_[static_cast<std::size_t>(field_)];
            v.type = type;
            return skip();
        }
        case Target::Ignored:
            return skip();
        }
        return true;
    }

    // Passes over a value's contents; the value counts as read at its end.
    bool skip()
    {
        skipping_ = 1;
        return true;
    }
    bool leaveSkipped()
    {
        if (--skipping_ == 0)
            afterValue();
        return true;
    }

    void failRow(std::string message)
    {
        // Keeps the first error, the one nearest the start of the page.
        if (!rowError)
            rowError = std::move(message);
    }

    template <class Throw>
    static std::string jsonReadMessage(Throw t)
    {
        // Runs the strict reader's own check and catches its exception, so the wording of type
        // errors stays in one place.
        try {
            t();
        } catch (const core::JsonReadError& e) {
            return e.what();
        }
        return {};
    }

    // Binds the row's values as the record would read and write them, and
    // inserts it.
    bool finishRow()
    {
        // Done before the early returns, so the parser expects another row whichever way this one
        // ends.
        afterValue();
        if (rowError || databaseError)
            return true;
        sqlite3_stmt* stmt = d_.insert;
        // SQLite refuses new bindings on a statement that has been stepped and not reset. Reset
        // keeps the old bindings, but the loop sets each parameter again before the step.
        sqlite3_reset(stmt);
        int bound = 0;
        const auto& columns = d_.spec->columns;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const ColumnSpec& c = columns[i];
            const PageValue& v = values_[i];
            // Numbers the stored columns from 1, in the order the constructor wrote the marks; 0
            // means check the type but bind nothing. For the OtypePrice table unitId is 5,
            // retailPrice is 0 and salePrice is 6.
            const int at = c.stored ? ++bound : 0;
            // Returns true to keep parsing. The row is left before its step, so nothing of it is
            // inserted.
            const auto wrong = [&](const char* wanted) {
                failRow(jsonReadMessage([&] { core::strict::typeError(c.key, wanted, v.json()); }));
                return true;
            };
            int rc = SQLITE_OK;
            switch (c.kind) {
            case ColumnKind::Text:
            case ColumnKind::OptText:
                if (v.absent()) {
                    if (at)
                        rc = c.kind == ColumnKind::Text ? sqlite3_bind_text(stmt, at, c.text, -1, SQLITE_STATIC)
                                                        : sqlite3_bind_null(stmt, at);
                } else if (v.type == PageValue::Type::String) {
                    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the slot
                    // must not change until the step below has run. The explicit length keeps any
                    // embedded NUL character.
                    if (at)
                        rc = sqlite3_bind_text(stmt, at, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                } else {
                    return wrong("string");
                }
                break;
            case ColumnKind::Integer:
                if (v.absent()) {
                    if (at)
                        rc = sqlite3_bind_int64(stmt, at, c.integer);
                } else if (v.type == PageValue::Type::Integer) {
                    if (at)
                        rc = sqlite3_bind_int64(stmt, at, v.integer);
                } else if (v.type == PageValue::Type::Unsigned) {
                    // 9223372036854775807 still fits the signed 64-bit column value;
                    // 9223372036854775808 fails the row instead of wrapping to a negative number.
                    if (v.unsignedInteger > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                        return wrong("64-bit integer");
                    if (at)
                        rc = sqlite3_bind_int64(stmt, at, static_cast<long long>(v.unsignedInteger));
                } else {
                    // Fractions end here, and so does 1.0, because the parser reports it as a
                    // float.
                    return wrong("integer");
                }
                break;
            case ColumnKind::Number:
            case ColumnKind::OptNumber:
                if (v.absent()) {
                    if (at)
                        rc = c.kind == ColumnKind::Number ? sqlite3_bind_int64(stmt, at, 0) : sqlite3_bind_null(stmt, at);
                } else if (v.type == PageValue::Type::Integer) {
                    if (at)
                        rc = sqlite3_bind_int64(stmt, at, v.integer);
                } else if (v.type == PageValue::Type::Unsigned) {
                    // A number too large for a signed 64-bit integer is bound as a double rather
                    // than refused, at the cost of its lowest digits.
                    if (at)
                        rc = v.unsignedInteger <= static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                            ? sqlite3_bind_int64(stmt, at, static_cast<long long>(v.unsignedInteger))
                            : sqlite3_bind_double(stmt, at, static_cast<double>(v.unsignedInteger));
                } else if (v.type == PageValue::Type::Float) {
                    if (at)
                        rc = sqlite3_bind_double(stmt, at, v.real);
                } else {
                    return wrong("number");
                }
                break;
            case ColumnKind::Boolean:
                if (v.absent()) {
                    if (at)
                        rc = sqlite3_bind_int(stmt, at, 0);
                } else if (v.type == PageValue::Type::Boolean) {
                    if (at)
                        rc = sqlite3_bind_int(stmt, at, v.boolean ? 1 : 0);
                } else {
                    // Numbers are not taken for booleans: 0 or 1 in the JSON fails the row.
                    return wrong("boolean");
                }
                break;
            }
            if (rc != SQLITE_OK)
                return failInsert();
        }
        // An INSERT returns no rows, so SQLITE_DONE is its one successful result. The reset is
        // left to the next row or to the end of read().
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return failInsert();
        ++d_.rows;
        return true;
    }

    bool failInsert()
    {
        // The message is fetched before the reset because SQLite may replace it on a later call to
        // the same connection.
        databaseError = QStringLiteral("本地数据库写入失败：") + QString::fromUtf8(sqlite3_errmsg(d_.db));
        sqlite3_reset(d_.insert);
        return false;
    }

    GoodsPageReader::Impl& d_;
    std::vector<PageValue> values_;
    std::vector<Frame> frames_;
    Target next_ = Target::Root;
    int field_ = -1;
    std::size_t expected_ = 0;
    // Number of open containers being passed over; 0 means values are being read.
    int skipping_ = 0;
    bool listSeen_ = false;
    Json* capturedIn_ = nullptr;
    std::string capturedKey_;
};

// Carries no reply, unlike the envelope failures built in read(). It also serves for database
// errors.
backend::RequestError pageFormatError(const QString& message)
{
    backend::RequestError e;
    e.kind = backend::RequestError::Kind::Format;
    e.message = message;
    return e;
}

} // namespace

GoodsPageReader::GoodsPageReader(sqlite3* db, GoodsTable table, const QString& tableName)
    : d_(std::make_unique<Impl>())
{
    d_->db = db;
    d_->spec = &recordSpecOf(table);
    QStringList columns, marks;
    for (std::size_t i = 0; i < d_->spec->columns.size(); ++i) {
        const ColumnSpec& c = d_->spec->columns[i];
        // Fields that are not stored are indexed too, so that their values reach the type check.
        d_->columnIndex.emplace(c.key, static_cast<int>(i));
        if (!c.stored)
            continue;
        columns << DatabaseHelper::quoteIdentifier(core::BaseTypeUtil::changeCamelCaseToUnderscoreCase(core::qstr(c.key)));
        marks << QStringLiteral("?");
    }
    // The three-argument arg() fills all the places in one pass, so a percent sign in a name is
    // not taken for another place.
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(DatabaseHelper::quoteIdentifier(tableName), columns.join(QLatin1Char(',')),
                                    marks.join(QLatin1Char(',')))
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &d_->insert, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        // A throwing constructor does not run the destructor, so the statement is released here.
        // After a failed prepare it is null, which sqlite3_finalize accepts.
        sqlite3_finalize(d_->insert);
        throw DatabaseError(QStringLiteral("本地数据库写入失败：") + error);
    }
}

// The reader should be destroyed before its connection is closed, as sqlite3_close refuses while a
// statement is still open.
GoodsPageReader::~GoodsPageReader() { sqlite3_finalize(d_->insert); }

long long GoodsPageReader::rowsRead() const { return d_->rows; }

backend::Result<DownloadPageHead> GoodsPageReader::read(const QByteArray& body)
{
    // The count starts again for each page. After a failed read it holds the rows inserted before
    // the failure, which remain until the caller rolls them back.
    d_->rows = 0;
    PageSax sax(*d_);
    // The return value is not needed, as the flags in sax say what stopped the parse. An empty
    // body, a cut-off one or text after the closing brace all arrive as a syntax error, possibly
    // after rows have been inserted.
    Json::sax_parse(body.constBegin(), body.constEnd(), &sax);
    sqlite3_reset(d_->insert);
    // Checked first because it ends the parse midway: a code that follows "data" would not have
    // been read, and the envelope could not be judged.
    if (sax.databaseError)
        return pageFormatError(*sax.databaseError);
    // The envelope's failures are the request entry's, with the reply, for
    // the caller to tell as it tells every call's (HttpUtil::reportFailure).
    const auto envelopeFailure = [&body](backend::RequestError::Kind kind, const QString& message) {
        backend::RequestError e;
        e.kind = kind;
        e.message = message;
        e.reply = backend::RequestError::Reply{200, QString(), body};
        return e;
    };
    // No envelope: the client's text, with the body's own message only
    // where it was read whole.
    if (sax.syntaxError || sax.topNotObject)
        return envelopeFailure(backend::RequestError::Kind::Format, backend::replyFailureText(200, QString()));
    backend::ResponseModel envelope;
    try {
        envelope = backend::ResponseModel::fromJson(sax.envelope);
    } catch (const std::exception&) {
        return envelopeFailure(backend::RequestError::Kind::Format,
                               backend::replyFailureText(200, backend::bodyMessage(sax.envelope)));
    }
    // A refusal: the server's message as sent (the request entry decides
    // what of it is shown).
    if (!envelope.isSuccess())
        return envelopeFailure(backend::RequestError::Kind::Other, envelope.message.value_or(QString()));
    // Checked after the refusal, so a refused request whose data is null reports the server's
    // message and not a format error. A "data" object without a "list" passes with no rows.
    if (!sax.dataSeen || sax.dataNotObject || sax.secondData)
        return pageFormatError(QStringLiteral("返回数据格式有误"));
    if (sax.rowError)
        return pageFormatError(QString::fromStdString(*sax.rowError));
    try {
        // The head holds no "list", since the rows have already gone to the table; the row
        // function merely completes the call.
        const auto page = model::PageInfo<Json>::fromMap(sax.head, [](const Json& row) { return row; });
        // The row count is the number actually inserted, not the size the server states in the
        // head.
        return DownloadPageHead{page.pageNum, page.pages, page.hasNextPage, d_->rows};
    } catch (const std::exception& e) {
        // A head that cannot be read fails the page even though its rows are already in the table.
        return backend::RequestError::fromException(e);
    }
}

} // namespace localdb
