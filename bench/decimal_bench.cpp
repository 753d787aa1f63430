#include "core/Decimal.h"
#include "core/MathUtil.h"

#include <QString>
#include <vector>

#include <benchmark/benchmark.h>

using core::Decimal;

static void BM_DecimalParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Decimal::parse(std::string_view("12345.678")));
}
BENCHMARK(BM_DecimalParse);

static void BM_DecimalAdd(benchmark::State& state)
{
    const Decimal a = Decimal::parseOr0("12345.67");
    const Decimal b = Decimal::parseOr0("0.005");
    for (auto _ : state)
        benchmark::DoNotOptimize(a + b);
}
BENCHMARK(BM_DecimalAdd);

static void BM_DecimalMultiply(benchmark::State& state)
{
    const Decimal a = Decimal::parseOr0("12345.67");
    const Decimal b = Decimal::parseOr0("3.5");
    for (auto _ : state)
        benchmark::DoNotOptimize(a * b);
}
BENCHMARK(BM_DecimalMultiply);

static void BM_DecimalDivide(benchmark::State& state)
{
    const Decimal a = Decimal::parseOr0("12345.67");
    const Decimal b = Decimal::parseOr0("3");
    for (auto _ : state)
        benchmark::DoNotOptimize(a.divide(b, 8, core::RoundingMode::Down));
}
BENCHMARK(BM_DecimalDivide);

static void BM_DecimalSum100k(benchmark::State& state)
{
    const Decimal price = Decimal::parseOr0("19.99");
    for (auto _ : state) {
        Decimal sum;
        for (int i = 0; i < 100000; ++i)
            sum += price;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DecimalSum100k);

// The path most callers take: two numeric texts in, an exact sum out.
static void BM_MathUtilAddTexts(benchmark::State& state)
{
    const QString a = QStringLiteral("12345.67");
    const QString b = QStringLiteral("0.005");
    for (auto _ : state)
        benchmark::DoNotOptimize(core::MathUtil::add(a, b));
}
BENCHMARK(BM_MathUtilAddTexts);

// A quotient without a finite expansion: the exactness test, then the cut to 8 places.
static void BM_MathUtilDivisionNonTerminating(benchmark::State& state)
{
    const QString a = QStringLiteral("100");
    const QString b = QStringLiteral("3");
    for (auto _ : state)
        benchmark::DoNotOptimize(core::MathUtil::division(a, b));
}
BENCHMARK(BM_MathUtilDivisionNonTerminating);

static void BM_DecimalToString(benchmark::State& state)
{
    const Decimal a = Decimal::parseOr0("12345.6700");
    for (auto _ : state)
        benchmark::DoNotOptimize(a.toString());
}
BENCHMARK(BM_DecimalToString);

// A 1,000-line bill: quantity times price, a discount rate, each line rounded
// to 2 places half away from zero, the lines summed, and a share of the total
// divided back onto one line.
static void BM_PriceBill1000Lines(benchmark::State& state)
{
    std::vector<Decimal> qty, price;
    for (int i = 0; i < 1000; ++i) {
        qty.push_back(Decimal::parseOr0(i % 3 == 0 ? "1.235" : "2"));
        price.push_back(Decimal(1999 + i, 2));
    }
    const Decimal rate = Decimal::parseOr0("0.88");
    for (auto _ : state) {
        Decimal total;
        for (size_t i = 0; i < qty.size(); ++i)
            total += (qty[i] * price[i] * rate).round(2, core::RoundingMode::HalfUp);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(core::MathUtil::divideTruncating8(total, Decimal(7)));
    }
}
BENCHMARK(BM_PriceBill1000Lines);
