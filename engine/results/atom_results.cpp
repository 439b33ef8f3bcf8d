/*
 * Prints the headers of one phase, then updates and prints the first kinds of each of its atoms:
 * position, B, occupancy and rigid-body angles. Write_Atom_Results classifies the phase, writes
 * the headers, and takes the atoms one by one through clearing the scratch arrays, update_kinds
 * and atom_lines; wave_block follows for phases with displacement waves. Sigma and shift pass from
 * the update to the printing through shared scratch arrays that hold one atom at a time. Unit 7
 * gets the listing, unit 8 the summary, and unit 2 a set of records when t::Rpa is above 0.
 * Classify_Phase and Any_Pattern_Refined also steer the anisotropic results.
 */
#include "engine/results/atom_results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/results/shift_update.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_atom_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
using std::size_t;

// Turns a number counted from 1 into an array index. An argument of 0 would wrap to a huge index.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
constexpr float Deg = 57.29577951308232f;

std::string dashes(std::size_t n) {
    return std::string(n, '-');
}

// Value, shift and bounded sigma of kind k of the current atom.
struct Atom_View {
    // Number of the atom over all phases. The values come live from the table, so they are the
    // updated ones once update_kinds has run.
    int a;
    float v(int k) const { return t::Atom_Param_Table.value(a, k); }
    float d(int k) const { return rs::Shift_Scratch[ix(k)]; }
    float s(int k) const { return rs::Sigma_Scratch[ix(k)]; }
};

// The update step of kinds first ... last, with the printed sigma bounded.
void update_kinds(int a, int first, int last, int &count) {
    auto &at = t::Atom_Param_Table;
    for (int k = first; k <= last; ++k) {
        const lkrn_shift_update::Value_Update u = lkrn_shift_update::Update_Value(
            at.value(a, k), at.param_number(a, k), at.code(a, k), t::R_at, count);
        // Only the copy used for output is bounded: a sigma of 1.7 is kept as 0.999999, while the
        // shift goes through unbounded.
        rs::Sigma_Scratch[ix(k)] = u.sigma >= 1.0f ? 0.999999f : u.sigma;
        rs::Shift_Scratch[ix(k)] = u.shift;
    }
}

// Has to run before any atom is printed, because the column headings and the phase records on unit
// 2 lead the atom lines that follow.
void phase_headers(int phase, const Phase_Kind &kind, bool listing, bool full) {
    const auto &h = t::Phase_Header[ix(phase)];
    const std::string name = lkrn_text::fit(h.Name, 164);
    const std::string spg = lkrn_text::fit(t::Phase_Symmetry[ix(phase)].Spg_Symbol, 20);
    if (listing) {
        rt::write_unit(7, "(' ',87('-'),/,a,i2,a,a70,/,' ',87('-'))",
                       {" => Phase ", phase, " Name: ", name});
        if (kind.atoms_listed) {
            if (kind.rigid)
                rt::write_unit(
                    7, "(a,/,/,2a,/,3a,/)",
                    {" => New parameters, shifts, and standard deviations",
                     " Atom        x1     dx1     sx1       y2     dy2     sy2       ",
                     "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5",
                     "          Thet7     dP7     sT7     Phi8     dP8     sP8"});
            else
                rt::write_unit(7, "(a,/,/,3a,/)",
                               {" => New parameters, shifts, and standard deviations",
                                " Atom        x       dx      sx       y       dy      sy       ",
                                "z       dz      sz       B       dB      sB",
                                "      occ.    docc.   socc."});
        }
    }
    if (!full)
        return;
    rt::write_unit(8, "(/,a,/,a,i2,1x,a40,a20,/,a,/)",
                   {dashes(78), " => Phase No. ", phase, name, spg, dashes(78)});
    for (int k = 1; k <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++k) {
        const auto &pp = t::Phase_Pattern[ix(phase)][ix(k)];
        // Patterns that are switched off, or to which this phase does not contribute, get no
        // reflection count.
        if (t::Pattern_Flag[ix(k)] == 0 || pp.Contr == 0)
            continue;
        // The count comes from one of two tables. An Irf of 4 or -4 selects Nref_Int, indexed by
        // pattern and then phase; any other value selects the count kept for the phase in that
        // pattern.
        const int nref = std::abs(pp.Irf) == 4
                             ? t::Nref_Int[ix(k)][ix(phase)]
                             : lkrn_reflection_tables::phase_in_pattern(phase, k).NREF_PH;
        const auto &lam = t::Lambda[ix(k)];
        // The mark shows that the pattern has two distinct wavelengths, compared with a tolerance
        // because they are floats: 1.5406 and 1.5444 give "/2". The printed count itself is not
        // halved.
        const char *mark = std::abs(lam[0] - lam[1]) > 1.0E-6f ? "/2" : "  ";
        rt::write_unit(8, "(a,i3,a,i6,a,/)",
                       {" =>  No. of reflections for pattern#: ", k, ":", nref, mark});
    }
    // The same switch governs the ATOM and SIGM records in atom_lines, so the phase records here
    // come ahead of the atom records on unit 2.
    if (t::Rpa > 0) {
        rt::write_unit(2, "(a,i1,1x,a30)", {"PHAS", phase, name});
        rt::write_unit(2, "(a,a20)", {"SPGR ", spg});
        rt::write_unit(2, "(a,i4)", {"NATM ", h.Nat});
        rt::write_unit(2, "(a,4i4)",
                       {"COND ", h.Jbt, t::Extra_Lines_Mark[ix(phase)], h.Str, h.Furth});
    }
    if (kind.atoms_listed) {
        if (kind.rigid) {
            rt::write_unit(8, "(/,a,/)", {"   ==> ATOM PARAMETERS (Rigid Body description) :"});
            rt::write_unit(8, "(a)",
                           {"  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    "
                            "o5   so5   Mult"});
            rt::write_unit(8, "(a)", {"            Thet7   sT7    Phi8   sP8"});
        } else {
            rt::write_unit(8, "(/,a,/)", {" ==> ATOM PARAMETERS:"});
            rt::write_unit(8, "(a)",
                           {"  Name      x     sx       y     sy       z      sz      B   sB   "
                            "occ. socc.  Mult"});
        }
    }
}

