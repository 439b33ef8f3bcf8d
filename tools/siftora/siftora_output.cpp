// The integrated-intensity file (.int) in its output modes, and the reflections that no twin
// domain explains on the reject file.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "tools/siftora/siftora.h"

namespace lkrn_siftora {

namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
namespace ru = lkrn_reflections_utilities;

namespace {

// Indexed directly by Dubious of an average, so that member must hold 0 or 1. The blank at the
// start of the second text keeps it off the last number column.
const std::array<std::string, 2> Label = {"", " <- Dubious reflection"};

Vec3i nearest(const Vec3 &h) {
    return {mg::nint(h[0]), mg::nint(h[1]), mg::nint(h[2])};
}

// Title, format and wavelength form the three records that the kind 3 branch of Read_Reflections
// takes back in this same order. Kind 7 never comes here, because read_kind7 has already copied
// that file's own header lines to Unit_Int.
void header(const Siftora_Run &R, std::string_view fmt, std::string_view tail) {
    rt::write_record(Unit_Int, lkrn_text::fit(R.S.Title, 132));
    rt::write_record(Unit_Int, fmt);
    rt::write_unit(Unit_Int, "(f9.5,a)", {R.S.Lambda, tail});
}

// The file's own record format with the label as one more item.
std::string kind7_format(const Siftora_Run &R) {
    std::string f = std::string(lkrn_text::trim(R.Kind7_Format));
    // pop_back on an empty string is undefined. Otherwise the closing bracket makes way for the
    // new item: "(3i4,2f10.2)" becomes "(3i4,2f10.2,a)".
    if (!f.empty())
        f.pop_back();
    return f + ",a)";
}

// The items follow the order in which read_kind7 read them, since the same format serves both
// ways. A null arm leaves its item out: a format read without propagation vectors has no field for
// it, and a surplus item would shift every number after it.
void kind7_line(const std::string &fmt, const Vec3i &h, const int *arm, float inten, float sigma,
                const Observation &o, const std::string &label) {
    rt::OutList items{h[0], h[1], h[2]};
    if (arm)
        items.add(*arm);
    items.add(inten).add(sigma).add(o.Code);
    for (float v : o.Laue)
        items.add(v);
    items.add(label);
    rt::write_unit(Unit_Int, fmt, items);
}

// The asymmetric-unit index of an average, or its negative when the Friedel law is off and
// only the inversion reaches it: Friedel mates were averaged apart and must stay apart.
Vec3i asu_index(const Vec3i &h, const Siftora_Run &R) {
    const Vec3i a = ru::get_hequiv_asu(h, R.SpG);
    // With the Friedel law off, the index a is kept only if the group reaches it without the added
    // inversion. Otherwise the sign is turned back: if h = (-1 0 0) is reached from a = (1 0 0) by
    // inversion alone, the result is (-1 0 0).
    if (R.S.Friedel || ru::hkl_equivi(h, a, R.SpG, false))
        return a;
    return {-a[0], -a[1], -a[2]};
}

// Writes amplitudes instead of intensities, one line per average. The root and the division by F
// need a positive intensity; accept raises zero and negative readings to a small positive value
// before anything is averaged.
void write_powder(const Siftora_Run &R) {
    rt::write_record(Unit_Int, lkrn_text::fit(R.S.Title, 132));
    rt::write_record(Unit_Int, "Intensities to be read from Kestrand JBT=-3, IRF=2");
    for (const Independent_Reflection &g : R.Ind) {
        const Vec3i h = ru::get_hequiv_asu(nearest(R.Obs[g.Ini].H), R.SpG);
        const int mult = ru::hkl_multi(h, R.SpG, R.S.Friedel);
        const float F = std::sqrt(g.Inten);
        // The sigma of a square root is sigma(I) / (2F): an intensity of 400 with sigma 8 gives F
        // = 20 and sigma 0.2.
        rt::write_unit(Unit_Int, "(3i4,i6,2f14.4)",
                       {h[0], h[1], h[2], mult, F, 0.5f * g.Sigma / F});
    }
}

void write_k_line(const Siftora_Run &R, const std::string &f7, const Independent_Reflection &g,
                  int arm, float inten, float sigma, const Observation &o,
                  const std::string &tail) {
    if (R.S.Data_Kind == 7) {
        kind7_line(f7, g.Hint, &arm, inten, sigma, o, tail);
        return;
    }
    rt::write_unit(Unit_Int, "(3i4,i5,2f14.4,i5,4f8.2,a)",
                   {g.Hint[0], g.Hint[1], g.Hint[2], arm, inten, sigma, 1, o.Key, o.Angle[0],
                    o.Angle[1], o.Angle[2], tail});
}

// Without Domain, each average is written under its own arm of the star. With Domain, averages
// that share Hint and lie on the same side of the star are merged into one line, whose arm number
// is 0, 1 or 2.
void write_propagation(Siftora_Run &R) {
    const auto &S = R.S;
    const bool k7 = S.Data_Kind == 7;
    const std::string f7 = k7 ? kind7_format(R) : std::string();
    if (!k7)
        header(R, "(3i4,i5,2F14.4,i5,4f8.2)", S.Data_Kind == 8 ? "   2   0" : "   0   0");
    const int nk = R.Gk.nk;
    if (!S.Domain) {
        rt::write_unit(Unit_Int, "(i6,a)", {nk, "  ! Number of Propagation vectors (star_k)"});
        for (int l = 0; l < nk; ++l)
            rt::write_unit(Unit_Int, "(i4,3f10.4)",
                           {l + 1, R.Gk.stark[l][0], R.Gk.stark[l][1], R.Gk.stark[l][2]});
        for (const Independent_Reflection &g : R.Ind)
            write_k_line(R, f7, g, g.Arm, g.Inten, g.Sigma, R.Obs[g.Ini], Label[g.Dubious]);
        return;
    }

    const Vec3 &k = S.K;
    // Number of arms that one merged set stands for: the whole star when k and -k are equivalent,
    // else half of it.
    int a = nk;
    if (R.Gk.k_equiv_minusk) {
        rt::write_unit(
            Unit_Int, "(i6,a)",
            {1, "  ! Number of Propagation vectors (Domain averaged for all k in the star)"});
        rt::write_unit(Unit_Int, "(i4,3f10.4)", {1, k[0], k[1], k[2]});
    } else {
        if (!k7) {
            rt::write_unit(Unit_Int, "(i6,a)",
                           {2, "  ! Number of Propagation vectors (Domain averaged: only k,-k)"});
            rt::write_unit(Unit_Int, "(i4,3f10.4)", {1, k[0], k[1], k[2]});
            rt::write_unit(Unit_Int, "(i4,3f10.4)", {2, -k[0], -k[1], -k[2]});
        }
        a = nk / 2;
    }
    // Relies on the star listing the -k arms after all the k arms. With nk = 6 and k not
    // equivalent to -k, a is 3: arms 1 to 3 become 1, arms 4 to 6 become 2, and arm 0 stays 0.
    auto reduced = [a](int arm) { return arm == 0 ? 0 : (arm > a ? 2 : 1); };
    const int m = static_cast<int>(R.Ind.size());
    std::vector<int> &mark = R.Mark;
    // Each entry will hold the 1-based position of the average that leads its set; 0 means not yet
    // taken. The vector belongs to the run, so its former contents are lost here.
    mark.assign(m, 0);
    int sets = 0;
    for (int gi = 0; gi < m; ++gi) {
        if (mark[gi] != 0)
            continue;
        const Independent_Reflection &g = R.Ind[gi];
        const int arm_g = reduced(g.Arm);
        int count = 1;
        double sum_i = g.Inten, sum_s = g.Sigma, dev = 0.0;
        const float key_g = R.Obs[g.Ini].Key;
        for (int fi = gi + 1; fi < m; ++fi) {
            const Independent_Reflection &f = R.Ind[fi];
            // Ending the search here is right only while R.Ind follows the ascending Key order
            // that Order_Reflections set up. The window is measured from the leader of the set,
            // not from the last member found.
            if (std::abs(R.Obs[f.Ini].Key - key_g) > 0.4f)
                break;
            if (f.Hint == g.Hint && reduced(f.Arm) == arm_g) {
                ++count;
                // The spread is taken against the leader, not against the mean of the set.
                dev += std::abs(g.Inten - f.Inten);
                sum_i += f.Inten;
                sum_s += f.Sigma;
                mark[fi] = gi + 1;
            }
        }
        mark[gi] = gi + 1;
        ++sets;
        // The mean of the arms present is scaled up to all a arms, so arms that were not measured
        // count as average ones. With a = 3 and two members of 10 and 14, Id is 3 * 24 / 2 = 36.
        // Sigmas are treated the same way, not added in quadrature.
        const float Id = static_cast<float>(a * sum_i / count);
        const float sd = static_cast<float>(a * sum_s / count);
        const Observation &o = R.Obs[g.Ini];
        if (k7) {
            kind7_line(f7, g.Hint, &arm_g, Id, sd, o, Label[g.Dubious]);
        } else {
            // After the columns that the header's format announces come the spread in percent, the
            // number of merged averages and the label. Members of 10 and 14 give 100 * 4 / 24 =
            // 16.67 and a count of 2.
            rt::write_unit(Unit_Int, "(3i4,i5,2f14.4,i5,4f8.2,a,f8.2,i5,a)",
                           {g.Hint[0], g.Hint[1], g.Hint[2], arm_g, Id, sd, 1, o.Key, o.Angle[0],
                            o.Angle[1], o.Angle[2], "     ",
                            static_cast<float>(100.0 * dev / sum_i), count, Label[g.Dubious]});
        }
    }
    rt::write_unit(Console, "(a,i6)", {" => Number of domain-averaged reflections    : ", sets});
}

// Turns each average into one record per contributing twin domain, or lists it on the reject file
// when no domain has flag 1. It also sets the two rejection figures that write_summary prints, so
// it has to run first.
void write_twinned(Siftora_Run &R) {
    const auto &S = R.S;
    const auto &T = S.Twin;
    const bool k7 = S.Data_Kind == 7;
    if (!k7)
        header(R, S.Data_Kind == 8 ? "(3i4,2f10.6,i5,f8.5,3f8.2,a)" : "(3i4,2F14.4,i5,4f8.2)",
               "   0   1");
    for (int u : {Unit_Listing, Console}) {
        rt::write_record(u, "");
        rt::write_record(u, " => Indices have been transformed according to TWIN commands ");
    }
    const Space_Group_Type *group = T.Spg_Given ? &R.Domain_SpG : nullptr;
    // hn and flag have room for Max_Twin_Domains entries, so the loops below must not follow a
    // larger N_Twins.
    const int N = std::min(T.N_Twins, lkrn_twin_laws::Max_Twin_Domains);
    std::array<Vec3, lkrn_twin_laws::Max_Twin_Domains> hn{};
    std::array<int, lkrn_twin_laws::Max_Twin_Domains> flag{};
    R.N_Domain_Rejected = 0;
    double rejected_sum = 0.0;
    for (const Independent_Reflection &g : R.Ind) {
        const Observation &o = R.Obs[g.Ini];
        lkrn_twin_laws::Twin_Domain_Indices(
            T, o.H, hn, flag, std::array<float, 4>{o.Key, o.Angle[0], o.Angle[1], o.Angle[2]},
            group);
        int first = -1;
        for (int n = 0; n < N; ++n)
            if (flag[n] == 1) {
                first = n;
                break;
            }
        if (first < 0) {
            // The counter also tells whether the list heading is still due, so it must be raised
            // only after this test.
            if (R.N_Domain_Rejected == 0) {
                rt::write_record(Unit_Reject, "");
                rt::write_record(Unit_Reject,
                                 " => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:");
                rt::write_record(Unit_Reject, "");
            }
            ++R.N_Domain_Rejected;
            rejected_sum += g.Inten;
            rt::write_record(Unit_Reject, "");
            rt::write_unit(Unit_Reject, "(a,3f6.2,2f10.2,a)",
                           {" => Reflection:", o.H[0], o.H[1], o.H[2], g.Inten, g.Sigma,
                            " has been rejected for the present TWIN LAW"});
            const std::string forbidden =
                " Forbidden in " + std::string(lkrn_text::trim(R.Domain_SpG.HM_Symbol.empty()
                                                                   ? T.Twin_Spg
                                                                   : R.Domain_SpG.HM_Symbol));
            for (int n = 0; n < N; ++n) {
                std::string line =
                    rt::write_fmt("(a,i3,a,3f6.2)", {"                Domain:", n + 1, "    -> ",
                                                     hn[n][0], hn[n][1], hn[n][2]});
                // No flag is 1 in this branch, so a nonzero one marks a domain ruled out for
                // another reason than a flag of 0.
                if (flag[n] != 0)
                    line += forbidden;
                rt::write_record(Unit_Reject, line);
            }
            continue;
        }
        // The other contributing domains go first, from the highest number down, with -1 in place
        // of an intensity; the record with the measured values closes the cluster. If domains 1
        // and 3 contribute, the line of 3 carries -1 and the line of 1 follows with the average.
        for (int n = N - 1; n > first; --n)
            if (flag[n] == 1) {
                const Vec3i h = nearest(hn[n]);
                rt::write_unit(Unit_Int, "(3i4,2f14.4,i5)", {h[0], h[1], h[2], -1.0f, 0.0f, n + 1});
            }
        const Vec3i h = nearest(hn[first]);
        rt::write_unit(Unit_Int, "(3i4,2f14.4,i5,4f8.2,a)",
                       {h[0], h[1], h[2], g.Inten, g.Sigma, first + 1, o.Key, o.Angle[0],
                        o.Angle[1], o.Angle[2], Label[g.Dubious]});
    }
    R.Domain_Rejected_Average = R.N_Domain_Rejected > 0 ? rejected_sum / R.N_Domain_Rejected : 0.0;
}

// Kinds 7 and 8 keep the indices of the first observation of each average, next to that
// observation's own values; the other kinds are moved to the asymmetric unit by asu_index.
void write_standard(const Siftora_Run &R) {
    const auto &S = R.S;
    const int kind = S.Data_Kind;
    if (kind == 8) {
        rt::write_record(Unit_Int, lkrn_text::fit(S.Title, 132));
        rt::write_record(Unit_Int, "(3i4,2f10.6,i5,f8.5,3f8.2,a)");
        rt::write_record(Unit_Int,
                         "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf");
        rt::write_unit(Unit_Int, "(f9.5,a)",
                       {S.Lambda, "    2       0      0.9400    0.9400    0      0       0"});
    } else if (kind != 7) {
        header(R, "(3i4,2F14.4,i5,4f8.2)", "   0   0");
    }
    const std::string f7 = kind == 7 ? kind7_format(R) : std::string();
    for (const Independent_Reflection &g : R.Ind) {
        const Observation &o = R.Obs[g.Ini];
        const Vec3i h = nearest(o.H);
        if (kind == 7) {
            kind7_line(f7, h, nullptr, g.Inten, g.Sigma, o, Label[g.Dubious]);
        } else if (kind == 8) {
            // The reader stored the kind 8 angles as omega, nu, gamma, so they are passed here as
            // gamma, omega, nu.
            const Vec3 v = lkrn_sxtal_geometry::Z1_From_Normal_Beam(S.Lambda, o.Angle[2],
                                                                    o.Angle[0], o.Angle[1]);
            const float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            // This is the squared sine of the angle between v and the z axis: v = (3, 0, 4) gives
            // 1 - 16/25 = 0.36. A vector of zero length gives 0 instead of a division by zero.
            const float p = v2 > 0.0f ? 1.0f - v[2] * v[2] / v2 : 0.0f;
            rt::write_unit(
                Unit_Int, "(3i4,2f10.6,i5,f8.5,3f8.2,a)",
                {h[0], h[1], h[2], g.Inten, g.Sigma, 1, p, 0.0f, 0.0f, 0.0f, Label[g.Dubious]});
        } else {
            const Vec3i ha = asu_index(h, R);
            rt::write_unit(Unit_Int, "(3i4,2f14.4,i5,4f8.2,a)",
                           {ha[0], ha[1], ha[2], g.Inten, g.Sigma, 1, o.Key, o.Angle[0], o.Angle[1],
                            o.Angle[2], Label[g.Dubious]});
        }
    }
}

} // namespace

namespace {

// An average beyond the columns of its line was written as stars, which the refinement takes
// for the end of the list, and the run said O.K.: stop before the first reflection line.
void check_columns(const Siftora_Run &R) {
    const auto &S = R.S;
    // Powder lines hold square roots, and kind 7 lines use the format of their own file, so
    // neither limit below applies to them.
    if (S.Powder || S.Data_Kind == 7)
        return;
    // Must agree with the choice made in Write_Int_File: kind 8 gets the narrow columns only
    // through write_standard, while the propagation and twin writers use F14.4.
    const bool ratio = S.Data_Kind == 8 && !S.K_Given && !S.Twin_Given;
    // The limits are the values that would round up to one digit too many: 999.9999995 would print
    // as 1000.000000, eleven characters in a field of ten.
    const double limit = ratio ? 999.9999995 : 999999999.99995;
    // Domain averaging multiplies by the whole star or half of it, so nk is an upper bound for
    // that factor.
    const double factor = S.K_Given && S.Domain ? std::max(R.Gk.nk, 1) : 1;
    for (const Independent_Reflection &g : R.Ind) {
        if (std::max(std::abs(g.Inten), g.Sigma) * factor < limit)
            continue;
        const Vec3i h = nearest(R.Obs[g.Ini].H);
        stop({rt::write_fmt("(a,3i4,a,g14.6,a,g14.6)", {" => Reflection", h[0], h[1], h[2],
                                                        ": average", g.Inten, " sigma", g.Sigma}),
              std::string(" => beyond the ") + (ratio ? "F10.6" : "F14.4") +
                  " columns of the .int file: give a SCALE item that brings it within"},
             {S.Input_File, 0, {}});
    }
}

} // namespace

// Needs the averages in R.Ind and the final groups. The order of the tests sets the priority: a
// run with both a propagation vector and a twin law is written by write_propagation, and its twin
// domains are not worked out here.
void Write_Int_File(Siftora_Run &R) {
    check_columns(R);
    if (R.S.Powder)
        write_powder(R);
    else if (R.S.K_Given)
        write_propagation(R);
    else if (R.S.Twin_Given)
        write_twinned(R);
    else
        write_standard(R);
}

} // namespace lkrn_siftora
