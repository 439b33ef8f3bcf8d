#include "plotter/files/prf_reader.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/files/prf_reader_detail.h"
#include "plotter/state/plot_config.h"

namespace lkrn_plotter {

namespace rn = lkrn_runtime;
using lkrn_text::len_trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace prf_detail {

// The whole record stays in record, while line holds its first 256 characters. Layout detection
// and the fixed formats of the header work on line.
bool Reader::next_line() {
    // A failed read leaves the last line as it was.
    if (rn::read_record(unit, record) != 0)
        return false;
    line.assign(record, 0, std::min<std::size_t>(record.size(), 256));
    return true;
}

// Cuts the text to the caller's length, and returns false so that a reader can set the message and
// leave in one statement.
bool Reader::fail(std::string_view text) {
    message = std::string(text.substr(0, std::min(text.size(), length)));
    return false;
}

// The file is counted once, on the first call, and the total is kept in records; later calls only
// subtract the current position of the unit. The result is held at 0 or above, so a count compared
// with it fails cleanly when nothing is left.
long Reader::lines_left() {
    if (records < 0)
        records = count_records(name);
    return std::max(0L, records - rn::unit_record(unit).value_or(0));
}

// The count is 64 bits wide because it may be a sum over phases that no int could hold.
bool Reader::fail_count(std::string_view text, long long count, std::string_view what, long left) {
    return fail(std::string(text) + ": " + rn::int_text(count) + " " + std::string(what) +
                " announced, " + rn::int_text(left) + " lines follow");
}

// Opens the file a second time on a unit of its own, so the position of the unit being read does
// not move. A file that cannot be opened gives 0, which makes any positive announced count fail.
long count_records(const std::string &file) {
    const int unit = rn::free_unit();
    if (unit < 0 || rn::open_unit(unit, file, {rn::Status::Old, rn::Action::Read}) != 0)
        return 0;
    long n = 0;
    std::string record;
    while (rn::read_record(unit, record) == 0)
        ++n;
    rn::close_unit(unit);
    return n;
}

// Does the work of Reader::lines_left without its stored total, so each call reads the whole file
// again.
long records_after(int unit, const std::string &file) {
    return std::max(0L, count_records(file) - rn::unit_record(unit).value_or(0));
}

// Sizes either sigma or background, not both, and raises the allocation flags to match. All lists
// get the same length, so one index serves a point in each of them.
void allocate_points(Diffraction_Pattern &p, int npts, bool with_sigma) {
    const std::size_t n = static_cast<std::size_t>(std::max(npts, 0));
    p.npts = npts;
    p.x.assign(n, 0.0f);
    p.y.assign(n, 0.0f);
    p.calculated.assign(n, 0.0f);
    p.x_allocated = p.y_allocated = p.calculated_allocated = true;
    if (with_sigma) {
        p.sigma.assign(n, 0.0f);
        p.sigma_allocated = true;
    } else {
        p.background.assign(n, 0.0f);
        p.background_allocated = true;
    }
}

void allocate_reflections(Profile_Info &info, int nref) {
    const std::size_t n = static_cast<std::size_t>(std::max(nref, 0));
    info.hkl_code.assign(n, 0);
    info.kvec_index.assign(n, 0);
    info.phase.assign(n, 1);
    info.position.assign(n, 0.0f);
    info.label.assign(n, std::string());
}

// The table is a block of maxk vectors for each phase, where maxk is the largest count of any
// phase. The maximum runs over all 16 entries of nvk_ph, and kvector_index takes it over the
// nphases entries of nkvec: the two agree only while the entries beyond nphases stay 0, as Reader
// initialises them.
void allocate_kvectors(Reader &r, int nphases) {
    const std::size_t np = static_cast<std::size_t>(nphases);
    r.info.nkvec.assign(r.nvk_ph.begin(), r.nvk_ph.begin() + static_cast<std::ptrdiff_t>(np));
    const int maxk = *std::max_element(r.nvk_ph.begin(), r.nvk_ph.end());
    r.info.kvec.assign(3 * static_cast<std::size_t>(maxk) * np, 0.0f);
}

namespace {
// Components run fastest, then vectors, then phases. With maxk 2, component 1 of vector 2 of phase
// 3 lies at 1 + 3 * (1 + 2 * 2) = 16. No range is checked here, so callers keep k and ph within
// the counts.
std::size_t kvector_index(const Profile_Info &info, int c, int k, int ph) {
    const int maxk =
        info.nkvec.empty() ? 0 : *std::max_element(info.nkvec.begin(), info.nkvec.end());
    return static_cast<std::size_t>(c + 3 * ((k - 1) + maxk * (ph - 1)));
}
} // namespace

float &kvector(Profile_Info &info, int c, int k, int ph) {
    return info.kvec[kvector_index(info, c, k, ph)];
}

float kvector(const Profile_Info &info, int c, int k, int ph) {
    return info.kvec[kvector_index(info, c, k, ph)];
}

// Chooses among three forms. With vectors in the file, iv is a vector number and the label shows
// its components; without them, iv 1 or 2 names the kind of contribution; anything else, iv 0
// included, gets indices, phase and wavelength only. The vector table must be filled before this
// is called.
std::string reflection_label(const Profile_Info &info, int h, int k, int l, int phase, int iv,
                             int wavelength, bool file_has_kvectors, bool wide) {
    // Indexed 0 to 2; only 1 and 2 name a contribution.
    static constexpr const char *Kinds[3] = {"  Nuc.", "   Mag.", "Nuc.+Mag."};
    // A vector number or kind that the file's tables do not hold gets the plain label.
    if (iv != 0 && file_has_kvectors && phase >= 1 && phase <= info.nphases &&
        phase <= static_cast<int>(info.nkvec.size()) && iv >= 1 &&
        iv <= info.nkvec[static_cast<std::size_t>(phase - 1)]) {
        return rn::write_fmt("(a,3i3,a,i2,a,3f7.4,a,i2)",
                             {" (", h, k, l, ") ph:", phase, ", nvk[", kvector(info, 0, iv, phase),
                              kvector(info, 1, iv, phase), kvector(info, 2, iv, phase),
                              wide ? "]    Lambda: " : "]  Lambda: ", wavelength});
    }
    if (iv != 0 && !file_has_kvectors && (iv == 1 || iv == 2))
        return rn::write_fmt("(a,3i3,a,i2,a)", {" (", h, k, l, ") ph:", phase,
                                                " -> " + std::string(trim_right(Kinds[iv]))});
    return rn::write_fmt("(a,3i3,2(a,i2))",
                         {" (", h, k, l, ") ph:", phase, "  Lambda: ", wavelength});
}

// Both limits of a region count as excluded. The points and the regions must be on the same scale,
// so call this after both have been shifted. Starting from 0 means that a pattern with only
// negative values, or with every point excluded, gives 0.
float y_max_outside_regions(const Diffraction_Pattern &p, const Profile_Info &info) {
    float yo = 0.0f, yc = 0.0f;
    for (int i = 0; i < p.npts; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        bool excluded = false;
        for (int e = 0; e < info.nexcl && !excluded; ++e)
            excluded = info.excl_low[static_cast<std::size_t>(e)] <= p.x[n] &&
                       p.x[n] <= info.excl_high[static_cast<std::size_t>(e)];
        if (excluded)
            continue;
        yo = std::max(yo, p.y[n]);
        yc = std::max(yc, p.calculated[n]);
    }
    return std::max(yo, yc);
}

} // namespace prf_detail

namespace {

using prf_detail::Reader;

// Closes the reader's unit however the read ends.
struct Unit_Closer {
    // A copy of the unit number, so the closer must be made after the open has succeeded.
    int unit;
    ~Unit_Closer() {
        if (unit > 0)
            rn::close_unit(unit);
    }
};

// The columns of output codes +3 and -3.
bool read_columns(Reader &r) {
    Diffraction_Pattern &p = r.p;
    Profile_Info &info = r.info;
    // Count_Columns gives one less than the number of items, so 7 means eight items on the line
    // and 8 means nine.
    const int cols = Count_Columns(r.line);
    if (cols != 7 && cols != 8)
        return r.fail("Error in number of columns");
    int nph = 0, npts = 0, flag = 0;
    float l1 = 0, l2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
    bool tof = false, energy = false;
    if (cols == 8) {
        if (rn::read_fmt(r.line, "(i3,i7,5f12.5,i5)",
                         {nph, npts, l1, l2, glb1, glb8, glb9, flag}) != 0 ||
            nph < 0)
            return r.fail("Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...");
        tof = flag == 1;
        energy = flag == 2;
    } else {
        if (rn::read_fmt(r.line, "(i3,i7,5f12.5)", {nph, npts, l1, l2, glb1, glb8, glb9}) != 0 ||
            nph < 0)
            return r.fail("Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...");
        // Without a usable flag, a glb8 above 10 is what marks time of flight; the unit code
        // tested next can override it with energy.
        tof = glb8 > 10.0f;
        // The engine's eighth item is its x-unit code: an energy-dispersive pattern holds its
        // 1/d-to-energy constants in glb8 and glb9, which are no 2-theta shift terms.
        int unit = -1;
        // Reads the same line again with one more field. A failure here is no error: it leaves the
        // decision made from glb8.
        if (rn::read_fmt(r.line, "(i3,i7,5f12.5,i5)",
                         {nph, npts, l1, l2, glb1, glb8, glb9, unit}) == 0 &&
            unit == 2) {
            energy = true;
            tof = false;
        }
    }
    // nref_ph and nvk_ph hold Max_Prf_Phases entries, so this test must come before the counts are
    // stored.
    if (nph > Max_Prf_Phases)
        return r.fail("ERROR: more than 16 phases in the profile file");
    info.nphases = nph;
    if (tof || energy) {
        p.scattering_variable = tof ? "TOF" : "Energy";
        // The meaning of conversion depends on scattering_variable: the two constants glb8 and
        // glb9 for TOF and Energy, the two wavelengths for 2theta.
        p.conversion[0] = glb8;
        p.conversion[1] = glb9;
    } else {
        p.scattering_variable = "2theta";
        p.conversion[0] = l1;
        p.conversion[1] = l2;
    }
    if (npts < 1)
        return r.fail("ERROR Format Special: npts <= 0");

    // Reflection counts, vector counts and (last) the number of excluded regions.
    int nexcl = 0;
    {
        std::vector<int> counts;
        // One list read takes the reflection counts of phases first to last, then their vector
        // counts, then nexcl if asked. For phases 1 to 2 with nexcl that is 2 * 2 + 1 = 5
        // integers, and counts[2] is the vector count of phase 1.
        auto read_counts = [&](int first, int last, bool with_nexcl) {
            const int n = last - first + 1;
            counts.assign(static_cast<std::size_t>(2 * n + (with_nexcl ? 1 : 0)), 0);
            if (rn::read_list_unit(r.unit, {rn::In(counts)}) != 0)
                return false;
            for (int j = 0; j < n; ++j) {
                r.nref_ph[static_cast<std::size_t>(first - 1 + j)] =
                    counts[static_cast<std::size_t>(j)];
                r.nvk_ph[static_cast<std::size_t>(first - 1 + j)] =
                    counts[static_cast<std::size_t>(n + j)];
            }
            if (with_nexcl)
                nexcl = counts.back();
            return true;
        };
        // Above eight phases the counts come in two list reads, and nexcl ends the second. With 10
        // phases the first takes 16 integers and the second 2 * 2 + 1 = 5.
        const bool ok = nph > 8 ? read_counts(1, 8, false) && read_counts(9, nph, true)
                                : read_counts(1, nph, true);
        if (!ok)
            return r.fail("Error reading: ic, nvk");
        for (int j = 0; j < nph; ++j)
            if (r.nref_ph[static_cast<std::size_t>(j)] < 0 ||
                r.nvk_ph[static_cast<std::size_t>(j)] < 0)
                return r.fail("Error reading: ic, nvk");
        if (nexcl < 0)
            return r.fail("Error reading: ic, nvk");
        // The excluded limits go into excl_low and excl_high by index, so the count is bounded
        // before the loop that fills them.
        if (nexcl > Max_Excluded_Regions)
            return r.fail("ERROR: more than 100 excluded regions in the profile file");
    }
    // Summed in 64 bits, since sixteen counts that each fit an int can together exceed one. The
    // sums are narrowed only after they have been held against the lines left.
    long long nref_total = 0, nvk_sum = 0;
    for (int j = 0; j < nph; ++j) {
        nref_total += r.nref_ph[static_cast<std::size_t>(j)];
        nvk_sum += r.nvk_ph[static_cast<std::size_t>(j)];
    }
    // Each vector has a line of its own.
    if (const long left = r.lines_left(); nvk_sum > left)
        return r.fail_count("Error reading propagation vectors", nvk_sum, "vectors", left);
    const int nvk_total = static_cast<int>(nvk_sum);
    prf_detail::allocate_kvectors(r, nph);

    // Vectors are stored phase by phase in file order. The table must already have been sized,
    // because kvector hands out references into it.
    if (nvk_total != 0)
        for (int ph = 1; ph <= nph; ++ph)
            for (int k = 1; k <= r.nvk_ph[static_cast<std::size_t>(ph - 1)]; ++k)
                if (rn::read_fmt_unit(r.unit, "(3f10.5)",
                                      {prf_detail::kvector(info, 0, k, ph),
                                       prf_detail::kvector(info, 1, k, ph),
                                       prf_detail::kvector(info, 2, k, ph)}) != 0)
                    return r.fail("Error reading propagation vectors");

    // Turns a position as written into a corrected one by subtracting the shift. For time of
    // flight and energy that is the zero alone; for 2theta it depends on the angle. With v = 60,
    // glb1 = 0.1, glb8 = 0.02 and glb9 = 0 the shift is 0.1 + 0.02 * cos 30 = 0.1173, giving
    // 59.8827. Apply it once to each value, as the result is no longer the scale of the file.
    auto shift = [&](float v) {
        return tof || energy ? v - glb1 : v - Prf_Position_Shift(v, glb1, glb8, glb9);
    };
    info.nexcl = nexcl;
    for (int e = 0; e < nexcl; ++e) {
        float &lo = info.excl_low[static_cast<std::size_t>(e)];
        float &hi = info.excl_high[static_cast<std::size_t>(e)];
        if (rn::read_fmt_unit(r.unit, "(2f14.5)", {lo, hi}) != 0)
            return r.fail("Error reading excluded regions");
        // Shifted like the points, so that y_max_outside_regions can compare the two.
        lo = shift(lo);
        hi = shift(hi);
    }

    if (!r.next_line())
        return r.fail("Error reading headings of columns");
    // The layout is told from the length of the heading line without its trailing blanks: 46
    // characters mean +3 and 52 mean -3. Any other length is refused before a point is read.
    const std::size_t heading =
        len_trim(std::string_view(r.line).substr(0, std::min<std::size_t>(r.line.size(), 200)));
    if (heading != 46 && heading != 52)
        return r.fail("Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " +
                      std::string(trim_right(std::string_view(r.line).substr(0, heading))));
    const bool plus3 = heading == 46;

    // Each list is sized once the rows it needs are known to be there: a row a point, and
    // under +3 a row a reflection after them (-3 drops the reflections beyond the last point).
    if (const long left = r.lines_left(); npts > left)
        return r.fail_count(plus3 ? "Error reading profile for Prf=+3"
                                  : "Error reading profile for Prf=-3",
                            npts, "points", left);
    prf_detail::allocate_points(p, npts, false);
    // The tick heights, wavelength numbers and indices are needed only until the codes and labels
    // are made, so they stay local and share their index with the lists in info.
    std::vector<int> tick, wave;
    std::vector<std::array<int, 3>> hkl;
    int nref = 0;
    // Callers bound n before the call, so the narrowing to int keeps its value. With no
    // reflections the lists in info are left as they are, and the local ones become empty.
    auto allocate_reflections = [&](long long n) {
        nref = static_cast<int>(n);
        info.nref = nref;
        if (nref >= 1)
            prf_detail::allocate_reflections(info, nref);
        tick.assign(static_cast<std::size_t>(nref), 0);
        wave.assign(static_cast<std::size_t>(nref), 0);
        hkl.assign(static_cast<std::size_t>(nref), {});
    };
    std::string s1, s2, s3, s4;
    float diff = 0;
    // Shifts x in place, straight after its row has been read.
    auto point = [&](int i) {
        const std::size_t n = static_cast<std::size_t>(i);
        p.x[n] = shift(p.x[n]);
    };
    if (plus3) {
        for (int i = 0; i < npts; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            if (rn::read_fmt_unit(
                    r.unit, "(f12.4,4(a1,f8.0))",
                    {p.x[n], s1, p.y[n], s1, p.calculated[n], s1, diff, s1, p.background[n]}) != 0)
                return r.fail("Error reading profile for Prf=+3");
            point(i);
        }
        // Checked only now because the point rows have been consumed: the lines left are those
        // that can hold reflections.
        if (const long left = r.lines_left(); nref_total > left)
            return r.fail_count("Error reading reflections for Prf=+3", nref_total, "reflections",
                                left);
        allocate_reflections(nref_total);
        for (int j = 0; j < nref; ++j) {
            const std::size_t n = static_cast<std::size_t>(j);
            auto &h = hkl[n];
            if (rn::read_fmt_unit(r.unit, "(f12.4,37x,i8,a1,a1,3i3,a1,a1,2i3)",
                                  {info.position[n], tick[n], s1, s2, h[0], h[1], h[2], s3, s4,
                                   info.kvec_index[n], wave[n]}) != 0)
                return r.fail("Error reading reflections for Prf=+3");
            info.position[n] = shift(info.position[n]);
        }
    } else {
        // Under -3 a point and a reflection share a row, so there can be no more reflections than
        // points. With 500 reflections and 300 points, 300 are kept.
        allocate_reflections(std::min<long long>(nref_total, npts));
        const int m = nref;
        for (int i = 0; i < m; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            auto &h = hkl[n];
            if (rn::read_fmt_unit(r.unit, "(f12.4,4(a1,f8.0),a1,f12.4,a1,i8,a1,a1,3i3,a1,a1,2i3)",
                                  {p.x[n],
                                   s1,
                                   p.y[n],
                                   s1,
                                   p.calculated[n],
                                   s1,
                                   diff,
                                   s1,
                                   p.background[n],
                                   s1,
                                   info.position[n],
                                   s1,
                                   tick[n],
                                   s1,
                                   s2,
                                   h[0],
                                   h[1],
                                   h[2],
                                   s3,
                                   s4,
                                   info.kvec_index[n],
                                   wave[n]}) != 0)
                return r.fail("Error reading profile for Prf=-3");
            point(i);
            info.position[n] = shift(info.position[n]);
        }
        // The rows beyond the last reflection carry only point data of interest. The position
        // field that follows is read into dropped and ignored.
        float dropped = 0;
        for (int i = m; i < npts; ++i) {
            const std::size_t n = static_cast<std::size_t>(i);
            if (rn::read_fmt_unit(r.unit, "(f12.4,4(a1,f8.0),a1,f12.4)",
                                  {p.x[n], s1, p.y[n], s1, p.calculated[n], s1, diff, s1,
                                   p.background[n], s1, dropped}) != 0)
                return r.fail("Error reading profile for Prf=-3");
            point(i);
        }
    }

    // The phase of a reflection is the row its tick is drawn in.
    float ymax = -std::numeric_limits<float>::max();
    for (int i = 0; i < npts; ++i)
        ymax = std::max(
            {ymax, p.y[static_cast<std::size_t>(i)], p.calculated[static_cast<std::size_t>(i)]});
    // The program steps the rows by a sixteenth of its maximum before the rounding to the
    // decimals written: where that rounding carried the maximum up to a multiple of 16, the
    // rows lie one less apart than the maximum read gives. Below a maximum of 16 the rows
    // step by 1 (files of older runs have every tick at 0 there, all read as phase 1).
    const int t = std::max(static_cast<int>(ymax * 0.0625f), 1);
    // Tries one row spacing for all reflections: phase ph has its tick at -(ph - 1) * step. With a
    // maximum of 1600 the step is 100, and a tick of -200 gives phase 3. One tick that fits no row
    // rejects the step, and the next try overwrites the phases already set.
    auto phases_of = [&](int step) {
        for (int j = 0; j < nref; ++j) {
            const std::size_t n = static_cast<std::size_t>(j);
            info.phase[n] = 0;
            for (int ph = 1; ph <= nph && info.phase[n] == 0; ++ph)
                if (-(ph - 1) * step == tick[n])
                    info.phase[n] = ph;
            if (info.phase[n] == 0)
                return false;
        }
        return true;
    };
    // If the rows were spaced 99 apart, a tick of -198 misses at step 100 and is found as phase 3
    // at step 99.
    if (!phases_of(t) && !(t > 0 && phases_of(t - 1)))
        return r.fail(plus3 ? "Error reading reflections for Prf=+3"
                            : "Error reading reflections for Prf=-3");
    for (int j = 0; j < nref; ++j) {
        const std::size_t n = static_cast<std::size_t>(j);
        const int phase = info.phase[n];
        const auto &h = hkl[n];
        // The code is packed with wavelength index 1 whatever the file says; the wavelength number
        // read appears in the label alone.
        info.hkl_code[n] = Reflection_Code(phase, h[0], h[1], h[2], 1);
        info.label[n] = prf_detail::reflection_label(
            info, h[0], h[1], h[2], phase, info.kvec_index[n], wave[n], nvk_total > 0, false);
    }

    // The x range comes from the first and last points without a search, so it relies on the rows
    // being in ascending order. npts is at least 1 here, which front and back need.
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.y_max = prf_detail::y_max_outside_regions(p, info);
    // Unlike the maximum, the minimum also takes in points inside excluded regions.
    float lo = std::numeric_limits<float>::max();
    for (int i = 0; i < npts; ++i)
        lo = std::min(
            {lo, p.y[static_cast<std::size_t>(i)], p.calculated[static_cast<std::size_t>(i)]});
    p.y_min = lo;
    return true;
}

} // namespace

// Returns the amount to subtract, not the corrected position. x is 2theta in degrees, hence the
// half angle in the cosine term.
float Prf_Position_Shift(float x, float zero, float cos_coefficient, float sin_coefficient,
                         bool zero_only) {
    if (zero_only)
        return zero;
    // The engine's peak-position terms: SyCos with cos theta, SySin with sin 2theta.
    return zero + cos_coefficient * lkrn_math_general::cosd_sp(0.5f * x) +
           sin_coefficient * lkrn_math_general::sind_sp(x);
}

// Counts the places where an item begins after a blank. A run of blanks counts once and the first
// item is not counted, so "1  2 3" gives 2; empty text gives 0. Only the space character separates
// items.
int Count_Columns(std::string_view text) {
    const std::string_view s = trim_right(trim_left(text));
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (s[i] != ' ' && s[i - 1] == ' ')
            ++n;
    return n;
}

// For phase 1, indices 1 0 0 and wavelength 1, low is 16777216 + 129 * 65536 + 128 * 256 + 128 =
// 25264256 and the code is 159481984. Phase 9 with the same indices gives -159481984. Phase 16 in
// the positive form would need 2 to the 31st, one more than an int holds.
int Reflection_Code(int phase, int h, int k, int l, int wavelength) {
    // In 64 bits: indices beyond a byte (a large cell's) make a code of no meaning, not an
    // overflow.
    const long long low =
        wavelength * 16777216LL + (h + 128LL) * 65536 + (k + 128LL) * 256 + (l + 128LL);
    // Phases 9 to 16 as the engine packs them: a negative code of phase - 8.
    if (phase > 8)
        return static_cast<int>(-((phase - 8) * 134217728LL + low));
    return static_cast<int>(phase * 134217728LL + low);
}

// Undoes Reflection_Code for indices from -128 to 127 and wavelengths 0 to 7. The fields are taken
// from the magnitude, the phase from the signed code: integer division truncates towards zero, so
// -159481984 gives q = -1 and phase 8 + 1 = 9.
Decoded_Reflection Decode_Reflection_Code(int code) {
    Decoded_Reflection d;
    const int m = code < 0 ? -code : code;
    d.h = (m / 65536) % 256 - 128;
    d.k = (m / 256) % 256 - 128;
    d.l = m % 256 - 128;
    d.wavelength = (m / 16777216) % 8;
    const int q = code / 134217728;
    d.phase = q < 0 ? 8 - q : q;
    return d;
}

void Read_Prf_File(const std::string &file_name, Diffraction_Pattern &pattern, Profile_Info &info,
                   int &status, std::string &message, std::size_t length) {
    // The old contents go before the file is even looked for, so a missing file also leaves the
    // caller without its previous profile.
    Clear_Profile_Info(info);
    Clear_Profile(pattern);
    pattern = Diffraction_Pattern{};
    status = -1;
    Reader r{pattern, info, message, length, std::string(trim_right(file_name)),
             -1,      {},   {},      {},     {}};

    if (!rn::file_exists(r.name)) {
        r.fail("ERROR 00: File not found");
        return;
    }
    r.unit = rn::free_unit();
    if (r.unit < 0 || rn::open_unit(r.unit, r.name, {rn::Status::Old, rn::Action::Read}) != 0) {
        // Marks the reader as having no unit, since the number obtained was not opened.
        r.unit = -1;
        r.fail("Error open file");
        return;
    }
    const Unit_Closer closer{r.unit};

    // Splits at the last separator, which belongs to neither part. A name without one, or with its
    // only separator in front, is kept whole as the file name.
    const auto sep = r.name.rfind(Plot_Config.PathSeparator);
    if (sep == std::string::npos || sep == 0) {
        info.file_name = r.name;
    } else {
        info.file_folder = r.name.substr(0, sep);
        info.file_name = r.name.substr(sep + 1);
    }
    info.kind = "PRF";

    if (!r.next_line()) {
        r.fail("ERROR: Reading line 1");
        return;
    }
    if (r.line.compare(0, 4, "IGOR") == 0) {
        r.fail("ERROR: file type IGOR");
        return;
    }
    // A view into r.line, so the title must be copied into the pattern before the next call of
    // next_line overwrites that text.
    std::string_view title = trim_left(r.line);
    if (title.substr(0, 6) == "Title:")
        title.remove_prefix(6);
    title = trim_right(title);
    pattern.title = std::string(title.substr(0, std::min<std::size_t>(title.size(), 180)));
    // Looked for in the whole line, title included. A value that cannot be read counts as 0.
    if (const auto t = r.line.find("TEMP:"); t != std::string::npos) {
        float temperature = 0;
        if (rn::read_list(std::string_view(r.line).substr(t + 5), {temperature}) != 0)
            temperature = 0;
        pattern.sample_temperature = temperature;
    }

    if (!r.next_line()) {
        r.fail("ERROR: Reading line 2");
        return;
    }
    if (const auto dot = r.name.rfind('.');
        dot != std::string::npos && r.name.compare(dot, 4, ".zlt") == 0)
        r.line = "zltt";
    const std::string_view head(r.line);
    bool ok = false;
    if (head.substr(0, 4) == "zltt")
        ok = prf_detail::read_zlt(r);
    else if (head.substr(0, 4) == "3111")
        ok = prf_detail::read_fixed(r);
    else if (head.substr(0, 4) == " Sin")
        ok = prf_detail::read_single_crystal(r);
    else if (head.substr(0, 4) == "# R ")
        ok = prf_detail::read_pair_distribution(r);
    else
        ok = read_columns(r);
    // Reached with ok false as well: status then stays -1 and the message set by the layout reader
    // stands.
    if (ok)
        status = 0;
}

} // namespace lkrn_plotter
