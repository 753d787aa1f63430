/*
 * Turns the back end's permission replies into records and back, with one field table per class. A
 * table row ties a JSON key to a member and settles what an absent key gives and whether the key
 * is written back, so the read and write methods hold no logic per right. The single flags are
 * read leniently, a value of the wrong type becoming a refused right, while PermissionConfig asks
 * for objects and a list and keeps them as raw JSON. Each table is built on first use and shared
 * by later calls.
 */
#include "settings/PermissionDto.h"

#include "settings/RecordFields.h"

#include <string_view>

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

using P = PermissionDto;
using Right = f::Field<P, std::optional<bool>>;

// A value that is no boolean does not grant the right.
bool grantedBy(const Json& v, std::string_view) { return v.is_boolean() && v.get<bool>(); }
// Takes the held bool rather than the optional, so it has no case for an unset flag; unset flags
// are written as null.
Json rightJson(const bool& v) { return v; }

// An absent or null right is not granted ...
Right right(std::string_view code, std::optional<bool> P::*m)
{
    // Two separate steps lead to false: a present value such as 1 or "true" gets it from
    // grantedBy(), an absent or null one from orElse(). Without orElse() a missing right would
    // stay unset, and notRefused() lets unset through.
    return f::field(code, m).with(&grantedBy, &rightJson).orElse(false);
}
// ... except the rights that older permission records lack: those stay unset.
Right keptUnset(std::string_view code, std::optional<bool> P::*m)
{
    // Only absence and null leave the flag unset. A present value of the wrong type still gives
    // false, so "shopsalesalesettingsaveGraft" sent as 1 makes canSaveGraft() refuse, while
    // leaving the key out makes it allow.
    return f::field(code, m).with(&grantedBy, &rightJson);
}

// The exchange right and the four line-editing rights are read but not
// written back.
const auto& permissionFields()
{
    // 63 rows, matching kCodeCount; the five read-only ones leave 58 written keys. A new right
    // needs a member, a row here and a higher kCodeCount. The read-only rows are built with
    // right(), so reading back a record written by toJson() finds their keys absent and gives
    // false for those five, whatever they held before.
    static const auto table = f::table(
        keptUnset("baseinfoptypeadd", &P::baseinfoptypeadd),
        keptUnset("shopsalesalesettingsaveGraft", &P::shopsalesalesettingsaveGraft),
        right("shopsalesalesettinggetGraft", &P::shopsalesalesettinggetGraft),
        right("shopsalesalesettingbillDiscount", &P::shopsalesalesettingbillDiscount),
        keptUnset("shopsalesalesettingeditRetailPrice", &P::shopsalesalesettingeditRetailPrice),
        right("recordsheetSaleChangeBillcreate", &P::recordsheetSaleChangeBillcreate).readOnly(),
        right("shopsalesalesettingeditDetailDiscount", &P::shopsalesalesettingeditDetailDiscount).readOnly(),
        right("shopsalesalesettingeditDetailPrice", &P::shopsalesalesettingeditDetailPrice).readOnly(),
        right("shopsalesalesettingeditOrderPreferential", &P::shopsalesalesettingeditOrderPreferential).readOnly(),
        right("shopsalesalesettingeditGift", &P::shopsalesalesettingeditGift).readOnly(),
        right("shopsaleshiftchangesview", &P::shopsaleshiftchangesview),
        right("shopsaleshiftchangessaledetail", &P::shopsaleshiftchangessaledetail),
        right("shopsaleshiftchangesprint", &P::shopsaleshiftchangesprint),
        right("shopsaleshiftchangesout", &P::shopsaleshiftchangesout),
        right("shopsalesettingedit", &P::shopsalesettingedit),
        right("shopsaleprintedit", &P::shopsaleprintedit),
        right("shopsalescreenedit", &P::shopsalescreenedit),
        right("shopsaleprintmodeledit", &P::shopsaleprintmodeledit),
        right("shopsaleprintpatchworknote", &P::shopsaleprintpatchworknote),
        right("shopsalecashboxopen", &P::shopsalecashboxopen),
        right("analysiscloudinventoryPositionview", &P::analysiscloudinventoryPositionview),
        right("recordsheetSaleBillQueryview", &P::recordsheetSaleBillQueryview),
        right("recordsheetGoodsTransQueryview", &P::recordsheetGoodsTransQueryview),
        right("recordsheetGoodsTransOrderBillcreate", &P::recordsheetGoodsTransOrderBillcreate),
        right("recordsheetGoodsTransOrderQueryview", &P::recordsheetGoodsTransOrderQueryview),
        right("analysiscloudouterInventorytransOnwayview", &P::analysiscloudouterInventorytransOnwayview),
        right("analysiscloudStockCheckRecordview", &P::analysiscloudStockCheckRecordview),
        right("analysiscloudStockCheckRecordcreate", &P::analysiscloudStockCheckRecordcreate),
        right("analysiscloudStockCheckRecordmodify", &P::analysiscloudStockCheckRecordmodify),
        right("analysiscloudStockCheckRecorddelete", &P::analysiscloudStockCheckRecorddelete),
        right("recordsheetProductCostPriceGroupConfigview", &P::recordsheetProductCostPriceGroupConfigview),
        right("recordsheetTransGoodsBillcreate", &P::recordsheetTransGoodsBillcreate),
        right("recordsheetOtherSaleBillcreate", &P::recordsheetOtherSaleBillcreate),
        right("recordsheetTransGoodsBillsaveBill", &P::recordsheetTransGoodsBillsaveBill),
        right("recordsheetSaleBillview", &P::recordsheetSaleBillview),
        right("recordsheetSaleBilldeleteHasBill", &P::recordsheetSaleBilldeleteHasBill),
        right("recordsheetSaleBillmodifyPrice", &P::recordsheetSaleBillmodifyPrice),
        right("recordsheetSaleBillcreate", &P::recordsheetSaleBillcreate),
        right("recordsheetSaleBackBillview", &P::recordsheetSaleBackBillview),
        right("recordsheetSaleBackBilldeleteHasBill", &P::recordsheetSaleBackBilldeleteHasBill),
        right("recordsheetSaleBackBillcreate", &P::recordsheetSaleBackBillcreate),
        right("membervipview", &P::membervipview),
        right("membervipadd", &P::membervipadd),
        right("membervipedit", &P::membervipedit),
        right("membervipgiveScore", &P::membervipgiveScore),
        right("membervipbindRightsCard", &P::membervipbindRightsCard),
        right("membervipcard", &P::membervipcard),
        right("memberviprecharge", &P::memberviprecharge),
        right("membervipaddTags", &P::membervipaddTags),
        right("shopsaletenderManageview", &P::shopsaletenderManageview),
        right("shopsaletenderManageconfirm", &P::shopsaletenderManageconfirm),
        right("shopsaletenderManageautoPrint", &P::shopsaletenderManageautoPrint),
        right("shopsaletenderManagecolumnConfig", &P::shopsaletenderManagecolumnConfig),
        right("shopsaletenderManageprint", &P::shopsaletenderManageprint),
        right("shopsaletransferOrderview", &P::shopsaletransferOrderview),
        right("shopsaletransferOrdercreate", &P::shopsaletransferOrdercreate),
        right("shopsaletransferOrderconfirm", &P::shopsaletransferOrderconfirm),
        right("shopsaletransferOrdersend", &P::shopsaletransferOrdersend),
        right("shopsaletransferOrderdelete", &P::shopsaletransferOrderdelete),
        right("shopsaletransferOrderprint", &P::shopsaletransferOrderprint),
        right("shopsalehotkeyedit", &P::shopsalehotkeyedit),
        right("shopsalerechargeRecordview", &P::shopsalerechargeRecordview),
        right("shopsalerechargeRecordinvalidate", &P::shopsalerechargeRecordinvalidate));
    return table;
}

