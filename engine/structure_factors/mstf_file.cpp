/*
 * Turns the reflection arrays of a finished calculation into two text outputs for one phase of one
 * pattern. Write_Mstf_File checks the pattern and bounds the reflection count, then calls
 * write_mstf for the vectors and write_list for the intensities. Both pick the phase's reflections
 * by the phase number packed with the indices and get h, k, l plus propagation vector from
 * vector_of. Patterns, phases and reflections are counted from 1 and pass through ix before they
 * index a table. The reflection arrays are only read here.
 */
#include "engine/structure_factors/mstf_file.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/magnetic_vectors.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_mstf_file {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
using std::size_t;

// The argument must be at least 1: 0 would become -1 and wrap to the largest size_t.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

constexpr int List_Unit = 16;

auto &refl() {
    return lkrn_work_arrays::Reflection_Arrays;
}
// The middle subscript is a plain column counted from 0, unlike r and p: column 1 holds the
// position, column 3 the d-spacing.
float position(int r, int p) {
    return refl().REFS(ix(r), 1, ix(p));
}
float dspacing(int r, int p) {
    return refl().REFS(ix(r), 3, ix(p));
}
float ff(int r, int p) {
    return refl().FF(ix(r), ix(p));
}

// n and H = (h, k, l) + k_n of reflection r.
struct Scattering_Vector {
    lkrn_packed_hkl::Unpacked_Hkl hkl;
    int n = 0;
    std::array<float, 3> H{};
};
// Example: indices (1, 0, 0) with vector number 1 equal to (0.5, 0, 0) give H = (1.5, 0, 0).
// Without propagation vectors n stays 0 and H is h, k, l.
Scattering_Vector vector_of(int r, int p, int iph) {
    Scattering_Vector v;
    v.hkl = lkrn_packed_hkl::Unpack_Hkl(refl().IREFS(ix(r), ix(p)));
    v.H = {static_cast<float>(v.hkl.h), static_cast<float>(v.hkl.k), static_cast<float>(v.hkl.l)};
    const int nvk = std::clamp(t::Phase_Header[ix(iph)].Nvk, 0, t::Max_Kvectors);
    if (nvk != 0) {
        v.n = refl().IHKL(ix(r), ix(p));
        // A vector number outside 1..nvk adds nothing to H, so the table is not read out of range;
        // n still keeps that number for printing.
        if (v.n >= 1 && v.n <= nvk)
            for (int c = 1; c <= 3; ++c)
                v.H[ix(c)] += t::Kvec_Param_Table.value(iph, v.n, c);
    }
    return v;
}

// The component i counts from 0, while p and r count from 1. A vector found for this pattern wins;
// the fallback array has no pattern subscript.
std::complex<float> mhv(int p, int r, size_t i) {
    if (const std::complex<float> *v = lkrn_magnetic_vectors::Find(p, r, i))
        return *v;
    return refl().Mhv(i, ix(r));
}

void write_mstf(int ipat, int nref, int iph) {
    // Only the blank padding of the phase number goes: a code with blanks
    // (a folder with a blank) keeps them.
    const std::string name = std::string(lkrn_text::trim_right(rg::Run_File_Names[0])) + "_ph" +
                             rt::int_text(iph) + ".mstf";
    int lun = 0;
    lkrn_string_utilities::get_logunit(lun);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    // The unit number is tested first, so a value below 1 never reaches open_unit.
    if (lun < 1 || rt::open_unit(lun, name, o) != 0) {
        lkrn_front_end::Stop_Warning(
            " => Error opening the magnetic structure-factor file: " + name, 0);
        return;
    }
    rt::write_unit(
        lun, "(a)",
        {"   Magnetic structure factor and Magnetic Interaction vector from Kestrand  "});
    rt::write_unit(lun, "(a,/)",
                   {"   They are calculated per a volume corresponding to the conventional "
                    "crystallographic cell"});
    rt::write_unit(
        lun, "(a)",
        {"                                                  Real-Magnetic Structure Factor      "
         "Imag-Magnetic Structure Factor       Real-Magnetic Interaction Vector    "
         "Imag-Magnetic Interaction Vector"});
    rt::write_unit(
        lun, "(a)",
        {"   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz  "
         "       MIx         MIy         MIz           MpRx        MpRy        MpRz     "
         "   MpIx        MpIy        MpIz        d-spacing"});
    const auto &cell = t::Phase_Cell_Type[ix(iph)];
    for (int r = 1; r <= nref; ++r) {
        const Scattering_Vector v = vector_of(r, ipat, iph);
        // The pattern's reflections of different phases share one list, so those of the others are
        // passed over.
        if (v.hkl.phase != iph)
            continue;
        const float d = dspacing(r, ipat);
        // P is F without its part along H: s is the projection of F on e = d H, and u is e taken
        // through GR. Example: edges 4, GR with 1/16 on its diagonal, H = (1, 0, 0), d = 4, F =
        // (2, 3, 0) give e = (4, 0, 0), u = (0.25, 0, 0), s = 2 and P = (0, 3, 0).
        std::array<float, 3> e{}, u{};
        for (size_t i = 0; i < 3; ++i)
            e[i] = d * v.H[i];
        for (size_t i = 0; i < 3; ++i)
            u[i] = cell.GR(i, 0) * e[0] + cell.GR(i, 1) * e[1] + cell.GR(i, 2) * e[2];
        std::array<std::complex<float>, 3> F{}, P{};
        std::complex<float> s{};
        for (size_t i = 0; i < 3; ++i) {
            F[i] = mhv(ipat, r, i);
            // Dividing by the edge brings F to the cell's axes; a zero edge is left out of s and
            // gives a zero component of P.
            const float a = cell.cell[i];
            if (a != 0.0f)
                s += e[i] * F[i] / a;
        }
        for (size_t i = 0; i < 3; ++i) {
            const float a = cell.cell[i];
            P[i] = a != 0.0f ? a * (F[i] / a - u[i] * s) : std::complex<float>{};
        }
        rt::write_unit(lun, "(4i4,2x,3f9.4,6f12.5,2x,6f12.5,2x,f12.5)",
                       {v.hkl.h,     v.hkl.k,     v.hkl.l,     v.n,         v.H[0],
                        v.H[1],      v.H[2],      F[0].real(), F[1].real(), F[2].real(),
                        F[0].imag(), F[1].imag(), F[2].imag(), P[0].real(), P[1].real(),
                        P[2].real(), P[0].imag(), P[1].imag(), P[2].imag(), d});
    }
    rt::close_unit(lun);
}

