/*
 * Writes one pattern's background coefficients after a cycle to a listing (value, shift, sigma), a
 * summary (value, sigma) and keyed records. Write_Background_Results joins the size of Nba and its
 * stored sign into one signed model number, and the branches on it choose slots and formats. The
 * branches are not exclusive: model -1 takes both the polynomial and the Debye-like part, and the
 * additional profiles depend on MORE alone. Shifts and sigmas come from scratch arrays that hold
 * one pattern at a time, so the call must come before another pattern overwrites them. Only
 * transforming_guard changes model values.
 */
#include "engine/results/background_results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_background_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
using std::size_t;

constexpr int Listing = 7, Summary = 8, Records = 2;

// A view of one pattern addressed by 1-based slot numbers. It owns nothing: value and sg return
// references into shared tables, so a write through a const Slots still changes the model, and
// transforming_guard relies on that.
struct Slots {
    int p;
    float &value(int s) const { return t::Pattern_Globals.value(p, s); }
    int number(int s) const {
        return t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)];
    }
    // The scratch arrays have no pattern index, so p plays no part here or in sg: the numbers
    // belong to whichever pattern filled them last. Slot 14 is element 13.
    float d(int s) const { return rs::Shift_Scratch[static_cast<size_t>(s - 1)]; }
    float &sg(int s) const { return rs::Sigma_Scratch[static_cast<size_t>(s - 1)]; }

    // Value, shift, sigma of slots first..last, optionally after a text.
    rt::OutList triples(int first, int last, const char *text = nullptr) const {
        rt::OutList l;
        if (text != nullptr)
            l.add(text);
        // An empty range, with last below first, leaves just the text, or an empty list when there
        // is none.
        for (int s = first; s <= last; ++s)
            l.add(value(s)).add(d(s)).add(sg(s));
        return l;
    }
    rt::OutList pairs(int first, int last, const char *text = nullptr) const {
        rt::OutList l;
        if (text != nullptr)
            l.add(text);
        for (int s = first; s <= last; ++s)
            l.add(value(s)).add(sg(s));
        return l;
    }
    rt::OutList values(const char *key, int first, int last) const {
        rt::OutList l{key};
        for (int s = first; s <= last; ++s)
            l.add(value(s));
        return l;
    }
    // Sigma rows share one key and do not name their slots, so a row is tied to its values only by
    // following the BACK, BACQ, BACD or BACT row; keep the two writes adjacent.
    rt::OutList sigmas(int first, int last) const {
        rt::OutList l{"SIGM "};
        for (int s = first; s <= last; ++s)
            l.add(sg(s));
        return l;
    }
};

// Listing and summary of a series of coefficients in blocks of six slots.
void series(const Slots &g, const char *listing_text, const char *summary_text, int last,
            bool listing, bool full) {
    if (listing) {
        // The title is printed once; the bracketed group that ends the format is then reused until
        // the items run out, which gives each slot a line of its own.
        rt::write_unit(Listing, "(a,/,(5x,3e12.5))", g.triples(14, 19, listing_text));
        // Only whole blocks of six are written: a last of 19 adds nothing, 25 adds slots 20-25,
        // and 31 adds 20-25 and 26-31. A last of 28 would stop after slot 25.
        for (int s = 20; s + 5 <= last; s += 6)
            rt::write_unit(Listing, "(5x,3e12.5)", g.triples(s, s + 5));
    }
    if (full) {
        rt::write_unit(Summary, "(a,/,(29x,2e12.5))", g.pairs(14, 19, summary_text));
        for (int s = 20; s + 5 <= last; s += 6)
            rt::write_unit(Summary, "(29x,2e12.5)", g.pairs(s, s + 5));
        rt::write_unit(Summary, "(a)", {" "});
    }
}

void records_14_25(const Slots &g) {
    rt::write_unit(Records, "(a,6e12.4)", g.values("BACK ", 14, 19));
    rt::write_unit(Records, "(a,6e12.4)", g.sigmas(14, 19));
    rt::write_unit(Records, "(a,6e12.4)", g.values("BACK ", 20, 25));
    rt::write_unit(Records, "(a,6e12.4)", g.sigmas(20, 25));
}

