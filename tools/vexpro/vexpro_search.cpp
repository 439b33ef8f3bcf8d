/*
 * Looks for propagation vectors k whose satellites H - k, and H - n.k when a harmonic is set,
 * explain the observed d* values in Sat_Search. Search_K_Vectors has bounds_and_parents build the
 * metric and the parent table, tries the special vectors and then, unless the run is commensurate,
 * walks a grid. For each k the satellites are calculated, matched and rated in that order, in
 * tables of one Search_State that the next k overwrites. Insert_Solution therefore copies them for
 * a new best, and final_report prints from the ordered list and those copies.
 */
#include "tools/vexpro/vexpro.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_vexpro {

namespace rt = lkrn_runtime;

namespace {

constexpr int Console = 6;
constexpr int Max_Parents = 50000;
constexpr int Max_Bound = 1 << 30;
constexpr int Max_Candidates = 24;

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}
void both(std::string_view s) {
    put(Console, s);
    put(Kup_Unit, s);
}

using K3 = std::array<float, 3>;

// The special vectors, tried in this order; thirds as the table stores them.
constexpr float h = 0.5f, q = 0.25f, e = 0.125f, t = 0.33333f, w = 0.66667f;
// Entry x of the margin numbers is Special_K_Table[x - 1]. The order matters on equal R, because a
// special vector takes the top of the list only with a smaller R than the one already there.
constexpr std::array<K3, 90> Special_K_Table{{
    {0, 0, 0}, {h, 0, 0}, {0, h, 0},    {0, 0, h},    {h, h, 0},    // 1-5
    {h, 0, h}, {0, h, h}, {h, h, h},    {q, 0, 0},    {0, q, 0},    // 6-10
    {0, 0, q}, {q, q, 0}, {q, 0, q},    {0, q, q},    {q, q, q},    // 11-15
    {h, q, q}, {q, h, q}, {q, q, h},    {h, h, q},    {q, h, h},    // 16-20
    {h, q, h}, {h, 0, q}, {0, h, q},    {h, q, 0},    {0, q, h},    // 21-25
    {q, 0, h}, {q, h, 0}, {1.5f, 0, 0}, {0, 1.5f, 0}, {0, 0, 1.5f}, // 26-30
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1},    {t, 0, 0},    {0, t, 0},    // 31-35
    {0, 0, t}, {t, t, 0}, {t, 0, t},    {0, t, t},    {t, t, t},    // 36-40
    {t, w, 0}, {w, t, 0}, {w, w, 0},    {w, 0, w},    {0, w, w},    // 41-45
    {w, t, w}, {w, w, t}, {t, w, w},    {e, 0, 0},    {0, e, 0},    // 46-50
    {0, 0, e}, {e, e, 0}, {e, 0, e},    {0, e, e},    {e, e, e},    // 51-55
    {e, q, 0}, {e, 0, q}, {0, e, q},    {q, e, 0},    {q, 0, e},    // 56-60
    {0, q, e}, {q, q, e}, {q, e, q},    {e, q, q},    {e, q, e},    // 61-65
    {e, e, q}, {0, h, e}, {h, 0, e},    {h, e, 0},    {0, e, h},    // 66-70
    {e, 0, h}, {e, h, 0}, {e, h, h},    {h, e, h},    {h, h, e},    // 71-75
    {h, e, e}, {e, h, e}, {e, e, h},    {t, h, 0},    {t, 0, h},    // 76-80
    {0, t, h}, {h, t, 0}, {h, 0, t},    {0, h, t},    {h, t, h},    // 81-85
    {h, h, t}, {t, h, h}, {t, h, t},    {t, t, h},    {h, t, t},    // 86-90
}};

// The search's tables, sized once per run from the input.
struct Search_State {
    std::array<float, 6> g{}; // g11 g22 g33 g12 g13 g23
    std::vector<std::array<int, 3>> parents;
    std::vector<float> calc; // d* of the calculated satellites
    // Filled length of calc: the number of parents, or twice that with a harmonic. Entries past it
    // do not belong to the current k.
    int ncalc = 0;
    std::vector<int> cand_count; // per observed satellite
    std::vector<int> cand;       // Max_Candidates positions (1-based) per satellite
    // The ordered list and the copies taken when a solution entered position 1.
    std::vector<float> R;
    std::vector<K3> K;
    bool best_copies = false;
    std::vector<int> best_count, best_cand;
    std::vector<float> best_calc;
    // passing counts the k that match all satellites, accepted those that are also within Max_R.
    // block counts passing grid points only and is reset in short output.
    int passing = 0, accepted = 0, block = 0;
    long long points = 0;
    int best_special = 0;
    float best_special_r = 0;
};

