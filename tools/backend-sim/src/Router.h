#pragma once

#include "backendsim/Simulator.h"
#include "backendsim/Store.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace backendsim {

class Tokens;

// The logged-in caller of a tenant route, from its token.
struct Session {
    std::string profileId;
    std::string employeeId;
    std::string tokenId;
};

// A refusal inside a route: answered as HTTP 200 with the envelope's `code`
// and `message` (how the back end reports business errors).
struct Refusal : std::runtime_error {
    Refusal(int code, const std::string& message)
        : std::runtime_error(message)
        , code(code)
    {
    }
    int code;
};

// What a route handler gets.
struct Call {
    const RecordedRequest& request;
    Store& store;
    Tokens& tokens;
    const Json& demo;                              // the demo data files (Data.h)
    std::string selfUrl;                           // "http://127.0.0.1:<port>"
    std::map<std::string, std::string> pathParams; // "{name}" segments of the route
    const Session* session = nullptr;             // set on tenant routes

    // The body as a JSON object; a Refusal (code 500) when it is not one.
    Json bodyObject() const;
    // A text field of the body object ("" when absent or not a text).
    std::string text(const Json& body, const std::string& key) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json;charset=UTF-8";

    // The envelope of a successful call: {"code":200,"message":"成功","data":...}.
    static Reply ok(const Json& data = nullptr);
    // A business error: HTTP 200, envelope code and message.
    static Reply refuse(int code, const std::string& message);
    // An HTTP error with a JSON body carrying the status and message.
    static Reply httpError(int status, const std::string& message);
};

using Handler = std::function<Reply(Call&)>;

// The route table. Patterns are paths whose segments may be "{name}"
// placeholders (matched against one decoded segment).
class Router {
public:
    enum class Access { Open, Token };

    // A login-centre call: "/" + path, no token needed.
    void loginCenter(const std::string& method, const std::string& path, Handler h);
    // A tenant call: "/sale/" + path, answered 401 without a valid token.
    void tenant(const std::string& method, const std::string& path, Handler h);
    void add(const std::string& method, const std::string& pattern, Access access, Handler h);

    struct Match {
        Access access;
        const Handler* handler;
        std::map<std::string, std::string> params;
    };
    std::optional<Match> find(const std::string& method, const std::string& path) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        Access access;
        Handler handler;
    };
    std::vector<Route> routes_;
};

// Beijing time (UTC+8) of now as "yyyy-MM-dd HH:mm:ss".
std::string beijingNow();
// A random text of hex digits (bytes × 2 long).
std::string randomHex(int bytes);

} // namespace backendsim
