/*
 * Reads and writes the records nested in a channel order by means of one field table per record.
 * Each table pairs a JSON key with a pointer to the member that holds its value, and fromJson and
 * toJson of a class pass the same table to the shared reader and writer, so both directions keep
 * to one list of keys. A table is built on its first use and then shared, unchanged, by later
 * calls. No other state is kept, so the calls may come in any order.
 */
#include "channel/ChannelNested.h"

#include "core/Fields.h"

namespace channel {

using core::Json;
namespace f = core::fields;

namespace {

// The member pointers are checked by the compiler, the key strings are not: a misspelt key would
// leave its member absent on reading and put a wrong key in the output. A member without a row
// here is neither filled nor written, so a new member needs its row as well as its declaration.
const auto& extendFields()
{
    using R = Extend;
    // The order of the rows is the order of the keys in the output. The static is initialised
    // once, on the first call, and C++ makes that safe even when several threads arrive together.
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("platformRequired", &R::platformRequired),
        f::field("settlementMethod", &R::settlementMethod),
        f::field("payNo", &R::payNo),
        f::field("buyerFreightType", &R::buyerFreightType),
        f::field("buyerFreightName", &R::buyerFreightName),
        f::field("exportCount", &R::exportCount),
        f::field("tradeFinishTime", &R::tradeFinishTime),
        f::field("deliverTemplateId", &R::deliverTemplateId),
        f::field("buyerPayableTotal", &R::buyerPayableTotal),
        f::field("platformStoreCode", &R::platformStoreCode),
        f::field("platformStoreId", &R::platformStoreId),
        f::field("insured", &R::insured),
        f::field("payMethod", &R::payMethod),
        f::field("sortField", &R::sortField),
        f::field("collectCustomer", &R::collectCustomer),
        f::field("installationServiceProvider", &R::installationServiceProvider),
        f::field("collectTime", &R::collectTime),
        f::field("salesman", &R::salesman),
        f::field("physicalGoodsQty", &R::physicalGoodsQty),
        f::field("physicalGoodsKindCount", &R::physicalGoodsKindCount));
    // Returning a reference is valid only because the table is static; with an automatic variable
    // it would dangle. The return type is deduced from the rows, which is why these functions have
    // to be defined above the methods that call them.
    return table;
}

// The alias R names a different class in each function, so rows that look alike, such as vchcode,
// bind to that class's own member. When copying a table, change the alias first. The kinds differ
// too: profileId must be text in Extend, while here it may hold any value, so a numeric 7 fails
// there and is kept here.
const auto& detailStateFields()
{
    using R = DetailState;
    // plateformMark and platformMark are two separate keys with two separate members. Merging them
    // or correcting the spelling of the first would lose one of the values.
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("plateformMark", &R::plateformMark),
        f::field("tradeState", &R::tradeState),
        f::field("refundState", &R::refundState),
        f::field("processState", &R::processState),
        f::field("lockType", &R::lockType),
        f::field("lockMemo", &R::lockMemo),
        f::field("freightSyncState", &R::freightSyncState),
        f::field("presetMark", &R::presetMark),
        f::field("usersetMark", &R::usersetMark),
        f::field("platformMark", &R::platformMark),
        f::field("strategyMark", &R::strategyMark));
    return table;
}

// Only vchcode, checkGoodsState and packingState must be text and only packageCount must be a
// number. The other six members take a value of any kind, so weighGoodsState may arrive as a
// number or as text, but checkGoodsState may not.
const auto& wmsBillDeliverFields()
{
    using R = WmsBillDeliver;
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("checkGoodsState", &R::checkGoodsState),
        f::field("checkGoodsTime", &R::checkGoodsTime),
        f::field("packingState", &R::packingState),
        f::field("packingTime", &R::packingTime),
        f::field("weighGoodsState", &R::weighGoodsState),
        f::field("packageCount", &R::packageCount));
    return table;
}

