#pragma once

#include "goods/SelectGoodsAndCombo.h"

namespace sale {

// The paged goods search of the choice dialogs lives with them in the goods
// folder; the sale screens know it by this name too.
using GoodsListPaging = goods::SelectGoodsAndCombo;

} // namespace sale
