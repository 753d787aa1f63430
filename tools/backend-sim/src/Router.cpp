/*
 * Holds the route table of the simulator and the helpers its handlers use to read a request and
 * shape a reply. Registration cuts each pattern into segments, and a lookup cuts the request path
 * the same way, then hands back the handler, its access level and the placeholder values. The
 * lookup does not check tokens itself; the access level in the match tells the caller whether one
 * is needed. Business results, good or refused, travel as HTTP 200 with the real code inside the
 * JSON envelope, while HTTP errors carry their own status and no envelope.
 */
#include "Router.h"

#include <openssl/rand.h>

#include <ctime>
#include <sstream>

namespace backendsim {

namespace {

// Empty segments are dropped, so "/sale//a/" and "sale/a" both give ["sale", "a"], and "/" gives
// an empty list.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

Json envelope(int code, const std::string& message, const Json& data)
{
    Json j = Json::object();
    j["code"] = code;
    j["message"] = message;
    j["data"] = data;
    return j;
}

} // namespace

Json Call::bodyObject() const
{
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an object,
    // so bad syntax and a wrong top-level type end in the same Refusal.
    Json j = Json::parse(request.body, nullptr, false);
    if (!j.is_object())
        throw Refusal(500, "请求参数格式错误");
    return j;
}

std::string Call::text(const Json& body, const std::string& key) const
{
    auto it = body.find(key);
    // A number is not converted: {"id": 5} gives "" for "id".
    if (it == body.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

Reply Reply::ok(const Json& data)
{
    return Reply{200, envelope(200, "成功", data).dump()};
}

Reply Reply::refuse(int code, const std::string& message)
{
    return Reply{200, envelope(code, message, nullptr).dump()};
}

Reply Reply::httpError(int status, const std::string& message)
{
    Json j = Json::object();
    j["status"] = status;
    j["message"] = message;
    return Reply{status, j.dump()};
}

void Router::loginCenter(const std::string& method, const std::string& path, Handler h)
{
    add(method, "/" + path, Access::Open, std::move(h));
}

void Router::tenant(const std::string& method, const std::string& path, Handler h)
{
    add(method, "/sale/" + path, Access::Token, std::move(h));
}

void Router::add(const std::string& method, const std::string& pattern, Access access, Handler h)
{
    routes_.push_back(Route{method, splitPath(pattern), access, std::move(h)});
}

// Routes are tried in the order they were added and the first match wins, so a literal route must
// be added before a placeholder route of the same shape. The returned handler pointer points into
// routes_, so adding a route afterwards may leave it dangling.
std::optional<Router::Match> Router::find(const std::string& method, const std::string& path) const
{
    const auto segments = splitPath(path);
    for (const auto& r : routes_) {
        if (r.method != method || r.segments.size() != segments.size())
            continue;
        std::map<std::string, std::string> params;
        bool ok = true;
        for (size_t i = 0; i < segments.size() && ok; ++i) {
            const auto& p = r.segments[i];
            // The size test keeps "{}" a literal segment, as it has no name to store a value
            // under.
            if (p.size() > 2 && p.front() == '{' && p.back() == '}')
                params[p.substr(1, p.size() - 2)] = segments[i];
            else
                ok = p == segments[i];
        }
        if (ok)
            return Match{r.access, &r.handler, std::move(params)};
    }
    return std::nullopt;
}

std::string beijingNow()
{
    // Shifting the clock by eight hours and then formatting as UTC gives Beijing time whatever the
    // host's time zone.
    const std::time_t t = std::time(nullptr) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string randomHex(int bytes)
{
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    RAND_bytes(raw.data(), bytes);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        // High half first, so the byte 0x3f becomes "3f".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace backendsim
