// Compute_PDF_Pattern of PAIRON: NAC in a 3 x 3 x 3 supercell (2268 atoms, anisotropic)
// from 0.5 to 50 A, and PbSO4 in its cell to 100 A, both by 0.01 A.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/runtime/units.h"
#include "tools/pairon/pdf.h"

namespace pdf = lkrn_pdf;
namespace rt = lkrn_runtime;

namespace {

const std::filesystem::path Data = std::filesystem::path(LATKERN_TEST_DATA) / "pairon";

// Reads a fixture job with its range replaced and the extra phase lines, and prepares the
// grid of pattern 1 as the program does.
void load(const std::string &name, const std::string &range, const std::string &phase_lines) {
    std::ifstream in(Data / (name + ".lkf"));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    text.replace(text.find("PDF_RANGE 1 0.01 20"), 19, "PDF_RANGE " + range);
    text.replace(text.find("Cell"), 0, phase_lines);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pairon_bench";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "job.lkf") << text;
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Write;
    rt::open_unit(6, "/dev/null", opt);
    rt::open_unit(88, "/dev/null", opt);
    pdf::Lun_Out = 88;
    bool ok = false;
    pdf::Read_Pairon_LKF((dir / "job").string(), "LKF", ok);
    if (!ok)
        throw std::runtime_error("pairon_bench: job not read");
    pdf::Set_Pair_Scattering();
    pdf::PDF_Pattern &P = pdf::Patterns[0];
    const int n = static_cast<int>(std::lround((P.Rmax - P.Rmin) / P.Rstep)) + 1;
    pdf::Allocate_PDF_Pattern(P, n);
    for (int i = 0; i < n; ++i)
        P.R[static_cast<std::size_t>(i)] = P.Rmin + static_cast<float>(i) * P.Rstep;
    pdf::Phases[0].Keep_Pairs = true;
}

void run(benchmark::State &state) {
    for (auto _ : state) {
        pdf::Compute_PDF_Pattern(1, 1, pdf::Patterns[0]);
        benchmark::DoNotOptimize(pdf::Patterns[0].Gcalc.data());
    }
    state.counters["atoms"] = pdf::Super_Atoms[0].Natoms;
    state.counters["pairs"] = static_cast<double>(pdf::Pairs_PDF.Codes.size());
    state.counters["points"] = pdf::Patterns[0].npts;
}

void BM_Compute_PDF_NAC_333_to_50(benchmark::State &state) {
    load("nac_xray", "0.5 0.01 50", "SUPCEL 3 3 3 N\n");
    run(state);
}
BENCHMARK(BM_Compute_PDF_NAC_333_to_50)->Unit(benchmark::kSecond);

void BM_Compute_PDF_PbSO4_to_100(benchmark::State &state) {
    load("pbso4_neutron", "0.5 0.01 100", "");
    run(state);
}
BENCHMARK(BM_Compute_PDF_PbSO4_to_100)->Unit(benchmark::kSecond);

} // namespace
