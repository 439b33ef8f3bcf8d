/*
 * Recomputes the resonant pattern with the reference's structure factors, adds counting noise, and
 * writes the differences from the real pattern. Nonresonant_Profile pairs the reflections of p and
 * q through match_reflections and sums the profile; the public writer simulates counts on it,
 * scales everything by one factor, then writes the .prf through write_prf and the .cgf through the
 * shared plot helpers. The profile stays in raw counts until the noise is drawn, and scaling
 * follows only then. Both files are refused together when p has no positive net intensity.
 */
#include "engine/output/anomalous_simulated.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/output/anomalous_plots.h"
#include "engine/output/phase_profile.h"
#include "library/foundation/random_deviates.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_anomalous_simulated {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
namespace apd = lkrn_anomalous_plots::detail;
using std::size_t;

// Reflections, phases and patterns are numbered from 1 here. A 0 would wrap round to a huge index,
// so a number that can be 0 has to be tested before it comes here.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
// Limits the phase count to the size of the tables, so loops from 1 to nph() cannot run past them.
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}

// Reflections of the phases that count in the profile files.
int reflection_total(int p) {
    // Phases marked excluded do not count. The sum is cut to the rows of IREFS, and arrays that
    // are not allocated give 0, so callers can index up to the result.
    int n = 0;
    for (int f = 1; f <= nph(); ++f)
        if (!lkrn_codewords::Phase_Excluded[ix(f)])
            n += lkrn_reflection_tables::phase_in_pattern(f, p).NREF_PH;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    return std::clamp(n, 0, static_cast<int>(ra.IREFS.allocated() ? ra.IREFS.extent(0) : 0));
}

// M(k): the same reflection in q by equal packed code; each search starts five
// reflections before the last match and never looks below it.
std::vector<int> match_reflections(int p, int q) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const int np = reflection_total(p), nq = reflection_total(q);
    // 0 means no counterpart; this is unambiguous because matches are numbered from 1.
    std::vector<int> M(static_cast<size_t>(np), 0);
    int L = 1;
    for (int k = 1; k <= np; ++k) {
        const int code = ra.IREFS(ix(k), ix(p));
        for (int j = L; j <= nq; ++j)
            if (ra.IREFS(ix(j), ix(q)) == code) {
                M[ix(k)] = j;
                // After a match at 12 the next search starts at 7, which allows for small changes
                // of order between the two lists without searching q from the start each time. A
                // counterpart further back than that is not found and its entry stays 0. A
                // reflection without a match leaves L where it was.
                L = std::max(1, j - 5);
                break;
            }
    }
    return M;
}

// Drops a leading COMM keyword and the trailing blanks; a blank after the keyword stays. Titles
// shorter than four characters pass through the comparison unharmed.
std::string title_without_comm() {
    std::string_view s = t::Title;
    if (s.substr(0, 4) == "COMM")
        s.remove_prefix(4);
    return std::string(lkrn_text::trim_right(s));
}

// Writes all reflection counts of the phases first and then all their Nvk values, not pairs.
void write_counts(int u, int p, int first, int last) {
    rt::OutList items;
    for (int f = first; f <= last; ++f)
        items.add(lkrn_reflection_tables::phase_in_pattern(f, p).NREF_PH);
    for (int f = first; f <= last; ++f)
        items.add(t::Phase_Header[ix(f)].Nvk);
    rt::write_unit(u, "(16I5)", items);
}

void write_block(int u, const char *fmt, std::span<const float> v) {
    rt::write_unit_values(u, fmt, v);
}

