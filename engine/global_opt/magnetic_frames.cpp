// The images of a magnetic atom are those of the operators that carry
// magnetic matrices (the atom's set, Mag), or the expansion operators of a
// basis-function phase; a phase without them, and a cone phase, has the
// identity alone. An image moves the position by the operator and the
// components by its magnetic matrix, whose phase adds to the magnetic phase.
#include "engine/global_opt/magnetic_frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/export/studio_detail.h"
#include "engine/global_opt/so_sections.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_state.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_global_searches {
namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace sd = lkrn_studio_file::detail;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Vec3;

// Turns a 1-based number of a phase, atom or operator into a 0-based index. The number must be at
// least 1, since 0 would wrap to a huge unsigned value.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// One flag per phase, held in a function-local static so that it exists at first use, whatever the
// order in which globals are initialised.
std::array<bool, t::Max_Phases> &header_written() {
    static std::array<bool, t::Max_Phases> done{};
    return done;
}
void reset_headers() {
    header_written().fill(false);
}
// The constant exists for its initialiser, which registers reset_headers with the run state;
// nothing reads its value.
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_headers);

bool basis_model(int iph) {
    return t::Phase_Header(iph).Isy == -2;
}

// Number of images of every magnetic atom of the phase.
int magnetic_operators(int iph) {
    const auto &h = t::Phase_Header(iph);
    const auto &s = t::Phase_Symmetry(iph);
    const int jbt = std::abs(h.Jbt);
    if (jbt == 5)
        return 1;
    const int nops = static_cast<int>(s.Space_Group.SymOp.size());
    // The number of images is cut to the operators the group lists, so that model_atoms finds one
    // for each image j. An empty list still gives one image, which stays at the atom's own
    // position.
    if (basis_model(iph))
        return std::max(1, std::min(s.NumOps, nops));
    if (s.MagMat < 1)
        return 1;
    // The shortest table sets the limit, because model_atoms reads Rot_Index, Translation and
    // Mag_Matrix at the same j without a check. For example, Nsym 8 with only 6 magnetic matrices
    // gives 6 images.
    const int n =
        std::min({s.Nsym, static_cast<int>(s.Rot_Index.size()),
                  static_cast<int>(s.Translation.size()), static_cast<int>(s.Mag_Matrix.size())});
    return std::max(1, n);
}

// The operators of the group: n reduced ones times the centring kind, or
// twice n when the inversion lies off the origin.
int symm_count(const cs::Space_Group_Type &g) {
    // Eight reduced operators with Centre_Kind 2 give 16, and with Centre_Kind 1 give 8.
    // Centre_Kind 0 makes the product 0, so the doubled count, 16, is taken. The result stays
    // within SymOp because op_symbol indexes that list.
    const int n = g.Num_Reduced_Ops * g.Centre_Kind;
    const int N = n != 0 ? n : 2 * g.Num_Reduced_Ops;
    return std::min(N, static_cast<int>(g.SymOp.size()));
}

// Takes the symbol stored with the group, or builds one from the rotation and translation when the
// symbol list is shorter than i. The second path needs i within SymOp, which symm_count ensures.
std::string op_symbol(const cs::Space_Group_Type &g, int i) {
    if (ix(i) < g.SymopSymb.size())
        return lkrn_text::fit(g.SymopSymb[ix(i)], 50);
    return lkrn_text::fit(cs::get_symsymbi(g.SymOp[ix(i)].Rot, g.SymOp[ix(i)].Tr), 50);
}

// Multiplies the rotation by a column vector. The added 0.0f turns a negative zero into a plain
// one, so that a component is not written as -0.00000.
Vec3 apply(const cs::Rot3 &R, const Vec3 &v) {
    Vec3 o;
    for (std::size_t c = 0; c < 3; ++c)
        o[c] = static_cast<float>(R(c, 0)) * v[0] + static_cast<float>(R(c, 1)) * v[1] +
               static_cast<float>(R(c, 2)) * v[2] + 0.0f;
    return o;
}

