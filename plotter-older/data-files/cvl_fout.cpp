// The pattern writers: X,Y(,sigma) files, INSTRM=0 count files, tab-separated and fixed-width
// multi-pattern files, and one file per scan of a multi-scan measurement.
#include "plotter-older/data-files/cvl_fout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/data-files/cvl_file_detail.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/operations/x_space.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Every writer below sends its data through this one unit, so one data file must be closed before
// the next is opened. The list of scan files has unit 3 because it stays open while the data files
// come and go.
constexpr int Out = 2;

// The path is trimmed before it is split, since names kept in fixed-width text may end in blanks.
// The folder part is dropped, so an output name built from the result is relative to the working
// directory.
std::string without_folder(std::string_view path) {
    std::string name, dir;
    macros::get_name_directory(trim(path), name, dir);
    return name;
}

// Cuts at the last dot and leaves earlier ones: "run.5.dat" gives "run.5". A name without a dot
// comes back whole. A folder in front is kept if the caller passes one.
std::string before_last_dot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// The unit opened on a new file; false with the message when it cannot be.
bool create(const std::string &name) {
    // Replace lets an existing file of the same name be overwritten without a question. The
    // writers therefore do their checks and dialogs first and call this last, so that a refusal
    // leaves an older file as it was.
    rt::Open_Options replace;
    replace.status = rt::Status::Replace;
    replace.action = rt::Action::Write;
    if (rt::open_unit(Out, name, replace) == 0)
        return true;
    detail::message("! Problem creating the " + name + " file !", "Curvista message:");
    return false;
}

// Closed; false with the message when the last writes did not reach the file.
bool close_written(const std::string &name) {
    // Closing is where buffered output can still fail, so a writer reports success or writes to
    // the log after this has returned true.
    if (rt::close_unit(Out) == 0)
        return true;
    detail::message("! Problem writing the " + name + " file !", "Curvista message:");
    return false;
}

// Writes one record to Out, which must already be open through create or append.
void line(std::string_view text) {
    rt::write_record(Out, text);
}

// The label, then the three wavelengths, each after two blanks in ten columns with five decimals.
// The callers pad the label themselves so that it lines up with their other header lines.
void wave_line(std::string_view label) {
    rt::write_unit(Out, "(a,3(2x,f10.5))",
                   {std::string(label), cp::wave[0], cp::wave[1], cp::wave[2]});
}

void rule() {
    line("!" + std::string(80, '-'));
}

// The pattern to save: selected_pattern held within 1 and the number of slots, so 0 becomes 1. The
// inner max keeps the upper bound at 1 or more when the array is empty, because std::clamp is
// undefined when its bounds are reversed.
int current() {
    // The subtraction's result lies in the slot after the patterns.
    return std::clamp(cp::selected_pattern, 1, std::max(cp::nombre_de_points.size(), 1));
}

// The bounds are tested before the flag is read, so any p may be passed, including a slot past the
// end of the flags, for which the answer is false.
bool has_sigma(int p) {
    return p >= 1 && p <= cp::sigma.size() && cp::sigma(p);
}

// Column p when there are sigma arrays with at least p columns, otherwise column 1, which is then
// the only place to read. It does not tell whether the pattern has sigmas at all; has_sigma
// answers that.
float sigma_of(int i, int p) {
    return cp::sigY(i, cp::sigma_arrays && cp::sigY.extent2() >= p ? p : 1);
}

// Numbers from 1 index the first table, and numbers from 51 the raw one after 50 is taken off, so
// 53 is raw entry 3. The first table is tried first. A number in neither gives an empty label, not
// an error.
std::string format_label(int format) {
    if (format >= 1 && format <= cp::curvista_data_file.size())
        return cp::curvista_data_file(format).label;
    if (format >= 51 && format - 50 <= cp::curvista_raw_data_file.size())
        return cp::curvista_raw_data_file(format - 50).label;
    return {};
}

// The item holds plain pointers to the caller's text and integer. Both must stay alive and in
// place until the dialog has returned, for the caller reads the answers back from them.
seam::Dialog_Item item(seam::Item_Kind kind, std::string text, std::string *buffer = nullptr,
                       int *value = nullptr, int id = 0) {
    seam::Dialog_Item it;
    it.kind = kind;
    it.text = std::move(text);
    it.buffer = buffer;
    it.value = value;
    it.id = id;
    return it;
}

void ok_cancel(std::vector<seam::Dialog_Item> &items) {
    items.push_back(item(seam::Item_Kind::Ok, "OK"));
    items.push_back(item(seam::Item_Kind::Cancel, "Cancel"));
}

// Five decimals in fifteen columns, without the padding, ready to be shown in an edit field.
std::string field_text(float v) {
    return std::string(trim(rt::write_fmt("(F15.5)", {v})));
}

// The X range of pattern p.
void x_extent(int p, float &lo, float &hi) {
    // The bounds start reversed so that the first point replaces both. With no points they stay
    // reversed, lo at 1E30 and hi at -1E30. A NaN in X changes neither, since each comparison with
    // it is false.
    lo = 1.0E30f;
    hi = -1.0E30f;
    for (int i = 1; i <= cp::nombre_de_points(p); ++i) {
        lo = std::min(lo, cp::X(i, p));
        hi = std::max(hi, cp::X(i, p));
    }
}

} // namespace

// Builds the field for a value scaled by a factor, giving up one decimal and one column for each
// power of ten: 1 gives F18.8, 250 gives F16.6 and 1E8 gives F10.0. The bounds on e keep the width
// at two digits and the decimals at one, as the I2 and I1 need. Zero has a logarithm of minus
// infinity and a negative value NaN; both fail the test and take F18.8.
void get_yformat(float value, std::string &format) {
    const double e = std::log10(static_cast<double>(value));
    if (e >= 0.0 && e <= 8.0) {
        const int k = static_cast<int>(e);
        format = "F" + rt::write_fmt("(I2)", {18 - k}) + "." + rt::write_fmt("(I1)", {8 - k});
    } else {
        format = "F18.8";
    }
}

