#pragma once

#include "stock/StockCountRules.h"

#include <QDateTime>
#include <QString>

namespace stock {

// How the goods of a send were found: "barcode" for a scan, "snno" when a hit
// of the scan carried a serial number, empty texts otherwise.
struct ScanKeys {
    QString scanMode;
    QString scanPtypeFilter;
};
ScanKeys scanKeys(bool isScanPtype, bool isSnno, const QString& scan);

// Where a send of goods or counts goes.
enum class SendKind { create, add, update };
SendKind sendKind(const QString& checkId, bool insert);

// A stocktaking of chosen goods is stored as 1 and reopens as chosen goods;
// any other stored value reopens as the whole warehouse.
int checkTypeOf(CheckTableType mode);
CheckTableType modeOf(long long checkType);

// The head of a new stocktaking that the first goods create on the back end.
struct CheckHead {
    QString ktypeId;
    QDateTime startTime;
    QString number;
    QString checker; // the checker shown is the checker sent
    CheckTableType mode = CheckTableType::select;
};
StockCreateEntity createBody(std::vector<StockCheckInfoEntity> rows, const CheckHead& head, const ScanKeys& keys);
StockCreateEntity addBody(std::vector<StockCheckInfoEntity> rows, long long checkId, const ScanKeys& keys);

// Whether a hit of a scan carried a serial number: the goods then go out
// found by serial number.
bool scanHasSerial(const std::vector<StockCheckInfoEntity>& hits);


// A scan of blanks only sends nothing.
bool scanSendable(const QString& text);

// One edit of a row's count is sent once, though the field reports both its
// submission and the loss of focus that follows.
class CountEdit {
public:
    // True when `text` is to be handled: not the text just handled, unless
    // the field was edited since.
    bool take(const QString& text);
    void edited() { handled_ = false; }

private:
    bool handled_ = false;
    QString last_;
};

inline const QString kNoGoodsFound = QStringLiteral("找不到对应商品");
inline const QString kNoCountYet = QStringLiteral("请输入盘点数量");

} // namespace stock
