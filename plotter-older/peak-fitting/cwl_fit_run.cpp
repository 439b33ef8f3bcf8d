/*
 * Runs one constant-wavelength job from its set-up to its files and report. The job is read from
 * module data; the run names and opens its outputs, lists the starting parameters, then either
 * simulates or cuts the fitted range out of a sorted pattern and repeats the least-squares call
 * until it converges or is given up. The listing, report and summary files share fixed units, so
 * they must be opened before the first line is written and closed after the report. Closing also
 * corrects the row count of a resolution table created by this run.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/optimization/optimization_lsq.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
namespace lsq = lkrn_optimization_lsq;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

// The listing and its log copy label the same values apart.
struct Labels {
    const char *version, *wave, *globals_head, *globals[3], *profile[6];
};
constexpr Labels Listing_Labels{"                 (version 3.0 October 1998) ",
                                " => Wave (A)               :",
                                " => Global parameters                 Flag",
                                {" => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:",
                                 " => Asymmetry parameter D_L:"},
                                {" => Parameter  U           :", " => Parameter  V           :",
                                 " => Parameter  W           :", " => Parameter  Z           :",
                                 " => Parameter Eta0         :", " => Parameter  X           :"}};
constexpr Labels Log_Labels{
    "                 (version 4.0 December 2003) ",
    " => Wave (A)                :",
    " => Global parameters                   Flag",
    {" => Kalph2/Kalph1 ratio     :", " => Asymmetry parameter(S_L):",
     " => Asymmetry parameter(D_L):"},
    {" => Parameter  U        :", " => Parameter  V        :", " => Parameter  W        :",
     " => Parameter  Z        :", " => Parameter Eta0      :", " => Parameter  X        :"}};

const std::string Dash_Line = std::string(12, ' ') + std::string(36, '-') + " ";

// Lines of the listing (with its empty lines) or of the log (without them).
struct Sink {
    // True sends lines to Unit_Out, which open_result_files must have opened by then; false sends
    // them to the log. gap() writes nothing to the log, which keeps its copy compact.
    bool listing;
    void put(std::string_view s) const {
        if (listing)
            rt::write_record(Unit_Out, s);
        else
            curvista_log::write_log_file(s);
    }
    void gap() const {
        if (listing)
            rt::write_record(Unit_Out, "");
    }
};

// Simulation jobs 3 and 4 fit no data, so they are titled after the input file. Outside a .pik job
// the selected pattern gives its legend, or its name when the legend is empty; a selection out of
// range gives an empty title.
std::string fit_title_text() {
    std::string name, dir;
    if (fit_from_pik_file) {
        const std::string &file =
            (cwpv::jobt == 3 || cwpv::jobt == 4) ? fit_input_file : fit_data_file_name;
        macros::get_name_directory(file, name, dir);
        return std::string(lkrn_text::trim_right(name));
    }
    if (cp::selected_pattern >= 1 && cp::selected_pattern <= cp::data_file.size())
        return cp::data_file(cp::selected_pattern).legend.empty()
                   ? cp::data_file(cp::selected_pattern).name
                   : cp::data_file(cp::selected_pattern).legend;
    return "";
}

void write_head(const Sink &s, const Labels &l) {
    if (s.listing) {
        s.put(" ");
        s.put(" ");
    } else {
        s.put("");
        s.put("");
    }
    s.put(Dash_Line);
    s.put("                  --- PROGRAM: Zolta ---");
    s.put("          Single-peak profile fitting of Curvista");
    s.put(l.version);
    s.put(Dash_Line);
    s.gap();
    s.put(" => TITLE: " + fit_title_text());
    s.gap();
    s.put(" => 2Theta range, peaks and cycles read");
    s.put(rt::write_fmt("(A,1X,F12.6)", {" => 2Theta(init)    :", cwpv::ain}));
    s.put(rt::write_fmt("(A,1X,F12.6)", {" => 2Theta(fin )    :", cwpv::afin}));
    s.put(rt::write_fmt("(A,1X,I5)", {" => Number of peaks :", cp::nb_peaks}));
    s.put(rt::write_fmt("(A,1X,I5)", {" => Number of background points :", cwpv::nbac}));
    s.put(
        rt::write_fmt("(A,1X,I5)", {" => Number of cycles:", cwpv::cwl_fit_conditions.max_cycles}));
}

// Peaks are counted by nb_peaks and located from nbac, so both must be final before this runs.
// Parameters 1 to 3 are the globals and 4 to 9 the profile terms, which is why the second label
// table is indexed with i - 4.
void write_parameters(const Sink &s, const Labels &l) {
    s.put(rt::write_fmt("(A,2F14.6)", {l.wave, cp::wave[0], cp::wave[1]}));
    s.gap();
    s.put(l.globals_head);
    for (int i = 1; i <= 3; ++i)
        s.put(
            rt::write_fmt("(A,F14.6,I3)", {l.globals[i - 1], cwpv::param(i), int(cwpv::code(i))}));
    s.gap();
    s.put("      Profile Parameters for Pseudo-Voigt");
    s.put("        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
    s.put("    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
    s.put("    ETA  = Eta0 + X * 2T");
    s.gap();
    for (int i = 4; i <= 9; ++i)
        s.put(
            rt::write_fmt("(A,F14.6,I3)", {l.profile[i - 4], cwpv::param(i), int(cwpv::code(i))}));
    s.gap();
    s.put(" => Background parameters");
    s.put("      Scatt. Variable     Background  Flag");
    for (int j = 1; j <= cwpv::nbac; ++j)
        s.put(rt::write_fmt("(2F18.4,I4)", {cwpv::bac_pos[std::size_t(j - 1)], cwpv::param(9 + j),
                                            int(cwpv::code(9 + j))}));
    s.gap();
    s.put("      Position      Intensity      D-Gamma         D-Eta          Flags");
    s.gap();
    for (int j = 1; j <= cp::nb_peaks; ++j) {
        const int k = cwpv::first_peak_cw() + 4 * (j - 1);
        s.put(rt::write_fmt("(F14.6,F14.2,2F14.6,5X,4I3)",
                            {cwpv::param(k), cwpv::param(k + 1), cwpv::param(k + 2),
                             cwpv::param(k + 3), int(cwpv::code(k)), int(cwpv::code(k + 1)),
                             int(cwpv::code(k + 2)), int(cwpv::code(k + 3))}));
    }
}

void write_total(const Sink &s) {
    s.gap();
    s.put(rt::write_fmt(
        "(A,I4)", {" => Total number of refined parameters:", cwpv::cwl_fit_conditions.n_free}));
    s.gap();
}

int open_append(int unit, const std::string &file, bool &existed) {
    // This is asked before the open, because opening may create the file and the caller would then
    // never know that it needs a heading.
    existed = rt::file_exists(file);
    rt::Open_Options o;
    o.action = rt::Action::Write;
    o.position = rt::Position::Append;
    return rt::open_unit(unit, file, o);
}

// The resolution table this run created, to count its rows when the run closes it.
std::string created_irf_file;

// Used both when the table is created and when its rows are counted at the end, so the two lines
// can be compared as text.
std::string irf_count_line(int rows) {
    return rt::write_fmt("(5X,I3,A)",
                         {rows, "      ! <<== include number of points in the following list"});
}

// Opens the outputs of the run. The summary files are appended to, and the .IRF and .RST tables
// get a heading just when this run creates them; the .OUT listing is replaced each time.
void open_result_files(const std::string &code) {
    bool existed = false;
    open_append(Unit_Ref, code + "_PF.REF", existed);
    created_irf_file.clear();
    if (create_irf_file && open_append(Unit_Irf, code + "_PF.IRF", existed) == 0 && !existed) {
        rt::write_record(Unit_Irf, "! Resolution function (IRESO=8) : 2theta(deg.)  HG(deg.)   "
                                   "HL(deg.)     S_L    D_L");
        rt::write_record(Unit_Irf, irf_count_line(cp::nb_peaks));
        // Set just for a new table. An older table that is appended to leaves the name empty, and
        // count_irf_rows then does not touch its count.
        created_irf_file = code + "_PF.IRF";
    }
    if (cp::create_ipc_file && cp::irf_loaded && cp::x_space == 1)
        open_append(Unit_Ipc, code + "_PF.IPC", ipc_file_existed);
    if (cp::x_space == 1 && open_append(Unit_Rst, code + "_PF.RST", existed) == 0 && !existed) {
        std::string name, dir;
        macros::get_name_directory(fit_data_file_name, name, dir);
        rt::write_record(Unit_Rst, "! Curvista profile fitting results:");
        rt::write_record(Unit_Rst, "!   data file: " + name);
        // With a wavelength the table has a d(A) column; without one that column is left out, so
        // the two headings differ.
        if (cp::wave[0] > cp::epsilon) {
            rt::write_record(Unit_Rst,
                             rt::write_fmt("(A,3(2X,F10.5))", {"!    wave (A): ", cp::wave[0],
                                                               cp::wave[1], cp::wave[2]}));
            rt::write_record(Unit_Rst, "!");
            rt::write_record(Unit_Rst,
                             "!   2theta(deg.) sig_2th        d(A)   Intensity     sig_int    "
                             "     FWHM    FWHM_sig         ETA     ETA_sig");
            rt::write_record(Unit_Rst, "!" + std::string(114, '-'));
        } else {
            rt::write_record(Unit_Rst, "!");
            rt::write_record(Unit_Rst, "!   2theta(deg.) sig_2th    Intensity     sig_int         "
                                       "FWHM    FWHM_sig         ETA     ETA_sig");
            rt::write_record(Unit_Rst, "!" + std::string(103, '-'));
        }
    }
    rt::open_unit_replacing(Unit_Out, code + "_PF.OUT");
}

// Counts below zero (a subtracted background) have no square root.
float counting_sigma(float y) {
    const float s = std::sqrt(std::max(y, 0.0f));
    // A zero sigma would make the weight 1/s^2 infinite, so it becomes 1. A count of 400 gives 20,
    // while 0 and -5 both give 1.
    return s <= 1e-5f ? 1.0f : s;
}

// A reader takes as many points after the count as it says: a peak without Voigt widths
// leaves a comment row and a report that stops early leaves fewer rows, so the count of the
// created table is that of the rows it holds, not of the peaks.
void count_irf_rows() {
    // Taking the name also clears it, so a second call does nothing until another run creates a
    // table.
    const std::string file = std::exchange(created_irf_file, {});
    if (file.empty())
        return;
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    std::vector<std::string> lines;
    if (rt::open_unit(Unit_Irf, file, in) != 0)
        return;
    for (std::string l; rt::read_record(Unit_Irf, l) == 0;)
        lines.push_back(l);
    rt::close_unit(Unit_Irf);
    // The heading and the count line are expected first; a shorter file has no count to correct.
    if (lines.size() < 2)
        return;
    int rows = 0;
    // Counting starts after those two lines and passes over blank lines and comment rows. A table
    // created for three peaks, one of which left a comment row, counts 2.
    for (std::size_t i = 2; i < lines.size(); ++i)
        rows += !lines[i].empty() && lines[i][0] != '!' && lines[i][0] != '#';
    const std::string count = irf_count_line(rows);
    // When the count is already right the file stays untouched; otherwise it is written again in
    // full from the lines held in memory.
    if (count == lines[1] || rt::open_unit_replacing(Unit_Irf, file) != 0)
        return;
    lines[1] = count;
    for (const auto &l : lines)
        rt::write_record(Unit_Irf, l);
    rt::close_unit(Unit_Irf);
}

// Called on each way out of the run once the files are open. The units are closed before the rows
// are counted, because the count reopens Unit_Irf on the same file and needs the rows written out.
void close_run_units() {
    for (int u : {Unit_Out, Unit_Ref, Unit_Irf, Unit_Rst, Unit_Ipc})
        if (rt::unit_opened(u))
            rt::close_unit(u);
    count_irf_rows();
}

// The pattern to fit, ordered by increasing 2theta later: the selected one when the file gave
// its sigmas, else a copy of it in slot 1 with sigma sqrt(Y); 0 when none is held.
int prepare_pattern() {
    // With no pattern held, the fit's data file is loaded first, through the name and format the
    // reader takes from the shared settings.
    if (cp::NPAT == 0) {
        cp::data_file_name = fit_data_file_name;
        cp::current_format = fit_data_file_format;
        curvista_data_files::lecture_fichier();
    }
    if (cp::NPAT == 0)
        return 0;
    const int k = std::clamp(cp::selected_pattern, 1, cp::NPAT);
    // The allocation test must come first, since raw_sigma cannot be indexed before it is
    // allocated.
    const bool given = cp::raw_sigma.allocated() && cp::raw_sigma(k);
    if (given)
        return k;
    // For a pattern other than the first this overwrites slot 1, and setting NPAT to 1 below ends
    // the use of the others. The caller must therefore go on with the index returned, not with
    // selected_pattern.
    const int n = cp::nombre_de_points(k);
    for (int i = 1; i <= n; ++i) {
        cp::X(i, 1) = cp::X(i, k);
        cp::Y(i, 1) = cp::Y(i, k);
        cp::sigY(i, 1) = counting_sigma(cp::Y(i, 1));
    }
    cp::nombre_de_points(1) = n;
    cp::NPAT = 1;
    return 1;
}

// sigY may hold fewer columns than there are patterns; column 1 then serves in place of the
// missing one.
int sigma_column(int k) {
    return cp::sigY.extent2() >= k ? k : 1;
}

// Reorders the pattern in place through copies. The index returned by the sort is 1-based:
// positions 30, 10, 20 give 2, 3, 1, so the new first point is taken from old point 2. The run
// relies on this order when it takes the first and last fitted points as the limits.
void sort_pattern(int k) {
    const int n = cp::nombre_de_points(k);
    const auto un = static_cast<std::size_t>(n);
    std::vector<float> x(un), y(un), s(un);
    std::vector<int> index(un);
    const int sc = sigma_column(k);
    for (int i = 1; i <= n; ++i) {
        x[std::size_t(i - 1)] = cp::X(i, k);
        y[std::size_t(i - 1)] = cp::Y(i, k);
        s[std::size_t(i - 1)] = cp::sigY(i, sc);
    }
    lkrn_math_general::sort_r(x, n, index);
    for (int i = 1; i <= n; ++i) {
        const auto j = std::size_t(index[std::size_t(i - 1)] - 1);
        cp::X(i, k) = x[j];
        cp::Y(i, k) = y[j];
        // A borrowed column 1 belongs to another pattern, so it is not reordered by this one's
        // index.
        if (sc == k)
            cp::sigY(i, sc) = s[j];
    }
}

} // namespace

// The result file is read by record position: the title is passed over, the second record gives
// the data file and the third its format. If the file does not open, the names stay as they were,
// and the selected pattern is not consulted.
void choose_fit_data_file(const std::string &code) {
    if (fit_from_pik_file)
        return;
    if (cp::zlt_file_read || cp::rietveld_file_loaded) {
        rt::Open_Options in;
        in.status = rt::Status::Old;
        in.action = rt::Action::Read;
        if (rt::open_unit(Unit_Zlt, code + "_PF.ZLT", in) == 0) {
            std::string line;
            rt::read_record(Unit_Zlt, line);
            if (rt::read_record(Unit_Zlt, line) == 0) {
                const auto c = line.find(':');
                // The cut is at the first colon, the one that ends the label, so a colon inside
                // the path is kept.
                std::string name = c == std::string::npos ? "" : line.substr(c + 1);
                macros::remove_character_left(' ', name);
                cp::data_file_name = fit_data_file_name = std::string(lkrn_text::trim_right(name));
            }
            if (rt::read_record(Unit_Zlt, line) == 0) {
                const auto c = line.find(':');
                int f = fit_data_file_format;
                // f starts from the present format, and the settings change just when a number was
                // read.
                if (c != std::string::npos && rt::read_list(line.substr(c + 1), {f}) == 0)
                    cp::current_format = fit_data_file_format = f;
            }
            rt::close_unit(Unit_Zlt);
        }
        return;
    }
    // An index out of range leaves the shared name and format alone; the fit then takes whatever
    // they hold.
    const int k = cp::selected_pattern;
    if (k >= 1 && k <= cp::data_file.size()) {
        cp::current_format = cp::data_file(k).format_number;
        cp::data_file_name = cp::data_file(k).full_name;
    }
    fit_data_file_name = cp::data_file_name;
    fit_data_file_format = cp::current_format;
}

bool continue_fit(float chi2, float &previous) {
    if (cp::command_file_mode) {
        // Answering yes for ever would never end a fit that cannot converge.
        const bool falls = std::isfinite(chi2) && chi2 < previous;
        // Kept for the next call. Chi2 values of 5.0, 3.2 and 3.2 answer yes, yes, no; a value
        // that is not finite also ends the fit.
        previous = chi2;
        if (!falls)
            seam::message_box(" => Profile fitting: convergence not reached", "Profile fitting");
        return falls;
    }
    return seam::message_box("Continue ?", "Profile fitting",
                             seam::MB_YESNO | seam::MB_ICONQUESTION) == seam::IDYES;
}

// "run.dat" gives "run", and "a.b.dat" gives "a.b".
std::string file_code_of(const std::string &data_name) {
    const auto dot = data_name.rfind('.');
    return dot == std::string::npos ? std::string("cvl") : data_name.substr(0, dot);
}

// fail is set to 1 here but not cleared, so the caller must pass it in as 0. The job's limits,
// outer background positions, parameters and peak count are changed in the module data, where the
// writers and the report pick them up.
void cwl_profile_fitting(int &fail) {
    auto &c = cwpv::cwl_fit_conditions;
    auto &v = cwpv::cwl_param_vector;
    c.converged = false;
    cwpv::ensure_profile_tables();
    // The data file first: named from the previous fit's data, the outputs would go there.
    if (cwpv::jobt != 3 && cwpv::jobt != 4)
        choose_fit_data_file(file_code_of(fit_data_file_name));
    cwpv::file_code = file_code_of(fit_data_file_name);
    // The job's wavelengths are those the listing, the report and the d-spacings use.
    cp::wave[0] = cwpv::lambda1;
    cp::wave[1] = cwpv::lambda2;
    log("");
    log(" > fit_file_name : " + std::string(lkrn_text::trim_right(fit_data_file_name)));
    log(" > file_code     : " + cwpv::file_code);

    // This comes before write_head, whose listing lines go to the unit opened here.
    open_result_files(cwpv::file_code);
    write_head({true}, Listing_Labels);
    // The file writers count peaks by npeak and the listing by nb_peaks; this makes the two agree.
    cwpv::npeak = cp::nb_peaks;
    std::vector<std::string> scroll_lines(std::size_t(std::max(c.max_cycles, 0) + 2));
    if (cp::write_log)
        write_head({false}, Log_Labels);

    if (!seam::window_exists(fit_scroll_window))
        fit_scroll_window =
            seam::create_text_window("L.S. refinement of CWL data:", 0.5f, 0.45f, 0.45f, 0.35f);
    seam::text_window_line(fit_scroll_window, " TITLE:" + fit_title_text());
    seam::text_window_line(fit_scroll_window, "");

    // Nine globals, the background heights and four values per peak: two background points and
    // three peaks give 23, the last peak holding 20 to 23.
    v.n_par = cwpv::nbac + 9 + 4 * cp::nb_peaks;
    // Jobs 2 and 4 run with the Kalpha2/Kalpha1 ratio at zero and held. This must precede the
    // count of free parameters below, or a flag left on the ratio would be counted.
    if (cwpv::jobt == 2 || cwpv::jobt == 4) {
        cwpv::param(1) = 0.0f;
        cwpv::code(1) = 0;
    }
    // Any code other than zero marks a refined parameter. The count stops at n_par, so codes left
    // beyond it by a larger job do not matter.
    c.n_free = int(std::count_if(v.code.begin(), v.code.begin() + v.n_par,
                                 [](std::int16_t k) { return k != 0; }));
    write_parameters({true}, Listing_Labels);
    cwpv::set_nampar(cwpv::nbac, cp::nb_peaks);
    write_total({true});
    if (cp::write_log) {
        write_parameters({false}, Log_Labels);
        write_total({false});
    }

    // A simulation needs no measured points, so it ends before a pattern is loaded or sorted.
    if (cwpv::jobt == 3 || cwpv::jobt == 4) {
        cwl_profile_simulation();
        close_run_units();
        return;
    }

    std::string name, dir;
    macros::get_name_directory(fit_data_file_name, name, dir);
    short_file_name = name;
    // The pattern the start came from and the outputs are named after, also when several are
    // held: the one selected, not the last.
    const int k = prepare_pattern();
    int n = 0;
    if (k >= 1) {
        sort_pattern(k);
        // Both limits are inclusive. The same test selects the points below, so n matches the
        // number copied.
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            if (cwpv::ain <= cp::X(i, k) && cp::X(i, k) <= cwpv::afin)
                ++n;
    }
    if (n == 0) {
        seam::message_box(" => No data point in the fitted range", "Curvista message: ");
        log(" => No data point in the fitted range !");
        log("");
        close_run_units();
        // No result: the caller must not show the result file an earlier fit left.
        fail = 1;
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    std::vector<float> xx(un), fobs(un), wf(un), fcalc(un, 0.0f);
    std::vector<float> ysub;
    // ysub holds one column of n values per peak. Beyond 15 peaks it stays empty and the per-peak
    // profiles are not computed.
    if (cp::nb_peaks <= 15)
        ysub.assign(std::size_t(n) * std::size_t(std::max(cp::nb_peaks, 0)), 0.0f);
    const int sc = sigma_column(k);
    for (int i = 1, m = 0; i <= cp::nombre_de_points(k) && m < n; ++i) {
        const float x = cp::X(i, k);
        if (!(cwpv::ain <= x && x <= cwpv::afin))
            continue;
        // A sigma the file left at zero would weigh the point without end.
        const float s = cp::sigY(i, sc) > 0.0f ? cp::sigY(i, sc) : counting_sigma(cp::Y(i, k));
        xx[std::size_t(m)] = x;
        fobs[std::size_t(m)] = cp::Y(i, k);
        // Weights are inverse variances: a sigma of 20 gives 0.0025.
        wf[std::size_t(m)] = 1.0f / (s * s);
        ++m;
    }
    // The limits shrink to the first and last points found, which the sort has put at the two
    // ends.
    cwpv::ain = xx.front();
    cwpv::afin = xx.back();
    if (cwpv::ain > cwpv::afin)
        std::swap(cwpv::ain, cwpv::afin);
    // The outer background points are moved onto those limits, so the background line spans
    // exactly the fitted points. Inner points keep their positions.
    cwpv::bac_pos[0] = cwpv::ain;
    cwpv::bac_pos[std::size_t(cwpv::nbac - 1)] = cwpv::afin;

    float chi2 = 0.0f, previous = std::numeric_limits<float>::max();
    const lsq::Marquardt_Model_V1 model = cwpv::sum_pv_peaks;
    for (;;) {
        // Cleared on each round, so lines of an earlier call are not shown again.
        std::fill(scroll_lines.begin(), scroll_lines.end(), std::string());
        lsq::marquardt_fit_v1(model, xx, fobs, wf, fcalc, n, c, v, Unit_Out, chi2, &scroll_lines);
        for (const auto &l : scroll_lines)
            if (!lkrn_text::trim_right(l).empty())
                seam::text_window_line(fit_scroll_window, lkrn_text::trim_right(l));
        if (cp::nb_peaks <= 15)
            cwpv::cwl_sub_profile(n, xx, cp::nb_peaks, ysub);
        // Convergence is tested first, so a converged fit does not ask whether to continue.
        if (c.converged || !continue_fit(chi2, previous))
            break;
    }
    if (c.converged) {
        if (!cp::command_line_mode)
            seam::message_box(" Convergence Reached! ", "Curvista message: profile fitting");
        log(" => Profile fitting:  Convergence Reached !");
        log("");
        // The range is recorded on a first fit, not while a result is still on screen, and just as
        // long as ALOW has a free entry.
        if (!fit_done && nb_data_excluded_regions < cp::ALOW.size()) {
            ++nb_data_excluded_regions;
            cp::ALOW(nb_data_excluded_regions) = cwpv::ain;
            cp::AHIGH(nb_data_excluded_regions) = cwpv::afin;
        }
        excluded_regions_on = true;
    }
    // So small a Chi2 counts as no result. The run ends before the result files and the report are
    // written, though the listing and any convergence message have already gone out.
    if (chi2 < 1e-6f) {
        fail = 1;
        close_run_units();
        return;
    }
    cwl_output_files(n, xx, fobs, fcalc, cwpv::inst, chi2);
    // The report writes to the summary files, so it has to come before the units are closed.
    cwl_zlt_output_window(chi2, n, fobs, fcalc, wf);
    close_run_units();
    // The plot is left out for .pik jobs, searched peak lists, command-line runs and jobs with
    // cont 1.
    if (cwpv::cont != 1 && !fit_from_pik_file && !peaks_search_mode && !cp::command_line_mode)
        cwl_fit_final_plot(xx, fobs, fcalc, ysub, n, fail);
    if (create_irf_file) {
        log(" Create IRF file  :");
        log("  > fit_file_name : " + fit_data_file_name);
        const auto dot = fit_data_file_name.rfind('.');
        if (dot != std::string::npos)
            seam::message_box(fit_data_file_name.substr(0, dot) + "_PF.IRF" +
                                  " FILE has been created",
                              "Curvista message:");
    }
}

} // namespace curvista_fit
