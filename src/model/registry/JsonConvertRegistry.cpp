#include "model/convert/JsonConvert.h"
#include "model/pay/PayResult.h"

// What the generated-conversion registry holds: the names it accepts and the
// records of the model that it registers when it is made. Kept apart from the
// converter, which the registered records use themselves.
namespace model {

namespace {

template <typename T>
JsonConvertClassCollection::Reader registeredFromJson()
{
    return [](const core::Json& m) { return std::any(T::fromJson(m)); };
}

} // namespace

JsonConvertClassCollection::JsonConvertClassCollection()
{
    // The generated records that exist in the model; the others are added by
    // their owners.
    add(QString::fromLatin1(JsonConvertName<PayResultDtoEntity>::value), registeredFromJson<PayResultDtoEntity>());
    add(QString::fromLatin1(JsonConvertName<PayResultDtoTradeResult>::value),
        registeredFromJson<PayResultDtoTradeResult>());
}

const std::vector<QString>& JsonConvertClassCollection::typeNames()
{
    static const std::vector<QString> names = {
        QStringLiteral("BillChannelCountEntity"),
        QStringLiteral("BillChannelFilterEntity"),
        QStringLiteral("BillChannelFilterEshopType"),
        QStringLiteral("BillChannelFilterEshops"),
        QStringLiteral("BillChannelFilterSelfDeliveryMode"),
        QStringLiteral("StockCheckBillQueryEntity"),
        QStringLiteral("StockCheckBillQueryCheckPtypes"),
        QStringLiteral("StockCheckCreateEntity"),
        QStringLiteral("StockCheckInfoEntity"),
        QStringLiteral("StockCheckInfoMySnList"),
        QStringLiteral("StockCheckInoutEntity"),
        QStringLiteral("StockCheckInoutQueryParams"),
        QStringLiteral("StockCheckRecordEntity"),
        QStringLiteral("StockCheckResultEntity"),
        QStringLiteral("StockCheckResultRepeatDetails"),
        QStringLiteral("StockCheckSaveEntity"),
        QStringLiteral("StockCheckInfosRequestEntity"),
        QStringLiteral("StockCheckInfosRequestQueryParams"),
        QStringLiteral("StockCheckRecordRequestEntity"),
        QStringLiteral("StockCheckRecordRequestQueryParams"),
        QStringLiteral("StockCreateEntity"),
        QStringLiteral("StockCreateCheckPtypes"),
        QStringLiteral("PayResultDtoEntity"),
        QStringLiteral("PayResultDtoTradeResult"),
    };
    return names;
}

} // namespace model
