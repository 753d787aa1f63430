#pragma once

#include "channel/BillChannelDetailDto.h"
#include "devices/receipt/PrintFields.h"
#include "devices/receipt/ReceiptLayout.h"

#include <QString>

namespace channel {

// What the channel order slip reads of the till besides the order.
struct ChannelSlipSources {
    devices::ReceiptSources receipt; // store, paper, clock, print fields
    QString cashierName;             // the login user's employee name
    QString cashierCode;             // the login user's user code

    static ChannelSlipSources fromTill();
};

// The items of the slip of a channel order that the store hands out or
// delivers: the title block and goods block of the receipts under the
// "ChannelBill" print fields, then a footer of its own (sums, a double rule,
// the print date, the store address, the pick-up code and the receiver).
// Printing them goes through the print job like any receipt.
class ChannelSlip {
public:
    // The whole slip.
    static devices::PrintItems _buildChannelBillPrintData(const BillChannelDetailDto& order,
                                                          const ChannelSlipSources& sources);
    // The footer under the goods block.
    static devices::PrintItems _buildChannelFooterPrintData(const BillChannelDetailDto& order,
                                                            const devices::PrintFieldMap& fields,
                                                            const ChannelSlipSources& sources);
    // The bill head the title block is printed from.
    static model::AbstractBillDto _buildGoodsBillDto(const BillChannelDetailDto& order,
                                                     const ChannelSlipSources& sources);
    // A double rule across the paper.
    static devices::PrintDataDto getDoubleLine();
};

} // namespace channel