// One printed line, which may stand for several merged reflections: calc and obs are their sums,
// and r is the last of them, whose indices and d-spacing are printed.
struct Row {
    int r = 0, mult = 0;
    float calc = 0.0f, obs = 0.0f;
    bool excluded = false;
};

// All bounds count as excluded: with limits 10 and 100, a position of exactly 10 is out, and so is
// one on the edge of an excluded region.
bool excluded(float P, int p) {
    const size_t q = ix(p);
    if (P >= t::Thmax[q] || P <= t::Thmin[q])
        return true;
    const int nex = std::clamp(t::Nex[q], 0, t::Max_Excluded_Regions);
    for (int j = 0; j < nex; ++j)
        if (t::Excluded_Low[q][static_cast<size_t>(j)] <= P &&
            P <= t::Excluded_High[q][static_cast<size_t>(j)])
            return true;
    return false;
}

void write_list(int ipat, int nref, int iph) {
    // Cleared first, so that an error left by an earlier opening is not taken for one of this
    // call.
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(10, ipat, iph);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
    const auto &hd = t::Phase_Header[ix(iph)];
    const std::string name = lkrn_text::fit(hd.Name, 30);
    rt::write_unit(List_Unit, "(a,i3,1x,a30)", {"! Phase No: ", iph, name});

    // The phase's reflections with a calculated value.
    std::vector<int> list;
    // The 0.001 floor also keeps the divisor fx + fc of the merge test below above zero.
    for (int r = 1; r <= nref; ++r)
        if (lkrn_packed_hkl::Unpack_Hkl(refl().IREFS(ix(r), ix(ipat))).phase == iph &&
            ff(r, ipat) >= 0.001f)
            list.push_back(r);
    // Groups at one position, each ordered by decreasing F2 with the
    // exchange sort (not stable).
    size_t first = 0;
    // Closeness is measured from the group's first member, not from the previous one: 20.0000,
    // 20.0008 and 20.0015 give a group of two and then a new group.
    while (first < list.size()) {
        size_t last = first;
        const float p0 = position(list[first], ipat);
        while (last + 1 < list.size() && std::fabs(position(list[last + 1], ipat) - p0) <= 0.001f)
            ++last;
        // The merge below compares neighbours only, so equal values must be brought together: 5,
        // 8, 5 becomes 8, 5, 5, and the two fives can merge.
        for (size_t p = first; p < last; ++p)
            for (size_t q = p + 1; q <= last; ++q)
                if (ff(list[p], ipat) < ff(list[q], ipat))
                    std::swap(list[p], list[q]);
        first = last + 1;
    }
    // Rows: equal positions and equal values merge.
    auto &ra = refl();
    const float zero = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero);
    std::vector<Row> rows;
    int count = 0;
    float sc = 0.0f, so = 0.0f, num = 0.0f, den = 0.0f;
    for (size_t i = 0; i < list.size(); ++i) {
        const int c = list[i];
        ++count;
        sc += ff(c, ipat);
        so += ra.BSFA(ix(c), ix(ipat));
        if (i + 1 < list.size()) {
            const int x = list[i + 1];
            const float fc = ff(c, ipat), fx = ff(x, ipat);
            // After the sort the next reflection may lie slightly lower; the negative difference
            // passes too. The second test is the difference in percent of the mean: 100 and 100.05
            // differ by about 0.05 and merge, 100 and 101 by about 1 and do not.
            if (position(x, ipat) - position(c, ipat) < 0.001f &&
                std::fabs(fc - fx) * 200.0f / (fx + fc) < 0.1f)
                continue;
        }
        Row row;
        row.r = c;
        row.calc = sc;
        row.obs = so;
        // Uses the last member's multiplicity for the whole row: two merged reflections of
        // multiplicity 6 give 12.
        row.mult = count * ra.MLT(ix(c), ix(ipat));
        // The limits are tested against the position shifted by the pattern's zero, while grouping
        // uses the unshifted one.
        row.excluded = excluded(position(c, ipat) + zero, ipat);
        // An excluded row is still listed, but stays out of both sums of RF2.
        if (!row.excluded) {
            num += std::fabs(row.calc - row.obs);
            den += row.obs;
        }
        rows.push_back(row);
        count = 0;
        sc = so = 0.0f;
    }
    // Avoids a division by zero; when every row is excluded, num is 0 too and RF2 prints as 0.
    if (den < 1.0E-20f)
        den = 1.0f;
    const float rf2 = 100.0f * num / den;
    // The row count and RF2 stand above the rows in the file, which is why the rows are collected
    // before any is written. Example: obs 100 and 50 against calc 90 and 55 give 100 * 15 / 150 =
    // 10.
    rt::write_unit(List_Unit, "(2i8,f8.2,a,f6.2)",
                   {static_cast<int>(rows.size()), t::Numor[ix(ipat)],
                    t::Sample_Temperature[ix(ipat)],
                    " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2});
    // Vectors and column heads.
    const int nvk = std::clamp(hd.Nvk, 0, t::Max_Kvectors);
    // The same nvk chooses the heading here and the row format below; the two must change
    // together.
    if (nvk == 0) {
        rt::write_unit(List_Unit, "(a)",
                       {"   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing"});
    } else {
        rt::write_unit(
            List_Unit, "(a,i3,/,a)",
            {" Number of propagation vectors:", nvk, "          Kx        Ky        Kz "});
        auto &kv = t::Kvec_Param_Table;
        for (int v = 1; v <= nvk; ++v)
            rt::write_unit(List_Unit, "(i3,2x,3f10.5)",
                           {v, kv.value(iph, v, 1), kv.value(iph, v, 2), kv.value(iph, v, 3)});
        rt::write_unit(List_Unit, "(a)",
                       {"   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz "
                        "    d-spacing"});
    }
    // The rows.
    const std::string mark = "Excluded from RF2", blank(17, ' ');
    for (const Row &row : rows) {
        const Scattering_Vector v = vector_of(row.r, ipat, iph);
        const float d = dspacing(row.r, ipat);
        const std::string &m = row.excluded ? mark : blank;
        if (nvk == 0)
            rt::write_unit(List_Unit, "(3i4,i5,2f14.3,f12.5,3x,a)",
                           {v.hkl.h, v.hkl.k, v.hkl.l, row.mult, row.obs, row.calc, d, m});
        else
            rt::write_unit(List_Unit, "(4i4,i5,2f14.3,2x,3f8.4,f12.5,3x,a)",
                           {v.hkl.h, v.hkl.k, v.hkl.l, v.n, row.mult, row.obs, row.calc, v.H[0],
                            v.H[1], v.H[2], d, m});
    }
    rt::close_unit(List_Unit);
}

} // namespace

