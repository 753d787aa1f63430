#pragma once

#include "devices/PrintDataDto.h"
#include "devices/receipt/PrintFields.h"

#include <QString>
#include <vector>

namespace devices {

// The sample receipt of the receipt-style editor: fixed sample values laid
// out as print items, showing exactly the fields that are switched on. The
// preview pane draws these items the way the printer prints them.
class ReceiptStylePreviewRules {
public:
    // What the sample takes from the till: the login user's name (the
    // cashier) and server address (the invoice code).
    struct Sources {
        QString cashierName;
        QString requestUrl;
        static Sources fromTill();
    };

    static std::vector<PrintDataDto> previewItems(const QString& billType, const PrintFieldMap& fields,
                                                  const Sources& sources);

    // The sample values the lines show.
    static QString sampleBillNumber();
    static QString sampleStoreAddress();
    static QString buildInvoiceUrl(const QString& requestUrl);
    // "xxxx旗舰店", followed by "·" and the kind's name for every kind but the sale.
    static QString titleOf(const QString& billType);
};

} // namespace devices
