#include "engine/export/export_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/data_files/scattering_species.h"
#include "engine/model/engine_tables.h"
#include "engine/model/first_site.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_export_support::detail {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

namespace {
Vec3 position(int a) {
    auto &at = t::Atom_Param_Table;
    return {at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z)};
}

// The set-up takes the multiplicity of each site from the control file's x, y, z, which
// for the atoms of a rigid body are not a position: only after the body is placed do
// they hold one; and a search (Cry 2 or 3) moves the atoms of the phases it scores from
// where they started (often a centre of symmetry, or one point for all). A file states
// the occupancy of the position it gives, so in such a phase the multiplicities, and the
// first site's occupancy that every occupancy is relative to, are those of the
// coordinates written.
bool placed_after_setup(int ph) {
    if (std::abs(t::Phase_Header[ix(ph)].Jbt) == 4)
        return true;
    const int cry = std::abs(t::Cry);
    return (cry == 2 || cry == 3) && std::abs(t::Phase_Pattern(ph, 1).Irf) == 4;
}
} // namespace

int site_multiplicity(int a, int ph) {
    if (!placed_after_setup(ph))
        return lkrn_phase_setup_tables::Mult(a);
    return cs::get_multip_pos(position(a), t::Phase_Symmetry[ix(ph)].Space_Group);
}

float first_site_occupancy(int ph) {
    if (!placed_after_setup(ph))
        return lkrn_phase_setup_tables::First_Site_Occupancy(ph);
    int n0 = 0;
    for (int q = 1; q < ph; ++q)
        n0 += std::max(t::Phase_Header[ix(q)].Nat, 0);
    const int nat = t::Phase_Header[ix(ph)].Nat;
    if (nat < 1)
        return 0.0f;
    const float s = lkrn_first_site::Occupancy_Sum(n0, nat);
    const int m1 = site_multiplicity(n0 + 1, ph);
    if (m1 == 0)
        return 0.0f;
    return s * static_cast<float>(t::Phase_Symmetry[ix(ph)].Space_Group.Multiplicity) /
           static_cast<float>(m1);
}

int reduced_count(int ph) {
    const auto &s = t::Phase_Symmetry[ix(ph)];
    if (s.NumOps > 0)
        return s.NumOps;
    return std::max(s.Space_Group.Num_Reduced_Ops, 1);
}

// The reader keeps the kept operators as signed rows of the rotation table with
// their translations; a phase built straight from a group uses the group's list.
void reduced_operator(int ph, int j, Mat3i &R, Vec3 &tr) {
    const auto &s = t::Phase_Symmetry[ix(ph)];
    const auto k = ix(j);
    if (k < s.Rot_Index.size() && k < s.Translation.size() && s.Rot_Index[k] != 0) {
        const int code = s.Rot_Index[k];
        const int r = std::abs(code);
        R = cs::Rot_Table[ix(std::min(r, 36))];
        if (code < 0)
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t c = 0; c < 3; ++c)
                    R(i, c) = -R(i, c);
        tr = s.Translation[k];
        return;
    }
    if (k < s.Space_Group.SymOp.size()) {
        R = s.Space_Group.SymOp[k].Rot;
        tr = s.Space_Group.SymOp[k].Tr;
        return;
    }
    R = Mat3i{};
    R(0, 0) = R(1, 1) = R(2, 2) = 1;
    tr = Vec3{};
}

std::string job_title() {
    std::string title = t::Title;
    if (title.compare(0, 4, "COMM") == 0)
        title.erase(0, 4);
    return std::string(lkrn_text::trim_right(title));
}

Vec3 rotate(int r, int e, const Vec3 &v) {
    const Mat3i &M = cs::Rot_Table[ix(std::clamp(r, 1, 36))];
    Vec3 out{};
    for (std::size_t i = 0; i < 3; ++i) {
        const float s = static_cast<float>(M(i, 0)) * v[0] + static_cast<float>(M(i, 1)) * v[1] +
                        static_cast<float>(M(i, 2)) * v[2];
        out[i] = static_cast<float>(e) * s + 0.0f;
    }
    return out;
}

int vector_index(int ph, int a, int nv) {
    const int vek = t::Vek[ix(a)];
    int v = vek;
    if (vek < 0)
        v = t::Phase_Header[ix(ph)].Nvk_Mark == 'Y' ? -vek + nv : -vek + 1;
    if (v < 1 || v > t::Max_Kvectors)
        v = 1;
    return v;
}

Vec3 kvector(int ph, int v) {
    auto &kv = t::Kvec_Param_Table;
    return {kv.value(ph, v, 1), kv.value(ph, v, 2), kv.value(ph, v, 3)};
}

int content_count(float c) {
    return static_cast<int>(c + 0.001f);
}

int time_reversal(int ph, int op) {
    const auto &s = t::Phase_Symmetry[ix(ph)];
    if (op >= 1 && op <= static_cast<int>(s.TR.size()) && s.TR[ix(op)] != 0)
        return s.TR[ix(op)];
    if (op >= 1 && op <= t::Max_Phase_Operators)
        return t::Time_Reversal_Symbols[ix(ph)][ix(op)] < 0 ? -1 : 1;
    return 1;
}

std::string operator_text(int ph, int j) {
    const auto &g = t::Phase_Symmetry[ix(ph)].Space_Group;
    if (ix(j) < g.SymopSymb.size() && !g.SymopSymb[ix(j)].empty())
        return g.SymopSymb[ix(j)];
    Mat3i R;
    Vec3 tr;
    reduced_operator(ph, j, R, tr);
    return cs::symmetry_symbol_str(R, tr);
}

Species_Content phase_one_contents(int p) {
    Species_Content out;
    const auto &s = t::Phase_Symmetry[0];
    t::Phase_Latsym(t::Phase_Header[0], s, s.Spg_Symbol);
    const float cen = static_cast<float>(s.Cen == 2 ? 2 : 1);
    const float nlat = static_cast<float>(cs::Lat_Count);
    const float nsym = static_cast<float>(reduced_count(1));
    for (int a = 1; a <= t::Phase_Header[0].Nat; ++a) {
        const int k = std::abs(t::Species_Index[ix(p)][ix(a)][0]);
        if (k < 1 || k > 16)
            continue;
        out.content[ix(k)] += cen * nlat * nsym * t::Atom_Param_Table.value(a, Atom_Slot::Occ);
        if (std::find(out.order.begin(), out.order.end(), k) == out.order.end())
            out.order.push_back(k);
    }
    return out;
}

std::string species_symbol(int p, int k) {
    return lkrn_text::fit(lkrn_scattering_species::Scattering_Species_Tables.symbol(p, k), 4);
}

} // namespace lkrn_export_support::detail