// With Nba 1 a refined c beyond 0.1 or d beyond 3.0 is set back to 0, listed
// with sigma 0.9999; the recorded value follows the reset and a warning says so.
void transforming_guard(const Slots &g) {
    auto &w = lkrn_work_arrays::Work_Arrays;
    auto reset = [&](int s, float bound, const char *what) {
        const int n = g.number(s);
        // A slot with number 0 is left alone whatever its value. The comparison is strict, so a d
        // of exactly 3.0 stays, and so does a NaN, for which the negated test is true.
        if (n == 0 || !(std::fabs(g.value(s)) > bound))
            return;
        // value(s) is a reference, so the old number must be copied before the reset or the
        // comparison with VALX would see 0.
        const float before = g.value(s);
        g.value(s) = 0.0f;
        g.sg(s) = 0.9999f;
        // VALX is cleared only where it holds exactly the number this slot had; a differing entry
        // is kept. A negative or too large parameter number skips VALX, although the slot itself
        // is already reset.
        if (n > 0 && static_cast<size_t>(n) < w.VALX.size() &&
            w.VALX(static_cast<size_t>(n)) == before)
            w.VALX(static_cast<size_t>(n)) = 0.0f;
        const std::string line = std::string(" => Warning! Background transforming coefficient ") +
                                 what + " of pattern " + rt::int_text(g.p) +
                                 " out of range: reset to 0";
        lkrn_front_end::Write_Message(line);
        rt::write_unit(Listing, "(a)", {line});
    };
    reset(16, 0.1f, "c (|c| > 0.1)");
    reset(17, 3.0f, "d (|d| > 3)");
}

} // namespace

