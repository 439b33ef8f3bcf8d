// The layouts of the profile-file reader beside the columns: single-peak fit results, the
// fixed-format file, the single-crystal list and the pair-distribution profile.
#include <algorithm>
#include <limits>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/files/prf_reader_detail.h"

namespace lkrn_plotter::prf_detail {

namespace {

namespace rn = lkrn_runtime;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

// Starting value for the running minima and maxima, which the first point replaces.
constexpr float Huge = std::numeric_limits<float>::max();

// True when the text holds at least n blank-separated items and every one is an integer.
bool integer_items(std::string_view s, std::size_t n) {
    // Extra items are accepted, but each one must be a whole integer: "  120    1" passes for n =
    // 2, while "1.5" or "12a" anywhere in the line makes it fail. A blank line passes for n = 0.
    std::size_t count = 0, i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i == s.size())
            break;
        std::size_t j = i;
        if (s[j] == '-' || s[j] == '+')
            ++j;
        const std::size_t digits = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j == digits || (j < s.size() && s[j] != ' '))
            return false;
        ++count;
        i = j;
    }
    return count >= n;
}

// One counts line of the fixed layout: blank-separated integers as they stand (the engine
// writes 16 fields of 5 columns), else the reader's own fields.
bool read_counts_line(Reader &r, std::vector<int> &values, std::string_view fields) {
    // The fixed fields serve when the columns touch. "1000020000" is one item to integer_items,
    // too few for two counts, and is then split by the format into 10000 and 20000.
    if (!r.next_line())
        return false;
    if (integer_items(r.line, values.size()))
        return rn::read_list(r.line, {rn::In(values)}) == 0;
    return rn::read_fmt(r.line, fields, {rn::In(values)}) == 0;
}

// A block of values written several to a line; an empty block is still one (empty) line.
bool read_block(Reader &r, std::string_view fmt, rn::In values, std::size_t n) {
    if (n == 0)
        return r.next_line();
    // The format describes one record and is used again until the values run out, so 20 values at
    // eight a line take three records.
    return rn::read_fmt_unit(r.unit, fmt, {values}) == 0;
}

} // namespace

// Goes through the axis line, the point count, the peak count and one line that is passed over,
// then reads a record for each point. The order is fixed, since each step starts where the last
// one left the unit.
bool read_zlt(Reader &r) {
    Diffraction_Pattern &p = r.p;
    Profile_Info &info = r.info;
    if (!r.next_line())
        return r.fail("ERROR: Reading line 3 in ZLT file");
    // Default for a file whose line does not name the variable.
    p.scattering_variable = "2Theta";
    if (const auto k = r.line.find("Scattering Variable:"); k != std::string::npos) {
        // The 20 added to k is the length of "Scattering Variable:", so the value starts right
        // after the colon. It is also cut to 20 characters.
        const std::string_view v = trim_left(std::string_view(r.line).substr(k + 20));
        p.scattering_variable =
            std::string(trim_right(v.substr(0, std::min<std::size_t>(v.size(), 20))));
    }
    if (trim_right(p.scattering_variable) == "Distance")
        p.legend_x = "Distance (Pixels)";

    if (!r.next_line())
        return r.fail("ERROR: Reading line 4 in ZLT file containing npts");
    auto colon = r.line.find(':');
    if (colon == std::string::npos)
        return r.fail("ERROR: Reading npts in ZLT file, ':' is missing!");
    int npts = 0, npeaks = 0;
    // An empty profile has no x range to show.
    if (rn::read_list(std::string_view(r.line).substr(colon + 1), {npts}) != 0 || npts < 1)
        return r.fail("ERROR: Reading npts in ZLT file");
    r.next_line();
    colon = r.line.find(':');
    if (colon == std::string::npos)
        return r.fail("ERROR: Reading npeaks in ZLT file, ':' is missing!");
    if (rn::read_list(std::string_view(r.line).substr(colon + 1), {npeaks}) != 0)
        return r.fail("ERROR: Reading npeaks in ZLT file");
    r.next_line();

    // Each point has a line of its own, the peaks on the first of them: a peak beyond the
    // last point has no values and is dropped.
    if (const long left = r.lines_left(); npts > left)
        return r.fail_count(rn::write_fmt("(a,i6,a)", {"ERROR: Reading numeric line #",
                                                       static_cast<int>(left) + 1, " in ZLT file"}),
                            npts, "points", left);
    npeaks = std::min(npeaks, npts);
    // Allocation waits until the lines left have been compared with npts, so an overlarge count in
    // the header fails before the arrays are sized by it. The last argument is true in the readers
    // here that fill sigma and false in those that do not.
    allocate_points(p, npts, false);
    p.conversion[0] = p.conversion[1] = 1.0f;
    info.nphases = 1;
    // A negative peak count is shown as no reflections.
    info.nref = std::max(npeaks, 0);
    info.nexcl = 0;
    r.nref_ph[0] = npeaks;
    if (npeaks >= 1)
        allocate_reflections(info, npeaks);

    float diff = 0, second = 0, intensity = 0, fwhm = 0, eta = 0;
    for (int i = 0; i < npts; ++i) {
        // One index serves both the point and the peak on the same record. The two are otherwise
        // unrelated: the peak's position is a column of its own and need not be near x[n].
        const std::size_t n = static_cast<std::size_t>(i);
        int ios = 0;
        if (i >= npeaks)
            ios = rn::read_list_unit(r.unit,
                                     {p.x[n], p.y[n], p.calculated[n], diff, p.background[n]});
        else
            ios =
                rn::read_list_unit(r.unit, {p.x[n], p.y[n], p.calculated[n], diff, p.background[n],
                                            info.position[n], second, intensity, fwhm, eta});
        if (ios != 0)
            return r.fail(rn::write_fmt("(a,i6,a)",
                                        {"ERROR: Reading numeric line #", i + 1, " in ZLT file"}));
        // Intensity, width and eta survive only as text in the label. The difference and the
        // second peak column are read to reach the columns after them and are not stored.
        if (i < npeaks)
            info.label[n] = std::string(trim_right(rn::write_fmt(
                "(3(a,f12.4))", {" Intensity: ", intensity, "  Fwhm: ", fwhm, "  Eta:", eta})));
    }
    // The range is taken from the two ends, so it relies on the points standing in rising x. The y
    // range below makes no such demand, since it looks at each point.
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    float lo = Huge, hi = -Huge;
    for (int i = 0; i < npts; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        lo = std::min({lo, p.y[n], p.calculated[n]});
        hi = std::max({hi, p.y[n], p.calculated[n]});
    }
    p.y_min = lo;
    p.y_max = hi;
    return true;
}

