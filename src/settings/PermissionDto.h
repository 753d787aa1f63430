#pragma once

#include "core/Json.h"

#include <optional>

namespace settings {

// The rights the back end grants the logged-in employee, one flag per right
// code (area, object and action written together). Each flag is true, false
// or unset. The back end enforces every right on its side; the till uses the
// flags to offer or refuse actions.
//
// Use granted() for a right: unset counts as not granted. Only the two
// actions whose screens let an unset flag through (holding a bill and the
// exchange flow) use notRefused(): older permission records lack those codes.
#define TILL_PERMISSION_CODES(X)                                                                                   \
    X(baseinfoptypeadd) X(shopsalesalesettingsaveGraft) X(shopsalesalesettinggetGraft)                            \
    X(shopsalesalesettingbillDiscount) X(shopsalesalesettingeditRetailPrice) X(recordsheetSaleChangeBillcreate)     \
    X(shopsalesalesettingeditDetailDiscount) X(shopsalesalesettingeditDetailPrice)                                 \
    X(shopsalesalesettingeditOrderPreferential) X(shopsalesalesettingeditGift) X(shopsaleshiftchangesview)         \
    X(shopsaleshiftchangessaledetail) X(shopsaleshiftchangesprint) X(shopsaleshiftchangesout) X(shopsalesettingedit) \
    X(shopsaleprintedit) X(shopsalescreenedit) X(shopsaleprintmodeledit) X(shopsaleprintpatchworknote)             \
    X(shopsalecashboxopen) X(analysiscloudinventoryPositionview) X(recordsheetSaleBillQueryview)                   \
    X(recordsheetGoodsTransQueryview) X(recordsheetGoodsTransOrderBillcreate) X(recordsheetGoodsTransOrderQueryview) \
    X(analysiscloudouterInventorytransOnwayview) X(analysiscloudStockCheckRecordview)                              \
    X(analysiscloudStockCheckRecordcreate) X(analysiscloudStockCheckRecordmodify)                                  \
    X(analysiscloudStockCheckRecorddelete) X(recordsheetProductCostPriceGroupConfigview)                           \
    X(recordsheetTransGoodsBillcreate) X(recordsheetOtherSaleBillcreate) X(recordsheetTransGoodsBillsaveBill)       \
    X(recordsheetSaleBillview) X(recordsheetSaleBilldeleteHasBill) X(recordsheetSaleBillmodifyPrice)                \
    X(recordsheetSaleBillcreate) X(recordsheetSaleBackBillview) X(recordsheetSaleBackBilldeleteHasBill)            \
    X(recordsheetSaleBackBillcreate) X(membervipview) X(membervipadd) X(membervipedit) X(membervipgiveScore)        \
    X(membervipbindRightsCard) X(membervipcard) X(memberviprecharge) X(membervipaddTags)                          \
    X(shopsaletenderManageview) X(shopsaletenderManageconfirm) X(shopsaletenderManageautoPrint)                     \
    X(shopsaletenderManagecolumnConfig) X(shopsaletenderManageprint) X(shopsaletransferOrderview)                  \
    X(shopsaletransferOrdercreate) X(shopsaletransferOrderconfirm) X(shopsaletransferOrdersend)                    \
    X(shopsaletransferOrderdelete) X(shopsaletransferOrderprint) X(shopsalehotkeyedit)                             \
    X(shopsalerechargeRecordview) X(shopsalerechargeRecordinvalidate)

class PermissionDto {
public:
#define TILL_DECLARE(code) std::optional<bool> code;
    TILL_PERMISSION_CODES(TILL_DECLARE)
#undef TILL_DECLARE

    static constexpr int kCodeCount = 63;

    // No map gives every flag unset. An absent key gives false, except for
    // "baseinfoptypeadd", "shopsalesalesettingsaveGraft" and
    // "shopsalesalesettingeditRetailPrice", which stay unset; null leaves
    // those three unset and gives false for the others. A value that is no
    // boolean counts as false.
    static PermissionDto fromMap(const core::Json* map);
    static PermissionDto fromMap(const core::Json& map) { return fromMap(&map); }
    // 58 keys: every code but the exchange right and the four line-editing
    // rights; unset flags as null.
    core::Json toJson() const;

    static bool granted(const std::optional<bool>& flag) { return flag.value_or(false); }
    static bool notRefused(const std::optional<bool>& flag) { return flag.value_or(true); }

    // Holding a bill is refused only by an explicit false.
    bool canSaveGraft() const { return notRefused(shopsalesalesettingsaveGraft); }
    // The exchange flow is refused only by an explicit false.
    bool canCreateExchange() const { return notRefused(recordsheetSaleChangeBillcreate); }
};

// The reply that carries the rights, the image-store view configuration, the
// system configuration and the menus in one answer.
class PermissionConfig {
public:
    std::optional<core::Json> permissions;
    std::optional<core::Json> qiniuConfigDTO;
    std::optional<core::Json> systemConfig;
    core::Json menus = core::Json::array(); // a missing list reads as empty

    static PermissionConfig fromMap(const core::Json& map);
    core::Json toJson() const; // "permissions", "qiniuConfigDTO", "menus", "systemConfig"
};

} // namespace settings
