// The indexing input file (.qdx): options, limits, constants and observed lines, their
// order, tolerances and Q values, and the set-aside of a harmonic second line.
#include "tools/trinac06/trinac06.h"

#include <cmath>
#include <string>
#include <utility>

#include "library/foundation/messages.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Carries the current record and its number through read_header, read_options and read_lines, so
// that an error at any point can name the line. Read_Indexing_Input fills it by position, so the
// order of the fields matters.
struct Reader {
    Trinac_Run &run;
    int line_no = 0;
    std::string text;
    int options_line = 0; // the line of N, ITYPE and the search switches
    int n_given = 0;      // N as that line gives it

    const std::string &name() const { return run.in.input_file_name; }
    // One line of the file; false at its end. A failed read ends the run.
    bool next() {
        const int st = rt::read_record(input_unit, text);
        if (st == rt::IOSTAT_END)
            return false;
        // The count rises before the status is tested, so a failed read is reported under the
        // number of the record that failed. The end of the file is not counted.
        ++line_no;
        if (st != 0)
            Report_File_Error(run, name(), line_no);
        return true;
    }
    // For lines the format requires. At the end of the file next() has not advanced line_no, so
    // the absent line is the one after it.
    void need() {
        if (!next())
            Report_File_Error(run, name(), line_no + 1);
    }
    // Goes back to the first record by closing and opening the file again; line_no returns to 0
    // with it, or later messages would name wrong lines.
    void reopen() {
        rt::close_unit(input_unit);
        if (rt::open_unit(input_unit, name(), {rt::Status::Old, rt::Action::Read}) != 0)
            Report_File_Error(run, name(), 0);
        line_no = 0;
    }
};

// A value of the file the run cannot take: the line after the message says where it stands
// (none where the fault is the file's as a whole).
[[noreturn]] void stop_input(Trinac_Run &run, const std::string &what, int line_no = 0) {
    const std::string message = " ! ERROR IN THE " +
                                std::string(lkrn_text::trim_right(run.in.input_file_name)) +
                                " FILE: " + what;
    if (line_no <= 0)
        Stop_Run(run, message);
    Write_Console_Line(run, message);
    rt::write_record(6, " => " + std::string(lkrn_text::trim(run.in.input_file_name)) + ", line " +
                            rt::int_text(line_no));
    throw rt::Program_Stop(message, 1);
}

// A stop whose message does not name the file: the console line after it does.
[[noreturn]] void stop_at(Reader &r, const std::string &message) {
    // The message is the reason; the line after it says where, and does not say it again.
    Write_Console_Line(r.run, message);
    std::string place = " => " + std::string(lkrn_text::trim(r.name()));
    if (r.line_no > 0)
        place += ", line " + rt::int_text(r.line_no);
    rt::write_record(6, place);
    throw rt::Program_Stop(message, 1);
}

// Numbers read that a real cannot hold (1e40) or that are no numbers: every later step would
// carry them into integers, where they are undefined.
template <class... T> bool finite(const T &...v) {
    return (std::isfinite(static_cast<float>(v)) && ...);
}

// 2theta error (degrees) of a line whose own error is given in the unit of its position.
float two_theta_error(int type, float lambda, float pos, float err) {
    switch (type) {
    case 1:
        // The position is theta here, so its error doubles in 2theta.
        return 2 * err;
    case 2:
        return err;
    case 3:
        // Derivative of 2theta = 2 asin(lambda / 2d), turned into degrees. With lambda = 1.54, d =
        // 3 and an error of 0.01 it gives about 0.10 degrees. The root is real only while 2d
        // exceeds lambda.
        return 2 * lambda * err * rad_to_deg / (pos * std::sqrt(4 * pos * pos - lambda * lambda));
    default: // Q in 1/A**2
        // The same derivative taken on Q, from 2theta = 2 asin(lambda sqrt(Q) / 2).
        return rad_to_deg * lambda * err / std::sqrt(pos * (4 - lambda * lambda * pos));
    }
}

// A 0/1 switch of the file: another value may be a shifted column or a typing slip, and
// taking it as either would search something the user did not ask for.
void require_switch(Reader &r, std::string_view name, int value) {
    if (value != 0 && value != 1)
        stop_at(r, "  Error in reading : " + std::string(name) + " = " + rt::int_text(value) +
                       " (0 or 1 expected) ! ");
}

