// The SHELX-type file (Fou 2) of a kstr run: an atom whose betas are in use is written with its
// U's whatever its kind; Pb1 of the PbSO4 Pbnm phase as N_t 5 (form-factor lines and betas) went
// isotropic with U 0 beside its betas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace shelx_file_run {

const std::string Form_Factor_Lines =
    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";

// The control file with Fou 2, one cycle, and Pb1 of the kind given.
std::string control_file(int kind) {
    std::string t =
        lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "engine" / "pbso4n_cif_blocks.pcr");
    const std::string flags = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
    t.replace(t.find(flags), flags.size(),
              "   0   0   1   0   0   0   1  12   0   2   0  !-> Patt#: 1");
    t.replace(t.find(" 30  0.10"), 9, "  1  0.10");
    if (kind == 5) {
        const std::string pb = "0.50000   0   0   2    0  \n";
        const auto at = t.find(pb);
        t.replace(at, pb.size(), "0.50000   0   0   5    0  \n");
        const auto codes = t.find('\n', at + pb.size()) + 1;
        t.insert(codes, Form_Factor_Lines + Form_Factor_Lines);
    }
    return t;
}

// The two records of the atom's line in the SHELX file.
std::vector<std::string> atom_records(const fs::path &ins, const std::string &label) {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(ins));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(label + " ", 0) == 0)
            return {lines[i], lines[i + 1]};
    return {};
}

TEST(Shelx_File_Run, AnAtomOfFormFactorsAndBetasKeepsItsTensor) {
    std::vector<std::vector<std::string>> pb1;
    for (int kind : {2, 5}) {
        SCOPED_TRACE(kind);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "PBSO4.CWN",
                      dir.path() / "PBSO4.CWN");
        lkrn_test::write_file(dir.path() / "pb.pcr", control_file(kind));
        const auto run = lkrn_test::run_process(KSTR_PATH, {"pb"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        pb1.push_back(atom_records(dir.path() / "pb.ins", "Pb1"));
        ASSERT_EQ(pb1.back().size(), 2u);
        // Anisotropic: U11 U22 and the continuation mark, then U33 U23 U13 U12.
        EXPECT_NE(pb1.back()[0].find(" = "), std::string::npos) << pb1.back()[0];
    }
    EXPECT_EQ(pb1[1], pb1[0]);
}

} // namespace shelx_file_run
