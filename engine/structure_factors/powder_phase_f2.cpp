#include "engine/structure_factors/powder_phase_f2.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "engine/data_files/scattering_species.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/foundation/vec3.h"

namespace lkrn_powder_phase_f2 {

namespace {

namespace t = lkrn_engine_tables;

// Per phase, index ph - 1: the operators the structure factors sum over, the
// centre flag and the phase's first atom in the atom table.
struct Sf_Phase {
    int nsym = 0, icent = 1, iat0 = 0;
};
std::array<Sf_Phase, t::Max_Phases> sf_phase{};

} // namespace

void Powder_Phase_F2(int q, int k, int ph, const float h[3], float s2, float &F2) {
    const auto i = static_cast<std::size_t>(ph - 1);
    const Sf_Phase &p = sf_phase[i];
    const lkrn_vec3::Vec3 hv{h[0], h[1], h[2]};
    const int nat = t::Phase_Header[i].Nat;
    const int jbt = t::Phase_Header[i].Jbt;
    if (jbt == 4) {
        lkrn_rigid_bodies::Sf_Rigid_Body(q, k, ph, p.nsym, nat, p.iat0, p.icent, hv, s2, F2);
    } else if (jbt == 0 || jbt == 2 || jbt == -2) {
        // A profile-matching phase asks for F^2 only to start its extraction
        // from the atoms it keeps.
        lkrn_structure_factors::Sf_Nuclear(q, k, ph, p.nsym, nat, p.iat0, p.icent, hv, s2, F2);
    } else {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(lkrn_work_arrays::Reflection_Arrays.IREFS(
            static_cast<std::size_t>(k - 1), static_cast<std::size_t>(q - 1)));
        const std::array<int, 3> hkl{u.h, u.k, u.l};
        lkrn_structure_factors::Calc_Structure_Factor(q, k, ph, p.nsym, nat, p.iat0, p.icent, hkl,
                                                      hv, s2, F2, true);
    }
}

// The structure factors sum over the reduced operator list (identity first)
// and multiply by (centre x lattice points)^2; the reader keeps the whole
// multiplicity in Nsym, so the count is taken from the group itself.
void Refresh_Structure_Factor_Tables() {
    int atoms_before = 0;
    for (int ph = 1; ph <= t::Nph && ph <= t::Max_Phases; ++ph) {
        const auto i = static_cast<std::size_t>(ph - 1);
        const auto &s = t::Phase_Symmetry[i];
        Sf_Phase &p = sf_phase[i];
        p.nsym = t::Phase_Sum_Operators(t::Phase_Header[i], s, s.Nsym);
        p.icent = s.Cen == 2 ? 2 : 1;
        p.iat0 = atoms_before;
        atoms_before += t::Phase_Header[i].Nat;
        t::Nfact[i] = s.Sf_Factor_Int;
        t::Afact[i] = s.Sf_Factor;
        // The magnetic matrices and time-reversal signs the control file
        // gave, per kept operator, in the structure factors' own tables.
        auto &mm = t::Magnetic_Matrices[i];
        mm = {};
        const std::size_t nops =
            std::min(s.Mag_Matrix.size(), static_cast<std::size_t>(t::Max_Phase_Operators));
        const std::size_t nsets = std::min<std::size_t>(8, t::Max_Magnetic_Sets);
        for (std::size_t o = 0; o < nops; ++o)
            for (std::size_t m = 0; m < nsets; ++m) {
                mm.code[m][o] = s.Mag_Matrix[o][m].index;
                mm.phase[m][o] = s.Mag_Matrix[o][m].phase;
            }
        auto &tr = t::Time_Reversal_Symbols[i];
        tr.fill(0);
        for (std::size_t o = 0; o < s.TR.size() && o < tr.size(); ++o)
            tr[o] = s.TR[o];
        // Per propagation-vector index, whether a displacement wave (a moment)
        // of the phase follows the vector: a modulated phase's satellites take
        // their structural (magnetic) part by these. In a list given with its
        // opposites the wave of k scatters at -k too.
        const auto &kv = t::Propagation_Vectors[i];
        const int half = kv.Mark == 'Y' ? kv.Nvk / 2 : 0;
        auto wave_flags = [&](const auto &in, std::vector<int> &out) {
            out.assign(in.begin(), in.end());
            for (int v = 1; v <= half && v + half < static_cast<int>(out.size()); ++v)
                if (out[static_cast<std::size_t>(v)] == 1)
                    out[static_cast<std::size_t>(v + half)] = 1;
        };
        wave_flags(t::Kvec_Component_In_Use[i], t::Structural_Wave_Flag[i]);
        wave_flags(t::Kvec_In_Use[i], t::Magnetic_Wave_Flag[i]);
    }
    // The set-up leaves each atom's species and the species' scattering
    // lengths (or f', f'') in the data-file tables; the structure factors read
    // their own per-pattern copies.
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    const int npatt = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, t::Max_Patterns);
    for (int q = 1; q <= npatt; ++q) {
        for (int a = 1; a <= t::Max_Atoms; ++a) {
            auto &e = t::Species_Index(q)(a);
            e[0] = S.atom_species(a, q);
            e[1] = S.atom_mag_species(a, q);
        }
        for (int j = 1; j <= t::Max_Species; ++j) {
            const auto jj = static_cast<std::size_t>(j - 1);
            t::Dfp(q)[jj] = S.fermi_dfp(q, j);
            t::Dfpp(q)[jj] = S.dfpp(q, j);
        }
    }
    // The decoded codewords leave the atom multipliers in the table's codes;
    // the structure factors read them from their own copy.
    const auto &codes = t::Atom_Param_Table.codes;
    std::copy(codes.begin(), codes.end(), t::Atom_Param_Multipliers.begin());
}

} // namespace lkrn_powder_phase_f2
