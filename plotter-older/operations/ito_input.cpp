/*
 * Writes a text file for the ITO indexing program from a list of peak positions. The save command
 * checks that enough peaks exist and opens the dialog; the dialog's values are read back, the
 * positions collected, and only then is the file created. The wavelength returns to the selected
 * pattern, and the zero shift and file name stay in shared variables for later commands.
 */
#include "plotter-older/operations/ito_input.h"

#include <optional>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/searches.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using lkrn_text::trim_right;

namespace {

constexpr int Ito_Unit = 45;

std::optional<float> one_number(const std::string &field) {
    // A blank field is refused before the read, so that it cannot pass as the 0 that v starts
    // with.
    float v = 0;
    if (lkrn_text::trim(field).empty() || rt::read_list(field, {v}) != 0)
        return std::nullopt;
    return v;
}

} // namespace

void save_points_for_ito() {
    if (cp::write_log)
        curvista_log::write_log_file("> Save selected points for ITO");
    if (cp::nb_peaks == 0 && cp::selected_points_count == 0) {
        seam::message_box("!No selected peaks !", "Curvista message: ", seam::MB_ICONEXCLAMATION);
        return;
    }
    // Twenty in either list are enough: 25 found peaks with no clicked point go on to the dialog.
    if (cp::nb_peaks < 20 && cp::selected_points_count < 20) {
        seam::message_box("!20 selected peaks are necessary to run ITO!", "Curvista message: ");
        return;
    }
    dialog_box_ito();
}

void dialog_box_ito() {
    const int cur = cp::selected_pattern;
    // The wavelength of the selected pattern is read and later overwritten, so its index must be
    // valid for that array.
    if (cur < 1 || cur > cp::longueur_d_onde.size())
        return;
    std::string title = cp::title_text.substr(0, 64), wave, zero;
    macros::transf_variable_text_formate(cp::longueur_d_onde(cur), wave);
    macros::transf_variable_text_formate(ito_zero_shift, zero);
    // The items point at the local strings, which must outlive the dialog call and are read again
    // after OK.
    std::vector<seam::Dialog_Item> items = {
        {seam::Item_Kind::Bold_Text, "* TITLE:"},
        {seam::Item_Kind::Edit, "", &title, nullptr, 0, 64},
        {seam::Item_Kind::Bold_Text, "* EXPERIMENTAL PARAMETERS:"},
        {seam::Item_Kind::Text, "Wavelength (\xC5): "},
        {seam::Item_Kind::Edit, "", &wave, nullptr, 0, 80},
        {seam::Item_Kind::Text, "zero_shift:"},
        {seam::Item_Kind::Edit, "", &zero, nullptr, 0, 80},
        {seam::Item_Kind::Ok, "OK"},
        {seam::Item_Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, "Input parameters for ITO") != seam::Dialog_Ok)
        return;
    const auto lambda = one_number(wave);
    if (!lambda)
        return;
    // Stored before the zero shift is read, so a valid wavelength is kept even if the zero shift
    // then stops the function.
    cp::longueur_d_onde(cur) = *lambda;
    const auto shift = one_number(zero);
    if (!shift)
        return;
    ito_zero_shift = *shift;

    std::string name(trim_right(cp::data_file(cur).name));
    // Cut at the first dot: "run.1.dat" gives "run.ito".
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    const std::string file = (name + ".ito").substr(0, 256);
    // Set before the file is opened, so it also names a file whose creation then fails.
    ito_file_name = file;
    // The NAME record is never blank: a title of spaces is replaced by a fixed one.
    if (lkrn_text::trim(title).empty())
        title = " ITO input parameters: ";

    // The peaks of the search on screen, else the points picked with the mouse.
    std::vector<float> positions;
    // In search mode the last pattern holds the peaks, and its point count tells how many
    // positions are valid.
    if (peaks_search_mode && cp::NPAT >= 1) {
        const int n = cp::nombre_de_points(cp::NPAT);
        for (int i = 1; i <= n && i <= cp::position_pic.size(); ++i)
            positions.push_back(cp::position_pic(i));
    } else if (cp::NPAT + 1 <= cp::nombre_de_points.size()) {
        // Clicked points are kept in the slot after the last pattern; selected_points_count is
        // their number, and the slot's existence was checked above.
        const int slot = cp::NPAT + 1;
        for (int i = 1; i <= cp::selected_points_count && i <= cp::X.extent1(); ++i)
            positions.push_back(cp::X(i, slot));
    }

    // An existing file of this name is replaced.
    if (rt::open_unit_replacing(Ito_Unit, file) != 0) {
        seam::message_box("! Problem creating the " + file + " file !", "Curvista message:");
        return;
    }
    rt::write_record(Ito_Unit, "NAME= " + std::string(trim_right(title)));
    // A wavelength below 0.001 counts as not given and shortens this record to a single 9;
    // otherwise the wavelength is the tenth value, written as F10.5.
    if (*lambda < 0.001f)
        rt::write_record(Ito_Unit, "9");
    else
        rt::write_unit(Ito_Unit, "(I1,2A1,I1,3I2,2F5.2,F10.5,I2,2I1,8I2,2F10.5,F8.4,I2)",
                       {0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f, *lambda, 0, 0, 0, 3, 6, 6, 6, 0});
    rt::write_unit(Ito_Unit, "(4F10.5)", {ito_zero_shift, 4.0f, 14.0f, 0.0f});
    for (float p : positions)
        rt::write_unit(Ito_Unit, "(F15.5)", {p});
    // A zero after the last position ends the list, so it must follow the loop, with END as the
    // final record.
    rt::write_record(Ito_Unit, "0.0 ");
    rt::write_record(Ito_Unit, "END");
    // Closing can still fail after the writes, so success is announced only once it has returned
    // 0.
    if (rt::close_unit(Ito_Unit) != 0) {
        seam::message_box("! Problem creating the " + file + " file !", "Curvista message:");
        return;
    }
    seam::message_box(file + " file has been created", "Curvista message:");
}

} // namespace curvista_operations