// Asks for the X range and the two options of an XY file. The range is returned through
// x_range_min and x_range_max, the options through the arguments. A refusal or a bad entry returns
// false and leaves all four as they were.
bool dialog_box_2theta_limits_xy(bool &header, bool &with_sigma) {
    // An installed hook answers in place of the dialog, and nothing below then runs: neither the
    // order test nor the setting of the range and of dialog_ok.
    if (dialog_hooks.limits_xy)
        return dialog_hooks.limits_xy(header, with_sigma);
    const int p = current();
    float lo = 0, hi = 0;
    x_extent(p, lo, hi);
    std::string min_text = field_text(lo), max_text = field_text(hi);
    // The check boxes work on integers, so the flags are copied out here and copied back once the
    // entries have been accepted.
    int write_header = header ? 1 : 0, save_esd = with_sigma ? 1 : 0;
    std::vector<seam::Dialog_Item> items;
    items.push_back(item(seam::Item_Kind::Text, "X minimum:"));
    items.push_back(item(seam::Item_Kind::Edit, "", &min_text));
    items.push_back(item(seam::Item_Kind::Text, "X maximum:"));
    items.push_back(item(seam::Item_Kind::Edit, "", &max_text));
    items.push_back(item(seam::Item_Kind::Check_Box, "Write header", nullptr, &write_header));
    items.push_back(item(seam::Item_Kind::Check_Box, "Save esd's", nullptr, &save_esd));
    ok_cancel(items);
    // Cleared before the box opens and set again at the very end, so that cancelling, an
    // unreadable field and a reversed range all leave it false.
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Save data as XY file in a selected X range:") != seam::Dialog_Ok)
        return false;
    const auto a = curvista_operations::read_field(min_text, lo);
    const auto b = curvista_operations::read_field(max_text, hi);
    if (!a || !b)
        return false;
    // Equal limits pass, which selects the points lying exactly at that X.
    if (*a > *b) {
        detail::message("!! 2theta_min > 2theta_max !!", "Curvista message:");
        return false;
    }
    x_range_min = *a;
    x_range_max = *b;
    header = write_header != 0;
    with_sigma = save_esd != 0;
    cp::dialog_ok = true;
    return true;
}

// Asks for the grid of an INSTRM=0 file and its layout. As in the XY dialog, the grid goes to the
// shared x_range values, and a hook, if set, replaces everything below.
bool dialog_box_2theta_limits(int &layout) {
    if (dialog_hooks.limits)
        return dialog_hooks.limits(layout);
    const int p = current();
    float lo = 0, hi = 0;
    x_extent(p, lo, hi);
    const int n = cp::nombre_de_points(p);
    // The mean step: n points have n - 1 intervals, so 101 points from 10 to 20 give 0.1. A single
    // point has no interval and gets 0, which the test after the dialog refuses unless the user
    // enters a step.
    const float step = n > 1 ? (hi - lo) / static_cast<float>(n - 1) : 0.0f;
    std::string min_text = field_text(lo), step_text = field_text(step), max_text = field_text(hi);
    // Layout 0 is the second radio button and any other layout the first. The line that sets
    // layout after the dialog must keep the same pairing.
    int choice = layout == 0 ? 2 : 1;
    std::vector<seam::Dialog_Item> items;
    items.push_back(item(seam::Item_Kind::Text, "2theta minimum:"));
    items.push_back(item(seam::Item_Kind::Edit, "", &min_text));
    items.push_back(item(seam::Item_Kind::Text, "2theta step:"));
    items.push_back(item(seam::Item_Kind::Edit, "", &step_text));
    items.push_back(item(seam::Item_Kind::Text, "2theta maximum:"));
    items.push_back(item(seam::Item_Kind::Edit, "", &max_text));
    items.push_back(item(seam::Item_Kind::Radio, "Kestrand/Curvista format", nullptr, &choice, 1));
    items.push_back(item(seam::Item_Kind::Radio, "Checkcell format", nullptr, &choice, 2));
    ok_cancel(items);
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Create INSTRM_0 file:") != seam::Dialog_Ok)
        return false;
    const auto a = curvista_operations::read_field(min_text, lo);
    const auto s = curvista_operations::read_field(step_text, step);
    const auto b = curvista_operations::read_field(max_text, hi);
    // A step that does not advance gives no grid.
    if (!a || !s || !b || !(*s > 0.0f) || *a > *b)
        return false;
    x_range_min = *a;
    x_range_step = *s;
    x_range_max = *b;
    layout = choice == 2 ? 0 : 1;
    cp::dialog_ok = true;
    return true;
}