// The three print steps each have a state, a flag and a check key here, and their kinds are not
// uniform: freightPrintState must be text, while assignPrintState and deliverPrintState hold any
// value. The flags assignPrint, deliverPrint and freightPrint accept true or false, so a 1 in one
// of them makes the read throw.
const auto& printBatchFields()
{
    using R = PrintBatch;
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("printBatchId", &R::printBatchId),
        f::field("billCount", &R::billCount),
        f::field("createEtypeId", &R::createEtypeId),
        f::field("printBatchno", &R::printBatchno),
        f::field("configName", &R::configName),
        f::field("deleted", &R::deleted),
        f::field("assignState", &R::assignState),
        f::field("batchConfigId", &R::batchConfigId),
        f::field("assignPrintState", &R::assignPrintState),
        f::field("assignPrint", &R::assignPrint),
        f::field("deliverPrintState", &R::deliverPrintState),
        f::field("deliverPrint", &R::deliverPrint),
        f::field("freightPrintState", &R::freightPrintState),
        f::field("freightPrint", &R::freightPrint),
        f::field("createTime", &R::createTime),
        f::field("ktypeId", &R::ktypeId),
        f::field("freightBtypeId", &R::freightBtypeId),
        f::field("normalBill", &R::normalBill),
        f::field("assignType", &R::assignType),
        f::field("freightPrintStateCheck", &R::freightPrintStateCheck),
        f::field("deliverPrintStateCheck", &R::deliverPrintStateCheck),
        f::field("assignPrintStateCheck", &R::assignPrintStateCheck),
        f::field("coordination", &R::coordination),
        f::field("batchCoordinationNum", &R::batchCoordinationNum),
        f::field("finishCoordinationNum", &R::finishCoordinationNum),
        f::field("assignTime", &R::assignTime),
        f::field("coordinationBatch", &R::coordinationBatch),
        f::field("warehouseUsed", &R::warehouseUsed),
        f::field("batchType", &R::batchType),
        f::field("picksecondEtypeId", &R::picksecondEtypeId),
        f::field("picksecondTime", &R::picksecondTime),
        f::field("batchProcess", &R::batchProcess),
        f::field("showBatchProcess", &R::showBatchProcess),
        f::field("nextBatchProcess", &R::nextBatchProcess));
    return table;
}

// Shares key names with PrintBatch but not their kinds. Here assignPrintState and
// deliverPrintState must be numbers and freightPrintState holds any value. A freightPrintState of
// 1 is thus kept by this record but rejected by PrintBatch, so rows and types can't be carried
// over from one to the other unchecked.
const auto& billDeliverPrintFields()
{
    using R = BillDeliverPrint;
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("printBatchId", &R::printBatchId),
        f::field("assignPrintState", &R::assignPrintState),
        f::field("assignPrintEtypeId", &R::assignPrintEtypeId),
        f::field("assignPrintTime", &R::assignPrintTime),
        f::field("assignPrintCount", &R::assignPrintCount),
        f::field("deliverPrintState", &R::deliverPrintState),
        f::field("deliverPrintEtypeId", &R::deliverPrintEtypeId),
        f::field("deliverPrintTime", &R::deliverPrintTime),
        f::field("deliverPrintCount", &R::deliverPrintCount),
        f::field("freightPrintState", &R::freightPrintState),
        f::field("freightPrintEtypeId", &R::freightPrintEtypeId),
        f::field("freightPrintTime", &R::freightPrintTime),
        f::field("freightPrintCount", &R::freightPrintCount));
    return table;
}

