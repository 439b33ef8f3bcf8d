// The outside programs of the settings file, each with a Browse button, and the extension
// asked by the buffer-file maker.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
using Kind = seam::Item_Kind;
using lkrn_text::trim_right;

namespace {

// Lets the user edit the commands of seven outside programs, and separately asks for a file
// extension. One table ties each program's setting to its label and browse title; its order fixes
// the dialog's rows, and the Browse callback works back from a button's position to the same table
// entry. Typed or browsed names go into local text fields and reach the settings on OK alone.
struct Application {
    std::string *setting;
    const char *label;
    const char *browse_title;
};

// The table is built anew on each call, but its pointers lead to the same settings, so the dialog
// and the callback agree.
std::array<Application, 7> applications() {
    return {{{&cp::editor_program, "Editor:", "Select editor"},
             {&cp::browser_program, "Browser:", "Select Internet browse"},
             {&cp::postscript_viewer, "PostScript viewer:", "Select PostScript viewer"},
             {&cp::pdf_reader, "PDF reader:", "Select PDF reader"},
             {&cp::bmp_viewer, "BMP viewer:", "Select BMP viewer"},
             {&cp::hgl_viewer, "HGL reader:", "Select HGL viewer"},
             {&cp::cif_viewer, "CIF reader:", "Select CIF viewer"}}};
}

// Items per row: label, field, Browse.
constexpr int Row_Items = 3;

} // namespace

void define_system_applications() {
    cp::dialog_ok = false;
    const auto apps = applications();
    std::array<std::string, 7> fields;
    std::vector<seam::Dialog_Item> items;
    for (std::size_t k = 0; k < apps.size(); ++k) {
        // The items hold pointers into this array, which must stay in place until the dialog
        // closes.
        fields[k] = std::string(trim_right(*apps[k].setting));
        // These three items make one row and must match Row_Items, or browse_exe picks the wrong
        // program.
        items.push_back({Kind::Text, apps[k].label});
        items.push_back({Kind::Edit, "", &fields[k], nullptr, 0, 40});
        seam::Dialog_Item browse{Kind::Button, "Browse"};
        browse.proc = browse_exe;
        items.push_back(browse);
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    if (seam::dialog_box(items, "Define system applications:") != seam::Dialog_Ok)
        return;
    for (std::size_t k = 0; k < apps.size(); ++k)
        *apps[k].setting = std::string(trim_right(fields[k]));
    cp::dialog_ok = true;
}

int browse_exe(std::span<seam::Dialog_Item> items, int index) {
    // Buttons stand at 2, 5, 8 and so on: index 5 gives 6 / 3 - 1 = row 1. For index 0 or 1 the
    // subtraction wraps to a huge number, which the test on the table's size turns away.
    const std::size_t row = static_cast<std::size_t>(index + 1) / Row_Items - 1;
    const auto apps = applications();
    if (index < 1 || row >= apps.size() || !items[static_cast<std::size_t>(index) - 1].buffer)
        return 1;
    std::string name(trim_right(*apps[row].setting));
    // A quoted setting is offered to the file box without its quotes; the length test keeps a lone
    // quote from counting as a pair.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    // Programs here carry no ".exe": any file.
    const seam::File_Filter filter{"executable file", "*"};
    if (seam::open_file_name(name, apps[row].browse_title, cp::working_directory, {&filter, 1},
                             seam::OFN_FILEMUSTEXIST) == 0)
        return 1;
    *items[static_cast<std::size_t>(index) - 1].buffer = std::string(trim_right(name));
    return 1;
}

void get_extension_box(std::string &ext) {
    // Cleared first, so that on Cancel or a blank entry the caller sees 0 and ext is unchanged.
    cp::success_flag = 0;
    std::string field(trim_right(ext));
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Enter files extension:"},
                                         {Kind::Edit, "", &field, nullptr, 0, 10},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, "Curvista: create buffer file") != seam::Dialog_Ok)
        return;
    // The first word, as a free-format read of a text takes it.
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    std::string e = field.substr(first, field.find_first_of(" ,/", first) - first);
    if (e.empty())
        return;
    e = e.substr(0, 16);
    // What follows a semicolon is dropped and the pattern completed: "dat;prf" becomes "dat", then
    // "*.dat", while ".dat" gains just the star.
    e = e.substr(0, e.find(';'));
    if (e.starts_with("."))
        e = "*" + e;
    else if (!e.starts_with("*."))
        e = "*." + e;
    // The prefix can add two characters to a text of 16, hence the second cut.
    ext = e.substr(0, 16);
    cp::success_flag = 1;
}

} // namespace curvista_dialogs
