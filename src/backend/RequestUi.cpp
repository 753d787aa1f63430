/*
 * Keeps the installed interface in one global pointer, read anew for each toast, so that a
 * replacement takes effect at once.
 */
#include "backend/RequestUi.h"

#include "core/Seams.h"

namespace backend {

namespace {
RequestUi* g_requestUi = nullptr;
TILL_SEAM("backend::setRequestUi", g_requestUi);
}

void setRequestUi(RequestUi* ui) { g_requestUi = ui; }

RequestUi* requestUi() { return g_requestUi; }

void toastFor(const core::Alive& screen, const QString& text)
{
    if (!screen)
        return;
    if (RequestUi* ui = requestUi())
        ui->showToast(text);
}

} // namespace backend
