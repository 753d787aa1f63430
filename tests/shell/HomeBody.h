#pragma once

#include "shell/home/HomeFrame.h"

// For the lifetime of the object, the home frames made show `factory` as the
// normal sale body (none: the placeholder). The real sale screen asks the back
// end as soon as it shows, which a test without one must not have happen.
class ScopedSaleBody {
public:
    explicit ScopedSaleBody(shell::HomeFrame::BodyFactory factory = {})
        : previous_(shell::HomeFrame::bodyFactory(shell::HomeFrame::kNormalKind))
    {
        shell::HomeFrame::setBodyFactory(shell::HomeFrame::kNormalKind, std::move(factory));
    }
    ~ScopedSaleBody() { shell::HomeFrame::setBodyFactory(shell::HomeFrame::kNormalKind, previous_); }
    ScopedSaleBody(const ScopedSaleBody&) = delete;
    ScopedSaleBody& operator=(const ScopedSaleBody&) = delete;

private:
    shell::HomeFrame::BodyFactory previous_;
};
