// The driver of the pattern reader: opening, dispatch by instrument code and
// the common tail; the helpers every layout uses.
#include "engine/data_files/powder_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>

#include "engine/data_files/powder_data_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data {

namespace detail {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

Pattern_View pattern_view(int n) {
    auto &p = lkrn_work_arrays::Point_Arrays;
    Pattern_View v;
    v.n = n;
    v.rows = p.TXV.extent(0);
    const std::size_t c = static_cast<std::size_t>(n - 1);
    v.x = &p.TXV(0, c);
    v.y = &p.Y(0, c);
    v.var = &p.VAR(0, c);
    v.yc = &p.YC(0, c);
    v.bk = &p.BK(0, c);
    v.iww = &p.IWW(0, c);
    return v;
}

int max_point() {
    return lkrn_run_dimensions::Run_Dimensions.MaxPOINT;
}

int read_line(std::string &line) {
    const int ios = rt::read_record(Data_Unit, line);
    if (ios == 0 && line.size() > Line_Length)
        line.resize(Line_Length);
    return ios;
}

std::string data_file_name(int n) {
    if (n < 1 || n > g::Max_Patterns)
        return {};
    return std::string(lkrn_text::trim(g::Run_File_Names[static_cast<std::size_t>(n)])) +
           std::string(lkrn_text::trim(g::Data_File_Extension(n)));
}

int earlier_patterns_naming(int p, std::initializer_list<int> layouts) {
    int n = 0;
    for (int m = 1; m < p && m <= g::Max_Patterns; ++m) {
        const int job = t::Job(m);
        const bool reads = std::abs(job) < 2 || job == 4; // a calculated pattern reads no file
        const int ins = t::Ins(m);
        n += reads && !g::Integrated_Intensity_Pattern(m) &&
             std::find(layouts.begin(), layouts.end(), ins) != layouts.end() &&
             data_file_name(m) == data_file_name(p);
    }
    return n;
}

long data_line() {
    return rt::unit_record(Data_Unit).value_or(0);
}

namespace {
// The pattern being read, for the fault record of a stop.
int pattern_in_hand = 0;
} // namespace

void set_pattern_in_hand(int n) {
    pattern_in_hand = n;
}

// The first reason given for a stop is the one kept.
void record_fault(std::string_view reason) {
    if (Data_File_Fault.reason.empty())
        Data_File_Fault = {data_file_name(pattern_in_hand), std::string(lkrn_text::trim(reason))};
}

void stop(std::string_view text) {
    record_fault(text);
    lkrn_front_end::Stop_Warning(text, 1);
    throw rt::Program_Stop(std::string(lkrn_text::trim(text)), 1); // Stop_Warning never returns
}

void error_stop() {
    stop(" Error on Intensity file, check your instr parameter! ");
}

void read_error(int n, int iostat) {
    stop(" => Error reading the data file " + data_file_name(n) + " at line " +
         rt::int_text(data_line()) + ": " + rt::iostat_message(iostat));
}

void too_many_points(long count) {
    const int mp = max_point();
    listing_fmt("(a,1x,i0,a/22x,i0,a)",
                {" => Program can handle", mp, " points, ", count, " points were input"});
    // The message buffer holds 80 characters.
    const std::string text =
        rt::write_fmt("(a,1x,i0,a,i0,a)",
                      {" => Program can handle", mp, " points, ", count, " points were input"});
    lkrn_front_end::Write_Message(lkrn_text::trim_right(std::string_view(text).substr(0, 80)));
    stop(" Too many points ");
}

void free_format_error(int n) {
    const auto &st = lkrn_string_utilities::FindFMT_State;
    lkrn_front_end::Write_Message(" Error reading a profile DATA file:" +
                                  (n > 0 ? " " + data_file_name(n) : std::string()));
    for (int i = 0; i < std::min(st.message_lines.line_count, 5); ++i)
        lkrn_front_end::Write_Message(st.message_lines.lines[static_cast<std::size_t>(i)]);
    if (st.message_lines.line_count > 0)
        record_fault(st.message_lines.lines[0]);
    stop(" Program interrupted");
}

void listing(std::string_view text) {
    rt::write_record(Listing, text);
}

void listing_fmt(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(Listing, fmt, items);
}

bool temperature_keyword(int n, std::string_view line) {
    const std::size_t k = line.find("TSAMP");
    if (k == std::string_view::npos)
        return true;
    float temp = 0.0f;
    if (rt::read_list(line.substr(k + 5), {temp}) != 0) {
        t::Sample_Temperature(n) = 0.0f;
        return false;
    }
    t::Sample_Temperature(n) = temp;
    return true;
}

void check_point_count(long count) {
    if (count > max_point())
        too_many_points(count);
}

int point_count(float thmin, float step, float thmax, float c) {
    const float span = (thmax - thmin) / step;
    if (step == 0.0f || !std::isfinite(span) || span < 0.0f)
        error_stop();
    const float r = span + c;
    if (r >= static_cast<float>(max_point()) + 1.0f)
        too_many_points(r < 2.0e9f ? static_cast<long>(r) : 2000000000L);
    return static_cast<int>(r);
}

void data_identity_line(int n) {
    if (t::Rpa < 1)
        return;
    rt::write_unit(Rpa_Unit, "(a,i8,i4,f12.2)",
                   {"DATT ", t::Numor(n), Bank_Number, t::Sample_Temperature(n)});
}

void refuse_negative_sigma(int n, int i, float sigma, long line) {
    if (!(sigma < 0.0f))
        return;
    stop(" => Error in the data file " + data_file_name(n) +
         (line > 0 ? ", line " + rt::int_text(line) : std::string()) + ": negative sigma " +
         std::string(lkrn_text::trim(rt::write_fmt("(g14.6)", {sigma}))) + " of point " +
         rt::int_text(i));
}

void refuse_cut_last_line(int n, std::string_view line, int read_fields, int &fields_before) {
    constexpr std::string_view blanks = " \t,\r";
    int fields = 0;
    for (std::size_t at = line.find_first_not_of(blanks);
         at != std::string_view::npos && fields < read_fields;
         at = line.find_first_not_of(blanks, at)) {
        ++fields;
        at = line.find_first_of(blanks, at);
    }
    if (fields < fields_before && rt::unit_record_unended(Data_Unit))
        stop(" => Error in the data file " + data_file_name(n) + ", line " +
             rt::int_text(data_line()) + ": the file ends inside the line, which holds " +
             rt::int_text(fields) + " of the " + rt::int_text(fields_before) +
             " values of the line before: \"" + std::string(lkrn_text::trim(line)) + "\"");
    fields_before = fields;
}

} // namespace detail

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using namespace detail;

