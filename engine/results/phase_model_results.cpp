/*
 * Prints one phase's refined model parameters in one pattern, with their deviations and, on the
 * listing, their last shifts. Write_Phase_Model_Results calls the five block writers in print
 * order; each tests the phase's or pattern's flags and skips blocks that do not apply. Values come
 * from the phase parameter table through Slots, while shifts and deviations come from two shared
 * arrays that hold one phase at a time, so those must be filled for this phase before a call. The
 * multi-axial orientation block is the exception to pure printing: it also corrects stored values
 * and multipliers.
 */
#include "engine/results/phase_model_results.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/results/profile_listings.h"
#include "engine/results/shift_update.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_phase_model_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
using std::size_t;

// Unit numbers of the three outputs. The code writes to them without opening or closing them, so
// the units must be ready before a call.
constexpr int Listing = 7, Summary = 8, Records = 2;

// Tables are counted from 1 in this code and from 0 in C++. An argument of 0 would wrap to a huge
// index, so callers must pass 1 or more.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// The slots of one phase in one pattern with this call's shifts and deviations.
struct Slots {
    // Both are counted from 1. They select the value and the multiplier, but not the shift or
    // deviation, which are indexed by slot alone.
    int phase, pattern;
    // Returns a reference into the table, so an assignment through v or m changes the stored model
    // even though the method is const.
    float &v(int s) const { return t::Phase_Param_Table.value(phase, s, pattern); }
    float &m(int s) const { return t::Phase_Param_Table.code(phase, s, pattern); }
    // Static because the array has no phase or pattern index: it describes whichever phase it was
    // last filled for.
    static float sig(int s) { return rs::Phase_Slot_Sigma[ix(s)]; }
    static float del(int s) { return rs::Phase_Slot_Shift[ix(s)]; }
    // Value, shift, deviation of each slot (listing).
    rt::OutList triples(int first, int count) const {
        // The order must match formats of the form n(3f..). For example, triples(38, 3) yields
        // nine numbers: slot 38's value, shift and deviation, then those of slots 39 and 40.
        rt::OutList o;
        for (int s = first; s < first + count; ++s)
            o.add(v(s)).add(del(s)).add(sig(s));
        return o;
    }
    // All values, then all deviations (summary).
    rt::OutList values_then_sigmas(int first, int count) const {
        // Two passes, so that a format such as (5f10.5,/,5f10.5) puts the values on one line and
        // the deviations under them, column by column.
        rt::OutList o;
        for (int s = first; s < first + count; ++s)
            o.add(v(s));
        for (int s = first; s < first + count; ++s)
            o.add(sig(s));
        return o;
    }
    // Value and deviation side by side for each slot, without the shift; used where a summary line
    // shows both together.
    rt::OutList pairs(int first, int count) const {
        rt::OutList o;
        for (int s = first; s < first + count; ++s)
            o.add(v(s)).add(sig(s));
        return o;
    }
};

std::string n_text(int n) {
    return rt::int_text(n);
}

// ------------------------------------------------------------ overall block

void scale_group(const Slots &sl, const char *head, const int (&slots)[6]) {
    // Writes six scale factors, one per line with its deviation. The format repeats exactly six
    // times, which is why the parameter is an array of fixed size: a shorter list would not
    // compile. The slots are listed one by one because they are not contiguous.
    rt::OutList o;
    o.add(head);
    for (int s : slots)
        o.add("     ").add(sl.v(s)).add(Slots::sig(s));
    rt::write_unit(Summary, "(/,a,/,6(a,2f16.6,/))", o);
}

// ------------------------------------------------------------ peak shifts

struct Shift_Row {
    // A header line and the run of consecutive slots printed under it. The column titles must stay
    // in slot order, because the numbers are placed by slot and not by name.
    const char *header;
    int first, count;
};

// Slots 70 to 74, shared by models 101, 102, -102 and 103, which differ only in the rows around
// it.
constexpr Shift_Row D4_First_Row = {
    " =>        D4_400                   D4_040                   D4_004  "
    "                 D4_220                     D4_202 ",
    70, 5};

