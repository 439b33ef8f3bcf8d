#include "plotter-older/programs/vexpro_input.h"

#include <algorithm>

#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/sat_dialogs.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace crf = curvista_result_files;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using lkrn_text::trim_right;

namespace {

void line(std::string &out, std::string_view text) {
    out.append(text);
    out.push_back('\n');
}

std::string kept(std::string_view typed, std::size_t length) {
    const std::string_view t = trim_right(typed);
    return std::string(t.substr(0, std::min(t.size(), length)));
}

} // namespace

std::string vexpro_file_text(const Vexpro_Module &m, int n) {
    const rt::Date_Time t = rt::date_and_time();
    auto two = [](int v) { return rt::write_fmt("(i2.2)", {v}); };
    std::string s;
    line(s, "! Input file for Vexpro");
    line(s, "! created by Curvista: " + two(t.day) + "-" + two(t.month) + "-" +
                rt::write_fmt("(i4.4)", {t.year}) + "  at " + two(t.hour) + ":" + two(t.minute) +
                ":" + two(t.second));
    line(s, "! PRF data file : " + std::string(trim_right(cp::prf_file_name)));
    line(s, "TITLE " + std::string(trim_right(m.title)));
    line(s, "SPGR  " + std::string(trim_right(crf::profile_spgr_text)));
    line(s, "CELL  " + std::string(trim_right(crf::profile_cell_text)));
    if (m.short_output)
        line(s, "SHORT-OUTPUT");
    if (m.long_output)
        line(s, "LONG-OUTPUT");
    if (m.no_output)
        line(s, "NO-OUTPUT");
    if (m.special_k)
        line(s, "K_COMMENSURATE");
    line(s, "CWTOL " + std::string(trim_right(m.wavelength_text)) + "    " +
                std::string(trim_right(m.tolerance)));
    line(s, "K_RANGE " + std::string(trim_right(m.k_range)));
    line(s, "K_DIV   " + std::string(trim_right(m.points)));
    line(s, "! peak_position  peak_intensity  peak_background");
    line(s, rt::write_fmt("(a,i4)", {"2THETA_LIST  ", n}));
    for (int i = 1; i <= n; ++i)
        line(s, rt::write_fmt("(4f15.5)",
                              {cp::position_pic(i), cp::intensite_pic(i) + m.intensity_offset,
                               cp::background_pic(i) + m.intensity_offset}));
    return s;
}

void dialog_box_vexpro() {
    Vexpro_Module &m = vexpro_module;
    if (lkrn_text::trim(m.title).empty())
        m.title = kept(crf::profile_title, 128);
    m.wavelength = plot_wavelength(m.wavelength);
    m.wavelength_text = curvista_dialogs::detail::shown(m.wavelength);

    std::string title = m.title, spgr = crf::profile_spgr_text, cell = crf::profile_cell_text,
                tol = m.tolerance, range = m.k_range, points = m.points, lambda = m.wavelength_text;
    int output = 1, special = 1;
    constexpr int Wide = 40;
    Dialog_Items d;
    d.pair("Title", title, Wide).pair("Lattice type", spgr, Wide);
    d.pair("Cell parameters", cell, Wide).pair("Tolerance (TOF/2theta)", tol, Wide);
    d.pair("K range (kx_min, kx_max, ky_min ...)", range, Wide);
    d.pair("Number of points (Na*Nb*Nc)", points, Wide);
    d.pair("Wavelength (CW) / dtt1 (TOF)", lambda, 8);
    d.radio("Short output", output, 1).radio("Long output", output, 2);
    d.radio("No ouput of intermediate calculations", output, 3);
    d.check("Search of special k-vectors", special);
    cp::dialog_ok = false;
    if (!d.show("Input parameters for Vexpro"))
        return;
    m.title = kept(title, 128);
    crf::profile_spgr_text = kept(spgr, 64);
    crf::profile_cell_text = kept(cell, 64);
    m.tolerance = kept(tol, 64);
    m.k_range = kept(range, 64);
    m.points = kept(points, 64);
    m.wavelength_text = kept(lambda, 64);
    m.short_output = output == 1 ? 1 : 0;
    m.long_output = output == 2 ? 1 : 0;
    m.no_output = output == 3 ? 1 : 0;
    m.special_k = special != 0 ? 1 : 0;
    cp::dialog_ok = true;
}

void create_vexpro_file() {
    const seam::File_Filter filter{"Save as Vexpro input file", "*.sat"};
    if (seam::save_file_name(vexpro_file_name, "Save as Vexpro input file", cp::working_directory,
                             {&filter, 1}) != 0) {
        vexpro_file_name = std::string(trim_right(vexpro_file_name)).substr(0, 256);
        macros::get_name_directory(vexpro_file_name, cp::current_file_name, cp::working_directory);
        // The peak arrays bound the count the last pattern gives.
        int n = 0;
        if (cp::NPAT >= 1 && cp::NPAT <= cp::nombre_de_points.size())
            n = std::clamp(cp::nombre_de_points(cp::NPAT), 0,
                           std::min({cp::position_pic.size(), cp::intensite_pic.size(),
                                     cp::background_pic.size()}));
        cp::ios = rt::replace_file_text(vexpro_file_name, vexpro_file_text(vexpro_module, n));
        if (cp::ios != 0)
            macros::gestion_des_erreurs(vexpro_file_name,
                                        "The Vexpro input file cannot be written");
        else
            seam::message_box(std::string(trim_right(cp::current_file_name)) + " has been created",
                              "Curvista message: ");
    }
    const std::string name(trim_right(vexpro_file_name));
    if (seam::message_box("Edit Vexpro input file ?", "", seam::MB_YESNO | seam::MB_ICONQUESTION) ==
        seam::IDYES)
        edition_fichier(name);
    if (seam::message_box("Run Vexpro ?", "", seam::MB_YESNO | seam::MB_ICONQUESTION) != seam::IDNO)
        start_program({"vexpro", name}, false, "vexpro \"" + name + "\"");
}

void save_as_vexpro_file() {
    dialog_box_vexpro();
    if (!cp::dialog_ok)
        return;
    create_vexpro_file();
    // The next point picked starts a new selection.
    cp::selected_points_count = 0;
}

void save_vexpro_points() {
    if (cp::write_log)
        curvista_log::write_log_file("> Save selected points as Vexpro points");
    if (!points_to_save())
        return;
    save_as_vexpro_file();
}

} // namespace curvista_programs