// Whether pattern n's extension was found by the search rather than given.
bool Extension_Searched = false;

// The next pattern after n that reads a powder pattern (0 for none).
int next_powder_pattern(int n) {
    const int npatt = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, g::Max_Patterns);
    for (int m = n + 1; m <= npatt; ++m)
        if (!g::Integrated_Intensity_Pattern(m))
            return m;
    return 0;
}

// Tail step 1: the file stays open when the next powder pattern names the same
// file; a blank extension there names the file that the search found here.
void keep_or_close(int n) {
    const int m = next_powder_pattern(n);
    bool same = false;
    if (m != 0) {
        auto name = [](int p) {
            return std::string(lkrn_text::trim(g::Run_File_Names[static_cast<std::size_t>(p)]));
        };
        auto ext = [](int p) -> std::string & { return g::Data_File_Extension(p); };
        const std::string_view next_ext = lkrn_text::trim(ext(m));
        same = name(m) == name(n) &&
               (next_ext == lkrn_text::trim(ext(n)) || (next_ext.empty() && Extension_Searched));
        if (same && next_ext.empty())
            ext(m) = ext(n);
    }
    if (same) {
        Data_File_Open = true;
    } else {
        rt::close_unit(Data_Unit);
        Data_File_Open = false;
    }
}

// The number of the first line of the file that match accepts (0 when none does, or when the
// file no longer opens): the data are read again only to name a line in a refusal.
template <class Match> long first_line_where(const std::string &file, Match match) {
    const int unit = rt::free_unit(500, 999);
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, file, opt) != 0)
        return 0;
    std::string line;
    long found = 0;
    for (long no = 1; found == 0 && rt::read_record(unit, line) == 0; ++no)
        if (match(line))
            found = no;
    rt::close_unit(unit);
    return found;
}