void write_prf(const std::string &file, int p, int n, int np, std::span<const float> dobs,
               std::span<const float> dcal) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const size_t c = ix(p);
    const int u = apd::open_replace(file);
    rt::write_unit(u, "(a)", {"Anomalous-Difference patterns for : " + title_without_comm()});
    rt::write_unit(u, "(a,f9.4)",
                   {"3111   1.0000", t::Pattern_Globals.value(p, Pattern_Slot::Zero)});
    rt::write_unit(u, "(2f8.3,f8.5,2i8)", {t::Thmax[c], t::Thmin[c], t::Step[c], 8, t::Uni[c]});
    rt::write_unit(u, "(i3,i7,5f10.5)",
                   {t::Nph, n, t::Lambda[c][0], t::Lambda[c][1],
                    t::Pattern_Globals.value(p, Pattern_Slot::Zero),
                    t::Pattern_Globals.value(p, Pattern_Slot::SyCos),
                    t::Pattern_Globals.value(p, Pattern_Slot::SySin)});
    // Sixteen numbers fit on a line, which is two for each of eight phases. With ten phases the
    // first call writes 8 + 8 numbers and the second 2 + 2.
    if (nph() <= 8) {
        write_counts(u, p, 1, nph());
    } else {
        write_counts(u, p, 1, 8);
        write_counts(u, p, 9, nph());
    }
    // Eight values go on a line. A field of seven columns with three decimals holds -99.999 to
    // 999.999, which suits intensities scaled to a maximum of 100.
    write_block(u, "(8(f7.3,1x))", dobs);
    write_block(u, "(8(f7.3,1x))", dcal);
    // One pass collects codes, indices and positions so that they keep the same order, although
    // they are written as separate blocks and the indices only after the k vectors.
    rt::OutList codes, ihkl;
    std::vector<float> positions(static_cast<size_t>(np));
    for (int k = 0; k < np; ++k) {
        codes.add(ra.IREFS(static_cast<size_t>(k), c));
        ihkl.add(ra.IHKL(static_cast<size_t>(k), c));
        positions[static_cast<size_t>(k)] = ra.REFS(static_cast<size_t>(k), 1, c);
    }
    rt::write_unit(u, "(8i10)", codes);
    write_block(u, "(10f8.3)", positions);
    // The limit keeps the loop inside the table of excluded regions.
    const int nex = std::clamp(t::Nex[c], 0, t::Max_Excluded_Regions);
    rt::write_unit(u, "(i8)", {t::Nex[c]});
    for (int r = 0; r < nex; ++r)
        rt::write_unit(u, "(2f8.2)",
                       {t::Excluded_Low[c][static_cast<size_t>(r)],
                        t::Excluded_High[c][static_cast<size_t>(r)]});
    // The k vectors and the indices are written only if at least one phase that is not excluded
    // has a k vector; otherwise the file ends with the excluded regions.
    int nvk = 0;
    for (int f = 1; f <= nph(); ++f)
        if (!lkrn_codewords::Phase_Excluded[ix(f)])
            nvk += t::Phase_Header[ix(f)].Nvk;
    if (nvk > 0) {
        for (int f = 1; f <= nph(); ++f)
            for (int v = 1; v <= std::min(t::Phase_Header[ix(f)].Nvk, t::Max_Kvectors); ++v)
                rt::write_unit(u, "(3f10.5)",
                               {t::Kvec_Param_Table.value(f, v, 1),
                                t::Kvec_Param_Table.value(f, v, 2),
                                t::Kvec_Param_Table.value(f, v, 3)});
        rt::write_unit(u, "(24i3)", ihkl);
    }
    apd::close_checked(u, file);
}

} // namespace

// Clears all of out first, so points beyond NPTS(p) stay 0. The result is on the scale of the
// counts and without background, which the caller has to add before it simulates a measurement.
void Nonresonant_Profile(int p, int q, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::vector<int> M = match_reflections(p, q);
    std::vector<float> f2(M.size(), 0.0f);
    std::vector<unsigned char> use(M.size(), 0);
    // f2 follows the numbering of p but holds values of q. The flag separates a reflection missing
    // in q from one whose squared structure factor is 0.
    for (size_t k = 0; k < M.size(); ++k)
        if (M[k] != 0) {
            use[k] = 1;
            f2[k] = ra.FF(ix(M[k]), ix(q));
        }
    // The shorter of the buffer and the pattern limits the points, and a negative count becomes an
    // empty span below.
    const int n =
        std::min(static_cast<int>(out.size()), lkrn_run_dimensions::Run_Dimensions.NPTS[ix(p)]);
    const std::span<float> points = out.subspan(0, static_cast<size_t>(std::max(n, 0)));
    for (int f = 1; f <= nph(); ++f)
        lkrn_phase_profile::add_phase(p, f, lkrn_phase_profile::Rules::Anomalous, f2, use, points);
}

