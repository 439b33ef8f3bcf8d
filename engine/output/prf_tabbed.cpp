// The tabbed profile file: every number in the field width of its format,
// the columns separated by one TAB.
#include "engine/output/prf_tabbed.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/output/prf_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_prf_tabbed {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
namespace refl = lkrn_reflection_tables;
namespace rn = lkrn_runtime;
namespace prfd = lkrn_prf_detail;

constexpr int U = prfd::Prf_Unit;
constexpr std::string_view Tab = "\t";

// Point formats and combined formats by decimals 0..4. The TABs, the blank
// columns and the brackets of the indices stand in the formats as literals:
// the same bytes as separate text items, at half the items per line.
// clang-format off
constexpr const char *Point_Formats[5] = {
    "(f12.4,4('\t',f8.0))",
    "(f12.4,4('\t',f8.1))",
    "(f12.4,4('\t',f8.2))",
    "(f12.4,4('\t',f8.3))",
    "(f12.4,4('\t',f8.4))",
};
constexpr const char *Combined_Formats[5] = {
    "(f12.4,4('\t',f8.0),'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)",
    "(f12.4,4('\t',f8.1),'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)",
    "(f12.4,4('\t',f8.2),'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)",
    "(f12.4,4('\t',f8.3),'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)",
    "(f12.4,4('\t',f8.4),'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)",
};
// clang-format on
constexpr const char *Reflection_Format =
    "(F12.4,'\t        \t        \t        \t        \t',I8,'\t(',3I3,')\t',2I3)";

// The values of one pattern that every line reads.
struct Pattern_View {
    int ipat = 0;
    std::size_t q = 0;
    float s = 1.0f, M = 0.0f, b0 = 0.0f;
    int m16 = 0;
    int uni = 0, npr = 0, nex = 0;
    bool cos2t = false;
    float glb1 = 0.0f, glb2 = 0.0f, glb3 = 0.0f, zero_shift = 0.0f, dtt2 = 0.0f;
};

struct Point_Values {
    float x, yo, yc, diff, back;
};

Point_Values point_values(const Pattern_View &v, int i) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t n = static_cast<std::size_t>(i - 1);
    const float x = pa.TXV(n, v.q), y = pa.Y(n, v.q), yc = pa.YC(n, v.q);
    float diff = v.s * (y - yc);
    for (int r = 0; r < v.nex; ++r)
        if (t::Excluded_Low[v.q][static_cast<std::size_t>(r)] <= x &&
            x <= t::Excluded_High[v.q][static_cast<std::size_t>(r)]) {
            diff = 0.0f;
            break;
        }
    const float back = lkrn_profile_background::Background_At_Point(i, v.ipat);
    return {x, v.s * y, v.s * yc, diff - 0.25f * v.M, v.s * back - 0.25f * v.b0};
}

struct Reflection_Values {
    float P;
    int tick;
    lkrn_packed_hkl::Unpacked_Hkl hkl;
    int ihkl;
};

Reflection_Values reflection_values(const Pattern_View &v, int j) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t n = static_cast<std::size_t>(j - 1);
    const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(n, v.q));
    const float x = ra.REFS(n, 1, v.q);
    float z = 0.0f, sigma = 0.0f;
    if (v.uni == 1) {
        if (v.npr != 10) {
            const float dsp = ra.REFS(n, 3, v.q);
            z = v.glb1 + v.zero_shift;
            sigma = v.dtt2 * dsp * dsp;
        }
    } else if (v.uni == 2) {
        const float dsp = ra.REFS(n, 3, v.q);
        z = v.glb1;
        sigma = v.dtt2 / (dsp * dsp);
    } else {
        float zp = 0.0f, cp = 0.0f, sp = 0.0f;
        if (u.phase >= 1 && u.phase <= t::Max_Phases) {
            zp = t::Phase_Param_Table.value(u.phase, Phase_Slot::Zero_ph, v.ipat);
            cp = t::Phase_Param_Table.value(u.phase, Phase_Slot::SyCos_ph, v.ipat);
            sp = t::Phase_Param_Table.value(u.phase, Phase_Slot::SySin_ph, v.ipat);
        }
        z = v.glb1 + zp;
        const float a = v.glb2 + cp, b = v.glb3 + sp;
        const float phi = x / 57.2958f;
        sigma = v.cos2t ? a * std::cos(phi) + b * std::sin(phi)
                        : a * std::cos(phi * 0.5f) + b * std::sin(phi);
    }
    return {x + z + sigma, v.m16 * (1 - u.phase), u, ra.IHKL(n, v.q)};
}

