// The search schedule: the a-priori zero-shift search and its passes, the limits and heading
// blocks of the listing, the crystal systems in their order, the volume shells, the volume
// ceiling and the loop over tolerated unindexed lines.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/widened_field.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Plans and drives the whole search, one pass for each candidate zero shift. Run_Search_Schedule
// saves the input limits and settles the shifts; Start_Pass then restores those limits, moves the
// lines and derives the step counts, and Run_Systems goes from cubic down to triclinic. Everything
// is shared through Trinac_Run: volume_ceiling is compared before and after a search to tell
// whether it found something, and volume_limit carries the result on to the next system.
// Volume_Shells cuts the volume range into pieces, Shell_Block makes one piece current, and
// Unindexed_Loop repeats a search on it with more tolerated lines.
struct Zero_Estimate {
    float z, ti, tj; // shift and the half angles of the pair, radians
};

// The largest cluster of a list of estimates after its check: its size and mean (radians).
void best_cluster(const std::vector<Zero_Estimate> &list, float width, int &size, float &mean) {
    const int n = static_cast<int>(list.size());
    std::vector<char> taken(n, 0);
    // Starting at -1 lets a lone estimate, whose count of followers is 0, still be chosen. The
    // strict comparison below keeps the earliest anchor on a tie.
    int best = -1, best_count = -1;
    for (int a = 0; a < n; ++a) {
        if (taken[a])
            continue;
        int count = 0;
        for (int b = a + 1; b < n; ++b)
            if (!taken[b] && std::fabs(list[b].z - list[a].z) <= width) {
                taken[b] = 1;
                ++count;
            }
        if (count > best_count) {
            best_count = count;
            best = a;
        }
    }
    size = 0;
    mean = 0;
    if (best < 0)
        return;
    // The cluster is gathered again from its anchor by distance alone, without asking which
    // estimates were taken.
    std::vector<Zero_Estimate> cl{list[best]};
    for (int b = best + 1; b < n; ++b)
        if (std::fabs(list[b].z - list[best].z) <= width)
            cl.push_back(list[b]);
    float sum = 0;
    for (const Zero_Estimate &e : cl)
        sum += e.z;
    int count = static_cast<int>(cl.size());
    mean = sum / static_cast<float>(count);
    for (const Zero_Estimate &e : cl) {
        // Stopping at one member keeps count - 1 from becoming zero in the division below, so a
        // non-empty list ends with a size of at least 1.
        if (count < 2)
            break;
        // Once the shift is added, the sines of a true harmonic pair stand in a whole-number
        // ratio. A pair that misses this by more than 0.009 leaves the mean, and the pairs after
        // it are tested against the new mean. With three members, mean 0.02 and a rejected 0.05,
        // the mean becomes (0.06 - 0.05) / 2 = 0.005.
        const float ratio = std::sin(e.tj + mean / 2) / std::sin(e.ti + mean / 2);
        if (std::fabs(ratio - std::round(ratio)) > 0.009f) {
            mean = (mean * static_cast<float>(count) - e.z) / static_cast<float>(count - 1);
            --count;
        }
    }
    size = count;
}

std::string blanks(int n) {
    return std::string(n, ' ');
}

void heading(Trinac_Run &run, const std::string &text) {
    listing_line(run, "");
    listing_line(run, blanks(18) + text);
    listing_line(run, blanks(18) + std::string(text.size(), '*'));
}

void end_heading(Trinac_Run &run, const std::string &text) {
    listing_line(run, "  " + text);
    listing_line(run, "  " + std::string(text.size(), '-'));
}

} // namespace

// Must run before the search of each shell: it resets the upper bound, which Unindexed_Loop may
// have pulled down during the shell before.
void Shell_Block(Trinac_Run &run, float lo, float hi) {
    run.shell_volume_min = lo;
    run.shell_volume_max = hi;
    listing_line(run, "");
    listing_line(run, "  VOLUME DOMAIN BEING SCANNED :");
    listing_line(run, "  " + std::string(27, '='));
    write_listing(run, "(13x,a,f10.2,a,5x,a,f10.2,a)",
                  {"LOWER BOUND = ", lo, " A**3", "HIGHER BOUND = ", hi, " A**3"});
    listing_flush(run);
    Write_Volume_Domain(run, lo, hi);
}

