// kstr from starts on which three halvings of a step leave Chi2 above the point it started
// from, and the refinement goes on from where it stands: the shifts that follow are not damped
// against the step that failed, and the run reaches the minimum of the good start.
// Magnetic neutron patterns: a ferromagnet with its moment far off or its scale a tenth, an
// antiferromagnet with its peaks three times too wide.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace spent_halvings {

const fs::path Magnetic = fs::path(LATKERN_TEST_DATA) / "magnetic";
const fs::path Lamno3 = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lamno3n";

struct Job {
    const char *code;
    fs::path pcr, data;
};

const Job Lcmo{"lcmo", Magnetic / "lcmo.pcr", Magnetic / "La7Ca3MnO3_50k.gsas"};
const Job Lamno3n{"lamno3n", Lamno3 / "lamno3n.pcr", Lamno3 / "LaMnO3_50k.gsas"};

struct Start {
    const char *what, *folder;
    const Job &job;
    std::pair<std::string, std::string> edit; // a line and its replacement
};

const std::string Moment = "           3.00000  0.00000  0.00000  0.00000";
const std::string Uvw = "   0.132912  -0.165348   0.100253   0.000000";

const Start Starts[] = {
    {"La0.7Ca0.3MnO3, Mn moment from 20 muB",
     "moment",
     Lcmo,
     {Moment, "          20.00000" + Moment.substr(18)}},
    {"La0.7Ca0.3MnO3, scale from 0.1",
     "scale",
     Lcmo,
     {"     1.0000     0.00000   0.00000", "     0.1000     0.00000   0.00000"}},
    {"LaMnO3, U, V and W three times the instrument's",
     "widths",
     Lamno3n,
     {Uvw, "   0.398736  -0.496044   0.300759   0.000000"}},
};

lkrn_test::Process_Result run_job(const Job &j, const fs::path &folder,
                                  const std::pair<std::string, std::string> *edit) {
    fs::create_directories(folder);
    const fs::path pcr = folder / (std::string(j.code) + ".pcr");
    std::string text = lkrn_test::read_file(j.pcr);
    if (edit != nullptr) {
        const auto at = text.find(edit->first);
        EXPECT_NE(at, std::string::npos) << edit->first;
        if (at != std::string::npos)
            text.replace(at, edit->first.size(), edit->second);
    }
    lkrn_test::write_file(pcr, text);
    fs::copy_file(j.data, folder / j.data.filename());
    return lkrn_test::run_process(KSTR_PATH, {j.code}, folder);
}

float last_chi2(const std::string &out) {
    const std::string head = "=> Global user-weigthed Chi2 (Bragg contrib.):";
    const auto at = out.rfind(head);
    return at == std::string::npos ? -1.0f : std::stof(out.substr(at + head.size()));
}

TEST(Spent_Halvings_Run, TheRefinementGoesOnToTheMinimumOfTheGoodStart) {
    lkrn_test::Scratch_Dir dir;
    for (const Start &s : Starts) {
        SCOPED_TRACE(s.what);
        const lkrn_test::Process_Result good =
            run_job(s.job, dir.path() / s.folder / "good", nullptr);
        ASSERT_EQ(good.status, 0) << good.out;
        const lkrn_test::Process_Result r = run_job(s.job, dir.path() / s.folder / "run", &s.edit);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(" halvings: the refinement goes on from here"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos) << r.out;
        const float minimum = last_chi2(good.out);
        EXPECT_NEAR(last_chi2(r.out), minimum, 1.0e-3f * minimum) << r.out;
    }
}

} // namespace spent_halvings
