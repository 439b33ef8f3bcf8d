/*
 * Sums bond valences over the cation-anion neighbours of an atom and compares each sum with the
 * size of the atom's charge. Calc_BVS prints the full account to a listing and a summary file,
 * while Cost_BVS and Cost_BVS_CoulombRep reduce the same comparison to one number and write no
 * text. All three read pair parameters from BV_Species_Tables and distances from
 * Coordination_Info, so both must already describe the atom list passed in. Species and atom
 * numbers count from 1, hence the many "- 1" subscripts.
 */
#include "library/bond_valence/bond_valence.h"

#include <cmath>

#include "library/bond_valence/bond_valence_detail.h"
#include "library/bond_valence_tables/bond_valence_tables.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_bond_valence {

namespace tb = lkrn_bond_valence_tables;
using lkrn_math_general::nint;
using lkrn_runtime::write_fmt;

namespace {

void put(int u, std::string_view line) {
    lkrn_runtime::write_record(u, line);
}

// A number outside the list falls back to entry 0, so a bad reference never indexes past the end.
std::string reference_text(int ref) {
    if (ref < 0 || ref >= static_cast<int>(tb::BV_Reference_List.size()))
        ref = 0;
    const auto &r = tb::BV_Reference_List[static_cast<std::size_t>(ref)];
    return detail::trimmed(std::string_view(r.data(), r.size()));
}

std::string label20(const Atom_Type &a) {
    return lkrn_text::fit(a.Label, 20);
}

} // namespace

namespace detail {

// Relies on Species holding the cations first and the anions straight after them. With 2 cations
// and 1 anion the loops give the pairs (1,3) and (2,3).
void write_pair_table(const BV_Atom_List_Type &A, int Lun) {
    const auto &T = BV_Species_Tables;
    for (int i = 1; i <= A.N_Cations; ++i) {
        for (int j = A.N_Cations + 1; j <= A.N_Cations + A.N_Anions; ++j) {
            const std::string &ki = A.Species[i - 1], &kj = A.Species[j - 1];
            put(Lun, write_fmt("(a,i3,a,a4,a,i3,a,a4,a,f6.3,a,f6.3,a,a)",
                               {"   Type", i, ": ", key4(ki), " with type", j, ": ", key4(kj),
                                " d0=", T.Pair_BV_d0(i, j), "    B0=", T.Pair_BV_B0(i, j),
                                "   => Reference: ", reference_text(T.Pair_Ref(i, j))}));
            put(Lun, write_fmt("(a,a,a,f6.3,a,a,a,a,f6.3,a)",
                               {"   Cation (Eff. radius): ", key4(ki), "(", A.Radius[i - 1], ")   ",
                                "   Anion  (Eff. radius): ", key4(kj), "(", A.Radius[j - 1], ")"}));
            put(Lun, "");
        }
    }
}

} // namespace detail

// The uncertainty is the derivative of the exponential with its minus sign dropped: |ds/dd| =
// s/b0. For d = d0 the valence is 1, and with sd = 0.0037 and b0 = 0.37 its uncertainty is 0.01.
// b0 must not be zero.
void Bond_Valence_Value(float d0, float b0, float d, float sd, float &s, float &ss) {
    s = std::exp((d0 - d) / b0);
    ss = s * sd / b0;
}

// The radius stays at 1.0 when the symbol has no row, is longer than 4 characters, or has a
// tabulated radius below 0.01, so the caller always gets a usable length.
void Get_Ion_Radius(std::string_view Symb, float &Radius) {
    Radius = 1.0f;
    const int row = tb::find_ion_row_padded(Symb);
    // Rows count from 1, and the row > 0 test must come first because it guards the subscripts
    // that follow.
    if (row > 0 && Symb.size() <= 4 && tb::Ion_Properties_Table[row - 1].Radius >= 0.01f)
        Radius = tb::Ion_Properties_Table[row - 1].Radius;
}

