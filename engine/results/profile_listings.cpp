/*
 * Writes one phase's refined parameters in one pattern as text: value, shift and deviation on the
 * listing, value and deviation on the summary and in the parameter records. Values come from
 * tables kept per phase and pattern, but shifts and deviations come from shared arrays that hold
 * one pair at a time, so these writers must run after Write_Profile_Results has updated that pair
 * and before it turns to the next. The blocks pair a Fortran-style format with an output list in
 * the same order, so the two must be changed together. Write_Profile_Listings picks the blocks
 * from Irf, Str and Npr and leaves the domain fractions in a shared variable.
 */
#include "engine/results/profile_listings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_profile_listings {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
using std::size_t;

constexpr int Listing = 7, Summary = 8, Records = 2;

// The argument must be 1 or more: 0 would wrap to the largest size_t and index far outside the
// table.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// Reads the slots of one phase in one pattern. Only value() looks at phase and pattern; shift()
// and sigma() are indexed by slot alone and return whatever the last slot update left there, so a
// Slots made for another pair would mix its values with foreign deviations.
struct Slots {
    int phase, pattern;
    float value(int s) const {
        return t::Phase_Param_Table.values[t::Phase_Param_Table_Type::index(phase, s, pattern)];
    }
    float shift(int s) const { return rs::Phase_Slot_Shift[ix(s)]; }
    float sigma(int s) const { return rs::Phase_Slot_Sigma[ix(s)]; }
    // Adds three items in the order value, shift, deviation, which is what each 3F group of the
    // listing formats expects.
    void triple(rt::OutList &o, int s) const { o.add(value(s)).add(shift(s)).add(sigma(s)); }
    // The summary's counterpart of triple: no shift, so its formats take two fields for each slot.
    void pair(rt::OutList &o, int s) const { o.add(value(s)).add(sigma(s)); }
};

// The decimals of the scale's fields: nine, and more while its deviation (the value itself
// when it is fixed) would keep fewer than four figures: the scale of counts in absolute units
// (10^-6 and less) was written 0.000000001 with a deviation of 0.000000000.
int scale_decimals(const Slots &sl) {
    // Layout is the usual number of decimals and the lower limit; Most keeps a vanishingly small
    // deviation from asking for an endless field.
    constexpr int Layout = 9, Most = 30;
    const float sigma = std::fabs(sl.sigma(1)), value = std::fabs(sl.value(1));
    const float ref = sigma > 0.0f ? sigma : value;
    // Written as a negated test so that NaN is caught along with zero. Neither these nor infinity
    // have a logarithm that can be turned into an int, so they fall back to the usual decimals.
    if (!(ref > 0.0f) || !std::isfinite(ref))
        return Layout;
    // Four figures of ref need three decimals beyond its leading digit. For a deviation of 2.5E-8
    // the logarithm is about -7.6, its floor -8 and d = 11, which prints 0.00000002500; for 0.5
    // the result is 4, which the clamp raises to 9.
    const int d = 3 - static_cast<int>(std::floor(std::log10(ref)));
    return std::clamp(d, Layout, Most);
}

// The scale's value (shift) and deviation under F with the decimals above, in the layout's
// width while each leaves a blank before it: the scale of counts summed over many detectors
// (10^6 and more) was written as asterisks, and a value filling its field ran into the one
// before.
std::string scale_edits(const Slots &sl, int w, bool shift) {
    // One count of decimals serves value, shift and deviation, so that the three can be compared
    // digit by digit.
    const int d = scale_decimals(sl);
    // The edits come out in the order value, shift (when asked for), deviation. With shift true
    // the caller must add a triple for slot 1, with false a pair.
    std::string e = rt::spaced_f_edit(w, d, sl.value(1));
    if (shift)
        e += "," + rt::spaced_f_edit(w, d, sl.shift(1));
    return e + "," + rt::spaced_f_edit(w, d, sl.sigma(1));
}

bool tof(int pattern) {
    return t::Uni[ix(pattern)] == 1;
}

