/*
 * Reads and writes the chosen salesman as a JSON object with two text keys; only reading replaces
 * unusable values.
 */
#include "settings/PreferenceKeys.h"

#include "core/StringUtil.h"

namespace settings {

using core::Json;

namespace {
// A missing key, a non-string value and a text isEmpty accepts all give a null QString instead of
// failing the record.
QString textField(const Json& map, const char* field)
{
    const Json* v = core::find(map, field);
    if (!v || !v->is_string())
        return {};
    QString text = core::qstr(v->get_ref<const std::string&>());
    return core::StringUtil::isEmpty(text) ? QString() : text;
}
} // namespace

EtypeInfo RecordMap<EtypeInfo>::read(const Json& map)
{
    return EtypeInfo{textField(map, "etypeId"), textField(map, "etypeName")};
}

Json RecordMap<EtypeInfo>::write(const EtypeInfo& e)
{
    Json j = Json::object();
    j["etypeId"] = e.etypeId.toStdString();
    j["etypeName"] = e.etypeName.toStdString();
    return j;
}

} // namespace settings
