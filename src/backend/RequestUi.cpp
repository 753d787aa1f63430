#include "backend/RequestUi.h"

namespace backend {

namespace {
RequestUi* g_requestUi = nullptr;
}

void setRequestUi(RequestUi* ui) { g_requestUi = ui; }

RequestUi* requestUi() { return g_requestUi; }

} // namespace backend