// Standard deviation in units of the last printed digit, rounded as an esd is quoted: a
// truncated count understates it by up to a unit (0.00083 of a B of 1.412 read "(0)").
int units_of(float sigma, float scale) {
    // The scale must match the decimals of the value printed beside it: 100000 for five and 1000
    // for three. A sigma of 0.00012 next to a five-decimal value gives 12.
    return static_cast<int>(std::lround(sigma * scale));
}

// Prints one atom after its update. The listing shows value, shift and sigma; the summary shows
// each value with its sigma in brackets, in units of the last digit.
void atom_lines(int a, const Phase_Kind &kind, const std::array<float, 3> &f, bool listing,
                bool full, bool refined) {
    const Atom_View v{a};
    const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
    if (full && kind.atoms_listed && t::Rpa > 0) {
        // These records keep the coordinates as stored. The factors f apply only to the listing
        // and the summary.
        rt::write_unit(2, "(a,a,5f10.5,2i3,i5)",
                       {"ATOM ", label, v.v(1), v.v(2), v.v(3), v.v(4), v.v(5), t::In[ix(a)],
                        t::Fin[ix(a)], t::Spc[ix(a)]});
        rt::write_unit(2, "(a,5f10.5)", {"SIGM     ", v.s(1), v.s(2), v.s(3), v.s(4), v.s(5)});
    }
    const bool degrees = rs::Rigid_Angle_Flag[ix(a)] > 0;
    if (listing) {
        rt::write_unit(7, "(1x,a,2x,5(3f8.5,1x))",
                       {label, v.v(1) * f[0], v.d(1) * f[0], v.s(1) * f[0], v.v(2) * f[1],
                        v.d(2) * f[1], v.s(2) * f[1], v.v(3) * f[2], v.d(3) * f[2], v.s(3) * f[2],
                        v.v(4), v.d(4), v.s(4), v.v(5), v.d(5), v.s(5)});
        // Kinds 7 and 8 are updated only if some pattern is refined, so without one the listing
        // leaves out the angle line.
        if (kind.rigid && refined) {
            const float c = degrees ? Deg : 1.0f;
            rt::write_unit(
                7, degrees ? "(1x,8x,2(3f8.3,1x))" : "(1x,8x,2(3f8.5,1x))",
                {v.v(7) * c, v.d(7) * c, v.s(7) * c, v.v(8) * c, v.d(8) * c, v.s(8) * c});
        }
    }
    if (!(full && kind.atoms_listed))
        return;
    // The coordinate factor goes into the scale as well, so that the bracket matches the scaled
    // value: with f[2] = 20, a sigma of 0.0001 becomes 0.002 and prints as 200.
    rt::write_unit(8, "(1x,a,1x,3(f8.5,'(',i4,') '),2(f6.3,'(',i3,') '),i4)",
                   {label, v.v(1) * f[0], units_of(v.s(1), 100000.0f * f[0]), v.v(2) * f[1],
                    units_of(v.s(2), 100000.0f * f[1]), v.v(3) * f[2],
                    units_of(v.s(3), 100000.0f * f[2]), v.v(4), units_of(v.s(4), 1000.0f), v.v(5),
                    units_of(v.s(5), 1000.0f), lkrn_phase_setup_tables::Mult[ix(a)]});
    if (kind.rigid) {
        // Angles print as stored with five decimals, or in degrees with three. The scale 57295.78
        // is Deg times 1000: a sigma of 0.0005 radian is 0.0286 degree and prints as 29.
        if (!degrees)
            rt::write_unit(8, "(a,2(f8.5,a,i4,a))",
                           {"        ", v.v(7), "(", units_of(v.s(7), 100000.0f), ") ", v.v(8), "(",
                            units_of(v.s(8), 100000.0f), ") "});
        else
            rt::write_unit(8, "(a,2(f8.3,a,i4,a))",
                           {"        ", v.v(7) * Deg, "(", units_of(v.s(7), 57295.77951308232f),
                            ") ", v.v(8) * Deg, "(", units_of(v.s(8), 57295.77951308232f), ") "});
    }
}

