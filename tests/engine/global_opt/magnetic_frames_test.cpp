// The magnetic lines of the animation frames: the operator header once per
// phase, the moment components with a site listed twice, the cone model in
// both Irf forms, the images under magnetic matrices, and a magnetic
// annealing whose files repeat with its seed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/global_opt/global_searches.h"
#include "engine/global_opt/magnetic_frames.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;
namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;

// The row of the rotation table of an operator.
int rotation_index(const char *op) {
    // Parses the operator and looks its rotation up among the entries 1 to 24. The tests use this
    // number as the code of a rotation, so they need not fix the order of the table.
    cs::Rot3 r{};
    cs::read_xsym(op, 1, r);
    return cs::searchop(r, 1, 24);
}

std::vector<std::string> frame_file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// Reads in binary mode so that the comparison of two runs sees the exact bytes, line ends
// included.
std::string bytes_of(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A cubic magnetic phase (crystallographic components equal the Cartesian
// ones) with nat atoms.
void magnetic_phase(int jbt, const std::string &group, int nat) {
    reset_search_tables();
    // The writer remembers for which phases the operator header is out. Without this reset a later
    // test, or the second pass of a loop, would find no MULT and SYMM lines.
    gs::Reset_Magnetic_Sk_Flags();
    sf_test::set_phase_group(1, group);
    sf_test::set_phase_cell(1, {5, 5, 5, 90, 90, 90});
    auto &h = t::Phase_Header[0];
    h.Jbt = jbt;
    h.Nat = nat;
    auto &sy = t::Phase_Symmetry[0];
    // No magnetic matrices and empty operator lists are the starting point; the test of the
    // magnetic images fills them itself after this call.
    sy.MagMat = 0;
    sy.Rot_Index.clear();
    sy.Translation.clear();
    sy.Mag_Matrix.clear();
    for (int a = 1; a <= nat; ++a) {
        t::Atom_Comment[static_cast<std::size_t>(a - 1)] = "";
        // The slots used here are zeroed so that a test has to state just its nonzero values.
        // Slots 1 to 3 hold the position; for a phase with Jbt 1, slots 6 to 8 and 9 to 11 hold
        // the real and imaginary components and slot 12 the phase.
        for (int s = 1; s <= 18; ++s)
            t::Atom_Param_Table.value(a, s) = 0.0f;
    }
}

void set_slots(int a, std::initializer_list<std::pair<int, float>> v) {
    for (const auto &[s, x] : v)
        t::Atom_Param_Table.value(a, s) = x;
}

// Writes the requested number of frames through one open unit, so the header rule can be seen
// across frames, then returns the lines of the closed file.
std::vector<std::string> frames(int count) {
    rt::open_unit(31, "m.snl");
    for (int i = 0; i < count; ++i)
        gs::Write_Magnetic_Sk_Lines(1, 0, 31);
    rt::close_unit(31);
    return frame_file_lines("m.snl");
}

// The five blanks that end the coordinates of an ATOM line; they remain when no colour text
// follows.
const std::string Blank5(5, ' ');

TEST(MagneticFrames, ComponentsWithASiteListedTwice) {
    lkrn_test::Scratch_Dir dir;
    magnetic_phase(1, "P -1", 2);
    t::Atom[0] = "Fe1";
    t::Atom[1] = "Fe1b";
    // The two atoms share one position but belong to propagation vectors 1 and 2. They must merge
    // into one ATOM line, named after the first, with an Sk_j line for each vector.
    t::Vek[0] = 1;
    t::Vek[1] = 2;
    t::Atom_Comment[0] = "# COLOR RED";
    set_slots(1, {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {6, 1.0f}});
    set_slots(2, {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {7, 2.0f}, {12, 0.25f}});
    const auto l = frames(2);
    const std::string atom = "ATOM Fe1         0.10000     0.20000     0.30000     ";
    const std::string sk1 = "Sk_j           1.00000     0.00000     0.00000     0.00000     0.00000"
                            "     0.00000  0.00000";
    const std::string sk2 = "Sk_j           0.00000     2.00000     0.00000     0.00000     0.00000"
                            "     0.00000  0.25000";
    const std::vector<std::string> want = {
        "MULT   1  2",
        lkrn_text::fit("SYMM x,y,z", 55),
        lkrn_text::fit("SYMM -x,-y,-z", 55),
        "     1",
        atom + "COLOR  1.00 0.00 0.00 1.00",
        sk1,
        sk2,
        // The header once per phase; every frame has the count line.
        "     1",
        atom + "COLOR  1.00 0.00 0.00 1.00",
        sk1,
        sk2,
    };
    // The header takes 3 lines and a frame 4, so two frames give 3 + 2 * 4 = 11. On a mismatch the
    // whole file is printed.
    ASSERT_EQ(l.size(), want.size()) << bytes_of("m.snl");
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(l[i], want[i]) << i;
}

// Axis phi = theta = 0: e1, e2, e3 are the cell axes. Mom 2, Phic 30: the
// rotating parts (1,0,0) and (0,1,0), the fixed part (0,0,sqrt 3); the phase
// k.r + Phase + MagPh = 0.25 + 0.1 + 0.05.
TEST(MagneticFrames, ConeModelInBothIrfForms) {
    struct Case {
        int irf;
        std::size_t lines;
    };
    // Irf 0 writes the fixed part and the rotating part; Irf 2 leaves the fixed part out, hence 6
    // lines against 5.
    for (const Case c : {Case{0, 6u}, Case{2, 5u}}) {
        SCOPED_TRACE(c.irf);
        lkrn_test::Scratch_Dir dir;
        magnetic_phase(5, "P 1", 1);
        t::Phase_Pattern[0][0].Irf = c.irf;
        // The third component of k is 0.5 and the atom has z = 0.5, which gives the k.r = 0.25 of
        // the phase.
        t::Kvec_Param_Table.value(1, 1, 3) = 0.5f;
        t::Atom[0] = "Mn1";
        set_slots(1, {{3, 0.5f}, {6, 2.0f}, {7, 30.0f}, {8, 0.1f}, {12, 0.05f}});
        const auto l = frames(1);
        ASSERT_EQ(l.size(), c.lines) << bytes_of("m.snl");
        EXPECT_EQ(l[0], "MULT   1  1");
        EXPECT_EQ(l[2], "     1");
        EXPECT_EQ(l[3], "ATOM Mn1         0.00000     0.00000     0.50000" + Blank5);
        // Three real components, three imaginary ones and the phase. The length 1 of both rotating
        // parts is 2 sin 30, and the phase is 0.25 + 0.1 + 0.05 = 0.4.
        const std::string rotating =
            "Sk_j           1.00000     0.00000     0.00000     0.00000     1.00000     0.00000"
            "  0.40000";
        if (c.irf == 0) {
            // The fixed part is 2 cos 30 = 1.73205 along the third axis and has phase 0, as it
            // does not turn with k.
            EXPECT_EQ(l[4], "Sk_j           0.00000     0.00000     1.73205     0.00000     0.00000"
                            "     0.00000  0.00000");
        }
        // The rotating part ends the frame in both forms, so checking the last line works for
        // either length.
        EXPECT_EQ(l.back(), rotating);
    }
}

// Two operators with magnetic matrices: the second image moves by -x+1/2,-y,z
// and its moment by the matrix diag(1,1,-1), whose phase adds to MagPh.
TEST(MagneticFrames, ImagesUnderTheMagneticMatrices) {
    lkrn_test::Scratch_Dir dir;
    magnetic_phase(1, "P 1", 1);
    auto &sy = t::Phase_Symmetry[0];
    sy.Nsym = 2;
    sy.MagMat = 1;
    const int i2 = rotation_index("-x,-y,z");
    const int i1 = rotation_index("x,y,z");
    sy.Rot_Index = {i1, i2};
    sy.Translation = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    sy.Mag_Matrix.assign(2, {});
    sy.Mag_Matrix[0][0] = {i1, 0.0f};
    // The negative code stands for the rotation with its sign reversed: -x,-y,z is diag(-1,-1,1),
    // so -i2 gives diag(1,1,-1). The 0.5 is the phase of this matrix.
    sy.Mag_Matrix[1][0] = {-i2, 0.5f};
    t::Atom[0] = "Fe1";
    t::Mag[0] = 1;
    set_slots(
        1,
        {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {6, 1.0f}, {7, 2.0f}, {8, 3.0f}, {11, 0.5f}, {12, 0.1f}});
    const auto l = frames(1);
    // The second image has x = -0.1 + 0.5 = 0.4 and y = -0.2. Its third components change sign, 3
    // to -3 and 0.5 to -0.5, and its phase is 0.1 + 0.5 = 0.6. One atom gives two ATOM lines, so
    // the count line reads 2.
    const std::vector<std::string> want = {
        "MULT   2  1",
        lkrn_text::fit("SYMM x,y,z", 55),
        "     2",
        "ATOM Fe1_1           0.10000     0.20000     0.30000" + Blank5,
        "Sk_j           1.00000     2.00000     3.00000     0.00000     0.00000     0.50000  "
        "0.10000",
        "ATOM Fe1_2           0.40000    -0.20000     0.30000" + Blank5,
        "Sk_j           1.00000     2.00000    -3.00000     0.00000     0.00000    -0.50000  "
        "0.60000",
    };
    ASSERT_EQ(l.size(), want.size()) << bytes_of("m.snl");
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(l[i], want[i]) << i;
}

// A magnetic phase annealed with Ls2 6: the frames carry the magnetic lines,
// and the same seed gives byte-identical .anl, .cfg, .snl and .so1 files.
TEST(MagneticFrames, MagneticAnnealingRepeatsWithItsSeed) {
    lkrn_test::Scratch_Dir dir;
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run) {
        // The tables are rebuilt in both passes, so the second annealing starts from the same
        // state as the first and not from where that one ended.
        magnetic_phase(1, "P 1", 1);
        lkrn_test::install_capture_roles();
        set_metric(1, 5, 5, 5);
        t::Phase_Header[0].Name = "Magnetic";
        t::Phase_Symmetry[0].Spg_Symbol = "P 1";
        auto &sy = t::Phase_Symmetry[0];
        sy.MagMat = 1;
        t::Magnetic_Matrices[0].code[0].fill(1);
        t::Magnetic_Matrices[0].phase[0].fill(0.0f);
        t::Atom[0] = "Fe1";
        t::Typ[0] = "MFE3";
        t::Mag[0] = 1;
        t::Vek[0] = 1;
        set_slots(1, {{1, 0.1f}, {5, 1.0f}, {6, 1.0f}, {8, 2.0f}});
        sf_test::add_neutron_species(1, 1, 1.0f);
        t::Species_Index[0][0] = {1, 2};
        t::Form_Factor_Tables[0][1].f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
        t::Phase_Pattern[0][0].Irf = 4;
        t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
        t::Ls2[0] = 6;
        t::Propagation_Vectors[0].Nvk = 1;
        t::Propagation_Vectors[0].k = {{0.5f, 0.0f, 0.0f}};
        set_reflections({{1, 0, 0, 3, 0.03f, 0.1f}, {0, 1, 0, 2, 0.02f, 0.1f}});
        add_limit(1, 1, 0, 1, 0.1f, 1, "X_Fe1");
        refine_atom(1, 1, 1);
        auto &c = t::Search_Conditions;
        c.T_ini = 1;
        c.Anneal = 0.9f;
        c.NumTemps = 2;
        c.NumThCyc = 1;
        c.NCyclM = 3;
        c.Nsolu = 1;
        // Both the single seed and the seed array are fixed; the comparison of the two runs rests
        // on them.
        c.Seed_Random = 5;
        c.Seeds.fill(5);
        lkrn_run_globals::Run_File_Names[0] = "m";
        gs::Simulated_Annealing_Run(1, 1);
        for (const char *ext : {".anl", ".cfg", ".snl", ".so1"}) {
            const std::string b = bytes_of(std::string("m") + ext);
            // The first pass keeps the bytes; the second writes files of the same names in the
            // same directory and is compared with them.
            if (run == 0)
                first[ext] = b;
            else
                EXPECT_EQ(b, first[ext]) << ext;
        }
    }
    const auto snl = frame_file_lines("m.snl");
    // Guards the fixed indices used below, the highest of which is 7.
    ASSERT_GT(snl.size(), 8u);
    EXPECT_EQ(snl[4], "Magnetic Structure ");
    EXPECT_EQ(snl[5], "VECK   1");
    EXPECT_EQ(snl[7], "MULT   1  1");
    int frames_seen = 0;
    for (const auto &l : snl)
        frames_seen += l == "     1";
    // The phase has one atom with one image, so the count line "     1" appears once in a frame.
    // Two temperatures (NumTemps) of three cycles (NCyclM) make six frames.
    EXPECT_EQ(frames_seen, 2 * 3);
}

} // namespace
