/*
 * Splits a JSON object arriving in pieces into the elements of one list and the remaining object.
 * feed drives a state machine one character at a time: object copies everything outside the list
 * to rest_, gap handles the commas between elements, and element collects one element until
 * endElement hands it to the reader. All state lives in members, so a piece may end anywhere. With
 * the key "data", {"a":1,"data":[1,2]} gives the elements 1 and 2, and finish then parses
 * {"a":1,"data":[]}. Call finish once, after the last feed.
 */
#include "backend/JsonListStream.h"

namespace backend {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An element's text above this is given back once it is read, so that one
// long element does not keep its room for the rest of the list.
constexpr size_t kKeptElementRoom = 64 * 1024;

} // namespace

JsonListStream::JsonListStream(Reader reader, std::string key)
    : reader_(std::move(reader))
    , key_(std::move(key))
{
}

// Depth counts from the outer object as 1. Going past the limit sets Broken, which ends the loop
// in feed.
bool JsonListStream::nest(int depth)
{
    if (depth > core::kMaxJsonDepth) {
        mode_ = Mode::Broken;
        return false;
    }
    return true;
}

bool JsonListStream::feed(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size() && mode_ != Mode::Broken) {
        // The text of a string goes in runs, up to its next quote or escape:
        // most of a list is the text of its strings.
        if (inString_ && !escaped_ && (mode_ == Mode::Element || (mode_ == Mode::Object && !keyOpen_))) {
            // Top-level key text never takes this path, because object must also collect it in
            // lastKey_. The quote or backslash that stops the run is handled below as a single
            // character.
            const size_t stop = bytes.find_first_of("\"\\", i);
            const size_t end = stop == std::string_view::npos ? bytes.size() : stop;
            (mode_ == Mode::Element ? element_ : rest_).append(bytes.data() + i, end - i);
            i = end;
            if (i == bytes.size())
                break;
        }
        const char c = bytes[i++];
        switch (mode_) {
        case Mode::Start:
        case Mode::Object:
            object(c);
            break;
        case Mode::Gap:
            gap(c);
            break;
        case Mode::Element:
            element(c);
            break;
        // After the closing bracket of the object only white space may follow; a second value
        // breaks the text.
        case Mode::End:
            if (!isJsonSpace(c))
                mode_ = Mode::Broken;
            break;
        case Mode::Broken:
            break;
        }
    }
    // What was collected is of no use now, so its memory is released at once; later calls skip the
    // loop and return false again.
    if (mode_ == Mode::Broken) {
        rest_ = std::string();
        element_ = std::string();
    }
    return mode_ != Mode::Broken;
}

bool JsonListStream::stringEnds(char c)
{
    if (escaped_) {
        escaped_ = false;
        return false;
    }
    if (c == '\\') {
        escaped_ = true;
        return false;
    }
    if (c == '"') {
        inString_ = false;
        return true;
    }
    return false;
}

