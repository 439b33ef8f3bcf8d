/*
 * Searches a grid of propagation vectors k for those whose satellites H - f k account for every
 * observed d* within its error, and ranks them by R-factor. The cell gives the reciprocal metric,
 * which bounds the parent reflections and turns each satellite into a d*. The grid comes from the
 * observation errors, or a tolerance typed at the console, unless k ranges are set. Matches and
 * calculated d* live in shared buffers of the run that the next grid point overwrites, so those of
 * the best vector are copied as soon as it is found, and the final table reads the copies.
 */
#include "tools/supercell/supercell_var.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/runtime/format.h"

namespace supercell_var {

namespace rt = lkrn_runtime;

namespace {

constexpr float Deg = 0.017453292f;

// Reciprocal cell: as, bs, cs are the edge lengths, sas, sbs, sgs the sines of the reciprocal
// angles, and gij the metric tensor. A cubic cell of edge 10 has as = 0.1, g11 = 0.01 and zero
// cross terms.
struct Metric {
    float as = 0, bs = 0, cs = 0, sas = 0, sbs = 0, sgs = 0;
    float g11 = 0, g22 = 0, g33 = 0, g12 = 0, g13 = 0, g23 = 0;
};

Metric parent_metric(const std::array<float, 6> &c) {
    Metric m;
    const float ca = std::cos(c[3] * Deg), cb = std::cos(c[4] * Deg), cg = std::cos(c[5] * Deg);
    const float sa = std::sin(c[3] * Deg), sb = std::sin(c[4] * Deg), sg = std::sin(c[5] * Deg);
    // D is the squared volume of a cell with unit edges and these angles: 1 for three right
    // angles, 0.75 for 90, 90, 120. It must be positive, as V takes its root and the tensor
    // divides by it.
    const float D = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    const float V = c[0] * c[1] * c[2] * std::sqrt(D);
    m.as = c[1] * c[2] * sa / V;
    m.bs = c[2] * c[0] * sb / V;
    m.cs = c[0] * c[1] * sg / V;
    const float cas = (cb * cg - ca) / (sb * sg);
    const float cbs = (cg * ca - cb) / (sg * sa);
    const float cgs = (ca * cb - cg) / (sa * sb);
    // The absolute value keeps the root real when rounding carries a cosine slightly past 1.
    m.sas = std::sqrt(std::fabs(1.0f - cas * cas));
    m.sbs = std::sqrt(std::fabs(1.0f - cbs * cbs));
    m.sgs = std::sqrt(std::fabs(1.0f - cgs * cgs));
    m.g11 = sa * sa / (c[0] * c[0] * D);
    m.g22 = sb * sb / (c[1] * c[1] * D);
    m.g33 = sg * sg / (c[2] * c[2] * D);
    // Each cross term is stored once, so a squared length has to count it twice, as dstar in
    // vexpro does.
    m.g12 = (ca * cb - cg) / (c[0] * c[1] * D);
    m.g13 = (ca * cg - cb) / (c[0] * c[2] * D);
    m.g23 = (cb * cg - ca) / (c[1] * c[2] * D);
    return m;
}

// Centring conditions on parent reflections. Negative indices need no special care, since a
// multiple leaves remainder 0 whatever its sign: (-1,1,1) under type 2 gives 3 % 3 = 0. In type 3
// the two even sums force h + l to be even as well.
bool allowed(int type, int h, int k, int l) {
    switch (type) {
    case 2:
        return (-h + k + l) % 3 == 0;
    case 3:
        return (h + k) % 2 == 0 && (k + l) % 2 == 0;
    case 4:
        return (h + k + l) % 2 == 0;
    case 5:
        return (h + k) % 2 == 0;
    default:
        return true;
    }
}

int nint(float x) {
    return static_cast<int>(std::lround(x));
}

// The largest index of an axis: the walk of the indices ends at Max_Ref reflections anyway.
int index_bound(float x) {
    // The comparison comes before the cast because converting a float beyond the int range is
    // undefined; a NaN fails it too and gives Max_Ref.
    return x < static_cast<float>(Max_Ref) ? static_cast<int>(x) : Max_Ref;
}

// One row of the solution list. The default R of 30 equals the starting value of best in vexpro,
// so a row that is never filled prints as k = 0 with R 30.
struct Entry {
    float k[3] = {0, 0, 0};
    float R = 30.0f;
};

// The tolerance question: the grid without ranges, asked again while the answer is y.
void grid_without_ranges(Supercell_Run &run, const Metric &m, int &Ix, int &Iy, int &Iz, float &t) {
    // The starting tolerance is the smallest observation error, so the grid is fine enough for the
    // sharpest observation.
    t = 1000.0f;
    for (int i = 0; i < run.NOBS; ++i)
        t = std::min(t, run.Derr[i]);
    for (;;) {
        // Written as a negation so that a NaN is caught along with zero and negative values. A
        // typed tolerance passes here too, as the loop starts over with it.
        if (!(t > 0))
            stop_run(run, rt::write_fmt("(a,f8.5,a)", {" => Invalid tolerance:", t,
                                                       " ... press <enter> to close"}));
        // A tolerance so fine that the grid cannot be counted with integers.
        const auto invalid = [&] {
            stop_run(run, rt::write_fmt("(a,f8.5,a)", {" => Invalid tolerance:", t,
                                                       " ... press <enter> to close"}));
        };
        // Below 2.0e9 the rounded quotient plus one still fits in an int.
        for (float s : {m.as, m.bs, m.cs})
            if (!(s / t < 2.0e9f))
                invalid();
        // The added one makes the step along each reciprocal edge shorter than t even when the
        // quotient rounds down: 0.1 / 0.002 = 50 gives 51 divisions, a step of 0.00196.
        run.ndiv_a = nint(m.as / t) + 1;
        run.ndiv_b = nint(m.bs / t) + 1;
        run.ndiv_c = nint(m.cs / t) + 1;
        Ix = run.ndiv_a, Iy = run.ndiv_b, Iz = run.ndiv_c;
        // Remembers the fixed axes, because the halving further down would turn their bound of 0
        // into 0 / 2 + 1 = 1 and let them move again.
        bool held[3] = {false, false, false};
        const auto hold = [&](int axis) {
            (axis == 0 ? Ix : axis == 1 ? Iy : Iz) = 0;
            held[axis] = true;
        };
        // Kcond[0] leaves a single axis free, the first, second or third for 1, 2 or 3. The
        // separate flags below each fix one more component at zero.
        if (run.Kcond[0] == 1)
            hold(1), hold(2);
        else if (run.Kcond[0] == 2)
            hold(0), hold(2);
        else if (run.Kcond[0] == 3)
            hold(0), hold(1);
        if (run.Kcond[4] == 1)
            hold(0);
        if (run.Kcond[6] == 1)
            hold(1);
        if (run.Kcond[2] == 1)
            hold(2);
        // Here the walk stops just past one half while the divisions, and so the step, stay as
        // they are: 51 divisions give a bound of 26, and 26/51 is about 0.51.
        if (run.Lattice_Type == 1) {
            if (!held[0])
                Ix = Ix / 2 + 1;
            if (!held[1])
                Iy = Iy / 2 + 1;
            if (!held[2])
                Iz = Iz / 2 + 1;
        }
        // The product is tested in double before it is formed in integers, where it could
        // overflow. Each bound counts one point more than its value because the walk includes both
        // 0 and the bound.
        if ((Ix + 1.0) * (Iy + 1.0) * (Iz + 1.0) > std::numeric_limits<int>::max())
            invalid();
        const long points = (Ix + 1L) * (Iy + 1L) * (Iz + 1L);
        mess(run, rt::write_fmt("(a,i10,a,f6.4)",
                                {" => The number of points is ", points, " for tolerance ", t}));
        mess(run, " => Do you want to chage the tolerance? (y/n):");
        const auto answer = run.io.read_console ? run.io.read_console() : std::nullopt;
        // Only an answer whose first nonblank character is y or Y asks again; a blank line, end of
        // input or an absent console accepts the current grid.
        const auto b = answer ? answer->find_first_not_of(' ') : std::string::npos;
        if (b == std::string::npos || ((*answer)[b] != 'y' && (*answer)[b] != 'Y'))
            return;
        for (;;) {
            mess(run, " => New tolerance in (1/Angstroms):");
            const auto typed = run.io.read_console ? run.io.read_console() : std::nullopt;
            // End of input keeps the grid already computed, whereas text that cannot be read as a
            // number repeats the prompt.
            if (!typed)
                return;
            float v = 0;
            if (rt::read_list(*typed, {v}) == 0) {
                run.TOL = v;
                t = v;
                break;
            }
        }
    }
}

} // namespace

void vexpro(Supercell_Run &run) {
    const Metric m = parent_metric(run.Cell_Par);
    // Needs at least one observation, as it reads the last one.
    const float dN = run.Dstar[run.NOBS - 1];
    // A satellite H - f k within reach of an observation has |H| up to that d* times the real
    // edge plus f |k|: the parents reach every observation, the largest whatever its place,
    // and every k the grid can take (components within 0 and 1 without ranges).
    float reach = 0;
    for (int i = 0; i < run.NOBS; ++i)
        reach = std::max(reach, run.Dstar[i] + run.Derr[i]);
    const float f = std::max(1.0f, std::fabs(static_cast<float>(run.Harmonics)));
    const bool ranges = run.Kcond[7] != 0;
    const float kx = ranges ? std::max(std::fabs(run.Kxmin), std::fabs(run.Kxmax)) : 1.0f;
    const float ky = ranges ? std::max(std::fabs(run.Kymin), std::fabs(run.Kymax)) : 1.0f;
    const float kz = ranges ? std::max(std::fabs(run.Kzmin), std::fabs(run.Kzmax)) : 1.0f;
    const auto &c = run.Cell_Par;
    // With d* up to 0.5, an edge of 8 and k components up to 1, the third bound is 0.5 * 8 + 1 =
    // 5, so h runs from -5 to 5.
    const int hmax = std::max({index_bound(dN * m.sgs / m.as), index_bound(dN * m.sbs / m.as),
                               index_bound(reach * c[0] + f * kx)});
    const int kmax = std::max({index_bound(dN * m.sas / m.bs), index_bound(dN * m.sgs / m.bs),
                               index_bound(reach * c[1] + f * ky)});
    const int lmax = std::max({index_bound(dN * m.sas / m.cs), index_bound(dN * m.sbs / m.cs),
                               index_bound(reach * c[2] + f * kz)});
    out(run, "");
    out(run, rt::write_fmt("(a,3i3)", {" => Calculated H,K,L(MAX) =", hmax, kmax, lmax}));

    // Both buffers are given full size at once, so the loops can write by index. NRef counts the
    // entries in use, and each loop tests it so that the walk ends when the buffer is full.
    run.ref_hkl.resize(Max_Ref);
    run.ref_dstar.resize(Max_Ref);
    run.NRef = 0;
    for (int h = -hmax; h <= hmax && run.NRef < Max_Ref; ++h)
        for (int k = -kmax; k <= kmax && run.NRef < Max_Ref; ++k)
            for (int l = -lmax; l <= lmax && run.NRef < Max_Ref; ++l)
                if (allowed(run.Lattice_Type, h, k, l))
                    run.ref_hkl[run.NRef++] = {h, k, l};
    out(run,
        rt::write_fmt("(a,i5)", {" => Total number of generated parent reflections: ", run.NRef}));
    // With a harmonic each parent has two satellites, stored as two consecutive blocks of NRef in
    // ref_dstar; the limit below keeps the second block inside the buffer.
    const int nsat = run.Harmonics != 0 ? 2 * run.NRef : run.NRef;
    if (nsat > Max_Ref)
        stop_run(run,
                 rt::write_fmt("(a,i6,a,i5,a)", {" => Too many satellites:", nsat, " (maximum ",
                                                 Max_Ref, ")... press <enter> to close"}));

    // At least one row exists even when Nsol is 0, since the report always reads list[0].
    std::vector<Entry> list(std::max(run.Nsol, 1));
    float best = 30.0f;

    int Ix = 0, Iy = 0, Iz = 0;
    // Without ranges each component starts at 0 and spans one whole reciprocal edge, so the same
    // step formula serves both kinds of grid.
    float wx = 1, wy = 1, wz = 1, x0 = 0, y0 = 0, z0 = 0;
    if (run.Kcond[7] == 0) {
        float t = 0;
        grid_without_ranges(run, m, Ix, Iy, Iz, t);
        out(run, "");
        out(run, rt::write_fmt("(a,i8,a)",
                               {" => Brillouin Zone divided in ", run.ndiv_a, " steps along a*"}));
        out(run, rt::write_fmt("(a,i8,a)",
                               {" => Brillouin Zone divided in ", run.ndiv_b, " steps along b*"}));
        out(run, rt::write_fmt("(a,i8,a)",
                               {" => Brillouin Zone divided in ", run.ndiv_c, " steps along c*"}));
        out(run, "");
    } else {
        wx = run.Kxmax - run.Kxmin, wy = run.Kymax - run.Kymin, wz = run.Kzmax - run.Kzmin;
        x0 = run.Kxmin, y0 = run.Kymin, z0 = run.Kzmin;
        const float w[3] = {wx, wy, wz};
        const int nd[3] = {run.ndiv_a, run.ndiv_b, run.ndiv_c};
        int *bound[3] = {&Ix, &Iy, &Iz};
        // A range narrower than 0.000001 is a fixed component: its bound is 0 and it stays at the
        // minimum, so its number of divisions is not checked. Otherwise both ends are visited: 0
        // to 0.5 in 10 divisions gives 11 points.
        for (int a = 0; a < 3; ++a) {
            if (w[a] >= 0.000001f && nd[a] <= 0)
                stop_run(run, " => The number of divisions of a k-vector range must be positive"
                              "... press <enter> to close");
            *bound[a] = w[a] >= 0.000001f ? nd[a] : 0;
        }
    }
    const long points = static_cast<long>(Ix + 1) * (Iy + 1) * (Iz + 1);
    const std::string total =
        rt::write_fmt("(a,i8)", {" =>  Total number of points in the grid :", points});
    mess(run, total);
    out(run, "");
    out(run, total);
    out(run, "");
    out(run, rt::write_fmt(
                 "(5x,a,i5,a,i5,a,2f8.4,a)",
                 {"I from", 0, " to", Ix, "  for (Kxmin, Kxmax) = (", run.Kxmin, run.Kxmax, ")"}));
    out(run, rt::write_fmt(
                 "(5x,a,i5,a,i5,a,2f8.4,a)",
                 {"J from", 0, " to", Iy, "  for (Kymin, Kymax) = (", run.Kymin, run.Kymax, ")"}));
    out(run, rt::write_fmt(
                 "(5x,a,i5,a,i5,a,2f8.4,a)",
                 {"K from", 0, " to", Iz, "  for (Kzmin, Kzmax) = (", run.Kzmin, run.Kzmax, ")"}));
    out(run, "");

    // The divisions are positive wherever a bound is: a held axis only meets i = 0.
    const auto step = [](float w, int i, int nd) { return i == 0 ? 0.0f : w * i / nd; };
    const float hm = static_cast<float>(run.Harmonics);
    std::array<std::array<int, Max_Match>, Max_Obs> saved_match{};
    std::array<int, Max_Obs> saved_n{};
    std::vector<float> saved_dstar;
    bool saved = false;
    long counter = 0;
    int accepted = 0, written = 0;
    for (int i = 0; i <= Ix; ++i)
        for (int j = 0; j <= Iy; ++j)
            for (int l = 0; l <= Iz; ++l) {
                // Counted before the conditions are tested, because the total used for the
                // percentage includes the skipped points.
                ++counter;
                if ((run.Kcond[1] == 1 && i != j) || (run.Kcond[3] == 1 && j != l) ||
                    (run.Kcond[5] == 1 && i != l))
                    continue;
                const float k[3] = {step(wx, i, run.ndiv_a) + x0, step(wy, j, run.ndiv_b) + y0,
                                    step(wz, l, run.ndiv_c) + z0};
                // Length of H - f k in the reciprocal metric. For a cubic edge of 10, H = (1,0,0)
                // and k = (0.25,0,0) give 0.75 * 0.1 = 0.075, and the harmonic of order 2 gives
                // 0.05.
                const auto dstar = [&](int n, float f) {
                    const auto &p = run.ref_hkl[n];
                    const float dh = p[0] - f * k[0], dk = p[1] - f * k[1], dl = p[2] - f * k[2];
                    return std::sqrt(m.g11 * dh * dh + m.g22 * dk * dk + m.g33 * dl * dl +
                                     2.0f * m.g12 * dh * dk + 2.0f * m.g13 * dh * dl +
                                     2.0f * m.g23 * dk * dl);
                };
                for (int n = 0; n < run.NRef; ++n)
                    run.ref_dstar[n] = dstar(n, 1.0f);
                if (run.Harmonics != 0)
                    for (int n = 0; n < run.NRef; ++n)
                        run.ref_dstar[run.NRef + n] = dstar(n, hm);
                bool all = true;
                float R = 0;
                // Stops at the first observation without a match, since one miss rejects the
                // vector.
                for (int o = 0; o < run.NOBS && all; ++o) {
                    int c = 0;
                    float small = 0;
                    for (int s = 0; s < nsat && c < Max_Match; ++s) {
                        const float d = std::fabs(run.ref_dstar[s] - run.Dstar[o]);
                        if (d <= run.Derr[o]) {
                            const float r = d / run.Dstar[o];
                            // The R-factor takes the closest recorded satellite of each
                            // observation, while match keeps the satellites in scan order, up to
                            // Max_Match.
                            if (c == 0 || r < small)
                                small = r;
                            run.match[o][c++] = s;
                        }
                    }
                    run.nmatch[o] = c;
                    all = c > 0;
                    R += small;
                }
                if (!all)
                    continue;
                // R is the sum of the smallest relative errors in percent, not their mean: errors
                // of 0.005 and 0.003 give 0.8.
                R *= 100.0f;
                ++accepted;
                mess(run, rt::write_fmt("(f7.2,a,i5,a,3f7.4,a,f8.4,a,f8.4)",
                                        {100.0f * counter / points, "%  S:", accepted, " k =(",
                                         k[0], k[1], k[2], ")  R-F: ", R, "   R-best:", best}));
                // The progress line above counts every vector that matches, but only those within
                // R_admis are reported and can enter the list.
                if (R > run.R_admis)
                    continue;
                out(run, rt::write_fmt("(a,i5,a,3f7.4,a,f8.4)",
                                       {"  Solution: ", accepted, "   k =(", k[0], k[1], k[2],
                                        ")    R-Factor: ", R}));
                ++written;
                const Entry e{{k[0], k[1], k[2]}, R};
                // A tie with the best goes in front, so the later of two equal vectors leads.
                // Inserting one row and dropping the last keeps the length fixed.
                if (R <= best) {
                    best = R;
                    list.insert(list.begin(), e);
                    list.pop_back();
                    saved_match = run.match;
                    saved_n = run.nmatch;
                    saved_dstar.assign(run.ref_dstar.begin(), run.ref_dstar.begin() + nsat);
                    saved = true;
                } else {
                    // Starts at 1 because the first row holds best, which R exceeds here. With
                    // rows 1.2, 3.0 and 30, an R of 2.0 goes before 3.0 and the 30 drops out. A
                    // vector no better than the last row is left out, though it still counts as
                    // written.
                    for (std::size_t p = 1; p < list.size(); ++p)
                        if (list[p].R > R) {
                            list.insert(list.begin() + static_cast<long>(p), e);
                            list.pop_back();
                            break;
                        }
                }
            }

    // Also reached when vectors matched but all had an R above R_admis.
    if (written == 0) {
        both(run,
             rt::write_fmt("(a,f8.5)",
                           {" => No solution found within the given tolerance: Error <", run.TOL}));
        return;
    }
    const std::string head =
        rt::write_fmt("(a,i2,a,i2,a)", {" => List of the best ", run.Nsol, " solutions for ",
                                        run.NOBS, " satellites"});
    mess(run, "");
    mess(run, head);
    out(run, "");
    out(run, head);
    mess(run, "     Kx        Ky        Kz       R-factor");
    out(run, "");
    out(run, "     Kx        Ky        Kz       R-factor ");
    for (int p = 0; p < run.Nsol; ++p)
        both(run, rt::write_fmt("(3f10.4,f12.4)",
                                {list[p].k[0], list[p].k[1], list[p].k[2], list[p].R}));
    const Entry &b = list[0];
    out(run, "");
    out(run, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
    out(run, "");
    out(run, rt::write_fmt("(3(5x,a,f6.4))", {"       Kx=", b.k[0], "Ky=", b.k[1], "Kz=", b.k[2]}));
    out(run, "");
    out(run, "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
    out(run, "     ------------------------------------------------------------------------- ");
    // Only a vector that entered the list first left its matches.
    for (int o = 0; saved && o < run.NOBS; ++o) {
        // The last match recorded is the one shown. A satellite of the harmonic, scanned after all
        // the others, is therefore preferred when both kinds were recorded. The count is at least
        // 1, as only fully matched vectors are saved.
        const int s = saved_match[o][saved_n[o] - 1];
        const int order = s >= run.NRef ? run.Harmonics : 1;
        // Undoes the block layout: with NRef = 500, index 620 is the harmonic satellite of parent
        // 120.
        const auto &p = run.ref_hkl[s >= run.NRef ? s - run.NRef : s];
        const float d = saved_dstar[s];
        // Bragg's law with d* = 1/d, so sin(theta) = Lambda * d* / 2: a wavelength of 2 and d* of
        // 0.5 give theta 30 and 2Th 60 degrees.
        const float tcal = 2.0f * std::asin(run.Lambda * 0.5f * d) / Deg;
        out(run, rt::write_fmt("(3x,3i3,i4,5(4x,f8.4))", {p[0], p[1], p[2], order, d, run.Dstar[o],
                                                          tcal, run.Tth[o], run.Tth[o] - tcal}));
    }
    out(run, "");
    out(run,
        rt::write_fmt("(a,f8.4,a)", {" =>  Best R-factor:", best, " %  for propagation vector: "}));
    out(run, rt::write_fmt("(a,3f8.4,a)", {"                                   k  = (", b.k[0],
                                           b.k[1], b.k[2], ") "}));
    if (run.Harmonics != 0)
        out(run, rt::write_fmt("(a,i2,a,3f8.4,a)",
                               {"     and its harmonic of order ", run.Harmonics, ", kn = (",
                                hm * b.k[0], hm * b.k[1], hm * b.k[2], ") "}));
}

} // namespace supercell_var