// The cell's six triples: value, the change of this cycle, deviation.
void cell_triples(rt::OutList &o, int phase, int pattern) {
    // The cell is kept per phase and pattern, but its deviations sit in the phase's cell type
    // without a pattern index. They belong to the pattern whose cell was updated last, so
    // update_cell must have run for this one just before.
    const auto &cell = t::Phase_Cell[ix(phase)][ix(pattern)];
    const auto &ct = t::Phase_Cell_Type[ix(phase)];
    for (size_t i = 0; i < 6; ++i) {
        const float sig = i < 3 ? ct.cell_std[i] : ct.ang_std[i - 3];
        // Indices 5 to 10 are slots 6 to 11. Those slots refine metric coefficients, but
        // update_cell has overwritten their shifts with the change of the cell lengths and angles,
        // which is what belongs beside the values here.
        o.add(cell[i]).add(rs::Phase_Slot_Shift[5 + i]).add(sig);
    }
}
// With values false only the six deviations are added, as the SIGM record needs them; with true
// each length or angle is followed by its deviation.
void cell_pairs(rt::OutList &o, int phase, int pattern, bool values) {
    const auto &cell = t::Phase_Cell[ix(phase)][ix(pattern)];
    const auto &ct = t::Phase_Cell_Type[ix(phase)];
    for (size_t i = 0; i < 6; ++i) {
        const float sig = i < 3 ? ct.cell_std[i] : ct.ang_std[i - 3];
        if (values)
            o.add(cell[i]).add(sig);
        else
            o.add(sig);
    }
}

// Step 3: the profile block of the listing, variants P1 to P4.
void listing_profile_block(const Slots &sl, int str) {
    // The strain rows appear only when Str is 0. The flag is tested twice, once for the format and
    // once for the list, and both must agree or every later number slides under the wrong title.
    const bool strain = str == 0;
    const bool t_o_f = tof(sl.pattern);
    std::string f;
    if (!t_o_f) {
        f = "(/' => Overall scale factor: '," + scale_edits(sl, 16, true) +
            (strain ? "/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/"
                    : "/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/");
        f += "' => Overall tem. factor: ',3f12.6/";
        f += "' => Halfwidth parameters: ',/,3(5X,3F12.6,/),";
        f += "' => Cell parameters: ',/,6(4x,3F12.6,/),";
        f += "' => Preferred orientation: ',/,2(5X,3F12.6,/),";
        f += "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),";
        f += "' => X and Y parameters: ',/,2(5X,3F12.6,/),";
        if (strain)
            f += "' => Strain parameters: ',/,3(5x,3F12.6,/),";
        f += "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
    } else {
        f = "(/' => Overall scale factor: '," + scale_edits(sl, 16, true) +
            "/' => T.O.F. extinct. parameter : ',3F12.6/";
        f += "' => Overall tem. factor: ',3f12.6/";
        f += "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),";
        f += "' => Cell parameters: ',/,6(4x,3F12.6,/),";
        f += "' => Preferred orientation: ',/,2(5X,3F12.6,/),";
        f += "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),";
        f += "' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),";
        if (strain)
            f += "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),";
        f += "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )";
    }
    // The same slots serve both formats; only their titles differ between constant-wavelength and
    // time-of-flight patterns. With strain the list holds 6 + 6 + 8 + 3 + 2 = 25 triples, matching
    // the rows 1+1+1+3+6+2+4+2+3+2 of the format; without it 22.
    rt::OutList o;
    for (int s : {1, 17, 2, 3, 4, 5})
        sl.triple(o, s);
    cell_triples(o, sl.phase, sl.pattern);
    for (int s : {12, 13, 14, 35, 36, 37, 15, 16})
        sl.triple(o, s);
    if (strain)
        for (int s : {18, 19, 20})
            sl.triple(o, s);
    for (int s : {34, 51})
        sl.triple(o, s);
    rt::write_unit(Listing, f, o);
}

// Step 4: the split pseudo-Voigt and time-of-flight gamma blocks.
void listing_extra_widths(const Slots &sl, int npr) {
    // The slots from 46 on are shared: profile 11 reads 46 to 50 as split widths, while
    // time-of-flight patterns read 46 to 49 as gamma widths and the LSTR strain.
    if (npr == 11) {
        rt::OutList o;
        for (int s = 46; s <= 50; ++s)
            sl.triple(o, s);
        rt::write_unit(Listing, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))", o);
    }
    if (tof(sl.pattern)) {
        rt::OutList o;
        for (int s = 46; s <= 49; ++s)
            sl.triple(o, s);
        rt::write_unit(Listing,
                       "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN "
                       "PARAMETER  LSTR : ',/,(5X,3F12.6,/) )",
                       o);
    }
}

// Writes a title and then one row per slot. Each row starts with a blank text item that feeds the
// "a" inside the repeated group of fmt, so the repeat count there should equal the number of
// slots.
void group(const Slots &sl, const char *title, std::initializer_list<int> slots, const char *fmt) {
    rt::OutList o{title};
    for (int s : slots) {
        o.add("     ");
        sl.triple(o, s);
    }
    rt::write_unit(Listing, fmt, o);
}

