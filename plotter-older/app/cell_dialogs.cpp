/*
 * Asks for a unit cell and shows its volume, and collects the input of a McMaille file and writes
 * it. Both dialogs work on text: the current values are formatted into strings, edited, then read
 * back with read_real. The cell itself lives in the six curvista_params variables, which
 * current_cell gathers whenever a volume is needed. uc_volume relies on get_unit_cell_parameters
 * having accepted the cell before it calls volume_calculation.
 */
#include "plotter-older/app/cell_dialogs.h"

#include <array>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/mcmaille.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/core/unit_cell.h"
#include "plotter-older/programs/space_groups.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
namespace core = curvista_core;
using lkrn_text::trim;
using K = curvista_seam::Item_Kind;

namespace {

// Built afresh from the parameters at each call, so it reflects whatever has been stored in them
// just before.
core::Cell current_cell() {
    return {cp::cell_a, cp::cell_b, cp::cell_c, cp::cell_alpha, cp::cell_beta, cp::cell_gamma};
}

// Reads into a local first, so that value keeps its old content when the text is not a number.
bool read_real(const std::string &text, float &value) {
    float v = 0;
    if (rt::read_list(text, {v}) != 0)
        return false;
    value = v;
    return true;
}

// Kept for the life of the program: the next opening of the McMaille dialog proposes the last zero
// shift that was read.
float mcmaille_zero_shift = 0.0f;

} // namespace

void get_unit_cell_parameters(int &ok) {
    // Cleared first, so that every early return below reports failure; only the end of the
    // function sets it to 1.
    ok = 0;
    // Pointers in the order of the dialog's fields, lengths then angles, so that one index serves
    // the text, the format and the variable.
    std::array<float *, 6> cell = {&cp::cell_a,     &cp::cell_b,    &cp::cell_c,
                                   &cp::cell_alpha, &cp::cell_beta, &cp::cell_gamma};
    std::array<std::string, 6> text;
    // Indices 0 to 2 are lengths with five decimals, 3 to 5 angles with three: 5.43 becomes
    // 5.43000 and 90 becomes 90.000, each padded to ten characters.
    for (int i = 0; i < 6; ++i)
        text[i] = rt::write_fmt(i < 3 ? "(f10.5)" : "(f10.3)", {*cell[i]});
    seam::Dialog_Item items[] = {{K::Text, "a (A):"},
                                 {K::Edit, "", &text[0], nullptr, 0, 50},
                                 {K::Text, "b (A):"},
                                 {K::Edit, "", &text[1], nullptr, 0, 50},
                                 {K::Text, "c (A):"},
                                 {K::Edit, "", &text[2], nullptr, 0, 50},
                                 {K::Text, "alpha (deg):"},
                                 {K::Edit, "", &text[3], nullptr, 0, 50},
                                 {K::Text, "beta (deg) :"},
                                 {K::Edit, "", &text[4], nullptr, 0, 50},
                                 {K::Text, "gamma (deg):"},
                                 {K::Edit, "", &text[5], nullptr, 0, 50},
                                 {K::Ok, ""},
                                 {K::Cancel, ""}};
    const int answer = seam::dialog_box(items, "Enter unit cell parameters:");
    // One blank field is enough to give up, without a message and whatever button was pressed.
    for (const std::string &t : text)
        if (trim(t).empty())
            return;
    if (answer != seam::Dialog_Ok)
        return;
    for (int i = 0; i < 6; ++i) {
        float v = 0;
        // Zero, negative values and anything else below epsilon are refused along with text that
        // is not a number.
        if (!read_real(text[i], v) || v < cp::epsilon)
            return;
        *cell[i] = v;
    }
    // Six positive numbers are not yet a cell. With angles of 30, 30 and 90 degrees the
    // determinant is 1 - 0.75 - 0.75 - 0 + 0 = -0.5, so there is no volume. The test comes after
    // the loop because current_cell reads the stored parameters.
    if (!core::cell_volume(current_cell())) {
        // Angles with a negative Gram determinant describe no lattice.
        cp::message_answer =
            seam::message_box("! The angles alpha, beta, gamma give no unit cell: no volume !",
                              "Curvista message: ", seam::MB_ICONEXCLAMATION);
        return;
    }
    ok = 1;
    // The reflection generation receives the cell only here, once it is known to have a volume.
    auto &m = curvista_programs::hkl_gen_module;
    m.cell_lengths = {cp::cell_a, cp::cell_b, cp::cell_c};
    m.cell_angles = {cp::cell_alpha, cp::cell_beta, cp::cell_gamma};
}