// The monoclinic search takes limits above 89 as degrees and the others as radians: a range
// that is neither (85 to 125, or limits given the wrong way round) would scan no angle the
// user meant and end with no solution, as if there were none.
void require_beta_range(Reader &r, float beta_min, float beta_max) {
    // This check sees the limits as read, before read_options fills in its defaults, so 90 and 125
    // are repeated here and have to match the ones given there. Limits of 0 and 0 thus pass as 90
    // to 125.
    const float lo = beta_min <= 1e-5f ? 90.0f : beta_min;
    const float hi = beta_max <= 1e-5f ? 125.0f : beta_max;
    // The lower limit alone picks the unit: 85 to 125 counts as radians, and 125 then fails
    // against pi.
    const bool degrees = lo > 89;
    if (degrees ? hi > lo && hi < 180 : hi > lo && hi < pi_value)
        return;
    const auto text = [](float v) {
        return std::string(lkrn_text::trimmed(rt::write_fmt("(f12.4)", {v})));
    };
    stop_at(r, "  Error in reading : BEMIN = " + text(lo) + ", BEMAX = " + text(hi) +
                   " (89 < BEMIN < BEMAX < 180 degrees, or BEMIN < BEMAX < 3.1416 radians) ! ");
}

// Reads the optional instrument and wave lines and the title. The loop takes at least one line and
// also consumes the first one that does not begin with '#', which is why the file may have to be
// reopened below.
void read_header(Reader &r) {
    Trinac_Run &run = r.run;
    Indexing_Input &in = run.in;
    do
        r.need();
    while (!r.text.empty() && r.text[0] == '#');
    r.need(); // the instrument line, if any
    if (r.text.rfind("! INSTRM:", 0) == 0) {
        // The format reads a fixed field of three columns right after the colon: "! INSTRM: 12"
        // leaves " 12" and gives 12.
        const std::string after = r.text.substr(r.text.find(':') + 1);
        int code = 0;
        if (rt::read_fmt(after, "(i3)", {code}) != 0)
            Report_File_Error(run, r.name(), r.line_no, &r.text);
        in.instrument_code = code;
    } else {
        // The second line was not the instrument line, so the lines taken so far are given back
        // and the next need() reads the first line of the file again.
        r.reopen();
        in.instrument_code = -99;
    }
    rt::write_unit(ucp_unit, "(a,i3)", {"   . INSTRM:", in.instrument_code});
    r.need();
    if (r.text.rfind("! WAVE:", 0) == 0) {
        const std::string after = r.text.substr(r.text.find(':') + 1);
        if (rt::read_list(after, {in.wave_lambda1, in.wave_lambda2, in.wave_ratio}) != 0 ||
            !finite(in.wave_lambda1, in.wave_lambda2, in.wave_ratio))
            Report_File_Error(run, r.name(), r.line_no, &r.text);
        // Tells read_options to leave the two wavelengths and their ratio as read here.
        in.wave_line_given = true;
        rt::write_unit(ucp_unit, "(a,3(1x,f8.5))",
                       {"   . WAVE:  ", in.wave_lambda1, in.wave_lambda2, in.wave_ratio});
        r.need();
    }
    // The record in hand is the title: the one just tested when there is no wave line, otherwise
    // the one read after it.
    in.title = lkrn_text::fit(r.text, 64);
}