// Works in one pass over the atoms: each atom's bonds give its own block of text and feed the
// running sums behind the global indices. Numerical problems are held back until the end, so the
// listing is completed even when an error is reported.
void Calc_BVS(const BV_Atom_List_Type &A, int Lun, std::optional<int> N_User,
              std::optional<std::span<const std::string>> User_Lines,
              std::optional<std::string_view> Filecod) {
    init_err_bvs();
    const float f = detail::bond_factor(A.Tolerance);
    const auto &T = BV_Species_Tables;
    const auto &C = lkrn_geometry::Coordination_Info;

    const std::string ruler1 = "  " + std::string(48, '-');
    put(Lun, "");
    put(Lun, ruler1);
    put(Lun, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
    put(Lun, ruler1);
    put(Lun, "");
    put(Lun, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    // N_User alone selects the heading; the parameters are replaced only if User_Lines is given
    // too. The replacement has to come before write_pair_table, so that the printed table shows
    // the values the atom loop will use.
    if (N_User) {
        put(Lun, "   (read from external conditions)");
        put(Lun, "");
        if (User_Lines)
            Set_User_BVS_Params(A, *N_User, *User_Lines);
    } else {
        put(Lun, "   (data read from internal table)");
        put(Lun, "");
    }
    detail::write_pair_table(A, Lun);

    // A Filecod of "abc" gives "abc_sum.bvs". Status Replace means an earlier summary of the same
    // name is overwritten.
    const std::string file =
        Filecod ? detail::trimmed(*Filecod) + "_sum.bvs" : std::string("summary.bvs");
    const int lu = lkrn_runtime::free_unit();
    // With no free unit nothing is opened, and IOSTAT_OPEN takes the place of the open status.
    const int sum_st = lu > 0 ? lkrn_runtime::open_unit(lu, file,
                                                        {.status = lkrn_runtime::Status::Replace,
                                                         .action = lkrn_runtime::Action::Write})
                              : lkrn_runtime::IOSTAT_OPEN;
    const bool sum_ok = sum_st == 0;
    // The listing goes on without the summary; the program's end names the file and fails.
    if (!sum_ok)
        lkrn_runtime::note_write_failure(file, sum_st);
    // Drops the line when the summary did not open, so the code below can call it without testing
    // sum_ok each time.
    auto sput = [&](std::string_view line) {
        if (sum_ok)
            put(lu, line);
    };
    sput("  Subroutine Calc_BVS (LKRN, version: Dec-2026)");
    if (Filecod)
        sput("  Title: Summary of Bond-Valence calculations for file: " +
             detail::trimmed(*Filecod) + ".lkf");
    else
        sput("  Title: Summary of Bond-Valence calculations ");
    sput("   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");

    std::string problem; // first undefined quantity met, reported after the listing
    // G0 takes each squared deviation once per listed atom. Ga, Gb and Gc weight theirs by site
    // content, which is why they are later divided by Total_Atoms and not by natoms.
    float G0 = 0.0f, Ga = 0.0f, Gb = 0.0f, Gc = 0.0f;
    const std::string ruler2 = "    " + std::string(67, '-');
    for (int i = 1; i <= A.natoms; ++i) {
        const Atom_Type &ai = A.Atom[i - 1];
        const float q = ai.Charge;
        const int c = ai.Ind[0];
        const bool known = c >= 1 && c <= A.N_Species; // an atom without species has no bonds
        const float oi = ai.Free[0];
        const bool cat_i = detail::is_cation(ai);
        put(Lun, "");
        put(Lun, "");
        put(Lun, ruler2);
        put(Lun, write_fmt("(a,a4,a,f6.3,a,i3,a)",
                           {" => Bond-valence and coordination of atom: ", label20(ai),
                            " occupancy: ", oi, "(", nint(ai.Free[1] * 1000.0f), ")"}));
        put(Lun, ruler2);
        put(Lun, "");
        int N = 0, e_last = 0;
        float Neff = 0, sd = 0, ssd2 = 0, bvs = 0, sv2 = 0, ssv2 = 0;
        // The spread of the lengths gathers about the first one: the mean square less the
        // squared mean cancels all but the last digits of single precision, which misread the
        // distortion of rutile's octahedron by half a percent.
        float d_first = 0, sh = 0, sh2 = 0;
        // An atom beyond the end of Neighbour_Count is treated as having no neighbours, which
        // avoids reading past the array.
        const int nn = !known                                            ? 0
                       : i <= static_cast<int>(C.Neighbour_Count.size()) ? C.Neighbour_Count[i - 1]
                                                                         : 0;
        for (int n = 0; n < nn; ++n) {
            // Each atom owns a block of Max_Neighbours consecutive slots. With 12 slots per atom,
            // the first neighbour of atom 3 is in slot 24.
            const std::size_t slot =
                static_cast<std::size_t>(n) + static_cast<std::size_t>(C.Max_Neighbours) * (i - 1);
            const int k = C.Neighbour_Atom[slot];
            const Atom_Type &ak = A.Atom[k - 1];
            // Only contacts between a cation and an anion count as bonds.
            if (detail::is_cation(ak) == cat_i)
                continue;
            const int e = ak.Ind[0];
            if (e < 1 || e > A.N_Species)
                continue;
            const float d = C.Neighbour_Dist[slot];
            const float sdd = C.Neighbour_Sigma[slot];
            // The bond limit is the sum of the two radii scaled by f. Radii of 0.8 and 1.4 with f
            // = 1.25 accept distances up to 2.75.
            if (d > (A.Radius[c - 1] + A.Radius[e - 1]) * f)
                continue;
            const float ok = ak.Free[0];
            // Must run before N is raised, since N == 0 marks the first accepted bond.
            if (N == 0)
                d_first = d;
            ++N;
            Neff += ok;
            sd += d;
            sh += d - d_first;
            sh2 += (d - d_first) * (d - d_first);
            ssd2 += sdd * sdd;
            // The central species is the first index, so the table is read in both orders:
            // cation-anion here, and anion-cation when the central atom is an anion. Both halves
            // must hold values.
            const float b0 = T.Pair_BV_B0(c, e);
            const float s = std::exp((T.Pair_BV_d0(c, e) - d) / b0);
            const float ss = s * sdd / b0;
            // The neighbour's occupancy scales the valence and its uncertainty alike, so a
            // half-occupied site gives half a bond. N still counts it as one neighbour, while Neff
            // adds 0.5.
            const float v = ok * s, sv = ok * ss;
            bvs += v;
            sv2 += v * v;
            ssv2 += sv * sv;
            // The predicted distance below uses the parameters of the last accepted neighbour, so
            // it is meaningful only when all the neighbours are of one species.
            e_last = e;
            // Uncertainties are printed in units of the last decimal shown: 0.0023 on a
            // four-decimal distance appears as (23).
            put(Lun, write_fmt("(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)",
                               {" (", label20(ai), ")-(", label20(ak), ") :", d, "(",
                                nint(sdd * 10000.0f), ")  ", v, "(", nint(sv * 1000.0f), ")"}));
        }
        // Leaving here avoids dividing by N = 0. The atom gets no summary row and adds nothing to
        // the global sums.
        if (N == 0) {
            put(Lun, "  => Warning!! atom: " + label20(ai) + " is non-coordinated");
            put(Lun, "     Increase the tolerance factor for ionic radii");
            continue;
        }
        const float fN = static_cast<float>(N);
        const float dav = sd / fN;
        // Uncertainty of a mean of independent lengths. Four bonds of 0.002 each give sqrt(4 *
        // 0.002^2) / 4 = 0.001.
        const float sdav = std::sqrt(ssd2) / fN;
        // Variance of the lengths over the squared mean, times 10^4. Lengths 2.0, 2.0 and 2.3 give
        // sh = 0.3 and sh2 = 0.09, so the variance is 0.03 - 0.01 = 0.02, and dividing by 2.1^2
        // gives about 45.4.
        const float dist = (sh2 / fN - (sh / fN) * (sh / fN)) / (dav * dav) * 1.0e4f;
        const float sbvs = std::sqrt(ssv2);
        const float aq = std::fabs(q);
        float S = 0.0f, dp = 0.0f, pdev = 0.0f;
        if (Neff > 0.0f) {
            // Shares the charge equally among the effective neighbours, then inverts the valence
            // formula to find the matching length. Charge 4 over 6 neighbours gives S = 0.667;
            // with d0 = 1.815 and B0 = 0.37 the distance is about 1.965.
            S = aq / Neff;
            dp = T.Pair_BV_d0(c, e_last) - T.Pair_BV_B0(c, e_last) * std::log(S);
        } else if (problem.empty()) {
            problem = " The bonded neighbours of atom " + detail::trimmed(ai.Label) +
                      " have occupancy 0: S and the predicted distance set to 0";
        }
        // Compares with the size of the charge, so anions and cations are treated alike. A sum of
        // 1.9 for charge -2 gives r1 = -0.1 and a deviation of 5 %. For charge 0 the percentage
        // stays 0.
        const float r1 = bvs - aq;
        if (q != 0.0f)
            pdev = 100.0f * std::fabs(r1 / q);
        // Root mean square spread of the valences: 0.5 and 0.7 give sqrt(0.37 - 0.36) = 0.1. For
        // equal valences rounding can make the difference slightly negative, and fabs keeps that
        // out of the square root.
        const float r2 = std::sqrt(std::fabs(sv2 / fN - (bvs / fN) * (bvs / fN)));
        put(Lun, "");
        put(Lun, write_fmt("(a,i5,a,f5.2,a,a4)",
                           {" Coordination number: ", N, "      Eff.Coor. number: ", Neff,
                            "  for atom: ", label20(ai)}));
        put(Lun, write_fmt("(a,f8.4,a,i4,a,f8.3,a)",
                           {" Average distance  :", dav, "(", nint(sdav * 10000.0f),
                            ")  Distortion:  ", dist, " xE-04"}));
        put(Lun, write_fmt("(a,f8.4,a,f6.3)",
                           {" Predicted distance:", dp, "        Single bond-valence S=", S}));
        put(Lun, write_fmt("(38x,a,f8.3)", {"Valence: ", q}));
        put(Lun, write_fmt("(41x,a,f8.3,a,i3,a)", {"Sums: ", bvs, "(", nint(sbvs * 1000.0f), ")"}));
        put(Lun,
            write_fmt("(a,2f8.3)", {" Deviation from the Valence Sum Rule (r1,%dev):", r1, pdev}));
        put(Lun, " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
        put(Lun, write_fmt("(a,f8.3)", {" Deviation from the Equal Valence Rule    (r2):", r2}));
        put(Lun, " {r2=<sij-<sij>>rms}");
        sput(write_fmt("(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,f12.3,f12.3,a,i3,a)",
                       {label20(ai), Neff, dav, "(", nint(sdav * 10000.0f), ")", dist, q, bvs, "(",
                        nint(sbvs * 1000.0f), ")"}));
        // Multiplicity times occupancy is the number of such atoms in the cell: 4 positions half
        // filled count as 2.
        const float w = static_cast<float>(ai.Mult) * oi;
        G0 += r1 * r1;
        Ga += std::fabs(r1) * w;
        Gb += pdev * w;
        Gc += r1 * r1 * w;
    }

    float gii = 0, giia = 0, giib = 0, giic = 0;
    if (A.natoms > 0) {
        // Deviations of 0.1 and -0.1 on two atoms give 100 * sqrt(0.02 / 2) = 10.
        gii = 100.0f * std::sqrt(G0 / static_cast<float>(A.natoms));
    } else if (problem.empty()) {
        problem = " No atoms in the list: global instability indices set to 0";
    }
    if (A.Total_Atoms > 0.0f) {
        giia = 100.0f * Ga / A.Total_Atoms;
        // No factor of 100 here, because pdev is already a percentage.
        giib = Gb / A.Total_Atoms;
        giic = 100.0f * std::sqrt(Gc / A.Total_Atoms);
    } else if (problem.empty()) {
        problem = " The number of atoms in the cell is 0: normalized indices set to 0";
    }

    put(Lun, "");
    put(Lun, " => Lines concerning predicted average distances and single");
    put(Lun, "    bond-valence values, as well as the deviations from the");
    put(Lun, "    Equal Valence Rule,  apply only to those central atoms");
    put(Lun, "    having N coordination-atoms of the same chemical species. ");
    put(Lun, "    (The term 'single bond-valence' refers to the valence value");
    put(Lun, "    of a single bond for a regular polyhedron, so S=Valence/N)");
    put(Lun, "");
    put(Lun, "");
    put(Lun, " => The Old Global Instability Index (GII) is calculated with the atoms of the "
             "asymetric unit (Num_Atoms).");
    put(Lun, "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric "
             "unit but multiplying ");
    put(Lun, "    differences by the multiplicity of the site. N_Atoms_UCell is the total number "
             "of atoms in the ");
    put(Lun, "    conventional unit cell. In all cases the result of the different expressions "
             "is multiplied by 100.0");
    put(Lun, "");
    // Built once and sent to both outputs, so the listing and the summary show identical figures.
    const std::string lines[4] = {
        write_fmt(
            "(a,f7.2,a)",
            {" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =",
             gii, " /100"}),
        write_fmt(
            "(a,f7.2,a)",
            {" =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =",
             giia, " /100"}),
        write_fmt(
            "(a,f7.2,a)",
            {" =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =",
             giib, " %"}),
        write_fmt(
            "(a,f7.2,a)",
            {" =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=",
             giic, " /100"})};
    for (const auto &l : lines)
        put(Lun, l);
    for (const auto &l : lines)
        sput(l);

    if (!sum_ok) {
        detail::set_error(" The summary file " + file + " cannot be opened");
    } else {
        // The flush and the close status come before the final error check, so that a failed write
        // to the summary is still reported.
        lkrn_runtime::flush_unit(lu);
        if (lkrn_runtime::close_unit(lu) != 0)
            detail::set_error(" Error writing the summary file " + file);
    }
    // A problem met in the numbers is reported only if no other error is set, so a summary file
    // failure takes precedence.
    if (!ERR_BVS && !problem.empty())
        detail::set_error(problem);
}

// Returns the weighted deviation from the charges and, if Repulsion is not null, a penalty for
// like-kind atoms lying too close. It also changes the list: Free[2] of every atom evaluated
// receives its effective coordination number. Neighbour_Count must have an entry for each of the
// natoms atoms.
void Cost_BVS(BV_Atom_List_Type &A, float &Cost, float *Repulsion, bool Rms) {
    const float f = detail::bond_factor(A.Tolerance);
    const auto &T = BV_Species_Tables;
    const auto &C = lkrn_geometry::Coordination_Info;
    float Sa = 0, Sc = 0, R = 0;
    for (int i = 1; i <= A.natoms; ++i) {
        Atom_Type &ai = A.Atom[i - 1];
        // Such an atom is skipped as a centre and keeps its old Free[2], but it still acts as a
        // neighbour of the others.
        if (ai.Free[4] > 0.01f)
            continue;
        const int ci = ai.Ind[0];
        if (ci < 1 || ci > A.N_Species)
            continue;
        const float ri = A.Radius[ci - 1];
        const bool cat_i = detail::is_cation(ai);
        float Neff = 0, V = 0;
        const int nn = C.Neighbour_Count[i - 1];
        for (int n = 0; n < nn; ++n) {
            const std::size_t slot =
                static_cast<std::size_t>(n) + static_cast<std::size_t>(C.Max_Neighbours) * (i - 1);
            const Atom_Type &ak = A.Atom[C.Neighbour_Atom[slot] - 1];
            const int ck = ak.Ind[0];
            if (ck < 1 || ck > A.N_Species)
                continue;
            const float rs = ri + A.Radius[ck - 1];
            const float d = C.Neighbour_Dist[slot];
            if (detail::is_cation(ak) == cat_i) {
                // The term has no distance limit and relies on the steep power to fade. The base
                // reaches 1 at 0.8 of the radius sum: for rs = 2.8 that is d = 2.24.
                R += detail::pow18(0.8f * rs / d);
            } else if (d <= rs * f) {
                Neff += ak.Free[0];
                V += ak.Free[0] * std::exp((T.Pair_BV_d0(ci, ck) - d) / T.Pair_BV_B0(ci, ck));
            }
        }
        ai.Free[2] = Neff;
        // An atom without bonds counts here, unlike in Calc_BVS: V is 0, so a charge of 2 gives
        // delta = -2 and raises the cost.
        const float delta = V - std::fabs(ai.Charge);
        const float w = static_cast<float>(ai.Mult) * ai.Free[0];
        Sa += std::fabs(delta) * w;
        Sc += delta * delta * w;
    }
    // Stored before the early return below, so the caller gets the repulsion even when the cell
    // content is zero.
    if (Repulsion)
        *Repulsion = R;
    // Written as a negated comparison so that a NaN total takes this branch too.
    if (!(A.Total_Atoms > 0.0f)) {
        // No cell content: a zero cost rather than a NaN that would steer the search.
        Cost = 0.0f;
        return;
    }
    // The two forms use the same formulas as GII(c) and GII(a) in Calc_BVS.
    Cost = Rms ? 100.0f * std::sqrt(Sc / A.Total_Atoms) : 100.0f * Sa / A.Total_Atoms;
}

// Differs from Cost_BVS in that no atom is skipped for its Free[4], the cost is always the mean
// absolute deviation, and like-kind pairs add an electrostatic term. Both results are zeroed
// first, and Coulomb is still summed when Total_Atoms is not positive.
void Cost_BVS_CoulombRep(BV_Atom_List_Type &A, float &Cost, float &Coulomb) {
    Cost = 0.0f;
    Coulomb = 0.0f;
    const float f = detail::bond_factor(A.Tolerance);
    const auto &T = BV_Species_Tables;
    const auto &C = lkrn_geometry::Coordination_Info;
    float S = 0;
    for (int i = 1; i <= A.natoms; ++i) {
        Atom_Type &ai = A.Atom[i - 1];
        const int ci = ai.Ind[0];
        if (ci < 1 || ci > A.N_Species)
            continue;
        const float ri = A.Radius[ci - 1];
        const bool cat_i = detail::is_cation(ai);
        float Neff = 0, V = 0;
        const int nn = C.Neighbour_Count[i - 1];
        for (int n = 0; n < nn; ++n) {
            const std::size_t slot =
                static_cast<std::size_t>(n) + static_cast<std::size_t>(C.Max_Neighbours) * (i - 1);
            const Atom_Type &ak = A.Atom[C.Neighbour_Atom[slot] - 1];
            const int ck = ak.Ind[0];
            if (ck < 1 || ck > A.N_Species)
                continue;
            const float rs = ri + A.Radius[ck - 1];
            const float d = C.Neighbour_Dist[slot];
            if (detail::is_cation(ak) == cat_i) {
                // Only like-kind pairs enter this sum, since cation-anion contacts are covered by
                // the valence term. Charges 2 and 2 at d = 4 add 1 from the first part, with no
                // unit conversion. The second part uses the full radius sum, without the 0.8 of
                // Cost_BVS.
                Coulomb += ai.Charge * ak.Charge / d + detail::pow18(rs / d);
            } else if (d <= rs * f) {
                Neff += ak.Free[0];
                V += ak.Free[0] * std::exp((T.Pair_BV_d0(ci, ck) - d) / T.Pair_BV_B0(ci, ck));
            }
        }
        ai.Free[2] = Neff;
        S += static_cast<float>(ai.Mult) * ai.Free[0] * std::fabs(V - std::fabs(ai.Charge));
    }
    // Without a positive cell content Cost keeps the zero set at the top, avoiding a division by
    // zero.
    if (A.Total_Atoms > 0.0f)
        Cost = 100.0f * S / A.Total_Atoms;
}

} // namespace lkrn_bond_valence
