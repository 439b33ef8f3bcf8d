// The editor's load, save and load again on a control file of code "f" and the files it names,
// each after a line "@@ name": a file the editor loads saves to a text that loads, and that
// text loaded and saved again is the same text (the same model as far as a file holds it).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/control_file/editor_save.h"
#include "editor/model/editor_model.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace es = lkrn_editor_save;

namespace {

std::string text_of(const char *file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const std::string &l : lines)
        s += l + "\n";
    return s;
}

// The data files the model names, made empty where missing: the editor's reader only looks
// for them.
void touch_data_files() {
    namespace g = lkrn_run_globals;
    const int n = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, 7);
    for (int p = 1; p <= n; ++p) {
        const std::string name(lkrn_text::trim(g::Run_File_Names[static_cast<std::size_t>(p)]));
        const std::string ext(
            lkrn_text::trim(g::Data_File_Extension[static_cast<std::size_t>(p - 1)]));
        if (name.empty() || name.find('/') != std::string::npos)
            continue;
        for (const std::string &file : ext.empty() ? std::vector<std::string>{name + ".dat"}
                                                   : std::vector<std::string>{name + ext})
            if (!std::filesystem::exists(file))
                std::ofstream(file).flush();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (::chdir(lkrn_fuzz::scratch().c_str()) != 0)
        lkrn_fuzz::broken("cannot enter the scratch folder");
    std::ofstream("kestrand.dim") << lkrn_fuzz::Small_Dimensions;
    lkrn_editor_model::Set_Editor_Limits();
    lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536)
        return 0;
    lkrn_fuzz::write_files(lkrn_fuzz::as_text(data, size), "f.pcr");
    auto loaded = es::Load_Control_File("f");
    if (!loaded.open_error && loaded.error_code == 0) {
        // The folder holds the data files the model names (a one-pattern file names its
        // code's, which the saved file names too): they only need to be there.
        touch_data_files();
        loaded = es::Load_Control_File("f");
        lkrn_fuzz::check(!loaded.open_error && loaded.error_code == 0, "the file loads again",
                         joined(loaded.messages));
        const auto saved = es::Save_Control_File("f.pcr");
        lkrn_fuzz::check(saved.error_code == 0, "a loaded model is saved", joined(saved.messages));
        const std::string once = text_of("f.pcr");
        const auto again = es::Load_Control_File("f");
        lkrn_fuzz::check(!again.open_error && again.error_code == 0, "the saved file loads",
                         joined(again.messages) + once);
        const auto twice = es::Save_Control_File("f.pcr");
        lkrn_fuzz::check(twice.error_code == 0, "the reloaded model is saved",
                         joined(twice.messages));
        const std::string second = text_of("f.pcr");
        lkrn_fuzz::check(second == once, "the reloaded model saves the same text",
                         once + "-----\n" + second);
    }
    lkrn_fuzz::clean_scratch();
    return 0;
}