void JsonListStream::object(char c)
{
    if (mode_ == Mode::Start) {
        if (isJsonSpace(c))
            return;
        if (c != '{') {
            mode_ = Mode::Broken;
            return;
        }
        rest_ += c;
        depth_ = 1;
        expectKey_ = true;
        mode_ = Mode::Object;
        return;
    }
    // Appended before any decision, so the "[" that opens the wanted list is already in rest_ when
    // the mode changes to Gap.
    rest_ += c;
    if (inString_) {
        if (stringEnds(c)) {
            keyOpen_ = false;
            return;
        }
        // Escapes are collected as written, backslash included, so an escaped key does not compare
        // equal to key_.
        if (keyOpen_)
            lastKey_ += c;
        return;
    }
    if (isJsonSpace(c))
        return;
    switch (c) {
    case '"':
        inString_ = true;
        if (depth_ == 1 && expectKey_) {
            keyOpen_ = true;
            lastKey_.clear();
            expectKey_ = false;
        }
        valueNext_ = false;
        return;
    // Only a colon at the top level announces a value that may be the wanted list; the same key
    // inside a nested object is ignored.
    case ':':
        valueNext_ = depth_ == 1;
        return;
    case ',':
        if (depth_ == 1)
            expectKey_ = true;
        valueNext_ = false;
        return;
    case '[':
        if (depth_ == 1 && valueNext_ && lastKey_ == key_) {
            valueNext_ = false;
            // The list itself is level 2. depth_ stays at 1, since gap consumes the matching "]"
            // without counting it.
            if (!nest(2))
                return;
            mode_ = Mode::Gap;
            afterElement_ = false;
            afterComma_ = false;
            if (reader_.listStarted)
                reader_.listStarted();
            return;
        }
        [[fallthrough]];
    case '{':
        valueNext_ = false;
        nest(++depth_);
        return;
    // The two kinds of bracket are not told apart here; a mismatched pair is left in rest_ for the
    // parser in finish to refuse.
    case ']':
    case '}':
        valueNext_ = false;
        if (--depth_ == 0)
            mode_ = Mode::End;
        return;
    default:
        valueNext_ = false;
        return;
    }
}

// Accepts an element at the start or after a comma. [,1], [1,,2] and [1,] all break the text,
// while an empty list passes because neither flag is set.
void JsonListStream::gap(char c)
{
    if (isJsonSpace(c))
        return;
    if (c == ']') {
        if (afterComma_) {
            mode_ = Mode::Broken;
            return;
        }
        rest_ += c;
        mode_ = Mode::Object;
        return;
    }
    if (c == ',') {
        if (!afterElement_) {
            mode_ = Mode::Broken;
            return;
        }
        afterElement_ = false;
        afterComma_ = true;
        return;
    }
    if (afterElement_) {
        mode_ = Mode::Broken; // two elements without a comma
        return;
    }
    afterComma_ = false;
    element_.clear();
    elementDepth_ = 0;
    scalar_ = false;
    inString_ = false;
    escaped_ = false;
    mode_ = Mode::Element;
    // The character that ended the gap is the element's first, so it must be processed again as
    // such.
    element(c);
}

void JsonListStream::element(char c)
{
    if (scalar_) {
        // A scalar has no closing character of its own. The delimiter that ends it belongs to the
        // list, so it goes to gap and not into the element.
        if (isJsonSpace(c) || c == ',' || c == ']') {
            endElement();
            gap(c);
            return;
        }
        element_ += c;
        return;
    }
    element_ += c;
    if (inString_) {
        if (stringEnds(c) && elementDepth_ == 0)
            endElement();
        return;
    }
    switch (c) {
    case '"':
        inString_ = true;
        return;
    case '{':
    case '[':
        // The object and the list take two levels, so an element's own outer bracket is level 3.
        nest(2 + ++elementDepth_);
        return;
    case '}':
    case ']':
        if (--elementDepth_ <= 0)
            endElement();
        return;
    default:
        if (elementDepth_ == 0)
            scalar_ = true;
        return;
    }
}

void JsonListStream::endElement()
{
    if (reader_.element)
        reader_.element(element_);
    // clear() would keep the large buffer; assigning a new string lets it go. Smaller buffers are
    // kept for the next element.
    if (element_.capacity() > kKeptElementRoom)
        element_ = std::string();
    else
        element_.clear();
    inString_ = false;
    escaped_ = false;
    scalar_ = false;
    mode_ = Mode::Gap;
    afterElement_ = true;
}

std::optional<core::Json> JsonListStream::finish()
{
    std::string rest = std::move(rest_);
    rest_ = std::string();
    element_ = std::string();
    // Any mode but End means the text was cut short or went wrong, so the partial object is not
    // parsed.
    if (mode_ != Mode::End)
        return std::nullopt;
    std::optional<core::Json> object = core::parseJson(std::string_view(rest));
    if (!object || !object->is_object())
        return std::nullopt;
    return object;
}

} // namespace backend
