// Engine-table fixtures of the CIF and VESTA writer tests: a run with one
// pattern, refined values, scattering species and site data; reading a
// written file back; and independent CIF readers run in a child process.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/data_files/scattering_species.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/capture_roles.h"

extern char **environ;

namespace lkrn_cif_test {

namespace t = lkrn_engine_tables;
namespace rg = lkrn_run_globals;
namespace wa = lkrn_work_arrays;
namespace pst = lkrn_phase_setup_tables;
using Lines = std::vector<std::string>;

inline Lines read_lines(const std::filesystem::path &p) {
    Lines out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

inline bool has(const Lines &l, const std::string &s) {
    for (const auto &x : l)
        if (x == s)
            return true;
    return false;
}
inline int index_of(const Lines &l, const std::string &s) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == s)
            return static_cast<int>(i);
    return -1;
}

// Runs /usr/bin/python3 with an argument list; -1 when it cannot be started.
inline int python(const std::vector<std::string> &args) {
    if (!std::filesystem::exists("/usr/bin/python3"))
        return -1;
    std::vector<std::string> a = {"/usr/bin/python3"};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
inline bool have_module(const std::string &m) {
    return python({"-c", "import " + m}) == 0;
}

// One pattern of laboratory X-rays, run code "C", data file "si_data", the
// refined-parameter arrays allocated and cleared.
inline void reset_run() {
    lkrn_export_test::clear_tables();
    lkrn_test::install_capture_roles();
    lkrn_test::Captured_Messages.clear();
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    lkrn_run_dimensions::Run_Dimensions.NPTS.fill(0);
    rg::Run_File_Names.fill("");
    rg::Run_File_Names[0] = "C";
    rg::Run_File_Names[1] = "si_data";
    rg::Integrated_Intensity_Pattern.fill(false);
    rg::Refined_Parameter_Count = 7;
    t::Title = "Test structure";
    t::Cry = 0;
    t::Job.fill(0);
    t::Uni.fill(0);
    t::Ilo.fill(0);
    t::Nex.fill(0);
    t::Lambda[0] = {1.5406f, 1.5444f};
    t::Thmin[0] = 10.0f;
    t::Step[0] = 0.02f;
    t::Thmax[0] = 120.0f;
    t::Itypdata = {};
    t::Plot_Pattern = 1;
    // Time-of-flight calibrations left by another test would move every d.
    for (auto *c :
         {&t::Dtt1_Effective, &t::Dtt2_Effective, &t::Dtt1t_Effective, &t::Dtt2t_Effective})
        c->fill(0.0f);
    lkrn_resolution_tables::Reset_Resolution_Tables();
    std::fill(t::Pattern_Globals.values.begin(), t::Pattern_Globals.values.end(), 0.0f);
    std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
    std::fill(t::Atom_Param_Table.param_numbers.begin(), t::Atom_Param_Table.param_numbers.end(),
              0);
    for (auto &pp : t::Phase_Pattern)
        for (auto &x : pp)
            x = {};
    auto &w = wa::Work_Arrays;
    w.VALX.release();
    w.SVALX.release();
    w.VALX.allocate({20, 1, 1});
    w.SVALX.allocate({20, 1, 1});
    w.VALX.fill(0.0f);
    w.SVALX.fill(0.0f);
    pst::Reset_Phase_Setup_Tables();
    lkrn_results_state::Reset_Results_State();
    lkrn_scattering_species::Scattering_Species_Tables = {};
    for (auto &a : lkrn_agreement_factors::Pattern_Agreement_Factors)
        a = {};
    for (auto &r : lkrn_reflection_tables::Phase_Pattern)
        for (auto &x : r)
            x = {};
    t::Mode_Vector_Table = {};
    t::N_vector_modes.fill(0);
}

// A refined parameter n with value and su (the su of a value of multiplier 1).
inline void refine(int n, float v, float s) {
    wa::Work_Arrays.VALX(static_cast<std::size_t>(n)) = v;
    wa::Work_Arrays.SVALX(static_cast<std::size_t>(n)) = s;
    auto &own = lkrn_results_state::Param_Sigma;
    if (own.size() <= static_cast<std::size_t>(n))
        own.resize(static_cast<std::size_t>(n) + 1, 0.0f);
    own[static_cast<std::size_t>(n)] = s;
}
// Cell parameter j (0..5) of phase ph in pattern p as the cycles leave it: value and su.
inline void refined_cell(int ph, int j, float v, float s, int p = 1) {
    t::Phase_Cell[ph - 1][p - 1][static_cast<std::size_t>(j)] = v;
    lkrn_results_state::Phase_Cell_Sigma[ph - 1][static_cast<std::size_t>(p - 1)]
                                        [static_cast<std::size_t>(j)] = s;
}
inline int &cell_number(int ph, int j, int p = 1) {
    return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, 6 + j, p)];
}
// Species j of pattern p with its symbol and nine X-ray coefficients.
inline void species(int p, int j, const std::string &sym, std::array<float, 9> c, float dfp = 0,
                    float dfpp = 0) {
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    S.symbol(p, j) = sym;
    auto k = lkrn_scattering_species::Species_Coeff(p, j);
    for (std::size_t i = 0; i < 9; ++i)
        k[i] = c[i];
    S.fermi_dfp(p, j) = dfp;
    S.dfpp(p, j) = dfpp;
}

} // namespace lkrn_cif_test
