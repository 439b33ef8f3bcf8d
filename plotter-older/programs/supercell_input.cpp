#include "plotter-older/programs/supercell_input.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/programs/sat_dialogs.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using curvista_dialogs::detail::read_integer;
using curvista_dialogs::detail::read_real;
using curvista_dialogs::detail::shown;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Title = "Input parameters for SuperCell";

void line(std::string &out, std::string_view text) {
    out.append(text);
    out.push_back('\n');
}

} // namespace

std::string sat_file_text(const Supercell_Module &m, int p) {
    int points = 0;
    if (p >= 1 && p <= cp::nombre_de_points.size() && p <= cp::X.extent2())
        points = std::clamp(cp::nombre_de_points(p), 0, cp::X.extent1());
    // Never past the pattern's points: the count written is the count the file holds.
    const int n = std::clamp(m.NOBS, 0, points);
    std::string s;
    line(s, trim_right(m.title));
    line(s, "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT");
    line(s, rt::write_fmt("(1x,i4,1x,f7.3,1x,i3,7x,i1,22x,i1,21x,i1)",
                          {n, m.TOL, m.NSOL, m.IDAT, m.IND, m.KVT}));
    line(s, "!    a          b         c         alpha       beta      gamma   Wavelength");
    rt::OutList cell;
    cell.add_all(std::span<const float>(m.cell));
    cell.add(m.wavelength);
    line(s, rt::write_fmt("(1x,f9.5,5(2x,f9.5),2x,f8.5)", cell));
    line(s, m.IDAT == 1 ? "! 2*theta (deg.)" : "! 1/d (A-1)");
    for (int i = 1; i <= n; ++i)
        line(s, rt::write_fmt("(f9.5)", {cp::X(i, p)}));
    if (m.KVT == 0) {
        line(s, "!     IAmax   IBmax   ICmax");
        line(s, rt::write_fmt("(3(5x,i3))", {m.i_Amax, m.i_Bmax, m.i_Cmax}));
        line(s, "!     NTRIALS  CSYSTEM");
        line(s, rt::write_fmt("(2(5x,i4))", {m.NTRIALS, m.CSYSTEM}));
        line(s, "! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA");
        rt::OutList d;
        d.add_all(std::span<const float>(m.deltas));
        line(s, rt::write_fmt("(3(2x,f7.4),3(5x,f7.4))", d));
    } else if (m.KVT == 1) {
        line(s, "!     Lattice_Type   Harmonics");
        line(s, rt::write_fmt("(2(10x,i2))", {m.ILAT, m.N_harmonic}));
        line(s, "!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
        rt::OutList c;
        c.add_all(std::span<const int>(m.conditions));
        line(s, rt::write_fmt("(2x,8i2)", c));
        if (m.conditions[ICOND] != 0) {
            line(s, "! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max");
            rt::OutList k;
            k.add_all(std::span<const float>(m.k_ranges));
            line(s, rt::write_fmt("(2f8.2,2(4x,2f8.2))", k));
            line(s, "!    ndiv_a  ndiv_b  ndiv_c");
            rt::OutList v;
            v.add_all(std::span<const int>(m.divisions));
            line(s, rt::write_fmt("(3(4x,i4))", v));
        }
        line(s, "! R_admis (max. value)");
        line(s, rt::write_fmt("(2x,f6.3)", {m.R_admis}));
    }
    return s;
}

void create_sat_file() {
    std::string name;
    const seam::File_Filter filter{"Save as SuperCell input file", "*.sat"};
    if (seam::save_file_name(name, "Save as SuperCell input file", cp::working_directory,
                             {&filter, 1}) == 0)
        return;
    name = std::string(trim_right(name)).substr(0, 256);
    macros::get_name_directory(name, cp::current_file_name, cp::working_directory);
    // The whole text at once: a failed write leaves no half file behind.
    cp::ios = rt::replace_file_text(
        name, sat_file_text(supercell_module, cp::NPAT + cp::nb_extra_patterns));
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(name, "The SuperCell input file cannot be written");
        return;
    }
    seam::message_box(std::string(trim_right(cp::current_file_name)) + " has been created",
                      "Curvista message: ");
}

void verif_edit_box(std::string_view text, int &error) {
    error = 0;
    const std::optional<float> v =
        lkrn_text::trim(text).empty() ? std::nullopt : read_real(text, "");
    if (!v || *v < 0.0001f)
        error = 1;
}

