/*
 * Holds the field lists of the receipt templates and works out which fields of a bill kind print.
 * getPrintConfig reads the stored switches, mergePrintFields fills gaps from the kind's list, and
 * the result is wrapped in a PrintFieldMap, which the layout asks key by key and cuts down for a
 * preview. The lists are constant arrays of string literals, so the spans handed out stay valid
 * for the whole run.
 */
#include "devices/receipt/PrintFields.h"

#include "settings/SpTool.h"

#include <algorithm>
#include <array>

namespace devices {

namespace {

using FieldKeys = std::span<const std::string_view>;

// A list also limits what the merge can fill in. With nothing stored, a sale starts with shopName,
// bill_date and print_count on, because these are the keys it shares with the two lists of
// defaults below.
constexpr std::string_view kSaleBillFields[] = {
    "shopName",    "cashierName",   "cashierNo",    "billNumber",   "bill_date",         "RETAIL_PRICE",
    "pTypeCode",   "pTypUserCode",  "pTypeSkuCode", "bill_number_qrcode", "guide",       "memo",
    "sumTotal",    "sumQty",        "wotal",        "pettyCash",    "payment",           "vipName",
    "vipPhone",    "store_total",   "sale_score",   "score_total",  "ptypeBatchNo",      "ptypeProductDay",
    "printDate",   "print_count",   "address",      "InvoiceCode"};

// A return lists backQty and backTotal in place of sumQty and sumTotal, and has no balance, points
// or invoice code; those print on it only if the stored map switches them on.
constexpr std::string_view kSaleBackBillFields[] = {
    "shopName",  "cashierName", "cashierNo",    "billNumber",   "bill_date", "RETAIL_PRICE", "pTypeCode",
    "pTypUserCode", "pTypeSkuCode", "bill_number_qrcode", "guide", "memo", "backQty",     "backTotal",
    "summary",   "comment",     "wotal",        "pettyCash",    "payment",   "vipName",      "vipPhone",
    "ptypeBatchNo", "ptypeProductDay", "printDate", "print_count", "address"};

// With nothing stored, nine of these are on: the three fixed ones, both warehouses, etypeName, and
// the TENDER_ keys for bill date, print date and quantity sum.
constexpr std::string_view kTransferFields[] = {
    "shopName", "billNumber", "bill_number_qrcode", "kfullname", "kfullname2", "etypeName",
    "createEtypeName", "TENDER_BILL_DATE", "usercode", "BARCODE", "pfullname", "TENDER_PRINT_DATE",
    "TENDER_SUM_QTY", "SIGN_OUT", "SIGN_IN", "QTY", "TENDER_PRINT_COUNT"};

constexpr std::string_view kChannelBillFields[] = {
    "shopName", "cashierName", "cashierNo", "orderNumber", "PAY_DATE", "BUYER_MESSAGE", "sumQty",
    "sumTotal", "printDate", "address", "PICKUP_CODE", "RECIVER_NAME", "RECIVER_MOBILE", "RECIVER_ADDRESS"};

// The merge treats these like the on-by-default keys: it sets them only where the stored map has
// no entry.
constexpr std::string_view kFixedFields[] = {"shopName", "pfullname", "QTY"};

constexpr std::string_view kOnByDefaultFields[] = {"print_count", "kfullname", "kfullname2", "etypeName",
                                                   "bill_date", "TENDER_SUM_QTY", "TENDER_BILL_DATE",
                                                   "TENDER_PRINT_DATE"};

// Neither payment, member, bill number nor copy number is in here, so a slip printed before
// settlement shows none of them, whatever is stored.
constexpr std::string_view kPreviewFields[] = {"shopName",     "RETAIL_PRICE", "sumTotal",     "sumQty",
                                               "wotal",        "pTypUserCode", "pTypeCode",    "pTypeSkuCode",
                                               "ptypeBatchNo", "ptypeProductDay", "printDate", "address"};

// The receipt takes only its RETAIL_PRICE heading from this table and writes its other labels out
// in ReceiptLayout, so a new text here mostly changes what the editor shows. Labels may repeat, as
// for bill_date and TENDER_BILL_DATE; the key is what tells entries apart.
constexpr PrintFieldLabel kLabels[] = {
    {"shopName", "店铺名称"},
    {"cashierName", "收银员姓名"},
    {"cashierNo", "收银员工号"},
    {"billNumber", "单据编号"},
    {"bill_date", "单据日期"},
    {"bill_number_qrcode", "    打印为二维码"},
    {"guide", "业务员"},
    {"memo", "备注"},
    {"sumQty", "合计数量"},
    {"sumTotal", "合计金额"},
    {"backQty", "退货数量"},
    {"backTotal", "退货金额"},
    {"summary", "摘要"},
    {"comment", "附加说明"},
    {"wotal", "优惠金额"},
    {"pettyCash", "找零金额"},
    {"payment", "支付方式"},
    {"store_total", "储值余额"},
    {"printDate", "打印日期"},
    {"print_count", "打印张数"},
    {"address", "地址"},
    {"usercode", "商品编号"},
    {"BARCODE", "条码"},
    {"pfullname", "名称"},
    {"etypeName", "经手人"},
    {"createEtypeName", "制单人"},
    {"kfullname", "调出仓库"},
    {"kfullname2", "调入仓库"},
    {"SIGN_OUT", "调出店签名"},
    {"SIGN_IN", "调入店签名"},
    {"TENDER_SUM_QTY", "合计"},
    {"TENDER_BILL_DATE", "单据日期"},
    {"TENDER_PRINT_DATE", "打印日期"},
    {"TENDER_PRINT_COUNT", "打印次数"},
    {"QTY", "数量"},
    {"RETAIL_PRICE", "零售价"},
    {"sale_score", "本次积分"},
    {"score_total", "积分余额"},
    {"orderNumber", "订单编号"},
    {"PAY_DATE", "付款时间"},
    {"BUYER_MESSAGE", "买家备注"},
    {"PICKUP_CODE", "提货码"},
    {"RECIVER_NAME", "收货人姓名"},
    {"RECIVER_MOBILE", "收货人手机"},
    {"RECIVER_ADDRESS", "收货人地址"},
    {"ptypeBatchNo", "商品批次号"},
    {"ptypeProductDay", "商品保质期"},
    {"InvoiceCode", "开票二维码"},
    {"pTypeCode", "商品编码"},
    {"pTypUserCode", "商品编号"},
    {"pTypeSkuCode", "SKU条码"},
    {"vipName", "会员姓名"},
    {"vipPhone", "会员手机号"},
    {"freightee", "物流费用"},
    {"BUYER_FREIGHT", "买家运费"},
    {"ptypeSn", "商品序列号"},
};

bool fieldListed(FieldKeys keys, std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

PrintFieldMap::PrintFieldMap(core::Json map)
    : map_(map.is_object() ? std::move(map) : core::Json::object())
{
}

bool PrintFieldMap::on(std::string_view key) const
{
    // The type is tested before the read, so a stored 1 or "true" counts as off instead of
    // failing.
    const core::Json* v = core::find(map_, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool PrintFieldMap::anyOn(std::initializer_list<std::string_view> keys) const
{
    return std::any_of(keys.begin(), keys.end(), [this](std::string_view k) { return on(k); });
}

void PrintFieldMap::keepOnly(std::span<const std::string_view> keys)
{
    // Only removes entries: a listed key that is missing stays missing, and a listed false stays
    // false.
    core::Json kept = core::Json::object();
    for (auto it = map_.begin(); it != map_.end(); ++it)
        if (fieldListed(keys, it.key()))
            kept[it.key()] = it.value();
    map_ = std::move(kept);
}

std::span<const std::string_view> defaultPrintFields(std::string_view billKind)
{
    // The comparison is exact. An exchange bill gets its fields because
    // ReceiptLayout::templateKind has turned its kind into SaleBill before asking.
    if (billKind == printkind::saleBill)
        return kSaleBillFields;
    if (billKind == printkind::saleBackBill)
        return kSaleBackBillFields;
    if (billKind == printkind::goodsTrans || billKind == printkind::transferOrder)
        return kTransferFields;
    if (billKind == printkind::channelBill)
        return kChannelBillFields;
    return {};
}

std::span<const std::string_view> fixedPrintFields() { return kFixedFields; }
std::span<const std::string_view> onByDefaultPrintFields() { return kOnByDefaultFields; }
std::span<const std::string_view> previewPrintFields() { return kPreviewFields; }
std::span<const PrintFieldLabel> printFieldLabels() { return kLabels; }

QString printFieldLabel(std::string_view key)
{
    for (const PrintFieldLabel& l : kLabels)
        if (l.key == key)
            return QString::fromUtf8(l.label);
    return {};
}

PrintFieldMap mergePrintFields(std::string_view billKind, core::Json stored)
{
    if (!stored.is_object())
        stored = core::Json::object();
    for (std::string_view key : defaultPrintFields(billKind)) {
        const std::string k(key);
        // Presence decides, not the value. A sale stored as bill_date false keeps it off, while
        // shopName and print_count are added as true; a stored null also counts as present and
        // stays off.
        if (!stored.contains(k) && (fieldListed(kFixedFields, key) || fieldListed(kOnByDefaultFields, key)))
            stored[k] = true;
    }
    return PrintFieldMap(std::move(stored));
}

PrintFieldMap getPrintConfig(const QString& billKind)
{
    // The merge takes a view of this text, so it needs a named string that lives until the call
    // returns.
    const std::string kind = billKind.toStdString();
    return mergePrintFields(kind, settings::SpTool::getPrintField(billKind));
}

} // namespace devices
