#pragma once

// A test waits for a coroutine with a bound. A step that never ends (a
// deadline that never started, an answer that never comes) fails the test at
// the line that waited, naming what it waited for, instead of holding the
// whole test binary until an outer time-out kills it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace testsupport {

// The default bound of one awaited step. It only ends a step that is stuck:
// the slowest step of a test with the sanitizers on two loaded cores takes a
// few seconds. A test that waits longer on purpose passes its own bound.
inline constexpr int kAwaitMs = 60000;

// Thrown when a bounded wait runs out, after the failure is recorded: it ends
// the test (gtest catches it), and the next test of the binary runs.
class WaitRanOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Records the failure at the waiting line, naming the call it waited for (the
// text of that line when the source is at hand), and throws WaitRanOut.
[[noreturn]] void waitRanOut(int ms, const std::source_location& where);

namespace detail {

template <class A>
struct AwaitedOf {
    using type = QCoro::detail::awaitable_return_type_t<std::remove_cvref_t<A>>;
};
template <class T>
struct AwaitedOf<QCoro::Task<T>> {
    using type = T;
};
template <class A>
using Awaited = typename AwaitedOf<std::remove_cvref_t<A>>::type;

// What the awaited step left. Shared with the coroutine below, so a step that
// ends after its wait gave up writes into memory that is still there.
template <class T>
struct Settled {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    QEventLoop* loop = nullptr;
};

// Takes a Task by value when given a temporary (its frame then owns it), by
// reference when given a named one.
template <class Awaitable, class T>
QCoro::Task<void> settleInto(Awaitable awaitable, std::shared_ptr<Settled<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::forward<Awaitable>(awaitable);
            out->value.emplace(true);
        } else {
            out->value.emplace(co_await std::forward<Awaitable>(awaitable));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    if (out->loop)
        out->loop->quit();
}

} // namespace detail

// Runs the event loop until pred holds or the time is up. The fixtures'
// default limit is generous: it only ends a wait that fails, and a whole test
// run with the sanitizers on two loaded cores can take seconds for a screen.
template <class Pred>
bool waitUntil(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// Runs the event loop until the awaitable ends, at most `ms`; returns its
// value or throws what it threw. Past the bound the test fails at the line
// that waited (see waitRanOut).
template <class Awaitable>
detail::Awaited<Awaitable> waitFor(Awaitable&& awaitable, int ms = kAwaitMs,
                                   std::source_location where = std::source_location::current())
{
    using T = detail::Awaited<Awaitable>;
    auto out = std::make_shared<detail::Settled<T>>();
    QEventLoop loop;
    out->loop = &loop;
    auto settling = detail::settleInto<Awaitable, T>(std::forward<Awaitable>(awaitable), out);
    if (!out->value && !out->error) {
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(ms);
        loop.exec();
    }
    out->loop = nullptr;
    if (out->error)
        std::rethrow_exception(out->error);
    if (!out->value)
        waitRanOut(ms, where);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

} // namespace testsupport