void volume_calculation() {
    // When the cell has no volume, cp::cell_volume keeps its previous value.
    if (const auto v = core::cell_volume(current_cell()))
        cp::cell_volume = *v;
}

void uc_volume() {
    int ok = 0;
    get_unit_cell_parameters(ok);
    // An ok of 1 means the cell has a volume, so the value shown below belongs to the cell just
    // entered.
    if (ok != 1)
        return;
    volume_calculation();
    cp::message_answer =
        seam::message_box(core::volume_box_text(current_cell(), cp::cell_volume), "");
}

void dialog_box_mcmaille() {
    const int sp = cp::selected_pattern;
    std::string title = cp::title_text.substr(0, 64);
    std::string wave, zero;
    macros::transf_variable_text_formate(cp::longueur_d_onde(sp), wave);
    macros::transf_variable_text_formate(mcmaille_zero_shift, zero);
    seam::Dialog_Item items[] = {{K::Text, "* TITLE:"},
                                 {K::Edit, "", &title, nullptr, 0, 150},
                                 {K::Text, "* EXPERIMENTAL PARAMETERS:", nullptr, nullptr, 0, 200},
                                 {K::Text, "Wavelength (\xC5):"},
                                 {K::Edit, "", &wave, nullptr, 0, 40},
                                 {K::Text, "zero_shift:"},
                                 {K::Edit, "", &zero, nullptr, 0, 40},
                                 {K::Ok, ""},
                                 {K::Cancel, ""}};
    if (seam::dialog_box(items, "Input parameters for McMaille") != seam::Dialog_Ok)
        return;
    // The edited title can come back longer than the 64 characters proposed, so it is cut again.
    if (title.size() > 64)
        title.resize(64);
    float wavelength = 0;
    // Text that is not a number ends the command silently, before the pattern's wavelength is
    // touched.
    if (!read_real(wave, wavelength))
        return;
    cp::longueur_d_onde(sp) = wavelength;
    if (!read_real(zero, mcmaille_zero_shift))
        return;
    cp::mcmaille_file_name = core::mcmaille_file_name(cp::data_file(sp).name);
    // A wavelength under 0.001, zero and negative ones included, is replaced by the default; the
    // file then gets the value stored for the pattern, not the typed one.
    if (cp::longueur_d_onde(sp) < 0.001f)
        cp::longueur_d_onde(sp) = cp::default_wavelength;
    core::Mcmaille_Input in;
    in.title = title;
    in.wavelength = cp::longueur_d_onde(sp);
    in.zero_shift = mcmaille_zero_shift;
    std::vector<float> positions, intensities;
    in.peak_list = cp::peaks_present;
    if (in.peak_list) {
        // These arrays count from 1. The second bound keeps the index inside position_pic when the
        // pattern has more points than the array holds.
        for (int i = 1; i <= cp::nombre_de_points(cp::NPAT) && i <= cp::position_pic.size(); ++i) {
            positions.push_back(cp::position_pic(i));
            intensities.push_back(cp::intensite_pic(i));
        }
    } else {
        // The points the mouse selection holds.
        for (int i = 1; i <= cp::selected_points_count && i <= cp::select_point_X.size(); ++i)
            positions.push_back(cp::select_point_X(i));
    }
    in.positions = positions;
    in.intensities = intensities;
    const std::string name(trim(cp::mcmaille_file_name));
    // The file is written before any success message; a failure shows its own box and ends here.
    if (!core::write_mcmaille_file(name, in)) {
        cp::message_answer = seam::message_box("! Problem creating/writing the " + name + " file !",
                                               "Curvista message:", seam::MB_ICONEXCLAMATION);
        return;
    }
    std::string box = name + " file has been created";
    if (box.size() > 128)
        box.resize(128);
    cp::message_answer = seam::message_box(box, "Curvista message:");
}

} // namespace curvista_app