// Takes four records in a fixed order: search switches, cell limits, physical constants, then
// tolerances and layout of the observed lines. It has to run before read_lines, which needs the
// wavelength, the position type and the column count.
void read_options(Reader &r) {
    Trinac_Run &run = r.run;
    Indexing_Input &in = run.in;
    int n = 0;
    r.need();
    if (rt::read_list(r.text, {n, in.spacing_type, in.search_cubic, in.search_tetragonal,
                               in.search_hexagonal, in.search_orthorhombic, in.search_monoclinic,
                               in.search_triclinic}) != 0)
        Report_File_Error(run, r.name(), r.line_no);
    r.options_line = r.line_no;
    r.n_given = n;
    const std::pair<std::string_view, int> boxes[] = {
        {"JC", in.search_cubic},        {"JT", in.search_tetragonal}, {"JH", in.search_hexagonal},
        {"JO", in.search_orthorhombic}, {"JM", in.search_monoclinic}, {"JTR", in.search_triclinic}};
    for (const auto &[box, value] : boxes)
        require_switch(r, box, value);
    if (n > Max_Search_Lines) {
        Write_Console_Line(run, " Only the first 50 lines will be considered !");
        // This bounds the lines searched, not the lines read: read_lines goes on to Max_Lines, and
        // order_lines lowers the count again if the file holds fewer.
        n = Max_Search_Lines;
    }
    in.n_input_lines = n;
    // echo_input indexes its four headings with this value, and the later switches take anything
    // but 1, 2 and 3 as Q, so the range has to be settled here.
    if (in.spacing_type < 1 || in.spacing_type > 4)
        stop_input(run, "ITYPE = " + rt::int_text(in.spacing_type) + " (1 TO 4 EXPECTED) !",
                   r.line_no);
    float wave = 0;
    r.need();
    if (rt::read_list(r.text, {in.a_max, in.b_max, in.c_max, in.volume_min, in.volume_max,
                               in.beta_min, in.beta_max}) != 0 ||
        !finite(in.a_max, in.b_max, in.c_max, in.volume_min, in.volume_max, in.beta_min,
                in.beta_max))
        Report_File_Error(run, r.name(), r.line_no);
    if (in.search_monoclinic != 0)
        require_beta_range(r, in.beta_min, in.beta_max);
    r.need();
    if (rt::read_list(r.text, {wave, in.molecular_weight, in.density, in.density_error}) != 0 ||
        !finite(wave, in.molecular_weight, in.density, in.density_error))
        Report_File_Error(run, r.name(), r.line_no);
    rt::write_record(ucp_unit, "    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry   "
                               "Volume(A3)  zero_shift       M(N)       F(N)       N     IMP");
    rt::write_record(ucp_unit, std::string(125, '-'));
    // Zero and negative values both count as not given. volume_min gets no default and stays as
    // read.
    auto dflt = [](float &v, float d) {
        if (v <= 1e-5f)
            v = d;
    };
    dflt(wave, 1.540598f);
    // After the default: a WAVE of 0 asks for copper's K-alpha1, which the indexing uses; the
    // control and EXPO files written from these would otherwise hold a wavelength of 0.
    if (!in.wave_line_given) {
        in.wave_lambda1 = in.wave_lambda2 = wave;
        in.wave_ratio = 1.0f;
    }
    dflt(in.beta_min, 90);
    dflt(in.beta_max, 125);
    dflt(in.a_max, 25);
    dflt(in.b_max, 25);
    dflt(in.c_max, 25);
    dflt(in.volume_max, 2500);
    // The indexing takes its wavelength from the constants record even when a wave line was given.
    in.wavelength = wave;

    r.need();
    // Text from '!' on is a remark and must not count as fields; without a '!' find returns npos
    // and the whole line is kept.
    std::string line = r.text.substr(0, r.text.find('!'));
    const int fields = Count_Fields(line);
    // The shorter layouts below do not set all of these, so they are cleared first.
    // search_all_volumes is not cleared and changes only with seven fields.
    in.n_impurities = 0;
    in.zero_search = 0;
    in.refine_zero = 0;
    in.line_columns = 0;
    line = std::string(lkrn_text::trim_right(line));
    int st = 0;
    if (fields < 2 || line.empty()) {
        listing_free(run, " ERROR IN READING !");
        stop_at(r, " ERROR IN READING !");
    }
    // The number of fields selects the layout, and in those of 3, 6 and 7 the last field is
    // line_columns. "1.0 10.0 2" therefore means errors given per line, a merit threshold of 10
    // and two extra columns. Four fields, or more than seven, are an error.
    switch (fields) {
    case 2:
        st = rt::read_list(line, {in.line_error, in.merit_threshold});
        break;
    case 3:
        st = rt::read_list(line, {in.line_error, in.merit_threshold, in.line_columns});
        break;
    case 5:
        st = rt::read_list(line, {in.line_error, in.merit_threshold, in.n_impurities,
                                  in.zero_search, in.refine_zero});
        break;
    case 6:
        st = rt::read_list(line, {in.line_error, in.merit_threshold, in.n_impurities,
                                  in.zero_search, in.refine_zero, in.line_columns});
        break;
    case 7:
        st =
            rt::read_list(line, {in.line_error, in.merit_threshold, in.n_impurities, in.zero_search,
                                 in.refine_zero, in.search_all_volumes, in.line_columns});
        break;
    default:
        st = 1;
    }
    if (st != 0 || !finite(in.line_error, in.merit_threshold, in.zero_search))
        Report_File_Error(run, r.name(), r.line_no, &line);
    require_switch(r, "ZERO_refinement", in.refine_zero);
    require_switch(r, "TN06_option", in.search_all_volumes);
    if (in.line_columns < 0 || in.line_columns > 2)
        stop_input(run, "ISUP = " + rt::int_text(in.line_columns) + " (0 TO 2 EXPECTED) !",
                   r.line_no);

    const float v = in.zero_search;
    // One field carries two meanings. A fraction is the zero shift itself: 0.12 gives code 2 and
    // value 0.12, while 0.7 is refused. A value of -1, 0 or 1 is a code, with the shift left at 0.
    // The small margins absorb float rounding around 0 and 1.
    if (std::fabs(v) > 5e-6f && std::fabs(v) < 0.99999f) {
        if (std::fabs(v) > 0.5f)
            stop_at(r, "  Error in reading : too big value for zero ! ");
        run.zero_code = 2;
        run.zero_value = v;
    } else {
        if (std::fabs(v) > 1.00001f)
            stop_at(r, "  Error in reading : too big value for zero ! ");
        run.zero_code = static_cast<int>(std::lround(v));
        run.zero_value = 0;
    }
    // The sign of n_impurities does not affect the limit: 2 and -2 both give 3.
    in.unindexed_limit = in.unindexed_limit_max = std::abs(in.n_impurities) + 1;
    in.half_wavelength = 0.5f * in.wavelength;
    if (in.merit_threshold <= 1e-5f)
        in.merit_threshold = 10.0f;
}