// Rows of the quadratic and quartic coefficients by shift model.
std::vector<Shift_Row> shift_rows(int mods) {
    // Quadratic terms start at slot 64 and quartic terms at slot 70 in each model. Model 101 fills
    // the whole range: 64 to 69, then 70 to 74, 75 to 79 and 80 to 84, ending just before the
    // orientation slots at 85. An unlisted model gives no rows.
    switch (mods) {
    case 101:
        return {{" =>        D2_200              D2_020              D2_002              D2_011  "
                 "            D2_101              D2_110",
                 64, 6},
                D4_First_Row,
                {" =>        D4_022                   D4_211                   D4_121          "
                 "         D4_112                     D4_310 ",
                 75, 5},
                {" =>        D4_301                   D4_130                   D4_103          "
                 "         D4_013                     D4_031",
                 80, 5}};
    case 102:
        return {{" =>        D2_200              D2_020              D2_002              D2_101",
                 64, 4},
                D4_First_Row,
                {" =>        D4_022                   D4_121                   D4_301              "
                 "     D4_103",
                 75, 4}};
    case -102:
        return {{" =>        D2_200              D2_020              D2_002              D2_110",
                 64, 4},
                D4_First_Row,
                {" =>        D4_022                   D4_112                   D4_310              "
                 "     D4_130",
                 75, 4}};
    case 103:
        return {{" =>        D2_200              D2_020              D2_002", 64, 3},
                D4_First_Row,
                {" =>        D4_022                 ", 75, 1}};
    case 104:
    case 105:
        return {{" =>        D2_200              D2_002", 64, 2},
                {" =>        D4_400                   D4_004                   D4_220          "
                 "           D4_202 ",
                 70, 4}};
    case 106:
    case 107:
        return {{" =>        D2_200              D2_002", 64, 2},
                {" =>        D4_400                   D4_004                   D4_112          "
                 "          D4_211 ",
                 70, 4}};
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
        return {{" =>        D2_200              D2_002", 64, 2},
                {" =>        D4_400                   D4_004                   D4_112", 70, 3}};
    case 113:
    case 114:
        return {{" =>        D2_200", 64, 1},
                {" =>        D4_400                   D4_220", 70, 2}};
    default:
        return {};
    }
}

// Interleaves the five numbers of condition i with their texts; the caller appends the value and
// its deviation. With 1, 0, 0, 2, 1 and format i3 the line reads "1H + 0K + 0L = 2n +/- 1
// Shift-param:", apart from spacing.
rt::OutList shift_condition(int phase, int i) {
    static const char *const texts[5] = {"H + ", "K + ", "L = ", "n +/- ", "   Shift-param:"};
    const auto &c = t::Shift_Conditions[ix(phase)][ix(i)];
    rt::OutList o;
    for (size_t k = 0; k < 5; ++k)
        o.add(c[k]).add(texts[k]);
    return o;
}

// ------------------------------------------------------------ strain and size

struct Strain_Row {
    // The tail is a second part of the listing header, printed on the same line; only model 3 has
    // one, and the others leave it null.
    const char *listing, *listing_tail, *summary;
    int first, count;
    const char *summary_format; // null: nF12.6, /, nF12.6
};

constexpr const char *S_First_Listing = " =>           S_400                      S_040          "
                                        "            S_004                      S_220            "
                                        "            S_202 ";
// Shared by models 1, 2 and -2; model 2 has its own listing header with other spacing, so only the
// summary text is common to all three.
constexpr const char *S_First_Summary =
    " =>    S_400       S_040       S_004       S_220       S_202 ";