namespace {

void time_line(Trinac_Run &run, const std::string &name) {
    const float t = elapsed_time(run);
    listing_line(run, "");
    write_listing(run, "(2x,a,f10.3,a)",
                  {"--- TIME FOR SEARCH DOWN TO " + name + " SYMMETRY:", t, " SEC"});
    listing_line(run, "");
}

// Picks one of three layouts: five cell limits beside the volume box when monoclinic is searched,
// three when only higher symmetries are, and the volume box alone when neither applies.
void limits_block(Trinac_Run &run) {
    const Indexing_Input &in = run.in;
    const bool some =
        in.search_cubic || in.search_tetragonal || in.search_hexagonal || in.search_orthorhombic;
    // The volume box is 40 columns wide: 21 of label, 8 of figure and 11 of unit and frame. A
    // changed label or unit has to keep this sum.
    const std::string vol_head = "--------" + std::string("---  VOLUME LIMITS  ---") + "---------";
    // A limit of 10^5 A**3 and more keeps its figures and the frame its columns.
    auto limit = [](const char *t, float v, const char *unit) {
        return std::string(t) + rt::kept_f(v, 8, 2, false) + unit;
    };
    const std::string vmin = limit("|    VOLUME MINIMUM =", in.volume_min, " A**3     |");
    const std::string vmax = limit("|    VOLUME MAXIMUM =", in.volume_max, " A**3     |");
    const std::string vend(40, '-');
    listing_line(run, "");
    listing_line(run, blanks(21) + std::string(42, '*'));
    listing_line(run, "");
    if (in.search_monoclinic) {
        const std::string head = "------  PARAMETER LIMITS  ------";
        const std::string p[5] = {limit("|  A MAXIMUM    =", in.a_max, " A     |"),
                                  limit("|  B MAXIMUM    =", in.b_max, " A     |"),
                                  limit("|  C MAXIMUM    =", in.c_max, " A     |"),
                                  limit("|  BETA MINIMUM =", in.beta_min, " Deg.  |"),
                                  limit("|  BETA MAXIMUM =", in.beta_max, " Deg.  |")};
        listing_line(run, "  " + head + "    " + vol_head);
        listing_line(run, "  " + p[0] + "    " + vmin);
        listing_line(run, "  " + p[1] + "    " + vmax);
        listing_line(run, "  " + p[2] + "    " + vend);
        listing_line(run, "  " + p[3]);
        listing_line(run, "  " + p[4]);
        listing_line(run, "  " + std::string(head.size(), '-'));
    } else if (some) {
        const std::string head = "----  PARAMETER LIMITS  ----";
        auto row = [](const char *t, float v) {
            return std::string(t) + rt::kept_f(v, 6, 2, false) + " A    |";
        };
        listing_line(run, "  " + head + "    " + vol_head);
        listing_line(run, "  " + row("|   A MAXIMUM =", in.a_max) + "    " + vmin);
        listing_line(run, "  " + row("|   B MAXIMUM =", in.b_max) + "    " + vmax);
        listing_line(run, "  " + row("|   C MAXIMUM =", in.c_max) + "    " + vend);
        listing_line(run, "  " + std::string(head.size(), '-'));
    } else {
        listing_line(run, blanks(22) + vol_head);
        listing_line(run, blanks(22) + vmin);
        listing_line(run, blanks(22) + vmax);
        listing_line(run, blanks(22) + vend);
    }
    listing_line(run, "");
    write_listing(run, "(30x,a,f9.6,a)", {"WAVELENGTH =", in.wavelength, " A"});
    listing_line(run, "");
    write_listing(run, "(2x,a,i3,a,f5.1)",
                  {"LOWER FIGURE OF MERIT REQUIRED FOR PRINTED SOLUTION(S) :  M(", run.ol.n_lines,
                   ") = ", in.merit_threshold});
    // A negative n_impurities asks for the stepwise search, so the sign is printed as a mark and
    // the number as its absolute value.
    const std::string tol = rt::write_fmt(
        "(1x,a,i2,a,i2)",
        {"MAXIMUM NUMBER OF ACCEPTED UNINDEXED LINES AMONG THE FIRST ", run.ol.n_lines,
         in.n_impurities < 0 ? " INPUT LINES: (-)" : " INPUT LINES:", std::abs(in.n_impurities)});
    listing_line(run, tol);
    Write_Console_Line(run, tol);
}

void warning_block(Trinac_Run &run) {
    const std::string stars = blanks(12) + std::string(60, '*');
    const std::string frame = blanks(12) + "**" + blanks(56) + "**";
    listing_line(run, "");
    listing_line(run, stars);
    listing_line(run, frame);
    listing_line(run, blanks(12) + "**  ATTENTION  : VOS DONNEES SONT-ELLES IRREPROCHABLES ?  **");
    listing_line(run, blanks(12) + "**  WARNING    : ARE YOUR DATA IRREPROACHABLE ?           **");
    listing_line(run, frame);
    listing_line(run, stars);
    listing_line(run, "");
}

} // namespace

