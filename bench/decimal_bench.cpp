#include "core/Decimal.h"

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