// The coefficients are packed from slot 18 without gaps, so a slot means different terms in
// different models: slot 20 is S_004 in model 1 but S_220 in model 4. Model 1 uses the longest
// run, 18 to 32, which ends just before the mixing parameter in slot 33. An unlisted model gives
// no rows, and then only the block's title is printed.
std::vector<Strain_Row> strain_rows(int model) {
    switch (model) {
    case 1:
        return {{S_First_Listing, nullptr, S_First_Summary, 18, 5, "(5f12.6,/,5f12.5)"},
                {" =>           S_022                      S_211                      S_121      "
                 "                S_112                        S_310 ",
                 nullptr, " =>    S_022       S_211       S_121       S_112       S_310 ", 23, 5,
                 "(5f12.5,/,5f12.6)"},
                {" =>           S_301                      S_130                      S_103      "
                 "                S_013                        S_031",
                 nullptr, " =>    S_301       S_130       S_103       S_013       S_031", 28, 5,
                 nullptr}};
    case 2:
        return {{" =>           S_400                      S_040                      S_004      "
                 "                S_220                      S_202 ",
                 nullptr, S_First_Summary, 18, 5, nullptr},
                {" =>           S_022                      S_121                      S_301      "
                 "                S_103",
                 nullptr, " =>    S_022       S_121       S_301       S_103", 23, 4, nullptr}};
    case -2:
        return {{S_First_Listing, nullptr, S_First_Summary, 18, 5, nullptr},
                {" =>           S_022                      S_112                      S_310      "
                 "                S_130",
                 nullptr, " =>    S_022       S_112       S_310       S_130", 23, 4, nullptr}};
    case 3:
        return {{" =>            S_400                       S_040                       S_004   "
                 "                    S_220                         ",
                 "S_202                       S_022",
                 " =>    S_400       S_040       S_004       S_220       S_202       S_022", 18, 6,
                 nullptr}};
    case 4:
    case 5:
        return {{" =>             S_400                        S_004                        "
                 "S_220                        S_202",
                 nullptr, " =>    S_400       S_004       S_220       S_202", 18, 4, nullptr}};
    case 6:
    case 7:
        return {{" =>             S_400                        S_004                        "
                 "S_112                        S_211",
                 nullptr, " =>    S_400       S_004       S_112       S_211", 18, 4, nullptr}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return {{" =>             S_400                        S_004                        S_112",
                 nullptr, " =>    S_400       S_004       S_112", 18, 3, nullptr}};
    case 13:
    case 14:
        return {{" =>             S_400                        S_220", nullptr,
                 " =>    S_400       S_220", 18, 2, nullptr}};
    default:
        return {};
    }
}

// A "GSTR " record of the values and its "SIGM " record of the deviations.
void strain_records(const Slots &sl, int first, int count, const char *number_format) {
    // The count is put into both halves of the format. With count 5 and f10.5 it becomes
    // (a,5f10.5,/,a,5f10.5), so the GSTR and SIGM records have equal length and matching columns.
    const std::string f =
        "(a," + n_text(count) + number_format + ",/,a," + n_text(count) + number_format + ")";
    rt::OutList o;
    o.add("GSTR ");
    for (int s = first; s < first + count; ++s)
        o.add(sl.v(s));
    o.add("SIGM ");
    for (int s = first; s < first + count; ++s)
        o.add(Slots::sig(s));
    rt::write_unit(Records, f, o);
}

// Reached only when Str is 0 and the strain model is above 8. Slots 21 to 25 carry other strain
// terms under other Str values, so the flags must be tested before the slots are read.
void additional_strain(const Slots &sl, bool listing, bool summary) {
    if (listing) {
        rt::write_unit(Listing, "(/,/,a,/,/)", {" => Additional strain parameters:"});
        rt::write_unit(Listing, "(1x,5(3f8.2,1x))", sl.triples(21, 5));
        rt::write_unit(Listing, "(/,/)", {});
    }
    if (summary) {
        rt::write_unit(Summary, "(/,a,/)", {" => Additional strain parameters ==>"});
        rt::write_unit(Summary, "(5f10.5,/,5f10.5)", sl.values_then_sigmas(21, 5));
    }
}

// Slots from 51 upwards have two meanings here. A model of -2 to -9 has one size parameter per hkl
// condition, and a model of 15 or more has nine coefficients. Both stay within slots 51 to 59.
void size_broadening(const Slots &sl, int size_model, bool listing, bool summary) {
    // The model's magnitude is the number of conditions: -3 prints conditions 1 to 3 with slots
    // 51, 52 and 53.
    if (size_model >= -9 && size_model <= -2) {
        static const char *const texts[5] = {" H + ", " K + ", " L = ", " n +/- ",
                                             "   Size-param:"};
        const char *head = " => Size-broadening parameters + hkl-conditions:";
        // Builds a fresh list of five numbers and texts at each call, because listing and summary
        // append different columns to it. Size conditions are printed as f6.2, unlike the shift
        // conditions, which are printed as integers.
        auto condition = [&](int c) {
            const auto &n = t::Size_Conditions[ix(sl.phase)][ix(c)].n;
            rt::OutList o;
            for (size_t k = 0; k < 5; ++k)
                o.add(n[k]).add(texts[k]);
            return o;
        };
        if (listing) {
            rt::write_unit(Listing, "(/,a)", {head});
            for (int c = 1; c <= -size_model; ++c) {
                rt::OutList o = condition(c);
                o.add(sl.v(50 + c)).add(Slots::del(50 + c)).add(Slots::sig(50 + c));
                rt::write_unit(Listing, "(3x,5(f6.2,a),3f12.5)", o);
            }
        }
        if (summary) {
            rt::write_unit(Summary, "(/,a)", {head});
            for (int c = 1; c <= -size_model; ++c) {
                rt::OutList o = condition(c);
                o.add(sl.v(50 + c)).add(Slots::sig(50 + c));
                rt::write_unit(Summary, "(3x,5(f6.2,a),2f12.5)", o);
            }
        }
        return;
    }
    // Models from -1 to 14, and those below -9, print nothing here.
    if (size_model < 15)
        return;
    // Model 30 changes the title only; the nine slots and their layout are the same as for the
    // other models from 15 upwards.
    const char *head = size_model == 30
                           ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                           : " => Spherical Harmonics coeff.(size):";
    if (listing) {
        rt::write_unit(Listing, "(/,a)", {head});
        // Three lines of three groups, each group a value, shift and deviation: 27 numbers from
        // nine slots.
        rt::write_unit(Listing, "(3(/,3(1x,3f14.6)))", sl.triples(51, 9));
    }
    if (summary) {
        rt::write_unit(Summary, "(/,a)", {head});
        rt::write_unit(Summary, "(3(/,3(1x,2f11.5)))", sl.pairs(51, 9));
    }
}

// The form without a strain model: ten parameters in slots 18 to 27, printed as two rows of five.
void generalized_strain(const Slots &sl, bool listing, bool summary) {
    if (listing) {
        rt::write_unit(Listing, "(/,/,a,/,/)", {" => Generalized strain parameters:"});
        rt::write_unit(Listing, "(1x,5(3f8.2,1x))", sl.triples(18, 5));
        rt::write_unit(Listing, "(/,/)", {});
        rt::write_unit(Listing, "(1x,5(3f8.2,1x))", sl.triples(23, 5));
    }
    if (summary) {
        rt::write_unit(Summary, "(/,a,/)", {" => Generalized strain parameters ==>"});
        rt::write_unit(Summary, "(5f10.5,/,5f10.5)", sl.values_then_sigmas(18, 5));
        rt::write_unit(Summary, "(5f10.5,/,5f10.5)", sl.values_then_sigmas(23, 5));
        rt::write_unit(Summary, "(a)", {" "});
        // Only a positive Rpa asks for records on unit 2. Each call writes one GSTR and SIGM pair,
        // so the ten parameters make two pairs in slot order.
        if (t::Rpa > 0) {
            strain_records(sl, 18, 5, "f10.5");
            strain_records(sl, 23, 5, "f10.5");
        }
    }
}

// One set of rows drives listing, summary and records, so a change in strain_rows reaches all
// three outputs. The count of a row must agree with its headers and with any format of its own.
void shkl_strain(const Slots &sl, int model, bool listing, bool summary) {
    const auto rows = strain_rows(model);
    if (listing) {
        rt::write_unit(Listing, "(/,a,/)", {" => Generalized S_HKL strain parameters:"});
        for (const auto &r : rows) {
            if (r.listing_tail)
                rt::write_unit(Listing, "(a,a)", {r.listing, r.listing_tail});
            else
                rt::write_unit(Listing, "(a)", {r.listing});
            rt::write_unit(Listing, "(1x," + n_text(r.count) + "(3f12.6,1x))",
                           sl.triples(r.first, r.count));
        }
    }
    if (summary) {
        rt::write_unit(Summary, "(/,a,/)", {" => Generalized S_HKL strain parameters ==>"});
        for (const auto &r : rows) {
            rt::write_unit(Summary, "(a)", {r.summary});
            const std::string n = n_text(r.count);
            // Without a format of its own, a row of four gets (4f12.6,/,4f12.6): values on the
            // first line, deviations on the second.
            const std::string f = r.summary_format ? std::string(r.summary_format)
                                                   : "(" + n + "f12.6,/," + n + "f12.6)";
            rt::write_unit(Summary, f, sl.values_then_sigmas(r.first, r.count));
        }
        // A second pass over the rows, after the summary tables. Model 1 gives three record pairs
        // here, while model 13 gives one.
        if (t::Rpa > 0)
            for (const auto &r : rows)
                strain_records(sl, r.first, r.count, "f12.6");
    }
}

// Uses the same ten slots as generalized_strain, but with six decimals, and writes no records
// whatever Rpa is.
void harmonic_strain(const Slots &sl, bool listing, bool summary) {
    if (listing) {
        rt::write_unit(Listing, "(/,/,a,/,/)", {" => Spherical harmonics strain parameters:"});
        rt::write_unit(Listing, "(1x,5(3f12.6,1x))", sl.triples(18, 5));
        rt::write_unit(Listing, "(/,/)", {});
        rt::write_unit(Listing, "(1x,5(3f12.6,1x))", sl.triples(23, 5));
    }
    if (summary) {
        rt::write_unit(Summary, "(/,a,/)", {" => Spherical harmonics strain parameters ==>"});
        rt::write_unit(Summary, "(5f12.6,/,5f12.6)", sl.values_then_sigmas(18, 5));
        rt::write_unit(Summary, "(5f12.6,/,5f12.6)", sl.values_then_sigmas(23, 5));
        rt::write_unit(Summary, "(a)", {" "});
    }
}

void generalized_size(const Slots &sl, bool listing, bool summary) {
    const char *head = " => Generalized size parameters ==>";
    if (listing) {
        rt::write_unit(Listing, "(/,/,a,/,/)", {head});
        // Six slots give 18 numbers, so the two lines of nine hold three parameters each.
        rt::write_unit(Listing, "(2x,9f12.4,/,2x,9f12.4)", sl.triples(51, 6));
    }
    // Once, whatever Rpa is: these parameters have no record of their own.
    if (summary) {
        rt::write_unit(Summary, "(/,a,/)", {head});
        rt::write_unit(Summary, "(6f12.6,/,6f12.6)", sl.values_then_sigmas(51, 6));
        rt::write_unit(Summary, "(a)", {" "});
    }
}

void special_reflections(const Slots &sl, int npr_count) {
    rt::write_unit(Listing, "(/,/,a,/,a,a)",
                   {" => Parameters of special reflections selected by the user:",
                    "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift   "
                    "    Sigma",
                    "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma"});
    // For time of flight (Uni 1) the first value and its deviation are printed with three decimals
    // instead of five; the other columns are unchanged.
    const bool tof = t::Uni[ix(sl.pattern)] == 1;
    const char *f = tof ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
    // Each special reflection takes five slots, and the blocks of the phases lie one behind
    // another in phase order. If two earlier phases have 2 and 3 reflections in this pattern,
    // before is 5 and this phase starts 25 slots later. Negative counts add nothing.
    int before = 0;
    for (int q = 1; q < sl.phase; ++q)
        before += std::max(t::Phase_Pattern[ix(q)][ix(sl.pattern)].Nsp_Ref, 0);
    // The reader placed the parameters behind the phase's own slots.
    const int base = t::Phase_Slot_Count[ix(sl.phase)] + 5 * before;
    const auto &list = t::Special_Reflections[ix(sl.phase)][ix(sl.pattern)];
    // The count from the flag may exceed the entries stored, so the smaller number rules. The loop
    // also stops before a reflection whose five slots would run past the end of the table, so a
    // row is printed whole or not at all.
    const int n = std::min(npr_count, static_cast<int>(list.size()));
    for (int j = 1; j <= n && base + 5 * j <= t::Phase_Slots; ++j) {
        const auto &e = list[ix(j)];
        rt::OutList o;
        o.add(e[0]).add(e[1]).add(e[2]).add(e[3]);
        for (int m = 1; m <= 5; ++m) {
            // Reflection j owns slots base + 5(j - 1) + 1 to base + 5j. For j = 2 these are base +
            // 6 to base + 10.
            const int s = base + 5 * (j - 1) + m;
            o.add(sl.v(s)).add(Slots::sig(s));
        }
        rt::write_unit(Listing, f, o);
    }
}

} // namespace

