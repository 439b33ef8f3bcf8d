// The fixed-column profile file. Block records (intensities, codes,
// positions, vector numbers) are one write each: the format is reused line
// after line, and an empty list still ends one empty line.
#include "engine/output/prf_fixed.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/output/prf_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_prf_fixed {

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace rn = lkrn_runtime;
namespace prfd = lkrn_prf_detail;

constexpr int U = prfd::Prf_Unit;
constexpr const char *Intensity_Formats[5] = {"(8(f7.0,1x))", "(8(f7.1,1x))", "(8(f7.2,1x))",
                                              "(8(f7.3,1x))", "(8(f7.4,1x))"};

// R5: reflection counts then vector counts of phases first..last.
void write_counts(int ipat, int first, int last) {
    rn::OutList items;
    for (int k = first; k <= last; ++k)
        items.add(refl::phase_in_pattern(k, ipat).NREF_PH);
    for (int k = first; k <= last; ++k)
        items.add(t::Phase_Header(k).Nvk);
    rn::write_unit(U, "(16I5)", items);
}

// R9: ten positions a line in 8 columns. A time-of-flight position of 10000
// or more does not fit F8.3: such a value loses decimals until it fits, and a
// reader with F8.3 takes the written point.
void write_positions(std::size_t q, int nref) {
    const auto &refs = lkrn_work_arrays::Reflection_Arrays.REFS;
    bool plain = true;
    for (int j = 0; j < nref && plain; ++j) {
        const float v = refs(static_cast<std::size_t>(j), 1, q);
        plain = v < 9999.0f && v > -999.0f;
    }
    if (plain) {
        std::vector<float> positions(static_cast<std::size_t>(std::max(nref, 0)));
        for (std::size_t j = 0; j < positions.size(); ++j)
            positions[j] = refs(j, 1, q);
        rn::write_unit_values(U, "(10F8.3)", std::span<const float>(positions));
        return;
    }
    for (int j0 = 0; j0 < nref; j0 += 10) {
        std::string fmt = "(";
        rn::OutList items;
        for (int j = j0; j < std::min(nref, j0 + 10); ++j) {
            const float v = refs(static_cast<std::size_t>(j), 1, q);
            if (j > j0)
                fmt += ",";
            fmt += prfd::fitted_f(v, 8, 3);
            items.add(v);
        }
        fmt += ")";
        rn::write_unit(U, fmt, items);
    }
}

// The observed and calculated intensities, eight a line. A value that the maximum's decimals would
// write as asterisks (a calculated profile whose background goes below zero, a
// count below it) keeps its seven columns with fewer decimals, at last as a
// whole number: the plotters read the block by columns with F7.0.
void write_intensities(const char *fmt, int decimals, std::span<const float> v) {
    if (std::all_of(v.begin(), v.end(),
                    [&](float x) { return prfd::intensity_fits(x, 7, decimals); })) {
        rn::write_unit_values(U, fmt, v);
        return;
    }
    for (std::size_t i = 0; i < v.size(); i += 8) {
        std::string line;
        for (std::size_t j = i; j < std::min(v.size(), i + 8); ++j)
            line += (j > i ? " " : "") + prfd::intensity_field(v[j], 7, decimals);
        rn::write_unit(U, "(a)", {line});
    }
}

// The first n entries of pattern q's column.
std::span<const int> column(const lkrn_work_arrays::Work_Array<int> &a, std::size_t q, int n) {
    if (n <= 0)
        return {};
    return {&a(0, q), static_cast<std::size_t>(n)};
}

} // namespace

void Write_Prf_File(int ipat, int nvk_total, int nref_total, float zero, float ymax) {
    const std::size_t q = static_cast<std::size_t>(ipat - 1);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const int nref = std::max(nref_total, 0);
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    const int uni = t::Uni[q];

    // Intensities of 1.0E6 and more fit no 7-column field: they are scaled by
    // powers of 0.1, as in the tabbed layout, until they fit; a maximum below 1
    // is scaled up by powers of 10 so that the decimals keep its figures.
    const prfd::Intensity_Scale sc = prfd::intensity_scale(ymax);
    if (!sc.finite)
        lkrn_front_end::Write_Message(" => Pattern#" + rn::int_text(ipat) +
                                      ": the maximum intensity is not a finite number: the "
                                      "profile file is written unscaled");
    const int decimals = prfd::intensity_decimals(sc.finite ? sc.M : 1.0E6f);
    const char *ifmt = Intensity_Formats[decimals];

    rn::write_unit(U, "(A)", {prfd::title_line()});
    rn::write_unit(U, "(A,F9.4)", {"3111   1.0000", zero});
    const float thmax = t::Thmax[q], thmin = t::Thmin[q];
    rn::write_unit(
        U, "(" + prfd::fitted_f(thmax, 8, 3) + "," + prfd::fitted_f(thmin, 8, 3) + ",F8.5,2I8)",
        {thmax, thmin, t::Step[q], 8, uni});
    const prfd::Calibration cal = prfd::calibration(ipat);
    const float c1 = cal.c1, c2 = cal.c2, c3 = cal.c3;
    const float l1 = t::Lambda[q][0], l2 = t::Lambda[q][1];
    // A time-of-flight Dtt1 of 10000 and more would not fit F10.5 either.
    rn::write_unit(U,
                   "(I3,I7," + prfd::fitted_f(l1, 10, 5) + "," + prfd::fitted_f(l2, 10, 5) + "," +
                       prfd::fitted_f(c1, 10, 5) + "," + prfd::fitted_f(c2, 10, 5) + "," +
                       prfd::fitted_f(c3, 10, 5) + ")",
                   {t::Nph, npts, l1, l2, c1, c2, c3});
    if (nph <= 8) {
        write_counts(ipat, 1, nph);
    } else {
        write_counts(ipat, 1, 8);
        write_counts(ipat, 9, nph);
    }

    std::vector<float> scaled(static_cast<std::size_t>(std::max(npts, 0)));
    for (const auto *y : {&pa.Y, &pa.YC}) {
        for (std::size_t i = 0; i < scaled.size(); ++i)
            scaled[i] = sc.s * (*y)(i, q);
        write_intensities(ifmt, decimals, scaled);
    }
    rn::write_unit_values(U, "(8I10)", column(ra.IREFS, q, nref));
    write_positions(q, nref);

    const int nex = std::clamp(t::Nex[q], 0, t::Max_Excluded_Regions);
    rn::write_unit(U, "(I8)", {t::Nex[q]});
    for (int r = 0; r < nex; ++r) {
        // A limit of 100000 or more (time of flight) keeps its 8 columns with
        // fewer decimals.
        const float lo = t::Excluded_Low[q][static_cast<std::size_t>(r)];
        const float hi = t::Excluded_High[q][static_cast<std::size_t>(r)];
        rn::write_unit(U, "(" + prfd::fitted_f(lo, 8, 2) + "," + prfd::fitted_f(hi, 8, 2) + ")",
                       {lo, hi});
    }
    if (nvk_total == 0)
        return;
    for (int k = 1; k <= nph; ++k) {
        const int nvk = std::min(t::Phase_Header(k).Nvk, t::Max_Kvectors);
        for (int n = 1; n <= nvk; ++n)
            rn::write_unit(U, "(3F10.5)",
                           {t::Kvec_Param_Table.value(k, n, 1), t::Kvec_Param_Table.value(k, n, 2),
                            t::Kvec_Param_Table.value(k, n, 3)});
    }
    rn::write_unit_values(U, "(24I3)", column(ra.IHKL, q, nref));
}

} // namespace lkrn_prf_fixed
