/*
 * Runs the writer of magnetic structure-factor files and reflection lists on a small run set up in
 * global tables, then reads the text back. The fixture opens a temporary folder, sends the list
 * files there and gives phases 3 and 12 an exact orthorhombic cell. A test then fills reflections
 * and their magnetic vectors, calls Write_Mstf_File for a pattern, a reflection count and a phase,
 * and compares whole rows with stored gfortran records or single columns with numbers. Everything
 * must be in the tables before the call, since the writer takes its data from them. Two further
 * tests cover the condition for calling the writer and the listing of Fourier components.
 */
#include "engine/structure_factors/mstf_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/structure_factors/fourier_components.h"
#include "engine/structure_factors/magnetic_vectors.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/format.h"
#include "tests/engine/results/magnetic_results_reference_values.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace fs = std::filesystem;
namespace ref = magnetic_results_reference;
using lkrn_mstf_file::Write_Mstf_File;

// A file that cannot be opened gives an empty list, not an error, so the tests assert the number
// of lines before they index them.
std::vector<std::string> file_lines(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// Records as gfortran writes them (scripts/fixtures/mstf_gfortran_rows.sh):
// the 205-character row, two agreement records, the excluded row, a vector
// row, the first record, a Fourier row, the vector heading (two records).
std::string gfortran(std::size_t i) {
    // The records are read once, at the first call. An index past the end, or a data file that is
    // absent, yields a text that no row equals, so the comparison fails with a readable message.
    static const std::vector<std::string> lines =
        file_lines(std::string(LATKERN_TEST_DATA) + "/engine/mstf_gfortran_rows.txt");
    return i < lines.size() ? lines[i] : "(missing)";
}

class Mstf_File_Test : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        lkrn_test::start_small_run(40, 20, 2);
        // Process number and test name together keep test programs that run at the same time out
        // of each other's folders; remove_all then drops what an earlier process of the same
        // number may have left.
        dir = fs::temp_directory_path() /
              ("latkern_mstf_" + rt::int_text(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "a folder");
        // Both the folder and the run name contain a blank, so a writer that cut the name at a
        // blank would miss the file the tests look for. The writer appends _ph3.mstf or the like.
        rg::Run_File_Names[0] = (dir / "a folder" / "my run").string();
        auto roles = lkrn_test::capture_roles();
        // Stands in for the program's own opening of run files: it answers code 10 alone and
        // connects unit 16 to the list of the given phase. A failed open is passed on through the
        // global flag and message. The function holds this, so it is valid only while the fixture
        // lives.
        roles.Open_Run_Files = [this](int nopf, int, int phase) {
            if (nopf != 10)
                return;
            rt::Open_Options o;
            o.status = rt::Status::Replace;
            o.action = rt::Action::Write;
            const std::string f = (dir / ("list" + rt::int_text(phase) + ".hkl")).string();
            if (rt::open_unit(16, f, o) != 0) {
                rg::Open_Error_Flag = true;
                rg::Open_Error_Message = " => Error opening file: " + f + " Unit: 16";
            }
        };
        lkrn_front_end::install_roles(roles);
        lkrn_test::Captured_Messages.clear();
        // Stored vectors take precedence over the work array that mhv fills, so leftovers of
        // another test would replace the vectors set here.
        lkrn_magnetic_vectors::Clear();
        // Twelve phases, so that a file name with a two-digit phase number can be tested; only 3
        // and 12 get data.
        t::Nph = 12;
        t::Phase_Header = {};
        t::Phase_Pattern = {};
        t::Phase_Commands = {};
        t::Kvec_Param_Table = {};
        // The default range is 0 to 150 without excluded regions; tests narrow it by changing
        // Thmax or adding a region.
        t::Thmin.fill(0.0f);
        t::Thmax.fill(150.0f);
        t::Nex.fill(0);
        t::Numor.fill(0);
        t::Sample_Temperature.fill(0.0f);
        std::fill(t::Pattern_Globals.values.begin(), t::Pattern_Globals.values.end(), 0.0f);
        for (int ph : {3, 12}) {
            t::Phase_Header[static_cast<std::size_t>(ph - 1)].Name = "Fe2O3 magnetic";
            t::Phase_Header[static_cast<std::size_t>(ph - 1)].Isy = 1;
            t::Phase_Header[static_cast<std::size_t>(ph - 1)].Jbt = 1;
            ortho_cell(ph, 4.0f, 5.0f, 6.0f);
        }
    }
    // Takes back the global state a later test could pick up: the run, the stored vectors and the
    // run name, along with the folder.
    void TearDown() override {
        lkrn_test::end_small_run();
        lkrn_magnetic_vectors::Clear();
        fs::remove_all(dir);
        rg::Run_File_Names[0].clear();
    }
    // For cells that are not orthorhombic: the library forms the matrices from lengths and angles.
    static void cell(int ph, lkrn_vec3::Vec3 abc, lkrn_vec3::Vec3 ang) {
        lkrn_crystal_metrics::set_crystal_cell(
            abc, ang, t::Phase_Cell_Type[static_cast<std::size_t>(ph - 1)], 'A');
    }
    // An orthorhombic cell with exact matrices (the metric built from 90
    // degrees in single precision carries terms of 1e-8, which print -0.00000).
    static void ortho_cell(int ph, float a, float b, float c) {
        auto &cl = t::Phase_Cell_Type[static_cast<std::size_t>(ph - 1)];
        cl = {};
        cl.cell = {a, b, c};
        cl.ang = {90.0f, 90.0f, 90.0f};
        const float l[3] = {a, b, c};
        // Only the diagonals are written. For a = 4 they are 4 and 1/4 for the two transformations
        // and 16 and 1/16 for the direct and reciprocal metric; each pair must stay inverse to
        // each other.
        for (std::size_t i = 0; i < 3; ++i) {
            cl.Cr_Orth_cel(i, i) = l[i];
            cl.Orth_Cr_cel(i, i) = 1.0f / l[i];
            cl.GD(i, i) = l[i] * l[i];
            cl.GR(i, i) = 1.0f / (l[i] * l[i]);
        }
    }
    // Reflection r of pattern p.
    static void reflection(int r, int p, int ph, std::array<int, 3> hkl, float pos, float d,
                           float ff, float obs = 0.0f, int mlt = 2, int ivk = 0) {
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const auto i = static_cast<std::size_t>(r - 1), q = static_cast<std::size_t>(p - 1);
        ra.IREFS(i, q) = lkrn_packed_hkl::Pack_Hkl(hkl[0], hkl[1], hkl[2], 1, ph);
        ra.REFS(i, 1, q) = pos;
        ra.REFS(i, 3, q) = d;
        ra.FF(i, q) = ff;
        ra.BSFA(i, q) = obs;
        ra.MLT(i, q) = mlt;
        ra.IHKL(i, q) = ivk;
    }
    // The array is indexed by component and reflection and has no place for a pattern, so a later
    // pattern overwrites what an earlier one left.
    static void mhv(int r, std::array<std::complex<float>, 3> v) {
        for (std::size_t i = 0; i < 3; ++i)
            lkrn_work_arrays::Reflection_Arrays.Mhv(i, static_cast<std::size_t>(r - 1)) = v[i];
    }
    // Must name the same file as the role installed in SetUp.
    fs::path list(int ph) const { return dir / ("list" + rt::int_text(ph) + ".hkl"); }
};