// The next word of line from i on, as the free-format reader splits words, and its value:
// false past the last word; ok false for a word that does not read as a number.
bool next_value(const std::string &line, std::size_t &i, float &v, bool &ok) {
    const std::size_t b = line.find_first_not_of(" \t,;", i);
    if (b == std::string::npos)
        return false;
    const std::size_t e = std::min(line.find_first_of(" \t,;", b), line.size());
    ok = rt::read_list(std::string_view(line).substr(b, e - b), {v}) == 0;
    i = e;
    return true;
}

// The first line of the file holding a value that reads as NaN or infinite (0 for
// none): only looked for when such a value is in the pattern.
long line_of_non_finite(const std::string &file) {
    return first_line_where(file, [](const std::string &line) {
        std::size_t i = 0;
        float v = 0.0f;
        bool ok = false;
        while (next_value(line, i, v, ok))
            if (ok && !std::isfinite(v))
                return true;
        return false;
    });
}

// NaN or an infinite value in any column would reach every sum of the refinement.
void refuse_non_finite(int n) {
    const Pattern_View v = pattern_view(n);
    for (int i = 1; i <= v.NPTS(); ++i) {
        if (std::isfinite(v.X(i)) && std::isfinite(v.Y(i)) && std::isfinite(v.VAR(i)))
            continue;
        const std::string file = data_file_name(n);
        const long line = line_of_non_finite(file);
        stop(" => Error in the data file " + file +
             (line > 0 ? ", line " + rt::int_text(line) : std::string()) + ": point " +
             rt::int_text(i) + " holds a value that is NaN or infinite");
    }
}

// The line of the file whose first value is the x of point i (0 when none is): the
// c-th line that starts with that value, c being how often points 1..i hold it.
long line_of_point_x(const std::string &file, const Pattern_View &v, int i) {
    long wanted = 0;
    for (int j = 1; j <= i; ++j)
        wanted += v.X(j) == v.X(i) ? 1 : 0;
    return first_line_where(file, [&](const std::string &line) {
        std::size_t at = 0;
        float x = 0.0f;
        bool ok = false;
        return next_value(line, at, x, ok) && ok && x == v.X(i) && --wanted == 0;
    });
}

// The reflections' point windows and every step between points take x as rising: a point
// out of order, or one repeated, would be fitted at the wrong place without a word.
void refuse_unordered(int n) {
    const Pattern_View v = pattern_view(n);
    auto x_text = [&](int i) {
        return std::string(lkrn_text::trim(rt::write_fmt("(f14.5)", {v.X(i)})));
    };
    for (int i = 2; i <= v.NPTS(); ++i) {
        if (v.X(i) > v.X(i - 1))
            continue;
        const std::string file = data_file_name(n);
        const long line = t::Constant_Step(n) == 1 ? 0 : line_of_point_x(file, v, i);
        stop(" => Error in the data file " + file +
             (line > 0 ? ", line " + rt::int_text(line) : std::string()) + ": the x of point " +
             rt::int_text(i) + " (" + x_text(i) + ") is not above that of point " +
             rt::int_text(i - 1) + " (" + x_text(i - 1) +
             "): the points must be in rising order of x");
    }
}

void common_tail(int n) {
    const Pattern_View v = pattern_view(n);
    keep_or_close(n);
    refuse_non_finite(n);
    refuse_unordered(n);
    int &npts = v.NPTS();
    // Counting data: a variance not above 1.0E-5 is raised to 1.0. A variance from a sigma
    // of the file is raised only when it is not positive: normalised data keep their weights.
    const float floor = Sigmas_From_File ? 0.0f : 1.0e-5f;
    for (int i = 1; i <= npts; ++i)
        if (!(v.VAR(i) > floor))
            v.VAR(i) = 1.0f;
    const int ste = t::Ste[v.k()];
    if (ste > 1) {
        npts /= ste;
        v.STEP() = static_cast<float>(ste) * v.STEP();
        v.THMAX() = v.THMIN() + static_cast<float>(npts - 1) * v.STEP();
        for (int i = 2; i <= npts; ++i) {
            const int j = 1 + (i - 1) * ste;
            v.X(i) = v.X(j);
            v.Y(i) = v.Y(j);
            v.VAR(i) = v.VAR(j);
            v.IWW(i) = v.IWW(j);
        }
    }
    float ymax = -std::numeric_limits<float>::infinity();
    for (int i = 1; i <= max_point(); ++i)
        ymax = std::max(ymax, v.Y(i));
    t::Ymax_Observed[v.k()] = ymax;
    std::fill(v.yc, v.yc + v.rows, 0.0f);
    if (npts < 2)
        error_stop();
    v.X(npts + 1) = 2.0f * v.X(npts) - v.X(npts - 1);
}