// Both file names are formed at the start, so a refusal can name both. Intensities from here on
// are net of background, and observed, calculated and simulated curves all share the factor s.
void Write_Anomalous_Simulated_Difference_Patterns(int p, int q, int n) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const size_t c = ix(p);
    const std::string prf = apd::anomalous_file(p, q, ".prf");
    const std::string cgf = apd::anomalous_file(p, q, ".cgf");
    // Arrays that are not allocated give n = 0. The largest value then stays 0 and the run leaves
    // at the test below without touching a file.
    n = std::clamp(n, 0, static_cast<int>(pa.YC.allocated() ? pa.YC.extent(0) : 0));
    const size_t N = static_cast<size_t>(n);

    // 1. Observed part, scaled so that its largest value is 100.
    std::vector<float> o(N), cc(N), r(N), y(N);
    float w = 0.0f;
    for (size_t i = 0; i < N; ++i) {
        o[i] =
            pa.Y(i, c) - lkrn_profile_background::Background_At_Point(static_cast<int>(i + 1), p);
        // Starting from the first point lets the maximum be negative when the whole pattern lies
        // below its background, which the test below then refuses.
        w = i == 0 ? o[i] : std::max(w, o[i]);
    }
    if (!(w > 0.0f)) {
        const std::string why = "the resonant pattern has no positive intensity above background";
        apd::not_written(prf, why);
        apd::not_written(cgf, why);
        return;
    }
    // A largest net value of 5000 gives s = 0.02, so a calculated 4500 becomes 90.
    const float s = 100.0f / w;
    for (size_t i = 0; i < N; ++i) {
        o[i] *= s;
        cc[i] = s * pa.YC(i, c);
    }
    // 2-4. The non-resonant profile.
    Nonresonant_Profile(p, q, r);
    // 5. A counting experiment on it; the fixed seed draws the same noise each run.
    const std::array<int, 8> seed{};
    // The seed is set once, before the loop; setting it for each point would restart the sequence
    // every time and tie the noise of neighbouring points together.
    lkrn_front_end::Set_Random_Seed(seed);
    for (size_t i = 0; i < N; ++i) {
        const float b = lkrn_profile_background::Background_At_Point(static_cast<int>(i + 1), p);
        // The draw needs the total count, background included, and a mean that is not negative. It
        // also needs unscaled counts: 400 counts scatter by about 20, or 5 percent, while the same
        // point scaled to 100 beforehand would scatter by 10 percent.
        const int m = lkrn_random_deviates::Random_Poisson(std::max(0.0f, r[i] + b));
        // Taking the background off again leaves a net value, which may be negative: a mean of 7
        // with a background of 5 that draws 4 gives -1.
        y[i] = static_cast<float>(m) - b;
        r[i] *= s;
        y[i] *= s;
    }
    // 6. Differences.
    std::vector<float> dobs(N), dcal(N), dres(N);
    float R = 0.0f, S = 0.0f, U = 0.0f;
    for (size_t i = 0; i < N; ++i) {
        // The observed difference uses the noisy profile, the calculated one below the smooth
        // profile, so noise enters only on the observed side.
        dobs[i] = o[i] - y[i];
        dcal[i] = cc[i] - r[i];
        R = i == 0 ? dobs[i] : std::min(R, dobs[i]);
        S = i == 0 ? dobs[i] - dcal[i] : std::min(S, dobs[i] - dcal[i]);
        U = i == 0 ? dobs[i] : std::max(U, dobs[i]);
    }
    // As in the measured difference plot, the offset is 1.2 times the lowest observed difference:
    // -20 becomes -24.
    R *= 1.2f;
    S += R;
    // The plotted difference is the calculated one shifted by R; dcal itself stays unshifted for
    // the profile file.
    for (size_t i = 0; i < N; ++i)
        dres[i] = cc[i] - r[i] + R;

    // 7. The profile file of the differences.
    write_prf(prf, p, n, reflection_total(p), dobs, dcal);

    // 8. The plot file of the four curves.
    std::vector<float> x(N);
    for (size_t i = 0; i < N; ++i)
        x[i] = pa.TXV(i, c);
    const std::string fp(lkrn_text::trim_right(g::Run_File_Names[static_cast<size_t>(p)]));
    const std::string fq(lkrn_text::trim_right(g::Run_File_Names[static_cast<size_t>(q)]));
    const std::string pair = fp + " minus " + fq;
    // The noisy profile y has no curve of its own; the third curve is the smooth profile r. The
    // spans refer to local vectors that must stay as they are until the file is written.
    const apd::Cgf_Curve curves[4] = {
        {" Observed: " + pair, " Yobs(res) ", "#              SIZE : 1.5",
         "#          RGBCOLOR : RGB(  0,  0,255)", 0, x, o},
        {" Observed: " + pair, " Ycal(res) ", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,255)", 1, x, cc},
        {" Observed: " + pair, " Ycal(non-res) ", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  255,  0,0)", 1, x, r},
        {" Calculated: " + pair, "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, x, dres},
    };
    apd::Cgf_Header h;
    h.main_legend = std::string(lkrn_text::trim_right(t::Title));
    h.x_legend = "# X LEGEND TEXT   : 2Theta (degrees)";
    h.y_legend = "# Y LEGEND TEXT   : Dif-Intensity (a.u.)";
    // The x axis covers the pattern's nominal range, not the first and last point written.
    h.xmin = t::Thmin[c];
    h.xmax = t::Thmax[c];
    h.ymin = S;
    h.ymax = U;
    const int unit = apd::open_replace(cgf);
    apd::write_cgf(unit, h, curves);
    apd::close_checked(unit, cgf);
}

} // namespace lkrn_anomalous_simulated
