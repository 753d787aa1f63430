#pragma once

#include <QString>

namespace model {

// Speaks the confirmation of a scan payment. The speech service lives with
// the devices; it installs itself here at start-up. Without one nothing is
// spoken. Whether to speak at all is the till setting openTTS, which the bill
// calls check before they ask.
class PaymentVoice {
public:
    virtual ~PaymentVoice() = default;
    // Not awaited by the caller.
    virtual void speak(const QString& text) = 0;
};

// Not owned; may be null.
void setPaymentVoice(PaymentVoice* voice);
PaymentVoice* paymentVoice();

} // namespace model