// Reads to the end of the file, skipping blank lines, and stores each position with an error in
// the unit of that position. Nothing is converted to d yet.
void read_lines(Reader &r) {
    Trinac_Run &run = r.run;
    Indexing_Input &in = run.in;
    Observed_Lines &ol = run.ol;
    // A line_error of 1 is a marker, not a tolerance: each observed line then carries its own
    // error in the second column.
    const bool own_errors = std::fabs(in.line_error - 1.0f) <= 1e-5f;
    const float lambda = in.wavelength;
    if (!own_errors && in.line_error <= 1e-5f)
        in.line_error = 0.03f * in.wavelength / 1.540598f;
    int n = 0;
    float emax = 0;
    while (r.next()) {
        if (lkrn_text::trim(r.text).empty())
            continue;
        // Tested before anything is stored, so n stays a valid index into the line arrays.
        // Trailing blank lines do not trigger it.
        if (n == Max_Lines)
            stop_input(run,
                       "MORE THAN 150 OBSERVED LINES (LINE " + rt::int_text(r.line_no) + ") !");
        float pos = 0, err = 0, v3 = 0, v4 = 0;
        int st = 0;
        if (own_errors) {
            if (in.line_columns == 0)
                st = rt::read_list(r.text, {pos, err});
            else if (in.line_columns == 1)
                st = rt::read_list(r.text, {pos, err, v3});
            else
                st = rt::read_list(r.text, {pos, err, v3, v4});
        } else if (in.line_columns == 0) {
            st = rt::read_list(r.text, {pos});
        } else if (in.line_columns == 1) {
            st = rt::read_list(r.text, {pos, v3});
        } else {
            st = rt::read_list(r.text, {pos, v3, v4});
        }
        if (st != 0 || !finite(pos, err, v3, v4))
            Report_File_Error(run, r.name(), r.line_no, &r.text);
        // These three arrays stay in file order, while d_obs, line_error and file_line are
        // reordered together afterwards. One index need not mean the same line in both groups.
        ol.position_read[n] = pos;
        ol.line_value3[n] = v3;
        ol.line_value4[n] = v4;
        if (own_errors) {
            // A spacing below half the wavelength makes the error NaN; std::max then keeps the old
            // emax, and derive_lines rejects the line later.
            emax = std::max(emax, two_theta_error(in.spacing_type, lambda, pos, err));
        } else {
            const float eps = in.line_error;
            // The inverse of two_theta_error: the common error, in degrees of 2theta, becomes an
            // error in the unit of the position. With lambda = 1.54, d = 3 and eps = 0.1, the
            // spacing gets about 0.0099.
            switch (in.spacing_type) {
            case 1:
                err = eps / 2;
                break;
            case 2:
                err = eps;
                break;
            case 3:
                err = pos * std::sqrt(4 * pos * pos - lambda * lambda) * (eps / 2) * deg_to_rad /
                      lambda;
                break;
            default:
                err = std::sqrt(pos * (4 - lambda * lambda * pos)) * 2 * (eps / 2) * deg_to_rad /
                      lambda;
            }
        }
        ol.d_obs[n] = pos; // the position, until the derived values replace it
        ol.line_error[n] = err;
        // Moves with the position through every reordering up to derive_lines, which needs it to
        // name a bad line.
        ol.file_line[n] = r.line_no;
        ++n;
    }
    // The widest single error, or the common one, plus 0.015 degrees: the default of 0.03 gives
    // 0.045.
    in.two_theta_tolerance = own_errors ? emax + 0.015f : in.line_error + 0.015f;
    // Spacings are wanted in decreasing order. Four rising values at the start are taken as a list
    // written the other way round, and the whole list is reversed; order_lines sorts out any
    // disorder that remains.
    if (in.spacing_type == 3 && n >= 4 && ol.d_obs[0] < ol.d_obs[1] && ol.d_obs[1] < ol.d_obs[2] &&
        ol.d_obs[2] < ol.d_obs[3]) {
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            std::swap(ol.d_obs[i], ol.d_obs[j]);
            std::swap(ol.line_error[i], ol.line_error[j]);
            std::swap(ol.file_line[i], ol.file_line[j]);
        }
    }
    ol.n_read_lines = n;
    rt::close_unit(input_unit);
}

