#pragma once

#include <QStringView>

namespace backend {

// The back end's calls that only read: asking again changes nothing there.
//
// A call goes out once: when its connection closes before the answer, the
// back end may have done the work (a save, a payment, a recharge), so the
// cashier is told its outcome is not known. A read has no outcome to lose.
// A back end, or a relay in front of it, closes a kept connection after
// some idle seconds, and a call the till sends at that moment meets a
// closed connection without a byte of answer: a read is then sent once more
// on a new connection, and when that fails too it is told as a look-up
// that failed, to be tried again (kLookupBrokenMessage).
//
// `path` is the call's path below "<server>/sale/" (as given to
// HttpUtil::request, without a query). Only the calls listed in
// ReadCalls.cpp are reads; every other call is sent once.
bool isReadCall(QStringView path);

} // namespace backend
