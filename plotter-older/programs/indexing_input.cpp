/*
 * Turns the peaks found or picked on the plot into input files for Trinac and TREOR, then offers
 * to edit the file and run the program. An export command first passes indexing_export_ready, then
 * its dialog proposes values, reads the fields back one by one, and gathers the peaks with
 * peak_rows. The text is built whole in a string and handed to write_and_offer, the one place that
 * writes it and starts the program. The dialogs share the pattern arrays of curvista_params and
 * write the wavelength back to the current pattern, so an export can change the plot's own data.
 */
#include "plotter-older/programs/indexing_input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/searches.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/sat_dialogs.h"
#include "plotter-older/programs/text_windows.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using curvista_dialogs::detail::shown;
using lkrn_text::trim_right;

namespace {

// Wavelength in angstroms used when the pattern has none or a value too small to be real.
constexpr float Copper_Ka1 = 1.540598f;

// At least 1 even when there are no patterns, so the result is a valid lower index but may exceed
// an array's size; callers compare it with size() before indexing.
int current_pattern() {
    return std::clamp(cp::selected_pattern, 1, std::max(cp::nombre_de_points.size(), 1));
}

// One value of its kind from a field; nothing when it does not read (an empty field too).
template <class T> std::optional<T> read_field(const std::string &field) {
    // The optional keeps a typed 0 apart from a field that does not read, which ends the dialogs'
    // commands.
    T v{};
    if (lkrn_text::trim(field).empty() || rt::read_list(field, {v}) != 0)
        return std::nullopt;
    return v;
}

// Fixed widths with leading zeros: 5 March 2024, 9:07:03 gives "05-03-2024  at 09:07:03".
std::string date_line() {
    const rt::Date_Time t = rt::date_and_time();
    auto two = [](int v) { return rt::write_fmt("(i2.2)", {v}); };
    return "# created by Curvista: " + two(t.day) + "-" + two(t.month) + "-" +
           rt::write_fmt("(i4.4)", {t.year}) + "  at " + two(t.hour) + ":" + two(t.minute) + ":" +
           two(t.second);
}

// Only the upper bound is checked; p must be 1 or more, as current_pattern ensures.
std::string data_file_of(int p) {
    return p <= cp::data_file.size() ? cp::data_file(p).full_name : "";
}

std::string without_folder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(trim_right(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

// The peak list by its origin (the automatic search still on screen, points picked, peaks
// added): position, intensity and background after the automatic
// search, position and intensity of points picked, else the positions of the added peaks.
// Returns how many values a line holds beyond the position (ISUP).
int peak_rows(std::vector<std::vector<float>> &rows) {
    const int last = cp::NPAT;
    // An NPAT outside the table counts as no points, which leaves the two peak branches with an
    // empty list.
    const int count =
        last >= 1 && last <= cp::nombre_de_points.size() ? cp::nombre_de_points(last) : 0;
    if (cp::peaks_present && curvista_operations::peaks_search_mode) {
        // The smallest of all the sizes, so that no array is read past its end if the search
        // arrays and the peaks pattern differ in length.
        const int m = std::min({count, cp::position_pic.size(), cp::intensite_pic.size(),
                                cp::background_pic.size(), cp::X.extent1()});
        // The positions of the peaks pattern, in the plot's x space like the spacing type the
        // dialog proposes: the search's own copy stays in the space it was searched in, and a
        // plot changed to d after the search wrote 2theta values as d-spacings.
        const bool plotted = last <= cp::X.extent2();
        for (int i = 1; i <= m; ++i)
            rows.push_back({plotted ? cp::X(i, last) : cp::position_pic(i), cp::intensite_pic(i),
                            cp::background_pic(i)});
        return 2;
    }
    if (cp::peaks_present) {
        const int m = std::min({count, cp::select_point_X.size(), cp::select_point_Y.size()});
        for (int i = 1; i <= m; ++i)
            rows.push_back({cp::select_point_X(i), cp::select_point_Y(i)});
        return 1;
    }
    // With no peaks pattern, the positions come from the slot after the last pattern, the one
    // read_reflections_file in indexing.cpp also fills. Only positions are held there, so the
    // lines have one value and the result is 0.
    if (last + 1 <= cp::nombre_de_points.size() && last + 1 <= cp::X.extent2()) {
        const int m = std::min(cp::nombre_de_points(last + 1), cp::X.extent1());
        for (int i = 1; i <= m; ++i)
            rows.push_back({cp::X(i, last + 1)});
    }
    return 0;
}

void add_line(std::string &s, std::string_view l) {
    s.append(l);
    s.push_back('\n');
}

// The data file, its format and the wavelengths, as both indexing inputs begin.
void data_lines(std::string &s, int p, float wave) {
    add_line(s, "! DATA FILE: " + without_folder(data_file_of(p)));
    add_line(s, rt::write_fmt("(a,i3)",
                              {"! INSTRM:", p <= cp::KS_format.size() ? cp::KS_format(p) : 0}));
    // The anode of a doublet search, else the one wavelength.
    const int anode = cp::searched_peak_kind;
    if (anode >= 2 && anode <= 5)
        add_line(s,
                 rt::write_fmt("(a,2(1x,f8.5),a)",
                               {"! WAVE: ", curvista_operations::anode_wavelengths[2 * anode - 4],
                                curvista_operations::anode_wavelengths[2 * anode - 3], "   0.5"}));
    else
        add_line(s, rt::write_fmt("(a,2(1x,f8.5),a)", {"! WAVE: ", wave, wave, "  1.0"}));
}

// The format has room for three values, the longest row peak_rows makes; shorter rows simply end
// earlier. Positions, intensities and backgrounds share the same five decimals.
void peak_lines(std::string &s, const std::vector<std::vector<float>> &rows) {
    for (const auto &r : rows) {
        rt::OutList items;
        items.add_all(r);
        add_line(s, rt::write_fmt("(3(2x,f15.5))", items));
    }
}

// The guide appears only when the help files are present, but close_guide is called without that
// test.
void show_guide(const Guide_Window &g) {
    if (cp::help_files)
        curvista_hooks::call("Guide_Window::show", g.show);
}

void close_guide(const Guide_Window &g) {
    close_window(curvista_hooks::call("Guide_Window::window", g.window));
}

// The file written whole, the guide closed, then the two questions; false (after a message)
// when it cannot be written.
bool write_and_offer(const std::string &path, const std::string &text, std::string_view program,
                     int entry, const std::string &executable, const Guide_Window &guide) {
    // Nothing is announced, edited or run unless the write succeeded, so the program is not
    // started on an input file that could not be replaced.
    if (rt::replace_file_text(path, text) != 0) {
        seam::message_box("The file " + path + " cannot be written",
                          "Curvista message: ", seam::MB_ICONEXCLAMATION);
        return false;
    }
    const std::string done = std::string(trim_right(path)) + " file has been created";
    seam::message_box(done.substr(0, std::min<std::size_t>(done.size(), 128)), "Curvista message:");
    close_guide(guide);
    // Set ahead of the edit question, so that declining to edit still leads to the run question.
    // It is read again after edition_fichier: a false value at that point skips the run.
    cp::dialog_ok = true;
    if (seam::message_box("Edit " + std::string(program) + " input file ?", "",
                          seam::MB_YESNO | seam::MB_ICONQUESTION) == seam::IDYES)
        edition_fichier(path);
    // Any answer but No starts the program here, whereas editing needs an explicit Yes.
    if (cp::dialog_ok && seam::message_box("Run " + std::string(program) + " ?", "",
                                           seam::MB_YESNO | seam::MB_ICONQUESTION) != seam::IDNO) {
        Arguments arguments;
        execute(entry, trim_right(executable), arguments, path);
    }
    return true;
}
} // namespace

// Cut at the first dot, not the last: "/data/scan.01.dat" with ".qdx" gives "scan.qdx", so scans
// that differ only after the first dot share one input file. Without a data file the name is the
// extension alone.
std::string input_file_name(const std::string &data_file, const std::string &extension) {
    std::string name = without_folder(data_file);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    name += extension;
    return name.substr(0, std::min<std::size_t>(name.size(), 256));
}

// Works on trinac_parameters, which outlives the call: limits and experimental values accepted
// once are proposed again next time. Crystal systems and the three option boxes start from fixed
// settings at each opening. The accepted fields are stored as they are read, and only after the
// impurity check does the file get built.
void dialog_box_trinac06() {
    Trinac_Parameters &t = trinac_parameters;
    if (trinac_first_call) {
        t = {};
        // The proposed absolute error depends on the data: 0.03 for 2theta, 0 otherwise. The
        // choice is made on the first call only and does not follow a later change of the x axis.
        t.EPS = cp::data_2theta ? 0.03f : 0.0f;
        trinac_first_call = false;
    }
    show_guide(trinac_guide);
    const int p = current_pattern();
    const int peaks = cp::nb_peaks;
    // The replacement goes into the pattern itself before the dialog opens, so it remains even if
    // the user cancels.
    if (p <= cp::longueur_d_onde.size() && cp::longueur_d_onde(p) < 0.01f)
        cp::longueur_d_onde(p) = Copper_Ka1;
    const float pattern_wave =
        p <= cp::longueur_d_onde.size() ? cp::longueur_d_onde(p) : Copper_Ka1;

    std::string title(
        trim_right(cp::title_text.substr(0, std::min<std::size_t>(cp::title_text.size(), 64))));
    std::string n = shown(static_cast<float>(std::min(peaks, 20)));
    // The proposed spacing type follows the x axis of the plot: x_space 1 gives type 2 (2theta), 3
    // gives type 3 (d). Other spaces give 0, no button chosen; unless the user picks one, ITYPE
    // keeps its earlier value.
    int type = cp::x_space == 1 ? 2 : cp::x_space == 3 ? 3 : 0;
    std::array<int, 6> systems{};
    std::array<std::string, 7> cell{shown(t.AMAX),  shown(t.BMAX),   shown(t.CMAX),  shown(t.BEMIN),
                                    shown(t.BEMAX), shown(t.VOLMIN), shown(t.VOLMAX)};
    std::array<std::string, 4> experiment{shown(pattern_wave), shown(t.POIMOL), shown(t.DENS),
                                          shown(t.DELDEN)};
    std::string eps = shown(t.EPS), fom = shown(t.FOM), imp = shown(static_cast<float>(t.N_IMP));
    int zero_search = 0, zero_refinement = 1, tn06 = 0;

    Dialog_Items d;
    d.pair("* TITLE:", title, 64).pair("* NUMBER OF LINES USED:", n);
    d.text("* SPACING DATA TYPE:");
    d.radio("1:  Theta bragg in degrees", type, 1).radio("2:  2-theta angle in degrees", type, 2);
    d.radio("3:  d-spacing in angstroms", type, 3);
    d.radio("4:  Q specified in Q-units as E+04/d**2", type, 4);
    d.text("* TESTED CRYSTAL SYMMETRY:");
    static constexpr const char *names[] = {"cubic",        "tetragonal", "hexagonal",
                                            "orthorhombic", "monoclinic", "triclinic"};
    for (int i = 0; i < 6; ++i)
        d.check(names[i], systems[i]);
    d.text("* UNIT CELL LIMITS:");
    // The literals with a cubed unit are split before the 3 because a hex escape takes in all the
    // hex digits that follow it: joined, the 3 would become part of the escape.
    static constexpr const char *limits[] = {"Amax (\xC5):",
                                             "Bmax (\xC5):",
                                             "Cmax (\xC5):",
                                             "BEmin (\xB0):",
                                             "BEmax (\xB0):",
                                             "VOLmin (\xC5"
                                             "3):",
                                             "VOLmax (\xC5"
                                             "3):"};
    for (int i = 0; i < 7; ++i)
        d.pair(limits[i], cell[i]);
    d.text("* EXPERIMENTAL PARAMETERS:");
    static constexpr const char *experimental[] = {
        "Wavelength (\xC5):", "Mol. weight (g):", "Density (g/cm3):", "Density error:"};
    for (int i = 0; i < 4; ++i)
        d.pair(experimental[i], experiment[i]);
    d.text("* Trinac PARAMETERS:").pair("Data absolute error (EPS):", eps);
    d.pair("Lower figure of merit (FOM):", fom);
    d.pair("Max. number of impurity lines (eg 3 or -3):", imp);
    d.check("A priori search of zero_shift", zero_search);
    d.check("Zero shift refinement", zero_refinement).check("Trinac06 option", tn06);
    // Stays false through a cancel or a field that does not read; write_and_offer sets it once the
    // file is written.
    cp::dialog_ok = false;
    if (!d.show("Input parameters for Trinac")) {
        close_guide(trinac_guide);
        return;
    }

    // The first field that does not read ends the command; those before it stay stored.
    t.title = title.substr(0, std::min<std::size_t>(title.size(), 64));
    const std::optional<int> lines = read_field<int>(n);
    if (!lines)
        return;
    // The lines used cannot exceed the peaks there are: 20 asked with 12 peaks gives 12.
    t.N = std::min(*lines, peaks);
    if (type >= 1 && type <= 4)
        t.ITYPE = type;
    int *js[] = {&t.JC, &t.JT, &t.JH, &t.JO, &t.JM, &t.JTR};
    for (int i = 0; i < 6; ++i)
        *js[i] = systems[i] != 0 ? 1 : 0;
    // With no system ticked, cubic is tested, so the file always asks for at least one.
    if (std::all_of(systems.begin(), systems.end(), [](int s) { return s == 0; }))
        t.JC = 1;
    // In the order the file lists them.
    float *reals[] = {&t.AMAX, &t.BMAX,   &t.CMAX, &t.VOLMIN, &t.VOLMAX, &t.BEMIN, &t.BEMAX,
                      &t.WAVE, &t.POIMOL, &t.DENS, &t.DELDEN, &t.EPS,    &t.FOM};
    // texts must keep step with reals, entry by entry. The dialog shows the beta limits before the
    // volumes and the file the reverse, hence cell[5] and cell[6] ahead of cell[3] and cell[4].
    const std::string *texts[] = {
        &cell[0], &cell[1],       &cell[2],       &cell[5],       &cell[6],       &cell[3],
        &cell[4], &experiment[0], &experiment[1], &experiment[2], &experiment[3], &eps,
        &fom};
    for (int i = 0; i < 13; ++i) {
        const std::optional<float> v = read_field<float>(*texts[i]);
        if (!v)
            return;
        *reals[i] = *v;
        // Entry 7 is the wavelength, so this index has to move if the two lists are reordered. The
        // pattern gets the value at once, and keeps it even if a later field ends the command.
        if (i == 7 && p <= cp::longueur_d_onde.size())
            cp::longueur_d_onde(p) = *v;
    }
    const std::optional<int> impurities = read_field<int>(imp);
    if (!impurities)
        return;
    t.N_IMP = *impurities;
    // The sign of the impurity count is ignored here: with 3 or -3, three lines are refused and
    // four are accepted. The parameters read so far stay stored after a refusal.
    if (t.N <= std::abs(t.N_IMP)) {
        seam::message_box("! Number of impurity lines = Number of peaks !",
                          "Curvista message: Trinac input file");
        return;
    }
    t.ZERO_search = zero_search;
    t.ZERO_refinement = zero_refinement;
    t.TN06_option = tn06;

    // Kept beyond this call: calcul_trinac proposes this path when it next opens its dialog.
    trinac_input_file = in_current_folder(input_file_name(data_file_of(p), ".qdx"));
    if (lkrn_text::trim(t.title).empty())
        t.title = " Trinac input parameters: ";
    std::vector<std::vector<float>> rows;
    // Gathered before the text is begun because ISUP, the count of extra values per peak line,
    // belongs to the parameter lines above the peaks. The rows are not cut to N; all of them are
    // written.
    const int isup = peak_rows(rows);

    std::string s;
    auto line = [&s](std::string_view l) { add_line(s, l); };
    line("# Input file for WTRINAC06 (created by Curvista)");
    line(date_line());
    data_lines(s, p, t.WAVE);
    line(" " + std::string(trim_right(t.title)));
    // The four parameter lines are padded so that their remarks start in the same column: 8 fields
    // of 4 characters plus 22 blanks make 54, as do 48 + 6, 36 + 18 and 38 + 16 below. A changed
    // field width needs its padding changed too.
    line(rt::write_fmt("(8(1x,i3),22x,a)", {t.N, t.ITYPE, t.JC, t.JT, t.JH, t.JO, t.JM, t.JTR,
                                            "! N,ITYPE,JC,JT,JH,JO,JM,JTR "}));
    line(rt::write_fmt("(3(1x,f5.1),2(1x,f8.1),2(1x,f5.1),6x,a)",
                       {t.AMAX, t.BMAX, t.CMAX, t.VOLMIN, t.VOLMAX, t.BEMIN, t.BEMAX,
                        "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"}));
    line(rt::write_fmt("(1x,f8.5,3(1x,f8.3),18x,a)",
                       {t.WAVE, t.POIMOL, t.DENS, t.DELDEN, "! WAVE,POIMOL,DENS,DELDEN"}));
    line(
        rt::write_fmt("(2(1x,f8.3),5(1x,i3),16x,a)",
                      {t.EPS, t.FOM, t.N_IMP, t.ZERO_search, t.ZERO_refinement, t.TN06_option, isup,
                       "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, TN06_option, ISUP"}));
    peak_lines(s, rows);
    // The whole file at once; a file that cannot be made is said and the command ends.
    write_and_offer(trinac_input_file, s, "Trinac06", cp::trinac_entry, cp::trinac_program,
                    trinac_guide);
}

// Same course as dialog_box_trinac06, but the numeric limits start from fixed values at each
// opening; only the title, the spacing type and the file path are kept in variables that outlive
// the call.
void dialog_box_treor() {
    show_guide(treor_guide);
    const int p = current_pattern();
    if (p <= cp::longueur_d_onde.size() && cp::longueur_d_onde(p) < 0.01f)
        cp::longueur_d_onde(p) = Copper_Ka1;
    const float pattern_wave =
        p <= cp::longueur_d_onde.size() ? cp::longueur_d_onde(p) : Copper_Ka1;
    std::string title(
        trim_right(cp::title_text.substr(0, std::min<std::size_t>(cp::title_text.size(), 64))));
    // These codes are one higher than the numbers on the buttons: "2:  2-theta" stores 3 and "3:
    // d-spacing" stores 4. With another x axis no button is chosen and treor_choice stays as it
    // was.
    int type = cp::x_space == 1 ? 3 : cp::x_space == 3 ? 4 : 0;
    std::string vol = shown(1500), mono = shown(125), cem = shown(20), wave = shown(pattern_wave),
                zero = shown(0), merit = shown(10);
    Dialog_Items d;
    d.pair("* Title:", title, 64).text("* Spacing data type:");
    d.radio("1:  Theta bragg in degrees", type, 2).radio("2:  2-theta angle in degrees", type, 3);
    d.radio("3:  d-spacing in angstroms", type, 4).text("* Unit cell limits:");
    d.pair("VOLmax (\xC5"
           "3)      :",
           vol)
        .pair("BETAmax (\xB0)      :", mono);
    d.pair("Cell edge max (A):", cem).text("* Experimental parameters:");
    d.pair("Wavelength (\xC5):", wave).pair("zero_shift:", zero);
    d.text("* Figure of merit as stop limit:").pair("MERIT:", merit);
    cp::dialog_ok = false;
    if (!d.show("Input parameters for TREOR")) {
        close_guide(treor_guide);
        return;
    }
    treor_title = title.substr(0, std::min<std::size_t>(title.size(), 64));
    if (type >= 2 && type <= 4)
        treor_choice = type;
    float values[6] = {};
    // The positions in this list are used by number below: 0 volume, 1 beta, 2 cell edge, 3
    // wavelength, 5 merit. A field inserted in the middle shifts them all.
    const std::string *fields[] = {&vol, &mono, &cem, &wave, &zero, &merit};
    for (int i = 0; i < 6; ++i) {
        const std::optional<float> v = read_field<float>(*fields[i]);
        if (!v)
            return;
        values[i] = *v;
        // A wavelength below 1.0E-6, such as 0, is replaced by the copper value; lambda repeats
        // the same test further down, so that the file and the pattern agree.
        if (i == 3 && p <= cp::longueur_d_onde.size())
            cp::longueur_d_onde(p) = *v < 1.0E-6f ? Copper_Ka1 : *v;
    }
    const float lambda = values[3] < 1.0E-6f ? Copper_Ka1 : values[3];

    treor_input_file = in_current_folder(input_file_name(data_file_of(p), ".inp"));
    if (lkrn_text::trim(treor_title).empty())
        treor_title = " TREOR input parameters: ";
    std::vector<std::vector<float>> rows;
    peak_rows(rows);
    std::string s;
    data_lines(s, p, lambda);
    add_line(s, " " + std::string(trim_right(treor_title)));
    peak_lines(s, rows);
    // A blank line parts the peak list from the keywords.
    add_line(s, " ");
    add_line(s, rt::write_fmt("(a,i1,a)", {"  CHOICE=", treor_choice, ","}));
    add_line(s, rt::write_fmt("(a,f8.5,a)", {"  WAVE=", lambda, ","}));
    // A limit of 0 or less leaves the keyword out altogether, as for MERIT below, while CEM falls
    // back to 20 and VOL is written whatever its value. A volume of 1500 gives "  VOL=  1500.,".
    if (values[1] > 0)
        add_line(s, rt::write_fmt("(a,f6.2,a)", {"  MONO=", values[1], ","}));
    add_line(s, rt::write_fmt("(a,f7.0,a)", {"  VOL=", values[0], ","}));
    add_line(s, rt::write_fmt("(a,f5.0,a)", {"  CEM=", values[2] > 0 ? values[2] : 20.0f, ","}));
    if (values[5] > 0)
        add_line(s, rt::write_fmt("(a,f5.0,a)", {"  MERIT=", values[5], ","}));
    add_line(s, "  END*");
    write_and_offer(treor_input_file, s, "PELMAR90", cp::treor_entry, cp::treor_program,
                    treor_guide);
}

namespace {

// The export's start: its log line, the refusal without points, and the automatic search's
// background.xy kept beside the data file, whose name without "." gets no copy.
bool indexing_export_ready(std::string_view log_line) {
    if (cp::write_log)
        curvista_log::write_log_file(log_line);
    // Either kind of peak is enough: found by the search or added, or picked by hand. Only when
    // both counts are 0 is the export refused.
    if (cp::nb_peaks == 0 && cp::selected_points_count == 0) {
        seam::message_box("!No selected peaks !", "Curvista message: ", seam::MB_ICONEXCLAMATION);
        return false;
    }
    const std::string data(lkrn_text::trim(data_file_of(current_pattern())));
    const std::size_t slash = data.rfind('/'), dot = data.rfind('.');
    // The dot has to lie in the file name, not in a folder: "/run.1/scan.dat" gives
    // "/run.1/scan_background.xy", whereas "/run.1/scan" gets no copy.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        background_copy_name = data.substr(0, std::min<std::size_t>(dot, 256)) + "_background.xy";
        std::error_code ec;
        // The error_code form does not throw for a failed copy, for instance when there is no
        // background.xy. The failure is only kept in copy_status and the export goes on.
        std::filesystem::copy_file("background.xy", background_copy_name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        copy_status = ec.value();
    }
    return true;
}

} // namespace

// The dialog opens only after the check has passed, and by then any background copy has been
// attempted, so cancelling the dialog does not undo that copy.
void save_treor_points() {
    if (indexing_export_ready("> Save selected points for TREOR"))
        dialog_box_treor();
}

void save_trinac_points() {
    if (indexing_export_ready("> Save selected points for Trinac06"))
        dialog_box_trinac06();
}

} // namespace curvista_programs