float dstar(const std::array<float, 6> &g, float x, float y, float z) {
    // The cross terms count twice. For a cubic cell of edge 10, g11 is 0.01 and (2,1,0) gives
    // sqrt(0.05) = 0.2236. Rounding can leave a tiny negative sum, which max keeps from becoming
    // NaN.
    const float s = g[0] * x * x + g[1] * y * y + g[2] * z * z + 2.0f * g[3] * x * y +
                    2.0f * g[4] * x * z + 2.0f * g[5] * y * z;
    return std::sqrt(std::max(s, 0.0f));
}

// Entry O + j belongs to the same parent as entry j, which is how final_report finds its way back,
// and calc must have room for both halves. Subtracting k is enough: the index bounds are
// symmetric, so unless the table filled up -H is there too, and -H - k is as long as H + k.
void calculated_satellites(Search_State &S, const K3 &k, int harmonic) {
    const int O = static_cast<int>(S.parents.size());
    for (int j = 0; j < O; ++j) {
        const auto &p = S.parents[j];
        S.calc[j] = dstar(S.g, p[0] - k[0], p[1] - k[1], p[2] - k[2]);
    }
    S.ncalc = O;
    if (harmonic != 0) {
        const float n = static_cast<float>(harmonic);
        for (int j = 0; j < O; ++j) {
            const auto &p = S.parents[j];
            S.calc[O + j] = dstar(S.g, p[0] - n * k[0], p[1] - n * k[1], p[2] - n * k[2]);
        }
        S.ncalc = 2 * O;
    }
}

// Stops at the first satellite without a candidate, so a hopeless k costs little. The rows after
// that one still hold an earlier k's candidates, hence cand and cand_count may be used only after
// a true result.
bool Match_Satellites(Search_State &S, const Sat_Search_Type &T) {
    for (int i = 0; i < T.Nsat; ++i) {
        int c = 0;
        int *cand = &S.cand[static_cast<std::size_t>(i) * Max_Candidates];
        // A full row ends the scan, so the 24 kept are the first in table order, not the nearest.
        // Positions are stored plus one.
        for (int p = 0; p < S.ncalc && c < Max_Candidates; ++p)
            if (std::fabs(S.calc[p] - T.S[i]) <= T.E[i])
                cand[c++] = p + 1;
        S.cand_count[i] = c;
        if (c == 0)
            return false;
    }
    return true;
}

float Satellite_R_Factor(const Search_State &S, const Sat_Search_Type &T) {
    float r = 0.0f;
    for (int i = 0; i < T.Nsat; ++i) {
        float best = 1.0e30f;
        const int *cand = &S.cand[static_cast<std::size_t>(i) * Max_Candidates];
        for (int c = 0; c < S.cand_count[i]; ++c)
            best = std::min(best, std::fabs(T.S[i] - S.calc[cand[c] - 1]));
        r += best / T.S[i];
    }
    return 100.0f * r;
}

void Insert_Solution(Search_State &S, float r, const K3 &k, bool grid) {
    const int nsol = static_cast<int>(S.R.size());
    const float r_best = S.R[0];
    // On a tie with the top a grid point takes over, while a special vector goes further down.
    if (grid ? r <= r_best : r < r_best) {
        for (int j = nsol - 1; j > 0; --j) {
            S.R[j] = S.R[j - 1];
            S.K[j] = S.K[j - 1];
        }
        S.R[0] = r;
        S.K[0] = k;
        // Taken here and nowhere else, so the copies belong to K[0]. Only the first ncalc entries
        // of calc are current, and best_calc has the size of calc, so they fit.
        S.best_count = S.cand_count;
        S.best_cand = S.cand;
        std::copy(S.calc.begin(), S.calc.begin() + S.ncalc, S.best_calc.begin());
        S.best_copies = true;
        return;
    }
    // Strictly greater, so an equal R goes behind those already listed, and an R not below the
    // last entry is dropped.
    for (int j = 1; j < nsol; ++j)
        if (S.R[j] > r) {
            for (int m = nsol - 1; m > j; --m) {
                S.R[m] = S.R[m - 1];
                S.K[m] = S.K[m - 1];
            }
            S.R[j] = r;
            S.K[j] = k;
            return;
        }
}

