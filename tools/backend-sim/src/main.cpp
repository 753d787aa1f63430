// backend-sim [--goods N] [--members N] <port> <data-file> [<demo-data-dir>]: serves the
// simulated back end on 127.0.0.1:<port> until interrupted. A new or empty
// data file is seeded with the demo data (read from <demo-data-dir>, else
// from BACKENDSIM_DATA_DIR, else from the source folder
// tools/backend-sim/data). --goods adds N generated goods to the first
// company for the till's local goods download; --members N generated
// members, found by the member search with "136".
#include "backendsim/Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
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
    std::vector<std::string> args;
    long long goods = 0;
    long long members = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--goods") == 0 && i + 1 < argc) {
            char* end = nullptr;
            goods = std::strtoll(argv[++i], &end, 10);
            if (!end || *end != '\0' || goods < 0 || goods > 1000000) {
                std::fprintf(stderr, "backend-sim: bad goods count %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--members") == 0 && i + 1 < argc) {
            char* end = nullptr;
            members = std::strtoll(argv[++i], &end, 10);
            if (!end || *end != '\0' || members < 0 || members > 1000000) {
                std::fprintf(stderr, "backend-sim: bad member count %s\n", argv[i]);
                return 2;
            }
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: %s [--goods N] [--members N] <port> <data-file> [<demo-data-dir>]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const long port = std::strtol(args[0].c_str(), &end, 10);
    if (!end || *end != '\0' || port <= 0 || port > 65535) {
        std::fprintf(stderr, "backend-sim: bad port %s\n", args[0].c_str());
        return 2;
    }
    try {
        backendsim::Options options;
        options.dataFile = args[1];
        if (args.size() == 3)
            options.demoDataDir = args[2];
        options.generatedGoods = goods;
        options.generatedMembers = members;
        backendsim::Simulator sim(options);
        g_sim = &sim;
        sim.start(static_cast<int>(port));
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::printf("backend-sim: serving %s (data: %s)\n", sim.baseUrl().c_str(), args[1].c_str());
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
