// The atom tables of crystal-and-magnetic, modulated and rigid-body phases.
#include <cmath>
#include <string>
#include <vector>

#include "engine/codes/param_names.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/printed_units.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/atom_tables.h"
#include "engine/setup/limits_and_checks.h"
#include "engine/setup/phase_common.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_setup_phases::detail {

namespace {

namespace t = lkrn_engine_tables;
namespace pst = lkrn_phase_setup_tables;
namespace tx = lkrn_text;

// One factor serves the angles, their VALX, their limits and their steps, so whatever is converted
// together stays in one unit: 90 becomes 1.5708.
constexpr float Deg_To_Rad = 0.017453292519943295f;

// Gives a reference into the live parameter table, so assigning through it changes the parameter
// itself; rigid_angles_to_radians relies on this. The atom number k runs over the atoms of all
// phases, and the slot s starts at 1.
float &v(int k, int s) {
    return t::Atom_Param_Table.value(k, s);
}
float c(int k, int s) {
    return t::Atom_Param_Table.code(k, s);
}

// Atoms of the phases lie one after another in the shared tables, so the atoms of a phase start
// after the summed Nat of the phases before it. With Nat of 4 and 3 for the first two phases,
// phase 3 gets 7 and its first atom is k = 8; phase 1 gets 0.
int atom_offset(int iph) {
    int n = 0;
    for (int p = 1; p < iph; ++p)
        n += t::Phase_Header[ix(p)].Nat;
    return n;
}

std::string label(int k) {
    return tx::fit(t::Atom[ix(k)], 6);
}
std::string ntyp(int k) {
    return tx::fit(t::Typ[ix(k)], 4);
}

// The 17 blanks and the 7 characters of the label end at column 24, where the leading fields of an
// atom row end too (1+6+1+4+3+4+2+2+1), so each code stands under its value. A change to the row
// format needs the same change here.
void five_codes(int k) {
    out(Listing, "(17x,a,5f10.5)", {"Codes: ", c(k, 1), c(k, 2), c(k, 3), c(k, 4), c(k, 5)});
}

// Slots 6 to 12 with their codes below. This label is one character longer than "Codes: ", hence
// 16 blanks here against 17 there; both lines start their numbers after column 24.
void magnetic_line(int k) {
    out(Listing, "(16x,a,7f10.5)",
        {"Mag Par ", v(k, 6), v(k, 7), v(k, 8), v(k, 9), v(k, 10), v(k, 11), v(k, 12)});
    out(Listing, "(17x,a,7f10.5)",
        {"Codes: ", c(k, 6), c(k, 7), c(k, 8), c(k, 9), c(k, 10), c(k, 11), c(k, 12)});
}

// The multipole record of an atom of a density model: its Spc numbers it.
const t::Multipole_Atom_Type *multipole_record(int k) {
    // Spc counts records from 1. A number outside the table gives a null pointer rather than a bad
    // access, and the printing code below then shows zeros for that atom.
    const int n = t::Spc[ix(k)];
    const auto &tab = t::Multipole_Atom_Table;
    if (n < 1 || n > static_cast<int>(tab.records.size()))
        return nullptr;
    return &tab.records[ix(n)];
}

// A null record prints as exponent 0. With two exponents the first is listed as np and the second
// as ns, which is the order they have in the record.
void radial_model(const t::Multipole_Atom_Type *r, bool two) {
    const int n1 = r ? r->exponents[0] : 0, n2 = r ? r->exponents[1] : 0;
    if (two)
        out(Listing, "(a,2i4)", {" Radial Model (np, ns):", n1, n2});
    else
        out(Listing, "(a,i4)", {" Radial Model (n):", n1});
}

// The scattering type name of the atom, trimmed of blanks, decides what follows the coefficient
// lines. MULT asks Formf_Lines for 5 where the other types ask for 2, in step with its five rows
// of names below: 7+7+7+7+4 = 32 coefficients.
void form_factor_block(int k) {
    const std::string typ(tx::trim(t::Typ[ix(k)]));
    Formf_Lines(k, typ == "MULT" ? 5 : 2);
    // SASH gets its own lines here, matches none of the density models below and so leaves through
    // the last branch without any axes.
    if (typ == "SASH")
        Sash_Lines(k);
    const auto *r = multipole_record(k);
    if (typ == "MULT") {
        line(Listing, " Scattering density approximated by multipolar development ");
        line(Listing, " List of 32 coefficients read:");
        line(Listing, "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)");
        line(Listing, "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)");
        line(Listing, "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)");
        line(Listing, "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)");
        line(Listing, "     A(41+),  A(41-), A(40+),  Zed(4)");
        lkrn_runtime::OutList items;
        items.add(" Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):");
        // Six exponents are listed whether or not there is a record, so the item count fits the
        // 6i4 of the format.
        for (int i = 0; i < 6; ++i)
            items.add(r ? r->exponents[ix(i + 1)] : 0);
        out(Listing, "(a,6i4)", items);
    } else if (typ == "DIPO") {
        line(Listing, " Scattering density from a p-orbital (l=1) ");
        line(Listing, " List of 6+1 coefficients read:");
        line(Listing, "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff");
        radial_model(r, false);
    } else if (typ == "QUAD") {
        line(Listing, " Scattering density from a d-orbital (l=2) ");
        line(Listing, " List of 10+1 coefficients read:");
        line(Listing, "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)");
        line(Listing, "     Phi(21-), A(20+), Phi(20+), Zeff");
        radial_model(r, false);
    } else if (typ == "HXAP") {
        line(Listing, " Scattering density from a f-orbital (l=3) ");
        line(Listing, " List of 14+1 coefficients read:");
        line(Listing, "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)");
        line(Listing, "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)");
        line(Listing, "     Zeff");
        radial_model(r, false);
    } else if (typ == "DISP") {
        line(Listing, " Scattering density from a hybrid sp-orbital ");
        line(Listing, " List of 8+1 coefficients read:");
        line(Listing, "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)");
        line(Listing, "     Phi(00+), Zeff(p),  Zeff(s)");
        // The hybrid mixes s and p parts, each with its own Zeff, so this is the one model that
        // lists two radial exponents.
        radial_model(r, true);
    } else {
        // Types outside the five density models have no local frame, and the axes block below must
        // not be printed for them.
        return;
    }
    // The local axes of the five density models.
    if (r != nullptr && r->frame_flag == -1) {
        // With frame_flag at -1 the axes were defined by vectors and atoms, so the stored text
        // line is echoed in place of an angle and an axis.
        line(Listing, " Local cartesian axes obtained from the following info: ");
        line(Listing, " -> V1 V2  Atoms 1->4 : " + std::string(tx::trim(r->frame_line)));
    } else {
        // This branch also takes atoms without a record, which is why r is tested again; they are
        // listed with angle 0 and axis 0 0 0.
        const float angle = r ? r->angle : 0.0f;
        const std::array<float, 3> axis = r ? r->axis : std::array<float, 3>{};
        line(Listing, " Rotation to local cartesian axes: ");
        out(Listing, "(a,f10.4,a,3f10.4)",
            {" -> Angle: ", angle, "    -> Axis: ", axis[0], axis[1], axis[2]});
    }
}

// The angular parameters of a rigid group in radians, for an atom whose
// group gave its angles in degrees (DEG > 0); the table has shown them in
// degrees, and the control-file writer turns them back by the same rule.
std::vector<int> angular_slots(int k) {
    return lkrn_printed_units::Radian_Angle_Slots(k);
}

// Parameters whose limits, and whose starting VALX, are in radians already (index n - 1);
// a run's parameters are its own, so every run starts with none.
std::vector<bool> Limits_Converted, Values_Converted;
// Both records outlive a run, as they sit at namespace level. A mark left from an earlier run
// would make a new parameter with the same number skip its conversion and stay in degrees.
void reset_limits_converted() {
    Limits_Converted.clear();
    Values_Converted.clear();
}

// The starting VALX of a parameter that moves an angle follows it, once per parameter: the
// cycles compare it with the values they record, and every listing turns it back.
void rigid_angles_to_radians(int k) {
    // The table value is multiplied on each call without a check, so this must be called once per
    // atom in a run. The marks protect only VALX, which several atoms can share through one
    // parameter number.
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int s : angular_slots(k)) {
        v(k, s) *= Deg_To_Rad;
        const int q = t::Atom_Param_Table.param_number(k, s);
        // A slot with no parameter number has no VALX to follow it, and one whose multiplier is
        // not above zero leaves VALX as it is. VALX is indexed by q itself, unlike the limit
        // arrays, which take ix(q).
        if (q < 1 || static_cast<std::size_t>(q) >= w.VALX.size() ||
            !(t::Atom_Param_Table.multiplier(k, s) > 0.0f))
            continue;
        // The record is indexed by q like VALX, so it needs q + 1 entries; growing it keeps the
        // marks already set.
        if (Values_Converted.size() <= static_cast<std::size_t>(q))
            Values_Converted.resize(static_cast<std::size_t>(q) + 1, false);
        // Without this test a second atom on the same parameter would scale it again: 90 would go
        // to 1.5708 and then to 0.0274.
        if (Values_Converted[static_cast<std::size_t>(q)])
            continue;
        Values_Converted[static_cast<std::size_t>(q)] = true;
        w.VALX(static_cast<std::size_t>(q)) *= Deg_To_Rad;
    }
}
// The initialiser exists for its side effect: it registers the reset during static initialisation,
// and the constant itself is not read here.
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset(reset_limits_converted);