// Reads the blocks in the order they stand: header, counts, observed and calculated values,
// reflection codes, positions, excluded regions, propagation vectors and their indices. The x
// values are not in the file and are computed at the end from the start and step. Each count is
// checked before it sizes or indexes an array.
bool read_fixed(Reader &r) {
    Diffraction_Pattern &p = r.p;
    Profile_Info &info = r.info;
    float thmax = 0, thmin = 0, step = 0;
    int version = 0, unit = 0;
    if (!r.next_line() ||
        rn::read_fmt(r.line, "(2f8.3,f8.5,i8)", {thmax, thmin, step, version}) != 0)
        return r.fail("ERROR: thmax,thmin,ste,ivers");
    // The engine writes its x-unit code after the version: for time-of-flight and
    // energy-dispersive patterns line 4 holds the zero and the d-to-x constants, of which x
    // loses the zero alone; they are no 2-theta shift terms.
    if (rn::read_fmt(r.line, "(2f8.3,f8.5,2i8)", {thmax, thmin, step, version, unit}) != 0)
        unit = 0;
    // When the unit code cannot be read it is 0, and the pattern is treated as 2-theta. Codes 1
    // and 2 choose the branch that subtracts glb1 alone from x.
    const bool scaled = unit == 1 || unit == 2;
    p.x_max = thmax;
    p.x_min = thmin;
    int nph = 0, npts = 0;
    float l1 = 0, l2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
    if (rn::read_fmt_unit(r.unit, "(i3,i7,5f10.5)", {nph, npts, l1, l2, glb1, glb8, glb9}) != 0 ||
        nph < 0)
        return r.fail("ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9");
    // The phase number indexes the per-phase counts below, so the limit is tested before they are
    // filled.
    if (nph > Max_Prf_Phases)
        return r.fail("ERROR: more than 16 phases in the profile file");
    // The same two slots hold the d-to-x constants for codes 1 and 2, and the two wavelengths
    // otherwise.
    p.conversion[0] = scaled ? glb8 : l1;
    p.conversion[1] = scaled ? glb9 : l2;
    info.nphases = nph;
    if (npts < 1)
        return r.fail("ERROR: npts <= 0");

    // Each counts line holds n reflection counts followed by n vector counts. With n = 2, the
    // values 120 80 1 0 give 120 and 80 reflections, and one vector for the first phase and none
    // for the second. The argument first is the phase index where the group starts.
    auto store = [&](const std::vector<int> &v, int first, int n) {
        for (int j = 0; j < n; ++j) {
            r.nref_ph[static_cast<std::size_t>(first + j)] = v[static_cast<std::size_t>(j)];
            r.nvk_ph[static_cast<std::size_t>(first + j)] = v[static_cast<std::size_t>(n + j)];
        }
    };
    if (nph > 8) {
        // The first line covers eight phases and the second the rest. For ten phases rest is 2,
        // the format becomes "(2i5,2i5,i5)" and four values are read, stored from phase index 8
        // on.
        const int rest = nph - 8;
        const std::string second = "(" + rn::int_text(rest) + "i5," + rn::int_text(rest) + "i5,i5)";
        std::vector<int> v(16);
        if (!read_counts_line(r, v, "(8i5,8i3)"))
            return r.fail("ERROR: reading nphases > 8 (Part 1)");
        store(v, 0, 8);
        v.assign(static_cast<std::size_t>(2 * rest), 0);
        if (!read_counts_line(r, v, second))
            return r.fail("ERROR: reading nphases > 8 (Part 2)");
        store(v, 8, rest);
    } else {
        // With no phases the vector is empty, but the counts line is still consumed, so the next
        // read starts at the observed values.
        std::vector<int> v(static_cast<std::size_t>(2 * nph));
        if (!read_counts_line(r, v, "(8i5,8i3)"))
            return r.fail("ERROR: reading nphases <= 8");
        store(v, 0, nph);
    }
    // The sums are wider than int because up to 16 counts, each within int, can together exceed
    // it.
    long long nref_sum = 0, nvk_sum = 0;
    for (int j = 0; j < nph; ++j) {
        // A negative count is refused before it enters the sums, where it could hide behind the
        // other phases' counts.
        if (r.nref_ph[static_cast<std::size_t>(j)] < 0 || r.nvk_ph[static_cast<std::size_t>(j)] < 0)
            return r.fail(nph > 8 ? "ERROR: reading nphases > 8 (Part 1)"
                                  : "ERROR: reading nphases <= 8");
        nref_sum += r.nref_ph[static_cast<std::size_t>(j)];
        nvk_sum += r.nvk_ph[static_cast<std::size_t>(j)];
    }

    // Each list is sized once the lines of its first block are known to be there: Yobs and
    // the reflection codes come 8 values a line.
    if (const long left = r.lines_left(); (npts + 7L) / 8 > left)
        return r.fail_count("ERROR: reading Yobs values", npts, "points", left);
    // The test above rounds up to whole lines: 20 points need (20 + 7) / 8 = 3.
    allocate_points(p, npts, false);
    if (!read_block(r, "(8(f7.0,1x))", rn::In(p.y), p.y.size()))
        return r.fail("ERROR: reading Yobs values");
    if (!read_block(r, "(8(f7.0,1x))", rn::In(p.calculated), p.calculated.size()))
        return r.fail("ERROR: reading Ycalc values");

    if (const long left = r.lines_left();
        (nref_sum + 7) / 8 > left || nref_sum > std::numeric_limits<int>::max())
        return r.fail_count("ERROR: loading reflection codes", nref_sum, "reflections", left);
    // The narrowing cannot lose anything, because sums above the int maximum were refused just
    // before.
    const int nref = static_cast<int>(nref_sum);
    info.nref = nref;
    if (nref >= 1)
        allocate_reflections(info, nref);
    const std::size_t nr = static_cast<std::size_t>(nref);
    // With no reflections, the codes and the positions each still take one line from the file,
    // which keeps the count of excluded regions next in turn.
    if (!read_block(r, "(8i10)", rn::In(info.hkl_code), nr))
        return r.fail("ERROR: loading reflection codes");
    for (std::size_t j = 0; j < nr; ++j) {
        // A phase without a tick row would be drawn nowhere.
        const int phase = Decode_Reflection_Code(info.hkl_code[j]).phase;
        if (phase < 1 || phase > nph)
            return r.fail("ERROR: loading reflection codes");
        info.phase[j] = phase;
    }
    if (!read_block(r, "(10f8.3)", rn::In(info.position), nr))
        return r.fail("ERROR: loading angular positions of reflections");
    int nexcl = 0;
    if (rn::read_fmt_unit(r.unit, "(i8)", {nexcl}) != 0 || nexcl < 0)
        return r.fail("ERROR: reading number of excluded regions");
    // The region limits go into arrays indexed by e, so the count is bounded before the loop.
    if (nexcl > Max_Excluded_Regions)
        return r.fail("ERROR: more than 100 excluded regions in the profile file");
    info.nexcl = nexcl;
    for (int e = 0; e < nexcl; ++e) {
        float &lo = info.excl_low[static_cast<std::size_t>(e)];
        float &hi = info.excl_high[static_cast<std::size_t>(e)];
        if (rn::read_fmt_unit(r.unit, "(2f8.2)", {lo, hi}) != 0)
            return r.fail("ERROR: reading excluded regions");
        // The limits get the same shift as the x values further down. Both must change together,
        // or the regions would no longer cover the points they exclude.
        lo -= scaled ? glb1 : Prf_Position_Shift(lo, glb1, glb8, glb9);
        hi -= scaled ? glb1 : Prf_Position_Shift(hi, glb1, glb8, glb9);
    }
    // A line each.
    if (const long left = r.lines_left(); nvk_sum > left)
        return r.fail_count("ERROR: reading propagation vectors", nvk_sum, "vectors", left);
    // The sum fits in int, since it was found to be no larger than the number of lines left.
    const int nvk_total = static_cast<int>(nvk_sum);
    allocate_kvectors(r, nph);
    if (nvk_total != 0) {
        // Vectors stand phase by phase, and both indices count from 1. The block of vector indices
        // follows only when there is at least one vector, so reading it without that condition
        // would take records that are not there.
        for (int ph = 1; ph <= nph; ++ph)
            for (int k = 1; k <= r.nvk_ph[static_cast<std::size_t>(ph - 1)]; ++k)
                if (rn::read_fmt_unit(r.unit, "(3f10.5)",
                                      {kvector(info, 0, k, ph), kvector(info, 1, k, ph),
                                       kvector(info, 2, k, ph)}) != 0)
                    return r.fail("ERROR: reading propagation vectors");
        if (!read_block(r, "(24i3)", rn::In(info.kvec_index), nr))
            return r.fail("ERROR: reading indices of propagation vectors");
    }
    // Labels are built last because they use the decoded phase and wavelength together with the
    // vectors and vector indices read just above.
    for (std::size_t j = 0; j < nr; ++j) {
        const Decoded_Reflection d = Decode_Reflection_Code(info.hkl_code[j]);
        info.label[j] = reflection_label(info, d.h, d.k, d.l, d.phase, info.kvec_index[j],
                                         d.wavelength, nvk_total > 0, true);
    }
    float ymin = Huge;
    for (int i = 0; i < npts; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        // Each x comes from the index rather than from adding the step repeatedly, so rounding
        // errors do not pile up. With a start of 10 and a step of 0.02, point 100 lies at 12
        // before the shift.
        const float t = thmin + static_cast<float>(i) * step;
        p.x[n] = t - (scaled ? glb1 : Prf_Position_Shift(t, glb1, glb8, glb9));
        ymin = std::min(ymin, p.y[n]);
    }
    // This has to follow the loop that fills x, since leaving out the excluded regions depends on
    // shifted positions. The minimum is different: it covers all observed points, excluded ones
    // too.
    p.y_max = y_max_outside_regions(p, info);
    p.y_min = ymin;
    // Without a unit code the first x decides: 5000 lies beyond the 180 degrees a 2-theta scale
    // can reach, so the pattern is taken as time of flight. x[0] exists because npts is at least 1
    // here.
    p.scattering_variable = unit == 2 ? "Energy" : unit == 1 || p.x[0] > 180.0f ? "TOF" : "2theta";
    return true;
}