namespace {

// The layout's field while the value fits it; a wider one where it does not (a time of
// flight past 100000 microseconds), never asterisks, and a blank always before a value
// that follows another.
std::string xy_field(int w, int d, float v, bool after_column = false) {
    const std::string decimals = rt::int_text(d);
    // The field starts at w and grows to the length of the value written without padding. With w =
    // 10 and d = 4, 123456.5 is 123456.5000, eleven characters, so the field becomes f11.4. With
    // after_column one more is asked for, so a value that fills w exactly still has a blank before
    // it. NaN and infinity keep w.
    int n = w;
    if (std::isfinite(v))
        n = std::max(w, static_cast<int>(rt::write_fmt("(f0." + decimals + ")", {v}).size()) +
                            (after_column ? 1 : 0));
    return "f" + rt::int_text(n) + "." + decimals;
}

// The decimals of the X column: four, or more when the closest points written would
// otherwise come out more than 5 % off their step or merge, as the steps of a fine 2theta
// scan do in d, sin(theta)/lambda or 1/d.
int x_column_decimals(int p) {
    // Indices count from 0 on the library's side and from 1 in X, hence the + 1. The range limits
    // are read here, so x_range_min and x_range_max must be set before the call.
    return lkrn_runtime::x_decimals_keeping_steps(
        static_cast<std::size_t>(std::max(cp::nombre_de_points(p), 0)),
        [p](std::size_t i) { return cp::X(static_cast<int>(i) + 1, p); }, x_range_min, x_range_max);
}

// The decimals of a column of counts whose largest magnitude is largest: the layout's d, and
// one more for each power of ten it lies below 1, so that counts normalised to a monitor keep
// the figures counts have.
int count_column_decimals(int d, float largest) {
    return d + rt::count_decimals(largest, 1.0f);
}

// The largest magnitude of the finite values at(1..n).
template <class At> float largest_of(int n, At at) {
    // Takes the values through at, called with 1 to n, so one loop serves intensities, sigmas and
    // peak lists. Infinities are left out because a single one would hide the true size of the
    // column. The result is 0 when n is 0 or nothing is finite.
    float largest = 0.0f;
    for (int i = 1; i <= n; ++i)
        if (const float v = at(i); std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
    return largest;
}

// v in 15 columns with the decimals of its column, or in the narrowest field that holds it
// after a blank.
std::string count_text(int decimals, float v) {
    // A value needing all fifteen columns is moved to sixteen: 123456792 with five decimals is
    // fifteen characters long, so it gets f16.5 and cannot touch the column before it.
    return rt::write_fmt("(" + xy_field(15, decimals, v, true) + ")", {v});
}

// The decimals of the intensities and of the sigmas of pattern k, five and one more for each
// power of ten the largest of each lies below 1.
std::pair<int, int> pattern_decimals(int k) {
    // The whole pattern is scanned, including points outside the display window, so the decimals
    // of a column do not change with the zoom. The two numbers are independent: small sigmas may
    // have more decimals than their intensities.
    const int n = cp::nombre_de_points(k);
    return {count_column_decimals(5, largest_of(n, [k](int i) { return cp::Y(i, k); })),
            count_column_decimals(5, largest_of(n, [k](int i) { return sigma_of(i, k); }))};
}

} // namespace

// Saves the current pattern, or with SUBSTRACT the difference lying in the current slot, scaled by
// factor. In CMD mode there is no dialog and no closing message, and the range comes from the
// command file. The points go through two passes: one finds the largest values, which fix the
// decimals, and the next writes.
void save_as_xy_file(std::string_view mode, std::string_view option, float factor) {
    const bool cmd = mode == "CMD";
    const bool substract = option == "SUBSTRACT";
    const int p = current();
    if (cp::NPAT < 1)
        return;
    // The header option is set again at each call, while xy_sigma is not, so the dialog opens with
    // whatever value it holds.
    xy_header = true;
    if (!cmd) {
        if (!dialog_box_2theta_limits_xy(xy_header, xy_sigma))
            return;
    } else {
        // The range of the command file's FILE or SAVE_AS_XY.
        x_range_min = cp::x_limit_min;
        x_range_max = cp::x_limit_max;
    }

    std::string name;
    if (substract) {
        // scan1.dat and scan2.dat give "scan1-scan2.xy". The names come from data files 1 and 2,
        // whichever pattern is selected.
        name = before_last_dot(without_folder(cp::data_file(1).full_name)) + "-" +
               before_last_dot(without_folder(cp::data_file(2).full_name)) + ".xy";
    } else {
        const std::string source = cmd ? cp::current_file_name : cp::data_file(p).full_name;
        const std::string shown = without_folder(source);
        if (trim(source).empty()) {
            name = std::string(trim(without_folder(cp::data_file(p).name))) + ".XY";
        } else {
            // The old extension becomes part of the name: run.dat gives "run_dat.XY", so run.dat
            // and run.raw do not end in the same output file. A name without a dot just gets .XY
            // added.
            const std::size_t dot = shown.rfind('.');
            name = dot == std::string::npos ? shown + ".XY"
                                            : shown.substr(0, dot) + "_" +
                                                  std::string(trim(shown.substr(dot + 1))) + ".XY";
        }
    }
    if (!create(name))
        return;

    // A difference has sigmas when both its patterns had them; each saved point then takes
    // the sigma its own slot holds, for a difference that of the two points it pairs. With
    // one sigma column only the last pattern read has its sigmas there.
    const bool both_sigma = has_sigma(1) && has_sigma(2);
    const int column = curvista_operations::own_sigma_column(p);
    // Column 0 means that the pattern has no sigmas to read, and this test guards every later use
    // of column as an index. Given a column, a difference needs sigmas in both patterns, CMD mode
    // writes them unasked, and otherwise the check box decides.
    const bool sigma_column = column != 0 && (substract ? both_sigma : cmd || xy_sigma);
    if (xy_header) {
        if (substract) {
            line("! File 1 : " + std::string(trim(cp::data_file(1).full_name)));
            line("! File 2 : " + std::string(trim(cp::data_file(2).full_name)));
            line("! File_1 - file_2 data");
            // A negative factor (file 2 - file 1) is recorded as any other.
            if (std::fabs(factor) > 1.0E-06f)
                rt::write_unit(Out, "(a,f10.4)",
                               {"! REM : data (and sigmas) have been multiplied by ", factor});
        } else {
            line("! Initial file:   " + std::string(trim(cp::data_file(p).full_name)));
            rt::write_unit(Out, "(a,i3)", {"! Initial format: ", cp::data_file(p).format_number});
            if (cp::data_2theta)
                wave_line("! WAVE (A): ");
            if (factor > 1.0E-06f)
                rt::write_unit(Out, "(a,f10.4)", {"! REM : data have been multiplied by ", factor});
            line("! X_data : " + cp::x_legend_text);
            line("! Y_data : " + cp::y_legend_text);
        }
        line(sigma_column ? "!     X         Y        sig_Y" : "!     X         Y");
        rule();
    }

    std::string f;
    get_yformat(factor, f);
    // The 2 repeats the field for intensity and sigma, so a factor of 100 gives (1x,F15.5,2F16.6).
    // This layout is used for time-of-flight data when patterns 1 and 2 both have sigmas.
    const std::string difference_layout = "(1x,F15.5,2" + f + ")";
    // A sigma has no sign: a negative factor turns the intensities only, and a negative sigma
    // would read back as none.
    const float sigma_factor = std::fabs(factor);
    const int x_decimals = x_column_decimals(p);
    // The largest values are taken after scaling and over the saved points alone, so the range
    // test here must stay the same as in the writing loop. Written as a negation, it also drops an
    // X that is NaN.
    float largest_y = 0.0f, largest_s = 0.0f;
    for (int i = 1; i <= cp::nombre_de_points(p); ++i) {
        const float x = cp::X(i, p);
        if (!(x >= x_range_min && x <= x_range_max))
            continue;
        largest_y = std::max(largest_y, std::fabs(factor * cp::Y(i, p)));
        if (sigma_column)
            largest_s = std::max(largest_s, std::fabs(sigma_factor * cp::sigY(i, column)));
    }
    const int y_decimals = count_column_decimals(5, largest_y),
              s_decimals = count_column_decimals(5, largest_s);
    int count = 0;
    for (int i = 1; i <= cp::nombre_de_points(p); ++i) {
        const float x = cp::X(i, p);
        if (!(x >= x_range_min && x <= x_range_max))
            continue;
        ++count;
        const float y = factor * cp::Y(i, p);
        if (sigma_column && both_sigma && cp::data_tof) {
            rt::write_unit(Out, difference_layout, {x, y, sigma_factor * cp::sigY(i, column)});
        } else if (sigma_column) {
            const float s = sigma_factor * cp::sigY(i, column);
            // The X field needs no extra blank because the 1x supplies one. The format is rebuilt
            // for each point, since a field widens for the value that needs it while the decimals
            // stay those of the column.
            rt::write_unit(Out,
                           "(1x," + xy_field(10, x_decimals, x) + "," +
                               xy_field(15, y_decimals, y, true) + "," +
                               xy_field(15, s_decimals, s, true) + ")",
                           {x, y, s});
        } else {
            rt::write_unit(Out,
                           "(1x," + xy_field(10, x_decimals, x) + "," +
                               xy_field(15, y_decimals, y, true) + ")",
                           {x, y});
        }
    }
    // The close comes first in the condition, so it runs in CMD mode too and a failed write is
    // reported there. Only the success message is left out.
    if (!close_written(name) || cmd)
        return;
    detail::message(rt::write_fmt("(3a,i5,a)", {" The ", name, " has been created: it contains ",
                                                count, " points"}),
                    "Curvista message:");
}

// Resamples the current pattern on a constant step through a spline and writes it as rows of
// counts under a line with minimum, step, maximum and title. The grid is taken from the dialog, or
// in CMD mode worked out from the pattern.
void save_as_instrm_0_file(std::string_view mode) {
    const bool cmd = mode == "CMD";
    if (cp::NPAT < 1)
        return;
    const int p = current();
    const int last = cp::NPAT;
    const int format = cp::data_file(p).format_number;
    const bool raw = last <= cp::raw_sigma.size() && cp::raw_sigma(last);
    int layout = 1;
    std::string name;
    const int n = cp::nombre_de_points(p);
    if (!cmd) {
        if (raw)
            detail::message(format == 3 || format == 7
                                ? " !! Data will be multiplied by the mean number of detector for "
                                  "each counting: sigmas will not be rigourously right !!"
                                : " !! Warning: Sigmas will not be rigourously right !!",
                            "Curvista message:");
        if (!dialog_box_2theta_limits(layout))
            return;
        const std::string full(trim(cp::data_file(p).full_name));
        name = (full.empty() ? std::string(trim(without_folder(cp::data_file(p).name)))
                             : before_last_dot(without_folder(full))) +
               "_INSTRM0.dat";
    } else {
        // About ten points fewer than the pattern over its whole range.
        if (n < 12)
            return;
        layout = 1;
        name = before_last_dot(trim(cp::current_file_name)) + "_INSTRM0.dat";
        // From the lowest x to the highest, whichever way the pattern runs (d after a
        // conversion runs downwards).
        x_range_min = std::min(cp::X(1, p), cp::X(n, p));
        x_range_max = std::max(cp::X(1, p), cp::X(n, p));
        // Dividing by n - 11 gives n - 10 grid points: 1001 points make 990 steps and 991 points.
        // The test for n below 12 keeps the divisor at 1 or more.
        x_range_step = (x_range_max - x_range_min) / static_cast<float>(n - 11);
    }
    // A zero step, as from a pattern whose ends have the same X, would divide by zero in the point
    // count. The negated test refuses NaN as well, and it stands before create so that no file is
    // touched.
    if (!(x_range_step > 0.0f) || n < 1)
        return;
    if (!create(name))
        return;

    if (layout == 1) {
        line("! INSTRM_0 file created by Curvista:");
        std::string folder, shown;
        macros::get_name_directory(trim(cp::data_file(p).full_name), shown, folder);
        line("!  Initial file:   " + std::string(trim(folder)) + std::string(trim(shown)));
        line("!  Initial format: " + format_label(cp::data_file(last).format_number));
        if (cp::data_2theta)
            wave_line("!  WAVE (A):          ");
        line("! ");
        if (format == 3 || format == 7) {
            line("!   Initial data have been multiplied by the mean number of detector");
            line("!   for each counting: sigmas will not be rigourously right !!");
        } else if (raw) {
            line("! !! Warning: Sigmas will not be rigourously right !!");
        }
        line("! ");
    } else {
        // The Checkcell layout has four empty lines where the other has its commented header.
        for (int k = 0; k < 4; ++k)
            line("");
    }

    // One is added for the end point and a half to round the quotient, since the division may fall
    // just under a whole number. From 10 to 20 by 0.1 gives 100 + 1.5, cut to 101 points.
    const int npts = static_cast<int>((x_range_max - x_range_min) / x_range_step + 1.5f);
    file_npts = npts;
    // The maximum is moved onto the grid so that the three numbers of the header agree with the
    // count. From 10 by 0.1, a maximum of 20.04 becomes 20.0 and one of 20.06 becomes 20.1.
    x_range_max = x_range_min + static_cast<float>(npts - 1) * x_range_step;
    rt::write_unit(Out, "(3(1x,f14.6),2x,a)",
                   {x_range_min, x_range_step, x_range_max, std::string(trim(cp::title_text))});

    // The spline's search wants x upwards: a pattern that runs downwards is taken in reverse.
    std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), y2(x.size());
    const bool downwards = n > 1 && cp::X(1, p) > cp::X(n, p);
    for (int i = 1; i <= n; ++i) {
        // With five points running downwards, point 1 goes to index 4 and point 5 to index 0. X
        // and Y use the same j, so the pairs stay together.
        const auto j = static_cast<std::size_t>(downwards ? n - i : i - 1);
        x[j] = cp::X(i, p);
        y[j] = mean_detector_count * cp::Y(i, p);
    }
    // This fills y2, which splint needs for every grid point below; it must run after x and y are
    // complete and in rising order.
    math::derivee_seconde(x, y, n, y2);
    // A negative npts would turn into a huge size when converted to an unsigned type, so it is
    // held at 0.
    std::vector<int> counts(static_cast<std::size_t>(std::max(npts, 0)));
    std::vector<float> values(counts.size());
    float largest = 0.0f;
    for (int k = 0; k < npts; ++k) {
        float v = 0.0f;
        math::splint(x, y, n, y2, x_range_min + static_cast<float>(k) * x_range_step, v);
        values[static_cast<std::size_t>(k)] = v;
        if (std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
        // A spline over repeated abscissae gives no number: no count, rather than a cast
        // whose result the language leaves undefined.
        const double r = std::floor(static_cast<double>(v) + 0.5);
        counts[static_cast<std::size_t>(k)] =
            std::isfinite(r) ? static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0)) : 0;
    }
    // The refinement's layout keeps whole counts while the largest reaches 1000; counts
    // normalised below that keep their figures in decimals (as whole counts they were all 0 or
    // 1), and a count past the range of whole numbers (summed frames of 1E10) its value as a
    // real, as the engine's own count files do. The Checkcell layout keeps whole counts.
    const int decimals = layout == 1 ? rt::count_decimals(largest) : 0;
    // Ten counts a line in eight columns; the refinement reads them by blanks, so a count of
    // ten million or more keeps a blank before it in a field of its own width.
    for (int first = 0; first < npts; first += 10) {
        // Ten values a row, with a shorter last row when npts is not a multiple of ten: 991 points
        // give 99 full rows and one with a single value.
        std::string row;
        for (int k = first; k < std::min(npts, first + 10); ++k) {
            const float v = values[static_cast<std::size_t>(k)];
            // A value that is not finite takes the whole-number path because its count was set to
            // 0 above. The bound of 2.0E9 lies under the largest int, 2147483647, so a clamped
            // count is not written in place of the real value in this layout.
            const bool whole =
                layout != 1 || !std::isfinite(v) || (decimals == 0 && std::fabs(v) < 2.0E9f);
            row += whole ? rt::spaced_i(8, counts[static_cast<std::size_t>(k)])
                         : rt::spaced_f(8, decimals, v);
        }
        rt::write_unit(Out, "(a)", {row});
    }
    if (!close_written(name) || cmd)
        return;
    detail::message(rt::write_fmt("(3a,i5,a)", {" The ", name, " has been created: it contains ",
                                                npts, " points"}),
                    "Curvista message:");
}

