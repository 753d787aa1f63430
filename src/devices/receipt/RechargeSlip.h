#pragma once

#include "devices/PrintDataDto.h"
#include "devices/receipt/SlipSources.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <vector>

namespace devices {

// What the member recharge screen hands the slip, as ready-made texts that
// print unchanged.
struct RechargeSlipTexts {
    QString memberName;
    QString phone;
    QString rechargeAmount;
    QString giftAmount;
    QString balanceBefore;
    QString balanceAfter;
    QString paidAmount;
    QString paymentWays; // the names of the payment ways used, joined by "、"
    // A slip printed later than its recharge (one found recorded at the
    // start) names who took it and when: the cashier's name and the
    // recharge's own time. Empty: the login user and the time of printing.
    QString cashierName;
    QString rechargeTime; // "yyyy-MM-dd HH:mm:ss"
};

// The member recharge slip: the member, the amounts and the balances before
// and after. It is fixed: no print field switches apply. The recharge screen
// prints it after a recharge when receipt printing is on (SpTool::getPrint).
class RechargeSlip {
public:
    // Prints one slip; callers need not wait. False when nothing was printed
    // (no printer usable, the context went away meanwhile, or a failed send,
    // which the send has reported).
    static QCoro::Task<bool> printRecharge(QObject* context, RechargeSlipTexts texts,
                                           SlipPrinter printer = SlipPrinter::fromTill());

    // The items: top, centre, foot.
    static std::vector<PrintDataDto> buildRechargePrintData(const RechargeSlipTexts& texts,
                                                            const SlipSources& sources);
    static std::vector<PrintDataDto> _buildRechargeTopPrintData(const SlipSources& sources,
                                                               const RechargeSlipTexts& texts = {});
    static std::vector<PrintDataDto> _buildRechargeCenterPrintData(const RechargeSlipTexts& texts);
    static std::vector<PrintDataDto> _buildRechargeFootPrintData();
};

} // namespace devices