// This block has no listing form, so without the summary there is nothing to do.
void Write_Overall_Parameters(int pattern, int phase, bool summary) {
    if (!summary)
        return;
    const Slots sl{phase, pattern};
    const auto &pp = t::Phase_Pattern[ix(phase)][ix(pattern)];
    // With Irf 4 or -4 the phase gets scale factors and extinction parameters instead of the width
    // and shape blocks below, hence the return at the end of this branch. The same slots hold
    // strain terms for other phases, so the test must come first.
    if (std::abs(pp.Irf) == 4) {
        rt::write_unit(Summary, "(/,a,/,/)", {" ==> OVERALL PARAMETERS:"});
        const int nd = t::Phase_Header[ix(phase)].N_Domains;
        // With domains there is one scale factor in slot 1, and the fractions come from their own
        // table instead of the phase slots. At most 24 are printed.
        if (nd != 0) {
            rt::write_unit(Summary, "(/,a,2f16.6,/)",
                           {" => Scale factor           : ", sl.v(1), Slots::sig(1)});
            const auto &d = lkrn_profile_listings::Domain_Fractions;
            for (int k = 1; k <= std::min(nd, 24); ++k)
                rt::write_unit(
                    Summary, "(a,i2,a,2f16.6)",
                    {" => Domain fraction ( ", k, "):  ", d.value[ix(k)], d.sigma[ix(k)]});
        } else {
            // The first group is printed whatever the count is, and each further group only when
            // the count passes 6, 12 or 18. A count of 13 therefore prints three full groups,
            // including the slots of factors 14 to 18.
            const int nsf = pp.Num_ScaleFact;
            scale_group(sl, " => Scale factors ( 1: 6): ", {1, 2, 3, 4, 5, 12});
            if (nsf > 6) {
                scale_group(sl, " => Scale factors ( 7:12): ", {20, 21, 22, 23, 24, 25});
                if (nsf > 12) {
                    scale_group(sl, " => Scale factors (13:18): ", {26, 27, 28, 29, 30, 31});
                    // The last group passes over slot 35, so its slots cannot be computed from a
                    // start and a count.
                    if (nsf > 18)
                        scale_group(sl, " => Scale factors (19:24): ", {32, 33, 34, 36, 37, 38});
                }
            }
        }
        rt::OutList o;
        o.add(" => Extinction parameters: ");
        // Seven slots, 13 to 19, matching the sevenfold repeat in the format.
        for (int s = 13; s <= 19; ++s)
            o.add("     ").add(sl.v(s)).add(Slots::sig(s));
        rt::write_unit(Summary, "(/,a,/,7(a,2f16.6,/))", o);
        return;
    }
    if (t::Lambda2_Widths[ix(pattern)]) {
        rt::OutList o;
        o.add(" => U,V,W for Lambda(2)  : ");
        for (int s = 43; s <= 45; ++s)
            o.add(sl.v(s)).add(Slots::sig(s));
        rt::write_unit(Summary, "(a,/,3(27x,2f10.5,/),/)", o);
    }
    // Slots 41 and 42 serve two purposes: absorption for time-of-flight patterns, additional shape
    // parameters for the others. Only the title tells them apart.
    if (pp.Npr == 4 || pp.Npr >= 7) {
        const bool tof = t::Uni[ix(pattern)] == 1;
        rt::write_unit(Summary, "(/,a,/,2(27x,2f10.5,/),/)",
                       {tof ? " => Absorption parameters: " : " => Add. shape parameters: ",
                        sl.v(41), Slots::sig(41), sl.v(42), Slots::sig(42)});
    }
}