namespace {

// The header of the .XYY and .XYN files after their first line.
void multi_header() {
    // These lines name one source file and its format, which would be wrong for patterns read from
    // several files, so in that case nothing is written.
    if (cp::nb_data_files != 1)
        return;
    const int p = current();
    line("! initial file:   " + std::string(trim(cp::data_file(p).full_name)));
    rt::write_unit(Out, "(a,i3)", {"! initial format: ", cp::data_file(p).format_number});
    if (cp::data_2theta)
        wave_line("! WAVE (A): ");
    line("! X_data : " + cp::x_legend_text);
    line("! Y_data : " + cp::y_legend_text);
    rule();
}

// The text is cut to width before the padding is worked out; otherwise the unsigned subtraction
// would wrap round for a longer text. "X_1" in 16 columns gets 13 blanks before it.
std::string right(std::string_view text, std::size_t width) {
    const std::string t(text.substr(0, width));
    return std::string(width - t.size(), ' ') + t;
}

// A name from the save dialog, with the extension added when it has none; false when
// cancelled.
bool save_name(std::string_view title, std::string_view filter_name, std::string_view pattern,
               std::string_view extension, std::string proposed, std::string &chosen) {
    const seam::File_Filter filters[] = {{std::string(filter_name), std::string(pattern)}};
    if (seam::save_file_name(proposed, title, cp::working_directory, filters) == 0)
        return false;
    std::string name(trim(proposed));
    if (name.empty())
        return false;
    // Only the file name is searched for a dot, so a folder such as data.v2 does not pass for an
    // extension.
    if (without_folder(name).find('.') == std::string::npos)
        name += std::string(extension);
    chosen = name;
    return true;
}

// The name the save dialog proposes, once per run.
bool choose_name(std::string &proposed, std::string_view filter_name, std::string_view pattern,
                 std::string_view extension, std::string &chosen) {
    // proposed belongs to the caller and is filled when it is empty, so while it keeps its text
    // later calls offer the same name, even with another pattern selected. save_name works on a
    // copy, so what the user types is not stored in it.
    if (proposed.empty())
        proposed = before_last_dot(without_folder(cp::data_file(current()).full_name)) +
                   std::string(extension);
    // Dropping the star turns "*.XYY" into ".XYY", the extension added to a typed name that has
    // none.
    return save_name("Select a file name to save the data:", filter_name, pattern,
                     pattern.substr(1), proposed, chosen);
}

bool in_window(float x, bool closed) {
    float lo = cp::x_min_user, hi = cp::x_max_user;
    // No window set yet: every point.
    if (lo > hi)
        return true;
    return closed ? x >= lo && x <= hi : x > lo && x < hi;
}

void written_message(const std::string &name) {
    detail::message(" The multicolumns " + name + " file has been created", "Curvista message:");
    if (cp::write_log) {
        curvista_log::write_log_file("> Save data in " + name);
        curvista_log::write_log_file(
            rt::write_fmt("(10x,a)", {cp::computed_curve_title.substr(0, 128)}));
    }
}

} // namespace

