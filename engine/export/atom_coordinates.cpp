/*
 * Writes the positions of a phase's atoms and their symmetry images to an output unit, with
 * moments and phases for magnetic phases. Write_Atom_Coordinates_File drives it: it opens the
 * unit, writes title, cell and symbol, settles the operators, then applies them to each atom it
 * keeps and reduces the result into the cell. Images go out as plain records or, for magnetic
 * phases, through Write_Magnetic_Atm_Image, which also needs the lattice translation of the
 * reduction. The moments of the current atom and the cone frame live in file-scope variables, so
 * the driver must set both before its atom loop.
 */
#include "engine/export/atom_coordinates.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/export/export_support.h"
#include "engine/export/studio_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/output/moment_helpers.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_atom_coordinates {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace cs = lkrn_crystallographic_symmetry;
namespace mg = lkrn_math_general;
namespace ed = lkrn_export_support::detail;
namespace sd = lkrn_studio_file::detail;
using ed::ix;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using std::string;

constexpr int Unit = 22;

// The sign of Jbt does not matter here. A phase of type 15 counts as magnetic unless Jdi is 2; in
// that case it still gets the vector header, but its images are written as plain records.
bool magnetic_phase(int k) {
    const auto &h = t::Phase_Header[ix(k)];
    const int jbt = std::abs(h.Jbt);
    return jbt == 1 || jbt == 5 || jbt == 10 || (jbt == 15 && h.Jdi != 2);
}