// Updates and prints the displacement waves, seven kinds for each wave: three components, three
// imaginary components and a phase. The waves of an atom are all updated first and then printed
// one at a time.
void wave_block(int phase, int offset, int &count, bool listing, bool full) {
    const int nat = t::Phase_Header[ix(phase)].Nat;
    if (listing)
        rt::write_unit(7, "(/,/,a,/,/,a)",
                       {" => Atomic Displacement parameters, shifts, and standard deviations",
                        " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    "
                        "sDz         DPhas  dDPhas sDPhas"});
    if (full)
        rt::write_unit(8, "(/,a,/,/,a,/)",
                       {" ==> Atomic Displacement parameters:",
                        "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas"});
    for (int a = offset + 1; a <= offset + nat; ++a) {
        // The limit of 6 waves keeps the kinds within 19 to 60. An atom with no waves is neither
        // updated nor printed.
        const int nw = std::clamp(rs::Displacement_Waves[ix(a)], 0, 6);
        // No clearing is needed before this call, because the loop below reads just the kinds that
        // are written here. Two waves cover kinds 19 to 32.
        if (nw > 0)
            update_kinds(a, 19, 18 + 7 * nw, count);
        const Atom_View v{a};
        const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        for (int j = 1; j <= nw; ++j) {
            // First kind of wave j: 19 for the first wave, 26 for the second and 54 for the sixth.
            const int k0 = 19 + 7 * (j - 1);
            rt::OutList first, second, sfirst, ssecond;
            // The listing and the summary need different numbers from the same kinds, triples for
            // one and a value with its bracketed sigma for the other, so two lists are filled side
            // by side.
            for (int k = k0; k < k0 + 3; ++k) {
                first.add(v.v(k)).add(v.d(k)).add(v.s(k));
                sfirst.add(v.v(k)).add(units_of(v.s(k), 100000.0f));
            }
            for (int k = k0 + 3; k < k0 + 7; ++k) {
                second.add(v.v(k)).add(v.d(k)).add(v.s(k));
                ssecond.add(v.v(k)).add(units_of(v.s(k), 100000.0f));
            }
            rt::OutList l1, l2, s1, s2;
            // The label opens the first listing line of the first wave only. Later waves use nine
            // blanks, the width of the leading space, the six-character label and the two spaces
            // in the first format, and their format therefore starts directly with the text.
            if (j == 1) {
                l1.add(label);
                l2.add("    ");
                s1.add(label);
                s2.add("      ");
            } else {
                l1.add("         ");
                l2.add("         ");
                s1.add(label);
                s2.add("    ");
            }
            // The numbers are added after the lead text because a format consumes its items
            // strictly in order; the closing remark must likewise come last.
            for (const auto &o : first.items())
                l1.add(o);
            for (const auto &o : second.items())
                l2.add(o);
            l2.add("  <-- imaginary component+phase");
            for (const auto &o : sfirst.items())
                s1.add(o);
            for (const auto &o : ssecond.items())
                s2.add(o);
            s2.add(" <-- imaginary components");
            if (listing) {
                rt::write_unit(7, j == 1 ? "(1x,a,2x,3(3f8.5,1x))" : "(a,3(3f8.5,1x))", l1);
                rt::write_unit(7, j == 1 ? "(1x,a,2x,4(3f8.5,1x),a)" : "(a,4(3f8.5,1x),a)", l2);
            }
            if (full) {
                rt::write_unit(8, "(1x,a,2x,3(f8.5,'(',i4,') '))", s1);
                rt::write_unit(8, "(1x,a,2x,4(f8.5,'(',i4,') '),a)", s2);
            }
        }
    }
}

} // namespace