bool save_colonnes_yy_dialog_box(std::vector<int> &selected) {
    if (dialog_hooks.columns_yy)
        return dialog_hooks.columns_yy(selected);
    // One integer per pattern, ticked at the start. The items point straight into this vector, so
    // it must not be resized until the dialog has returned.
    selected.assign(static_cast<std::size_t>(cp::NPAT), 1);
    std::vector<seam::Dialog_Item> items;
    for (int k = 1; k <= cp::NPAT; ++k)
        items.push_back(item(seam::Item_Kind::Check_Box, curvista_operations::pattern_file_name(k),
                             nullptr, &selected[static_cast<std::size_t>(k - 1)]));
    ok_cancel(items);
    return seam::dialog_box(items, "Select Y columns to save:") == seam::Dialog_Ok;
}

// Writes the chosen patterns one below the other, with a single X column and a Y column for each
// pattern. Patterns on different X grids can thus share a file: each row fills the columns of its
// own pattern and leaves the others blank.
void save_as_xyy_file() {
    if (cp::NPAT < 1)
        return;
    std::vector<int> selected;
    if (!save_colonnes_yy_dialog_box(selected))
        return;
    std::string name;
    if (!choose_name(proposed_xyy_name, "XYY files", "*.XYY", ".xyy", name))
        return;
    if (!create(name))
        return;
    line("! XYY file created by Curvista");
    multi_header();
    const bool sig = cp::sigma_arrays;
    // The mark and fifteen columns match the blank and f15.5 of the X column below. Names are cut
    // to 14 characters, and to 9 inside sig( ), which also makes 14, so each title starts with a
    // blank.
    std::string titles = "!" + right(std::string(trim(cp::x_legend_text)).substr(0, 14), 15);
    std::vector<int> columns;
    for (int k = 1; k <= cp::NPAT; ++k) {
        if (!selected[static_cast<std::size_t>(k - 1)])
            continue;
        columns.push_back(k);
        const std::string shown = curvista_operations::pattern_file_name(k);
        titles += "\t" + right(shown.substr(0, 14), 15);
        if (sig)
            titles += "\t" + right("sig(" + shown.substr(0, 9) + ")", 15);
    }
    line(titles);
    for (const int k : columns) {
        const auto [y_decimals, s_decimals] = pattern_decimals(k);
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            const float x = cp::X(i, k);
            if (!in_window(x, true))
                continue;
            std::string out = rt::write_fmt("(1x,f15.5)", {x});
            // The columns are walked in the order in which their titles were written, and each one
            // adds its tab even when blank. The sigma column depends on sig alone, as it does in
            // the titles, so titles and values stay in step.
            for (const int c : columns) {
                if (c == k) {
                    out += "\t" + count_text(y_decimals, cp::Y(i, k));
                    // A pattern without sigmas leaves its column blank rather than invent them.
                    if (sig && has_sigma(k))
                        out += "\t" + count_text(s_decimals, cp::sigY(i, k));
                    else if (sig)
                        out += "\t" + std::string(15, ' ');
                } else {
                    out += "\t" + std::string(15, ' ');
                    if (sig)
                        out += "\t" + std::string(15, ' ');
                }
            }
            line(out);
        }
    }
    if (close_written(name))
        written_message(name);
}

// Asks separately for the X and the Y column of each pattern, with everything ticked at first. At
// least one tick is required here; a hook's answer is passed on without that test.
bool save_colonnes_dialog_box(std::vector<int> &x_selected, std::vector<int> &y_selected) {
    if (dialog_hooks.columns)
        return dialog_hooks.columns(x_selected, y_selected);
    x_selected.assign(static_cast<std::size_t>(cp::NPAT), 1);
    y_selected.assign(static_cast<std::size_t>(cp::NPAT), 1);
    std::vector<seam::Dialog_Item> items;
    for (int k = 1; k <= cp::NPAT; ++k) {
        const std::string shown = curvista_operations::pattern_file_name(k);
        items.push_back(item(seam::Item_Kind::Check_Box, "X " + shown, nullptr,
                             &x_selected[static_cast<std::size_t>(k - 1)]));
        items.push_back(item(seam::Item_Kind::Check_Box, "Y " + shown, nullptr,
                             &y_selected[static_cast<std::size_t>(k - 1)]));
    }
    ok_cancel(items);
    if (seam::dialog_box(items, "Select X and Y columns to save:") != seam::Dialog_Ok)
        return false;
    for (int k = 0; k < cp::NPAT; ++k)
        if (x_selected[static_cast<std::size_t>(k)] || y_selected[static_cast<std::size_t>(k)])
            return true;
    detail::message("! No selected column !", "Curvista message:");
    return false;
}

