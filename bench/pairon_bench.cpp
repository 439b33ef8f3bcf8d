// The PDF module of PAIRON: Compute_PDF_Pattern for NAC in a 3 x 3 x 3 supercell (2268
// atoms, anisotropic) from 0.5 to 50 A and for PbSO4 in its cell to 100 A, both by 0.01 A;
// Update_PDF against Compute_PDF_Pattern for PbSO4 to 50 A; Transform_SQ_To_Gr and its
// product form for 3000 Q x 2000 r; and how the calculation to 20 A grows with the sites (P 1
// blocks of rock salt, 64 to 5,832 sites, whose n(n+1)/2 pair types a run lists) and with the
// atoms of a cell (its 8-site P 1 cell repeated up to 11 x 11 x 11 times, 10,648 atoms).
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

// Rock salt (a 5.64 A) as a P 1 block of n x n x n cells, 8 n^3 sites, as a job to 20 A
// by 0.01 A (neutrons), its cell repeated s x s x s times.
void load_rock_salt(int n, int s) {
    const double a = 5.64 * n;
    std::string t = "TITLE rock salt\nPATTERN_1   1.0\n   TITLE rock salt\n   RADIATION N\n"
                    "   PDF_RANGE 1 0.01 20\nPHASE_1   1.0\n   TITLE rock salt\n";
    if (s > 1)
        t += "   SUPCEL " + std::to_string(s) + " " + std::to_string(s) + " " + std::to_string(s) +
             " N\n";
    t += "Cell " + std::to_string(a) + " " + std::to_string(a) + " " + std::to_string(a) +
         " 90 90 90\nSpgr P 1\n";
    const double base[8][3] = {{0, 0, 0},   {0.5, 0.5, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5},
                               {0.5, 0, 0}, {0, 0.5, 0},   {0, 0, 0.5},   {0.5, 0.5, 0.5}};
    int k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < n; ++l)
                for (int b = 0; b < 8; ++b, ++k)
                    t += std::string("Atom ") + (b < 4 ? "Na" : "Cl") + std::to_string(k) +
                         (b < 4 ? " Na " : " Cl ") + std::to_string((base[b][0] + i) / n) + " " +
                         std::to_string((base[b][1] + j) / n) + " " +
                         std::to_string((base[b][2] + l) / n) + " 0.5\n";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pairon_bench";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "job.lkf") << t;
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
    const int npts = static_cast<int>(std::lround((P.Rmax - P.Rmin) / P.Rstep)) + 1;
    pdf::Allocate_PDF_Pattern(P, npts);
    for (int i = 0; i < npts; ++i)
        P.R[static_cast<std::size_t>(i)] = P.Rmin + static_cast<float>(i) * P.Rstep;
    pdf::Phases[0].Keep_Pairs = true;
}

void BM_Compute_PDF_RockSalt_P1_Sites(benchmark::State &state) {
    load_rock_salt(static_cast<int>(state.range(0)), 1);
    run(state);
}
BENCHMARK(BM_Compute_PDF_RockSalt_P1_Sites)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(9)
    ->Unit(benchmark::kSecond);

void BM_Compute_PDF_RockSalt_Supercell(benchmark::State &state) {
    load_rock_salt(1, static_cast<int>(state.range(0)));
    run(state);
}
BENCHMARK(BM_Compute_PDF_RockSalt_Supercell)->Arg(4)->Arg(8)->Arg(11)->Unit(benchmark::kSecond);

// PbSO4 to 50 A: the full calculation, and the update from its shells.
void load_pbso4_50() {
    load("pbso4_neutron", "0.5 0.01 50", "");
    pdf::Compute_PDF_Pattern(1, 1, pdf::Patterns[0]);
    pdf::Cur_Pattern = pdf::Patterns[0];
    pdf::Cur_Phase = pdf::Phases[0];
    pdf::Cur_Pair_Types = pdf::Pair_Types(0, 0);
    pdf::Cur_Sites = pdf::Sites[0];
    pdf::Cur_Super_Atoms = pdf::Super_Atoms[0];
    pdf::Cur_Orth = pdf::Cells[0].Cr_Orth_cel;
    pdf::Set_Pair_Displacement_Tensors(pdf::Sites[0], pdf::Cells[0], pdf::Cur_Pair_Types);
}

void BM_Compute_PDF_PbSO4_to_50(benchmark::State &state) {
    load_pbso4_50();
    run(state);
}
BENCHMARK(BM_Compute_PDF_PbSO4_to_50)->Unit(benchmark::kMillisecond);

void BM_Update_PDF_PbSO4_to_50(benchmark::State &state) {
    load_pbso4_50();
    for (auto _ : state) {
        pdf::Update_PDF();
        benchmark::DoNotOptimize(pdf::Cur_Pattern.Gcalc.data());
    }
    std::size_t shells = 0;
    for (const pdf::Pair_Shell &s : pdf::Pairs_PDF.Shells)
        shells += static_cast<std::size_t>(s.N_Shells);
    state.counters["shells"] = static_cast<double>(shells);
    state.counters["pairs"] = static_cast<double>(pdf::Pairs_PDF.Codes.size());
}
BENCHMARK(BM_Update_PDF_PbSO4_to_50)->Unit(benchmark::kMillisecond);

// A shell's Y(Q) on 3000 Q and a grid of 2000 r.
pdf::Dense_Matrix<float> sq_table() {
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Write;
    rt::open_unit(6, "/dev/null", opt);
    pdf::Dense_Matrix<float> t(3000, 2);
    for (std::size_t i = 0; i < 3000; ++i) {
        const float q = 0.01f * static_cast<float>(i);
        t(i, 0) = q;
        t(i, 1) = 2.0f * std::sin(2.5f * q) / 2.5f * std::exp(-0.005f * q * q);
    }
    pdf::Cur_Pattern = pdf::PDF_Pattern{};
    pdf::Allocate_PDF_Pattern(pdf::Cur_Pattern, 2000);
    for (std::size_t j = 0; j < 2000; ++j)
        pdf::Cur_Pattern.R[j] = 0.5f + 0.01f * static_cast<float>(j);
    return t;
}

void BM_Transform_SQ_To_Gr_3000x2000(benchmark::State &state) {
    const pdf::Dense_Matrix<float> t = sq_table();
    pdf::Cur_Pattern.Use_Modif = state.range(0) != 0;
    for (auto _ : state) {
        pdf::Transform_SQ_To_Gr(t);
        benchmark::DoNotOptimize(pdf::Cur_Pattern.Gobs.data());
    }
}
BENCHMARK(BM_Transform_SQ_To_Gr_3000x2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Transform_SQ_To_Gr_Product_3000x2000(benchmark::State &state) {
    const pdf::Dense_Matrix<float> t = sq_table();
    pdf::Cur_Pattern.Use_Modif = state.range(0) != 0;
    for (auto _ : state) {
        pdf::Transform_SQ_To_Gr_Product(t);
        benchmark::DoNotOptimize(pdf::Cur_Pattern.Gobs.data());
    }
}
BENCHMARK(BM_Transform_SQ_To_Gr_Product_3000x2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