// Exchange sort into decreasing d; exact duplicates keep one copy.
void order_lines(Trinac_Run &run) {
    Observed_Lines &ol = run.ol;
    auto &pos = ol.d_obs;
    auto &err = ol.line_error;
    auto &at = ol.file_line;
    const bool decreasing = run.in.spacing_type == 3;
    // Theta, 2theta and Q all rise as d falls, so only a list of spacings is sorted downwards.
    auto out_of_order = [&](float a, float b) { return decreasing ? b > a : b < a; };
    int n = ol.n_read_lines;
    bool ordered = true;
    // The comparison is strict, so two equal neighbours also count as disorder and send the list
    // through the sort, where duplicates are dropped.
    for (int i = 0; i + 1 < n; ++i)
        if (!(decreasing ? pos[i] > pos[i + 1] : pos[i] < pos[i + 1]))
            ordered = false;
    if (!ordered) {
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                // A duplicate is overwritten by the last entry and the list shortened: 10, 10, 12
                // becomes 10, 12. This repeats because the entry moved in may be equal too, and it
                // may push n down to j, hence the test of j < n before the swap.
                while (j < n && pos[j] == pos[i]) {
                    pos[j] = pos[n - 1];
                    err[j] = err[n - 1];
                    at[j] = at[n - 1];
                    --n;
                }
                if (j < n && out_of_order(pos[i], pos[j])) {
                    std::swap(pos[i], pos[j]);
                    std::swap(err[i], err[j]);
                    std::swap(at[i], at[j]);
                }
            }
        }
    }
    ol.n_read_lines = n;
    // N cannot exceed the distinct lines present. n_read_lines still covers the lines beyond N,
    // which are converted as well.
    run.in.n_input_lines = std::min(run.in.n_input_lines, n);
    ol.n_lines = run.in.n_input_lines;
    run.accepted_reviews = 0;
}