// The three parameters sit in slots 95 to 97, directly behind the last orientation slot, 94.
void Write_Phase_Shifts(int pattern, int phase, bool listing, bool summary) {
    if (t::Phase_Pattern[ix(phase)][ix(pattern)].Ph_Shift == 0)
        return;
    const Slots sl{phase, pattern};
    static const char *const labels[3] = {
        "       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    const char *head = " =>  Phase-dependent shift parameters ";
    if (listing) {
        rt::write_unit(Listing, "(/,/,a)", {head});
        for (int i = 0; i < 3; ++i)
            rt::write_unit(Listing, "(a,3f14.6)",
                           {labels[i], sl.v(95 + i), Slots::del(95 + i), Slots::sig(95 + i)});
    }
    if (summary) {
        rt::write_unit(Summary, "(/,/,a)", {head});
        for (int i = 0; i < 3; ++i)
            rt::write_unit(Summary, "(a,2f14.6)", {labels[i], sl.v(95 + i), Slots::sig(95 + i)});
    }
}

// Checks and repairs the orientation parameters first and prints them afterwards. The repair runs
// even when both listing and summary are off, so the call cannot be skipped just because no output
// is wanted. It expects this cycle's shifts to be already added to the values, because it takes
// them off again.
void Write_Multiaxial_Orientation(int pattern, int phase, bool listing, bool summary) {
    const int nor = t::Nor[ix(pattern)];
    if (nor != 2 && nor != 3)
        return;
    const Slots sl{phase, pattern};
    const auto &pp = t::Phase_Pattern[ix(phase)][ix(pattern)];
    // Five directions at most: they fill slots 85 to 94, and a sixth would run into the phase
    // shifts at 95.
    const int n = std::min(pp.naxes, 5);
    struct Kept {
        float r = 0, sr = 0, f = 0, sf = 0;
    };
    // Copies taken before the guards act. The table at the end prints them, so it shows the value
    // that set off a warning and not the restored one.
    std::array<Kept, 5> kept{};
    // Goes to the front end and to the listing unit, whatever the listing flag says.
    auto warn = [](const char *text) {
        lkrn_front_end::Write_Message(text);
        rt::write_unit(Listing, "(a)", {text});
    };
    // A count of 0 or less has no direction and no slot of its own.
    if (n >= 1) {
        for (int j = 1; j <= n; ++j) {
            // Direction j has r in the odd slot and its fraction in the even slot after it: 85 and
            // 86 for j = 1, 93 and 94 for j = 5.
            const int rs_ = 83 + 2 * j, fs = 84 + 2 * j;
            Kept &k = kept[ix(j)];
            k = {sl.v(rs_), Slots::sig(rs_), sl.v(fs), Slots::sig(fs)};
            // The limits themselves are accepted: 0 and 3 pass, 3.1 does not.
            if (k.r < 0.0f || k.r > 3.0f) {
                warn(" WARNING, March-Dollase parameter diverging, fixed to previous value: "
                     "Multiplier divided by 2");
                // Taking off the shift brings back the value from before this cycle. The
                // multiplier is then replaced by its halved form, and the guard is noted last so
                // that it receives the restored value.
                sl.v(rs_) -= Slots::del(rs_);
                sl.m(rs_) = lkrn_shift_update::Halved_Multiplier(sl.m(rs_));
                lkrn_shift_update::Note_Guard(sl.v(rs_),
                                              " WARNING, March-Dollase parameter diverging, fixed "
                                              "to previous value: Multiplier divided by 2");
            }
            // The same guard for the fraction, with limits 0 and 1. For the last direction the
            // restored value does not last, since the sum rule below overwrites it.
            if (k.f < 0.0f || k.f > 1.0f) {
                warn(" WARNING, Multi-axial MD fraction parameter diverging, fixed to previous "
                     "value: Multiplier divided by 2");
                sl.v(fs) -= Slots::del(fs);
                sl.m(fs) = lkrn_shift_update::Halved_Multiplier(sl.m(fs));
                lkrn_shift_update::Note_Guard(sl.v(fs),
                                              " WARNING, Multi-axial MD fraction parameter "
                                              "diverging, fixed to previous value: Multiplier "
                                              "divided by 2");
            }
        }
        // The free fractions as guarded, so that the stored set sums to 1.
        float S = 0.0f;
        // Only the first n - 1 fractions are free; the last is what remains. With 0.5 and 0.3 for
        // three directions the last becomes 0.2. With one direction the loop does not run and the
        // fraction is 1. Summing before the guards would let a rejected value into the remainder.
        for (int j = 1; j < n; ++j)
            S += sl.v(84 + 2 * j);
        kept[ix(n)].f = 1.0f - S;
        sl.v(84 + 2 * n) = 1.0f - S;
        // Fractions that are each within 0 to 1 can still add up to more than 1: 0.7 and 0.6 leave
        // -0.3. All stored fractions are then set equal, 1/3 each for three directions, which
        // restores the sum.
        if (1.0f - S < 0.0f) {
            warn(" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to "
                 "1.0/naxes");
            for (int j = 1; j <= n; ++j)
                sl.v(84 + 2 * j) = 1.0f / static_cast<float>(n);
        }
    }
    // One layout for both units, so listing and summary show the same table. Shifts are left out,
    // and only Nor 3 adds the line with the integration steps.
    auto write = [&](int unit) {
        rt::write_unit(unit, "(/,/,a)",
                       {" =>  March-Dollase multi-axial model for preferred orientation "});
        rt::write_unit(unit, "(a,i5)",
                       {"     Number of Preferred Orientation Directions: ", pp.naxes});
        if (nor == 3)
            rt::write_unit(
                unit, "(a,i5)",
                {"     Number of Steps for Integration of cones around (hkl): ", pp.N_Int_steps});
        rt::write_unit(unit, "(a)", {"     Pref-hkl         March-Dollase(r)          Fraction  "});
        for (int j = 1; j <= n; ++j) {
            const auto &d = t::PO_Directions[ix(phase)][ix(pattern)][ix(j)];
            const Kept &k = kept[ix(j)];
            rt::write_unit(unit, "(3f6.2,2(f12.4,f9.4))", {d[0], d[1], d[2], k.r, k.sr, k.f, k.sf});
        }
    };
    if (listing)
        write(Listing);
    if (summary)
        write(Summary);
}

void Write_Peak_Shift_Results(int pattern, int phase, bool listing, bool summary) {
    const auto &hd = t::Phase_Header[ix(phase)];
    if (hd.Sol == 0)
        return;
    const Slots sl{phase, pattern};
    const int mods = t::Ishif[ix(phase)];
    // The magnitude is the number of conditions, with parameters from slot 64 on: -10 reaches slot
    // 73. Model -102 is also negative but lies outside this range, so it goes to the coefficient
    // rows.
    const bool conditions = mods >= -10 && mods <= -2;
    if (listing) {
        rt::write_unit(Listing, "(/,/,a,/)", {" => Additional Shift Parameters"});
        if (mods == 1 || mods == 2) {
            rt::write_unit(Listing, "(a,a)",
                           {"    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta",
                            "   Sigma "});
            rt::write_unit(Listing, "(1x,5(3f8.4,1x))", sl.triples(38, 3));
        } else if (conditions) {
            for (int i = 1; i <= -mods; ++i) {
                rt::OutList o = shift_condition(phase, i);
                o.add(sl.v(63 + i)).add(Slots::del(63 + i)).add(Slots::sig(63 + i));
                rt::write_unit(Listing, "(3x,5(i3,a),3f12.5)", o);
            }
        } else {
            for (const auto &r : shift_rows(mods)) {
                rt::write_unit(Listing, "(a)", {r.header});
                // Only the first row of model 101 has six groups. At width 7 it takes 1 + 6 x 22 =
                // 133 columns, where width 8 would take 151.
                const char *f = mods == 101 && r.first == 64 ? "(3f7.3,1x))" : "(3f8.4,1x))";
                rt::write_unit(Listing, "(1x," + n_text(r.count) + f, sl.triples(r.first, r.count));
            }
        }
        rt::write_unit(Listing, "(/,/)", {});
    }
    if (summary) {
        rt::write_unit(Summary, "(/,a,/)", {" => Additional Shift Parameters"});
        if (mods == 1 || mods == 2) {
            rt::write_unit(Summary, "(22x,a)", {" Shift1    Shift2    Shift3"});
            rt::write_unit(Summary, "(22x,3f10.5,/,22x,3f10.5)", sl.values_then_sigmas(38, 3));
        } else if (conditions) {
            for (int i = 1; i <= -mods; ++i) {
                rt::OutList o = shift_condition(phase, i);
                o.add(sl.v(63 + i)).add(Slots::sig(63 + i));
                rt::write_unit(Summary, "(3x,5(i3,a),2f12.5)", o);
            }
        }
    }
}

// Str and the strain model together choose the strain form, and Str also decides on the size
// block. For example, Str 3 prints strain and size, Str 2 prints size only, and Str -1 prints size
// only when there is a strain model.
void Write_Strain_Size_Results(int pattern, int phase, bool listing, bool summary) {
    const auto &hd = t::Phase_Header[ix(phase)];
    const auto &pp = t::Phase_Pattern[ix(phase)][ix(pattern)];
    const Slots sl{phase, pattern};
    const int str = hd.Str, model = hd.Strain_Model;
    if (model > 8 && str == 0)
        additional_strain(sl, listing, summary);
    size_broadening(sl, hd.Size_Model, listing, summary);
    // The mixing parameter needs a strain model and a profile function of 7 or above. It does not
    // depend on Str, so it can also follow the additional strain block.
    bool mixing = model != 0 && pp.Npr >= 7;
    if (str == 1 || str == -1 || str == 3) {
        if (model == 0) {
            generalized_strain(sl, listing, summary);
            mixing = false;
        } else {
            shkl_strain(sl, model, listing, summary);
        }
    } else if (str == 4) {
        harmonic_strain(sl, listing, summary);
    }
    if (mixing) {
        const char *head = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
        if (listing) {
            rt::write_unit(Listing, "(/,a)", {head});
            rt::write_unit(Listing, "(5x,3f12.6)", sl.triples(33, 1));
        }
        if (summary) {
            rt::write_unit(Summary, "(/,a)", {head});
            rt::write_unit(Summary, "(5x,2f12.6)", sl.pairs(33, 1));
        }
    }
    if (str == 2 || str == 3 || (str == -1 && model != 0))
        generalized_size(sl, listing, summary);
    // Special reflections appear on the listing only; the summary flag has no effect on them.
    if (pp.Nsp_Ref != 0 && listing)
        special_reflections(sl, pp.Nsp_Ref);
}

// The order of the calls is the order of the printed blocks. The overall block takes no listing
// flag because it writes to the summary alone. The orientation call must stay unconditional, since
// its guards change the stored parameters even when nothing is printed.
void Write_Phase_Model_Results(int pattern, int phase, bool listing, bool summary) {
    Write_Overall_Parameters(pattern, phase, summary);
    Write_Phase_Shifts(pattern, phase, listing, summary);
    Write_Multiaxial_Orientation(pattern, phase, listing, summary);
    Write_Peak_Shift_Results(pattern, phase, listing, summary);
    Write_Strain_Size_Results(pattern, phase, listing, summary);
}

} // namespace lkrn_phase_model_results
