#pragma once

#include "backend/RequestError.h"
#include "checkout/ShiftRecords.h"
#include "core/JsonFwd.h"

#include <QObject>
#include <QCoro/QCoroTask>
#include <vector>

namespace checkout {

// The shift calls ("shopsale/shiftchanges/..."), each a POST through the
// request entry, which shows a failure. Offline each fails with the offline
// refusal: a handover needs the back end, and an offline "no data" must not
// look like an empty shift.
class ShiftChangesModel {
public:
    template <class T>
    using Result = backend::Result<T>;

    // The statistics; the empty record when the reply has no data.
    static QCoro::Task<Result<ShiftChangesDto>> getShiftChangeStatistics(QObject* context, core::Json body);
    // The payment rows of the shift's bills; [] without data.
    static QCoro::Task<Result<std::vector<ShiftChangesNewDto>>> getPostTimeAndVchtypeList(QObject* context,
                                                                                        core::Json body);
    // Stores the handover record; the stored record. A reply without a
    // record fails: the handover must not go on as if it were stored.
    static QCoro::Task<Result<ShiftChangesRequset>> saveShiftChangesRecord(QObject* context,
                                                                          ShiftChangesRequset record);
    // The goods sales of the shift; [] without data. One unreadable row
    // fails the whole load.
    static QCoro::Task<Result<std::vector<ShiftChangesSaleRecord>>> getShiftChangesSaleRecord(QObject* context,
                                                                                            core::Json body);
};

} // namespace checkout