// Has to run before derive_lines, while d_obs and line_error still hold the values in the unit of
// the file that the heading announces.
void echo_input(Trinac_Run &run) {
    const Indexing_Input &in = run.in;
    listing_line(run, "1");
    const std::string dashes = std::string(7, ' ') + std::string(68, '-');
    listing_line(run, dashes);
    listing_line(run, std::string(7, ' ') + "| " + lkrn_text::fit(in.title, 64) + " |");
    listing_line(run, dashes);
    run.start_time = wall_seconds_now();
    listing_line(run, "");
    listing_line(run, std::string(36, ' ') + "INPUT DATA");
    listing_line(run, std::string(36, ' ') + std::string(10, '*'));
    listing_line(run,
                 std::string(12, ' ') + "EXPERIMENTAL" + std::string(35, ' ') + "EXPERIMENTAL");
    static constexpr const char *heads[4] = {
        "               THETA                                           ERROR",
        "              2-THETA                                          ERROR",
        "              D VALUES                                         ERROR",
        "              Q VALUES                                         ERROR"};
    listing_line(run, heads[in.spacing_type - 1]);
    listing_line(run, "");
    const char *fmt = in.spacing_type == 3 ? "(11x,f10.4,37x,f10.4)" : "(11x,f10.3,36x,f10.3)";
    for (int i = 0; i < run.ol.n_lines; ++i)
        write_listing(run, fmt, {run.ol.d_obs[i], run.ol.line_error[i]});
}

// Replaces each position in d_obs by its spacing and fills the tolerance, 2theta and Q beside it.
// A second call would take the spacings for positions, so it runs once per reading.
void derive_lines(Trinac_Run &run) {
    Observed_Lines &ol = run.ol;
    const float lambda = run.in.wavelength;
    for (int i = 0; i < ol.n_read_lines; ++i) {
        const float pos = ol.d_obs[i], err = ol.line_error[i];
        float d = 0, dt = 0, tt = 0;
        switch (run.in.spacing_type) {
        case 1: {
            tt = 2 * pos;
            d = lambda / (2 * std::sin(pos * deg_to_rad));
            // From d = lambda / (2 sin theta), the error of d is d times that of theta in radians
            // over tan theta.
            dt = d * deg_to_rad * err / std::tan(pos * deg_to_rad);
            break;
        }
        case 2: {
            tt = pos;
            const float th = pos / 2;
            d = lambda / (2 * std::sin(th * deg_to_rad));
            // The error was given in 2theta, so half of it belongs to theta.
            dt = d * deg_to_rad * (err / 2) / std::tan(th * deg_to_rad);
            break;
        }
        case 3:
            d = pos;
            dt = err;
            tt = 2 * std::asin(lambda / (2 * d)) * rad_to_deg;
            break;
        default:
            d = 1 / std::sqrt(pos);
            // d is Q to the power -1/2, so its relative error is half that of Q.
            dt = 0.5f * d * err / pos;
            tt = 2 * std::asin(lambda / (2 * d)) * rad_to_deg;
        }
        ol.d_obs[i] = d;
        ol.d_tol[i] = dt;
        ol.two_theta_obs[i] = tt;
        // A given Q is kept as read, without the rounding of a trip through d.
        if (run.in.spacing_type == 4) {
            ol.q_obs[i] = pos;
            ol.q_tol[i] = err;
        } else {
            ol.q_obs[i] = 1 / (d * d);
            // Derivative of 1/d^2: d = 2 with a tolerance of 0.01 gives Q = 0.25 and a tolerance
            // of 0.0025.
            ol.q_tol[i] = 2 * dt / (d * d * d);
        }
        // The search works on Q scaled to integers: a position that gives no d-spacing, or
        // one whose Q passes the integers, cannot be indexed.
        // Angles past 90 degrees of theta, and negative spacings, are no position of a line:
        // their spacings, folded back by the sine, would be searched as real ones.
        constexpr float q_limit = 2.0e9f / q_scale;
        const float most = run.in.spacing_type == 1 ? 90.0f : 180.0f;
        const bool angle = run.in.spacing_type == 1 || run.in.spacing_type == 2;
        // The tests are written as negated comparisons so that a NaN, for which every ordering is
        // false, is rejected too.
        if (!(pos > 0) || (angle && !(pos < most)) || !finite(d, dt, tt) || !(ol.q_obs[i] > 0) ||
            !(ol.q_obs[i] < q_limit) || !(std::fabs(ol.q_tol[i]) < q_limit)) {
            const std::string what = "THE LINE AT " +
                                     lkrn_text::trimmed(rt::write_fmt("(g14.6)", {pos})) +
                                     " GIVES NO D-SPACING TO INDEX !";
            // The lines are sorted by now: say once where this one stands in the file.
            lkrn_console_messages::write_file_failure(run.in.input_file_name, ol.file_line[i],
                                                      what);
            throw rt::Program_Stop(what, 1);
        }
    }
}

} // namespace