// The domain fractions in the order of their rows; the last is what the
// others leave, its deviation the root of the sum of their variances.
void domain_fractions(const Slots &sl, int ndom) {
    // Slot of each independent fraction by ordinal. Slot 1 is absent because it holds the scale
    // factor, and there are 23 entries for at most 24 domains because the last fraction has no
    // slot of its own.
    constexpr int Rows[] = {2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25, 26,
                            27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    Domain_Fractions = {};
    const int n = std::min(ndom, 24);
    if (n <= 0)
        return;
    float sum = 0.0f, var = 0.0f;
    // With three domains, slots 2 and 3 are read: 0.5 and 0.3 with deviations 0.03 and 0.04 leave
    // 0.2 for the third, with deviation sqrt(0.0009 + 0.0016) = 0.05. Correlations between the
    // fractions do not enter. One domain skips the loop and gets fraction 1 with deviation 0.
    for (int i = 0; i < n - 1; ++i) {
        const int s = Rows[i];
        sum += sl.value(s);
        var += sl.sigma(s) * sl.sigma(s);
        Domain_Fractions.value[static_cast<size_t>(i)] = sl.value(s);
        Domain_Fractions.sigma[static_cast<size_t>(i)] = sl.sigma(s);
    }
    Domain_Fractions.count = n;
    Domain_Fractions.value[static_cast<size_t>(n - 1)] = 1.0f - sum;
    Domain_Fractions.sigma[static_cast<size_t>(n - 1)] = std::sqrt(var);
}

// Step 5: the scale and extinction block of an integrated-intensity phase.
void listing_scale_block(const Slots &sl, int ndom, int nscale) {
    constexpr const char *Six = "(/,a,/,6(a,3f16.6,/))";
    // With domains, slot 1 is a single scale and the following slots are fractions; without them
    // the same slots, slot 1 included, are up to 24 separate scale factors.
    if (ndom > 0) {
        rt::OutList o{" => Scale factor : "};
        sl.triple(o, 1);
        rt::write_unit(Listing, "(/,a,3f16.6,/)", o);
        group(sl, " => Domain Fractions ( 1: 5): ", {2, 3, 4, 5, 12}, "(/,a,/,5(a,3f16.6,/))");
        // The limits lie one above the rows already shown because the last fraction is derived:
        // six domains have five slots, which the first group covers, and only a seventh domain
        // needs the sixth slot.
        if (ndom > 6)
            group(sl, " => Domain Fractions ( 6:11): ", {20, 21, 22, 23, 24, 25}, Six);
        if (ndom > 12)
            group(sl, " => Domain Fractions (12:17): ", {26, 27, 28, 29, 30, 31}, Six);
        if (ndom > 18)
            group(sl, " => Domain Fractions (18:23): ", {32, 33, 34, 36, 37, 38}, Six);
        // Needs domain_fractions to have run for this phase with a positive count; from a count of
        // 0 the index would wrap. Write_Profile_Listings sees to that before it calls this block.
        const size_t last = static_cast<size_t>(Domain_Fractions.count - 1);
        rt::write_unit(Listing, "(a,i2,a,2f16.6,/)",
                       {" => Domain Fraction  ( ", ndom, "): ", Domain_Fractions.value[last],
                        Domain_Fractions.sigma[last]});
    } else {
        // Here each factor has its own slot, so the next group starts as soon as nscale passes a
        // multiple of six. The slot order is that of Scale_Slots in profile_results.cpp, whose
        // ordinals name the factor in the negative-scale warnings, so the two lists must stay
        // alike.
        group(sl, " => Scale factors ( 1: 6): ", {1, 2, 3, 4, 5, 12}, Six);
        if (nscale > 6)
            group(sl, " => Scale factors ( 7:12): ", {20, 21, 22, 23, 24, 25}, Six);
        if (nscale > 12)
            group(sl, " => Scale factors (13:18): ", {26, 27, 28, 29, 30, 31}, Six);
        if (nscale > 18)
            group(sl, " => Scale factors (19:24): ", {32, 33, 34, 36, 37, 38}, Six);
    }
    group(sl, " => Extinction Parameters: ", {13, 14, 15, 16, 17, 18, 19}, "(/,a,/,7(a,3f16.6,/))");
    if (t::Uni[ix(sl.pattern)] != 10) {
        rt::write_unit(Listing, "(/,a)", {" => Lambda/2 param: "});
        rt::OutList o{"      "};
        sl.triple(o, 35);
        rt::write_unit(Listing, "(a,3f16.6)", o);
    }
}

// Step 6: second-wavelength widths and further shape parameters.
void listing_further_shape(const Slots &sl, int npr) {
    if (t::Second_Wavelength_Flag[ix(sl.pattern)] == 1) {
        rt::OutList o{" => U,V,W for Lambda(2): "};
        for (int s : {43, 44, 45})
            sl.triple(o, s);
        rt::write_unit(Listing, "(a,3(/,5x,3f8.5))", o);
    }
    // Slots 41 and 42 are printed under a title that depends on their use. The time-of-flight test
    // comes first, so such a pattern gets the absorption title even with profile 7.
    if (npr == 4 || npr > 6) {
        const char *title = tof(sl.pattern) ? " => Absorption parameters: "
                            : npr == 7      ? " => Further shape parameters (S_L and D_L): "
                                            : " => Further shape parameters : ";
        rt::OutList o{title};
        sl.triple(o, 41);
        sl.triple(o, 42);
        rt::write_unit(Listing, "(a,2(/,5x,3f10.6))", o);
    }
}

// The size test makes a vector beyond the end of the flag table count as not equivalent instead of
// reading past it.
bool minus_k_equivalent(int phase, int k) {
    const auto &m = t::Minus_K_Equivalent[ix(phase)];
    return ix(k) < m.size() && m[ix(k)] != 0;
}

// Step 7: the propagation vectors of the listing.
void listing_vectors(int phase) {
    const auto &hd = t::Phase_Header[ix(phase)];
    // update_vectors sizes the shift and deviation arrays for the current phase and caps them at
    // Max_Kvectors. Taking the smaller count keeps the loop inside them when the header's Nvk is
    // larger.
    const int nvk = std::min(hd.Nvk, static_cast<int>(rs::Kvec_Sigma.size()));
    bool first = true;
    for (int k = 1; k <= nvk; ++k) {
        const bool eq = minus_k_equivalent(phase, k);
        // Flagged vectors in the second half of the list are left out: with four vectors, 3 and 4
        // are dropped if flagged, while 1 and 2 stay. The summary has no such rule and shows them
        // all.
        if (k > hd.Nvk / 2 && eq)
            continue;
        const char *remark = std::abs(hd.Jbt) == 5 ? ""
                             : eq                  ? " -> K equivalent to -K "
                                                   : " -> K non-equivalent to -K (1/2 * Fourier_C)";
        // The column heading waits for the first vector that is really listed, so a phase whose
        // vectors are all skipped leaves no bare heading.
        if (first)
            rt::write_unit(
                Listing, "(/,35x,a)",
                {"Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz"});
        first = false;
        rt::OutList o{" => Propagation Vector", k, " [K]="};
        for (int c = 1; c <= 3; ++c)
            o.add(t::Kvec_Param_Table.value(phase, k, c))
                .add(rs::Kvec_Shift[ix(k)][ix(c)])
                .add(rs::Kvec_Sigma[ix(k)][ix(c)]);
        o.add(remark);
        rt::write_unit(Listing, "(a,i3,a,3(3f8.4,1x),a)", o);
    }
}

// Steps 8 and 9: cell and propagation vectors of the summary.
void summary_cell_and_vectors(int phase, int pattern) {
    rt::write_unit(Summary, "(/,a)", {" => Cell parameters      :"});
    rt::OutList o;
    cell_pairs(o, phase, pattern, true);
    // The format describes one pair; the Fortran rule of starting it again on a new line while
    // items remain gives the six cell rows.
    rt::write_unit(Summary, "((27x,2f10.5))", o);
    rt::write_unit(Summary, "(a)", {" "});
    const auto &hd = t::Phase_Header[ix(phase)];
    if (t::Rpa > 0) {
        const auto &cell = t::Phase_Cell[ix(phase)][ix(pattern)];
        rt::write_unit(Records, "(a,6f10.5)",
                       {"CELL ", cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
        // The text item comes first in the list, so that the six deviations follow their keyword
        // in the same layout as the CELL record.
        rt::OutList s{"SIGM "};
        cell_pairs(s, phase, pattern, false);
        rt::write_unit(Records, "(a,6f10.5)", s);
        rt::write_unit(Records, "(a,i5)", {"NNVK ", hd.Nvk});
    }
    // The return comes after the records, so that a phase without propagation vectors still writes
    // its NNVK count of 0.
    if (hd.Nvk == 0)
        return;
    rt::write_unit(Summary, "(/,a,/)", {" => Propagation vectors [K]:"});
    const int nvk = std::min(hd.Nvk, static_cast<int>(rs::Kvec_Sigma.size()));
    auto &kv = t::Kvec_Param_Table;
    for (int k = 1; k <= nvk; ++k) {
        const char *remark = std::abs(hd.Jbt) == 5 ? ""
                             : minus_k_equivalent(phase, k)
                                 ? " K equivalent to -K "
                                 : "K non-equivalent to -K (1/2 * Fourier_C)";
        const auto &sg = rs::Kvec_Sigma[ix(k)];
        rt::write_unit(Summary, "(i5,3f10.5,' ->',a,/,5x,3f10.5)",
                       {k, kv.value(phase, k, 1), kv.value(phase, k, 2), kv.value(phase, k, 3),
                        remark, sg[0], sg[1], sg[2]});
        if (t::Rpa > 0)
            rt::write_unit(Records, "(a,i2,3f10.5,/,a,3f10.5)",
                           {"VECK", k, kv.value(phase, k, 1), kv.value(phase, k, 2),
                            kv.value(phase, k, 3), "SIGM ", sg[0], sg[1], sg[2]});
    }
    rt::write_unit(Summary, "(a)", {" "});
}

// Step 10: the profile block of the summary, variants S1 to S4, and its record.
void summary_profile_block(const Slots &sl, int str, int npr) {
    // As in the listing block, this flag steers both the format and the list, which have to stay
    // in step.
    const bool strain = str == 0;
    const bool t_o_f = tof(sl.pattern);
    std::string f;
    if (!t_o_f) {
        f = "(' => overall scale factor : '," + scale_edits(sl, 16, false) +
            "/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,";
        f += "' => Overall tem. factor  : ',2F10.5/,";
        f += "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),";
        f += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
        f += "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),";
        f += "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
        if (strain)
            f += "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
        f += "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
    } else {
        f = "(' => Overall scale factor : '," + scale_edits(sl, 16, false) +
            "/,' => T.O.F. extinction    : ',2F10.5/,";
        f += "' => Overall tem. factor  : ',2F10.5/,";
        f += "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),";
        f += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
        f += "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),";
        f += "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,";
        if (strain)
            f += "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),";
        f += "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)";
    }
    rt::OutList o;
    // The cell is missing from this list, unlike the listing's, because summary_cell_and_vectors
    // has already written it. With strain there are 14 + 3 + 2 = 19 pairs, otherwise 16.
    for (int s : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16})
        sl.pair(o, s);
    if (strain)
        for (int s : {18, 19, 20})
            sl.pair(o, s);
    for (int s : {34, 51})
        sl.pair(o, s);
    rt::write_unit(Summary, f, o);
    if (strain) {
        if (npr == 11) {
            rt::OutList sp;
            for (int s = 46; s <= 50; ++s)
                sl.pair(sp, s);
            rt::write_unit(Summary,
                           "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", sp);
        }
        if (t_o_f) {
            rt::OutList g;
            for (int s = 46; s <= 49; ++s)
                sl.pair(g, s);
            rt::write_unit(Summary,
                           "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain "
                           "parameter LSTR: ',2F10.5 )",
                           g);
        }
    }
    if (t::Rpa > 0) {
        // The record repeats the summary's pairs with its own formats, and the scale gets width 14
        // instead of 16. The first 14 pairs fill SCAL to XYPA: 2 + 2 + 2 + 6 + 4 + 8 + 4 = 28
        // numbers.
        rt::OutList r;
        for (int s : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16})
            sl.pair(r, s);
        if (strain)
            for (int s : {18, 19, 20, 34, 51})
                sl.pair(r, s);
        rt::write_unit(Records,
                       "('SCAL '," + scale_edits(sl, 14, false) +
                           "/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF "
                           "',4F9.4/, 'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
                       r);
    }
}

} // namespace