// Writes the patterns side by side: row i holds point i of each chosen pattern, with fixed-width
// columns and no tabs. Unlike the .XYY file, a pattern can have its own X column here.
void save_as_multi_file() {
    if (cp::NPAT < 1)
        return;
    std::vector<int> xs, ys;
    if (!save_colonnes_dialog_box(xs, ys))
        return;
    std::string name;
    if (!choose_name(proposed_xyn_name, "Multicolumns files", "*.XYN", ".xyn", name))
        return;
    if (!create(name))
        return;
    line("! XYN file created by Curvista");
    multi_header();
    const bool sig = cp::sigma_arrays;
    std::string titles;
    for (int k = 1; k <= cp::NPAT; ++k) {
        const std::string shown = curvista_operations::pattern_file_name(k);
        if (xs[static_cast<std::size_t>(k - 1)])
            titles += right("X_" + detail::int_text(k), 16);
        if (ys[static_cast<std::size_t>(k - 1)]) {
            titles += right(shown.substr(0, 15), 16);
            if (sig)
                titles += right("sig(" + shown.substr(0, 10) + ")", 16);
        }
    }
    // The titles are cut so that the first always starts with a blank in its 16 columns. Turning
    // that blank into the mark makes the line a comment without shifting the columns.
    if (!titles.empty() && titles[0] == ' ')
        titles[0] = '!';
    line(titles.substr(0, 1024));
    // Sixteen columns, as wide as a value with its blank. It stands in for the points of a pattern
    // shorter than the longest one, so that the columns to its right keep their place.
    const std::string filler = " " + std::string(15, '0');
    int rows = 0;
    std::vector<std::pair<int, int>> decimals;
    for (int k = 1; k <= cp::NPAT; ++k) {
        rows = std::max(rows, cp::nombre_de_points(k));
        // Worked out for every pattern, chosen or not, so that index k - 1 in the rows below finds
        // the numbers of pattern k.
        decimals.push_back(pattern_decimals(k));
    }
    for (int i = 1; i <= rows; ++i) {
        std::string out;
        // Set once a real value has gone into the row. Rows made of filler alone, or left empty by
        // the window, are not written.
        bool any = false;
        for (int k = 1; k <= cp::NPAT; ++k) {
            const bool have = i <= cp::nombre_de_points(k);
            if (xs[static_cast<std::size_t>(k - 1)]) {
                if (have) {
                    rt::write_fmt_append(out, "(1x,f15.5)", {cp::X(i, k)});
                    any = true;
                } else {
                    out += filler;
                }
            }
            if (ys[static_cast<std::size_t>(k - 1)]) {
                if (!have) {
                    // Two fillers when there are sigma columns, one for the intensity and one for
                    // its sigma.
                    out += sig ? filler + filler : filler;
                } else if (in_window(cp::X(i, k), false)) {
                    const auto [y_decimals, s_decimals] = decimals[static_cast<std::size_t>(k - 1)];
                    out += " " + count_text(y_decimals, cp::Y(i, k));
                    if (sig)
                        out += " " + count_text(s_decimals, cp::sigY(i, k));
                    any = true;
                }
            }
        }
        if (any)
            line(out);
    }
    if (close_written(name))
        written_message(name);
}

// Writes each pattern to a file of its own and keeps a list of those files, with their
// temperatures, in a .buf file. No dialog is shown; the names come from the current file name.
void save_as_single_scans() {
    if (cp::NPAT < 1)
        return;
    const std::string base = before_last_dot(without_folder(cp::current_file_name));
    const std::string list = base + "_scans.buf";
    rt::Open_Options replace;
    replace.status = rt::Status::Replace;
    replace.action = rt::Action::Write;
    constexpr int List = 3;
    if (rt::open_unit(List, list, replace) != 0) {
        detail::message("! Problem creating the " + list + " file !", "Curvista message:");
        return;
    }
    const int digits = static_cast<int>(detail::int_text(cp::NPAT).size());
    for (int k = 1; k <= cp::NPAT; ++k) {
        std::string number = detail::int_text(k);
        // The numbers are padded with zeros to the length of the highest, so the files sort in
        // scan order: twelve scans run from _s01 to _s12.
        number = std::string(static_cast<std::size_t>(digits) - number.size(), '0') + number;
        const std::string name = base + "_s" + number + ".dat";
        if (!create(name))
            break;
        line("! File created by Curvista ");
        line("! INITIAL .UXD FILE: " + std::string(trim(cp::current_file_name)));
        rt::write_unit(Out, "(a,i4)", {"! SCAN #:            ", k});
        line("! KESTRAND format:   INSTRM_10 (X,Y,sig)");
        line("! DATE:              " + std::string(trim(date_measured)));
        line("! SAMPLE:            " + std::string(trim(cp::title_text)));
        line("! DIFFRACTOMETER:    ");
        wave_line("! WAVE (A):          ");
        const float t = cp::temperature(k);
        // A temperature of 0.01 or less is treated as not given. The list file uses the same
        // limit, so header and list agree.
        if (t > 0.01f)
            rt::write_unit(Out, "(a,f7.2)", {"! TEMPERATURE        ", t});
        rt::write_unit(Out, "(a,i6)", {"! NUMBER OF DATA:    ", cp::nombre_de_points(k)});
        line("! ");
        float largest = 0.0f;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            largest = std::max(largest, std::fabs(cp::Y(i, k)));
        // The sigmas written here are square roots of the intensities, so the largest sigma is the
        // root of the largest intensity: 400 gives 20. No second pass over the points is needed.
        const int y_decimals = count_column_decimals(5, largest),
                  s_decimals = count_column_decimals(5, std::sqrt(largest));
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            // The absolute value keeps the root real for a negative intensity, as may remain after
            // a background has been taken off.
            const float x = cp::X(i, k), y = cp::Y(i, k), s = std::sqrt(std::fabs(y));
            rt::write_unit(Out,
                           "(1x," + xy_field(15, 5, x) + "," + xy_field(15, y_decimals, y, true) +
                               "," + xy_field(15, s_decimals, s, true) + ")",
                           {x, y, s});
        }
        if (!close_written(name))
            break;
        // The list is extended after the scan file has closed without error, so each entry names a
        // completed file.
        if (t > 0.01f)
            rt::write_unit(List, "(a,5x,f7.2)", {name, t});
        else
            rt::write_record(List, name);
    }
    rt::close_unit(List);
    detail::message(rt::write_fmt("(i4,a)", {cp::NPAT, " individual scan files have been created "
                                                       "(INSTRM10 format)."}),
                    "Curvista message:");
}

