// A certificate of 100 pages, from the press of a delivery to the written "bescheinigung.pdf":
// QR symbols and images, overlay, merge onto the template and the write. Reports the file size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/certificate/certificate_delivery.h"
#include "core/text/print_line.h"
#include "core/text/uuid.h"
#include "support/test_util.h"

namespace {

using namespace velmora;

// Reports success without opening anything, so no viewer starts during a run and the delivery code
// sees a working default action.
struct NoAction : platform::DefaultAction {
    bool open(const std::string&) override { return true; }
};
// Answers as if no path had been chosen, so a run never waits for a user.
struct NoDialog : platform::SaveFileDialog {
    std::optional<std::filesystem::path> ask_pdf_path() override { return std::nullopt; }
};
// Hands the benchmark's own directory to the deliveries as the temporary one; the file size is
// read from there at the end.
struct Temp : platform::TempDirectory {
    explicit Temp(std::filesystem::path p) : dir(std::move(p)) {}
    std::filesystem::path path() override { return dir; }
    std::filesystem::path dir;
};

// print selects the delivery to time: print_pdf or email_pdf, both with the same content and
// codes.
void BM_Certificate(benchmark::State& state, bool print) {
    // Dropping the printed lines keeps terminal output out of the timing. The old sink is put back
    // at the end for the next benchmark.
    const LineSink previous = set_line_sink([](const std::string&) {});
    testing::TempDir dir;
    NoAction action;
    NoDialog dialog;
    Temp temp(dir.path());
    const std::filesystem::path source = VELMORA_SOURCE_DIR;
    CertificateDeliveries deliveries(action, dialog, temp, source / "res/templates",
                                     source / kCertificateFont);
    const CertificateContent content{{{"UUID", new_uuid()},
                                      {"Anrede", "Frau"},
                                      {"Vorname", "Özlem"},
                                      {"Nachname", "Yılmaz-Müller"},
                                      {"Strasse", "Bahnhofstraße"},
                                      {"Hausnummer", "27a"},
                                      {"Ort", "Neustadt an der Weinstraße"},
                                      {"Postleitzahl", "23456"}},
                                     "Jürgen",
                                     "Schäfer",
                                     {2026, 3, 5}};
    // The codes are made before the timed loop, one per unit of the benchmark argument, and each
    // iteration uses the same list again.
    std::vector<std::string> uuids;
    for (int64_t i = 0; i < state.range(0); ++i) uuids.push_back(new_uuid());

    for (auto _ : state) {
        if (print) deliveries.print_pdf(content, uuids);
        else deliveries.email_pdf(content, uuids);
    }
    // Read after the loop, so it is the size of the file as the last iteration left it. file_size
    // throws when there is no such file, so a delivery that writes nothing here does not go
    // unnoticed.
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(dir / certificate_folder_name() / kCertificateFile)) / 1024.0;
    set_line_sink(previous);
}

// The run with one code beside the run with 100 separates the fixed cost from the cost per code.
BENCHMARK_CAPTURE(BM_Certificate, print, true)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Certificate, letterhead, false)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