// Reflections 1 and 2 belong to phase 3 and the third to phase 12, so the file of phase 3 has five
// heading lines and two rows.
TEST_F(Mstf_File_Test, NameHeaderAndRowOfTheStructureFactorFile) {
    t::Phase_Commands[2].Save_Mag_Strf = true;
    t::Phase_Commands[11].Save_Mag_Strf = true;
    // The vector of this reflection lies along c, at right angles to (1 0 0), so all of it is
    // perpendicular to the scattering vector; that of reflection 2 lies along a and leaves
    // nothing.
    reflection(1, 1, 3, {1, 0, 0}, 20.0f, 4.0f, 1.0f);
    mhv(1, {0.0f, 0.0f, 0.269542f});
    reflection(2, 1, 3, {1, 0, 0}, 20.0f, 4.0f, 0.0009f);
    mhv(2, {0.3f, 0.0f, 0.0f});
    reflection(3, 1, 12, {0, 1, 0}, 30.0f, 5.0f, 2.0f);
    Write_Mstf_File(1, 3, 3);
    Write_Mstf_File(1, 3, 12);
    const auto f3 = file_lines(dir / "a folder" / "my run_ph3.mstf");
    EXPECT_TRUE(fs::exists(dir / "a folder" / "my run_ph12.mstf"));
    ASSERT_EQ(f3.size(), 7u);
    const std::size_t len[] = {76, 91, 0, 191, 205};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(f3[i].size(), len[i]) << i;
    EXPECT_EQ(f3[5], gfortran(0));
    EXPECT_EQ(f3[5].size(), 205u);
    // A vector along the scattering vector has no perpendicular part; a
    // reflection below the list's limit is still in this file.
    EXPECT_EQ(f3[6].substr(117), "       0.00000     0.00000     0.00000     0.00000     0.00000 "
                                 "    0.00000       4.00000");
    // Pattern 2 writes no structure-factor file, only its list.
    fs::remove(dir / "a folder" / "my run_ph3.mstf");
    Write_Mstf_File(2, 3, 3);
    EXPECT_FALSE(fs::exists(dir / "a folder" / "my run_ph3.mstf"));
}

