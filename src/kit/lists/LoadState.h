#pragma once

#include <QString>

namespace kit {

// The outcome of loading one page of a paged list or table.
enum class LoadState {
    LoadFinish, // a full page came: more may follow
    AllFinish,  // a short page came: nothing more
    LoadFail,   // the request produced no list
};

QString toString(LoadState state);

// Pages count from 1 and ask this many rows; more than `fullPageThreshold`
// rows make a full page.
inline constexpr int defaultPageSize = 20;
inline constexpr int fullPageThreshold = 19;

} // namespace kit