// Runs one system's search on the current shell, either once with the full tolerance or stepwise
// from the strictest tolerance up. The limit is one more than the number of lines that may stay
// unindexed: a maximum of 3 gives rounds with 0, 1 and 2 such lines. In stepwise mode a maximum
// below 1 runs no search at all.
void Unindexed_Loop(Trinac_Run &run, bool cubic, const std::function<void()> &search) {
    Indexing_Input &in = run.in;
    // Pulls the shell's upper bound down to the ceiling, so later rounds on this shell look only
    // at volumes up to it. The exhaustive option turns this off for all systems but cubic.
    auto after = [&] {
        if (cubic || in.search_all_volumes == 0)
            run.shell_volume_max = std::min(run.shell_volume_max, run.volume_ceiling);
    };
    if (!in.unindexed_stepwise) {
        in.unindexed_limit = in.unindexed_limit_max;
        search();
        after();
        return;
    }
    for (int u = 1; u <= in.unindexed_limit_max; ++u) {
        in.unindexed_limit = u;
        const std::string text =
            rt::write_fmt("(5x,a,i3)", {" NUMBER OF UNINDEXED LINES =", u - 1});
        listing_line(run, "");
        listing_line(run, "");
        listing_line(run, text);
        listing_line(run, "");
        listing_line(run, "");
        Write_Console_Line(run, "");
        Write_Console_Line(run, text);
        Write_Console_Line(run, "");
        search();
        after();
    }
}