// The limits of a parameter that moves an angle of atom k follow the angle into radians,
// once per parameter, in every run: the box of a least-squares run holds the value as a
// search does. In a search (annealing or Monte Carlo) its step follows too, and is listed. The
// place decides, not the name on the limits line: a name is the user's own text, and may be one
// left from other codes, so the line names the angle's own term as the search lists it. The
// mark VL_Ch brings them back to degrees when the control file is written.
void limits_to_radians(int iph, int k) {
    const int n = lkrn_run_globals::Refined_Parameter_Count;
    if (n < 1)
        return;
    // Cry of 2 or 3 marks a search; in other modes the limits are converted silently and the steps
    // stay untouched.
    const bool search = t::Cry == 3 || t::Cry == 2;
    auto &w = lkrn_work_arrays::Work_Arrays;
    // The record only grows here, so marks set by earlier atoms, or by earlier rigid-body phases,
    // survive.
    if (Limits_Converted.size() < static_cast<std::size_t>(n))
        Limits_Converted.resize(static_cast<std::size_t>(n), false);
    for (int s : angular_slots(k)) {
        const int q = t::Atom_Param_Table.param_number(k, s);
        // The bounds are tested before the mark, so the record is not read outside its range. A
        // parameter shared with an atom already handled stops here.
        if (q < 1 || q > n || ix(q) >= w.VLIM1.size() || Limits_Converted[ix(q)])
            continue;
        bool limited = false;
        // ILI holds the parameter number of each limits entry, from 1 to Nre. A parameter that no
        // entry names is left unmarked, with its limits as they are.
        for (int i = 1; i <= t::Nre; ++i)
            limited = limited || w.ILI(ix(i)) == q;
        if (!limited)
            continue;
        Limits_Converted[ix(q)] = true;
        if (ix(q) < w.VL_Ch.size())
            w.VL_Ch(ix(q)) = 1;
        // Limits are stored per parameter, so one multiplication each is enough: a box from 0 to
        // 180 becomes 0 to 3.14159.
        w.VLIM1(ix(q)) *= Deg_To_Rad;
        w.VLIM2(ix(q)) *= Deg_To_Rad;
        if (!search)
            continue;
        float step = 0.0f;
        // Steps are stored per limits entry, not per parameter, so each entry naming q is scaled.
        // If there are several, the message shows the step of the last one.
        for (int i = 1; i <= t::Nre; ++i)
            if (w.ILI(ix(i)) == q) {
                w.DVX(ix(i)) *= Deg_To_Rad;
                step = w.DVX(ix(i));
            }
        std::string name;
        lkrn_param_names::Atom_Param_Name(k, s, iph, name);
        line(Listing, "WARNING! (Angular parameters changed internally to radians: ");
        out(Listing, "(a,a,3f12.6)",
            {"Limits and step for Simulated Annealing: ",
             std::string(tx::trim(Short_Global_Name(name))), w.VLIM1(ix(q)), w.VLIM2(ix(q)), step});
    }
}

} // namespace