void add_point(rn::OutList &items, const Point_Values &p) {
    items.add(p.x).add(p.yo).add(p.yc).add(p.diff).add(p.back);
}

void add_reflection(rn::OutList &items, const Reflection_Values &r) {
    items.add(r.P).add(r.tick).add(r.hkl.h).add(r.hkl.k).add(r.hkl.l).add(r.ihkl).add(
        r.hkl.component);
}

// An intensity that its line's decimals would write as asterisks (the
// difference of a calculated profile far above the observed one, offset by
// -M/4, reaches -1.25 M) keeps its eight columns with fewer decimals, at last
// as a whole number without a point: the plotters read these columns by their
// widths, and F8.0 reads each form as its value.
bool fits(const Point_Values &p, int d) {
    for (const float v : {p.yo, p.yc, p.diff, p.back})
        if (!prfd::intensity_fits(v, 8, d))
            return false;
    return true;
}

// The point line as text, each intensity in the field that holds it.
std::string point_text(const Point_Values &p, int d) {
    std::string s = rn::write_fmt("(f12.4)", {p.x});
    for (const float v : {p.yo, p.yc, p.diff, p.back})
        s += std::string(Tab) + prfd::intensity_field(v, 8, d);
    return s;
}

// The items of up to Block_Lines lines of one format, written as one record
// list; a block is written when full and by flush.
class Line_Blocks {
public:
    static constexpr int Block_Lines = 1024;
    explicit Line_Blocks(std::string fmt) : fmt_(std::move(fmt)) {}
    // The list to which the next line's items are added.
    rn::OutList &next() {
        if (lines_ == Block_Lines)
            flush();
        ++lines_;
        return items_;
    }
    // One line of a format of its own, after the lines held.
    void alone(std::string_view fmt, const rn::OutList &items) {
        flush();
        rn::write_unit(U, fmt, items);
    }
    void flush() {
        if (lines_ > 0)
            rn::write_unit(U, fmt_, items_);
        items_.clear();
        lines_ = 0;
    }

private:
    std::string fmt_;
    rn::OutList items_;
    int lines_ = 0;
};

// Reflection and vector counts of phases first..last, then Nex when asked.
void write_counts(int ipat, int first, int last, const char *fmt, int nex, bool with_nex) {
    rn::OutList items;
    for (int k = first; k <= last; ++k)
        items.add(refl::phase_in_pattern(k, ipat).NREF_PH);
    for (int k = first; k <= last; ++k)
        items.add(t::Phase_Header(k).Nvk);
    if (with_nex)
        items.add(nex);
    rn::write_unit(U, fmt, items);
}

void write_header(const Pattern_View &v, int code, int nvk_total) {
    const std::size_t q = v.q;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    rn::write_unit(U, "(A)", {prfd::title_line()});
    const prfd::Calibration c = prfd::calibration(v.ipat);
    rn::write_unit(U, "(I3,I7,5F12.5,I5)",
                   {t::Nph, npts, t::Lambda[q][0], t::Lambda[q][1], c.c1, c.c2, c.c3, v.uni});
    const bool narrow = code == -3;
    if (nph <= 8) {
        write_counts(v.ipat, 1, nph, narrow ? "(17I5)" : "(17I6)", t::Nex[q], true);
    } else {
        write_counts(v.ipat, 1, 8, narrow ? "(16I5)" : "(16I6)", 0, false);
        write_counts(v.ipat, 9, nph, narrow ? "(17I5)" : "(17I6)", t::Nex[q], true);
    }
    if (nvk_total != 0)
        for (int k = 1; k <= nph; ++k) {
            const int nvk = std::min(t::Phase_Header(k).Nvk, t::Max_Kvectors);
            for (int n = 1; n <= nvk; ++n)
                rn::write_unit(U, "(3F10.5)",
                               {t::Kvec_Param_Table.value(k, n, 1),
                                t::Kvec_Param_Table.value(k, n, 2),
                                t::Kvec_Param_Table.value(k, n, 3)});
        }
    for (int r = 0; r < v.nex; ++r)
        rn::write_unit(U, "(2F14.5)",
                       {t::Excluded_Low[q][static_cast<std::size_t>(r)],
                        t::Excluded_High[q][static_cast<std::size_t>(r)]});
    if (v.uni < 0 || v.uni > 2)
        return;
    const char *x_title = v.uni == 0 ? " 2Theta" : v.uni == 1 ? " T.O.F." : " Energy";
    if (narrow)
        rn::write_unit(U, "(17A)",
                       {x_title, Tab, "Yobs", Tab, "Ycal", Tab, "Yobs-Ycal", Tab, "Backg", Tab,
                        "Bragg", Tab, "Posr", Tab, "(hkl)", Tab, "K"});
    else
        rn::write_unit(U, "(15A)",
                       {x_title, Tab, "Yobs", Tab, "Ycal", Tab, "Yobs-Ycal", Tab, "Backg", Tab,
                        "Posr", Tab, "(hkl)", Tab, "K"});
}

} // namespace

