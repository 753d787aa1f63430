#pragma once

namespace backend {

// What the platform last said about the network. Only a known "none" changes
// how a failed request is reported (as "no network connection"); requests are
// sent whatever it says.
class Connectivity {
public:
    enum class State { Unknown, Online, None };
    virtual ~Connectivity() = default;
    virtual State state() const = 0;
};

// Qt's network information, where the platform has a backend for it; Unknown
// where it has none.
class SystemConnectivity : public Connectivity {
public:
    SystemConnectivity();
    State state() const override;

private:
    bool available_ = false;
};

// The connectivity the HTTP client asks. Defaults to SystemConnectivity;
// tests install a double. Not owned; null restores the default.
void setConnectivity(Connectivity* connectivity);
Connectivity& connectivity();

} // namespace backend
