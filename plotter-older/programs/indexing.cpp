/*
 * Starts the outside indexing and supercell programs and loads reflections files into the plot.
 * The Trinac, TREOR and ITO commands go through choose_input, which also moves the working folder
 * to that of the chosen file, and then call execute; a cancelled dialog ends them with nothing
 * started. The McMaille check and the reflections reader report through the shared flag io_ok,
 * which has to be tested before another of these calls overwrites it.
 */
#include "plotter-older/programs/indexing.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

// The open dialog of a run; the chosen path (its folder the working folder), or nothing.
std::optional<std::string> choose_input(const curvista_seam::File_Filter &filter,
                                        std::string_view title, std::string &last_file) {
    // The dialog edits a copy: last_file and the working folder change only once it is accepted,
    // so a cancelled run keeps the earlier proposal.
    std::string chosen = text(last_file);
    if (curvista_seam::open_file_name(chosen, title, cp::working_directory, {&filter, 1}) == 0)
        return std::nullopt;
    chosen = text(chosen);
    std::string name, folder;
    macros::get_name_directory(chosen, name, folder);
    cp::working_directory = folder;
    last_file = chosen;
    return chosen;
}

} // namespace

// trinac_input_file is also set by dialog_box_trinac06, so the dialog proposes the file last
// written there or last chosen here.
void calcul_trinac() {
    const auto f = choose_input({"Trinac input files", "*.QDX;*.QDX04;*.in"},
                                "Select Trinac input file:", trinac_input_file);
    if (!f)
        return;
    Arguments args;
    execute(cp::trinac_entry, trim_right(cp::trinac_program), args, *f);
}

void calcul_treor() {
    const auto f =
        choose_input({"TREOR input files", "*.INP"}, "Select TREOR input file:", treor_input_file);
    if (!f)
        return;
    Arguments args;
    execute(cp::treor_entry, trim_right(cp::treor_program), args, *f);
}

void calcul_ito() {
    const auto f =
        choose_input({"ITO input files", "*.ITO"}, "Select ITO input file:", ito_input_file);
    if (!f)
        return;
    // ITO reads only its fixed input name; a failed copy shows when ITO finds no input.
    rt::copy_file(*f, in_current_folder("ito_inp.dat"));
    Arguments args;
    execute(cp::ito_entry, trim_right(cp::ito_program), args, std::nullopt);
}

void calcul_supercell() {
    Arguments args;
    execute(cp::supercell_entry, trim_right(cp::supercell_program), args, std::nullopt);
}

void mcmaille_hkl_exist(std::string_view path, bool exists) {
    // A path without '/' sets io_ok to 0 with no message, even when exists is true; the message is
    // built from the name after the last slash.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        io_ok = false;
        return;
    }
    if (!exists) {
        curvista_seam::message_box(
            "! " + text(path.substr(slash + 1)) + " file is missing in the current directory!",
            "Curvista message: launching McMaille", curvista_seam::MB_ICONEXCLAMATION);
        io_ok = false;
        return;
    }
    io_ok = true;
}

void test_mcmaille_files() {
    for (std::string_view name :
         {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) {
        const std::string path = in_current_folder(name).substr(0, 256);
        // Each call overwrites io_ok, so it is tested before the next name; otherwise a later file
        // that exists would hide a missing one.
        mcmaille_hkl_exist(path, rt::file_exists(path));
        if (!io_ok)
            return;
    }
}

void open_reflections_file() {
    const curvista_seam::File_Filter filter{"Reflection file", "*.txt"};
    std::string chosen = text(cp::data_file_short_name);
    if (curvista_seam::open_file_name(chosen, "Select a data file:", cp::working_directory,
                                      {&filter, 1}) == 0)
        return;
    chosen = text(chosen);
    std::string name, folder;
    macros::get_name_directory(chosen, name, folder);
    // Folder and names are stored ahead of the read, which takes its path from data_file_name.
    // They stay changed when the read fails, and then nothing is redrawn.
    cp::working_directory = folder;
    cp::data_file_short_name = name;
    cp::data_file_name = chosen;
    read_reflections_file();
    if (io_ok) {
        curvista_seam::redraw();
        curvista_seam::update_menus();
    }
}

void read_reflections_file() {
    // Cleared first, so that every early return below reports failure.
    io_ok = false;
    const std::string file = text(cp::data_file_name);
    // Read whole first: a bad line leaves the plot as it was.
    std::vector<std::string> lines;
    const int unit = rt::free_unit(60, 99);
    // When no unit from 60 to 99 is free, ios becomes 1 and takes the same message as a failed
    // open.
    cp::ios = unit > 0 ? rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) : 1;
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(file, "The reflections file cannot be read");
        return;
    }
    std::string line;
    bool data = false;
    // A negative ios is the normal end of the file; a positive one is a read error, tested after
    // the unit has been closed.
    while ((cp::ios = rt::read_record(unit, line)) == 0) {
        const std::string_view l = trim_left(line).substr(0, 132);
        // Header lines are skipped only ahead of the first data line. A blank line further down is
        // kept as data and, having no position, refuses the file, even at its end. The emptiness
        // test comes first because l[0] needs a character.
        if (!data && (trim(l).empty() || l[0] == '!' || l[0] == '#'))
            continue;
        data = true;
        lines.emplace_back(l);
    }
    rt::close_unit(unit);
    if (cp::ios > 0) {
        macros::gestion_des_erreurs(file, "Error reading the reflections file");
        return;
    }
    // One past the counted patterns; NPAT is not raised, so the reflections do not count as a
    // pattern. peak_rows in indexing_input.cpp reads this same slot.
    const int slot = cp::NPAT + 1;
    if (slot > cp::X.extent2()) {
        cp::ios = 1;
        macros::gestion_des_erreurs(file, "No room for the reflections after the last pattern");
        return;
    }
    // Lines beyond the smaller of the two arrays are dropped without a message.
    const int capacity = std::min(cp::X.extent1(), cp::H_ref.size());
    std::vector<float> x;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < capacity; ++i) {
        const std::string_view l = lines[i];
        // The first blank parts position from label: "12.5  1 0 0" gives 12.5 and "1 0 0". A line
        // with no blank is all position and gets an empty label.
        const std::size_t blank = l.find(' ');
        float value = 0;
        const std::string_view number = l.substr(0, blank);
        if (number.empty() || rt::read_list(number, {value}) != 0) {
            cp::ios = 1;
            macros::gestion_des_erreurs(
                file, "Line " + std::string(trim(rt::list_directed(static_cast<int>(i) + 1))) +
                          " does not begin with a position: " + std::string(trim_right(l)));
            return;
        }
        x.push_back(value);
        labels.emplace_back(
            blank == std::string_view::npos ? "" : trim(l.substr(blank + 1)).substr(0, 256));
    }
    // Reached only when all the lines taken have parsed. The plot arrays count from 1, so x[0]
    // goes to row 1. A file without data lines stores 0 points and still succeeds.
    for (std::size_t i = 0; i < x.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        cp::X(n, slot) = x[i];
        cp::H_ref(n).hkl_label = labels[i];
    }
    cp::nombre_de_points(slot) = static_cast<int>(x.size());
    cp::reflexions_file_loaded = true;
    cp::reflexion_texts_from_file = true;
    io_ok = true;
}

} // namespace curvista_programs