// The basis model is tested first, so its rule also holds for a basis phase whose Jbt is 10 or
// -10. An atom with N_t 4 is therefore kept in a basis phase but left out of another phase of kind
// 10.
bool magnetic_atom(int iph, int a) {
    const int nt = t::N_t(a);
    if (basis_model(iph))
        return nt != 0 && nt != 2;
    if (std::abs(t::Phase_Header(iph).Jbt) == 10)
        return nt == 1 || nt == 3;
    return true;
}

Vec3 position(int a) {
    const auto &at = t::Atom_Param_Table;
    return {at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y), at.value(a, Atom_Slot::Z)};
}

void atom_line(int unit, const std::string &label, const Vec3 &r, const std::string &display) {
    rt::write_unit(unit, "(a,a,1x,3f12.5,5x,a)", {"ATOM ", label, r[0], r[1], r[2], display});
}

void sk_line(int unit, const Vec3 &re, const Vec3 &im, float phase) {
    rt::write_unit(unit, "(a,5x,6f12.5,f9.5)",
                   {"Sk_j ", re[0], re[1], re[2], im[0], im[1], im[2], phase});
}

// Gives the same two records as atom_line followed by sk_line in one write; the slash in the
// format ends the ATOM record and starts the Sk_j one.
void atom_sk_lines(int unit, const std::string &label, const Vec3 &r, const std::string &display,
                   const Vec3 &re, const Vec3 &im, float phase) {
    rt::write_unit(unit, "(a,a,1x,3f12.5,5x,a,/,a,5x,6f12.5,f9.5)",
                   {"ATOM ", label, r[0], r[1], r[2], display, "Sk_j ", re[0], re[1], re[2], im[0],
                    im[1], im[2], phase});
}

// A single image keeps the atom's name; otherwise the image number is added, so atom Fe1 gives
// Fe1_3 for image 3. Blanks inside the name are removed to keep the label one word.
std::string image_label(int a, int j, int images) {
    if (images == 1)
        return lkrn_text::fit(t::Atom(a), 6);
    std::string name = std::string(lkrn_text::trim(t::Atom(a))) + "_" + rt::int_text(j);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return lkrn_text::fit(name, 10);
}

void cone_atoms(int unit, int iph, int offset, int nat) {
    const int irf = t::Phase_Pattern(iph)[0].Irf;
    std::string envelope, display;
    for (int a = offset + 1; a <= offset + nat; ++a) {
        sd::magnetic_texts(t::Atom_Comment(a), envelope, display);
        const std::string shown(lkrn_text::trim(display));
        const sd::Cone_Moment c = sd::cone_moment(iph, offset, a);
        atom_line(unit, lkrn_text::fit(t::Atom(a), 6), position(a), shown);
        // With a nonzero Irf one Sk_j line holds the whole moment. With Irf 0 the constant part
        // comes first, with no imaginary part and no phase, and the part that carries the phase
        // follows on a second line.
        if (irf != 0) {
            sk_line(unit, c.re, c.im, c.phase);
        } else {
            sk_line(unit, c.fixed, Vec3{}, 0.0f);
            sk_line(unit, c.re, c.im, c.phase);
        }
    }
}

