/*
 * Turns the job held in State into a calculated powder diffraction pattern. The input is checked
 * first, then the atoms are taken as they stand or copied into a randomly displaced supercell in P
 * 1. From these come the reflection list, a structure factor for each reflection and finally the
 * sum of the peak profiles over the 2Theta points. The intermediate results stay in Work, and
 * Write_Powder_Outputs runs last. A failure is reported in a message and leaves State.state at 1,
 * so a caller learns the outcome from that field.
 */
#include "tools/powdraw/powdraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "library/foundation/math_gen.h"
#include "library/runtime/clock.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/random_source.h"
#include "library/structure_factors/structure_factors.h"
#include "tools/powdraw/powdraw_detail.h"

namespace lkrn_powdraw {

namespace {

namespace mg = lkrn_math_general;
namespace sfac = lkrn_structure_factors;
using lkrn_runtime::write_fmt;

// Reports and marks the failure but does not stop anything: the caller has to return by itself
// after calling it.
void fail(std::string_view text) {
    lkrn_runtime::show_message(Messages.error, text, text);
    State.state = 1;
}

// Strips blanks only, so tabs and carriage returns stay; a text of nothing but blanks comes back
// empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// Compared with the estimate of the reflection count, not with the capacity that the list may
// later grow to.
constexpr int Max_Reflections = 10000000;
constexpr double Max_Supercell_Atoms = 1.0e7;

// The input the calculation divides by or sizes its pattern with, refused before any work.
bool conditions_usable(const Powdraw_State &s) {
    // The order matters: the step is known to be positive before the point count divides by it.
    // Comparisons written as !(a > b) also refuse a NaN, which a plain a <= b would let through.
    // The first failing test ends the chain, so one message is shown at a time.
    const Powder_Conditions &c = s.cond;
    if (!(c.step > 0.0f))
        fail("The 2Theta step (Range: Step) must be positive!");
    else if (!(c.Thmax > c.Thmin))
        fail("The maximum 2Theta (Range: T_max) must be above the minimum (T_min)!");
    // The points of the pattern, as the profile counts them: five lists of floats, two of
    // integers each.
    else if (const double points = (static_cast<double>(c.Thmax) - c.Thmin) / c.step + 1.02;
             !(points < static_cast<double>(std::numeric_limits<int>::max())) ||
             !lkrn_runtime::memory_allows(lkrn_runtime::array_bytes(
                 {static_cast<std::int64_t>(points)}, 5 * sizeof(float) + 2 * sizeof(int))))
        fail("The 2Theta step (Range: Step) gives more points than the memory holds!");
    else if (c.Ls == 0.0f)
        fail("The Lorentzian size (Size: Lorentzian) must not be zero!");
    else if (c.Gs == 0.0f)
        fail("The Gaussian size (Size: Gaussian) must not be zero!");
    else if (!(c.lambda > 0.0f))
        fail("The wavelength (Wavelength) must be positive!");
    else if (s.spg_bad || s.spg.Multiplicity < 1)
        fail("The space group (Space Group: " + trimmed(s.spg_text) + ") cannot be interpreted!");
    else if (s.supercell && (s.N1 < 1 || s.N2 < 1 || s.N3 < 1))
        fail("The SuperCell dimensions (SuperCell: N1, N2, N3) must be at least 1!");
    else
        return true;
    return false;
}

// i, j, k of a supercell label: two digits, more when the multiplier needs them.
std::string cell_digits(int i, int n) {
    // Indices run from 0 to n - 1, so the width follows n - 1: n = 100 keeps two digits (00 to
    // 99), n = 101 takes three and n = 1001 takes four.
    int width = 2;
    for (int m = n - 1; m >= 100; m /= 10)
        ++width;
    return write_fmt(
        "(i" + lkrn_runtime::int_text(width) + "." + lkrn_runtime::int_text(width) + ")", {i});
}

// The orbit images of every atom displaced at random in N1 x N2 x N3 cells of P 1.
// The atoms of one cell of the supercell: every atom's orbit.
double orbit_atoms(const Powdraw_State &s) {
    // Counted as a double because the caller multiplies it by the number of cells, a product that
    // could pass the range of an int.
    double n = 0;
    std::vector<lkrn_vec3::Vec3> orbit;
    for (int a = 0; a < s.atoms.Natoms; ++a) {
        int mult = 0;
        lkrn_crystallographic_symmetry::get_orbit(s.atoms.Atom[a].X, s.spg, mult, orbit);
        n += mult;
    }
    return n;
}

void build_supercell(const Powdraw_State &s, Powdraw_Work &w) {
    // The distortion is the full width of the shift along each axis, in the length unit of the
    // cell edges. With 0.5 and an edge of 3.9, h is 0.25 and d is 0.064, so an atom moves by up to
    // 0.064 of the edge either way.
    const float h = 0.5f * s.distortion;
    const lkrn_vec3::Vec3 d{h / s.cell.cell[0], h / s.cell.cell[1], h / s.cell.cell[2]};
    lkrn_crystal_metrics::set_crystal_cell(
        {s.N1 * s.cell.cell[0], s.N2 * s.cell.cell[1], s.N3 * s.cell.cell[2]}, s.cell.ang,
        w.super_cell);
    // One undisplaced atom of a single cell; every cell of the supercell copies it with a shift of
    // its own.
    struct Entry {
        lkrn_vec3::Vec3 x;
        float biso;
        float occ;
        std::string chem;
    };
    std::vector<Entry> expanded;
    std::vector<lkrn_vec3::Vec3> orbit;
    // With a Multiplicity of 48 and a site of 3 images, an Occ of 0.0625 gives 0.0625 * 48 / 3 =
    // 1, and an Occ of 0.03125 gives 0.5.
    const float general = static_cast<float>(std::max(s.spg.Multiplicity, 1));
    for (int a = 0; a < s.atoms.Natoms; ++a) {
        const auto &at = s.atoms.Atom[a];
        int mult = 0;
        lkrn_crystallographic_symmetry::get_orbit(at.X, s.spg, mult, orbit);
        // In P 1 an image is one atom: it holds the occupancy of its site (Occ counts the site
        // over the general position), never more than a whole atom, so a shared or partly
        // filled site keeps its fraction and a full one gives 1.
        const float occ =
            mult > 0 ? std::min(1.0f, at.Occ * general / static_cast<float>(mult)) : 1.0f;
        for (int m = 0; m < mult; ++m)
            expanded.push_back({orbit[m], at.Biso, occ, trimmed(at.Chem_Symbol)});
    }
    w.p1 = Space_Group_Type{};
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", w.p1);
    const int c = static_cast<int>(expanded.size());
    // The size must match the four nested loops below, which fill the list through n++ without a
    // bounds check. The int product fits because Calculate_Powder_Pattern has already held the
    // same count to Max_Supercell_Atoms.
    lkrn_atoms::Allocate_Atom_List(s.N1 * s.N2 * s.N3 * c, w.atoms);
    // A new set of displacements each time: the seed comes from the clock.
    const auto t = lkrn_runtime::system_clock().count;
    // The low 31 bits of the clock and the 31 above them, masked so that neither seed is negative.
    const std::array<int, 2> seed{static_cast<int>(t & 0x7fffffff),
                                  static_cast<int>((t >> 31) & 0x7fffffff)};
    lkrn_runtime::random_seed(seed);
    int n = 0;
    for (int i = 0; i < s.N1; ++i)
        for (int j = 0; j < s.N2; ++j)
            for (int k = 0; k < s.N3; ++k)
                for (const Entry &e : expanded) {
                    const float r1 = lkrn_runtime::random_number();
                    const float r2 = lkrn_runtime::random_number();
                    const float r3 = lkrn_runtime::random_number();
                    auto &at = w.atoms.Atom[n++];
                    at.Label = e.chem + "_" + cell_digits(i, s.N1) + cell_digits(j, s.N2) +
                               cell_digits(k, s.N3);
                    at.Chem_Symbol = e.chem;
                    at.Scatt_Symbol = e.chem;
                    // Cell index plus position plus shift, rescaled to the large cell: x = 0.5 in
                    // cell i = 1 of N1 = 2 gives 0.75 before the shift. The result is not wrapped,
                    // so a displaced atom at an edge can lie slightly outside 0 to 1.
                    at.X = {(i + e.x[0] + (2.0f * r1 - 1.0f) * d[0]) / s.N1,
                            (j + e.x[1] + (2.0f * r2 - 1.0f) * d[1]) / s.N2,
                            (k + e.x[2] + (2.0f * r3 - 1.0f) * d[2]) / s.N3};
                    at.Occ = e.occ;
                    at.Biso = e.biso;
                }
}

} // namespace

// Mixes a Gaussian and a Lorentzian that share the full width at half maximum H, with eta as the
// Lorentzian share. Both parts have unit area, so the weight given to a peak is its integrated
// intensity. At x = H / 2 each part is at half its height. H must not be zero.
float Pseudo_Voigt(float x, const std::array<float, 2> &par) {
    const float H = par[0], eta = par[1];
    const float x2 = x * x / (H * H);
    return (1.0f - eta) * (0.93943727f / H) * std::exp(-2.7725887f * x2) +
           eta * (0.63661975f / H) / (1.0f + 4.0f * x2);
}

// Builds the pattern afresh and adds every reflection's peak to it. The caller must have set
// c.Scalef and each reflection's Fc beforehand, since both enter the peak weights.
void Compute_Powder_Profile(Powder_Conditions &c, const Reflection_List_Type &reflections,
                            Diffraction_Pattern &pat) {
    pat = Diffraction_Pattern{};
    // The same count as in conditions_usable, which tests it against memory; change both together.
    // From 1 to 140 in steps of 0.05 there are 2780 intervals, hence 2781 points; the extra 0.02
    // keeps rounding from dropping the last one.
    const int npts = static_cast<int>((c.Thmax - c.Thmin) / c.step + 1.02f);
    lkrn_patterns::Allocate_Diffraction_Pattern(pat, npts);
    pat.title =
        trimmed(c.title) + "  => " + (c.job == 0 ? "X-rays" : "neutrons") + ", lambda,Ls,Gs: ";
    detail::append_apart(pat.title, c.lambda, 7, 4);
    detail::append_apart(pat.title, c.Ls, 7, 1);
    detail::append_apart(pat.title, c.Gs, 7, 1);
    pat.scattering_variable = "2-Theta";
    pat.instrument_label = "Calculated Pattern";
    pat.x_min = c.Thmin;
    pat.x_max = c.Thmax;
    pat.y_min = 0.0f;
    pat.y_max = 0.0f;
    pat.scale = 1.0f;
    pat.monitor = 0.0f;
    pat.step = c.step;
    pat.sample_temperature = 300.0f;
    pat.setpoint_temperature = 300.0f;
    pat.npts = npts;
    pat.constant_step = true;
    pat.conversion = {c.lambda, c.lambda, 0.0f, 0.0f, 0.0f};
    if (npts < 1)
        return;
    // Each angle is computed from its index, so rounding errors do not build up along the pattern
    // as they would by repeated addition.
    for (int i = 0; i < npts; ++i)
        pat.x[i] = c.Thmin + static_cast<float>(i) * c.step;
    constexpr float to_deg = 57.29577951308232f;
    const std::span<const float> x(pat.x);
    for (int r = 0; r < reflections.NRef; ++r) {
        const auto &ref = reflections.Ref[r];
        const float sint = ref.S * c.lambda;
        // The absolute value keeps the root real if rounding takes sint just past 1.
        const float cost = std::sqrt(std::fabs(1.0f - sint * sint));
        const float tant = sint / cost;
        const float pos = 2.0f * mg::asind_sp(sint);
        // Size broadening in degrees: a wavelength of 1.56 and Gs = 4900 give about 0.018, divided
        // by cos(theta) below. It adds in squares to the Gaussian width, while the Lorentzian size
        // term adds linearly to HL.
        const float gsz = c.lambda * to_deg / c.Gs;
        const float HG =
            std::sqrt(c.U * tant * tant + c.V * tant + c.W + gsz * gsz / (cost * cost));
        const float HL = c.X * tant + (c.lambda * to_deg / c.Ls) / cost;
        const float HG2 = HG * HG, HL2 = HL * HL;
        // Joins both widths into one by the Thompson-Cox-Hastings formula. With HL = 0 it returns
        // HG, and with HG = 0 it returns HL.
        const float H =
            std::pow(HG2 * HG2 * HG + 2.69269f * HG2 * HG2 * HL + 2.42843f * HG2 * HG * HL2 +
                         4.47163f * HG2 * HL2 * HL + 0.07842f * HG * HL2 * HL2 + HL2 * HL2 * HL,
                     0.2f);
        const float q = HL / H;
        // The share runs from 0 at q = 0 to 1 at q = 1 (1.36603 - 0.47719 + 0.11116); the floor
        // keeps it above zero for a purely Gaussian peak.
        const float eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
        // Lorentzian tails fall off slowly, so the summed window widens with eta: 0.5 gives k = 5
        // and 45 widths on each side, 0.9 gives k = 9 and 90 widths.
        const int k = static_cast<int>(std::lround(10.0f * eta));
        const float range = (k <= 2 ? 25.0f : k <= 5 ? 45.0f : k <= 7 ? 60.0f : 90.0f) * H;
        // These indices count from 1, hence the i - 1 in the loop. The clamps keep a peak near
        // either end, or one centred beyond it with a tail reaching in, inside the arrays.
        const int i1 = std::max(mg::locate_r(x, npts, pos - range), 1);
        const int i2 = std::min(mg::locate_r(x, npts, pos + range), npts);
        // X-rays from a tube without monochromator are unpolarised: (1 + cos^2 2theta)/2.
        const float cos2t = 1.0f - 2.0f * sint * sint;
        const float pol = c.job == 0 ? 0.5f * (1.0f + cos2t * cos2t) : 1.0f;
        const float w = static_cast<float>(ref.Mult) * c.Scalef * ref.Fc * ref.Fc * 0.5f /
                        (cost * sint * sint) * pol;
        const std::array<float, 2> par{H, eta};
        for (int i = i1; i <= i2; ++i)
            pat.calculated[i - 1] += w * Pseudo_Voigt(pat.x[i - 1] - pos, par);
    }
}

// Runs the whole calculation on State. After an early refusal Work can still hold the results of
// the previous run, so check State.state before using them.
void Calculate_Powder_Pattern() {
    Powdraw_State &s = State;
    Powdraw_Work &w = Work;
    s.state = 0;
    if (!conditions_usable(s))
        return;
    // From here on the calculation goes through these two pointers, which the supercell branch
    // redirects to the large cell and P 1.
    const Cell_Type *cell = &s.cell;
    const Space_Group_Type *grp = &s.spg;
    // The list to the angle, and the supercell's atoms, sized before any is made: past them
    // the walk or the atoms would not end or fit (a wavelength in another unit, N1 = 1000).
    const float smax = s.cond.Smax;
    // The first factor is widened to double so that the product of three ints cannot overflow.
    const double cells = s.supercell ? static_cast<double>(s.N1) * s.N2 * s.N3 : 1.0;
    const int mult_factor = s.supercell ? 1 : 2 * s.spg.Num_Reduced_Ops;
    // The volume is capped at 1.0e30 so that it stays within the range of a float.
    const int maxref = lkrn_reflections_utilities::get_maxnumref(
        smax, static_cast<float>(std::min(cells * s.cell.CellVol, 1.0e30)), std::nullopt,
        mult_factor);
    if (maxref > Max_Reflections) {
        fail(s.supercell ? "Too many reflections up to the maximum 2Theta (Range: T_max): check "
                           "the wavelength (Wavelength) and the SuperCell dimensions (SuperCell: "
                           "N1, N2, N3)!"
                         : "Too many reflections up to the maximum 2Theta (Range: T_max): check "
                           "the wavelength (Wavelength)!");
        return;
    }
    // With 5 atoms in a cell, 100 x 100 x 100 cells make 5 million atoms and pass; 130 x 130 x 130
    // make almost 11 million and are refused.
    if (s.supercell && cells * orbit_atoms(s) > Max_Supercell_Atoms) {
        fail("Too many atoms in the SuperCell (SuperCell: N1, N2, N3)!");
        return;
    }
    if (s.supercell) {
        build_supercell(s, w);
        cell = &w.super_cell;
        grp = &w.p1;
    } else {
        // A copy, so that the multiplicities written below do not alter the atoms in State.
        w.atoms = s.atoms;
        if (static_cast<int>(w.atoms.Atom.size()) != w.atoms.Natoms) {
            fail("Error allocating the atom list");
            return;
        }
    }
    // The listing gives each atom's site multiplicity.
    for (auto &a : w.atoms.Atom)
        a.Mult = lkrn_crystallographic_symmetry::get_multip_pos(a.X, *grp);
    // The estimate can fall short of the sphere (the walk is not in order of sin(theta)/lambda,
    // so a cut list would lose peaks anywhere): grow it until every reflection fits.
    namespace ru = lkrn_reflections_utilities;
    // Starting from at least 16 makes the doubling work even for an estimate of 0. The error flag
    // and the list are reset on each pass, or the overflow of one pass would count against the
    // next.
    for (int cap = std::max(maxref, 16);; cap *= 2) {
        ru::ERR_Refl = false;
        w.reflections = Reflection_List_Type{};
        ru::hkl_uni_refllist(*cell, *grp, true, 0.0f, smax, "s", cap, w.reflections);
        if (!ru::ERR_Refl)
            break;
    }
    const bool neutrons = s.cond.job == 1;
    // The library reports errors through these globals, so what an earlier run left there is
    // cleared first.
    sfac::ERR_Struct_Factors = false;
    sfac::ERR_Struct_Factors_Mess.clear();
    if (neutrons)
        sfac::Init_Hkl_Structure_Factor(w.atoms, "NUC");
    else
        sfac::Init_Hkl_Structure_Factor(w.atoms, "XRA", s.cond.lambda);
    if (sfac::ERR_Struct_Factors) {
        fail(sfac::ERR_Struct_Factors_Mess.substr(0, 150));
        return;
    }
    // Errors are not tested inside the loop; the check after it covers all the reflections at
    // once.
    for (int r = 0; r < w.reflections.NRef; ++r) {
        auto &ref = w.reflections.Ref[r];
        float f2 = 0.0f;
        std::array<float, 2> F{};
        sfac::Calc_Hkl_Structure_Factor("P", neutrons ? "N" : "X", ref.H, ref.S * ref.S, w.atoms,
                                        *grp, f2, {}, &F);
        // f2 is the squared modulus, so its root is the amplitude that the profile squares again.
        ref.Fc = std::sqrt(f2);
        ref.F_Real = F[0];
        ref.F_Imag = F[1];
        ref.Phase = mg::atan2d_sp(F[1], F[0]);
    }
    if (sfac::ERR_Struct_Factors) {
        fail(sfac::ERR_Struct_Factors_Mess.substr(0, 150));
        return;
    }
    // Must come before the profile, which multiplies each peak by it; taken from the cell in use,
    // so a supercell gets its own value.
    s.cond.Scalef = cell->RCellVol;
    Compute_Powder_Profile(s.cond, w.reflections, w.pattern);
    if (!Write_Powder_Outputs())
        s.state = 1;
}

} // namespace lkrn_powdraw
