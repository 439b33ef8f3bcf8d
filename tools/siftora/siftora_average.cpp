// Averaging of the groups of equivalent reflections and the agreement statistics.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "tools/siftora/siftora.h"

namespace lkrn_siftora {

namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
namespace ru = lkrn_reflections_utilities;
using lkrn_vec3::Mat3i;

namespace {

// Indexed directly by Dubious, which must therefore stay 0 or 1.
const std::array<std::string, 2> Label = {"", " <- Dubious reflection"};

Vec3i nearest(const Vec3 &h) {
    return {mg::nint(h[0]), mg::nint(h[1]), mg::nint(h[2])};
}

Vec3 real(const Vec3i &h) {
    return {static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
}

// The arm of the star whose vector leaves integral indices (0: none) and those indices.
int arm_of(const Siftora_Run &R, const Vec3 &h, Vec3i &hint) {
    // The first arm that fits wins, and the result is 1-based so that 0 can mean none. With h =
    // (1.25, 0, 0) and arm 1 = (0.25, 0, 0), the difference is (1, 0, 0): the function returns 1
    // with those indices. Without a match hint holds the rounded h itself.
    for (int l = 0; l < R.Gk.nk; ++l) {
        const Vec3 d = h - R.Gk.stark[l];
        if (mg::zbelongv(std::span<const float>(d.data(), 3))) {
            hint = nearest(d);
            return l + 1;
        }
    }
    hint = nearest(h);
    return 0;
}

// The rotations that equivalence applies (with their negatives under Friedel's law), when
// they form a group: then two integral indices are equivalent exactly when their orbits share
// one largest member. Empty when they do not close, as in a group given by a partial list.
std::vector<Mat3i> closed_rotations(const Space_Group_Type &G, bool friedel) {
    // The operator count is held to the size of SymOp, and a Centre_Kind of 0 counts as 1, so the
    // loop neither runs past the table nor drops the operators.
    const int n =
        std::min(std::max(1, G.Centre_Kind) * G.Num_Reduced_Ops, static_cast<int>(G.SymOp.size()));
    std::vector<Mat3i> m;
    // Different operators can share a rotation, and under Friedel's law a centred group yields
    // each one twice; only distinct matrices are kept.
    auto add = [&m](const Mat3i &r) {
        if (std::find(m.begin(), m.end(), r) == m.end())
            m.push_back(r);
    };
    for (int j = 0; j < n; ++j) {
        const Mat3i &r = G.SymOp[static_cast<std::size_t>(j)].Rot;
        add(r);
        if (friedel)
            add(-r);
    }
    // A finite set of invertible matrices closed under multiplication is a group, so testing the
    // products is enough: identity and inverses follow.
    for (const Mat3i &a : m)
        for (const Mat3i &b : m)
            if (std::find(m.begin(), m.end(), a * b) == m.end())
                return {};
    return m;
}

// Each index takes 21 bits after the bias, which keeps the fields from overlapping for values from
// -2^20 to 2^20 - 1. Comparing two packed values then compares h first, then k, then l, so (1, 0,
// 0) ranks above (0, 5, 5).
std::int64_t packed(const Vec3i &h) {
    constexpr std::int64_t Bias = 1 << 20;
    return ((h[0] + Bias) << 42) | ((h[1] + Bias) << 21) | (h[2] + Bias);
}

// For each observation the next one of its class of equivalent integral indices (-1: none),
// so that a group is gathered from its own class, not by testing every reflection within
// the key window: dense lists have thousands there. Empty when no such classes can be formed.
std::vector<int> next_equivalent(const Siftora_Run &R) {
    const std::vector<Mat3i> rot = closed_rotations(R.SpG, R.S.Friedel);
    // Classes rest on integral indices. With a propagation vector the indices may be fractional,
    // so the caller goes back to testing neighbours one by one.
    if (rot.empty() || R.S.K_Given)
        return {};
    const int n = static_cast<int>(R.Obs.size());
    std::vector<std::int64_t> cls(static_cast<std::size_t>(n));
    // The largest packed member of the orbit serves as the class label. Under Friedel's law alone,
    // (1, 0, 0) and (-1, 0, 0) both get the label of (1, 0, 0).
    for (int e = 0; e < n; ++e) {
        const Vec3i h = nearest(R.Obs[static_cast<std::size_t>(e)].H);
        std::int64_t top = packed(h);
        for (const Mat3i &r : rot)
            top = std::max(top, packed(ru::hr_i(h, r)));
        cls[static_cast<std::size_t>(e)] = top;
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Stability matters: within a class the observations stay in table order, so each link points
    // forward and the keys along a chain still ascend. Labels 7, 3, 7 give the order 1, 0, 2,
    // hence next[0] = 2 and -1 for the others.
    std::stable_sort(order.begin(), order.end(), [&cls](int a, int b) {
        return cls[static_cast<std::size_t>(a)] < cls[static_cast<std::size_t>(b)];
    });
    std::vector<int> next(static_cast<std::size_t>(n), -1);
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (cls[static_cast<std::size_t>(order[i])] == cls[static_cast<std::size_t>(order[i + 1])])
            next[static_cast<std::size_t>(order[i])] = order[i + 1];
    return next;
}

// An intensity or sigma in its 12 columns with a blank before it: a strong reflection or a
// large scale (10^8 and more) was asterisks, and a sigma of 10^7 ran into its intensity.
std::string apart(float v) {
    return rt::kept_f(v, 12, 3, true);
}

// Numbers are written 1-based. With a propagation vector the line shows the measured indices as
// well as the integral ones and the arm. The caller lends buf so that its storage is reused from
// line to line.
void observation_line(const Siftora_Run &R, int e, int arm, const Vec3i &hint, std::string &buf) {
    const Observation &o = R.Obs[e];
    buf.clear();
    if (R.S.K_Given) {
        rt::write_fmt_append(buf, "(i8,3f8.4,a,2a,a,3i4,i5,i12,f10.4)",
                             {e + 1, o.H[0], o.H[1], o.H[2], "                  ", apart(o.Inten),
                              apart(o.Sigma), "   ", hint[0], hint[1], hint[2], arm, o.Numor,
                              o.Key});
    } else {
        rt::write_fmt_append(buf, "(i8,3i4,a,2a,i12,f10.4)",
                             {e + 1, hint[0], hint[1], hint[2], "                  ",
                              apart(o.Inten), apart(o.Sigma), o.Numor, o.Key});
    }
    rt::write_record(Unit_Listing, buf);
}

} // namespace

// Obs must already be ordered by ascending Key. The first unassigned observation heads a new group
// and collects its equivalents from those after it; the group is then averaged, listed and added
// to Ind, which thus follows the order of the heads.
void Average_Equivalents(Siftora_Run &R) {
    const auto &S = R.S;
    const int n = static_cast<int>(R.Obs.size());
    const bool with_k = S.K_Given;
    if (S.Trans_Given) {
        rt::write_record(Unit_Listing, "");
        rt::write_record(
            Unit_Listing,
            "    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE");
        rt::write_record(Unit_Listing, "    " + std::string(74, '='));
    } else {
        rt::write_record(Unit_Listing, "");
        rt::write_record(
            Unit_Listing,
            "    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION");
        rt::write_record(Unit_Listing, "    " + std::string(69, '='));
    }
    rt::write_record(Unit_Listing, "");
    rt::write_record(Unit_Listing,
                     with_k ? "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      "
                              "Sigma      h   k   l   iv       Numor    2Theta"
                            : "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma     "
                              "  Numor    2Theta");

    // Mark holds 0 for an unassigned observation and otherwise the 1-based number of its group's
    // head. The results are cleared here because they are accumulated below.
    R.Mark.assign(n, 0);
    R.Ind.clear();
    R.N_Absent = 0;
    R.N_With_Equivalents = 0;
    R.Sum_Sigma = R.Sum_Average = 0.0;
    double sum_i = 0.0, sum_dev = 0.0, A = 0.0, B = 0.0;
    // Progress is shown about sixty times, but at most once per 100 reflections: 12000 give a step
    // of 200, 3000 a step of 100.
    const int every = std::max(n / 60, 100);
    std::string buf;
    // Keys ascend, so the members of a class past the window end the search as the others do.
    const std::vector<int> next = next_equivalent(R);
    // Steps through the class chain where there is one, otherwise through the whole table. The
    // chain ends with -1, the table with n, so the loop below tests both.
    auto following = [&next](int f) { return next.empty() ? f + 1 : next[f]; };

    for (int e = 0; e < n; ++e) {
        if ((e + 1) % every == 0)
            rt::write_unit(Console, "(a,i10)", {"=> Reflection:", e + 1});
        if (R.Mark[e] != 0)
            continue;
        const Observation &oe = R.Obs[e];
        Vec3i hint{};
        int arm = 0;
        if (with_k) {
            arm = arm_of(R, oe.H, hint);
        } else {
            hint = nearest(oe.H);
            // An absent reflection goes to the reject file and is counted, but heads no group and
            // keeps Mark 0. The test applies only without a propagation vector.
            if (ru::hkl_absentr(real(hint), R.SpG)) {
                ++R.N_Absent;
                rt::write_unit(Unit_Reject, "(3i4,2f12.3,4f8.2,i12)",
                               {hint[0], hint[1], hint[2], oe.Inten, oe.Sigma, oe.Key, oe.Angle[0],
                                oe.Angle[1], oe.Angle[2], oe.Numor});
                continue;
            }
        }
        Independent_Reflection g;
        g.Ini = g.Fin = e;
        g.NEqv = 1;
        g.Arm = arm;
        g.Hint = hint;
        R.Mark[e] = e + 1;
        // Weights are 1/sigma^2; wsum collects them while the group grows and normalises them
        // afterwards.
        double wsum = 1.0 / (static_cast<double>(oe.Sigma) * oe.Sigma);
        observation_line(R, e, arm, hint, buf);

        for (int f = following(e); f >= 0 && f < n; f = following(f)) {
            const Observation &of = R.Obs[f];
            // The window is measured from the head, not from the last member: with a head at
            // 20.00, a key of 20.19 may still join and 20.25 ends the search. Breaking off is
            // right only because keys ascend.
            if (std::abs(of.Key - oe.Key) > 0.2f)
                break;
            // Wavelengths are not ordered, so a mismatch skips this one and the search goes on.
            if (S.Data_Kind == 7 && std::abs(of.Laue[0] - oe.Laue[0]) > 0.1f)
                continue;
            bool equiv = false;
            Vec3i fint{};
            int farm = 0;
            if (with_k) {
                farm = arm_of(R, of.H, fint);
                // Reflections of different arms are never merged. On a common arm the k-vector
                // group decides; arm 0 on both sides falls back to the space group.
                if (farm != arm)
                    equiv = false;
                else if (arm != 0)
                    equiv = lkrn_magnetic_symmetry::Is_K_Image(oe.H, of.H, R.Gk, S.Friedel);
                else
                    equiv = ru::hkl_equivr(oe.H, of.H, R.SpG, S.Friedel);
            } else {
                fint = nearest(of.H);
                equiv = ru::hkl_equivr(real(hint), of.H, R.SpG, S.Friedel);
            }
            if (!equiv)
                continue;
            R.Mark[f] = e + 1;
            ++g.NEqv;
            g.Fin = f;
            wsum += 1.0 / (static_cast<double>(of.Sigma) * of.Sigma);
            observation_line(R, f, farm, fint, buf);
        }

        // The group's figures over its members only: Ini..Fin may span other reflections.
        double avg = 0.0, s_prop = 0.0, s_mean = 0.0, s_exp = 0.0;
        // Weighted mean of the members. Intensities 100 and 110 with sigmas 2 and 4 have weights
        // 0.25 and 0.0625, normalised 0.8 and 0.2, so the mean is 102.
        for (int k = g.Ini; k <= g.Fin; ++k)
            if (R.Mark[k] == e + 1) {
                const Observation &o = R.Obs[k];
                avg += (1.0 / (static_cast<double>(o.Sigma) * o.Sigma)) / wsum * o.Inten;
            }
        // A second pass is needed because the deviations require the finished mean. In the example
        // they are 2 and -8, and 8/102 = 0.08 stays below the default Warn of 0.25.
        for (int k = g.Ini; k <= g.Fin; ++k)
            if (R.Mark[k] == e + 1) {
                const Observation &o = R.Obs[k];
                const double s2 = static_cast<double>(o.Sigma) * o.Sigma;
                const double w = (1.0 / s2) / wsum;
                const double dev = avg - o.Inten;
                if (std::abs(dev) / avg > S.Warn)
                    g.Dubious = 1;
                s_exp += w * dev * dev;
                s_prop += s2;
                s_mean += o.Sigma;
                // Counts observations, not groups. Single reflections are left out, since their
                // zero deviation would only lower the agreement factors.
                if (g.NEqv >= 2) {
                    ++R.N_With_Equivalents;
                    sum_i += o.Inten;
                    sum_dev += std::abs(dev);
                    A += dev * dev / (s2 * wsum);
                    B += (o.Inten / o.Sigma) * (o.Inten / o.Sigma) / wsum;
                }
            }
        s_exp = std::sqrt(s_exp);
        s_prop = std::sqrt(s_prop) / g.NEqv;
        s_mean /= g.NEqv;
        g.Inten = static_cast<float>(avg);
        // For the pair above, s_exp is sqrt(0.8*4 + 0.2*64) = 4, s_mean is 3 and s_prop is
        // sqrt(20)/2 = 2.24. Stati selects 2.24; otherwise the larger of the other two, 4, is
        // taken, so scatter among equivalents can raise the sigma.
        g.Sigma = static_cast<float>(S.Stati ? s_prop : std::max(s_mean, s_exp));
        R.Sum_Sigma += g.Sigma;
        R.Sum_Average += g.Inten;

        buf.clear();
        const Vec3 &h = oe.H;
        if (with_k)
            rt::write_fmt_append(buf, "(a,3f8.4,3i7,2a,a)",
                                 {"   =>", h[0], h[1], h[2], g.NEqv, g.Ini + 1, g.Fin + 1,
                                  apart(g.Inten), apart(g.Sigma), Label[g.Dubious]});
        else
            rt::write_fmt_append(buf, "(a,3i4,i4,2i7,2a,a)",
                                 {"   =>   ", hint[0], hint[1], hint[2], g.NEqv, g.Ini + 1,
                                  g.Fin + 1, apart(g.Inten), apart(g.Sigma), Label[g.Dubious]});
        rt::write_record(Unit_Listing, buf);
        rt::write_record(Unit_Listing, "");
        R.Ind.push_back(g);
    }

    // The lower bound of 1 avoids dividing by zero when no group has two members; both factors are
    // then 0. The pair above alone would give 100*10/210 = 4.76 and 100*sqrt(16/10420) = 3.92.
    R.R_Internal = 100.0 * sum_dev / std::max(sum_i, 1.0);
    R.R_Weighted = 100.0 * std::sqrt(A / std::max(B, 1.0));
}

} // namespace lkrn_siftora
