#pragma once

#include <memory>

namespace backend {

// Whether the machine has a network at all. The request entry asks before
// every call and refuses at once when the answer is no.
class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual bool isOnline() const = 0;
};

// Asks the platform's network information (Qt's QNetworkInformation) where a
// backend for it is available; where none is, reports online and lets the
// request itself fail.
class SystemConnectivity : public Connectivity {
public:
    SystemConnectivity();
    bool isOnline() const override;

private:
    bool available_ = false;
};

// The connectivity the request entry uses. Defaults to SystemConnectivity;
// tests install a double. Not owned; null restores the default.
void setConnectivity(Connectivity* connectivity);
Connectivity& connectivity();

} // namespace backend