// N_t chooses the lines under each atom: 1 adds the magnetic parameters, 2 the betas, 3 both, 4
// the form factor block, and 5 the betas followed by that block. Other values add nothing beyond
// the codes.
void Crystal_Magnetic_Table(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    line(Listing, "");
    line(Listing, " => Initial parameters ==>");
    line(Listing, " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     "
                  "Icod  Spc  Mult");
    const int n0 = atom_offset(iph);
    for (int i = 1; i <= h.Nat; ++i) {
        const int k = n0 + i;
        Set_Site_Factor(iph, i, k);
        if (t::Sym == 1)
            Site_Information(iph, k);
        out(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,3i5)",
            {label(k), ntyp(k), t::Mag[ix(k)], t::Vek[ix(k)], v(k, 1), v(k, 2), v(k, 3), v(k, 4),
             v(k, 5), t::N_t[ix(k)], t::Spc[ix(k)], pst::Mult[ix(k)]});
        five_codes(k);
        switch (t::N_t[ix(k)]) {
        case 1:
            magnetic_line(k);
            break;
        case 2:
            Betas_Lines(k);
            break;
        case 3:
            magnetic_line(k);
            Betas_Lines(k);
            break;
        case 4:
            form_factor_block(k);
            break;
        case 5:
            Betas_Lines(k);
            form_factor_block(k);
            break;
        default:
            break;
        }
    }
}

