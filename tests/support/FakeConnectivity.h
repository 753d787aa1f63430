#pragma once

#include "backend/Connectivity.h"

namespace testsupport {

// A connectivity switch for tests; installed for the lifetime of the object.
class FakeConnectivity : public backend::Connectivity {
public:
    FakeConnectivity() { backend::setConnectivity(this); }
    ~FakeConnectivity() override { backend::setConnectivity(nullptr); }
    State state() const override { return current; }
    State current = State::Online;
};

} // namespace testsupport