float dot(const Vec3 &a, const Vec3 &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Two positions within 0.0002 of each other along every axis, modulo 1.
bool same_site(const Vec3 &p, const Vec3 &q) {
    // Taking the shorter way round the cell lets sites on both sides of a face match: 0.99990 and
    // 0.00005 differ by 0.99985, and 1 - 0.99985 = 0.00015 is within the tolerance.
    for (std::size_t c = 0; c < 3; ++c) {
        float d = std::fabs(p[c] - q[c]);
        d -= std::floor(d);
        if (std::min(d, 1.0f - d) > 0.0002f)
            return false;
    }
    return true;
}

bool listed(const std::vector<Vec3> &list, const Vec3 &q) {
    for (const Vec3 &p : list)
        if (same_site(p, q))
            return true;
    return false;
}

// One pass: lowered once at or above 0.99999, raised once below 0.
Vec3 one_pass(Vec3 q) {
    // One shift is enough for the negative of a reduced position, which lies above -1: -0.25
    // becomes 0.75. A centring sum such as 0.75 + 0.5 = 1.25 becomes 0.25.
    for (std::size_t c = 0; c < 3; ++c) {
        if (q[c] >= 0.99999f)
            q[c] -= 1.0f;
        if (q[c] < 0.0f)
            q[c] += 1.0f;
    }
    return q;
}

// The image number n is the length of the caller's list after the image was added, so an atom Fe1
// gives Fe1_1, Fe1_2 and so on.
void image_record(int a, int n, const Vec3 &x) {
    string name = string(lkrn_text::trim_right(t::Atom[ix(a)])) + "_" + rt::int_text(n);
    rt::write_unit(Unit, "(a8,1x,3f8.5)", {lkrn_text::fit(name, 8), x[0], x[1], x[2]});
}

// A centrosymmetric magnetic phase gets its group rebuilt with the inversion
// as a generator; the added operators take the magnetic codes of their partners.
void rebuild_with_inversion(int k, int offset) {
    // The generator texts are gathered before Set_SpaceGroup replaces the group they describe.
    // With 4 reduced operators the group is built from 5 generators, and Mag_Matrix is given at
    // least 8 entries.
    auto &s = t::Phase_Symmetry[ix(k)];
    const int nsym = ed::reduced_count(k);
    std::vector<string> gens;
    for (int j = 1; j <= nsym; ++j)
        gens.push_back(ed::operator_text(k, j));
    gens.push_back("-x,-y,-z");
    cs::Set_SpaceGroup(s.Spg_Symbol, s.Space_Group, &gens, static_cast<int>(gens.size()), "GEN");
    // The table only grows; a longer one keeps its size and its codes.
    if (s.Mag_Matrix.size() < static_cast<std::size_t>(2 * nsym))
        s.Mag_Matrix.resize(static_cast<std::size_t>(2 * nsym));
    for (int i = 1; i <= t::Phase_Header[ix(k)].Nat; ++i) {
        // Only sets 1 to 8 have a column in the code table. Atoms sharing a set repeat the same
        // copy, which changes nothing.
        const int set = t::Mag[ix(offset + i)];
        if (set < 1 || set > 8)
            continue;
        // Operator j + nsym takes the code of operator j, so this relies on the rebuilt group
        // listing the inverted operators after the first nsym and in the same order.
        for (int j = 1; j <= nsym; ++j)
            s.Mag_Matrix[ix(j + nsym)][ix(set)].index = s.Mag_Matrix[ix(j)][ix(set)].index;
    }
}

struct Atom_Moment {
    Vec3 R, I, A;
};

// The helix frame of a conical phase, taken from its first atom.
struct Cone_Frame {
    // The vectors carry the cell lengths as factors and so are not of unit length. With both
    // angles 0 they are (a, 0, 0), (0, b, 0) and (0, 0, c).
    Vec3 e_theta, e_phi, e_r;
};

Vec3 times(const Mat3 &C, const Vec3 &v) {
    Vec3 out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = C(i, 0) * v[0] + C(i, 1) * v[1] + C(i, 2) * v[2];
    return out;
}

// The angles are in degrees and come from the atom passed as first, so every atom of the phase
// shares one cone axis, whatever its own PhCon and ThCon hold.
Cone_Frame cone_frame(int k, int first) {
    const auto &c = t::Phase_Cell_Type[ix(k)];
    const float phi = t::Atom_Param_Table.value(first, Atom_Slot::PhCon),
                theta = t::Atom_Param_Table.value(first, Atom_Slot::ThCon);
    const float cp = mg::cosd_sp(phi), sp = mg::sind_sp(phi);
    const float ct = mg::cosd_sp(theta), st = mg::sind_sp(theta);
    const float a = c.cell[0], b = c.cell[1], cc = c.cell[2];
    return {{a * cp * ct, b * sp * ct, -cc * st},
            {-a * sp, b * cp, 0.0f},
            {a * cp * st, b * sp * st, cc * ct}};
}

// There are three sources: modulus and cone angle for a conical phase of either sign, spherical
// values for types -1, -10 and -15, and components along the axes for the rest. The conical test
// must come first, as it ignores the sign.
Atom_Moment atom_moment(int k, int a, const Cone_Frame &f) {
    const auto &h = t::Phase_Header[ix(k)];
    Atom_Moment m;
    if (std::abs(h.Jbt) == 5) {
        const Mat3 &C = t::Phase_Cell_Type[ix(k)].Orth_Cr_cel;
        const float mod = t::Atom_Param_Table.value(a, Atom_Slot::Rmom),
                    psi = t::Atom_Param_Table.value(a, Atom_Slot::RPhi);
        // RPhi serves here as the opening angle of the cone. With Rmom 2 and RPhi 90, s is 2 and c
        // is 0, so the whole moment turns in the plane of R and I; with RPhi 0 it lies wholly
        // along the axis in A.
        const float s = mod * mg::sind_sp(psi), c = mod * mg::cosd_sp(psi);
        auto scaled = [](const Vec3 &e, float x) { return Vec3{e[0] * x, e[1] * x, e[2] * x}; };
        m.R = times(C, scaled(f.e_theta, s));
        m.I = times(C, scaled(f.e_phi, s));
        m.A = times(C, scaled(f.e_r, c));
        return m;
    }
    if (h.Jbt == -1 || h.Jbt == -10 || h.Jbt == -15) {
        const Mat3 S = sd::cryst_matrix(k);
        const Vec3 ones{1.0f, 1.0f, 1.0f};
        lkrn_moment_helpers::Spherical_Moment_To_Cryst(
            t::Atom_Param_Table.value(a, Atom_Slot::Rmom),
            t::Atom_Param_Table.value(a, Atom_Slot::RPhi),
            t::Atom_Param_Table.value(a, Atom_Slot::RThet), S, ones, m.R);
        lkrn_moment_helpers::Spherical_Moment_To_Cryst(
            t::Atom_Param_Table.value(a, Atom_Slot::Imom),
            t::Atom_Param_Table.value(a, Atom_Slot::IPhi),
            t::Atom_Param_Table.value(a, Atom_Slot::IThet), S, ones, m.I);
        return m;
    }
    m.R = {t::Atom_Param_Table.value(a, Atom_Slot::Rx), t::Atom_Param_Table.value(a, Atom_Slot::Ry),
           t::Atom_Param_Table.value(a, Atom_Slot::Rz)};
    m.I = {t::Atom_Param_Table.value(a, Atom_Slot::Ix), t::Atom_Param_Table.value(a, Atom_Slot::Iy),
           t::Atom_Param_Table.value(a, Atom_Slot::Iz)};
    return m;
}

// A negative Nvk counts as none, and the mark Y halves the count: Nvk 4 gives 2 vectors.
int vector_count(int k) {
    const auto &h = t::Phase_Header[ix(k)];
    int nv = std::max(h.Nvk, 0);
    if (h.Nvk_Mark == 'Y')
        nv /= 2;
    return nv;
}

// The vector number v indexes the list directly, without the shift that ix applies to k. A list
// too short to hold v reads as flag 0.
int flag_of(const std::array<std::vector<int>, t::Max_Phases> &flags, int k, int v) {
    const auto &f = flags[ix(k)];
    return static_cast<std::size_t>(v) < f.size() ? f[static_cast<std::size_t>(v)] : 0;
}

// Moments of the atom being written, kept between its images.
struct Current_Atom {
    // Zero stands for no atom yet, as atom numbers start at 1.
    int a = 0;
    Atom_Moment m;
};
Current_Atom current;
// Write_Magnetic_Atm_Image reads this frame but never sets it, so it must already belong to the
// phase being written.
Cone_Frame frame;

} // namespace