void model_atoms(int unit, int iph, int offset, int nat, int images) {
    const auto &s = t::Phase_Symmetry(iph);
    const auto &at = t::Atom_Param_Table;
    const bool basis = basis_model(iph);
    const int jbt = t::Phase_Header(iph).Jbt;
    const bool spherical = jbt == -1 || jbt == -10;
    std::string envelope, display;
    // Here i counts within the phase, while a is the atom's number in the tables shared by all
    // phases.
    for (int i = 1; i <= nat; ++i) {
        const int a = offset + i;
        if (!magnetic_atom(iph, a))
            continue;
        sd::magnetic_texts(t::Atom_Comment(a), envelope, display);
        const std::string shown(lkrn_text::trim(display));
        const Vec3 r = position(a);
        // A further component of a site listed before (never in the basis model).
        bool further = false;
        // Two sites are the same when their absolute coordinate differences add up to less than
        // 0.001, so x 0.2500 and 0.2504 match. Coordinates are compared as they stand, without
        // lattice translations: x 0 and x 1 differ.
        for (int j = 1; j < i && !basis && !further; ++j) {
            const Vec3 q = position(offset + j);
            further =
                std::fabs(q[0] - r[0]) + std::fabs(q[1] - r[1]) + std::fabs(q[2] - r[2]) < 0.001f;
        }
        Vec3 re0, im0;
        // Outside the basis model the moment is computed once per atom and then turned for each
        // image; in the basis model it depends on j and is computed inside the loop.
        if (!basis)
            sd::atom_moment(iph, a, spherical, re0, im0);
        const float magph = at.value(a, Atom_Slot::Mphas);
        for (int j = 1; j <= images; ++j) {
            Vec3 rj = r, re = re0, im = im0;
            float phase = magph;
            // The translation is added without bringing the result back into the cell, so an image
            // may lie outside 0..1. The magnetic phase stays that of the atom on this path.
            if (basis && ix(j) < s.Space_Group.SymOp.size()) {
                const auto &op = s.Space_Group.SymOp[ix(j)];
                rj = apply(op.Rot, r);
                for (std::size_t c = 0; c < 3; ++c)
                    rj[c] += op.Tr[c];
                sd::basis_moment(iph, a, j, re, im);
            } else if (images > 1) {
                rj = apply(so_detail::Signed_Rotation(s.Rot_Index[ix(j)]), r);
                for (std::size_t c = 0; c < 3; ++c)
                    rj[c] += s.Translation[ix(j)][c];
                // The atom's set is held within 1..MagMat and at most 8: Mag 0 uses set 1, and Mag
                // 5 with MagMat 3 uses set 3.
                const int set = std::clamp(t::Mag(a), 1, std::clamp(s.MagMat, 1, 8));
                const auto &m = s.Mag_Matrix[ix(j)][ix(set)];
                // The components turn with the magnetic matrix and not with the rotation used for
                // the position, as the two can differ, for instance in sign.
                const cs::Rot3 M = so_detail::Signed_Rotation(m.index);
                re = apply(M, re0);
                im = apply(M, im0);
                phase += m.phase;
            }
            if (further)
                sk_line(unit, re, im, phase);
            else
                atom_sk_lines(unit, image_label(a, j, images), rj, shown, re, im, phase);
        }
    }
}

} // namespace

void Write_Magnetic_Sk_Lines(int iph, int atom_offset, int unit) {
    if (iph < 1 || iph > t::Max_Phases)
        return;
    const int images = magnetic_operators(iph);
    if (!header_written()[ix(iph)]) {
        const auto &g = t::Phase_Symmetry(iph).Space_Group;
        const int n = symm_count(g);
        rt::write_unit(unit, "(a,2i3)", {"MULT ", images, n});
        for (int i = 1; i <= n; ++i)
            rt::write_unit(unit, "(a,a)", {"SYMM ", op_symbol(g, i)});
        // The flag belongs to the phase and not to the unit, so a file on another unit gets these
        // header lines only after the flags are cleared.
        header_written()[ix(iph)] = true;
    }
    rt::write_unit(unit, "(a,i3)", {"   ", images});
    const int nat = std::max(t::Phase_Header(iph).Nat, 0);
    if (std::abs(t::Phase_Header(iph).Jbt) == 5)
        cone_atoms(unit, iph, atom_offset, nat);
    else
        model_atoms(unit, iph, atom_offset, nat, images);
}

void Reset_Magnetic_Sk_Flags() {
    header_written().fill(false);
}

} // namespace lkrn_global_searches
