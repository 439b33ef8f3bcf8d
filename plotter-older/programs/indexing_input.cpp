#include "plotter-older/programs/indexing_input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/sat_dialogs.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using curvista_dialogs::detail::shown;
using lkrn_text::trim_right;

namespace {

constexpr float Copper_Ka1 = 1.540598f;
constexpr float Kalpha[4][2] = {
    {1.540598f, 1.54439f}, {0.70926f, 0.71354f}, {1.78892f, 1.79285f}, {1.93608f, 1.94002f}};

int current_pattern() {
    return std::clamp(cp::selected_pattern, 1, std::max(cp::nombre_de_points.size(), 1));
}

// One value of its kind from a field; nothing when it does not read (an empty field too).
template <class T> std::optional<T> read_field(const std::string &field) {
    T v{};
    if (lkrn_text::trim(field).empty() || rt::read_list(field, {v}) != 0)
        return std::nullopt;
    return v;
}

std::string date_line() {
    const rt::Date_Time t = rt::date_and_time();
    auto two = [](int v) { return rt::write_fmt("(i2.2)", {v}); };
    return "# created by Curvista: " + two(t.day) + "-" + two(t.month) + "-" +
           rt::write_fmt("(i4.4)", {t.year}) + "  at " + two(t.hour) + ":" + two(t.minute) + ":" +
           two(t.second);
}

std::string without_folder(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(trim_right(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

} // namespace

std::string input_file_name(const std::string &data_file, const std::string &extension) {
    std::string name = without_folder(data_file);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    name += extension;
    return name.substr(0, std::min<std::size_t>(name.size(), 256));
}

void dialog_box_trinac06() {
    Trinac_Parameters &t = trinac_parameters;
    if (trinac_first_call) {
        t = {};
        t.EPS = cp::data_2theta ? 0.03f : 0.0f;
        trinac_first_call = false;
    }
    const int p = current_pattern();
    const int peaks = cp::nb_peaks;
    if (p <= cp::longueur_d_onde.size() && cp::longueur_d_onde(p) < 0.01f)
        cp::longueur_d_onde(p) = Copper_Ka1;
    const float pattern_wave =
        p <= cp::longueur_d_onde.size() ? cp::longueur_d_onde(p) : Copper_Ka1;

    std::string title(
        trim_right(cp::title_text.substr(0, std::min<std::size_t>(cp::title_text.size(), 64))));
    std::string n = shown(static_cast<float>(std::min(peaks, 20)));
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
    cp::dialog_ok = false;
    if (!d.show("Input parameters for Trinac"))
        return;

    // The first field that does not read ends the command; those before it stay stored.
    t.title = title.substr(0, std::min<std::size_t>(title.size(), 64));
    const std::optional<int> lines = read_field<int>(n);
    if (!lines)
        return;
    t.N = std::min(*lines, peaks);
    if (type >= 1 && type <= 4)
        t.ITYPE = type;
    int *js[] = {&t.JC, &t.JT, &t.JH, &t.JO, &t.JM, &t.JTR};
    for (int i = 0; i < 6; ++i)
        *js[i] = systems[i] != 0 ? 1 : 0;
    if (std::all_of(systems.begin(), systems.end(), [](int s) { return s == 0; }))
        t.JC = 1;
    // In the order the file lists them.
    float *reals[] = {&t.AMAX, &t.BMAX,   &t.CMAX, &t.VOLMIN, &t.VOLMAX, &t.BEMIN, &t.BEMAX,
                      &t.WAVE, &t.POIMOL, &t.DENS, &t.DELDEN, &t.EPS,    &t.FOM};
    const std::string *texts[] = {
        &cell[0], &cell[1],       &cell[2],       &cell[5],       &cell[6],       &cell[3],
        &cell[4], &experiment[0], &experiment[1], &experiment[2], &experiment[3], &eps,
        &fom};
    for (int i = 0; i < 13; ++i) {
        const std::optional<float> v = read_field<float>(*texts[i]);
        if (!v)
            return;
        *reals[i] = *v;
        if (i == 7 && p <= cp::longueur_d_onde.size())
            cp::longueur_d_onde(p) = *v;
    }
    const std::optional<int> impurities = read_field<int>(imp);
    if (!impurities)
        return;
    t.N_IMP = *impurities;
    if (t.N <= std::abs(t.N_IMP)) {
        seam::message_box("! Number of impurity lines = Number of peaks !",
                          "Curvista message: Trinac input file");
        return;
    }
    t.ZERO_search = zero_search;
    t.ZERO_refinement = zero_refinement;
    t.TN06_option = tn06;

    const std::string data = p <= cp::data_file.size() ? cp::data_file(p).full_name : "";
    trinac_input_file = in_current_folder(input_file_name(data, ".qdx"));
    if (lkrn_text::trim(t.title).empty())
        t.title = " Trinac input parameters: ";
    int isup = 0;
    std::vector<std::vector<float>> rows;
    const int last = cp::NPAT;
    const int count =
        last >= 1 && last <= cp::nombre_de_points.size() ? cp::nombre_de_points(last) : 0;
    if (cp::peaks_present && auto_search_done) {
        isup = 2;
        const int m = std::min(
            {count, cp::position_pic.size(), cp::intensite_pic.size(), cp::background_pic.size()});
        for (int i = 1; i <= m; ++i)
            rows.push_back({cp::position_pic(i), cp::intensite_pic(i), cp::background_pic(i)});
    } else if (cp::peaks_present) {
        isup = 1;
        const int m = std::min({count, cp::select_point_X.size(), cp::select_point_Y.size()});
        for (int i = 1; i <= m; ++i)
            rows.push_back({cp::select_point_X(i), cp::select_point_Y(i)});
    } else if (last + 1 <= cp::nombre_de_points.size() && last + 1 <= cp::X.extent2()) {
        const int m = std::min(cp::nombre_de_points(last + 1), cp::X.extent1());
        for (int i = 1; i <= m; ++i)
            rows.push_back({cp::X(i, last + 1)});
    }

    std::string s;
    auto line = [&s](std::string_view l) {
        s.append(l);
        s.push_back('\n');
    };
    line("# Input file for WTRINAC06 (created by Curvista)");
    line(date_line());
    line("! DATA FILE: " + without_folder(data));
    line(rt::write_fmt("(a,i3)", {"! INSTRM:", p <= cp::KS_format.size() ? cp::KS_format(p) : 0}));
    if (doublet_choice >= 2 && doublet_choice <= 5)
        line(rt::write_fmt("(a,2(1x,f8.5),a)", {"! WAVE: ", Kalpha[doublet_choice - 2][0],
                                                Kalpha[doublet_choice - 2][1], "   0.5"}));
    else
        line(rt::write_fmt("(a,2(1x,f8.5),a)", {"! WAVE: ", t.WAVE, t.WAVE, "  1.0"}));
    line(" " + std::string(trim_right(t.title)));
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
    for (const auto &r : rows) {
        rt::OutList items;
        items.add_all(r);
        line(rt::write_fmt("(3(2x,f15.5))", items));
    }
    // The whole file at once; a file that cannot be made is said and the command ends.
    if (rt::replace_file_text(trinac_input_file, s) != 0) {
        seam::message_box("The file " + trinac_input_file + " cannot be written",
                          "Curvista message: Trinac input file", seam::MB_ICONEXCLAMATION);
        return;
    }
    const std::string done = std::string(trim_right(trinac_input_file)) + " file has been created";
    seam::message_box(done.substr(0, std::min<std::size_t>(done.size(), 128)), "Curvista message:");
    cp::dialog_ok = true;
    if (seam::message_box("Edit Trinac06 input file ?", "",
                          seam::MB_YESNO | seam::MB_ICONQUESTION) == seam::IDYES)
        edition_fichier(trinac_input_file);
    if (cp::dialog_ok && seam::message_box("Run Trinac06 ?", "",
                                           seam::MB_YESNO | seam::MB_ICONQUESTION) != seam::IDNO) {
        Arguments arguments;
        execute(cp::trinac_entry, trim_right(cp::trinac_program), arguments, trinac_input_file);
    }
}

void save_trinac_points() {
    if (cp::nb_peaks == 0) {
        seam::message_box("!No selected peaks !", "Curvista message: ", seam::MB_ICONEXCLAMATION);
        return;
    }
    dialog_box_trinac06();
}

} // namespace curvista_programs