// Gives x_red = x + L within rounding, with L whole numbers. For x = -0.25, x_red is 0.75 and L is
// 1; for x = 1.3 they are 0.3 and -1.
void Reduce_To_Cell(const Vec3 &x, Vec3 &x_red, Vec3 &L) {
    for (std::size_t c = 0; c < 3; ++c) {
        float r = x[c] - std::floor(x[c]);
        // A coordinate just under 1 is put at 0 so that it does not appear at the far face. L is
        // rounded because r then differs from x by slightly less than a whole number: 0.999995
        // gives r = 0 and L = -1.
        if (r >= 0.99999f)
            r = 0.0f;
        L[c] = std::round(r - x[c]);
        x_red[c] = r;
    }
}

void Write_Magnetic_Atm_Header(int unit, int k) {
    const auto &h = t::Phase_Header[ix(k)];
    rt::write_unit(unit, "(a,i3)", {"JBTV ", 1});
    const int nv = vector_count(k);
    // A conical phase with Irf 0 lists the zero vector first, for the constant part along the
    // axis, and its propagation vector second. The MK_P records 1 and 2 of each image refer to
    // these two in that order.
    if (std::abs(h.Jbt) == 5 && t::Phase_Pattern[ix(k)][0].Irf == 0) {
        const Vec3 k1 = ed::kvector(k, 1);
        rt::write_unit(unit, "(a,i3)", {"VECK ", nv + 1});
        rt::write_unit(unit, "(a,i1,a,3f9.5)", {"Vk_", 1, " ", 0.0f, 0.0f, 0.0f});
        rt::write_unit(unit, "(a,i1,a,3f9.5)", {"Vk_", 2, " ", k1[0], k1[1], k1[2]});
        return;
    }
    rt::write_unit(unit, "(a,i3)", {"VECK ", nv});
    for (int v = 1; v <= nv; ++v) {
        const Vec3 kv = ed::kvector(k, v);
        // A vector with neither flag set is still tagged MAG, one column further left than a
        // vector flagged as magnetic only.
        const bool D = flag_of(t::Structural_Wave_Flag, k, v) != 0;
        const bool M = flag_of(t::Magnetic_Wave_Flag, k, v) != 0;
        const char *tag = !D && !M  ? " MAG            "
                          : D && !M ? "  DEP           "
                          : !D      ? "  MAG           "
                                    : "DEP MAG         ";
        rt::write_unit(unit, "(a,i1,a,3f9.5,3x,a)", {"Vk_", v, " ", kv[0], kv[1], kv[2], tag});
    }
}