void dialog_box_supercell() {
    Supercell_Module &m = supercell_module;
    for (int i = 0; i < 6; ++i)
        if (m.cell[i] < 0.001f)
            m.cell[i] = i < 3 ? 5.0f : 90.0f;
    const float lambda = plot_wavelength(m.wavelength);
    const int idat_shown = cp::x_space == 1 && cp::data_2theta ? 1 : cp::x_space == 5 ? 2 : 0;

    Dialog_Items d;
    std::string title(trim_right(std::string_view(cp::title_text)
                                     .substr(0, std::min<std::size_t>(cp::title_text.size(), 64)))),
        nobs = shown(static_cast<float>(cp::selected_points_count)), tol = shown(m.TOL),
        nsol = shown(static_cast<float>(m.NSOL));
    int idat = idat_shown, ind = 1, kvt = 1;
    d.text("* line_1: TITLE").edit(title, 64).text("* line_2:");
    d.pair("NOBS:", nobs).pair("TOL:", tol).pair("NSOL:", nsol);
    d.text("IDAT:").radio("1: 2Theta (deg)", idat, 1).radio("2: 1/d (A-1)", idat, 2);
    d.text("IND:").radio("triclinic", ind, 1).radio("monoclinic", ind, 2);
    d.radio("orthorhombic", ind, 3);
    d.text("KVT:").radio("0: commensurate", kvt, 1).radio("1: incommensurate", kvt, 2);
    d.text("* line_3: Cell parameters and wavelength:");
    static constexpr const char *cell_labels[] = {
        "a (A):", "b (A):", "c (A):", "Alfa (\xB0):", "Beta (\xB0):", "Gamma (\xB0):"};
    std::array<std::string, 7> values;
    for (int i = 0; i < 6; ++i) {
        values[i] = shown(m.cell[i]);
        d.pair(cell_labels[i], values[i]);
    }
    values[6] = shown(lambda);
    d.pair("wavelength (A):", values[6]);
    cp::dialog_ok = false;
    if (!d.show(Title))
        return;

    m.title = std::string(trim_right(title)).substr(0, std::min<std::size_t>(title.size(), 80));
    const std::optional<int> n = read_integer(nobs, "0");
    m.NOBS = !n || *n == 0 ? 1 : *n;
    const std::optional<float> t = read_real(tol, "0.0");
    m.TOL = !t || *t < 0.00001f ? 0.03f : *t;
    const std::optional<int> s = read_integer(nsol, "5");
    m.NSOL = !s || *s < 1 ? 5 : *s;
    if (idat == 1 || idat == 2)
        m.IDAT = idat;
    m.IND = ind;
    m.KVT = kvt - 1;

    static constexpr const char *messages[] = {
        "! Erroneous A parameter value !",    "! Erroneous B parameter value !",
        "! Erroneous C parameter value !",    "! Erroneous Alfa parameter value !",
        "! Erroneous Beta parameter value !", "! Erroneous Gamma parameter value !",
        "! Erroneous Wavelength value !"};
    std::array<float, 7> read{};
    for (int i = 0; i < 7; ++i) {
        int error = 0;
        verif_edit_box(values[i], error);
        if (error != 0) {
            seam::message_box(messages[i], "Curvista message: ", seam::MB_ICONEXCLAMATION);
            return;
        }
        read[i] = *read_real(values[i], "");
    }
    std::copy_n(read.begin(), 6, m.cell.begin());
    m.wavelength = read[6];
    cp::dialog_ok = true;
}

void dialog_box_kvt_0() {
    Supercell_Module &m = supercell_module;
    m.header_text = "=> Input parameter for a commensurate SuperCell search:";
    for (int *v : {&m.i_Amax, &m.i_Bmax, &m.i_Cmax})
        if (*v == 0)
            *v = 5;
    std::array<int *, 4> counts{&m.i_Amax, &m.i_Bmax, &m.i_Cmax, &m.NTRIALS};
    std::array<std::string, 4> count_text;
    for (int i = 0; i < 4; ++i)
        count_text[i] = shown(static_cast<float>(*counts[i]));
    std::array<std::string, 6> delta_text;
    for (int i = 0; i < 6; ++i)
        delta_text[i] = shown(m.deltas[i]);
    int system = 1;

    Dialog_Items d;
    d.text(m.header_text).text("* line_5:");
    d.pair("i_Amax:", count_text[0]).pair("i_Bmax:", count_text[1]);
    d.pair("i_Cmax:", count_text[2]).text("* line_6:").pair("NTRIALS:", count_text[3]);
    d.text("CSYSTEM:");
    static constexpr const char *systems[] = {"1: triclinic",  "2: monoclinic",  "3: orthorhombic",
                                              "4: tetragonal", "5: rhomboedric", "6: hexagonal",
                                              "7: cubic"};
    for (int i = 0; i < 7; ++i)
        d.radio(systems[i], system, i + 1);
    d.text("* line_7:");
    static constexpr const char *deltas[] = {
        "delta_A:", "delta_B:", "delta_C:", "delta_Alfa:", "delta_Beta:", "delta_Gamma:"};
    for (int i = 0; i < 6; ++i)
        d.pair(deltas[i], delta_text[i]);
    cp::dialog_ok = false;
    if (!d.show(Title))
        return;
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> v = read_integer(count_text[i], "1");
        *counts[i] = !v || *v == 0 ? 1 : *v;
    }
    m.CSYSTEM = system;
    for (int i = 0; i < 6; ++i)
        m.deltas[i] = read_real(delta_text[i], "0.0").value_or(0.0f);
    cp::dialog_ok = true;
}

