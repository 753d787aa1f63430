#pragma once

#include "devices/PrintConfigDto.h"
#include "devices/PrintDataDto.h"

#include <vector>

namespace devices {

// The print channel of an Android till, which prints the items natively.
class BluetoothPrint {
public:
    // Gives every column of every group its width in characters on the job's
    // paper (48 for "80mm", 69 for "110mm", else 32): its share of the
    // group's weights, cut to an integer. A group whose weights add up to 0
    // ends the pass; it and the groups after it keep their widths.
    static void _handleGroupData(std::vector<PrintDataDto>& items, const PrintConfigDto& config);
};

} // namespace devices
