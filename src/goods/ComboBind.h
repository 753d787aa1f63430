#pragma once

#include "model/goods/GoodsDetailDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace goods {

// The batch or serial-number binding of a whole combo: the combo's detail
// lines that need it are bound on copies, one single-line dialog each, and
// the choices reach the lines only on confirm.
class ComboBind {
public:
    enum class Kind { Batch, SerialNumbers };

    static inline const QString batchTitle = QStringLiteral("选择批次号");
    static inline const QString snTitle = QStringLiteral("商品序列号");
    static inline const QString batchPlaceholder = QStringLiteral("请选择批次");
    static inline const QString snPlaceholder = QStringLiteral("请选择序列号");

    // `lines` are the combo's lines (header included); `inUse` the serial
    // numbers already on the bill.
    ComboBind(Kind kind, const std::vector<model::GoodsDetailDto>& lines, std::vector<QString> inUse = {});

    Kind kind() const { return kind_; }
    // The copies being bound, in the order of the lines.
    const std::vector<model::GoodsDetailDto>& copies() const { return copies_; }
    // A single-line dialog's answer for copy `index`.
    void setCopy(int index, model::GoodsDetailDto line);

    // Whether a batch-kept line already has its batch: a number, or dates
    // with a shelf life.
    static bool hasBatch(const model::GoodsDetailDto& line);
    // A serial cell first asks for the batch of batch-kept goods without one.
    bool needsBatchFirst(int index) const;
    // The numbers a serial dialog of one copy must not take: those of the
    // bill, then those of every copy.
    std::vector<QString> serialNumbersInUse() const;
    // The serial cell: the numbers joined by ",", empty without any.
    static QString serialText(const model::GoodsDetailDto& line);

    // The question before confirming an unfinished binding; none when every
    // copy is bound.
    std::optional<QString> confirmQuestion() const;
    // The question before closing without saving, asked only while no row
    // is bound at all (no copy with a batch, or with a serial number): a
    // combo whose goods already carry a batch or numbers closes without it.
    std::optional<QString> closeQuestion() const;
    // Writes the choices of the copies into their lines of `lines` (the same
    // combo lines the binding was made from).
    void apply(std::vector<model::GoodsDetailDto>& lines) const;

private:
    bool binds(const model::GoodsDetailDto& line) const;

    Kind kind_;
    std::vector<QString> inUse_;
    std::vector<size_t> bound_;
    std::vector<model::GoodsDetailDto> copies_;
};

} // namespace goods
