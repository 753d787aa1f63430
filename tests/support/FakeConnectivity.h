#pragma once

#include "backend/Connectivity.h"

namespace testsupport {

// A connectivity switch for tests; installed for the lifetime of the object.
// `set` changes the state and reports the change as the platform would.
class FakeConnectivity : public backend::Connectivity {
public:
    FakeConnectivity() { backend::setConnectivity(this); }
    ~FakeConnectivity() override { backend::setConnectivity(nullptr); }
    State state() const override { return current; }
    void set(State state, const QString& name)
    {
        current = state;
        emit changed(state, name);
    }
    State current = State::Online;
};

} // namespace testsupport