TEST_F(Mstf_File_Test, InteractionVectorOnMonoclinicCellAgreesWithNumpy) {
    t::Phase_Commands[2].Save_Mag_Strf = true;
    cell(3, {ref::Mono_Cell[0], ref::Mono_Cell[1], ref::Mono_Cell[2]},
         {ref::Mono_Cell[3], ref::Mono_Cell[4], ref::Mono_Cell[5]});
    reflection(1, 1, 3,
               {static_cast<int>(ref::Mperp_H[0]), static_cast<int>(ref::Mperp_H[1]),
                static_cast<int>(ref::Mperp_H[2])},
               20.0f, ref::Mperp_d[0], 1.0f);
    mhv(1, {std::complex<float>{ref::Mperp_F[0], ref::Mperp_F[1]},
            {ref::Mperp_F[2], ref::Mperp_F[3]},
            {ref::Mperp_F[4], ref::Mperp_F[5]}});
    Write_Mstf_File(1, 1, 3);
    const auto f = file_lines(dir / "a folder" / "my run_ph3.mstf");
    ASSERT_EQ(f.size(), 6u);
    // The row holds the three real parts from column 119 and the three imaginary parts from column
    // 155, in fields of 12, while the reference alternates real and imaginary. The numbers are
    // printed with five decimals, hence the tolerance of 2e-5.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(std::stof(f[5].substr(119 + 12 * static_cast<std::size_t>(i), 12)),
                    ref::Mperp_P[2 * i], 2e-5f);
        EXPECT_NEAR(std::stof(f[5].substr(155 + 12 * static_cast<std::size_t>(i), 12)),
                    ref::Mperp_P[2 * i + 1], 2e-5f);
    }
}

TEST_F(Mstf_File_Test, VectorsArePattern1sOwnAndAFailedOpenIsReported) {
    t::Phase_Commands[2].Save_Mag_Strf = true;
    reflection(1, 1, 3, {1, 0, 0}, 20.0f, 4.0f, 1.0f);
    // The stored vector has 0.5 in its second component and the work array 0.9 in its third, so
    // the printed row tells which of the two was used.
    lkrn_magnetic_vectors::Store(1, 1, 40, 1, {0.5f, 0.0f});
    // A later pattern's calculation left its own vector in the work array.
    mhv(1, {0.0f, 0.0f, 0.9f});
    Write_Mstf_File(1, 1, 3);
    const auto f = file_lines(dir / "a folder" / "my run_ph3.mstf");
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[5].substr(45, 36), "     0.00000     0.50000     0.00000");

    // This folder does not exist, so the file cannot be opened; the failure has to end in a
    // message while the list is still there.
    rg::Run_File_Names[0] = (dir / "missing" / "run").string();
    Write_Mstf_File(1, 1, 3);
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " => Error opening the magnetic structure-factor file: " +
                  (dir / "missing" / "run_ph3.mstf").string());
    EXPECT_TRUE(fs::exists(list(3)));
}