namespace {

constexpr double Pi = 3.1415926535897931;

// Point lists stack their blocks in one file.
bool append(const std::string &name) {
    // Unknown opens the file whether or not it exists, and Append writes after what is there.
    // Saving twice under one name therefore adds a second block, where create would replace the
    // first.
    rt::Open_Options add;
    add.status = rt::Status::Unknown;
    add.action = rt::Action::Write;
    add.position = rt::Position::Append;
    if (rt::open_unit(Out, name, add) == 0)
        return true;
    detail::message("! Problem creating the " + name + " file !", "Curvista message:");
    return false;
}

void log_line(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

// The picked points leave their slot and the mouse its picking mode.
void drop_picked_points(int &pending) {
    // pending is the caller's own counter, passed by reference, so one function serves both
    // background and selected points. The number of extra patterns is held at 0 or more.
    pending = 0;
    cp::nb_extra_patterns = std::max(cp::nb_extra_patterns - 1, 0);
}

} // namespace

// Adds the peak list to a file chosen by the user. The .PRN form is bare columns for other
// programs to read; the .APS form has a header above them. The header also decides whether titles
// go to the log.
void save_peak_search_results() {
    const bool prn = peak_file_prn;
    std::string name;
    if (!save_name(
            prn ? "Save results of peak search (*.PRN)" : "Save results of peak search (*.APS)",
            prn ? "*.PRN" : "*.APS", prn ? "*.PRN" : "*.APS", prn ? ".prn" : ".aps", "", name))
        return;
    if (!append(name))
        return;
    const std::string data = without_folder(cp::data_file(current()).full_name);
    if (!prn) {
        line("! data file: " + data);
        line("! Results of the automatic peaks search:  position   intensity    background");
        line("!" + std::string(76, '-'));
    }
    // The number of peaks is the point count of the slot after the patterns, held to the last slot
    // that exists. It is then limited to the size of the peak arrays, so the loops below stay
    // within them.
    const int e = std::min(cp::NPAT + 1, cp::nombre_de_points.size());
    const int n = std::min(cp::nombre_de_points(e), cp::position_pic.size());
    const int i_decimals = count_column_decimals(
                  5, largest_of(n, [](int k) { return cp::intensite_pic(k); })),
              b_decimals = count_column_decimals(
                  5, largest_of(n, [](int k) { return cp::background_pic(k); }));
    for (int k = 1; k <= n; ++k)
        line(rt::write_fmt("(10x,2x,f15.5)", {cp::position_pic(k)}) + "  " +
             count_text(i_decimals, cp::intensite_pic(k)) + "  " +
             count_text(b_decimals, cp::background_pic(k)));
    // The log copy is made after the file has closed properly, and with five fixed decimals
    // instead of the ones chosen for the columns.
    if (!close_written(name) || !cp::write_log)
        return;
    if (!prn) {
        log_line(rt::write_fmt("(10x,2a)", {"! ", data}));
        log_line(rt::write_fmt(
            "(10x,a)",
            {"! Results of the automatic peaks search:    position   intensity   background"}));
        log_line(rt::write_fmt("(10x,a)", {"!" + std::string(77, '-')}));
    }
    for (int k = 1; k <= n; ++k)
        log_line(rt::write_fmt("(10x,3(2x,f15.5))",
                               {cp::position_pic(k), cp::intensite_pic(k), cp::background_pic(k)}));
}

// Saves the picked background points, which lie in the slot after the patterns. Answering No
// discards them, while cancelling the file name or failing to open the file leaves them pending
// for another try.
void save_background_points() {
    if (cp::background_points_count <= 0)
        return;
    const int e = std::min(cp::NPAT + 1, cp::nombre_de_points.size());
    if (seam::message_box("Save background points ?", "Curvista message:",
                          seam::MB_YESNO | seam::MB_ICONQUESTION) == seam::IDNO) {
        drop_picked_points(cp::background_points_count);
        return;
    }
    std::string name;
    if (!save_name("Save as background file (*.BGR)", "*.BGR; *.BF", "*.BGR; *.BF", ".BGR", "",
                   name))
        return;
    if (!append(name))
        return;
    const int p = current(), n = cp::nombre_de_points(e);
    line("! Data file : " + std::string(trim(cp::data_file(p).full_name)));
    rt::write_unit(Out, "(a,i4)", {"! Format:    ", cp::data_file(p).format_number});
    rt::write_unit(Out, "(a,i6)", {"! Number of background points: ", n});
    line("! background:  positions   intensity: ");
    line("!--------------------------------------");
    const int decimals =
        count_column_decimals(5, largest_of(n, [e](int i) { return cp::Y(i, e); }));
    for (int i = 1; i <= n; ++i)
        line(rt::write_fmt("(2x,f15.5)", {cp::X(i, e)}) + "  " + count_text(decimals, cp::Y(i, e)));
    // The result is kept because the points are dropped in either case, while the messages, the
    // log and the offer to edit need a file that was written.
    const bool written = close_written(name);
    if (written) {
        detail::message(
            rt::write_fmt("(3a,i5,a)", {" The ", name, " has been created: it contains ", n,
                                        " background points"}),
            "Curvista message:");
        if (cp::write_log) {
            log_line(rt::write_fmt("(10x,2a,i5,a)",
                                   {"! background file: ", name + ": ", n, " background points"}));
            log_line(rt::write_fmt("(10x,a)", {"! background:  positions   intensity: "}));
            log_line(rt::write_fmt("(10x,a)", {"!--------------------------------------"}));
            for (int i = 1; i <= n; ++i)
                log_line(rt::write_fmt("(2(2x,f15.5))", {cp::X(i, e), cp::Y(i, e)}));
        }
    }
    // This must follow the loops above, which still read the points from their slot.
    drop_picked_points(cp::background_points_count);
    if (written && seam::message_box("Edit background points file ?", "Curvista message:",
                                     seam::MB_YESNO | seam::MB_ICONQUESTION) == seam::IDYES)
        curvista_hooks::call("edition_fichier", edition_fichier, name);
}

// Saves the picked points with their position converted to the related quantities. The unit of the
// X axis, the kind of measurement and whether its constant is known decide which columns appear;
// the header is chosen first and the rows follow the same conditions.
void save_selected_points() {
    if (cp::selected_points_count <= 0)
        return;
    const int e = std::min(cp::NPAT + 1, cp::nombre_de_points.size());
    if (seam::message_box("Save selected points ?", "Curvista message:",
                          seam::MB_YESNO | seam::MB_ICONQUESTION) == seam::IDNO) {
        drop_picked_points(cp::selected_points_count);
        return;
    }
    // With several data files the constants are taken from the first pattern whose trace is shown,
    // in place of the selected one. If none is shown the current pattern is kept.
    int ref = current();
    if (cp::nb_data_files != 1)
        for (int k = 1; k <= cp::NPAT; ++k)
            if (k <= cp::trace_pattern.size() && cp::trace_pattern(k)) {
                ref = k;
                break;
            }
    // A constant below 1E-6 becomes 0, which stands for unknown in all the tests below and keeps
    // it out of the divisions. w serves angles; c links d to a time of flight as d = x / c and to
    // an energy as d = c / x.
    const double w = cp::longueur_d_onde(ref) >= 1.0E-6f ? cp::longueur_d_onde(ref) : 0.0;
    const double c = cp::p1(ref) >= 1.0E-6f ? cp::p1(ref) : 0.0;
    std::string name;
    if (!save_name("Save selected points (.PIC)", "*.PIC", "*.PIC", ".PIC", "", name))
        return;
    if (!append(name))
        return;

    // Also the index into measured and first, so the order of their texts must stay angle, time of
    // flight, energy.
    const int kind = cp::data_tof ? 1 : cp::data_energy ? 2 : 0;
    const char *measured[] = {"2Theta(deg.)", "tof(micrsec)", "Energy(Kev) "};
    const std::string A = "\xC5";
    // Held within 1 to 5 because it indexes lead as space - 1.
    const int space = std::clamp(cp::x_space, 1, 5);
    const bool known = kind == 0 ? w > 0 : c > 0;
    std::vector<std::string> head;
    if (space == 1) {
        const char *first[] = {"#     2Theta(deg.)", "#    tof(micrsec.)", "#    Energy (KeV) "};
        if (!known) {
            head.push_back(std::string(first[kind]) + "   intensity");
        } else {
            if (kind == 0) {
                head.push_back("#");
                head.push_back(rt::write_fmt(
                    "(a,3(2x,f10.5))", {"# Wave (A): ", cp::wave[0], cp::wave[1], cp::wave[2]}));
                head.push_back("#");
            }
            head.push_back(std::string(first[kind]) + "        d(" + A + ")       Q(" + A +
                           "-1)      sinTh/l    intensity");
        }
    } else {
        const std::string q = "Q(" + A + "-1)", d = "d(" + A + ")";
        const std::string lead[] = {"", "#          " + q + "        " + d + "      sinTh/l ",
                                    "#            " + d + "      " + q + "      sinTh/l ",
                                    "#         sinTh/l      " + q + "         " + d + " ",
                                    "#         sinTh/l      " + q + "       1/" + d + " "};
        head.push_back(lead[space - 1] + measured[kind] + " intensity");
    }
    const std::string dashes = "#" + std::string(80, '-');
    for (const auto &h : head)
        line(trim_right(std::string_view(h).substr(0, 128)));
    line(dashes);
    if (cp::write_log) {
        log_line("! PIC file: " + name);
        for (const auto &h : head)
            log_line(trim_right(std::string_view(h).substr(0, 128)));
        log_line(dashes);
    }

    const int n = cp::nombre_de_points(e);
    // Bragg's law gives the sine of theta as w / (2d): w = 1.54 and d = 3.08 give 0.25, a 2theta
    // of about 28.96 degrees. The 180 degrees set at first remain when the wavelength is unknown
    // or d is 0.
    const auto two_theta = [&](double dd) {
        float t = 180.0f;
        if (w > 0 && dd != 0.0)
            curvista_operations::bragg_get_2theta(static_cast<float>(w / (2.0 * dd)), t);
        return t;
    };
    for (int k = 1; k <= n; ++k) {
        const double x = cp::X(k, e);
        const float I = cp::Y(k, e);
        std::vector<float> v;
        if (space == 1) {
            if (!known) {
                v = {static_cast<float>(x), I};
            } else {
                double d = 0;
                if (kind == 0)
                    d = w / (2.0 * std::sin(x * Pi / 360.0));
                else
                    d = kind == 1 ? x / c : c / x;
                const double q = 2.0 * Pi / d, stl = 1.0 / (2.0 * d);
                v = {static_cast<float>(x), static_cast<float>(d), static_cast<float>(q),
                     static_cast<float>(stl), I};
            }
        } else {
            double d = 0, q = 0, stl = 0, third = 0;
            // Here x is q for space 2, d for 3, sin(theta)/lambda for 4 and 1/d for 5. The other
            // quantities are derived from it, and d has to be found in each case because the
            // measured position is computed from it.
            if (space == 2) {
                q = x;
                d = std::fabs(q) > 1.0E-6 ? 2.0 * Pi / q : 0.0;
                stl = q / (4.0 * Pi);
                third = stl;
            } else if (space == 3) {
                d = x;
                q = 2.0 * Pi / d;
                stl = 1.0 / (2.0 * d);
                third = stl;
            } else {
                // Both forms lead to the same point: 0.25 in space 4 and 0.5 in space 5 each give
                // d = 2 and q = 3.1416.
                q = (space == 4 ? 4.0 : 2.0) * Pi * x;
                d = space == 4 ? 1.0 / (2.0 * x) : 1.0 / x;
            }
            const float second = static_cast<float>(space == 2 ? d : q);
            const float third_column = static_cast<float>(space <= 3 ? third : d);
            // An angle goes through two_theta, a time of flight is c * d and an energy c / d.
            // Without c the measured position is left out: spaces 2 and 3 then keep X and
            // intensity, the others X, two derived columns and intensity.
            if (kind == 0)
                v = {static_cast<float>(x), second, third_column, two_theta(d), I};
            else if (!known)
                v = space <= 3 ? std::vector<float>{static_cast<float>(x), I}
                               : std::vector<float>{static_cast<float>(x), second, third_column, I};
            else
                v = {static_cast<float>(x), second, third_column,
                     static_cast<float>(kind == 1 ? c * d : c / d), I};
        }
        rt::OutList items;
        items.add(k);
        items.add_all(std::span<const float>(v));
        const std::string text =
            rt::write_fmt(v.size() > 2 ? "(1x,i3,5(1x,f15.5))" : "(1x,i3,2(1x,f15.5))", items);
        line(trim_right(std::string_view(text).substr(0, 128)));
        log_line(trim_right(std::string_view(text).substr(0, 128)));
    }
    close_written(name);
    // The points are dropped even if the close reported an error, so they cannot be saved a second
    // time from here.
    drop_picked_points(cp::selected_points_count);
}

// Saves slot p in full, without a range or window. The limit is the number of slots and not NPAT,
// so a slot after the patterns, such as one holding a difference, can be saved as well.
void save_as_sup_file(int p) {
    if (p < 1 || p > cp::nombre_de_points.size())
        return;
    std::string name;
    if (!save_name("Select a file name to save the data:", "Save data in a file (XY format)", "*.*",
                   ".XY", "", name))
        return;
    if (!create(name))
        return;
    std::string shown, folder;
    macros::get_name_directory(name, shown, folder);
    const std::string note(trim(cp::computed_curve_title.substr(0, 128)));
    line("! " + note);
    line("!");
    line("! Saved as Sup. File in Curvista");
    line("! Saved in Directory: " + std::string(trim(folder)));
    line("! File: " + std::string(trim(shown)));
    rule();
    // Both conditions are needed: without separate sigma arrays sigma_of would fall back on the
    // shared first column, which may belong to another pattern.
    const bool with_sigma = has_sigma(p) && cp::sigma_arrays;
    const auto [y_decimals, s_decimals] = pattern_decimals(p);
    for (int i = 1; i <= cp::nombre_de_points(p); ++i) {
        std::string out = rt::write_fmt("(10x,2x,f15.5)", {cp::X(i, p)}) + "  " +
                          count_text(y_decimals, cp::Y(i, p));
        if (with_sigma)
            out += "  " + count_text(s_decimals, sigma_of(i, p));
        line(out);
    }
    if (!close_written(name))
        return;
    if (cp::write_log) {
        log_line(rt::write_fmt("(3a)", {"> Save data in", " \"" + name + "\"", " file"}));
        log_line(rt::write_fmt("(10x,a)", {note}));
    }
    detail::message("The " + name + " has been created", "Curvista message:");
}

} // namespace curvista_data_files