// Differs from the crystal-and-magnetic table in its extra lines: N_t of 4 prints plain form
// factor lines without the density model text, and the number of displacement waves takes the
// place of Spc in the row.
void Modulated_Table(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    line(Listing, "");
    line(Listing, " => Initial parameters ==>");
    line(Listing, " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     "
                  "Icod   Mult ");
    const int n0 = atom_offset(iph);
    for (int i = 1; i <= h.Nat; ++i) {
        const int k = n0 + i;
        Set_Site_Factor(iph, i, k);
        const int waves = lkrn_results_state::Displacement_Waves[ix(k)];
        out(Listing, "(1x,a,1x,a,3x,i4,2x,i2,1x,5f10.5,2i4,i5)",
            {label(k), ntyp(k), t::Mag[ix(k)], t::Vek[ix(k)], v(k, 1), v(k, 2), v(k, 3), v(k, 4),
             v(k, 5), t::N_t[ix(k)], waves, pst::Mult[ix(k)]});
        five_codes(k);
        // Zero needs its own empty case, because the default prints the magnetic parameters for
        // every value not listed.
        switch (t::N_t[ix(k)]) {
        case 0:
            break;
        case 2:
            Betas_Lines(k);
            break;
        case 4:
            Formf_Lines(k, 2);
            break;
        default:
            magnetic_line(k);
            break;
        }
        // The row above shows the wave count as stored, while the loop stops at the table's
        // capacity so that Dep and Dvek are not read past their end. A count of 0 prints no waves.
        for (int j = 1; j <= std::min(waves, t::Max_Modulation_Components); ++j) {
            // Each wave takes seven slots in sequence: wave 1 has 19 to 25, wave 2 has 26 to 32.
            const int s = 7 * j + 12;
            out(Listing, "(17x,a,7f10.5,2i4)",
                {"depla: ", v(k, s), v(k, s + 1), v(k, s + 2), v(k, s + 3), v(k, s + 4),
                 v(k, s + 5), v(k, s + 6), t::Dep[ix(k)][ix(j)], t::Dvek[ix(k)][ix(j)]});
            out(Listing, "(17x,a,7f10.5)",
                {"Codes: ", c(k, s), c(k, s + 1), c(k, s + 2), c(k, s + 3), c(k, s + 4),
                 c(k, s + 5), c(k, s + 6)});
        }
    }
}

// Each atom is listed first and converted afterwards, so the table shows the angles as given.
// Since the conversion changes the stored values, the table must be produced once per phase in a
// run.
void Rigid_Body_Table(int iph) {
    const auto &h = t::Phase_Header[ix(iph)];
    // The first rigid-body phase of a run starts the conversion record afresh.
    bool first = true;
    // Only earlier phases are examined, so a rigid-body phase that follows a crystal phase still
    // counts as the first. Later ones keep the marks, which stops a parameter shared between
    // phases from having its limits scaled twice.
    for (int p = 1; p < iph; ++p)
        first = first && std::abs(t::Phase_Header[ix(p)].Jbt) != 4;
    if (first)
        Limits_Converted.clear();
    line(Listing, "");
    line(Listing, " => Initial parameters ==>");
    line(Listing, " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters");
    line(Listing, "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB");
    line(Listing, "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, "
                  "P16:indicator   OR");
    line(
        Listing,
        "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY");
    line(Listing,
         " Atom    Ntyp                  P1        P2        P3        P4        P5        "
         "P6        P7        P8     Spc   Mult ");
    line(Listing, "                               P9       P10       P11       P12       P13       "
                  "P14       P15       P16");
    const int n0 = atom_offset(iph);
    for (int i = 1; i <= h.Nat; ++i) {
        const int k = n0 + i;
        Set_Site_Factor(iph, i, k);
        out(Listing, "(1x,a,1x,a,12x,8f10.5,2i6)",
            {label(k), ntyp(k), v(k, 1), v(k, 2), v(k, 3), v(k, 4), v(k, 5), v(k, 6), v(k, 7),
             v(k, 8), t::Spc[ix(k)], pst::Mult[ix(k)]});
        out(Listing, "(17x,a,8f10.5)",
            {"Codes: ", c(k, 1), c(k, 2), c(k, 3), c(k, 4), c(k, 5), c(k, 6), c(k, 7), c(k, 8)});
        // P9 to P16 stand under P1 to P8, as this label also ends at column 24. P16 is shown
        // without a code: the line below ends at P15.
        out(Listing, "(17x,a,8f10.5)",
            {" P9--> ", v(k, 9), v(k, 10), v(k, 11), v(k, 12), v(k, 13), v(k, 14), v(k, 15),
             v(k, 16)});
        out(Listing, "(17x,a,7f10.5)",
            {"Codes: ", c(k, 9), c(k, 10), c(k, 11), c(k, 12), c(k, 13), c(k, 14), c(k, 15)});
        if (t::DEG[ix(k)] > 0) {
            rigid_angles_to_radians(k);
            limits_to_radians(iph, k);
            // Set once any atom has been converted, this tells later code that the parameter table
            // no longer holds these angles in degrees.
            t::Rigid_Angles_In_Radians = true;
        }
    }
}

} // namespace lkrn_setup_phases::detail
