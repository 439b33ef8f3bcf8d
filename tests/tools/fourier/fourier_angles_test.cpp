// The angles fourier lists about its atoms, as a process from its command line.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

#ifdef FOURIER_PATH
namespace {

namespace fs = std::filesystem;

// Spinel MgAl2O4 (origin at the centre, u = 0.2624): Al sits on a centre of symmetry, so its
// octahedron has three straight O-Al-O pairs, and its other angles are 83.885 and 96.115
// degrees (gemmi's cell and operators, the same structure as quevalt's geometry check).
TEST(FourierAngles, BondsAcrossACentreAreStraight) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("sp.fou", "  2  2  0   10.0   0.0   10.0\n"
                                    "  1  1  1   20.0   0.0   20.0\n"
                                    "  4  0  0   30.0   0.0   30.0\n");
    lkrn_test::write_file("sp.inp", "Titl  spinel\n"
                                    "Cell  8.0832 8.0832 8.0832 90 90 90\n"
                                    "Atom  Mg  0.12500 0.12500 0.12500 1.0\n"
                                    "Atom  Al  0.50000 0.50000 0.50000 1.0\n"
                                    "Atom  O   0.26240 0.26240 0.26240 1.0\n"
                                    "Spgr  F d -3 m\n"
                                    "Fourier Fobs\n"
                                    "File  fou sp.fou\n"
                                    "Form  h k l A B fo\n"
                                    "List  dist 0.6 2.1 2.1\n"
                                    "Scan  1\n"
                                    "End\n");
    const auto run = lkrn_test::run_process(FOURIER_PATH, {"sp"}, fs::current_path());
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<double> about_al;
    for (const std::string &line : lkrn_test::lines_of(lkrn_test::read_file("sp.fout")))
        if (line.rfind("    (O    )-(Al   )-(O    ):", 0) == 0)
            about_al.push_back(std::stod(line.substr(29)));
    ASSERT_EQ(about_al.size(), 15u);
    int straight = 0;
    for (const double angle : about_al) {
        if (angle > 170.0) {
            ++straight;
            EXPECT_EQ(angle, 180.0);
        } else {
            EXPECT_NEAR(angle < 90.0 ? angle : 180.0 - angle, 83.885, 1.5e-3) << angle;
        }
    }
    EXPECT_EQ(straight, 3);
}

} // namespace
#endif
