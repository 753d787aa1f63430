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
class PermissionDto {
public:
    std::optional<bool> baseinfoptypeadd;
    std::optional<bool> shopsalesalesettingsaveGraft;
    std::optional<bool> shopsalesalesettinggetGraft;
    std::optional<bool> shopsalesalesettingbillDiscount;
    std::optional<bool> shopsalesalesettingeditRetailPrice;
    std::optional<bool> recordsheetSaleChangeBillcreate;
    std::optional<bool> shopsalesalesettingeditDetailDiscount;
    std::optional<bool> shopsalesalesettingeditDetailPrice;
    std::optional<bool> shopsalesalesettingeditOrderPreferential;
    std::optional<bool> shopsalesalesettingeditGift;
    std::optional<bool> shopsaleshiftchangesview;
    std::optional<bool> shopsaleshiftchangessaledetail;
    std::optional<bool> shopsaleshiftchangesprint;
    std::optional<bool> shopsaleshiftchangesout;
    std::optional<bool> shopsalesettingedit;
    std::optional<bool> shopsaleprintedit;
    std::optional<bool> shopsalescreenedit;
    std::optional<bool> shopsaleprintmodeledit;
    std::optional<bool> shopsaleprintpatchworknote;
    std::optional<bool> shopsalecashboxopen;
    std::optional<bool> analysiscloudinventoryPositionview;
    std::optional<bool> recordsheetSaleBillQueryview;
    std::optional<bool> recordsheetGoodsTransQueryview;
    std::optional<bool> recordsheetGoodsTransOrderBillcreate;
    std::optional<bool> recordsheetGoodsTransOrderQueryview;
    std::optional<bool> analysiscloudouterInventorytransOnwayview;
    std::optional<bool> analysiscloudStockCheckRecordview;
    std::optional<bool> analysiscloudStockCheckRecordcreate;
    std::optional<bool> analysiscloudStockCheckRecordmodify;
    std::optional<bool> analysiscloudStockCheckRecorddelete;
    std::optional<bool> recordsheetProductCostPriceGroupConfigview;
    std::optional<bool> recordsheetTransGoodsBillcreate;
    std::optional<bool> recordsheetOtherSaleBillcreate;
    std::optional<bool> recordsheetTransGoodsBillsaveBill;
    std::optional<bool> recordsheetSaleBillview;
    std::optional<bool> recordsheetSaleBilldeleteHasBill;
    std::optional<bool> recordsheetSaleBillmodifyPrice;
    std::optional<bool> recordsheetSaleBillcreate;
    std::optional<bool> recordsheetSaleBackBillview;
    std::optional<bool> recordsheetSaleBackBilldeleteHasBill;
    std::optional<bool> recordsheetSaleBackBillcreate;
    std::optional<bool> membervipview;
    std::optional<bool> membervipadd;
    std::optional<bool> membervipedit;
    std::optional<bool> membervipgiveScore;
    std::optional<bool> membervipbindRightsCard;
    std::optional<bool> membervipcard;
    std::optional<bool> memberviprecharge;
    std::optional<bool> membervipaddTags;
    std::optional<bool> shopsaletenderManageview;
    std::optional<bool> shopsaletenderManageconfirm;
    std::optional<bool> shopsaletenderManageautoPrint;
    std::optional<bool> shopsaletenderManagecolumnConfig;
    std::optional<bool> shopsaletenderManageprint;
    std::optional<bool> shopsaletransferOrderview;
    std::optional<bool> shopsaletransferOrdercreate;
    std::optional<bool> shopsaletransferOrderconfirm;
    std::optional<bool> shopsaletransferOrdersend;
    std::optional<bool> shopsaletransferOrderdelete;
    std::optional<bool> shopsaletransferOrderprint;
    std::optional<bool> shopsalehotkeyedit;
    std::optional<bool> shopsalerechargeRecordview;
    std::optional<bool> shopsalerechargeRecordinvalidate;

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
