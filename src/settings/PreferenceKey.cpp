/*
 * Forms the key texts under which preferences are kept, and reads and writes the stored forms that
 * do not depend on the value's type. The templates in the header first get a key text from
 * preferenceKeyText(), then call the prefs_detail functions with it. A read ends in one of three
 * ways: a value, nullopt when nothing counts as stored (the caller then tries the earlier scope or
 * the fallback), or a JsonReadError for damaged text.
 */
#include "settings/PreferenceKey.h"

#include "core/StringUtil.h"
#include "settings/SpTool.h"

namespace settings {

using core::Json;

namespace {

QString keyPartOrNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

bool holdsNothing(const QString& text, PreferenceAbsent absent)
{
    switch (absent) {
    case PreferenceAbsent::EmptyTest:
        return core::StringUtil::isEmpty(text);
    case PreferenceAbsent::EmptyText:
        // Unlike under Blank, a text of spaces counts as stored here, so readJson() goes on to
        // parse it.
        return text.isEmpty();
    case PreferenceAbsent::Blank:
        return text.trimmed().isEmpty();
    }
    return true;
}

[[noreturn]] void damaged(const QString& key, const char* what)
{
    throw core::JsonReadError("\"" + key.toStdString() + "\": " + what);
}

// The stored JSON; nullopt when the text holds nothing by the key's rule.
std::optional<Json> readJson(const QString& key, PreferenceAbsent absent)
{
    const QString text = SpCustomUtil::getString(key);
    if (holdsNothing(text, absent))
        return std::nullopt;
    auto j = core::parseJson(text.toUtf8());
    if (!j)
        damaged(key, "stored text is not JSON");
    // The text "null" is not empty, so it passes the test above and parses to a JSON null; without
    // this line readObject() would report it as damaged.
    if (absent == PreferenceAbsent::EmptyText && j->is_null())
        return std::nullopt;
    return j;
}

} // namespace

QString preferenceKeyText(PreferenceScope scope, const char* nameText)
{
    const QString name = QString::fromUtf8(nameText);
    switch (scope) {
    case PreferenceScope::Global:
        return name;
    case PreferenceScope::Login:
        return SpTool::perLoginKey(name);
    case PreferenceScope::LoginAndStore: {
        const auto store = SpTool::getStoreInfo();
        // With profile 7, employee 12, name "x" and store 3 this gives "7_12_x_3"; with no store,
        // or one without an otypeId, "7_12_x_null". Changing the order or the separators would
        // leave values already stored under the old key text unfound.
        return SpTool::perLoginKey(name) + QLatin1Char('_') + keyPartOrNull(store ? store->otypeId : std::nullopt);
    }
    case PreferenceScope::ProfileStore:
        return SpTool::loginStoreKey() + QLatin1Char('_') + name;
    case PreferenceScope::ProfilePrefix:
        return SpTool::profileId() + name;
    case PreferenceScope::ProfileSuffix:
        return name + SpTool::profileId();
    case PreferenceScope::Shift:
        return SpTool::shiftKey() + name;
    }
    return name;
}

namespace prefs_detail {

std::optional<QString> readText(const QString& key, PreferenceAbsent absent)
{
    QString text = SpCustomUtil::getString(key);
    if (holdsNothing(text, absent))
        return std::nullopt;
    return text;
}

std::optional<Json> readObject(const QString& key, PreferenceAbsent absent)
{
    auto j = readJson(key, absent);
    if (j && !j->is_object())
        damaged(key, "stored text is not a JSON object");
    return j;
}

// A stored "[]" is a value and gives an empty vector, so the fallback is not used;
// readObjectList() treats an empty list as nothing stored. One element that is no object fails the
// whole read.
std::optional<std::vector<Json>> readObjectArray(const QString& key, PreferenceAbsent absent)
{
    auto j = readJson(key, absent);
    if (!j)
        return std::nullopt;
    if (!j->is_array())
        damaged(key, "stored text is not a JSON list");
    std::vector<Json> out;
    out.reserve(j->size());
    for (auto& e : *j) {
        if (!e.is_object())
            damaged(key, "an element is not an object");
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::vector<Json>> readObjectList(const QString& key)
{
    auto list = SpCustomUtil::getObjectList(key);
    if (!list || list->empty())
        return std::nullopt;
    return list;
}

QCoro::Task<bool> writeJson(const QString& key, const Json& value)
{
    // The value is turned into text before this returns, so the caller's Json need not outlive the
    // task.
    return SpCustomUtil::putString(key, QString::fromUtf8(core::dumpJson(value)));
}

QCoro::Task<bool> writeObjectArray(const QString& key, const std::vector<Json>& list)
{
    // Starts as an array because a default Json is null: an empty list must be written as "[]".
    Json array = Json::array();
    for (const auto& e : list)
        array.push_back(e);
    return writeJson(key, array);
}

// No conversion: a field holding 1 or "true" gives nullopt, just as a missing one does.
std::optional<bool> flagOf(const Json& object, const char* field)
{
    const Json* v = core::find(object, field);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

Json flagObject(const char* field, bool value)
{
    Json j = Json::object();
    j[field] = value;
    return j;
}

} // namespace prefs_detail

} // namespace settings