bool read_single_crystal(Reader &r) {
    Diffraction_Pattern &p = r.p;
    Profile_Info &info = r.info;
    int npts = 0;
    while (r.next_line())
        ++npts;
    rn::rewind_unit(r.unit);
    r.next_line();
    r.next_line();
    allocate_points(p, npts, true);
    info.nphases = 1;
    info.nref = npts;
    allocate_reflections(info, npts);
    p.scattering_variable = "mono";
    info.kind = "MONO";
    float dropped = 0;
    for (int i = 0; i < npts; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        int h = 0, k = 0, l = 0;
        // The fifth column is read to reach the indices behind it and is not kept.
        if (!r.next_line() || rn::read_list(r.line, {p.x[n], p.y[n], p.calculated[n], p.sigma[n],
                                                     dropped, h, k, l}) != 0)
            return r.fail("ERROR: Reading reflection line #" + rn::int_text(i + 3));
        // Each point is also a reflection at the same x, so the two lists share their index and
        // length.
        info.position[n] = p.x[n];
        info.label[n] = rn::write_fmt("(a,3i3,a,i2)", {" (", h, k, l, ") ph:", 1});
        info.hkl_code[n] = Reflection_Code(1, h, k, l, 1);
    }
    // The minimum and maximum of an empty list cannot be dereferenced. A file without reflections
    // therefore leaves the ranges alone and still succeeds.
    if (npts >= 1) {
        const auto [xlo, xhi] = std::minmax_element(p.x.begin(), p.x.end());
        p.x_min = *xlo;
        p.x_max = *xhi;
        p.y_max = std::max(*std::max_element(p.y.begin(), p.y.end()),
                           *std::max_element(p.calculated.begin(), p.calculated.end()));
        p.y_min = *std::min_element(p.y.begin(), p.y.end());
    }
    return true;
}

