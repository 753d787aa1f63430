/*
 * Reads the reply envelope strictly: fromJson lets headOf check the shape, code and message first,
 * so a bad envelope throws before the data is copied.
 */
#include "backend/ResponseModel.h"

namespace backend {

ResponseModel ResponseModel::fromJson(const core::Json& map)
{
    ResponseModel r = headOf(map);
    if (const core::Json* data = core::find(map, "data"); data && !data->is_null())
        r.data = *data;
    return r;
}

ResponseModel ResponseModel::headOf(const core::Json& map)
{
    if (!map.is_object())
        throw core::JsonReadError("reply is not a JSON object");
    ResponseModel r;
    // A missing or null code is no error here, but isSuccess is then false.
    if (const core::Json* code = core::find(map, "code"); code && !code->is_null()) {
        if (code->is_number_integer()) {
            r.code = code->get<long long>();
        } else if (code->is_string()) {
            bool ok = false;
            // "200" gives 200; "", "200.0" or a number beyond long long clears ok.
            const long long v = core::qstr(code->get_ref<const std::string&>()).toLongLong(&ok, 10);
            if (!ok)
                throw core::JsonReadError("code: not a whole number");
            r.code = v;
        } else {
            throw core::JsonReadError("code: not an integer");
        }
    }
    r.message = core::strict::string(map, "message");
    return r;
}

} // namespace backend
