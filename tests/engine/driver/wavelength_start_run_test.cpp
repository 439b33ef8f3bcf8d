// kstr run as a process on the shipped constant-wavelength PbSO4 examples with the
// wavelength refined in place of the cell length a, from the file's own wavelength and from
// starts that are no wavelength. A refined wavelength reaches the profiles only from a value
// above 0.01; from any other the run stops before the first cycle, names the parameter and
// its value, and leaves the control file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Wavelength_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string wavelength_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Wavelength_Example {
    const char *name;
    std::string zero_line; // up to the wavelength and its code
    std::string wavelength;
    std::string cell_codes; // the a code first
    std::string a_code_fixed;
    std::string code; // the wavelength takes a's number
};

const Wavelength_Example Xray = {"pbso4x",
                                 "  0.00000   11.0  0.00000    0.0  0.00000    0.0",
                                 " 1.540500    0.00",
                                 "  281.00000  291.00000",
                                 "    0.00000  291.00000",
                                 "  281.00"};
const Wavelength_Example Neutron = {"pbso4n",
                                    " -0.00100   11.0  0.00000    0.0  0.00000    0.0",
                                    " 1.909000    0.00",
                                    "  291.00000  301.00000",
                                    "    0.00000  301.00000",
                                    "  291.00"};

struct Wavelength_Run {
    lkrn_test::Process_Result r;
    std::string pcr_before, pcr_after;
};

// The example with its wavelength refined from start (nine columns) and a fixed.
Wavelength_Run wavelength_run(const lkrn_test::Scratch_Dir &dir, const Wavelength_Example &e,
                              const std::string &start) {
    for (const auto &f : fs::directory_iterator(Wavelength_Examples / e.name))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / (std::string(e.name) + ".pcr");
    std::string text = wavelength_text_of(pcr);
    for (const auto &[from, to] :
         {std::pair{e.zero_line + e.wavelength, e.zero_line + start + e.code},
          std::pair{e.cell_codes, e.a_code_fixed}}) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    Wavelength_Run run;
    run.pcr_before = text;
    run.r = lkrn_test::run_process(KSTR_PATH, {e.name}, dir.path());
    run.pcr_after = wavelength_text_of(pcr);
    return run;
}

} // namespace

TEST(Wavelength_Start_Run, ARefinedWavelengthStartsAboveAHundredth) {
    struct Case {
        const char *name;
        const Wavelength_Example *example;
        std::string start;
        const char *value; // as said; null: the run refines
    };
    const std::vector<Case> cases = {
        {"X-ray, 0", &Xray, " 0.000000", "0.00000"},
        {"X-ray, minus the wavelength", &Xray, "-1.540500", "-1.54050"},
        {"X-ray, 0.005", &Xray, " 0.005000", "0.500000E-02"},
        {"neutron, 0", &Neutron, " 0.000000", "0.00000"},
        {"neutron, minus the wavelength", &Neutron, "-1.909000", "-1.90900"},
        {"X-ray, the file's", &Xray, " 1.540500", nullptr},
        {"neutron, the file's", &Neutron, " 1.909000", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Wavelength_Run run = wavelength_run(dir, *c.example, c.start);
        const std::string said = std::string(" => Pattern  1: the refined wavelength Lambda_pat1 "
                                             "starts from ") +
                                 (c.value ? c.value : "") + ": it must be above 0.01";
        if (c.value) {
            EXPECT_EQ(run.r.status, 1) << run.r.out;
            EXPECT_NE(run.r.out.find(said), std::string::npos) << run.r.out;
            EXPECT_NE(run.r.out.find("The refinement stops; the control file is not rewritten"),
                      std::string::npos);
            EXPECT_EQ(run.pcr_after, run.pcr_before);
        } else {
            EXPECT_EQ(run.r.out.find("the refined wavelength"), std::string::npos);
            EXPECT_NE(run.r.out.find("CYCLE:"), std::string::npos);
            EXPECT_NE(run.pcr_after, run.pcr_before);
        }
    }
}