// Keys that look like pairs may differ in kind: inputWeight must be a number and inputWeightShow
// text, so 1.5 is accepted for the first and "1.5" for the second, but not the other way round.
// inputFreightFee takes either.
const auto& freightInfoFields()
{
    using R = FreightInfo;
    // The capitals vary between related keys, as in freightBtypeId and freightBTypeName, or
    // freightBillno and freightBillNoShow. Each string has to stay exactly as it is, since it is
    // the key that gets read and written.
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("grossFreightFee", &R::grossFreightFee),
        f::field("buyerFreightFee", &R::buyerFreightFee),
        f::field("freightInfoId", &R::freightInfoId),
        f::field("freightBtypeId", &R::freightBtypeId),
        f::field("freightBillno", &R::freightBillno),
        f::field("freightBillNoShow", &R::freightBillNoShow),
        f::field("weighGoodsStateEnum", &R::weighGoodsStateEnum),
        f::field("weighGoodsStateEnumDesc", &R::weighGoodsStateEnumDesc),
        f::field("freightTemplateId", &R::freightTemplateId),
        f::field("freightPrintTime", &R::freightPrintTime),
        f::field("freightPrintEtypeId", &R::freightPrintEtypeId),
        f::field("freightPrintState", &R::freightPrintState),
        f::field("insureTotal", &R::insureTotal),
        f::field("inputWeight", &R::inputWeight),
        f::field("inputWeightShow", &R::inputWeightShow),
        f::field("inputFreightFee", &R::inputFreightFee),
        f::field("weightEtypeId", &R::weightEtypeId),
        f::field("weightTime", &R::weightTime),
        f::field("weightState", &R::weightState),
        f::field("deliverEtypeId", &R::deliverEtypeId),
        f::field("deliverEtypeName", &R::deliverEtypeName),
        f::field("deliverTime", &R::deliverTime),
        f::field("importWeight", &R::importWeight),
        f::field("importFreightFee", &R::importFreightFee),
        f::field("packageType", &R::packageType),
        f::field("virtualPackage", &R::virtualPackage),
        f::field("parentId", &R::parentId),
        f::field("needBalance", &R::needBalance),
        f::field("freightBalanceTime", &R::freightBalanceTime),
        f::field("freightBalanceState", &R::freightBalanceState),
        f::field("fullName", &R::fullName),
        f::field("templateName", &R::templateName),
        f::field("templateFeatures", &R::templateFeatures),
        f::field("userCode", &R::userCode),
        f::field("packEtypeId", &R::packEtypeId),
        f::field("ptypeWeight", &R::ptypeWeight),
        f::field("ptypeFreightFee", &R::ptypeFreightFee),
        f::field("ptypeVolume", &R::ptypeVolume),
        f::field("freightFeeVchcode", &R::freightFeeVchcode),
        f::field("freightRelationShow", &R::freightRelationShow),
        f::field("original", &R::original),
        f::field("freightBTypeName", &R::freightBTypeName),
        f::field("editSyncedFreightNo", &R::editSyncedFreightNo),
        f::field("packageCount", &R::packageCount),
        f::field("uniqueId", &R::uniqueId));
    return table;
}

// printSequenceIndex must be a number, while printSequenceCode and vchcode must be text.
// printBatchId holds any value here, although PrintBatch accepts only text for the same key.
const auto& deliverPrintBatchDetailFields()
{
    using R = DeliverPrintBatchDetail;
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("printBatchId", &R::printBatchId),
        f::field("printSequenceIndex", &R::printSequenceIndex),
        f::field("printSequenceCode", &R::printSequenceCode),
        f::field("deleted", &R::deleted),
        f::field("id", &R::id));
    return table;
}

// Nearly all members are text, but profileId, customerPayAccount, hashKey, otypeId, ini, orgId and
// tradeId hold any value. The short keys are therefore not all alike: a number under ini is kept,
// a number under ici makes the read throw.
const auto& buyerFields()
{
    using R = Buyer;
    static const auto table = f::table(
        f::field("buyerId", &R::buyerId),
        f::field("profileId", &R::profileId),
        f::field("customerIdCard", &R::customerIdCard),
        f::field("customerIdCardName", &R::customerIdCardName),
        f::field("customerReceiver", &R::customerReceiver),
        f::field("customerReceiverPhone", &R::customerReceiverPhone),
        f::field("customerReceiverMobile", &R::customerReceiverMobile),
        f::field("customerReceiverProvince", &R::customerReceiverProvince),
        f::field("customerReceiverCity", &R::customerReceiverCity),
        f::field("customerReceiverDistrict", &R::customerReceiverDistrict),
        f::field("customerReceiverTown", &R::customerReceiverTown),
        f::field("customerReceiverAddress", &R::customerReceiverAddress),
        f::field("customerReceiverCountry", &R::customerReceiverCountry),
        f::field("customerEmail", &R::customerEmail),
        f::field("customerReceiverFullAddress", &R::customerReceiverFullAddress),
        f::field("customerReceiverZipCode", &R::customerReceiverZipCode),
        f::field("customerPayAccount", &R::customerPayAccount),
        f::field("customerShopAccount", &R::customerShopAccount),
        f::field("hashKey", &R::hashKey),
        f::field("eshopType", &R::eshopType),
        f::field("otypeId", &R::otypeId),
        f::field("di", &R::di),
        f::field("ai", &R::ai),
        f::field("mi", &R::mi),
        f::field("pi", &R::pi),
        f::field("ri", &R::ri),
        f::field("pai", &R::pai),
        f::field("ici", &R::ici),
        f::field("ini", &R::ini),
        f::field("addri", &R::addri),
        f::field("orgId", &R::orgId),
        f::field("tradeId", &R::tradeId),
        f::field("encryptInfoId", &R::encryptInfoId));
    return table;
}