// Asks only for the outer kind, object here and list below; what is inside is kept as it came and
// not looked at.
Json objectJson(const Json& v, std::string_view key) { return core::strict::asObject(v, key); }
Json arrayJson(const Json& v, std::string_view key) { return core::strict::asArray(v, key); }
Json asIs(const Json& v) { return v; }

// `permissions` stays a raw JSON object and is not turned into a PermissionDto, so codes that the
// flag table does not list, and the five it does not write, are still there after this class has
// read and written the reply.
const auto& permissionConfigFields()
{
    using C = PermissionConfig;
    static const auto table = f::table(f::field("permissions", &C::permissions).with(&objectJson, &asIs),
                                       f::field("qiniuConfigDTO", &C::qiniuConfigDTO).with(&objectJson, &asIs),
                                       f::field("menus", &C::menus).with(&arrayJson, &asIs),
                                       f::field("systemConfig", &C::systemConfig).with(&objectJson, &asIs));
    return table;
}

} // namespace

// No map and an empty map differ. With a null pointer, or JSON that is no object (null, a list),
// all 63 flags stay unset; with {} the table runs, 60 flags become false and the three keptUnset()
// ones stay unset. granted() answers false in both cases, but canCreateExchange() gives true for
// the first and false for the second.
PermissionDto PermissionDto::fromMap(const Json* m)
{
    if (!m || !m->is_object())
        return PermissionDto();
    return fields::readFresh<PermissionDto>(permissionFields(), *m);
}

// Unset does not survive a round trip for most flags: a record with all 63 unset is written as 58
// nulls, and reading that gives 60 false flags and three unset ones.
Json PermissionDto::toJson() const { return f::write(permissionFields(), *this); }

// Works out no flags itself; the `permissions` object can be passed to PermissionDto::fromMap()
// for that.
PermissionConfig PermissionConfig::fromMap(const Json& m)
{
    return fields::readFresh<PermissionConfig>(permissionConfigFields(), m);
}

Json PermissionConfig::toJson() const { return f::write(permissionConfigFields(), *this); }

} // namespace settings
