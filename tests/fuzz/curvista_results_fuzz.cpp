// The older plotter's result and plot files: the refinement outputs of lecture_rietveld_file
// (fit results, the refinement program's profile files in every layout, the other programs'
// profiles, powder CIF), the plot graphics file and its template (.cgf, .TPL) and the plot
// layout (.cvl).
// Input: the first byte chooses the reader; the rest is the file. The patterns a read leaves
// stay inside the store.
//
// LATKERN_FUZZ_SEEDS=DIR makes the harness add to DIR the plot file, its template and the plot
// layout that the plotter's own writers make of each profile seed there (scripts/fuzz seeds
// the corpus with them).
#include <iterator>
#include <string>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/fuzz/curvista_store.h"

namespace {

namespace cp = curvista_params;
namespace rfiles = curvista_result_files;

struct Reader {
    int format; // 0: the plot files
    const char *name;
};
constexpr Reader Readers[] = {{100, "r.zlt"}, {101, "r.prf"}, {101, "m.prf"}, {102, "j.prf"},
                              {103, "r.pat"}, {104, "r.gra"}, {105, "r.cif"}, {106, "r.xnd"},
                              {0, "r.cgf"},   {0, "r.TPL"},   {0, "r.cvl"}};
constexpr char Cgf = 8, Tpl = 9, Cvl = 10;

// The input's file in the scratch folder over a fresh store; its reader.
const Reader &input_file(std::string_view input) {
    lkrn_fuzz::fresh_curvista_store();
    rfiles::hooks().lecture_fichier_zlt = curvista_data_files::lecture_fichier_zlt;
    rfiles::cgf_links().increase_maxpoints = curvista_data_files::increase_maxpoints;
    const Reader &r = Readers[static_cast<unsigned char>(input[0]) % std::size(Readers)];
    std::ofstream(r.name, std::ios::binary) << input.substr(1);
    cp::data_file_name = r.name;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::write_seeds_of_writers(
        [](const std::string &seed, const lkrn_fuzz::Seed_Adder &add) {
            if (std::string_view(input_file(seed).name) != "r.prf")
                return;
            cp::current_format = 101;
            rfiles::lecture_rietveld_file();
            if (!cp::success_flag)
                return;
            cp::curvista_directory = lkrn_fuzz::scratch().string();
            rfiles::save_as_cgf("last");
            add(Cgf, "last.cgf");
            add(Tpl, "last.cgf");
            curvista_seam::Seam seam;
            seam.save_file_name = [](std::string &name, auto &&...) {
                name = "layout.cvl";
                return 1;
            };
            curvista_seam::install(seam);
            rfiles::save_as_cvl();
            curvista_seam::install({});
            add(Cvl, "layout.cvl");
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    const Reader &r = input_file(lkrn_fuzz::as_text(data, size));
    const std::string name = r.name;
    // The second profile reader: the multi-pattern layout.
    cp::multi_pattern_profile = name == "m.prf";
    if (r.format != 0) {
        cp::current_format = r.format;
        rfiles::lecture_rietveld_file();
    } else if (name != "r.cvl") {
        cp::cgf_file_name = name;
        rfiles::tpl_file_name = name;
        rfiles::lecture_fichier_cgf(name == "r.TPL" ? "TPL" : "CGF");
    } else {
        rfiles::lecture_fichier_cvl();
    }
    lkrn_fuzz::check_curvista_store();
    lkrn_fuzz::clean_curvista_scratch();
    return 0;
}