// Reflection conditions, numbered like the lattice types. They hold for negative indices too,
// since % gives 0 for a multiple of either sign. In type 2, (1,0,1) passes with -1 + 0 + 1 = 0 and
// (1,0,0) fails with -1.
bool centred_allows(int type, int h_, int k_, int l_) {
    auto even = [](int v) { return v % 2 == 0; };
    switch (type) {
    case 2:
        return (-h_ + k_ + l_) % 3 == 0;
    case 3:
        return even(h_ + k_) && even(k_ + l_);
    case 4:
        return even(h_ + k_ + l_);
    case 5:
        return even(h_ + k_);
    case 6:
        return even(k_ + l_);
    case 7:
        return even(h_ + l_);
    default:
        return true;
    }
}

bool skipped(const Sat_Search_Type &T, const K3 &k) {
    // In a primitive lattice (1,0,0) is itself a parent and gives the same satellites as (0,0,0),
    // so components beyond one half are left out; 0.51 keeps 0.5 in. With centring (1,0,0) may be
    // a forbidden parent and so a different k.
    return T.Lattice_Type == 1 && (k[0] > 0.51f || k[1] > 0.51f || k[2] > 0.51f);
}

// Metric and index bounds. A parent H of a satellite H - n.k within S has |H| <= S + |n.k|,
// and |h| = |H . a| <= |H| a: the bounds hold for every cell. S is the top of the largest
// window, wherever its satellite stands: a list in the order the peaks were picked is kept
// as it is, and its last satellite need not be its largest.
void bounds_and_parents(Search_State &S, const Sat_Search_Type &T) {
    const float d2r = 0.017453292f;
    const float a = T.Cell[0], b = T.Cell[1], c = T.Cell[2];
    const float ca = std::cos(T.Cell[3] * d2r), cb = std::cos(T.Cell[4] * d2r),
                cg = std::cos(T.Cell[5] * d2r);
    const float sa = std::sin(T.Cell[3] * d2r), sb = std::sin(T.Cell[4] * d2r),
                sg = std::sin(T.Cell[5] * d2r);
    const float G = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    S.g = {sa * sa / (a * a * G),        sb * sb / (b * b * G),
           sg * sg / (c * c * G),        (ca * cb - cg) / (a * b * G),
           (ca * cg - cb) / (a * c * G), (cb * cg - ca) / (b * c * G)};
    float kmax = 0.0f;
    for (const K3 &k : Special_K_Table)
        if (!skipped(T, k))
            kmax = std::max(kmax, dstar(S.g, k[0], k[1], k[2]));
    if (!T.Commensurate) {
        // A factor of at least 1 lets the scaled corners cover k itself as well as n.k. The step
        // to long long is there because abs of the lowest int would overflow.
        const float n = T.Harmonic != 0
                            ? static_cast<float>(std::abs(static_cast<long long>(T.Harmonic)))
                            : 1.0f;
        const auto &r = T.K_Range;
        // A length over a box is greatest at a corner, so eight corners stand for the whole grid.
        // The bits of m pick the ends: m = 5 takes kx max, ky min and kz max.
        for (int m = 0; m < 8; ++m)
            kmax = std::max(kmax, dstar(S.g, n * r[(m & 1) ? 1 : 0], n * r[(m & 2) ? 3 : 2],
                                        n * r[(m & 4) ? 5 : 4]));
    }
    float top = 0.0f;
    for (int i = 0; i < T.Nsat; ++i)
        top = std::max(top, T.S[i] + T.E[i]);
    const float smax = top + kmax;
    // Bounds past what the parent table can fill stay finite integers.
    auto bound = [](float x) {
        // Truncation loses nothing, as an integer not above 9.5 is at most 9. Casting a float
        // beyond the int range is undefined; an infinite or NaN x fails the comparison and gets
        // Max_Bound as well.
        return x < static_cast<float>(Max_Bound) ? static_cast<int>(x) : Max_Bound;
    };
    const int hmax = bound(smax * a), kmx = bound(smax * b), lmax = bound(smax * c);
    put(Kup_Unit, "");
    put(Kup_Unit, rt::write_fmt("(a,3i3)", {" => Calculated H,K,L(MAX) =", hmax, kmx, lmax}));
    S.parents.clear();
    for (int i = -hmax; i <= hmax; ++i)
        for (int j = -kmx; j <= kmx; ++j)
            for (int l = -lmax; l <= lmax; ++l) {
                // The goto leaves all three loops at once, and indices later in the order are then
                // absent. In a primitive lattice bounds of 17 give 35 cubed = 42875 parents and
                // fit, while 18 would give 50653 and fills the table.
                if (static_cast<int>(S.parents.size()) >= Max_Parents)
                    goto done;
                if ((i == 0 && j == 0 && l == 0) || centred_allows(T.Lattice_Type, i, j, l))
                    S.parents.push_back({i, j, l});
            }
done:
    put(Kup_Unit, rt::write_fmt("(a,i8)", {" => Total number of generated parent reflections: ",
                                           static_cast<int>(S.parents.size())}));
}

