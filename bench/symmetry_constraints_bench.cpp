// The symmetry constraints of a full atom table: 830 atoms of one Fd-3m phase
// with automatic codes ("VARY xyz b"), spread over the special positions 8a,
// 16c, 32e, 48f, 96g and the general 192i, half of them anisotropic from Biso.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/codes/symmetry_constraints.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;

// Gives the engine front-end roles that print nothing and never wait, so output and prompts do not
// enter the timing. A console read returns an empty line and false.
void install_silent_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view, int) {};
    r.Read_Console_Line = [](std::string &s) {
        s.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = [](int, int, int) {};
    lkrn_front_end::install_roles(r);
}

// Starting coordinates in the order 8a, 16c, 32e, 48f, 96g, 192i; the index is the kind computed
// in reset_atoms.
constexpr std::array<std::array<float, 3>, 6> Sites = {{{0.125f, 0.125f, 0.125f},
                                                        {0.0f, 0.0f, 0.0f},
                                                        {0.27f, 0.27f, 0.27f},
                                                        {0.31f, 0.125f, 0.125f},
                                                        {0.19f, 0.19f, 0.43f},
                                                        {0.07f, 0.21f, 0.33f}}};

// Atom 1 on 8a, atom 2 on 16c, the others cycling through 32e, 48f, 96g and
// 192i, each moved along its free directions so that no two share a site.
void reset_atoms() {
    for (int a = 1; a <= t::Max_Atoms; ++a) {
        // Atoms 1 and 2 get kinds 0 and 1. From atom 3 on, kinds 2 to 5 repeat: atom 6 has kind 5
        // and atom 7 has kind 2 again.
        const int kind = a <= 2 ? a - 1 : 2 + (a - 3) % 4;
        const auto &x = Sites[static_cast<std::size_t>(kind)];
        // The shift grows by 0.0011 with every group of four: atoms 3 to 6 move by 0.0011, atoms 7
        // to 10 by 0.0022. The first two sites have no free coordinate, so their shift is 0.
        const float d = 0.0011f * static_cast<float>(a <= 2 ? 0 : (a - 3) / 4 + 1);
        std::array<float, 3> p = x;
        if (kind == 2)
            p = {x[0] + d, x[1] + d, x[2] + d};
        else if (kind == 3)
            p[0] += d;
        else if (kind == 4)
            p = {x[0] + 0.5f * d, x[1] + 0.5f * d, x[2] + d};
        else if (kind == 5)
            p = {x[0] + d, x[1] + 0.7f * d, x[2] + 0.3f * d};
        // Clears the codes of every slot, so that each timed call starts from the same state and
        // not from the codes of the iteration before.
        for (int s = 1; s <= t::Atom_Slots; ++s)
            t::Atom_Param_Table.code(a, s) = 0.0f;
        for (int k = 0; k < 3; ++k)
            t::Atom_Param_Table.value(a, 1 + k) = p[static_cast<std::size_t>(k)];
        t::Atom_Param_Table.value(a, 4) = 0.6f;
        // Even atoms get -2 and odd atoms 0, which splits the table into two halves that are
        // treated differently.
        t::N_t[static_cast<std::size_t>(a - 1)] = a % 2 == 0 ? -2 : 0;
        t::Atom[static_cast<std::size_t>(a - 1)] = "A" + std::to_string(a);
        t::Typ[static_cast<std::size_t>(a - 1)] = "SI";
    }
}

// Sets up the single phase and everything that stays the same between iterations. The atoms are
// left to reset_atoms, which must run before the constraints are computed.
void build_model() {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d = {};
    d.NPATT = 1;
    lkrn_run_state::Reset_Run_State();
    t::Nph = 1;
    t::Aut = true;
    t::Cry = 0;
    auto &h = t::Phase_Header[0];
    // The phase name is also input: it carries the VARY words that ask for automatic codes on the
    // positions and on b.
    h.Name = "Spinel VARY xyz b";
    h.Nat = t::Max_Atoms;
    h.Jbt = 0;
    auto &sym = t::Phase_Symmetry[0];
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F d -3 m", sym.Space_Group);
    sym.Laue = 14;
    lkrn_crystal_metrics::set_crystal_cell({8.08f, 8.08f, 8.08f}, {90, 90, 90},
                                           t::Phase_Cell_Type[0]);
}

// Roles and model are installed once. The atom table is refilled before each call with the clock
// stopped, so only Symmetry_Constraints is measured.
void BM_Symmetry_Constraints_830_Atoms_Fd3m(benchmark::State &state) {
    install_silent_roles();
    build_model();
    for (auto _ : state) {
        state.PauseTiming();
        reset_atoms();
        state.ResumeTiming();
        lkrn_symmetry_constraints::Symmetry_Constraints(false);
        benchmark::DoNotOptimize(t::Atom_Param_Table.codes.data());
    }
}
BENCHMARK(BM_Symmetry_Constraints_830_Atoms_Fd3m)->Unit(benchmark::kMillisecond);

} // namespace