// Some keys are shared with Buyer but with the kinds reversed: here hashKey must be text while pi
// and mi hold any value; in Buyer hashKey holds any value while pi and mi must be text. Code that
// handles both records can't treat these members as the same type.
const auto& senderFields()
{
    using R = Sender;
    static const auto table = f::table(
        f::field("id", &R::id),
        f::field("profileId", &R::profileId),
        f::field("senderName", &R::senderName),
        f::field("senderMobile", &R::senderMobile),
        f::field("senderPhone", &R::senderPhone),
        f::field("senderCountry", &R::senderCountry),
        f::field("senderProvince", &R::senderProvince),
        f::field("senderCity", &R::senderCity),
        f::field("senderDistrict", &R::senderDistrict),
        f::field("senderTown", &R::senderTown),
        f::field("senderAddress", &R::senderAddress),
        f::field("senderFullAddress", &R::senderFullAddress),
        f::field("senderZipCode", &R::senderZipCode),
        f::field("hashKey", &R::hashKey),
        f::field("updateTime", &R::updateTime),
        f::field("pi", &R::pi),
        f::field("mi", &R::mi),
        f::field("createTime", &R::createTime));
    return table;
}

// needInvoice is a flag and isShow a number, despite its name. So true is right for needInvoice
// and 1 for isShow; swapping the two forms makes the read throw. The remaining members are text,
// ids included.
const auto& invoiceFields()
{
    using R = Invoice;
    static const auto table = f::table(
        f::field("id", &R::id),
        f::field("vchcode", &R::vchcode),
        f::field("invoiceType", &R::invoiceType),
        f::field("profileId", &R::profileId),
        f::field("invoiceTitle", &R::invoiceTitle),
        f::field("invoiceTax", &R::invoiceTax),
        f::field("invoiceUserType", &R::invoiceUserType),
        f::field("needInvoice", &R::needInvoice),
        f::field("isShow", &R::isShow),
        f::field("invoiceState", &R::invoiceState),
        f::field("address", &R::address),
        f::field("bank", &R::bank),
        f::field("bankAccount", &R::bankAccount),
        f::field("memo", &R::memo),
        f::field("phone", &R::phone),
        f::field("invoiceMemo", &R::invoiceMemo));
    return table;
}

// cnService and systemTiming must be numbers. planSendTime holds any value, whereas
// planSendTimeShow beside it must be text, so a numeric time is accepted only by the first.
const auto& deliverTimingFields()
{
    using R = DeliverTiming;
    static const auto table = f::table(
        f::field("vchcode", &R::vchcode),
        f::field("profileId", &R::profileId),
        f::field("warehouseTaskId", &R::warehouseTaskId),
        f::field("wholesaleBill", &R::wholesaleBill),
        f::field("id", &R::id),
        f::field("cnService", &R::cnService),
        f::field("planSendTime", &R::planSendTime),
        f::field("planSendTimeShow", &R::planSendTimeShow),
        f::field("sendTime", &R::sendTime),
        f::field("systemTiming", &R::systemTiming),
        f::field("timingType", &R::timingType),
        f::field("createTime", &R::createTime),
        f::field("updateTime", &R::updateTime));
    return table;
}

// Most keys here are in lower case, so profileid is not the profileId of the other records, and
// stoped is spelt with one p. The typeid row is the only one in these tables whose key differs
// from its member's name. Only id, stockType and scategory can fail on the kind of their value;
// the other 27 members take anything.
const auto& stockFields()
{
    using R = Stock;
    static const auto table = f::table(
        f::field("id", &R::id),
        f::field("profileid", &R::profileid),
        f::field("typeid", &R::typeid_),
        f::field("partypeid", &R::partypeid),
        f::field("usercode", &R::usercode),
        f::field("fullname", &R::fullname),
        f::field("shortname", &R::shortname),
        f::field("namepy", &R::namepy),
        f::field("stockType", &R::stockType),
        f::field("classed", &R::classed),
        f::field("scategory", &R::scategory),
        f::field("stoped", &R::stoped),
        f::field("deleted", &R::deleted),
        f::field("rowindex", &R::rowindex),
        f::field("memo", &R::memo),
        f::field("province", &R::province),
        f::field("city", &R::city),
        f::field("section", &R::section),
        f::field("address", &R::address),
        f::field("provinceid", &R::provinceid),
        f::field("cityid", &R::cityid),
        f::field("sectionid", &R::sectionid),
        f::field("zip", &R::zip),
        f::field("contactor", &R::contactor),
        f::field("phone", &R::phone),
        f::field("sysrow", &R::sysrow),
        f::field("customsType", &R::customsType),
        f::field("bondedType", &R::bondedType),
        f::field("createTime", &R::createTime),
        f::field("updateTime", &R::updateTime));
    return table;
}


} // namespace

