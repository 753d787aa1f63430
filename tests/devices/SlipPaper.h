#pragma once

// The fixed slips on virtual paper: items rendered to printer bytes, read
// back and compared with a text under golden/. TILL_UPDATE_GOLDEN=1 writes
// the texts afresh (look at the diff before committing it).

#include "EscPosDecoder.h"

#include "devices/PrintRender.h"
#include "devices/receipt/SlipSources.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>
#include <gtest/gtest.h>

namespace slippaper {

// The paper dump of one job, or the render or decode error.
inline QString paperOf(const std::vector<devices::PrintDataDto>& items, const QString& pageSize)
{
    const devices::RenderResult job = devices::PrintRender::renderJob(items, pageSize);
    if (!job.ok())
        return QStringLiteral("render error: ") + job.error;
    const testsupport::VirtualPaper paper = testsupport::decodeEscPos(job.bytes);
    if (!paper.ok())
        return QStringLiteral("decode error: ") + paper.error;
    return paper.dump();
}

inline void expectGoldenPaper(const QString& name, const QString& paper)
{
    const QString path = QStringLiteral(TILL_GOLDEN_DIR "/") + name;
    if (qEnvironmentVariableIsSet("TILL_UPDATE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(TILL_GOLDEN_DIR));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(paper.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(paper.toStdString(), QString::fromUtf8(in.readAll()).toStdString()) << name.toStdString();
}

// The till of the slips: store 演示门店, user 张三 at register 1号收银台, shift
// started 2024-06-01 08:00:00, printed at 2024-06-01 12:00:00.
inline devices::SlipSources slipTill(bool paper80mm = false)
{
    devices::SlipSources s;
    settings::StoreInfo store;
    store.fullname = QStringLiteral("演示门店");
    s.store = store;
    s.paper80mm = paper80mm;
    s.userName = QStringLiteral("张三");
    s.cashierName = QStringLiteral("1号收银台");
    s.loginTimeMs = QDateTime(QDate(2024, 6, 1), QTime(8, 0)).toMSecsSinceEpoch();
    s.now = [] { return QDateTime(QDate(2024, 6, 1), QTime(12, 0)); };
    return s;
}

// A printer the test sets up: whether one is chosen, what it was sent.
struct FakeSlipPrinter {
    bool chosen = true;
    bool paper80mm = false;
    std::function<void()> whilePreparing; // runs inside the preparation
    std::vector<std::vector<devices::PrintDataDto>> sent;
    std::vector<devices::PrintConfigDto> configs;

    devices::SlipPrinter printer()
    {
        devices::SlipPrinter p;
        p.prepare = [this](QObject*) -> QCoro::Task<std::optional<devices::PrintConfigDto>> {
            if (whilePreparing)
                whilePreparing();
            if (!chosen)
                co_return std::nullopt;
            devices::PrintConfigDto config;
            config.pageSize = paper80mm ? QStringLiteral("80mm") : QStringLiteral("58mm");
            co_return config;
        };
        p.send = [this](QObject*, std::vector<devices::PrintDataDto> items,
                        devices::PrintConfigDto config) -> QCoro::Task<bool> {
            sent.push_back(std::move(items));
            configs.push_back(config);
            co_return true;
        };
        const bool wide = paper80mm;
        p.sources = [wide] { return slipTill(wide); };
        return p;
    }
};

} // namespace slippaper