void Write_Further_Parameters(int pattern, int phase, bool listing, bool summary) {
    const auto &hd = t::Phase_Header[ix(phase)];
    // The further parameters lie behind the fixed slots, so their number is cut to the room left
    // in the table; a larger Furth would run out of the phase's block.
    const int furth = std::min(hd.Furth, t::Phase_Slots - t::Fixed_Phase_Slots);
    if (pattern != 1 || furth <= 0)
        return;
    const int jbt = std::abs(hd.Jbt);
    // Only these two phase types get a heading; for other types the rows below are still written,
    // without one.
    if (jbt == 4 || jbt == 6) {
        const bool tls = jbt == 4;
        if (listing)
            rt::write_unit(Listing, "(/,/,a,/,a)",
                           {tls ? " => TLS parameters ==>" : " => Amplitudes of symmetry modes ==>",
                            tls ? "     Name            Value         Shift         Sigma"
                                : "        Name             Value         Shift         Sigma"});
        if (summary)
            rt::write_unit(
                Summary, "(/,a,/,a)",
                {tls ? " => TLS parameters  ==>" : " => Amplitudes of symmetry modes  ==>",
                 tls ? "        Name               Value         Sigma"
                     : "          Name            Value         Sigma"});
    }
    const Slots sl{phase, pattern};
    const auto &names = lkrn_engine_tables::Amplitude_Names[ix(phase)];
    for (int i = 1; i <= furth; ++i) {
        const int s = t::Fixed_Phase_Slots + i;
        // A parameter beyond the end of the phase's name list is written with a blank name instead
        // of being dropped.
        const std::string name = lkrn_text::fit(ix(i) < names.size() ? names[ix(i)] : "", 14);
        const float v = sl.value(s), sig = sl.sigma(s);
        if (listing)
            rt::write_unit(Listing, "((4x,a,3f14.6))", {name, v, sl.shift(s), sig});
        if (!summary)
            continue;
        // An amplitude smaller than twice its deviation may be left out.
        const float a = std::fabs(v);
        // The ratio is taken only for amplitudes between 0.0001 and 0.07 with a real deviation,
        // which also keeps the division away from zero. A value of 0.05 with deviation 0.03 gives
        // 1.2 and is marked; with 0.02 it gives 0.8 and is not. A fixed parameter has deviation 0
        // and is never marked.
        const float r = (a > 0.0001f && a < 0.07f && sig > 0.0001f) ? 2.0f * sig / a : 0.0f;
        rt::write_unit(Summary, "((5x,a,2f14.6,a))",
                       {name, v, sig, r > 1.0f ? " => Amplitude candidate to be nullified" : ""});
        if (t::Rpa > 0)
            rt::write_unit(Records, "(a,2f14.6)", {name, v, sig});
    }
    if (summary)
        rt::write_unit(Summary, "(/,a)", {" "});
}

