/*
 * Expands the atoms of one magnetic phase into the P1 contents of its magnetic cell and writes
 * them as a magnetic CIF. The propagation vectors give the cell multipliers, and these with the
 * centring give the list of translations. Each atom used is carried through the reduced operators,
 * the inversion where there is one and those translations, with its moment following the phase of
 * its vector. The images are then scaled to the magnetic cell and stripped of duplicates. Both the
 * position loop and the moment loop print the same kept list, so their labels agree.
 */
#include "engine/export/mcif_p1.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/cif_detail.h"
#include "engine/export/export_support.h"
#include "engine/export/studio_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"

namespace lkrn_mcif_p1 {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace mg = lkrn_math_general;
namespace ed = lkrn_export_support::detail;
namespace sd = lkrn_studio_file::detail;
using ed::ix;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using std::string;

// Phases are held in cycles throughout, so they are multiplied by this just before a cosine or
// sine is taken.
constexpr float Two_Pi = 6.28318530718f;

// One copy of an atom. x starts in fractions of the nuclear cell and is rescaled in place to
// fractions of the magnetic cell; m is not touched by that step, since the axes keep their
// directions.
struct Image {
    Vec3 x, m;
    string label, type;
    // Cleared for duplicates instead of erasing them, so the list keeps its grouping by atom,
    // which the label numbering depends on.
    bool keep = true;
};

string trimmed(std::string_view s) {
    return string(lkrn_text::trim_right(s));
}

string value_esd(float v, float s) {
    return trimmed(su::value_text_kept(v, s));
}

// Smallest i in 1..8 with i k integral, 1 when there is none.
int axis_multiplier(float k) {
    // Trying the smallest i first gives the shortest repeat: k = 0.25 fails at 1, 2 and 3 and
    // returns 4, while k = 0 returns 1 at once.
    for (int i = 1; i <= 8; ++i)
        if (mg::zbelongn(static_cast<float>(i) * k))
            return i;
    // A component with no repeat within eight cells leaves its axis undivided and raises no
    // message.
    return 1;
}

// The result is not reduced to the cell: images needs the true position, because the phase of a
// translated copy is counted from it.
Vec3 apply(const Mat3i &R, const Vec3 &x, const Vec3 &tr) {
    Vec3 out{};
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = static_cast<float>(R(i, 0)) * x[0] + static_cast<float>(R(i, 1)) * x[1] +
                 static_cast<float>(R(i, 2)) * x[2] + tr[i];
    return out;
}

float dot(const Vec3 &a, const Vec3 &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Holds just the non-zero vectors; the zero translation is supplied by the caller, which adds each
// cell translation on its own before the centred ones. P and letters not listed give an empty
// result.
std::vector<Vec3> centring_vectors(std::string_view symbol) {
    const std::string_view s = lkrn_text::trim_left(symbol);
    const char c = s.empty() ? 'P' : s[0];
    switch (c) {
    case 'A':
        return {{0, 0.5f, 0.5f}};
    case 'B':
        return {{0.5f, 0, 0.5f}};
    case 'C':
        return {{0.5f, 0.5f, 0}};
    case 'I':
        return {{0.5f, 0.5f, 0.5f}};
    case 'R':
        return {{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}};
    case 'F':
        return {{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}};
    default:
        return {};
    }
}

// Distance modulo 1 along one axis.
float wrapped(float d) {
    // The shorter way round the cell is returned, so the result lies in 0 to 0.5: a difference of
    // -0.9 becomes 0.9 and then 0.1. Positions on either side of a cell face therefore count as
    // close.
    d = std::fabs(d);
    d -= std::floor(d);
    return std::min(d, 1.0f - d);
}

// The centring of a group built from its symbol is that of the group: the symbol's letter
// misreads an R group in rhombohedral axes (primitive) and a Hall symbol ("-I 4 2"). Listed
// operators leave only the letter of the symbol to go by.
std::vector<Vec3> phase_centring(int isy, const t::Phase_Symmetry_Type &sym) {
    // Each of these conditions alone is enough to fall back on the letter of the symbol.
    if (isy != 0 || sym.Spg_Kind > 1 || sym.Space_Group.Num_Centring <= 0)
        return centring_vectors(sym.Spg_Symbol);
    std::vector<Vec3> out;
    const auto &g = sym.Space_Group;
    // Bounded by the array as well as by the stated count, so a count larger than the storage
    // cannot read past its end.
    for (std::size_t c = 0; c < g.Latt_trans.size() && static_cast<int>(c) < g.Num_Centring; ++c) {
        const Vec3 v =
            mg::modulo_lat(Vec3{g.Latt_trans[c][0], g.Latt_trans[c][1], g.Latt_trans[c][2]});
        // Drops the zero translation, also when rounding has left it just below 1. Kept, it would
        // only repeat every image that the plain cell translation already makes.
        if (wrapped(v[0]) + wrapped(v[1]) + wrapped(v[2]) > 0.001f)
            out.push_back(v);
    }
    return out;
}

// A CIF data-block name: the run code's file name and the phase, without blanks.
string block_name(int ph) {
    // Only the last path component is used. With the file name "my run" and phase 2 the result is
    // "my_run2"; a blank left in would end the data-block name early.
    string code = std::filesystem::path(lkrn_run_globals::Run_File_Names[0]).filename().string();
    for (char &c : code)
        if (c == ' ' || c == '\t')
            c = '_';
    return code + rt::int_text(ph);
}

// Settings of the phase that stay fixed while its images are built. offset is the number of atoms
// stored before the phase, so its atom i sits at offset + i in the shared atom tables. cen is 2
// when an inverted copy of each image is wanted, otherwise 1.
struct Phase_View {
    int ph = 0, offset = 0, nat = 0, nsym = 1, cen = 1, nk = 0;
    bool spherical = false, basis = false, reverse_inverted = false;
};

// The moment of atom a for operator s at phase angle phi (cycles).
void basis_case(const Phase_View &pv, int a, int s, float phi, Vec3 &m) {
    Vec3 re, im;
    sd::basis_moment(pv.ph, a, s, re, im);
    // Adding 0.0f in the sum below turns a negative zero into a plain one, so no "-0" reaches the
    // file.
    const float c = std::cos(Two_Pi * phi), sn = std::sin(Two_Pi * phi);
    for (std::size_t i = 0; i < 3; ++i)
        m[i] = re[i] * c + im[i] * sn + 0.0f;
}

// The two parts of a moment already turned by one operator: the moment at phase p is U cos(p +
// shift) + V sin(p + shift), with p and shift in cycles.
struct Operator_Moment {
    Vec3 U, V;
    float shift = 0.0f;
};

// Turns the atom's two moment vectors by the magnetic matrix the phase lists for operator s, and
// takes that matrix's phase along.
Operator_Moment operator_moment(const Phase_View &pv, int a, int s) {
    Vec3 U, V;
    sd::atom_moment(pv.ph, a, pv.spherical, U, V);
    const auto &sym = t::Phase_Symmetry[ix(pv.ph)];
    const int mag = t::Mag[ix(a)];
    // An atom without a positive matrix number still reads column 1, but takes only the phase from
    // it; its moment keeps r = 1 and e = 1.
    const int g = mag <= 0 ? 1 : mag;
    int r = 1, e = 1;
    float shift = 0.0f;
    // Without a table entry for this operator, or with a matrix number above 8, the moment stays
    // unrotated and unshifted.
    if (ix(s) < sym.Mag_Matrix.size() && g <= 8) {
        const auto &entry = sym.Mag_Matrix[ix(s)][ix(g)];
        shift = entry.phase;
        if (mag > 0) {
            // The index carries the sign: -3 splits into r = 3 and e = -1. An index of 0 is given
            // r = 1 to avoid dividing by zero, and e then comes out as 0.
            const int q = entry.index;
            r = q == 0 ? 1 : std::abs(q);
            e = q / r;
        }
    }
    return {ed::rotate(r, e, U), ed::rotate(r, e, V), shift};
}

std::vector<Image> images(const Phase_View &pv, const std::vector<Vec3> &trans) {
    std::vector<Image> out;
    // Upper bound on the images, so the vector does not reallocate while it is filled; atoms
    // skipped below just leave room spare.
    out.reserve(static_cast<std::size_t>(pv.cen) * pv.nat * pv.nsym * trans.size());
    for (int i = 1; i <= pv.nat; ++i) {
        const int a = pv.offset + i;
        // This filter applies only to the basis-function description; otherwise all atoms of the
        // phase go through.
        if (pv.basis && (t::N_t[ix(a)] == 0 || t::N_t[ix(a)] == 2))
            continue;
        const auto &at = t::Atom_Param_Table;
        const Vec3 x{at.value(a, Atom_Slot::X), at.value(a, Atom_Slot::Y),
                     at.value(a, Atom_Slot::Z)};
        const float magph = at.value(a, Atom_Slot::Mphas);
        // The element its scattering names, as the structure and magnetic CIFs type it: the
        // Typ of a magnetic form factor (MMN3) named no element to readers.
        const string type = lkrn_cif_detail::type_symbol(a, t::Phase_Header(pv.ph).Jbt, false);
        // Translated images take the phase of the atom's own vector.
        const Vec3 k = ed::kvector(pv.ph, ed::vector_index(pv.ph, a, pv.nk));
        // Operators run inside atoms, so all images of one atom stand next to each other in the
        // list.
        for (int s = 1; s <= pv.nsym; ++s) {
            Mat3i R;
            Vec3 tr;
            ed::reduced_operator(pv.ph, s, R, tr);
            const Vec3 xp = apply(R, x, tr);
            Operator_Moment om;
            // The rotated vectors depend on the operator and not on the translation, so they are
            // worked out once here and moment() varies only the phase. The basis case gets its
            // vectors per call instead.
            if (!pv.basis)
                om = operator_moment(pv, a, s);
            // phi is in cycles. With k = (0.5, 0, 0) and L = (1, 0, 0) it grows by 0.5, the cosine
            // changes sign, and neighbouring cells get opposite U parts.
            auto moment = [&](float phi) {
                Vec3 m{};
                if (pv.basis) {
                    basis_case(pv, a, s, phi, m);
                } else {
                    const float c = std::cos(Two_Pi * (phi + om.shift));
                    const float sn = std::sin(Two_Pi * (phi + om.shift));
                    for (std::size_t q = 0; q < 3; ++q)
                        m[q] = om.U[q] * c + om.V[q] * sn + 0.0f;
                }
                return m;
            };
            // A moment is an axial vector, so inversion moves the atom but leaves m alone; it is
            // reversed only when the inversion comes with time reversal.
            auto push = [&](const Vec3 &p, const Vec3 &m, bool inverted) {
                Vec3 mm = m;
                if (inverted && pv.reverse_inverted)
                    mm = -m;
                out.push_back({inverted ? -p : p, mm, t::Atom[ix(a)], type, true});
            };
            // The untranslated image takes the atom's own phase, with no contribution from k.
            const Vec3 m0 = moment(magph);
            push(xp, m0, false);
            if (pv.cen == 2)
                push(xp, m0, true);
            // Starts at 1 because trans[0] is the zero translation, already covered by the two
            // pushes above. The caller must keep that vector first.
            for (std::size_t l = 1; l < trans.size(); ++l) {
                const Vec3 &L = trans[l];
                const Vec3 m = moment(magph + dot(L, k));
                push(xp + L, m, false);
                if (pv.cen == 2) {
                    // -x' + L: the inverted image, then the translation.
                    Vec3 mm = pv.reverse_inverted ? -m : m;
                    // push() with the inverted flag would give -x' - L, while the phase in m was
                    // worked out for +L; the image is therefore built here directly.
                    out.push_back({L - xp, mm, t::Atom[ix(a)], type, true});
                }
            }
        }
    }
    return out;
}

const char *const Fixed_Head[] = {
    "#  ---------------------------------------------",
    "#  Magnetic CIF file generated by Kestrand in P1",
    "#  ---------------------------------------------",
    "# This is a simple mCIF in P1 in the magnetic unit cell",
    "# This is valid only for simple commensurate structures",
    "# (waiting for a more appropriate tool in the future...)",
};

} // namespace

// Vectors are combined axis by axis: components 0.5 and 0.25 along a need 2 and 4 cells, and their
// common multiple gives 4. The result may exceed 8, as 3 and 8 give 24.
void Magnetic_Cell_Multipliers(int ph, int nk, int &na, int &nb, int &nc) {
    std::array<int, 3> m{1, 1, 1};
    // A phase without vectors keeps 1, 1, 1, whatever nk the caller passes.
    if (t::Phase_Header[ix(ph)].Nvk != 0)
        for (int n = 1; n <= nk; ++n) {
            const Vec3 k = ed::kvector(ph, n);
            for (std::size_t c = 0; c < 3; ++c)
                m[c] = std::lcm(m[c], axis_multiplier(k[c]));
        }
    na = m[0];
    nb = m[1];
    nc = m[2];
}

void Write_Mcif_P1(int ph, int atom_offset) {
    const auto &h = t::Phase_Header[ix(ph)];
    const auto &sym = t::Phase_Symmetry[ix(ph)];
    const auto &cell = t::Phase_Cell_Type[ix(ph)];
    Phase_View pv;
    pv.ph = ph;
    pv.offset = atom_offset;
    pv.nat = std::max(h.Nat, 0);
    pv.nsym = ed::reduced_count(ph);
    pv.cen = sym.Cen == 2 ? 2 : 1;
    pv.spherical = h.Jbt == -1 || h.Jbt == -10;
    pv.basis = h.Isy == -2;
    // Compares the first operator with the first one after the reduced set, where the inverted
    // half begins. pv.nsym has to be filled before this line.
    pv.reverse_inverted = ed::time_reversal(ph, 1) == 1 && ed::time_reversal(ph, pv.nsym + 1) == -1;

    // 1. The vectors used.
    int nk = std::max(h.Nvk, 0);
    // With this mark only the first half of the vectors is counted, so Nvk = 4 lists two and uses
    // two for the cell.
    if (h.Nvk_Mark == 'Y')
        nk /= 2;
    std::vector<string> names;
    // A phase without vectors still gets one row in the vector loop, under the name GM; nk and
    // names must keep the same length, as the loop below indexes names by n.
    if (h.Nvk == 0) {
        nk = 1;
        names.push_back("GM");
    } else {
        for (int n = 1; n <= nk; ++n)
            names.push_back(su::pack_string("Kv_" + rt::write_fmt("(i2)", {n})));
    }
    pv.nk = nk;
    // 2. The magnetic cell.
    int na = 1, nb = 1, nc = 1;
    Magnetic_Cell_Multipliers(ph, nk, na, nb, nc);

    // 3. The file.
    const string file =
        trimmed(lkrn_run_globals::Run_File_Names[0]) + su::pack_string(rt::int_text(ph)) + ".mcif";
    const int u = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Replace;
    opt.action = rt::Action::Write;
    // On failure the listing gets one message and nothing else is written; the caller is not told
    // through a return value.
    if (u < 0 || rt::open_unit(u, file, opt) != 0) {
        rt::write_unit(lkrn_run_globals::Listing_Unit, "(a)",
                       {" => Error opening the file: " + file});
        return;
    }
    auto line = [u](std::string_view text) { rt::write_record(u, text); };

    // 4. Header and the fixed blocks.
    for (const char *s : Fixed_Head)
        line(s);
    line("# MagCIF file for: " + trimmed(h.Name));
    string stamp;
    lkrn_structure_files::Write_Date_Time(std::nullopt, &stamp);
    line(trimmed(stamp));
    line(" ");
    line("data_" + block_name(ph));
    for (std::string_view s : lkrn_magnetic_symmetry::Mcif_Placeholder_Lines)
        line(s);
    line("_magnetic_space_group_standard_setting  'no'");
    line("_parent_space_group.name_H-M  \"" + trimmed(sym.Spg_Symbol) + "\"");
    for (const char *s :
         {"", "_space_group.magn_number_BNS  ?", "_space_group.magn_name_BNS    ?",
          "_space_group.magn_number_OG   ?", "_space_group.magn_name_OG     ?", "", "loop_",
          "_irrep_id", "_irrep_dimension", "_small_irrep_dimension", "_irrep_direction_type",
          "_irrep_action", "_irrep_modes_number", " ?  ?  ?  ?  ?  ?", ""})
        line(s);
    // 5. The magnetic cell.
    const std::array<int, 3> mult{na, nb, nc};
    const char *const keys[] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                                "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
    // An edge and its standard deviation scale together: 5.4 with 0.001 and a multiplier of 2 give
    // 10.8 with 0.002. The angles below are unchanged, since the enlarged cell keeps the axis
    // directions.
    for (std::size_t i = 0; i < 3; ++i)
        line(string(keys[i]) + value_esd(static_cast<float>(mult[i]) * cell.cell[i],
                                         static_cast<float>(mult[i]) * cell.cell_std[i]));
    for (std::size_t i = 0; i < 3; ++i)
        line(string(keys[i + 3]) + value_esd(cell.ang[i], cell.ang_std[i]));
    line("");
    // 6. The vectors.
    if (nk >= 1) {
        line("loop_");
        line("_magnetic_propagation_vector_seq_id");
        line("_magnetic_propagation_vector_kxkykz");
        for (int n = 1; n <= nk; ++n) {
            const string f = su::frac_trans_2dig(ed::kvector(ph, n));
            // Cuts the enclosing first and last characters and puts quotes in their place. Shorter
            // texts stay whole, as size() - 2 would wrap round for them.
            const string bare = f.size() >= 2 ? f.substr(1, f.size() - 2) : f;
            line(names[ix(n)] + "  '" + bare + "'");
        }
    }
    line("");
    // The identity is the single operator given, because every symmetry copy is written out as an
    // atom of its own.
    for (const char *s :
         {"loop_", "_space_group_symop.magn_id", "_space_group_symop.magn_operation_xyz",
          "_space_group_symop.magn_operation_mxmymz", "1   x,y,z,+1  mx,my,mz", "", "loop_",
          "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
          "_atom_site_fract_z", "_atom_site_occupancy"})
        line(s);

    // 7. Translations of the magnetic cell, each with the centring vectors.
    const std::vector<Vec3> centring = phase_centring(h.Isy, sym);
    // The first entry is the zero translation, which images relies on. For a doubled a axis and C
    // centring the list is (0,0,0), (0.5,0.5,0), (1,0,0), (1.5,0.5,0).
    std::vector<Vec3> trans;
    trans.reserve(static_cast<std::size_t>(na * nb * nc) * (1 + centring.size()));
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            for (int l = 0; l < nc; ++l) {
                const Vec3 L{static_cast<float>(i), static_cast<float>(j), static_cast<float>(l)};
                trans.push_back(L);
                for (const Vec3 &v : centring)
                    trans.push_back(L + v);
            }
    // 8-11. Images, reduced to the magnetic cell.
    std::vector<Image> list = images(pv, trans);
    for (Image &im : list) {
        // x - floor(x) keeps the figures of a component that modulo_lat's offset of 10
        // would round to a millionth (0.0123457 became 0.0123453).
        for (std::size_t c = 0; c < 3; ++c) {
            // With a multiplier of 2, x = 1.25 becomes 0.625, and x = -0.1 becomes -0.05 and then
            // 0.95.
            const float v = im.x[c] / static_cast<float>(mult[c]);
            const float r = v - std::floor(v);
            // A tiny negative value such as -1e-9 rounds to exactly 1 after the floor is taken
            // off; it is put back to 0 to stay inside the cell.
            im.x[c] = r < 1.0f ? r : 0.0f;
        }
    }
    // 12. Duplicates, compared modulo 1: the first one wins.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A dropped image takes no further part, so it cannot remove others that lie near it but
        // not near the one kept.
        if (!list[i].keep)
            continue;
        // Atoms on special positions and overlapping translations meet here. Only positions are
        // compared, not labels or moments, and the limit applies to the sum of the three axis
        // distances in fractions of the magnetic cell.
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j].keep && wrapped(list[i].x[0] - list[j].x[0]) +
                                        wrapped(list[i].x[1] - list[j].x[1]) +
                                        wrapped(list[i].x[2] - list[j].x[2]) <=
                                    0.001f)
                list[j].keep = false;
    }
    // 13. Labels, numbered per atom and written whole.
    std::vector<string> labels;
    // front() needs a non-empty list, hence the test; a phase without images writes loops with no
    // rows.
    string remembered = list.empty() ? string() : list.front().label;
    int counter = 0;
    for (const Image &im : list) {
        if (!im.keep)
            continue;
        // Numbering restarts when the label changes, so three kept images of Mn1 become Mn1_1,
        // Mn1_2 and Mn1_3.
        if (im.label != remembered) {
            remembered = im.label;
            counter = 0;
        }
        ++counter;
        labels.push_back(trimmed(im.label) + "_" + rt::int_text(counter));
    }
    auto label_field = [](const string &l) {
        // Pads to eight columns but never cuts, so a long label stays distinct and the same in
        // both loops.
        return lkrn_text::fit(l, std::max<std::size_t>(8, l.size()));
    };
    // 14. Atom rows, then moment rows. Five decimals in the magnetic cell cut a figure off
    // each position that the cell's multipliers divide, and off a moment of six figures:
    // each number keeps the digits that give it back, in its 14 columns where they fit.
    const auto kept = [](const Vec3 &v) {
        const std::array<float, 3> a{v[0], v[1], v[2]};
        return rt::write_values_kept(std::span<const float>(a), "f14.5");
    };
    // n counts kept images only, matching how labels was filled. The occupancy column is a
    // constant 1.
    std::size_t n = 0;
    for (const Image &im : list)
        if (im.keep)
            line(label_field(labels[n++]) + "  " + lkrn_text::fit(im.type, 4) + kept(im.x) +
                 rt::write_fmt("(f8.4)", {1.0f}));
    line("");
    for (const char *s : {"loop_", "_atom_site_moment_label", "_atom_site_moment_crystalaxis_x",
                          "_atom_site_moment_crystalaxis_y", "_atom_site_moment_crystalaxis_z"})
        line(s);
    // Restarting the count and walking the list in the same order gives each moment row the label
    // of its position row.
    n = 0;
    for (const Image &im : list)
        if (im.keep)
            line(label_field(labels[n++]) + kept(im.m));
    line("");
    rt::close_unit(u);
}

} // namespace lkrn_mcif_p1