// Writes one image of atom a under operator j. x_red and L must come from the same Reduce_To_Cell
// call, since the phase is made up for the translation L that brought the image into the cell.
void Write_Magnetic_Atm_Image(int unit, int k, int a, int j, const Vec3 &x_red, const Vec3 &L) {
    const auto &h = t::Phase_Header[ix(k)];
    const auto &sym = t::Phase_Symmetry[ix(k)];
    // The moments depend on the atom and not on the operator, so they are worked out at its first
    // image and reused for the others.
    if (current.a != a) {
        current.a = a;
        current.m = atom_moment(k, a, frame);
    }
    const Atom_Moment &m = current.m;
    const int nv = vector_count(k);
    const Vec3 kv = ed::kvector(k, ed::vector_index(k, a, nv));
    // The phase is counted in whole turns: a translation of (1, 0, 0) with the vector (0.5, 0, 0)
    // adds 0.5.
    const float Lk = h.Nvk == 0 ? 0.0f : dot(L, kv);
    const float magph = t::Atom_Param_Table.value(a, Atom_Slot::Mphas);
    const bool cone = std::abs(h.Jbt) == 5;
    Vec3 R = m.R, I = m.I;
    float phase = 0.0f;
    if (cone) {
        // The moments of a conical phase are not rotated by the operator; the image differs only
        // in its phase, from which the position's own product with the vector is taken off.
        phase = t::Atom_Param_Table.value(a, Atom_Slot::Cone_Mphas) + (Lk + magph) - dot(x_red, kv);
    } else {
        const int s = t::Mag[ix(a)];
        int number = 1, sign = 1;
        float shift = 0.0f;
        if (s != 0) {
            int e = 0;
            if (s >= 1 && s <= 8 && ix(j) < sym.Mag_Matrix.size()) {
                e = sym.Mag_Matrix[ix(j)][ix(s)].index;
                shift = sym.Mag_Matrix[ix(j)][ix(s)].phase;
            }
            // The code holds the rotation number in its size and the sense in its sign: -3 gives
            // number 3 and sign -1. Code 0, also used when the set or operator has no entry, gets
            // number 1 to avoid dividing by zero, and its sign is then 0.
            number = e == 0 ? 1 : std::abs(e);
            sign = e / number;
        }
        R = ed::rotate(number, sign, m.R);
        I = ed::rotate(number, sign, m.I);
        phase = Lk + magph + shift;
    }
    const int vek = std::abs(t::Vek[ix(a)]);
    auto atom_record = [&] {
        rt::write_unit(unit, "(a,a,1x,5f9.5,5x,a)",
                       {"ATOM ", lkrn_text::fit(t::Atom[ix(a)], 6), x_red[0], x_red[1], x_red[2],
                        t::Atom_Param_Table.value(a, Atom_Slot::Biso), 1.0f,
                        lkrn_text::fit(t::Typ[ix(a)], 4)});
    };
    auto mk_p = [&](int n, const Vec3 &r, const Vec3 &i, float ph) {
        rt::write_unit(unit, "(a,i3,1x,6f9.3,f9.5)",
                       {"MK_P ", n, r[0], r[1], r[2], i[0], i[1], i[2], ph});
    };
    // With Irf 0 the constant part goes out as vector 1 with phase 0 and the turning part as
    // vector 2, matching the header. Otherwise only the turning part is written, under the atom's
    // own vector number.
    if (h.Jdi == -1 && cone) {
        atom_record();
        if (t::Phase_Pattern[ix(k)][0].Irf == 0) {
            mk_p(1, m.A, Vec3{}, 0.0f);
            mk_p(2, R, I, phase);
        } else {
            mk_p(std::max(vek, 1), R, I, phase);
        }
        return;
    }
    if (h.Jdi == -1) {
        // An atom with vector number 2 or more writes no ATOM line, so its MK_P line joins the
        // records above it. Number 0 is written as 1.
        if (vek < 2)
            atom_record();
        mk_p(std::max(vek, 1), R, I, phase);
        return;
    }
    rt::write_unit(unit, "(a,1x,a,i3,1x,i2,1x,5f8.5,3f8.3)",
                   {lkrn_text::fit(t::Atom[ix(a)], 6), lkrn_text::fit(t::Typ[ix(a)], 4),
                    t::Mag[ix(a)], t::Vek[ix(a)], x_red[0], x_red[1], x_red[2],
                    t::Atom_Param_Table.value(a, Atom_Slot::Biso), 1.0f, R[0], R[1], R[2]});
    rt::write_unit(unit, "(16x,8f8.2)",
                   {t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::X),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Y),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Z),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Biso),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Occ),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Moment1),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Moment1 + 1),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Moment1 + 2)});
    // The last value is the phase worked out for this image, not the stored Mphas, while the line
    // below ends with the multiplier of Mphas.
    rt::write_unit(unit, "(6f8.3,f8.5)",
                   {I[0], I[1], I[2], t::Atom_Param_Table.value(a, Atom_Slot::Beta11),
                    t::Atom_Param_Table.value(a, Atom_Slot::Beta22),
                    t::Atom_Param_Table.value(a, Atom_Slot::Beta33), phase});
    rt::write_unit(unit, "(7f8.2)",
                   {t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Moment1 + 3),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Moment1 + 4),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Moment1 + 5),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Beta11),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Beta22),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Beta33),
                    t::Atom_Param_Table.sf_multiplier(a, Atom_Slot::Mphas)});
}

