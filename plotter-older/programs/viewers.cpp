#include "plotter-older/programs/viewers.h"

#include <array>
#include <vector>

#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"

namespace curvista_programs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Caption = "Curvista message: ";

std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

void tell(const std::string &message) {
    curvista_seam::message_box(message, Caption, curvista_seam::MB_ICONEXCLAMATION);
}

// The program of a setting, or nothing after the message.
bool program_ready(const std::string &setting, std::string_view not_defined) {
    if (trim(setting).empty()) {
        tell(std::string(not_defined));
        return false;
    }
    if (!program_exists(setting)) {
        tell(text(setting) + " doesn't exist !");
        return false;
    }
    return true;
}

void start_on(const std::string &setting, const std::string &file) {
    const std::string s = text(trim(setting));
    const bool quoted =
        s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
    const std::string command = (quoted ? s : "\"" + s + "\"") + " " + text(file);
    start_program({unquoted_program(s), text(file)}, false, command);
}

// The viewer on the last export of its kind, or on a chosen file.
void export_viewer(std::string &export_name, const std::string &setting,
                   const curvista_seam::File_Filter &filter, std::string_view title,
                   std::string_view not_defined, bool check_first) {
    if (check_first && !program_ready(setting, not_defined))
        return;
    if (trim(export_name).empty()) {
        std::string chosen;
        if (curvista_seam::open_file_name(chosen, title, cp::working_directory, {&filter, 1}) == 0)
            return;
        export_name = text(chosen);
        cp::current_file_name = export_name;
    }
    if (!check_first && !program_ready(setting, not_defined))
        return;
    start_on(setting, cp::current_file_name);
}

std::string docs_file(std::string_view name) {
    return text(cp::kestrand_directory) + "/docs/" + std::string(name);
}

} // namespace

void launch_appli(std::string_view kind) {
    std::string question;
    if (kind == "BMP")
        question = "Launch the BMP viewer ?";
    else if (kind.substr(0, 2) == "PS" || kind == "EPS")
        question = "Launch the PostScript viewer ?";
    else if (kind == "HGL")
        question = "Launch the HGL viewer ?";
    else
        return;
    std::array<curvista_seam::Dialog_Item, 4> items{{
        {curvista_seam::Item_Kind::Text, question, nullptr, nullptr, 0, 110},
        {curvista_seam::Item_Kind::Text, "", nullptr, nullptr, 0, 110},
        {curvista_seam::Item_Kind::Ok, "OK", nullptr, nullptr, 0, 20},
        {curvista_seam::Item_Kind::Cancel, "NO", nullptr, nullptr, 0, 20},
    }};
    if (curvista_seam::dialog_box(items, "Curvista") != curvista_seam::Dialog_Ok)
        return;
    if (kind == "BMP")
        run_bmp_viewer();
    else if (kind == "HGL")
        run_hgl_viewer();
    else
        run_ps_viewer();
}

void run_bmp_viewer() {
    export_viewer(cp::bmp_file_name, cp::bmp_viewer, {"Bitmap file", "*.BMP"},
                  "Select a BMP file:", " No BMP viewer defined in the Curvista.Set file!", false);
}

void run_hgl_viewer() {
    export_viewer(hgl_file_name, cp::hgl_viewer, {"HGL file", "*.HGL"},
                  "Select a HGL file:", " No HGL viewer defined in the Curvista.Set file!", false);
}

void run_ps_viewer() {
    export_viewer(ps_file_name, cp::postscript_viewer, {"PostScript file", "*.PS;*.EPS"},
                  "Select a PostScript file:",
                  " No PostScript viewer defined in the Curvista.Set file!", true);
}