void Write_Background_Results(int pattern, bool listing, bool full) {
    const Slots g{pattern};
    const size_t pi = static_cast<size_t>(pattern - 1);
    // After the write-back Nba holds the sign of the file as well as the sign word.
    const int nba = std::abs(t::Nba[pi]);
    // With Nba 4, a negative stored sign gives -4, the Fourier series, and any other sign gives 4,
    // interpolation points. Taking the magnitude first makes the result the same whether Nba reads
    // 4 or -4.
    const int signed_nba = nba * (t::Background_Sign[pi] < 0 ? -1 : 1);
    // Record rows need a full call as well as a positive Rpa, so the other cycles add none.
    const bool records = full && t::Rpa > 0;

    // Interpolation points.
    const bool points = signed_nba >= 2 || signed_nba <= -6;
    // Model -2 fails this test and matches no later branch on signed_nba, so only the additional
    // profiles can be written for it.
    if (points && t::Background_Refined[pi]) {
        const char *text = " => Background Parameters (linear interpolation)  ==>";
        // Points fill consecutive slots from 14, so Nba 6 ends at slot 19; the cap keeps a larger
        // Nba within the slots set aside for points.
        const int last = 13 + std::min(nba, t::Max_Background_Points);
        if (listing)
            rt::write_unit(Listing, "(a,/,(5x,3e15.6))", g.triples(14, last, text));
        if (full)
            rt::write_unit(Summary, "(a,/,(29x,2e15.6))", g.pairs(14, last, text));
    }

    // Polynomial.
    if (signed_nba == 0 || signed_nba == -1 || signed_nba == -3) {
        const char *text = " => Background Polynomial Parameters ==>";
        series(g, text, text, signed_nba == -3 ? 25 : 19, listing, full);
        if (records) {
            rt::write_unit(Records, "(a,6e12.4)", g.values("BACK ", 14, 19));
            rt::write_unit(Records, "(a,6e12.4)", g.sigmas(14, 19));
            if (signed_nba == -3) {
                rt::write_unit(Records, "(a,12e12.4)", g.pairs(20, 25, "BACK "));
                rt::write_unit(Records, "(a,12e12.4)", g.pairs(20, 25, "SIGM "));
            }
        }
    }

    // Debye-like terms.
    if (signed_nba == -1) {
        if (listing) {
            rt::OutList l{" => Background Debye-Parameters ==>",
                          "     Bc       DBc       SBc           d       Dd        Sd"};
            // Term k pairs slot 25+k with slot 31+k: term 1 is slots 26 and 32, term 6 is 31 and
            // 37. Six items go in per term because the repeated format group prints six to a line.
            for (int k = 1; k <= 6; ++k)
                l.add(g.value(25 + k))
                    .add(g.d(25 + k))
                    .add(g.sg(25 + k))
                    .add(g.value(31 + k))
                    .add(g.d(31 + k))
                    .add(g.sg(31 + k));
            rt::write_unit(Listing, "(/,a,/,/,a,/,/,(3f10.4,2x,3f10.4))", l);
        }
        if (full) {
            rt::OutList l{" => Background Debye-Parameters ==>",
                          "      Bc        SBc            d       Sd"};
            for (int k = 1; k <= 6; ++k)
                l.add(g.value(25 + k)).add(g.sg(25 + k)).add(g.value(31 + k)).add(g.sg(31 + k));
            rt::write_unit(Summary, "(/,a,/,/,a,/,/,(2f10.4,2x,2f10.4))", l);
            rt::write_unit(Summary, "(a)", {" "});
        }
        if (records) {
            rt::write_unit(Records, "(a,6e12.4)", g.values("BACQ ", 26, 31));
            rt::write_unit(Records, "(a,6e12.4)", g.sigmas(26, 31));
            rt::write_unit(Records, "(a,6e12.4)", g.values("BACD ", 32, 37));
            rt::write_unit(Records, "(a,6e12.4)", g.sigmas(32, 37));
        }
    }

    // Cosine Fourier series and Chebyshev polynomials.
    if (signed_nba == -4) {
        series(g, " =>  Cosine Fourier Background Parameters ==>",
               " => Cosine Fourier Background Parameters ==>", 31, listing, full);
        if (records)
            records_14_25(g);
    }
    if (signed_nba == -5) {
        series(g, " =>  Chebychev Polynomials Background Parameters ==>",
               " => Chebychev Polynomials Background Parameters ==>", 37, listing, full);
        if (records)
            records_14_25(g);
    }

    // Additional background profiles.
    const int more = t::MORE[pi];
    if (more == 2 || more == 3) {
        const char *text =
            " => Additional background coefficients (linear combination of user-given profiles)";
        // These coefficients start at slot 291, so 10 of them end exactly at slot 300, the last
        // global slot. A count of 3 gives 291-293, and a count of 0 leaves the title alone.
        const int n = std::clamp(t::Background_Profile_Count[pi], 0, 10);
        if (listing)
            rt::write_unit(Listing, "(a,/,(5x,3f15.6))", g.triples(291, 290 + n, text));
        if (full)
            rt::write_unit(Summary, "(a,/,(29x,2f15.6))", g.pairs(291, 290 + n, text));
    }

    // Transforming coefficients.
    if (signed_nba == 1) {
        // The guard has to run before the writes below, which read the same slots: a reset
        // coefficient then appears as 0 with sigma 0.9999 on every unit. The shift is not touched,
        // so the listing still shows the one held in scratch.
        transforming_guard(g);
        if (listing)
            rt::write_unit(Listing, "(/,a,/,(10x,3f16.6))",
                           g.triples(14, 17, " => Background transforming coefficients ==>"));
        if (full) {
            rt::OutList l{" => Background transforming coefficients  ==>",
                          "         a/Sa          b/Sb          c/Sc          d/Sd "};
            // Values and sigmas go in as two separate runs of four because the format prints them
            // as two rows, each sigma under its value.
            for (int s = 14; s <= 17; ++s)
                l.add(g.value(s));
            for (int s = 14; s <= 17; ++s)
                l.add(g.sg(s));
            rt::write_unit(Summary, "(/,a,/,/,a,/,/,4(f14.5),/,4(f14.5))", l);
            rt::write_unit(Summary, "(a)", {" "});
        }
        if (records) {
            rt::write_unit(Records, "(a,6e12.4)", g.values("BACT ", 14, 17));
            rt::write_unit(Records, "(a,6e12.4)", g.sigmas(14, 17));
        }
    }
}

} // namespace lkrn_background_results