void final_report(Search_State &S, const Sat_Search_Type &T) {
    if (S.accepted == 0) {
        both(
            rt::write_fmt("(a,f12.4)", {" => No solution found within the given tolerance: Error <",
                                        T.Tolerance}));
        return;
    }
    const int nsol = static_cast<int>(S.R.size());
    for (int u : {Console, Kup_Unit}) {
        put(u, "");
        put(u, rt::write_fmt("(a,i2,a,i2,a)", {" => List of the best ", T.Nsol, " solutions for ",
                                               T.Nsat, " satellites"}));
        put(u, "");
        put(u, "       Kx          Ky          Kz         R-factor ");
    }
    // Slots start at 30, so the limit of 29 ends the list at the first unused one.
    for (int j = 0; j < nsol && S.R[j] <= 29.0f; ++j)
        both(rt::write_fmt("(3f12.6,f14.6)", {S.K[j][0], S.K[j][1], S.K[j][2], S.R[j]}));
    if (S.best_special > 0) {
        const K3 &k = Special_K_Table[S.best_special - 1];
        for (int u : {Console, Kup_Unit}) {
            put(u, "");
            put(u, rt::write_fmt("(a,3f8.4,a)",
                                 {" => A probable solution is the special kvector ks =(", k[0],
                                  k[1], k[2], ")"}));
            put(u, rt::write_fmt("(a,f12.4)",
                                 {" => The corresponding R-factor is: ", S.best_special_r}));
            put(u, "");
        }
    }
    // Without a solution in the ordered list the copies hold nothing to show.
    if (!S.best_copies)
        return;
    const int u = Kup_Unit;
    put(u, "");
    put(u, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
    put(u, "");
    put(u, rt::write_fmt("(4x,a,f7.4,4x,a,f7.4,4x,a,f7.4)",
                         {"       Kx=", S.K[0][0], "Ky=", S.K[0][1], "Kz=", S.K[0][2]}));
    put(u, "");
    if (T.Cw_Mode) {
        put(u, "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
        put(u, "     ------------------------------------------------------------------------- ");
    } else {
        put(u,
            "     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
        put(u,
            "     ----------------------------------------------------------------------------- ");
    }
    const int O = static_cast<int>(S.parents.size());
    for (int i = 0; i < T.Nsat; ++i) {
        const int p =
            S.best_cand[static_cast<std::size_t>(i) * Max_Candidates + S.best_count[i] - 1];
        // Positions past O are in the harmonic half: with 1000 parents, position 1005 is the
        // harmonic satellite of parents[4].
        const bool harmonic = p > O;
        const auto &H = S.parents[harmonic ? p - O - 1 : p - 1];
        const int n = harmonic ? T.Harmonic : 1;
        const float d = S.best_calc[p - 1];
        if (T.Cw_Mode) {
            const float tt = 114.59156f * std::asin(T.Lambda * d / 2.0f);
            put(u, rt::write_fmt("(3x,3i3,i4,5(4x,f8.4))",
                                 {H[0], H[1], H[2], n, d, T.S[i], tt, T.P[i], T.P[i] - tt}));
        } else {
            const float tof = T.Dtt1 / d;
            put(u, rt::write_fmt("(3x,3i3,i4,2(4x,f8.4),3(2x,f12.3))",
                                 {H[0], H[1], H[2], n, d, T.S[i], tof, T.P[i], T.P[i] - tof}));
        }
    }
    put(u, "");
    put(u, rt::write_fmt("(a,f8.4,a)",
                         {" =>  Best R-factor:", S.R[0], " %  for propagation vector: "}));
    put(u, rt::write_fmt("(a,3f8.4,a)", {"                                   k  = (", S.K[0][0],
                                         S.K[0][1], S.K[0][2], ") "}));
    if (T.Harmonic != 0) {
        const float n = static_cast<float>(T.Harmonic);
        put(u, rt::write_fmt("(a,i2,a,3f8.4,a)",
                             {"     and its harmonic of order ", T.Harmonic, ", kn = (",
                              n * S.K[0][0], n * S.K[0][1], n * S.K[0][2], ") "}));
    }
}

// Counts the point before matching, so the progress covers rejected points too. The lines are
// written before Insert_Solution runs, so R-best on the console is the best R before this point.
void grid_point(Search_State &S, const Sat_Search_Type &T, const K3 &k, long long total) {
    ++S.points;
    calculated_satellites(S, k, T.Harmonic);
    if (!Match_Satellites(S, T))
        return;
    const float r = Satellite_R_Factor(S, T);
    ++S.passing;
    ++S.block;
    const float progress = static_cast<float>(S.points) * 100.0f / static_cast<float>(total);
    auto console_line = [&] {
        put(Console, rt::write_fmt("(f7.2,a,i8,a,3f7.4,a,f8.4,a,f8.4)",
                                   {progress, "%  S:", S.passing, " k =(", k[0], k[1], k[2],
                                    ")  R-F: ", r, "   R-best:", S.R[0]}));
    };
    auto result_line = [&] {
        put(Kup_Unit,
            rt::write_fmt("(a,i8,a,3f7.4,a,f8.4)", {"  Solution: ", S.passing, "   k =(", k[0],
                                                    k[1], k[2], ")    R-Factor: ", r}));
    };
    switch (T.Output) {
    case Output_Level::Long:
        console_line();
        if (r > T.Max_R)
            return;
        result_line();
        break;
    case Output_Level::Short:
        // Of each hundred passing grid points the 99th may go to the listing, and the 100th goes
        // to the console and restarts the count: 99 and 199 against 100 and 200.
        if (S.block == 100) {
            console_line();
            S.block = 0;
            if (r > T.Max_R)
                return;
        } else {
            if (r > T.Max_R)
                return;
            if (S.block == 99)
                result_line();
        }
        break;
    case Output_Level::None:
        if (r > T.Max_R)
            return;
        break;
    }
    ++S.accepted;
    Insert_Solution(S, r, k, true);
}

} // namespace

// An empty range, or no divisions, is the one value at its minimum.
std::array<int, 3> grid_divisions(const Sat_Search_Type &T) {
    // Read_Sat_File checks the grid size with this and Search_K_Vectors walks the result, so both
    // see the same grid. Ranges 0 to 0.5, 0.2 to 0.2 and 0.5 to 0 with 10 divisions each give 10,
    // 0, 0, hence 11 points.
    const auto &kr = T.K_Range;
    std::array<int, 3> nd{};
    for (int a = 0; a < 3; ++a)
        nd[a] = kr[2 * a + 1] - kr[2 * a] < 1.0e-6f ? 0 : std::max(T.K_Div[a], 0);
    return nd;
}

void Search_K_Vectors() {
    const Sat_Search_Type &T = Sat_Search;
    Search_State S;
    bounds_and_parents(S, T);
    const int O = static_cast<int>(S.parents.size());
    S.calc.assign(static_cast<std::size_t>(2 * O), 0.0f);
    S.best_calc.assign(S.calc.size(), 0.0f);
    S.cand_count.assign(T.Nsat, 0);
    S.cand.assign(static_cast<std::size_t>(T.Nsat) * Max_Candidates, 0);
    // The starting value is also a ceiling: a solution with R above 30 is counted as accepted but
    // never enters the list.
    S.R.assign(T.Nsol, 30.0f);
    S.K.assign(T.Nsol, K3{0, 0, 0});

    put(Console, " => Testing 90 internal k-vectors");
    for (int x = 1; x <= 90; ++x) {
        const K3 &k = Special_K_Table[x - 1];
        if (skipped(T, k))
            continue;
        // The special vectors are tried without the harmonic, whatever the input gives for it.
        calculated_satellites(S, k, 0);
        if (!Match_Satellites(S, T))
            continue;
        const float r = Satellite_R_Factor(S, T);
        ++S.passing;
        put(Console, rt::write_fmt("(a,i8,a,3f7.4,a,f8.4)", {"     Solution:", S.passing, " k =(",
                                                             k[0], k[1], k[2], ")  R-F: ", r}));
        if (r > T.Max_R)
            continue;
        put(Kup_Unit,
            rt::write_fmt("(a,i8,a,3f7.4,a,f8.4)", {"     Solution: ", S.passing, "   k =(", k[0],
                                                    k[1], k[2], ")    R-Factor: ", r}));
        ++S.accepted;
        // Has to come before Insert_Solution changes R[0]. On equal R the later vector becomes
        // best_special, while the list keeps the earlier one on top.
        if (r <= S.R[0]) {
            S.best_special = x;
            S.best_special_r = r;
        }
        Insert_Solution(S, r, k, false);
    }
    if (S.passing > 0) {
        both(" => Special k-vector solutions found! ");
        if (T.Commensurate) {
            final_report(S, T);
            return;
        }
        put(Kup_Unit, "    Try these solutions before others with better R-factors!");
        put(Console, "    Try these solutions before others with better R-factors!");
    } else if (T.Commensurate) {
        const std::string_view a = " => No solutions found! for commensurate special k-vectors";
        const std::string_view b = "    Remove the keyword K_COMMENSURATE in the input file and "
                                   "give k_range & k_ndiv!";
        put(Console, a);
        put(Console, b);
        put(Kup_Unit, a);
        put(Kup_Unit, b);
        return;
    } else {
        put(Console, " => End special k-vectors test ... continuing with general k-vectors");
    }

    const auto &kr = T.K_Range;
    const std::array<int, 3> nd = grid_divisions(T);
    const long long total = static_cast<long long>(nd[0] + 1) * (nd[1] + 1) * (nd[2] + 1);
    for (const std::string &note : T.Grid_Notes)
        both(note);
    put(Console, rt::write_fmt("(a,i12)", {" =>  Total number of points in the grid :", total}));
    put(Kup_Unit, "");
    put(Kup_Unit, rt::write_fmt("(a,i12)", {" =>  Total number of points in the grid :", total}));
    put(Kup_Unit, "");
    static constexpr std::array<const char *, 3> axis{"     I from", "     J from", "     K from"};
    static constexpr std::array<const char *, 3> range{
        "  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (", "  for (Kzmin, Kzmax) = ("};
    for (int a = 0; a < 3; ++a)
        put(Kup_Unit, rt::write_fmt("(a,i5,a,i9,a,2f8.4,a)", {axis[a], 0, " to", nd[a], range[a],
                                                              kr[2 * a], kr[2 * a + 1], ")"}));
    put(Kup_Unit, "");
    auto value = [&](int a, int i) {
        // Returning the minimum for i = 0 also avoids a division by K_Div on an axis without
        // divisions. Otherwise nd equals K_Div, so 0 to 1 in 4 divisions gives 0, 0.25, 0.5, 0.75
        // and 1, both ends included.
        return i == 0 ? kr[2 * a]
                      : kr[2 * a] + static_cast<float>(i) * (kr[2 * a + 1] - kr[2 * a]) /
                                        static_cast<float>(T.K_Div[a]);
    };
    for (int i = 0; i <= nd[0]; ++i)
        for (int j = 0; j <= nd[1]; ++j)
            for (int l = 0; l <= nd[2]; ++l)
                grid_point(S, T, {value(0, i), value(1, j), value(2, l)}, total);
    final_report(S, T);
}

} // namespace lkrn_vexpro