void open_data_file(int n) {
    lkrn_string_utilities::init_findfmt(0);
    Extension_Searched = lkrn_text::trim(g::Data_File_Extension(n)).empty();
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(5, n, 0);
    if (g::Open_Error_Flag)
        stop(g::Open_Error_Message);
}

// An empty file is named as such, not read as a pattern cut short.
void refuse_empty(int n) {
    const std::optional<std::string> file = rt::unit_file(Data_Unit);
    if (file && rt::file_size(*file) == std::uintmax_t{0})
        stop(" => The data file " + data_file_name(n) + " is empty");
}

// Code 13: the reader by the extension's exact spelling.
void read_panalytical(int n) {
    const std::string ext(lkrn_text::trim(g::Data_File_Extension(n)));
    listing("      Data from PANalytical formats");
    listing("      Extension:  " + ext);
    auto one_of = [&](std::initializer_list<std::string_view> spellings) {
        return std::find(spellings.begin(), spellings.end(), ext) != spellings.end();
    };
    if (one_of({".csv", ".CSV", ".Csv", ".CSv"})) {
        read_xcelerator_csv(n);
    } else if (one_of({".udf", ".UDF", ".Udf", ".UDf"})) {
        Read_UDF_Data(n);
    } else if (one_of({".jcp", ".JCP", ".Jcp", ".JCp"})) {
        read_jcp(n);
    } else if (one_of({".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"})) {
        Read_XRDML_Data(n);
    } else {
        lkrn_front_end::Write_Message(" => The extension \"" + ext + "\" of " + data_file_name(n) +
                                      " names no PANalytical format (INSTR = 13)");
        error_stop();
    }
}

} // namespace

void Reset_Powder_Data_State() {
    if (Data_File_Open)
        rt::close_unit(Data_Unit);
    Data_File_Open = false;
    Bank_Number = 0;
    Ralf_Binning = false;
    Multi_Bank_Y_Factor = 1000.0f;
    Gsas_Bank = {};
    detail::Multi_Bank_Line.clear();
}

void Read_Powder_Data(int n) {
    detail::set_pattern_in_hand(n);
    if (n < 1 || n > g::Max_Patterns)
        error_stop();
    t::Constant_Step(n) = 1;
    t::Variance_Ratio(n) = 1.0f;
    detail::Sigmas_From_File = false;
    if (!Data_File_Open) {
        open_data_file(n);
        refuse_empty(n);
    }
    listing("");
    listing(" => Reading Intensity data  =>>");
    listing("");
    const Pattern_View v = pattern_view(n);
    std::fill(v.iww, v.iww + v.rows, 1);
    const int instr = t::Ins(n);
    switch (instr) {
    case 0:
        read_step_scan_free(n);
        break;
    case 1:
        read_counters(n);
        break;
    case 4:
        read_tof_sigmas(n);
        break;
    case -4:
        read_tof_blocks(n);
        break;
    case 5:
        read_heading_sigmas(n);
        break;
    case 8:
        read_fixed_sigmas(n);
        break;
    case 10:
        read_xy_sigma(n);
        break;
    case 11:
    case -11:
        read_variable_time(n);
        break;
    case 12:
        Read_GSAS_Data(n);
        break;
    case 14:
    case -14:
        read_tof_multibank(n);
        break;
    case 2:
        read_psd_cells(n);
        break;
    case 3:
        read_two_axis(n);
        break;
    case 6:
        read_marker_scan(n);
        break;
    case 7:
        read_xy_triplets(n);
        break;
    case 9:
        Read_UXD_Data(n);
        for (int i = 1; i <= v.NPTS(); ++i)
            v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
        break;
    case 13:
        read_panalytical(n);
        break;
    default:
        stop(" Invalid INSTR parameter ");
    }
    common_tail(n);
}

} // namespace lkrn_powder_data