TEST_F(Mstf_File_Test, ReflectionListMergesRowsAndComputesRF2) {
    t::Numor[0] = 1234;
    t::Sample_Temperature[0] = 1.5f;
    t::Thmax[0] = 123.0f;
    // Reflections 1 and 2 share position and d and differ by 0.005 in calculated F2, so they merge
    // into one row of multiplicity 4. Reflections 3 and 4 also share a position but differ by 0.2
    // and stay apart. Reflection 5 is below the limit of the list, 6 belongs to another phase, and
    // 7 sits exactly at Thmax.
    reflection(1, 1, 3, {1, 0, 0}, 20.0f, 4.0f, 10.0f, 10.0f);
    reflection(2, 1, 3, {0, 1, 0}, 20.0f, 4.0f, 10.005f, 10.0f);
    reflection(3, 1, 3, {1, 1, 0}, 30.0f, 3.0f, 10.0f, 12.0f);
    reflection(4, 1, 3, {0, 1, 1}, 30.0f, 3.0f, 10.2f, 10.0f);
    reflection(5, 1, 3, {2, 0, 0}, 40.0f, 2.0f, 0.0009f, 5.0f);
    reflection(6, 1, 5, {2, 0, 0}, 45.0f, 2.0f, 7.0f, 5.0f);
    reflection(7, 1, 3, {1, 1, 0}, 123.0f, 2.82f, 120.0f, 123.457f, 12);
    Write_Mstf_File(1, 7, 3);
    const auto h = file_lines(list(3));
    ASSERT_EQ(h.size(), 7u);
    EXPECT_EQ(h[0], gfortran(5));
    EXPECT_EQ(h[0], "! Phase No:   3 Fe2O3 magnetic" + std::string(16, ' '));
    // Rows: (1 0 0 + 0 1 0), (1 1 0) and (0 1 1) apart, (1 1 0) at Thmax excluded.
    // RF2 = 100 (|20.005 - 20| + |10.2 - 10| + |10 - 12|) / 42.
    const float rf2 = 100.0f * (0.005f + 0.2f + 2.0f) / 42.0f;
    // The count of 4 includes the excluded row, which is listed though it does not enter RF2.
    EXPECT_EQ(h[1], rt::write_fmt("(2i8,f8.2,a,f6.2)",
                                  {4, 1234, 1.5f, " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = ", rf2}));
    EXPECT_EQ(h[2], "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing");
    EXPECT_EQ(h[3].substr(0, 17), "   1   0   0    4");
    EXPECT_EQ(h[4].substr(0, 17), "   0   1   1    2");
    EXPECT_EQ(h[5].substr(0, 17), "   1   1   0    2");
    EXPECT_EQ(h[6], gfortran(3));
    EXPECT_EQ(h[6].size(), 77u);
    // An included row is filled with 17 blanks up to the 77 characters of the excluded one.
    EXPECT_EQ(h[3].substr(60), std::string(17, ' '));
}

// The first reflection lies at 20, the upper end of the excluded region, and the second at 30,
// beyond Thmax = 25. With nothing left to sum, RF2 has to print as 0.00 instead of the result of 0
// / 0.
TEST_F(Mstf_File_Test, AllRowsExcludedAndVectorRows) {
    t::Thmax[0] = 25.0f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 5.0f;
    t::Excluded_High[0][0] = 20.0f;
    auto &h3 = t::Phase_Header[2];
    h3.Nvk = 1;
    t::Kvec_Param_Table.value(3, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(3, 1, 3) = -1.0f / 3.0f;
    reflection(1, 1, 3, {1, 0, 0}, 20.0f, 4.0f, 10.0f, 12.0f, 2, 1);
    reflection(2, 1, 3, {1, 0, 0}, 30.0f, 3.0f, 10.0f, 12.0f, 2, 1);
    Write_Mstf_File(1, 2, 3);
    const auto h = file_lines(list(3));
    ASSERT_EQ(h.size(), 8u);
    EXPECT_EQ(h[1].substr(24), " RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00");
    EXPECT_EQ(h[2], gfortran(7));
    EXPECT_EQ(h[3], gfortran(8));
    EXPECT_EQ(h[4], gfortran(4));
    // With a propagation vector the row gains its number after the indices, and the later columns
    // give h + k: (1 0 0) + (1/2 0 -1/3) = (1.5 0 -0.3333).
    EXPECT_EQ(h[6].substr(0, 21), "   1   0   0   1    2");
    EXPECT_EQ(h[6].substr(51, 24), "  1.5000  0.0000 -0.3333");
}

TEST_F(Mstf_File_Test, AgreementRecordAndAnEmptyList) {
    t::Numor[0] = 1234;
    t::Sample_Temperature[0] = 1.5f;
    reflection(1, 1, 3, {1, 0, 0}, 20.0f, 4.0f, 103.46f, 100.0f);
    // This one lies exactly at the fixture's Thmax of 150 and is excluded, which leaves RF2 = 100
    // * 3.46 / 100 = 3.46. It still takes a row, so the list has three heading lines and two rows.
    reflection(2, 1, 3, {2, 0, 0}, 150.0f, 2.0f, 50.0f, 10.0f);
    Write_Mstf_File(1, 2, 3);
    auto h = file_lines(list(3));
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[1], gfortran(1));
    // No reflection selected: the first record, 0 rows with RF2 0, the heading.
    t::Numor[0] = 0;
    t::Sample_Temperature[0] = 0.0f;
    Write_Mstf_File(1, 2, 12);
    h = file_lines(list(12));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[1], gfortran(2));
    EXPECT_EQ(h[2], "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing");
}