void Write_Atom_Coordinates_File(int k, int atom_offset) {
    // Cleared first so that an error left from an earlier opening is not taken for one of this
    // call. On failure nothing is written and the unit is not closed here.
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(18, 1, k);
    if (rg::Open_Error_Flag) {
        lkrn_front_end::Write_Message(rg::Open_Error_Message);
        return;
    }
    const auto &h = t::Phase_Header[ix(k)];
    auto &sym = t::Phase_Symmetry[ix(k)];
    const auto &c = t::Phase_Cell_Type[ix(k)];
    const bool magnetic = magnetic_phase(k);
    const int jbt = std::abs(h.Jbt);
    rt::write_unit(Unit, "(a,i3)", {"TITLE  Atom coordinates of phase no:", k});
    rt::write_unit(Unit, "(a,6f11.6)",
                   {"CELL ", c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]});
    rt::write_unit(Unit, "(a,a)", {"SPGR ", lkrn_text::fit(sym.Spg_Symbol, 20)});
    t::Phase_Latsym(h, sym, sym.Spg_Symbol);
    const int nlat = cs::Lat_Count;
    // The centring vectors are copied before rebuild_with_inversion sets up another group, as they
    // sit in variables shared by the symmetry code. At least one is kept even when the count is 0.
    const std::vector<Vec3> centring(cs::Lat_Vectors.begin(),
                                     cs::Lat_Vectors.begin() + std::max(nlat, 1));
    int J = ed::reduced_count(k);
    bool rebuilt = false;
    // The inversion is built into the operators here because the moments of the inverted images
    // need magnetic codes of their own. J then becomes the multiplicity of the rebuilt group.
    if (magnetic && sym.Cen == 2) {
        rebuild_with_inversion(k, atom_offset);
        J = sym.Space_Group.Multiplicity;
        rebuilt = true;
    }
    // A phase with Jbt 5 is written with its first operator only, while -5 keeps all of them. A
    // count of 0 still gives one image per atom.
    if (h.Jbt == 5 || J == 0)
        J = 1;
    if (magnetic || jbt == 15)
        Write_Magnetic_Atm_Header(Unit, k);
    // Without this reset, a later call that starts with the atom written last would reuse its old
    // moments even if the parameters had changed since.
    current = {};
    if (h.Nat > 0)
        frame = cone_frame(k, atom_offset + 1);
    for (int i = 1; i <= h.Nat; ++i) {
        const int a = atom_offset + i;
        // For types 10 and 15 with Jdi 1 or -1, only atoms whose N_t is 1 or 3 are written.
        if ((jbt == 10 || jbt == 15) && std::abs(h.Jdi) == 1 && t::N_t[ix(a)] != 1 &&
            t::N_t[ix(a)] != 3)
            continue;
        const Vec3 x{t::Atom_Param_Table.value(a, Atom_Slot::X),
                     t::Atom_Param_Table.value(a, Atom_Slot::Y),
                     t::Atom_Param_Table.value(a, Atom_Slot::Z)};
        // Images are compared reduced into the cell, modulo 1.
        std::vector<Vec3> list;
        for (int j = 1; j <= J; ++j) {
            Mat3 R{};
            Vec3 tr;
            if (rebuilt && ix(j) < sym.Space_Group.SymOp.size()) {
                const auto &op = sym.Space_Group.SymOp[ix(j)];
                for (std::size_t r = 0; r < 3; ++r)
                    for (std::size_t q = 0; q < 3; ++q)
                        R(r, q) = static_cast<float>(op.Rot(r, q));
                tr = op.Tr;
            } else {
                Mat3i Ri;
                ed::reduced_operator(k, j, Ri, tr);
                for (std::size_t r = 0; r < 3; ++r)
                    for (std::size_t q = 0; q < 3; ++q)
                        R(r, q) = static_cast<float>(Ri(r, q));
            }
            Vec3 xp;
            lkrn_moment_helpers::Matrix_Vector_Translate(R, x, xp, tr, 1);
            Vec3 x_red, L;
            Reduce_To_Cell(xp, x_red, L);
            // The first image is always written. In a centred phase that is not magnetic, repeated
            // images are kept at this step and take their own numbers; the test applies to them
            // only when inversion and centring are added below.
            if (j > 1 && (nlat == 1 || magnetic) && listed(list, x_red))
                continue;
            // The list holds the reduced position for comparison, while the plain record shows xp
            // as the operator gave it, which may lie outside the cell.
            list.push_back(x_red);
            if (magnetic)
                Write_Magnetic_Atm_Image(Unit, k, a, j, x_red, L);
            else
                image_record(a, static_cast<int>(list.size()), xp);
        }
        // The inversion and the centring are added only for plain records with Jdi 2 or -2.
        if (magnetic || std::abs(h.Jdi) != 2)
            continue;
        if (sym.Cen == 2) {
            // The count is fixed before the list grows, so only the operators' own images are
            // inverted. (0.1, 0.2, 0.3) adds (0.9, 0.8, 0.7), while an atom at the origin maps
            // onto itself and adds nothing.
            const std::size_t n0 = list.size();
            for (std::size_t p = 0; p < n0; ++p) {
                const Vec3 q = one_pass(-list[p]);
                if (listed(list, q))
                    continue;
                list.push_back(q);
                image_record(a, static_cast<int>(list.size()), q);
            }
        }
        // Taken after the inversion, so the centring also moves the inverted images: 8 listed
        // positions and 2 lattice vectors give up to 16. The loop starts at 2 because the first
        // vector is the zero translation.
        const std::size_t before = list.size();
        for (int cv = 2; cv <= nlat; ++cv) {
            for (std::size_t p = 0; p < before; ++p) {
                const Vec3 q = one_pass(list[p] + centring[ix(cv)]);
                if (listed(list, q))
                    continue;
                list.push_back(q);
                image_record(a, static_cast<int>(list.size()), q);
            }
        }
    }
    rt::close_unit(Unit);
}

} // namespace lkrn_atom_coordinates
