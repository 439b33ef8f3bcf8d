// Read_Cif_Structure on generated CIFs of many atoms with an anisotropic loop: the time
// and the peak resident memory should grow linearly with the atoms. Run one size per
// process (--benchmark_filter=.../1000$) so that the peak belongs to that size.
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "library/structure_files/structure_files.h"

namespace {

namespace sf = lkrn_structure_files;

// std::to_string writes six decimals, so for a value in [0, 1) the first eight characters are the
// whole number: 1/97 gives "0.010309". From 10 upwards the cut would drop decimals.
std::string fixed(double v) {
    std::string s = std::to_string(v);
    return s.substr(0, 8);
}

// Builds the file text as lines: cell and space group, one loop of atoms, one loop of anisotropic
// values. Both loops build the labels C1 to Cn from the same index, so each atom has exactly one
// anisotropic row under its own label.
std::vector<std::string> generated_cif(int natoms) {
    std::vector<std::string> l = {"data_generated",
                                  "_cell_length_a 40.123(2)",
                                  "_cell_length_b 41.456(3)",
                                  "_cell_length_c 42.789(4)",
                                  "_cell_angle_alpha 90",
                                  "_cell_angle_beta 101.5(1)",
                                  "_cell_angle_gamma 90",
                                  "_symmetry_space_group_name_H-M 'P 21/c'",
                                  "loop_",
                                  "_atom_site_label",
                                  "_atom_site_type_symbol",
                                  "_atom_site_fract_x",
                                  "_atom_site_fract_y",
                                  "_atom_site_fract_z",
                                  "_atom_site_U_iso_or_equiv",
                                  "_atom_site_adp_type",
                                  "_atom_site_occupancy"};
    for (int i = 0; i < natoms; ++i) {
        // The moduli are different primes, so a triple of coordinates comes back only after 97 *
        // 89 * 83 = 716539 atoms, far above the sizes used here. Atom i = 97, for example, has x =
        // 0 again but y = 8/89 and z = 14/83.
        const double x = (i % 97) / 97.0, y = (i % 89) / 89.0, z = (i % 83) / 83.0;
        l.push_back("C" + std::to_string(i + 1) + " C " + fixed(x) + "(3) " + fixed(y) + "(3) " +
                    fixed(z) + "(3) 0.0213(5) Uani 1");
    }
    // The columns run 11, 22, 33, 23, 13, 12, and the six values of every row below follow that
    // order; change both together.
    l.insert(l.end(), {"", "loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
                       "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_23",
                       "_atom_site_aniso_U_13", "_atom_site_aniso_U_12"});
    for (int i = 0; i < natoms; ++i)
        l.push_back("C" + std::to_string(i + 1) +
                    " 0.0210(4) 0.0220(4) 0.0230(4) 0.0010(3) 0.0020(3) 0.0030(3)");
    return l;
}

// The text is generated once, outside the timed loop. The same cell, group and atom list receive
// every read, so a read that added to the list instead of refilling it would fail the atom count
// after the loop.
void BM_Read_Cif_Structure(benchmark::State &state) {
    const std::vector<std::string> lines = generated_cif(static_cast<int>(state.range(0)));
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
    for (auto _ : state) {
        // Runs before each read and inside the timed loop, so its small cost is part of the
        // result.
        sf::init_err_form();
        sf::Read_Cif_Structure(lines, static_cast<int>(lines.size()), cell, spg, atoms);
        benchmark::DoNotOptimize(atoms.Natoms);
    }
    if (sf::ERR_Form || atoms.Natoms != state.range(0))
        state.SkipWithError("the generated CIF did not read");
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is the highest value
    // since the process started, so it also includes the generated lines held in memory.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
    // The rate flag gives atoms * iterations / time and kInvert turns it over, so the stored value
    // is seconds per atom: 1000 atoms read in 2 ms give 2e-6.
    state.counters["us_per_atom"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Read_Cif_Structure)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A SHELX result file of natoms anisotropic atoms (two lines each).
std::vector<std::string> generated_res(int natoms) {
    // LATT 1 (primitive, with an inversion centre) and the single SYMM operator give the same P
    // 21/c symmetry that the generated CIF names. The cell is the same too.
    std::vector<std::string> l = {"TITL generated",
                                  "CELL 0.71073 40.123 41.456 42.789 90 101.5 90",
                                  "ZERR 4 0.002 0.003 0.004 0 0.1 0",
                                  "LATT 1",
                                  "SYMM -X,1/2+Y,1/2-Z",
                                  "SFAC C H",
                                  "UNIT 100 100",
                                  "FVAR 1.0 0.5"};
    for (int i = 0; i < natoms; ++i) {
        const double x = (i % 97) / 97.0, y = (i % 89) / 89.0, z = (i % 83) / 83.0;
        // The remainder keeps the label within the four characters of a SHELX atom name, so labels
        // repeat: atom i = 1000 is C0 again. The 1 after the label picks the first SFAC element,
        // C, and the closing "=" says that the record goes on in the next line.
        l.push_back("C" + std::to_string(i % 1000) + " 1 " + fixed(x) + " " + fixed(y) + " " +
                    fixed(z) + " 11.00000 0.0210 0.0220 =");
        // Continuation with U33, U23, U13 and U12; it must directly follow the line that ends in
        // "=".
        l.push_back("    0.0230 0.0010 0.0020 0.0030");
    }
    l.insert(l.end(), {"HKLF 4", "END"});
    return l;
}

// Writes the lines to a file of that name in the temporary folder, replacing one left there. The
// stream is closed on return, so the file is complete when the caller opens it; deleting it is
// left to the caller.
std::string write_temp(const std::string &name, const std::vector<std::string> &lines) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream out(path);
    for (const std::string &l : lines)
        out << l << '\n';
    return path;
}

// The common entry, from the file: reading the lines and the structure.
void read_file_bench(benchmark::State &state, const std::string &path, const char *mode) {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
    for (auto _ : state) {
        // The file is opened and parsed afresh in each iteration, so the time includes the file
        // access, unlike the benchmark that reads from lines in memory.
        sf::Read_Structure_File(path, cell, spg, atoms, mode);
        benchmark::DoNotOptimize(atoms.Natoms);
    }
    if (sf::ERR_Form || atoms.Natoms != state.range(0))
        state.SkipWithError("the generated file did not read");
    // Reached after a failed check as well, since SkipWithError does not return from this
    // function. The path must therefore be a file made for this one call.
    std::remove(path.c_str());
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
    state.counters["us_per_atom"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The file is written while the arguments are evaluated, before the timed loop. The library may
// call this function several times to settle the iteration count, and each call needs a new file
// because the previous one deleted its own.
void BM_Read_Structure_File_Res(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    read_file_bench(state, write_temp("latkern_bench.res", generated_res(n)), "res");
}
BENCHMARK(BM_Read_Structure_File_Res)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Read_Structure_File_Cif(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    read_file_bench(state, write_temp("latkern_bench.cif", generated_cif(n)), "CIF");
}
BENCHMARK(BM_Read_Structure_File_Cif)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