// Estimates the cell volume from the spacing of line n, the smallest of the n used, so
// derive_lines must have run. With n = 20 and d = 2 it gives 4.8 / 0.0448, about 107. The divisor
// is positive only for n from 1 to 192.
float Volume_Estimate(const Trinac_Run &run) {
    const int n = run.ol.n_lines;
    const float dn = run.ol.d_obs[n - 1];
    return 0.6f * dn * dn * dn / (1.0f / static_cast<float>(n) - 0.0052f);
}

// The casts cut towards zero. Set_Aside_Second_Line moves only the float arrays, so the integer
// ones match them again only after a new call.
void Integer_Images(Trinac_Run &run) {
    Observed_Lines &ol = run.ol;
    for (int i = 0; i < ol.n_read_lines; ++i) {
        ol.q_obs_int[i] = static_cast<int>(q_scale * ol.q_obs[i]);
        ol.q_tol_int[i] = static_cast<int>(q_scale * ol.q_tol[i]);
    }
}

// Looks for a second line that is a harmonic of the first, m * d1 = n * d2 within the tolerances,
// and moves it behind the lines in use. The new second line is then tested in turn. False means
// that no second line was left to set aside.
bool Set_Aside_Second_Line(Trinac_Run &run) {
    Observed_Lines &ol = run.ol;
    bool first = true;
    for (;;) {
        const float d1 = ol.d_obs[0], d2 = ol.d_obs[1];
        bool moved = false;
        for (int m = 1; m <= 2 && !moved; ++m) {
            // For d1 = 10 and d2 = 6.67, m = 1 rounds to n = 1 and is skipped, since that only
            // says the two lines are close; m = 2 gives n = 3 and a difference of 0.01.
            const int n = static_cast<int>(std::lround(m * d1 / d2));
            if (n == 1 || !(std::fabs(d2 * n - d1 * m) < m * ol.d_tol[0] + n * ol.d_tol[1]))
                continue;
            const int n0 = run.in.n_input_lines;
            if (n0 <= 1) {
                listing_free(run, " EXPERIMENTAL ERROR TOO LARGE !");
                Write_Console_Line(run, " EXPERIMENTAL ERROR TOO LARGE !");
                return false;
            }
            // Rotates the entries from the second to the last one in use, in all six arrays alike:
            // A B C D becomes A C D B, and the count then drops to 3. The line stays stored just
            // past the count.
            for (auto *f :
                 {&ol.d_obs, &ol.d_tol, &ol.two_theta_obs, &ol.q_obs, &ol.q_tol, &ol.line_error}) {
                const float second = (*f)[1];
                for (int i = 1; i + 1 < n0; ++i)
                    (*f)[i] = (*f)[i + 1];
                (*f)[n0 - 1] = second;
            }
            --run.in.n_input_lines;
            // The flag, set to 1 on reading, is cleared only if the first line set aside was
            // matched with m = 2.
            if (first && m == 2)
                run.setaside_flag = 0;
            first = false;
            moved = true;
        }
        if (!moved)
            return true;
    }
}

// The order of the steps is fixed: sorting and echoing work on positions as read, derive_lines
// turns them into d and Q, and the volume estimate and integer images are built from those.
void Read_Indexing_Input(Trinac_Run &run) {
    Reader r{run, 0, {}, 0, 0};
    read_header(r);
    read_options(r);
    read_lines(r);
    order_lines(run);
    // An N below 5 is the fault of its line, whatever lines follow; fewer lines than 5 in
    // the file are the file's.
    if (run.ol.n_lines < 5)
        stop_input(run,
                   "ONLY " + rt::int_text(run.ol.n_lines) +
                       " LINES TO INDEX (AT LEAST 5 ARE NEEDED) !",
                   r.n_given < 5 ? r.options_line : 0);
    echo_input(run);
    derive_lines(run);
    run.volume_estimate = Volume_Estimate(run);
    run.setaside_flag = 1;
    Integer_Images(run);
}

} // namespace lkrn_trinac