// Builds a new record and leaves the map as it is. An empty object gives a record with every
// member absent. A key without a row in the table has no member to land in, so toJson can't give
// it back.
Extend Extend::fromJson(const Json& map)
{
    // The type argument and the table must belong to the same class, because the table's pointers
    // apply only to that class. The last argument repeats the key the record is nested under; the
    // compiler can't check that text.
    return f::readNew<Extend>(extendFields(), map, "extend");
}
// Reading and writing back is not an exact copy: a key that was missing on input comes out as
// null. An empty object read by fromJson is written with all 24 keys, each null.
Json Extend::toJson() const { return f::write(extendFields(), *this); }

DetailState DetailState::fromJson(const Json& map)
{
    // The name passed here is "state", the key of the record in the order, and not a form of the
    // class name as in the other readers.
    return f::readNew<DetailState>(detailStateFields(), map, "state");
}
Json DetailState::toJson() const { return f::write(detailStateFields(), *this); }

WmsBillDeliver WmsBillDeliver::fromJson(const Json& map)
{
    return f::readNew<WmsBillDeliver>(wmsBillDeliverFields(), map, "wmsBillDeliver");
}
Json WmsBillDeliver::toJson() const { return f::write(wmsBillDeliverFields(), *this); }

PrintBatch PrintBatch::fromJson(const Json& map)
{
    return f::readNew<PrintBatch>(printBatchFields(), map, "printBatch");
}
Json PrintBatch::toJson() const { return f::write(printBatchFields(), *this); }

BillDeliverPrint BillDeliverPrint::fromJson(const Json& map)
{
    return f::readNew<BillDeliverPrint>(billDeliverPrintFields(), map, "billDeliverPrint");
}
Json BillDeliverPrint::toJson() const { return f::write(billDeliverPrintFields(), *this); }

FreightInfo FreightInfo::fromJson(const Json& map)
{
    // With 49 rows this is the largest table, and a single value of the wrong kind, say a numeric
    // freightBillno, makes the whole read throw instead of leaving just that member absent.
    return f::readNew<FreightInfo>(freightInfoFields(), map, "freightInfo");
}
Json FreightInfo::toJson() const { return f::write(freightInfoFields(), *this); }

DeliverPrintBatchDetail DeliverPrintBatchDetail::fromJson(const Json& map)
{
    return f::readNew<DeliverPrintBatchDetail>(deliverPrintBatchDetailFields(), map, "deliverPrintBatchDetail");
}
Json DeliverPrintBatchDetail::toJson() const { return f::write(deliverPrintBatchDetailFields(), *this); }

Buyer Buyer::fromJson(const Json& map)
{
    return f::readNew<Buyer>(buyerFields(), map, "buyer");
}
Json Buyer::toJson() const { return f::write(buyerFields(), *this); }

Sender Sender::fromJson(const Json& map)
{
    return f::readNew<Sender>(senderFields(), map, "sender");
}
Json Sender::toJson() const { return f::write(senderFields(), *this); }

Invoice Invoice::fromJson(const Json& map)
{
    return f::readNew<Invoice>(invoiceFields(), map, "invoice");
}
Json Invoice::toJson() const { return f::write(invoiceFields(), *this); }

DeliverTiming DeliverTiming::fromJson(const Json& map)
{
    return f::readNew<DeliverTiming>(deliverTimingFields(), map, "deliverTiming");
}
Json DeliverTiming::toJson() const { return f::write(deliverTimingFields(), *this); }

Stock Stock::fromJson(const Json& map)
{
    return f::readNew<Stock>(stockFields(), map, "stock");
}
// Writes the member typeid_ under the key "typeid", since the name comes from the table and not
// from the member. The output can therefore be read again by fromJson.
Json Stock::toJson() const { return f::write(stockFields(), *this); }

} // namespace channel