void run_viewer(std::string_view kind) {
    struct Kind {
        std::string_view kind;
        const std::string *setting;
        curvista_seam::File_Filter filter;
    };
    const std::array<Kind, 5> kinds{{
        {"PDF", &cp::pdf_reader, {"PDF file", "*.pdf"}},
        {"POSTSCRIPT", &cp::postscript_viewer, {"PostScript file", "*.PS;*.EPS"}},
        {"BITMAP", &cp::bmp_viewer, {"Bitmap file", "*.BMP"}},
        {"HGL", &cp::hgl_viewer, {"HGL file", "*.HGL"}},
        {"CIF", &cp::cif_viewer, {"CIF file", "*.CIF"}},
    }};
    const Kind *k = nullptr;
    for (const Kind &e : kinds)
        if (e.kind == kind)
            k = &e;
    if (!k)
        return;
    // The first "." of the file name: a folder with a "." must not cut the path.
    const std::string control = text(cp::pcr_file_name);
    const std::size_t slash = control.rfind('/');
    const std::size_t dot = control.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (kind == "CIF" && dot != std::string::npos) {
        // The refinement writes run.cif: on a system where names keep their case, that file
        // when run.CIF is not there.
        const std::string code = control.substr(0, dot);
        dialog_file_name = rt::file_of_extension_any_case(code, ".CIF").value_or(code + ".CIF");
        cp::current_file_name = dialog_file_name;
    }
    if (!program_ready(*k->setting, " Please define a " + std::string(trim_right(kind)) +
                                        " viewer in the Curvista.set file!"))
        return;
    if (trim(dialog_file_name).empty()) {
        std::string chosen;
        if (curvista_seam::open_file_name(chosen, "Select a " + std::string(kind) + " file:",
                                          cp::working_directory, {&k->filter, 1}) == 0)
            return;
        dialog_file_name = text(chosen);
        cp::current_file_name = dialog_file_name;
    }
    start_on(*k->setting, cp::current_file_name);
}

void run_pdf_reader(std::string_view document) {
    const bool suite = cp::kestrand_env_set && !trim(cp::kestrand_directory).empty();
    cp::current_file_name = suite ? docs_file(document) : in_current_folder(document);
    if (!rt::file_exists(cp::current_file_name)) {
        if (suite)
            cp::current_file_name =
                text(cp::kestrand_directory) + "/tutorials/" + std::string(document);
        if (!rt::file_exists(cp::current_file_name)) {
            tell(text(cp::current_file_name) + " doesn't exist !");
            return;
        }
    }
    if (!program_ready(cp::pdf_reader, " No PDF reader defined in the Curvista.Set file!"))
        return;
    start_on(cp::pdf_reader, cp::current_file_name);
}

void launch_browser(std::string_view key) {
    if (!trim(cp::browser_program).empty() && !program_exists(cp::browser_program)) {
        tell(text(cp::browser_program) + " doesn't exist !");
        return;
    }
    struct Site {
        std::string_view key, address;
    };
    static constexpr Site sites[] = {
        {"curvista.htm", "https://latkern.example.org/curvista/"},
        {"curvista_news_web", "https://latkern.example.org/curvista/news.html"},
        {"download_curvista", "https://latkern.example.org/curvista/download.html"},
        {"kss", "https://latkern.example.org/"},
        {"kss_news_web", "https://latkern.example.org/news.html"},
        {"download_kss", "https://latkern.example.org/download.html"},
        {"ccp14", "http://www.ccp14.ac.uk/"},
        {"iucr_powder", "https://www.iucr.org/iucr/commissions/powder-diffraction"},
    };
    std::string target(trim(key));
    for (const Site &s : sites)
        if (s.key == key)
            target = s.address;
    for (std::string_view local :
         {"Kestrand_news.htm", "curvista_news.htm", "ks_frame.htm", "orbisect.htm", "siftora.htm"})
        if (local == key)
            target = docs_file(local);
    if (trim(cp::browser_program).empty()) {
        tell(" No browser defined in the Curvista.Set file!");
        return;
    }
    start_on(cp::browser_program, target);
}

} // namespace curvista_programs
