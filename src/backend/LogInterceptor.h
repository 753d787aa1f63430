#pragma once

#include "backend/Interceptor.h"

#include <functional>

namespace backend {

// Writes every request, reply and failure to the debug output, secrets masked
// (SecretMask.h), then passes it on. A body above 64 KiB is written as its
// size only.
class LogInterceptor : public Interceptor {
public:
    void onRequest(RequestOptions& request) override;
    void onResponse(RequestOptions& request, const RawReply& reply) override;
    bool onError(RequestOptions& request, RequestError& error) override;

    // Where the lines go (standard output by default); tests capture them.
    using Sink = std::function<void(const QString& line)>;
    static void setSink(Sink sink);
};

} // namespace backend
