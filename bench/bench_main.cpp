// The main of the benchmarks run by Google Benchmark: the engine's signal handlers first, as in every
// program, then the benchmarks the command line asks for.
#include "dbase/signals.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