// False for a run without patterns. Besides the headings, the answer decides how many kinds
// Write_Atom_Results updates.
bool Any_Pattern_Refined() {
    for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p)
        if (t::Pattern_Flag[ix(p)] != 0)
            return true;
    return false;
}

// The type is compared without its sign; the sign matters only for negative_magnetic. A Jbt of -10
// with Isy 2 is magnetic and negative_magnetic, while -4 is simply rigid.
Phase_Kind Classify_Phase(int phase) {
    const auto &h = t::Phase_Header[ix(phase)];
    const auto &s = t::Phase_Symmetry[ix(phase)];
    const int j = std::abs(h.Jbt);
    Phase_Kind k;
    // Types 1 and 5 are magnetic by themselves, while 10 and 15 depend on further switches. Type 4
    // is not among them, so a phase is never both rigid and magnetic.
    k.magnetic = j == 1 || j == 5 || (j == 10 && (h.Isy == 2 || s.MagMat != 0)) ||
                 (j == 15 && s.MagMat != 0);
    k.atoms_listed = j != 2 && j != 3;
    k.waves = j == 15 && s.DepMat != 0;
    k.rigid = j == 4;
    k.negative_magnetic = h.Jbt < 0 && k.magnetic;
    return k;
}

// Takes a phase number from 1 and the number of atoms before the phase. The updates do not depend
// on listing or full, so a call with both false still changes the atom table.
void Write_Atom_Results(int phase, int atom_offset, int &count, bool listing, bool full) {
    const Phase_Kind kind = Classify_Phase(phase);
    phase_headers(phase, kind, listing, full);
    const bool refined = Any_Pattern_Refined();
    // Kinds 1 to 5 are updated in every case; 6 to 8, which include the two rigid-body angles,
    // only for a non-magnetic phase in a run with a refined pattern.
    const int kinds = (!kind.magnetic && refined) ? 8 : 5;
    // Limits the loop to the atoms that fit in the tables and turns a negative Nat into an empty
    // loop. The offset may not be larger than Max_Atoms, or the bounds of the clamp would cross.
    const int nat = std::clamp(t::Phase_Header[ix(phase)].Nat, 0, t::Max_Atoms - atom_offset);
    const int layer = t::Phase_Commands[ix(phase)].Layer_Kind;
    const auto &cell = t::Phase_Cell_Type[ix(phase)].cell;
    std::array<float, 3> f{1.0f, 1.0f, 1.0f};
    // Only the axis picked by the layer kind is scaled by its cell length; the other factors stay
    // 1, and any other kind leaves all three at 1.
    if (layer >= 1 && layer <= 3)
        f[ix(layer)] = cell[ix(layer)];
    for (int a = atom_offset + 1; a <= atom_offset + nat; ++a) {
        // When only five kinds are updated, the clearing makes kinds 7 and 8 print a sigma of 0 in
        // the summary and not a value left by an earlier atom.
        rs::Sigma_Scratch.fill(0.0f);
        rs::Shift_Scratch.fill(0.0f);
        update_kinds(a, 1, kinds, count);
        atom_lines(a, kind, f, listing, full, refined);
    }
    // Runs after the loop over the atoms, so the waves form a table of their own; it reuses the
    // scratch arrays, which the loop no longer needs.
    if (kind.waves)
        wave_block(phase, atom_offset, count, listing, full);
}

} // namespace lkrn_atom_results