void Write_Profile_Heading(int pattern, int phase, bool listing, bool summary) {
    const int irf = t::Phase_Pattern[ix(phase)][ix(pattern)].Irf;
    const char *text = irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                : " ==> PROFILE PARAMETERS FOR PATTERN#";
    if (listing)
        rt::write_unit(Listing, "(/,a,i3)", {text, pattern});
    if (summary)
        rt::write_unit(Summary, "(/,a,i3)", {text, pattern});
}

void Write_Profile_Listings(int pattern, int phase, bool listing, bool summary) {
    const auto &hd = t::Phase_Header[ix(phase)];
    const auto &pp = t::Phase_Pattern[ix(phase)][ix(pattern)];
    const Slots sl{phase, pattern};
    const bool integrated = std::abs(pp.Irf) == 4;
    // Cleared for every phase, so that the blocks that follow never see the fractions of an
    // earlier phase. They are then computed whether or not the listing is on, since the listing is
    // not their only reader.
    Domain_Fractions = {};
    if (integrated)
        domain_fractions(sl, hd.N_Domains);
    if (listing) {
        // An integrated-intensity phase gets the profile block only when Str is not 0, and its
        // scale block then follows as well. The extra widths need Str equal to 0, which inside
        // this branch means a phase that is not integrated.
        if (hd.Str != 0 || !integrated) {
            listing_profile_block(sl, hd.Str);
            if (hd.Str == 0)
                listing_extra_widths(sl, pp.Npr);
        }
        if (integrated)
            listing_scale_block(sl, hd.N_Domains, pp.Num_ScaleFact);
        else
            listing_further_shape(sl, pp.Npr);
        if (hd.Nvk > 0)
            listing_vectors(phase);
    }
    // For integrated-intensity phases nothing goes to the summary or the records from here, not
    // even the cell and the propagation vectors.
    if (summary && !integrated) {
        summary_cell_and_vectors(phase, pattern);
        summary_profile_block(sl, hd.Str, pp.Npr);
    }
}

} // namespace lkrn_profile_listings
