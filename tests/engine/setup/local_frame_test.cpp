// The local frame of an atom from two axis numbers and four atoms, against
// numpy on a monoclinic cell, and its failures.
#include "engine/setup/local_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"

namespace t = lkrn_engine_tables;
namespace lf = lkrn_local_frame;
using lkrn_vec3::Mat3;

namespace {

// Phase 2 of the run (one atom in phase 1 before it): O1, O2, O3, O4 with
// O4 on O1, and O5 so that O1->O5 is parallel to O1->O2.
void set_phase() {
    t::Phase_Header[0].Nat = 1;
    t::Phase_Header[1].Nat = 5;
    t::Atom[0] = "O1";
    const std::vector<std::pair<std::string, std::array<float, 3>>> atoms = {
        {"O1", {0.1f, 0.2f, 0.3f}},
        {"O2", {0.35f, 0.15f, 0.4f}},
        {"O3", {0.2f, 0.45f, 0.25f}},
        {"O4", {0.1f, 0.2f, 0.3f}},
        {"O5", {0.6f, 0.1f, 0.5f}}};
    t::Atom_Param_Table.value(1, 1) = 0.9f; // phase 1's O1 is elsewhere
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const int a = static_cast<int>(i) + 2;
        t::Atom[i + 1] = atoms[i].first;
        for (int k = 0; k < 3; ++k)
            t::Atom_Param_Table.value(a, 1 + k) = atoms[i].second[static_cast<std::size_t>(k)];
    }
    lkrn_crystal_metrics::set_crystal_cell({5.1f, 6.2f, 7.3f}, {90, 101.5f, 90},
                                           t::Phase_Cell_Type[1], 'A');
}

// The frame of one line, with what it wrote to the listing.
Mat3 frame(const std::string &line, std::vector<std::string> &listing) {
    const lkrn_test::Scratch_Dir dir;
    const std::string file =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".frame.out";
    lkrn_runtime::open_unit(7, file, {.status = lkrn_runtime::Status::Replace});
    Mat3 R{};
    const std::string padded = line + std::string(80 - line.size(), ' ');
    lf::Local_Frame_From_Atoms(1, 2, padded, R, 80);
    lkrn_runtime::close_unit(7);
    std::ifstream in(file);
    listing.clear();
    for (std::string l; std::getline(in, l);)
        listing.push_back(l);
    return R;
}

} // namespace

TEST(Local_Frame, ColumnsAgreeWithNumpy) {
    set_phase();
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/setup_frame/local_frame.txt");
    int seen = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream s(l);
        int a = 0, b = 0;
        char bar = 0;
        s >> a >> b >> bar;
        std::vector<std::string> listing;
        const Mat3 R = frame(std::to_string(a) + " " + std::to_string(b) + " O1 O2 O1 O3", listing);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double want = 0;
                s >> want;
                EXPECT_NEAR(R(i, j), want, 1e-6) << a << " " << b << " (" << i << "," << j << ")";
            }
        EXPECT_TRUE(listing.empty());
        ++seen;
    }
    EXPECT_EQ(seen, 4);
}

TEST(Local_Frame, FailuresGiveTheUnitMatrixAndTheWarning) {
    set_phase();
    const char *lines[] = {
        "1 1 O1 O2 O1 O3", // equal axes
        "0 2 O1 O2 O1 O3", // axis out of range
        "x 2 O1 O2 O1 O3", // no integer
        "1 2 O1 O4 O1 O3", // coincident atoms
        "1 2 O1 O2 O1 O5", // parallel vectors
        "1 2 O1 O2 O1 Q9", // a label of no atom
        "1 2 O1 O2 O1",    // a word missing
    };
    for (const char *line : lines) {
        std::vector<std::string> listing;
        const Mat3 R = frame(line, listing);
        EXPECT_EQ(R, (Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1})) << line;
        const std::vector<std::string> want = {
            "",
            "  => WARNING! The given atom information cannot be used for calculating the "
            "rotation matrix",
            "     The input line is:" + std::string(line) +
                " -> The rotation matrix is fixed to be the unit matrix",
            ""};
        EXPECT_EQ(listing, want) << line;
    }
}
