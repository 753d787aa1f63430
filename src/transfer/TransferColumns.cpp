/*
 * Loads, changes and saves which columns the two transfer tables show. A stored JSON document
 * passes through fromJson and readMap into columnConfig, an ordered list of key and flag;
 * shownColumns turns that list into real columns, and mapJson carries it back for save. The
 * default maps serve twice: as the fallback when no column map is stored, and in isFixedColumn to
 * tell which columns have no switch.
 */
#include "transfer/TransferColumns.h"

#include "transfer/StoredSettings.h"

#include <array>

namespace transfer {

namespace {

// The position equals the value of ColumnType and the number in the stored key, so a title moved
// without its enumerator would label another column. Entry 11, "数量", belongs to qty. The array's
// size is also the upper bound in columnTitle and columnOfKey.
constexpr std::array<const char*, 12> kTitles = {"商品编码", "条码",    "商品名称",     "应到数量",
                                                 "待入库数量", "实际到货数量", "单位",         "批次",
                                                 "生产日期", "保质期(天数)", "序列号",       "数量"};

ColumnMap mapOf(std::initializer_list<std::pair<const char*, bool>> entries)
{
    ColumnMap m;
    for (const auto& [k, v] : entries)
        m.emplace_back(QString::fromLatin1(k), v);
    return m;
}

} // namespace

QString columnTitle(int index)
{
    if (index < 0 || index >= int(kTitles.size()))
        return {};
    return QString::fromUtf8(kTitles[std::size_t(index)]);
}

std::optional<ColumnType> columnOfKey(const QString& key)
{
    bool ok = false;
    const int i = key.toInt(&ok);
    // "01" parses to 1 but prints back as "1", so it is refused. A column thus answers to a single
    // spelling of its key.
    if (!ok || i < 0 || i >= int(kTitles.size()) || QString::number(i) != key)
        return std::nullopt;
    return ColumnType(i);
}

QString toString(Type t) { return t == Type::send ? QStringLiteral("Type.send") : QStringLiteral("Type.receive"); }

std::optional<bool> TransferColumnConfig::flag(const QString& key) const
{
    for (const auto& [k, v] : columnConfig)
        if (k == key)
            return v;
    return std::nullopt;
}

void TransferColumnConfig::setFlag(const QString& key, bool on)
{
    // An unknown key changes nothing and is not appended, so switching cannot add a column. The
    // change stays in memory until save.
    for (auto& [k, v] : columnConfig)
        if (k == key)
            v = on;
}

std::vector<ColumnType> TransferColumnConfig::shownColumns() const
{
    std::vector<ColumnType> out;
    for (const auto& [k, v] : columnConfig)
        if (const auto c = columnOfKey(k); c && v)
            out.push_back(*c);
    return out;
}

ColumnMap TransferColumnConfig::readMap(const core::Json& map, const ColumnMap& fallback)
{
    // Anything but an object yields the whole fallback. An object is taken as it stands: keys it
    // lacks are not filled in from the fallback, and a value that is no boolean counts as hidden,
    // because get<bool> would throw on it.
    if (!map.is_object())
        return fallback;
    ColumnMap out;
    for (const auto& [k, v] : map.items())
        out.emplace_back(QString::fromStdString(k), v.is_boolean() && v.get<bool>());
    return out;
}

core::Json TransferColumnConfig::mapJson() const
{
    core::Json m = core::Json::object();
    for (const auto& [k, v] : columnConfig)
        m[k.toStdString()] = v;
    return m;
}

TenderManageConfig::TenderManageConfig() { columnConfig = defaultColumnConfig(); }

const ColumnMap& TenderManageConfig::defaultColumnConfig()
{
    // The sequence of entries is the column order of the table. Key "11" has no entry, so
    // flag("11") gives none on these defaults.
    static const ColumnMap m = mapOf({{"0", false},
                                      {"1", true},
                                      {"2", true},
                                      {"3", true},
                                      {"4", true},
                                      {"5", true},
                                      {"6", true},
                                      {"7", false},
                                      {"8", false},
                                      {"9", false},
                                      {"10", false}});
    return m;
}

TenderManageConfig TenderManageConfig::fromJson(const core::Json& map)
{
    TenderManageConfig c;
    if (!map.is_object())
        return c;
    // A missing "columnConfig" comes back as null, which readMap answers with the defaults;
    // autoPrint is still read from the same record.
    c.columnConfig = readMap(map.value("columnConfig", core::Json()), defaultColumnConfig());
    const core::Json print = map.value("autoPrint", core::Json());
    c.autoPrint = print.is_boolean() && print.get<bool>();
    return c;
}

core::Json TenderManageConfig::toJson() const
{
    core::Json j = core::Json::object();
    j["columnConfig"] = mapJson();
    j["autoPrint"] = autoPrint;
    return j;
}

TenderManageConfig TenderManageConfig::stored() { return fromJson(storedOr(&settings::SpTool::getTenderManageConfig, nullptr)); }

QCoro::Task<bool> TenderManageConfig::save() const
{
    // The document is a local of the coroutine, so it lives until the awaited save is done, and
    // later changes to the settings do not reach it.
    const core::Json j = toJson();
    co_return co_await settings::SpTool::saveTenderManageConfig(j);
}

TransferAndAllocateConfig::TransferAndAllocateConfig() { columnConfig = defaultColumnConfig(); }

const ColumnMap& TransferAndAllocateConfig::defaultColumnConfig()
{
    // The order departs from the key numbers here: "11", the quantity, stands between name and
    // unit. The receipt quantities 3, 4 and 5 have no entry.
    static const ColumnMap m = mapOf({{"0", false},
                                      {"1", false},
                                      {"2", true},
                                      {"11", true},
                                      {"6", true},
                                      {"10", false},
                                      {"7", false},
                                      {"8", false},
                                      {"9", false}});
    return m;
}

TransferAndAllocateConfig TransferAndAllocateConfig::fromJson(const core::Json& map)
{
    TransferAndAllocateConfig c;
    if (map.is_object())
        c.columnConfig = readMap(map.value("columnConfig", core::Json()), defaultColumnConfig());
    return c;
}

core::Json TransferAndAllocateConfig::toJson() const
{
    core::Json j = core::Json::object();
    j["columnConfig"] = mapJson();
    return j;
}

TransferAndAllocateConfig TransferAndAllocateConfig::stored()
{
    return fromJson(storedOr(&settings::SpTool::getTransferConfig, nullptr));
}

QCoro::Task<bool> TransferAndAllocateConfig::save() const
{
    const core::Json j = toJson();
    co_return co_await settings::SpTool::saveTransferConfig(j);
}

bool isFixedColumn(Type type, const QString& key)
{
    // Decided by the defaults, not by the present flags, so hiding a column does not alter whether
    // it has a switch. Key "1" is fixed for receive, where its default is true, but not for send,
    // where it is false.
    const ColumnMap& defaults = type == Type::receive ? TenderManageConfig::defaultColumnConfig()
                                                      : TransferAndAllocateConfig::defaultColumnConfig();
    for (const auto& [k, v] : defaults)
        if (k == key)
            return v;
    return false;
}

} // namespace transfer