void Write_Pattern_Columns(int ipat, int nref_total, int nvk_total, float ymin, float ymax) {
    const std::size_t q = static_cast<std::size_t>(ipat - 1);
    int code = t::Prf[q];
    if (code != 3 && code != -3)
        return;
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];

    Pattern_View v;
    v.ipat = ipat;
    v.q = q;
    // The scaled maximum M = s * ymax is what the written intensities reach;
    // the decimals, the difference offset and the tick step follow it.
    const prfd::Intensity_Scale sc = prfd::intensity_scale(ymax);
    if (!sc.finite)
        lkrn_front_end::Write_Message(" => Pattern#" + rn::int_text(ipat) +
                                      ": the maximum intensity is not a finite number: the "
                                      "profile file is written unscaled");
    v.s = sc.s;
    v.M = sc.M;
    // The plotters tell a reflection's phase by its tick level: below a maximum of 16 a
    // step of M/16 would put every phase at 0, so the step is at least 1.
    v.m16 = std::max(static_cast<int>(v.M * 0.0625f), 1);
    v.b0 = v.s * ymin;
    const int decimals = sc.finite ? prfd::intensity_decimals(v.M) : 0;
    v.uni = t::Uni[q];
    v.npr = t::Npr[q];
    v.nex = std::clamp(t::Nex[q], 0, t::Max_Excluded_Regions);
    v.cos2t = t::Job_Ilo_Flag[q];
    v.glb1 = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero);
    v.glb2 = t::Pattern_Globals.value(ipat, Pattern_Slot::SyCos);
    v.glb3 = t::Pattern_Globals.value(ipat, Pattern_Slot::SySin);
    v.zero_shift = lkrn_resolution_tables::Irf_Parameters[q].Zero_i;
    v.dtt2 = prfd::calibration(ipat).c3;

    // Side by side needs a point for every reflection of the 16 phase slots;
    // otherwise the pattern is written, now and for the rest of the run, as code 3.
    if (code == -3) {
        int r16 = 0;
        for (int k = 1; k <= t::Max_Phases; ++k)
            r16 += refl::phase_in_pattern(k, ipat).NREF_PH;
        if (r16 > npts) {
            t::Prf[q] = 3;
            code = 3;
        }
    }
    write_header(v, code, nvk_total);

    // Lines go out in blocks of one write each: the format in a group of its
    // own starts again on every line of the block.
    Line_Blocks points("(" + std::string(Point_Formats[decimals]) + ")");
    auto write_point = [&](int i) {
        const Point_Values p = point_values(v, i);
        if (fits(p, decimals))
            add_point(points.next(), p);
        else
            points.alone("(a)", {point_text(p, decimals)});
    };
    if (code == 3) {
        for (int i = 1; i <= npts; ++i)
            write_point(i);
        points.flush();
        Line_Blocks reflections("(" + std::string(Reflection_Format) + ")");
        for (int j = 1; j <= nref_total; ++j)
            add_reflection(reflections.next(), reflection_values(v, j));
        reflections.flush();
        return;
    }
    Line_Blocks combined("(" + std::string(Combined_Formats[decimals]) + ")");
    const int m = std::max(std::min(npts, nref_total), 0);
    for (int i = 1; i <= m; ++i) {
        const Point_Values p = point_values(v, i);
        if (fits(p, decimals)) {
            rn::OutList &items = combined.next();
            add_point(items, p);
            add_reflection(items, reflection_values(v, i));
            continue;
        }
        // The list holds a view of the text: the text outlives the write.
        const std::string text = point_text(p, decimals);
        rn::OutList items;
        items.add(text);
        add_reflection(items, reflection_values(v, i));
        combined.alone("(a,'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)", items);
    }
    combined.flush();
    for (int i = m + 1; i <= npts; ++i)
        write_point(i);
    points.flush();
}

} // namespace lkrn_prf_tabbed
