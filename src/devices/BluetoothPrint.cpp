/*
 * Shares the paper's character columns among the children of each group, in proportion to their
 * weights and in place.
 */
#include "devices/BluetoothPrint.h"

#include <QString>

namespace devices {

void BluetoothPrint::_handleGroupData(std::vector<PrintDataDto>& items, const PrintConfigDto& config)
{
    const int chars = config.pageSize == QLatin1String("80mm")    ? 48
                      : config.pageSize == QLatin1String("110mm") ? 69
                                                                  : 32;
    for (PrintDataDto& item : items) {
        if (item.type != PrintTypeEnum::GROUP)
            continue;
        double sum = 0.0;
        if (item.data)
            for (const PrintDataDto& child : *item.data)
                sum += child.columnWeight;
        // Also catches a group without data, whose sum stays 0, so the dereference and the
        // division below are reached only with children present.
        if (sum == 0.0)
            return;
        // Weight per character. Weights 1, 1, 2 on 32 characters give 4 / 32 = 0.125 and widths 8,
        // 8, 16; weights 1, 1, 1 give 10 each, leaving two characters unused.
        const double per = sum / chars;
        for (PrintDataDto& child : *item.data)
            child.width = static_cast<int>(child.columnWeight / per);
    }
}

} // namespace devices
