// A refresh pass over 10,000 codes against the stand-in server on loopback, and the time the
// QR codes file stays locked for the pass's read and for its rewrite.
//
//   bench_refresh_bench [--benchmark_filter=...]
#include <algorithm>
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/server/http_client.h"
#include "core/text/print_line.h"
#include "core/records/qr_codes_file.h"
#include "core/server/qr_exchanges.h"
#include "core/refresh/refresh_loop.h"
#include "core/text/uuid.h"
#include "support/standin_server.h"
#include "support/test_util.h"

namespace {

using namespace velmora;

constexpr int kCodes = 10000;
constexpr int kUsedEvery = 10;  // every tenth code is used on the server

struct Setup {
    testing::StandinServer server;
    testing::TempDir dir;
    std::filesystem::path file = dir / "qrcodes.csv";
    service::LoopSettings loop{.files = AppFiles{dir / "config.ini", dir / "token.txt"}};
    std::string content;  // the file before any pass
    qr_codes::UsedStates used;
    std::vector<std::string> codes;

    Setup() {
        nlohmann::json batch = nlohmann::json::array();
        content = "UUID;Besitzer;Erstellt;UseDate;Status\r\n";
        for (int i = 0; i < kCodes; ++i) {
            const std::string code = new_uuid();
            const bool is_used = i % kUsedEvery == 0;
            batch.push_back({{"QRCode", code},
                             {"Status", is_used ? "verwendet" : "g\u00fcltig"},
                             {"createdAt", "2024-01-02T03:04:05.000Z"},
                             {"updatedAt", "2024-02-03T04:05:06.000Z"}});
            content += code + ";" + new_uuid() + ";2024-01-02T03:04:05.000Z;" + qr_codes::kNoUseDate + ";" +
                       qr_codes::kValidStatus + "\r\n";
            if (is_used) used[code] = {"2024-02-03T04:05:06.000Z", "verwendet"};
            codes.push_back(code);
        }
        // In parts: the server reads no request body past 1 MiB as JSON.
        httplib::Client control("127.0.0.1", server.port());
        for (std::size_t first = 0; first < batch.size(); first += 1000) {
            const nlohmann::json part(batch.begin() + static_cast<std::ptrdiff_t>(first),
                                      batch.begin() + static_cast<std::ptrdiff_t>(std::min(first + 1000, batch.size())));
            const auto answer = control.Post("/_control/codes", part.dump(), "application/json");
            if (!answer || answer->status != 200) throw std::runtime_error("the server did not take the codes");
        }
        testing::write_file(dir / "config.ini",
                            "[API]\nurl = " + server.url() + "\n\n[PROXY]\nhttp = \nhttps = \n\n[DATABASE]\n" +
                                "path_database = personen.csv\npath_qrcodes = " + file.string() + "\n");
        testing::write_file(file, content);
        set_line_sink([](const std::string&) {});
    }
};

Setup& setup() {
    static Setup instance;  // made on the main thread, which outlives the server process
    return instance;
}

void BM_RefreshPass10k(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        testing::write_file(s.file, s.content);
        s.server.clear_requests();
        state.ResumeTiming();
        service::run_pass(s.loop, s.server.url(), Proxies{}, s.server.token());
    }
    state.counters["lookups_per_s"] =
        benchmark::Counter(kCodes, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RefreshPass10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Look-ups alone on one client: the rate and how many connections were opened on the way.
void BM_LookUpsOneClient(benchmark::State& state) {
    Setup& s = setup();
    HttpClient client(Proxies{});
    long opened = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(qr::look_up(client, s.server.url(), s.server.token(), s.codes[next]));
        } catch (const qr::LookupFailure&) {
            // The server answers a code not used yet with 404: a whole round trip all the same.
        }
        opened += client.new_connections();
        next = (next + 1) % s.codes.size();
    }
    state.counters["connections_opened"] = static_cast<double>(opened);
    state.counters["lookups_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LookUpsOneClient)->Iterations(kCodes)->UseRealTime();

// The pass's read: the whole call holds the lock from open to close.
void BM_LoadLocked10k(benchmark::State& state) {
    Setup& s = setup();
    testing::write_file(s.file, s.content);
    for (auto _ : state) benchmark::DoNotOptimize(qr_codes::load(s.file));
}
BENCHMARK(BM_LoadLocked10k)->Unit(benchmark::kMillisecond);

// The pass's rewrite with 1,000 used codes: re-read, rebuild, truncate, write, fsync.
void BM_RewriteLocked10k(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        testing::write_file(s.file, s.content);
        state.ResumeTiming();
        qr_codes::rewrite_states(s.file, s.used);
    }
}
BENCHMARK(BM_RewriteLocked10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