void dialog_box_kvt_1() {
    Supercell_Module &m = supercell_module;
    m.header_text = "=> Input parameters for a incommensurate supercell search:";
    std::string harmonic = shown(static_cast<float>(m.N_harmonic)), r_admis = shown(m.R_admis);
    // Kx_min, Ky_min, Kz_min, Kx_max, Ky_max, Kz_max as the dialog lists them.
    static constexpr int range_of[] = {0, 2, 4, 1, 3, 5};
    std::array<std::string, 6> range_text;
    for (int i = 0; i < 6; ++i)
        range_text[i] = shown(m.k_ranges[range_of[i]]);
    std::array<std::string, 3> division_text;
    for (int i = 0; i < 3; ++i)
        division_text[i] = shown(static_cast<float>(m.divisions[i]));
    int lattice = 1, axis = 1, icond = 0;
    // Kx = Ky, Ky = Kz, Kx = Kz, Kx = 0., Ky = 0., Kz = 0.
    static constexpr int condition_of[] = {IXY, IYZ, IXZ, IX0, IY0, IZ0};
    std::array<int, 6> ticked{};

    Dialog_Items d;
    d.text(m.header_text).text("* line_5:").text("ILAT:");
    static constexpr const char *lattices[] = {
        "1. primitive lattice", "2. rhomboedral lattice on hexagonal indices",
        "3. F-centered lattice", "4. I-centered lattice", "5. C-centered lattice"};
    for (int i = 0; i < 5; ++i)
        d.radio(lattices[i], lattice, i + 1);
    d.pair("N_harmonic:", harmonic).text("* line_6:").text("IAXE:");
    d.radio("1. K // a*", axis, 1).radio("2. K // b*", axis, 2).radio("3. K // c*", axis, 3);
    static constexpr const char *checks[] = {"Kx = Ky", "Ky = Kz", "Kx = Kz",
                                             "Kx = 0.", "Ky = 0.", "Kz = 0."};
    for (int i = 0; i < 6; ++i)
        d.check(checks[i], ticked[i]);
    d.check("ICOND", icond).text("* line_7:");
    static constexpr const char *ranges[] = {
        "Kx_min:", "Ky_min:", "Kz_min:", "Kx_max:", "Ky_max:", "Kz_max:"};
    for (int i = 0; i < 6; ++i)
        d.pair(ranges[i], range_text[i]);
    d.text("* line_8:");
    d.pair("N_div_a:", division_text[0]).pair("N_div_b:", division_text[1]);
    d.pair("N_div_c:", division_text[2]).text("* line_9:").pair("R_admis:", r_admis);
    cp::dialog_ok = false;
    if (!d.show(Title))
        return;
    m.ILAT = lattice;
    m.N_harmonic = read_integer(harmonic, "1").value_or(0);
    m.conditions[IAXE] = axis;
    for (int i = 0; i < 6; ++i)
        m.conditions[condition_of[i]] = ticked[i] != 0 ? 1 : 0;
    m.conditions[ICOND] = icond != 0 ? 1 : 0;
    if (m.conditions[ICOND] == 1) {
        for (int i = 0; i < 6; ++i)
            m.k_ranges[range_of[i]] = read_real(range_text[i], "1").value_or(0.0f);
        for (int i = 0; i < 3; ++i)
            m.divisions[i] = read_integer(division_text[i], "1").value_or(1);
    }
    m.R_admis = read_real(r_admis, "1").value_or(1.0f);
    cp::dialog_ok = true;
}

void save_as_supercell_file() {
    dialog_box_supercell();
    if (!cp::dialog_ok)
        return;
    if (supercell_module.KVT == 0)
        dialog_box_kvt_0();
    else
        dialog_box_kvt_1();
    if (!cp::dialog_ok)
        return;
    create_sat_file();
}

void save_supercell_points() {
    if (cp::write_log)
        curvista_log::write_log_file("> Save selected points as SuperCell points");
    if (!points_to_save())
        return;
    save_as_supercell_file();
}

} // namespace curvista_programs
