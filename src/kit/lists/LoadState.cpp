/*
 * Turns a page-load outcome into its qualified name as text; a value outside the enum yields a
 * null string.
 */
#include "kit/lists/LoadState.h"

namespace kit {

QString toString(LoadState state)
{
    switch (state) {
    case LoadState::LoadFinish: return QStringLiteral("LoadState.LoadFinish");
    case LoadState::AllFinish: return QStringLiteral("LoadState.AllFinish");
    case LoadState::LoadFail: return QStringLiteral("LoadState.LoadFail");
    }
    return {};
}

} // namespace kit