namespace {

// The counts of distances of each pair kind in a pair-list file, read up to them; false
// when they do not read or announce more kinds or distances than the file has lines.
bool read_pair_counts(int unit, const std::string &file, std::vector<int> &counts) {
    std::string line;
    // The first line is passed over, and the second holds the number of kinds, after a colon if
    // there is one. One more line is then passed over before the counts.
    if (rn::read_record(unit, line) != 0 || rn::read_record(unit, line) != 0)
        return false;
    const auto colon = line.find(':');
    int kinds = 0;
    if (rn::read_list(colon == std::string::npos ? std::string_view(line)
                                                 : std::string_view(line).substr(colon + 1),
                      {kinds}) != 0 ||
        kinds < 0 || rn::read_record(unit, line) != 0)
        return false;
    // A count line for each kind, then three lines and a line for each distance.
    const long left = records_after(unit, file);
    // Tested before the assignment below, so an overlarge number of kinds does not size the
    // vector.
    if (kinds > left)
        return false;
    counts.assign(static_cast<std::size_t>(kinds), 0);
    long long distances = 0;
    for (int &c : counts) {
        if (rn::read_fmt_unit(unit, "(i8)", {c}) != 0 || c < 0)
            return false;
        distances += c;
    }
    // The lines left were counted before the count lines were read, so this is an upper limit and
    // not an exact match.
    return distances <= left;
}

} // namespace

