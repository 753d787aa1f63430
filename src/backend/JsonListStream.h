#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

// Reads a JSON object as its bytes arrive, in pieces cut anywhere (inside a
// key, a number, a UTF-8 sequence), and hands out each element of the list
// under one key of the object as soon as the element is whole. So a reply of
// thousands of records never stands whole in memory, neither as text nor as
// a tree: each element is read, used and dropped while the rest still comes.
//
// The elements go out as their own texts, for the reader to parse (and so to
// check); the scanner itself only finds where they start and end, checks the
// commas between them and the nesting (no deeper than core::kMaxJsonDepth,
// counted from the object). Everything else - the object with that list left
// empty - is kept and parsed at the end: together they are exactly the
// object the whole text would have given, or it is refused.
//
// A key met again starts its list again (the later one holds, as in a parsed
// tree). A key written with escapes is not recognised: its list stays in the
// rest of the object, whole, where the reader finds it too.
class JsonListStream {
public:
    struct Reader {
        // A list under the key starts (again): what was read of an earlier
        // one is void.
        std::function<void()> listStarted;
        // One whole element, as text (valid only during the call).
        std::function<void(std::string_view element)> element;
    };

    explicit JsonListStream(Reader reader, std::string key = "data");

    // The next bytes of the text. False once the text cannot be one JSON
    // object any more (it is then read no further).
    bool feed(std::string_view bytes);
    bool feed(const QByteArray& bytes) { return feed(std::string_view(bytes.constData(), size_t(bytes.size()))); }

    // Once the text has ended: the object without the list's elements (the
    // list under the key read as empty), or nullopt when the text was not one
    // whole JSON object, nested too deep or was cut short.
    std::optional<core::Json> finish();

    // Whether the text has gone wrong already.
    bool broken() const { return mode_ == Mode::Broken; }

private:
    enum class Mode { Start, Object, Gap, Element, End, Broken };
    // One character inside a string; true when it closes the string.
    bool stringEnds(char c);
    void object(char c);
    void gap(char c);
    void element(char c);
    void endElement();
    bool nest(int depth);

    Reader reader_;
    std::string key_;
    Mode mode_ = Mode::Start;
    std::string rest_; // the object without the list's elements
    // The object's own scan: nesting, strings, the key at the top level.
    int depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool expectKey_ = false;  // at the top level, after "{" or ","
    bool keyOpen_ = false;    // inside the text of a top-level key
    bool valueNext_ = false;  // a top-level value comes next
    std::string lastKey_;
    // Between the elements: one was read and no comma came yet; a comma came.
    bool afterElement_ = false;
    bool afterComma_ = false;
    // The element being read.
    std::string element_;
    int elementDepth_ = 0;
    bool scalar_ = false; // a number, true, false or null: ends at a delimiter
};

} // namespace backend
