#pragma once

#include "core/Decimal.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillDTO.h"
#include "model/order/OrderBillList.h"
#include "model/page/SmallRequests.h"
#include "settings/LoginUserModel.h"
#include "settings/PermissionDto.h"
#include "settings/StoreInfo.h"

#include <QString>
#include <optional>
#include <vector>

namespace transfer {

using Lines = std::vector<model::GoodsDetailDto>;

// The two jobs of the transfer and requisition bill screen.
enum class TenderBillType { StockBillApply, TenderBillApply };
QString toString(TenderBillType t); // "TenderBillType.StockBillApply"
QString titleOf(TenderBillType t);  // "库存调拨" / "要货申请"

// The rights the bill screen reads. The submit rights are granted only when
// stored as true: with no permissions stored nothing can be sent.
struct TenderBillRights {
    bool orderCreate = false;   // recordsheetGoodsTransOrderBillcreate: create a requisition
    bool transCreate = false;   // recordsheetTransGoodsBillcreate: create a transfer
    bool transSave = false;     // recordsheetTransGoodsBillsaveBill: post a transfer
    bool saveButton = false;    // shopsaletransferOrdercreate: "保存"
    bool submitButton = false;  // shopsaletransferOrderconfirm: "保存并提交"

    static TenderBillRights from(const settings::PermissionDto& p);
};

inline const QString kOverSysMax = QStringLiteral("数量超出系统最大");
inline const QString kNoStoreChosen = QStringLiteral("请先选择门店");
inline const QString kNoOrderTemplate = QStringLiteral("获取调拨订单失败");
inline const QString kTransferDone = QStringLiteral("调拨成功");
inline const QString kComboRefused = QStringLiteral("不支持套餐类型");
inline const QString kRequisitionUnanswered = QStringLiteral("要货申请未得到结果，请重试");

// A quantity text within the system's limit: the characters besides the
// decimal points number fewer than 12.
bool checkSysMax(const QString& quantityText);
// A line's quantity as the limit reads it: no point for a whole number.
QString quantityText(const core::Decimal& qty);

// The first rule a submit breaks, in order, or an empty text. A requisition
// to another store needs the store chosen (never sent as one to head office).
QString checkBill(TenderBillType mode, const TenderBillRights& rights, const Lines& lines,
                  const std::optional<model::OtypeWithKtypeDTO>& chosenStore, bool headOffice);

// The exact sum of the lines' quantities.
core::Decimal totalQty(const Lines& lines);

// Sets a line's quantity from the stepper, clamped into [0, max]. A line
// that falls to 0 or below leaves the list. A line bound to serial numbers
// holds as many units as it has numbers: lowering drops the last numbers,
// and it cannot rise above them (more units need their numbers scanned).
// Returns the quantity the line now holds (0 when it left).
core::Decimal setLineQty(Lines& lines, std::size_t index, const core::Decimal& qty, const core::Decimal& max);

// The template request of a new transfer goods bill and of a requisition.
model::BillLoadRequest orderTemplateRequest();

// Who is sending: the store, the login user and the salesman.
struct Sender {
    settings::StoreInfo store;
    settings::LoginUserModel user;
    std::optional<settings::StoreEtype> salesman;
};

// The transfer bill made from a template: from the own warehouse to the
// chosen store's, with an outgoing and an incoming copy of every line (the
// screen's lines stay unchanged).
model::GoodsBillDto buildTransferBill(model::GoodsBillDto bill, const Lines& lines, const Sender& sender,
                                      const model::OtypeWithKtypeDTO& chosen);

// The requisition made from a template. The screen's lines are prepared in
// place (as the bill's detail refers to them) and copied into the detail.
// postState "PROCESS_COMPLETED" when confirm, else "UNCONFIRMED". The
// salesman goes both as the bill's etypeId and as its employeeId.
model::OrderBillDTO buildOrderBill(model::OrderBillDTO bill, Lines& lines, const Sender& sender,
                                   const std::optional<model::OtypeWithKtypeDTO>& chosen, bool confirm);

// "已提交要货申请" / "已保存要货申请".
QString requisitionDoneText(bool confirm);

// The stores a bill can go to: every store but the one of the own warehouse.
std::vector<model::OtypeWithKtypeDTO> otherStores(std::vector<model::OtypeWithKtypeDTO> all,
                                                  const std::optional<QString>& ownKtypeId);

// The salesman at opening: the login user when the company puts it on bills
// by default.
std::optional<settings::StoreEtype> defaultSalesman(bool enabledDefaultEtype, const settings::LoginUserModel& user);

} // namespace transfer