// Example: Isy = 1 with Irf = 0 passes; Irf = -4 or any positive Irf does not, nor does Isy = 2
// with Jbt = 10 or -10. Both numbers must be valid, as neither is checked.
bool Mstf_Call_Condition(int iph, int ipat) {
    const auto &h = t::Phase_Header[ix(iph)];
    const int irf = t::Phase_Pattern[ix(iph)][ix(ipat)].Irf;
    return h.Isy != 0 && irf <= 0 && irf != -4 && !(h.Isy == 2 && std::abs(h.Jbt) == 10);
}

void Write_Mstf_File(int ipat, int nref, int iph) {
    auto &ra = refl();
    // Tested before any array access; iph is not checked and must be a valid phase number.
    if (!ra.IREFS.allocated() || ipat < 1 || static_cast<size_t>(ipat) > ra.IREFS.extent(1))
        return;
    // A count beyond the array's extent is cut to it, and a negative one becomes 0, which leaves
    // headings without rows.
    nref = std::clamp(nref, 0, static_cast<int>(ra.IREFS.extent(0)));
    // The vector file's name carries the phase but no pattern number, and it is written for the
    // first pattern alone; the list is written for each pattern asked for.
    if (ipat == 1 && t::Phase_Commands[ix(iph)].Save_Mag_Strf)
        write_mstf(ipat, nref, iph);
    write_list(ipat, nref, iph);
}

} // namespace lkrn_mstf_file