// Reads the names of the pair files, then the profile's points, and after that opens each pair
// file twice: first to add up the distances and size the lists, then to fill them. A pair file
// that cannot be opened or read does not make the profile fail.
bool read_pair_distribution(Reader &r) {
    Diffraction_Pattern &p = r.p;
    Profile_Info &info = r.info;
    std::vector<std::string> pair_files;
    for (;;) {
        if (!r.next_line())
            return r.fail("");
        // The line that ends the list of names is the one holding the point count. It stays in
        // r.line and is parsed below without another read.
        if (r.line.find("Pairs") == std::string::npos)
            break;
        if (pair_files.size() == Max_Prf_Phases)
            return r.fail("ERROR: more than 16 phases in the profile file");
        // The name follows the last colon. When there is none, npos + 1 wraps to 0 and the whole
        // line is used.
        const std::string_view name =
            trim_left(std::string_view(r.line).substr(r.line.rfind(':') + 1));
        pair_files.emplace_back(
            trim_right(name.substr(0, std::min<std::size_t>(name.size(), 200))));
    }
    const auto colon = r.line.find(':');
    int npts = 0;
    if (colon == std::string::npos ||
        rn::read_list(std::string_view(r.line).substr(colon + 1), {npts}) != 0)
        return r.fail("");
    // The points past the end of the file are not there to keep.
    allocate_points(p, static_cast<int>(std::min<long>(npts, r.lines_left())), true);
    // The count may have been lowered to the lines left, and the loop has to follow the arrays as
    // they were sized.
    npts = p.npts;
    // These two lines were still among the lines left when the arrays were sized. If 100 points
    // are announced and 52 lines are left, 52 points are allocated, 50 records read, and the early
    // end below cuts the arrays to 50.
    r.next_line();
    r.next_line();
    for (int i = 0; i < npts; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        if (rn::read_list_unit(r.unit, {p.x[n], p.y[n], p.sigma[n], p.calculated[n]}) != 0) {
            // A file that ends early keeps the records read.
            npts = i;
            p.npts = i;
            // The searches for the limits run over whole vectors, so unread entries must be gone
            // by then.
            for (auto *v : {&p.x, &p.y, &p.sigma, &p.calculated})
                v->resize(n);
            break;
        }
    }
    for (int i = 0; i < npts; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        // Observed, calculated and sigma take the same factor, which keeps them comparable. The
        // limits are computed later and so are in the scaled units.
        p.y[n] *= 1000.0f;
        p.calculated[n] *= 1000.0f;
        p.sigma[n] *= 1000.0f;
    }

    // One unit number serves all the pair files in turn, so each file is closed before the next is
    // opened.
    const int unit = rn::free_unit();
    auto open = [&](const std::string &name) {
        return !name.empty() && unit > 0 &&
               rn::open_unit(unit, name, {rn::Status::Old, rn::Action::Read}) == 0;
    };
    // First pass: the total over all files sizes the reflection lists. A file whose counts do not
    // read adds nothing.
    int nref = 0;
    std::vector<int> counts;
    for (const std::string &f : pair_files)
        if (open(f)) {
            if (read_pair_counts(unit, f, counts))
                for (int c : counts)
                    nref += c;
            rn::close_unit(unit);
        }
    if (nref >= 1)
        allocate_reflections(info, nref);
    // Second pass: j runs on across files and kinds and is the number of entries filled so far.
    // The tests against nref keep it inside the lists sized by the first pass.
    int j = 0;
    for (std::size_t f = 0; f < pair_files.size() && j < nref; ++f) {
        if (!open(pair_files[f]))
            continue;
        // Reading the counts again also moves the unit to the first block of distances.
        bool ok = read_pair_counts(unit, pair_files[f], counts);
        std::string line, label;
        for (std::size_t kind = 0; ok && kind < counts.size(); ++kind) {
            // Three lines come before the distances of each kind, and the middle one holds its
            // label.
            ok = rn::read_record(unit, line) == 0 && rn::read_record(unit, label) == 0 &&
                 rn::read_record(unit, line) == 0;
            if (!ok)
                break;
            std::string_view word = trim_left(
                std::string_view(label).substr(0, std::min<std::size_t>(label.size(), 60)));
            // Keeps the first word of the label, or all of it when no blank follows.
            word = word.substr(0, word.find(' '));
            for (int d = 0; ok && d < counts[kind] && j < nref; ++d) {
                int number = 0, mult = 0;
                float distance = 0, width = 0;
                ok = rn::read_list_unit(unit, {number, distance, width, mult}) == 0;
                if (!ok)
                    break;
                // j advances only after a record has been read, so a failed read leaves no
                // half-filled entry behind it.
                const std::size_t n = static_cast<std::size_t>(j++);
                info.position[n] = distance;
                // The phase is the file's place in the list, even if an earlier file was skipped:
                // with the second of three missing, the third still gets phase 3. The code field
                // holds the number of the pair kind here, not packed indices as in the fixed
                // layout.
                info.phase[n] = static_cast<int>(f) + 1;
                info.hkl_code[n] = static_cast<int>(kind) + 1;
                info.label[n] = rn::write_fmt(
                    "(a,f8.4,a,i4)", {" d=", distance, " " + std::string(word) + " mult=", mult});
            }
        }
        rn::close_unit(unit);
    }
    // Distances that did not read are not listed.
    if (j < nref) {
        nref = j;
        // The parallel lists are cut to the same length, so an index below nref is valid in each
        // of them.
        for (auto *v : {&info.hkl_code, &info.kvec_index, &info.phase})
            v->resize(static_cast<std::size_t>(j));
        info.position.resize(static_cast<std::size_t>(j));
        info.label.resize(static_cast<std::size_t>(j));
    }
    info.nref = nref;
    // Without distances the file counts as one phase, however many pair files it names.
    info.nphases = nref != 0 ? static_cast<int>(pair_files.size()) : 1;
    // Must stand before the searches below, whose results could not be dereferenced for empty
    // vectors.
    if (npts < 1)
        return r.fail("");
    const auto [xlo, xhi] = std::minmax_element(p.x.begin(), p.x.end());
    p.x_min = *xlo;
    p.x_max = *xhi;
    // The maximum covers both curves, while the minimum below looks at the observed one alone.
    p.y_max = std::max(*std::max_element(p.y.begin(), p.y.end()),
                       *std::max_element(p.calculated.begin(), p.calculated.end()));
    p.y_min = *std::min_element(p.y.begin(), p.y.end());
    p.scattering_variable = "Distance";
    return true;
}

} // namespace lkrn_plotter::prf_detail