namespace {

void no_solution(Trinac_Run &run) {
    listing_line(run, blanks(36) + "NO SOLUTION");
}

void cubic_system(Trinac_Run &run) {
    heading(run, "SEARCH OF CUBIC SOLUTION(S)");
    Write_Search_Heading(run, "CUBIC");
    // At this point limit and ceiling both hold the input maximum, so a difference after a search
    // means that the ceiling moved. The value is taken once before the loop, so after a find in
    // one shell the later ones do not print NO SOLUTION.
    const float limit = run.volume_limit;
    for (const Volume_Shell &s : Volume_Shells(run, true)) {
        run.z_molecules = s.z;
        Shell_Block(run, s.lower, s.upper);
        Unindexed_Loop(run, true,
                       [&] { Cubic_Search(run, run.longest_edge_min, run.in.a_max, run.n_a); });
        if (std::fabs(run.volume_ceiling - limit) <= 1e-12f)
            no_solution(run);
    }
    end_heading(run, "END OF SEARCH FOR CUBIC SOLUTION(S)");
    // Cubic lowers the limit here whatever the exhaustive option says; for the other systems
    // Run_Systems does it, and only without that option.
    run.volume_limit = std::min(run.volume_limit, run.volume_ceiling);
}

void tetragonal_hexagonal_system(Trinac_Run &run) {
    const Indexing_Input &in = run.in;
    heading(run, "SEARCH OF TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
    Write_Console_Line(run, "");
    Write_Search_Heading(run, "TETRAGONAL AND/OR HEXAGONAL");
    // Taken once for both systems and all shells: after a tetragonal find, an empty hexagonal
    // search prints no NO SOLUTION line.
    const float ceiling = run.volume_ceiling;
    for (const Volume_Shell &s : Volume_Shells(run, false)) {
        run.z_molecules = s.z;
        Shell_Block(run, s.lower, s.upper);
        // The sign selects the system and is handed on to the search: -1 is tetragonal, 1 is
        // hexagonal. Both use the same shell block, so without the exhaustive option hexagonal
        // inherits an upper bound that tetragonal has lowered.
        for (int sw : {-1, 1}) {
            if ((sw < 0 && !in.search_tetragonal) || (sw > 0 && !in.search_hexagonal))
                continue;
            const std::string name = sw < 0 ? "TETRAGONAL" : "HEXAGONAL";
            listing_line(run, blanks(8) + name + " SYSTEM");
            listing_line(run, blanks(8) + std::string(name.size() + 7, '-'));
            Write_System_Heading(run, name);
            Unindexed_Loop(run, false,
                           [&] { Tetragonal_Hexagonal_Search(run, 2.5f, run.n_a2, run.n_c, sw); });
            if (run.volume_ceiling == ceiling)
                no_solution(run);
        }
    }
    end_heading(run, "END OF SEARCH FOR TETRAGONAL AND/OR HEXAGONAL SOLUTION(S)");
    if (in.search_orthorhombic)
        time_line(run, "TETRAGONAL AND/OR HEXAGONAL");
}

void orthorhombic_system(Trinac_Run &run) {
    heading(run, "SEARCH OF ORTHORHOMBIC SOLUTION(S)");
    Write_Console_Line(run, "");
    Write_Search_Heading(run, "ORTHORHOMBIC");
    const float ceiling = run.volume_ceiling;
    for (const Volume_Shell &s : Volume_Shells(run, false)) {
        run.z_molecules = s.z;
        Shell_Block(run, s.lower, s.upper);
        Unindexed_Loop(run, false, [&] {
            Orthorhombic_Search(run, run.longest_edge_min, run.second_edge_min, 2.5f, run.n_a,
                                run.n_b, run.n_c);
        });
        if (run.volume_ceiling == ceiling)
            no_solution(run);
    }
    end_heading(run, "END OF SEARCH FOR ORTHORHOMBIC SOLUTION(S)");
    // The time is reported only when monoclinic follows, as the time needed to come down to this
    // symmetry.
    if (run.in.search_monoclinic) {
        const float t = elapsed_time(run);
        Write_Search_Time(run, t, "ORTHORHOMBIC");
        time_line(run, "ORTHORHOMBIC");
    }
}

void monoclinic_system(Trinac_Run &run) {
    heading(run, "SEARCH OF MONOCLINIC SOLUTION(S)");
    Write_Search_Heading(run, "MONOCLINIC");
    Monoclinic_Schedule(run);
    end_heading(run, "END OF SEARCH FOR MONOCLINIC SOLUTIONS");
    if (run.in.search_triclinic) {
        time_line(run, "MONOCLINIC");
        Write_Search_Time(run, elapsed_time(run), "MONOCLINIC");
    }
}

// Searches the triclinic shells of a range; true once a shell changed the ceiling.
bool triclinic_range(Trinac_Run &run, float lo, float hi, float w) {
    // n is the index of the last shell, not their number. For 300 to 1300 in steps of 400 the
    // division gives 1.5, cut to 1; two shells cover only 800 of the 1000, so n becomes 2 and the
    // shells are 300-700, 700-1100 and 1100-1300. The small term also avoids 0/0: with equal
    // bounds and zero width n is -1 and nothing runs.
    int n = static_cast<int>((hi - lo) / (w - 1e-8f) - 1);
    if ((n + 1) * w + 1e-6f < hi - lo)
        ++n;
    for (int j = 0; j <= n; ++j) {
        const float a = lo + j * w, b = std::min(lo + (j + 1) * w, hi);
        if (a >= hi)
            continue;
        Shell_Block(run, a, b);
        const float before = run.volume_ceiling;
        float va = a, vb = b;
        Triclinic_Search(run, va, vb);
        // The first shell that moves the ceiling ends the range, which leaves the volumes above it
        // unsearched.
        if (std::fabs(run.volume_ceiling - before) > 1e-6f)
            return true;
        no_solution(run);
    }
    return false;
}

// The window around the volume estimate where the triclinic search starts. Complete and precise
// lines put the true volume at about 0.7 times the estimate and for some cells below 0.6, so
// the window reaches down to 0.5: the true cell is met before the cells of twice its volume
// above it, which would end the search.
constexpr float window_low = 0.5f, window_high = 1.3f;

// Starts near the volume estimate and widens only while nothing is found. With a known density the
// shells are those of Volume_Shells, clipped to the window; otherwise the window is scanned first,
// then the range above it, then the range below.
void triclinic_system(Trinac_Run &run) {
    const Indexing_Input &in = run.in;
    heading(run, "SEARCH OF TRICLINIC SOLUTION(S)");
    Write_Search_Heading(run, "TRICLINIC");
    const float ve = run.volume_estimate;
    if (in.search_all_volumes == 0)
        run.volume_limit = std::min(run.volume_limit, run.volume_ceiling);
    const float vmax = run.volume_limit;
    auto same = [](float x, float y) { return std::fabs(x - y) < 1e-6f; };
    if (in.density_flag == 2) {
        for (const Volume_Shell &s : Volume_Shells(run, false)) {
            // Keeps only the overlap of shell and window. With an estimate of 1000 the window is
            // 500 to 1300, so a shell of 200-600 is searched as 500-600 and one of 100-400 is
            // skipped.
            const float lo = std::max(s.lower, window_low * ve),
                        hi = std::min(s.upper, window_high * ve);
            if (lo >= hi)
                continue;
            run.z_molecules = s.z;
            Shell_Block(run, lo, hi);
            Write_System_Heading(run, "TRICLINIC");
            const float before = run.volume_ceiling;
            float a = lo, b = hi;
            Triclinic_Search(run, a, b);
            if (std::fabs(run.volume_ceiling - before) > 1e-6f)
                break;
            no_solution(run);
        }
    } else if (in.volume_min > window_high * ve || window_low * ve > in.volume_max) {
        triclinic_range(run, in.volume_min, in.volume_max, 400);
    } else {
        const float w1 = std::max(window_low * ve, in.volume_min),
                    w2 = std::min(window_high * ve, vmax);
        // Chooses the step for a range. If a bound comes from the window and not from a limit, the
        // range is cut into steps of at most base; if not, it is one shell. An estimate of 1000
        // with limits 0 and 2000 gives the window 500-1300 in four shells of 200.
        auto width = [&](float lo, float hi, float base) {
            const bool cut = (same(lo, window_low * ve) && !same(lo, in.volume_min)) ||
                             (same(hi, window_high * ve) && !same(hi, vmax));
            return cut ? std::min(base, hi - lo) : hi - lo;
        };
        // Happens when the systems searched before have brought vmax below the window: with
        // volumes from 0, an estimate of 1000 and vmax 400, w1 is 500 and w2 is 400. All that
        // remains, 0 to 400, is then one shell.
        if (w1 > w2) {
            triclinic_range(run, in.volume_min, vmax, vmax - in.volume_min);
        } else if (!triclinic_range(run, w1, w2, width(w1, w2, 200))) {
            bool done = false;
            if (!same(w2, vmax))
                done = triclinic_range(run, w2, vmax, width(w2, vmax, 400));
            if (!done && !same(w1, in.volume_min))
                triclinic_range(run, in.volume_min, w1, width(in.volume_min, w1, 200));
        }
    }
    end_heading(run, "END OF SEARCH FOR TRICLINIC SOLUTIONS");
}

// Adds the shift, in degrees of 2-theta, to the lines in place, so calls accumulate. With half
// wavelength 0.77 a line moved to 30 degrees gets d = 0.77 / sin(15) = 2.975 and q = 1/d² = 0.113.
void apply_zero_shift(Trinac_Run &run, float shift) {
    Observed_Lines &ol = run.ol;
    const float hw = run.in.half_wavelength;
    for (int i = 0; i < ol.n_read_lines; ++i) {
        ol.two_theta_obs[i] += shift;
        const float d = hw / std::sin(ol.two_theta_obs[i] / 2 * deg_to_rad);
        ol.q_obs[i] = 1 / (d * d);
        // This is the derivative of 1/d² times the tolerance in d, which itself stays as it was.
        // It has to follow d, or the tolerance in q would belong to the unshifted line.
        ol.q_tol[i] = 2 * ol.d_tol[i] / (d * d * d);
        ol.d_obs[i] = d;
    }
    // The estimate depends on the lines, and the triclinic window is built from it, so it is
    // renewed after each shift.
    run.volume_estimate = Volume_Estimate(run);
}

void zero_banner(Trinac_Run &run) {
    if (run.zero_shift_current != 0) {
        listing_line(run, "");
        listing_line(run, blanks(6) + std::string(71, '='));
        write_listing(run, "(a,f6.3,a)",
                      {">>>>  SEARCH OF SOLUTIONS WITH A ZERO ERROR ON INPUT DATA =",
                       run.zero_shift_current, " Deg. 2Theta"});
        listing_line(run, "");
        write_listing(run, "(a,24x,a,i1,a,i1,a,i1,a)",
                      {">>>>    ", "Search No. ", run.pass_number, " (", run.pass_number, "/",
                       run.pass_count, ")"});
        listing_line(run, blanks(6) + std::string(71, '='));
        listing_line(run, "");
    } else if (run.zero_code == -1) {
        listing_line(run, "");
        listing_line(run, "");
        listing_line(run, "");
        listing_line(run, blanks(10) + "THE SEARCH OF A ZERO-POINT SHIFT IS UNSUCCESSFUL. ");
        listing_line(run, "");
        listing_line(run, "");
    }
}

// Needs the lines of this pass in their shifted state and the restored length_step[0], so
// Start_Pass calls it last.
void set_search_values(Trinac_Run &run) {
    Indexing_Input &in = run.in;
    const Observed_Lines &ol = run.ol;
    in.unindexed_stepwise = in.n_impurities < 0;
    for (int k = 1; k < 7; ++k)
        run.length_step[k] = run.length_step[0] * std::ldexp(1.0f, -k);
    run.volume_ceiling = in.volume_max;
    // At most t lines may stay unindexed, so the first t + 1 cannot all be left out. The line at
    // index t, less its tolerance, therefore sets the floor of the longest edge.
    const int t = in.unindexed_limit_max - 1;
    const float s1 = run.length_step[0];
    run.longest_edge_min = ol.d_obs[t] - ol.d_tol[t];
    // If the next line is the second order of line t within the tolerances, it says nothing about
    // another edge and the line after it is used. Spacings 10.00 and 5.00 move on to t + 2; 10.00
    // and 7.00 with tolerances of 0.02 give a floor of 6.98. The lines up to t + 2 must exist.
    if (std::fabs(2 * ol.d_obs[t + 1] - ol.d_obs[t]) - ol.d_tol[t] - 2 * ol.d_tol[t + 1] > 0)
        run.second_edge_min = ol.d_obs[t + 1] - ol.d_tol[t + 1];
    else
        run.second_edge_min = ol.d_obs[t + 2] - ol.d_tol[t + 2];
    // Counts grid points with the starting one included, cut to a whole number: from 9.8 to 20 in
    // steps of 0.4 gives 25.5 + 1, so 26. A floor well above the maximum gives zero or a negative
    // count.
    run.n_a = static_cast<int>((in.a_max - run.longest_edge_min) / s1 + 1);
    run.n_b = static_cast<int>((in.b_max - run.second_edge_min) / s1 + 1);
    run.n_a2 = static_cast<int>((in.a_max - 2.5f) / s1 + 1);
    run.n_c = static_cast<int>((in.c_max - 2.5f) / s1 + 1);
}

} // namespace

// Returns the shells in rising order, none reaching above volume_limit. limit_reached is only ever
// set to true, so the caller must clear it first. The density flag is read here, so Start_Pass
// must have set it.
std::vector<Volume_Shell> Volume_Shells(const Trinac_Run &run, bool cubic, bool *limit_reached) {
    const Indexing_Input &in = run.in;
    std::vector<Volume_Shell> shells;
    if (in.density_flag != 2) {
        if (cubic) {
            shells.push_back({in.volume_min, run.volume_limit, 1});
            return shells;
        }
        // The count comes from the input range, while the loop stops at the limit, which earlier
        // systems may have lowered. Volumes 0 to 1000 give 0-400, 400-800 and 800-1000; with the
        // limit at 500 the second shell ends there and the third round reports the limit.
        const int count = static_cast<int>((in.volume_max - in.volume_min) / 400) + 1;
        float lo = in.volume_min;
        for (int i = 0; i < count; ++i) {
            if (lo >= run.volume_limit) {
                if (limit_reached)
                    *limit_reached = true;
                break;
            }
            const float hi = std::min(lo + 400, run.volume_limit);
            shells.push_back({lo, hi, 1});
            lo = hi;
        }
        return shells;
    }
    // The volume of one molecule at the highest and the lowest density allowed. Weight 180 with
    // density 1.5 ± 0.1 gives 186.8 to 213.5, and z molecules take z times that. The error must be
    // smaller than the density, or v2 is no valid upper bound.
    const float v1 = in.molecular_weight / (0.602253f * (in.density + in.density_error));
    const float v2 = in.molecular_weight / (0.602253f * (in.density - in.density_error));
    float previous = in.volume_min;
    for (int z = 1; z <= 50; ++z) {
        const float zf = static_cast<float>(z);
        if (zf * v2 < previous || zf * v2 < in.volume_min)
            continue;
        // For larger z neighbouring ranges overlap, so each starts no lower than the end of the
        // one before. In the example z = 9 would begin at 1681.2 but starts at 1707.9, where z = 8
        // ended, and no volume is scanned twice.
        const float lo = std::max(std::max(in.volume_min, previous), zf * v1);
        if (lo >= run.volume_limit - 1e-8f) {
            if (limit_reached)
                *limit_reached = true;
            break;
        }
        const float hi = std::min(run.volume_limit, zf * v2);
        shells.push_back({lo, hi, z});
        previous = hi;
    }
    return shells;
}

// A cluster needs two members to count. If both signs have one, a lead of more than two members
// wins alone; otherwise both are tried, the larger first and the negative first on a tie. Sizes 5
// and 2 give one pass, 4 and 2 give two.
void Zero_Shift_Decision(Trinac_Run &run, int n_neg, float z_neg, int n_pos, float z_pos) {
    run.pass_count = 1;
    run.zero_values = {0, 0};
    if (n_neg < 2) {
        if (n_pos >= 2)
            run.zero_values[0] = z_pos;
        else
            run.zero_code = -1;
    } else if (n_pos + 2 < n_neg || n_pos < 2) {
        run.zero_values[0] = z_neg;
    } else if (n_neg + 2 < n_pos) {
        run.zero_values[0] = z_pos;
    } else {
        run.pass_count = 2;
        run.zero_values =
            n_neg < n_pos ? std::array<float, 2>{z_pos, z_neg} : std::array<float, 2>{z_neg, z_pos};
    }
}

void Zero_Shift_Search(Trinac_Run &run) {
    const Observed_Lines &ol = run.ol;
    const float t = run.in.two_theta_tolerance, e = t - 0.015f;
    std::vector<Zero_Estimate> neg, pos;
    int first = 0;
    while (first < ol.n_read_lines && !(ol.two_theta_obs[first] > 0))
        ++first;
    for (int i = first; i + 1 < ol.n_read_lines; ++i)
        for (int j = i + 1; j < ol.n_read_lines; ++j) {
            // A spacing ratio near a whole number n of 2 or more suggests that line j is the n-th
            // order of line i, so the two together reveal a common shift.
            const float r = ol.d_obs[i] / ol.d_obs[j];
            const int n = static_cast<int>(std::lround(r));
            if (n < 2)
                continue;
            const float ti = ol.two_theta_obs[i] / 2 * deg_to_rad;
            const float tj = ol.two_theta_obs[j] / 2 * deg_to_rad;
            const float ci = 1 / std::tan(ti), cj = 1 / std::tan(tj);
            const float nf = static_cast<float>(n);
            // A small angle error changes d by the cotangent of the angle. Errors of the two lines
            // taken separately add up, hence ci + cj, while a shift common to both acts only
            // through the difference ci - cj.
            if (!(std::fabs(nf - r) <= deg_to_rad * nf * ((ci + cj) * t / 2 + (ci - cj) * 0.05f)))
                continue;
            // Solves sin(tj + z/2) = n sin(ti + z/2) for z, the correction to add to 2-theta.
            // Lines at 20 and 40.4 degrees with n = 2 give about -0.222 degrees. Shifts within
            // 0.0001 degrees of zero go into neither list.
            const float z = 2 * std::atan((std::sin(tj) - nf * std::sin(ti)) /
                                          (nf * std::cos(ti) - std::cos(tj)));
            if (z * rad_to_deg < -1e-4f)
                neg.push_back({z, ti, tj});
            else if (z * rad_to_deg > 1e-4f)
                pos.push_back({z, ti, tj});
        }
    int n_neg = 0, n_pos = 0;
    float z_neg = 0, z_pos = 0;
    best_cluster(neg, 2 * e * deg_to_rad, n_neg, z_neg);
    best_cluster(pos, 2 * e * deg_to_rad, n_pos, z_pos);
    Zero_Shift_Decision(run, n_neg, z_neg * rad_to_deg, n_pos, z_pos * rad_to_deg);
}

void Start_Schedule(Trinac_Run &run) {
    Indexing_Input &in = run.in;
    // Taken once before the first pass, since Start_Pass puts these values back for every pass.
    run.saved = {in.a_max,
                 in.b_max,
                 in.c_max,
                 in.volume_min,
                 in.volume_max,
                 in.beta_min,
                 in.beta_max,
                 in.line_error,
                 run.length_step[0],
                 in.two_theta_tolerance,
                 run.use_level7_lists,
                 run.not_refined};
    if (run.zero_code == 1 || run.zero_code == -1) {
        Zero_Shift_Search(run);
    } else {
        run.pass_count = 1;
        run.zero_values = {run.zero_code == 2 ? run.zero_value : 0.0f, 0};
    }
    run.pass_number = 1;
}

bool Start_Pass(Trinac_Run &run) {
    Indexing_Input &in = run.in;
    const Saved_Inputs &saved = run.saved;
    in.a_max = saved.a_max;
    in.b_max = saved.b_max;
    in.c_max = saved.c_max;
    in.volume_min = saved.volume_min;
    in.volume_max = saved.volume_max;
    in.beta_min = saved.beta_min;
    in.beta_max = saved.beta_max;
    in.line_error = saved.line_error;
    run.length_step[0] = saved.step1;
    in.two_theta_tolerance = saved.two_theta_tolerance;
    run.use_level7_lists = saved.use_level7_lists;
    run.not_refined = saved.not_refined;
    run.volume_limit = in.volume_max;
    const int p = run.pass_number - 1;
    // The lines still carry the first shift in the second pass, so only the difference is applied:
    // for 0.10 and then -0.08 the second step is -0.18.
    const float shift = p == 0 ? run.zero_values[0] : run.zero_values[1] - run.zero_values[0];
    run.zero_shift_current = run.zero_values[p];
    if (shift != 0)
        apply_zero_shift(run, shift);
    // Comes after the shift, so it sees the lines as this pass uses them. On false the caller
    // skips the systems for this pass.
    if (!Set_Aside_Second_Line(run))
        return false;
    Integer_Images(run);
    if (run.pass_number == 1)
        limits_block(run);
    const Observed_Lines &ol = run.ol;
    // Turns the 2-theta tolerance into a margin in q at line k, counted from 1, using dq = 2 q
    // cot(theta) times the angle. The angle taken is the whole tolerance in radians.
    auto margin = [&](int k) {
        const float th = ol.two_theta_obs[k - 1] / 2 * deg_to_rad;
        return 2 * ol.q_obs[k - 1] * in.two_theta_tolerance * deg_to_rad / std::tan(th);
    };
    run.q_margin_search = margin(in.n_input_lines);
    run.q_margin_all = margin(ol.n_read_lines);
    // The product is zero as soon as weight, density or error is missing, so an error of 0 also
    // switches the density shells off.
    if (in.molecular_weight * in.density * in.density_error <= 1e-4f) {
        in.density_flag = 1;
    } else {
        in.density_flag = 2;
        // A protein's weight of 10^4 and more keeps its figures in the weight's columns.
        write_listing(run, "(2x,a,a,2x,a,a,a,a,a)",
                      {"MOLECULAR WEIGHT =", rt::kept_f(in.molecular_weight, 9, 4, false),
                       "MEASURED DENSITY =", rt::kept_f(in.density, 8, 4, false), " +- ",
                       rt::kept_f(in.density_error, 7, 4, false), " G CM(-3)"});
    }
    if (run.pass_number == 1)
        warning_block(run);
    write_listing(run, "(/,/,2x,a,/,/)",
                  {in.search_all_volumes == 1
                       ? "  SELECTED OPTION  =====>  Trinac06 WITH EXTENDED (EXHAUSTIVE) SEARCH"
                       : "SELECTED OPTION  =====>  Trinac04"});
    zero_banner(run);
    // A search needs more lines than the limit on unindexed ones. Otherwise the closing tables are
    // still written before the program stops, and the listing position is set first, as on the
    // normal path.
    if (ol.n_lines - in.unindexed_limit_max <= 0) {
        for (const char *text : {" The number of tolerated lines is equal or greater than",
                                 " the number of input lines !!"}) {
            listing_free(run, text);
            Write_Console_Line(run, text);
        }
        run.store.solution_first_line[0] = run.listing_bytes;
        Write_Ordered_Solutions(run);
        throw rt::Program_Stop("tolerated lines", 1);
    }
    run.store.solution_first_line[0] = run.listing_bytes;
    set_search_values(run);
    return true;
}

// The order matters: after each system the limit comes down to the ceiling, so lower symmetries
// look only at volumes up to it. The exhaustive option keeps the limit in place between the
// systems after cubic.
void Run_Systems(Trinac_Run &run) {
    const Indexing_Input &in = run.in;
    if (in.search_cubic)
        cubic_system(run);
    if (in.search_tetragonal || in.search_hexagonal) {
        tetragonal_hexagonal_system(run);
        if (in.search_all_volumes == 0)
            run.volume_limit = std::min(run.volume_limit, run.volume_ceiling);
    }
    if (in.search_orthorhombic) {
        orthorhombic_system(run);
        if (in.search_all_volumes == 0)
            run.volume_limit = std::min(run.volume_limit, run.volume_ceiling);
    }
    if (in.search_monoclinic) {
        monoclinic_system(run);
        if (in.search_all_volumes == 0)
            run.volume_limit = std::min(run.volume_limit, run.volume_ceiling);
    }
    if (in.search_triclinic)
        triclinic_system(run);
}

void Run_Search_Schedule(Trinac_Run &run) {
    Start_Schedule(run);
    // The counter lives in run because Start_Pass and the zero banner read it to choose the shift
    // and number the pass. pass_count is settled by Start_Schedule, which must therefore come
    // first.
    for (run.pass_number = 1; run.pass_number <= run.pass_count; ++run.pass_number)
        if (Start_Pass(run))
            Run_Systems(run);
}

} // namespace lkrn_trinac
