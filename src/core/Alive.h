#pragma once

#include <QObject>
#include <QPointer>

namespace core {

// Whether the object that started a step (a screen, usually) still exists.
// A coroutine goes on after its object was deleted, so a step that touches
// its object after a co_await looks first:
//
//     const core::Alive alive(this);
//     const auto stores = co_await loadStores();
//     if (!alive)
//         co_return;
//
// Made from no object it has nothing to lose and always answers yes: a call
// without a calling screen shows its messages all the same.
class Alive {
public:
    explicit Alive(const QObject* object)
        : object_(object)
        , watching_(object != nullptr)
    {
    }

    explicit operator bool() const { return !watching_ || !object_.isNull(); }

private:
    QPointer<const QObject> object_;
    bool watching_;
};

} // namespace core
