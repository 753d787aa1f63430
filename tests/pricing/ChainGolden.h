#pragma once

// Digests of repriced bills, so that a change meant to leave the chain's
// results alone can be checked byte for byte against results recorded
// before it. The recorded tables live in ChainGoldenTables.h; running the
// tests with TILL_CHAIN_GOLDEN_OUT=<file> writes the tables of this build
// there instead of comparing (to record them again after a deliberate
// change of results).
#include "core/Json.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace chaingolden {

// Gift combo rows take their row keys from the clock; the digest reads them
// as the order in which they first appear, detail suffixes kept.
inline void numberClockRowKeys(core::Json& j, std::map<std::string, std::string>& seen)
{
    static const QRegularExpression clockKey(QStringLiteral("^([0-9]{13})([0-9]*)$"));
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            core::Json& value = it.value();
            if ((it.key() == "comboRowId" || it.key() == "comboRowParId") && value.is_string()) {
                const auto m = clockKey.match(QString::fromStdString(value.get<std::string>()));
                if (m.hasMatch()) {
                    const std::string row = m.captured(1).toStdString();
                    auto at = seen.find(row);
                    if (at == seen.end())
                        at = seen.emplace(row, "row#" + std::to_string(seen.size())).first;
                    value = at->second + m.captured(2).toStdString();
                    continue;
                }
            }
            numberClockRowKeys(value, seen);
        }
    } else if (j.is_array()) {
        for (auto& item : j)
            numberClockRowKeys(item, seen);
    }
}

// The bill's JSON text, clock keys numbered, as a short hex digest.
inline std::string digest(core::Json bill)
{
    std::map<std::string, std::string> seen;
    numberClockRowKeys(bill, seen);
    const std::string text = bill.dump();
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
        .toHex()
        .left(32)
        .toStdString();
}

// Compares the digests of one test with the recorded table, or writes them
// out when asked (see the top of this file).
class GoldenTable {
public:
    GoldenTable(const char* name, const std::vector<const char*>& recorded) : name_(name), recorded_(recorded) {}

    void check(size_t index, const core::Json& bill)
    {
        const std::string d = digest(bill);
        seen_.push_back(d);
        if (qEnvironmentVariableIsSet("TILL_CHAIN_GOLDEN_OUT"))
            return;
        ASSERT_LT(index, recorded_.size()) << name_ << ": no recorded digest";
        EXPECT_EQ(d, recorded_[index]) << name_ << " #" << index << " differs from the recorded bill";
    }

    ~GoldenTable()
    {
        const QString out = qEnvironmentVariable("TILL_CHAIN_GOLDEN_OUT");
        if (out.isEmpty())
            return;
        QFile file(out);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            return;
        file.write(QByteArray("inline const std::vector<const char*> ") + name_ + " = {\n");
        for (const auto& d : seen_)
            file.write(QByteArray("    \"") + QByteArray::fromStdString(d) + "\",\n");
        file.write("};\n");
    }

private:
    const char* name_;
    const std::vector<const char*>& recorded_;
    std::vector<std::string> seen_;
};

} // namespace chaingolden