TEST_F(Mstf_File_Test, CallConditionTable) {
    struct Case {
        int isy, irf, jbt;
        bool called;
    };
    // Isy 0 rules the call out. With Isy 1, Irf 1 and -4 do so, but 0 and -3 do not. Jbt 10 of
    // either sign rules it out for Isy 2, though not for Isy -2.
    const Case cases[] = {{0, 0, 1, false},   {1, 0, 1, true},  {1, 1, 1, false},
                          {1, -4, 1, false},  {1, -3, 1, true}, {2, 0, 10, false},
                          {2, 0, -10, false}, {2, 0, 1, true},  {-2, 0, 10, true}};
    for (const Case &c : cases) {
        t::Phase_Header[0].Isy = c.isy;
        t::Phase_Header[0].Jbt = c.jbt;
        t::Phase_Pattern[0][0].Irf = c.irf;
        EXPECT_EQ(lkrn_mstf_file::Mstf_Call_Condition(1, 1), c.called)
            << c.isy << " " << c.irf << " " << c.jbt;
    }
}

// Phase 1 gets nothing from SetUp, so the test sets its cell itself, both as the plain cell and as
// the cell type with its matrices.
TEST_F(Mstf_File_Test, FourierComponentsAlongTheAxes) {
    t::Atom[0] = "Fe1";
    t::Phase_Header[0].Nat = 1;
    t::Phase_Cell[0][0] = {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    ortho_cell(1, 4.0f, 5.0f, 6.0f);
    auto &at = t::Atom_Param_Table;
    // Every slot the row reads: real parts 6-8, imaginary parts 9-11, phase 12
    // (earlier tests leave values in the table).
    for (int s = 6; s <= 11; ++s)
        at.value(1, s) = 0.0f;
    at.value(1, 6) = 2.0f;
    at.value(1, 12) = 1.25f;
    lkrn_fourier_components::Write_Fourier_Components(1, 1, 0);
    std::vector<std::string> out;
    std::istringstream in(lkrn_test::unit_contents(7));
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[1],
              " => Crystallographic components of Fourier Coefficients of Magnetic Moments");
    EXPECT_EQ(out[3], "    Atom        Rx        Ry        Rz        Ix        Iy        Iz    "
                      "Phase(mod 2pi)");
    EXPECT_EQ(out[5], gfortran(6));
    EXPECT_EQ(out[5].size(), 81u);
    // Monoclinic: a_i (O U)_i, the components the spherical form lists.
    lkrn_test::open_run_units();
    const auto &c = ref::Mono_Cell;
    t::Phase_Cell[0][0] = {c[0], c[1], c[2], c[3], c[4], c[5]};
    cell(1, {c[0], c[1], c[2]}, {c[3], c[4], c[5]});
    at.value(1, 6) = ref::Sph_Input[0];
    at.value(1, 7) = ref::Sph_Input[1];
    at.value(1, 8) = ref::Sph_Input[2];
    lkrn_fourier_components::Write_Fourier_Components(1, 1, 0);
    const std::string text = lkrn_test::unit_contents(7);
    // The last Fe1 in the text belongs to the newest listing. The name starts at column 5 of its
    // row, so going back five characters reaches the row's start, from which the components follow
    // at columns 11, 21 and 31.
    const std::string row = text.substr(text.rfind("Fe1") - 5);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(std::stof(row.substr(11 + 10 * static_cast<std::size_t>(k), 10)),
                    ref::Sph_Components[k], 1e-4f);
}

} // namespace
