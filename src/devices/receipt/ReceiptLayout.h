#pragma once

#include "core/Decimal.h"
#include "devices/PrintDataDto.h"
#include "devices/receipt/PrintFields.h"
#include "model/bill/AbstractBillDto.h"
#include "model/goods/GoodsDetailDto.h"
#include "settings/StoreInfo.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace devices {

using PrintItems = std::vector<PrintDataDto>;

// What a goods-bill document reads of the till besides the bill and its
// print fields. fromTill() takes them from the preference store and the back
// end; tests fix them.
struct ReceiptSources {
    std::optional<settings::StoreInfo> store; // name and address; none when no store is saved
    bool paper80mm = false;                   // else 58 mm
    long long printPaperCount = 1;
    QString requestUrl; // the login user's server address
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The print fields of a template kind.
    std::function<PrintFieldMap(const QString& kind)> fieldsOf = [](const QString& k) { return getPrintConfig(k); };
    // The member's stored-value balance the back end keeps for a saved bill;
    // none when the request failed.
    std::function<QCoro::Task<std::optional<core::Decimal>>(QObject* context, QString vchcode)> storedValueOf;

    static ReceiptSources fromTill();
};

// The items of the goods-bill documents: sale, return and exchange receipts,
// the pre-settlement slip and the transfer slips. Title, goods block and
// footer are built from the bill and the print fields of its kind; a field is
// printed only when switched on.
class ReceiptLayout {
public:
    // The whole document. A bill kind outside sale, return, exchange and
    // transfer gives no items. The footer is left out when the context went
    // away while the title and goods were built. The bill must outlive the
    // returned task.
    static QCoro::Task<PrintItems> _buildBillPrintData(QObject* context, const model::AbstractBillDto& bill,
                                                       bool preview, const ReceiptSources& sources);

    // The template kind whose print fields a bill kind prints with; empty
    // for a kind no document is composed for. An exchange prints with the
    // sale's fields.
    static QString templateKind(const QString& vchtype);

    // ---- title block
    static PrintItems _buildTitlePrintData(const model::AbstractBillDto& bill, const PrintFieldMap& fields,
                                           bool preview, const ReceiptSources& sources);
    // The store-name suffix of a bill kind ("-退货单", ...).
    static QString titleSuffix(const QString& vchtype, bool preview);

    // ---- goods blocks
    static PrintItems getGoodsDetail(const std::vector<model::GoodsDetailDto>& lines, const PrintFieldMap& fields);
    static PrintItems getTenderGoodsDetail(const std::vector<model::GoodsDetailDto>& lines,
                                           const PrintFieldMap& fields);
    static PrintDataDto buildDetailContent(const model::GoodsDetailDto& line, const PrintFieldMap& fields);
    static std::vector<PrintDataDto> buildDetailRowData(const PrintFieldMap& fields, const QString& code,
                                                        const QString& price, const QString& qty,
                                                        const QString& retailPrice, const QString& total);
    static QString buildPrintBatchNo(const model::GoodsDetailDto& line, const PrintFieldMap& fields);
    static PrintDataDto calSumInfoWidget(const PrintFieldMap& fields, const core::Decimal& qtySum,
                                         const core::Decimal& totalSum);

    // ---- footer values
    // Quantities of plain lines and combos, as a floating-point sum ("3.0").
    static QString getSumQty(const std::vector<model::GoodsDetailDto>& lines);
    static QString getSumTotal(const std::vector<model::GoodsDetailDto>& lines);
    static QString getPreferentialTotal(const std::vector<model::GoodsDetailDto>& lines);
    static QString getPayment(const model::AbstractBillDto& bill);
    // The balance the job put on the bill when above 0, else the back end's
    // for a saved bill, else 0; none when the back end's request failed.
    static QCoro::Task<std::optional<core::Decimal>> _getStoreTotal(QObject* context,
                                                                    const model::AbstractBillDto& bill,
                                                                    const ReceiptSources& sources);

    // ---- footer block
    static QCoro::Task<PrintItems> _buildFooterPrintData(QObject* context, const model::AbstractBillDto& bill,
                                                         const std::vector<model::GoodsDetailDto>& lines,
                                                         const PrintFieldMap& fields, const ReceiptSources& sources);
    // The invoice page of a bill, its query values percent-encoded.
    static QString buildInvoiceUrl(const model::AbstractBillDto& bill, const QString& requestUrl);
};

} // namespace devices
