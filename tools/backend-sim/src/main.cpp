// backend-sim <port> <data-file> [<demo-data-dir>]: serves the simulated back
// end on 127.0.0.1:<port> until interrupted. A new or empty data file is
// seeded with the demo data (read from <demo-data-dir>, else from
// BACKENDSIM_DATA_DIR, else from the source folder tools/backend-sim/data).
#include "backendsim/Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <chrono>

namespace {
backendsim::Simulator* g_sim = nullptr;
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <port> <data-file> [<demo-data-dir>]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long port = std::strtol(argv[1], &end, 10);
    if (!end || *end != '\0' || port <= 0 || port > 65535) {
        std::fprintf(stderr, "backend-sim: bad port %s\n", argv[1]);
        return 2;
    }
    try {
        backendsim::Options options;
        options.dataFile = argv[2];
        if (argc == 4)
            options.demoDataDir = argv[3];
        backendsim::Simulator sim(options);
        g_sim = &sim;
        sim.start(static_cast<int>(port));
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::printf("backend-sim: serving %s (data: %s)\n", sim.baseUrl().c_str(), argv[2]);
        std::fflush(stdout);
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sim.stop();
        g_sim = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backend-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
