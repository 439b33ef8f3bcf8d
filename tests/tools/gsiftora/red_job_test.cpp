// The .red job: the writer's lines (G12.4 against gfortran), the reader's cases, a write and
// read-back, and the same file read by siftora's own control-file reader.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tools/gsiftora/red_job.h"
#include "tools/siftora/siftora.h"

namespace {

namespace fs = std::filesystem;
namespace gsif = lkrn_gsiftora;

// Reads the file as text without line ends, so comparisons see trailing blanks but not a missing
// final newline. A file that can't be opened gives an empty vector, not an error.
std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// One job with nearly every kind of line in it, shared by the writer test and the read-back test.
// Optional values come in pairs, the value and its _given flag, so a new optional value here needs
// both.
gsif::Red_Job nacl_job() {
    gsif::Red_Job j;
    gsif::Reset_Red_Job(j);
    j.code = "nacl";
    j.title = "NaCl at room temperature";
    j.reflection_file = "nacl.hkl";
    j.cell_lengths = {5.64f, 5.64f, 5.64f};
    j.cell_angles = {90, 90, 90};
    j.cell_given = true;
    j.space_group = "F m -3 m";
    j.wavelength = 0.71073f;
    j.wave_given = true;
    j.hkl_format = 1;
    j.friedel = false;
    j.scale = 0.25f;
    j.scale_given = true;
    j.kvec = {0.5f, 0, 0};
    j.k_given = true;
    j.domain = true;
    j.twin = true;
    j.twin_name = "Merohedry";
    j.twin_type = 2;
    j.n_domains = 2;
    j.domains[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Differs from the first matrix, so that a mix-up of the two domains shows. Written row after
    // row it is 0 1 0 1 0 0 0 0 -1, the second TWIN_mat line expected below.
    j.domains[1] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    j.ub = {{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.3f}}};
    j.ub_given = true;
    j.diffractometer = "D19";
    j.twin_spg = "P 1";
    j.twin_spg_given = true;
    return j;
}

// Each test in a folder of its own, the working one while it runs.
class Red_Test : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir scratch;
    // Initialised from scratch, so it must stay declared after it: members are built in the order
    // of declaration.
    fs::path dir = scratch.path();
};

TEST_F(Red_Test, WritesTheNaClJobLineByLine) {
    std::string msg;
    ASSERT_EQ(gsif::Write_Red_File("nacl.red", nacl_job(), msg), 0) << msg;
    // Compared character by character, in the order of the lines, so blanks count. Keywords
    // without a value keep one blank at the end, and the four blanks after 0.2500 are the place
    // G12.4 leaves for an exponent.
    const std::vector<std::string> expected{
        "TITLE NaCl at room temperature",
        "INPFIL nacl.hkl",
        "OUTFIL nacl",
        "CELL 5.640000    5.640000    5.640000     90.0000     90.0000     90.0000",
        "SPGR F m -3 m",
        "WAVE 0.71073",
        "HKL_T    1",
        "NFRDL ",
        "SCALE   0.2500    ",
        "KVEC       0.5000      0.0000      0.0000",
        "DOMAIN ",
        "TWIN ",
        "TWIN_nam Merohedry",
        "TWIN_typ    2",
        "TWIN_mat 1.0000      0.0000      0.0000      0.0000      1.0000      0.0000      "
        "0.0000      0.0000      1.0000",
        "TWIN_mat 0.0000      1.0000      0.0000      1.0000      0.0000      0.0000      "
        "0.0000      0.0000     -1.0000",
        "TWIN_ubm 0.1000      0.0000      0.0000      0.0000      0.2000      0.0000      "
        "0.0000      0.0000      0.3000",
        "TWIN_mac D19",
        "TWIN_spg P 1",
        "TWIN_end "};
    EXPECT_EQ(lines_of("nacl.red"), expected);
}

// SCALE as gfortran's G12.4 writes it, across the fixed and exponent ranges; a value that
// G12.4 does not give back as G of the fewest more digits that do (G13.5, G14.6, ...).
TEST_F(Red_Test, ScaleIsG12Point4AsGfortranWritesIt) {
    const std::vector<float> values{1.0f,    0.0f,  0.25f,   0.09f,       12345.0f,
                                    9999.5f, -3.5f, 1.0e-6f, 0.01234567f, 1234.567f};
    // Digits 4 to 13 are tried for each value, that is G12.4 up to G21.13.
    constexpr int Tries = 10;
    std::ofstream src("g.f90");
    src << "program g\n";
    // The values form the outer loop and the digits the inner one, so the line for value i with 4
    // + d digits is number i * Tries + d of the output. The es16.8 literal has nine significant
    // digits, enough for gfortran to get the very same single-precision number.
    for (float v : values)
        for (int d = 4; d < 4 + Tries; ++d)
            src << "  write(*,'(a,g" << (d == 4 ? 12 : d + 8) << "." << d << ")') 'SCALE ', "
                << lkrn_runtime::write_fmt("(es16.8)", {v}) << "\n";
    src << "end program g\n";
    // Closed before the compiler runs, as the text may still be in the stream's buffer until then.
    src.close();
    if (std::system("gfortran -o g g.f90 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gfortran not available";
    std::system("./g > g.out");
    const auto written = lines_of("g.out");
    // Also catches a program that did not run to its end, before the lines are picked by index.
    ASSERT_EQ(written.size(), values.size() * Tries);
    std::vector<std::string> reference;
    // Picks the first, shortest form that reads back as the same float. For 12345 the four digits
    // of G12.4 are not enough, so the G13.5 line is taken; 0.25 already stays with G12.4.
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int d = 0; d < Tries; ++d) {
            const std::string &l = written[i * Tries + static_cast<std::size_t>(d)];
            // The six characters skipped are the keyword SCALE and its blank.
            if (std::strtof(l.substr(6).c_str(), nullptr) == values[i]) {
                reference.push_back(l);
                break;
            }
        }
    // A value that none of the forms gives back would leave no entry and shift all later ones
    // against values.
    ASSERT_EQ(reference.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        gsif::Red_Job j;
        j.scale = values[i];
        j.scale_given = true;
        const auto l = gsif::Red_File_Lines(j);
        const auto it = std::find_if(l.begin(), l.end(),
                                     [](const std::string &s) { return s.starts_with("SCALE"); });
        // Must stop the test here, since the iterator is dereferenced next.
        ASSERT_NE(it, l.end());
        EXPECT_EQ(*it, reference[i]) << values[i];
    }
}

TEST_F(Red_Test, ReadBackGivesTheWrittenValuesAndSiftoraReadsTheSameFile) {
    const auto job = nacl_job();
    std::string msg;
    ASSERT_EQ(gsif::Write_Red_File("nacl.red", job, msg), 0);
    gsif::Red_Job back;
    std::vector<std::string> m;
    ASSERT_EQ(gsif::Read_Red_File("nacl.red", back, m), 0);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(back.title, job.title);
    EXPECT_EQ(back.reflection_file, job.reflection_file);
    EXPECT_EQ(back.output_code, "nacl");
    // Exact equality works because the sample values fit into the decimals that are printed, such
    // as 5.64 in 5.640000.
    EXPECT_EQ(back.cell_lengths, job.cell_lengths);
    EXPECT_EQ(back.cell_angles, job.cell_angles);
    EXPECT_EQ(back.space_group, job.space_group);
    EXPECT_FLOAT_EQ(back.wavelength, job.wavelength);
    EXPECT_EQ(back.hkl_format, 1);
    EXPECT_FALSE(back.friedel);
    EXPECT_FLOAT_EQ(back.scale, 0.25f);
    EXPECT_EQ(back.kvec, job.kvec);
    EXPECT_TRUE(back.domain && back.twin && back.ub_given && back.twin_spg_given);
    EXPECT_EQ(back.twin_type, 2);
    EXPECT_EQ(back.n_domains, 2);
    EXPECT_EQ(back.domains[1], job.domains[1]);
    EXPECT_EQ(back.ub, job.ub);
    // No blank is added to the name and the diffractometer by a read-and-save cycle.
    EXPECT_EQ(back.twin_name, "Merohedry");
    EXPECT_EQ(back.diffractometer, "D19");
    // OUTFIL was read into output_code, so code is set by hand to make the second file comparable
    // with the first.
    back.code = "nacl";
    ASSERT_EQ(gsif::Write_Red_File("again.red", back, msg), 0);
    EXPECT_EQ(lines_of("again.red"), lines_of("nacl.red"));

    lkrn_siftora::Siftora_Run run;
    // Read_Control_File is given no file name: the job has to be open on Unit_Control before the
    // call, and the unit is closed again after it.
    ASSERT_EQ(lkrn_runtime::open_unit(lkrn_siftora::Unit_Control, "nacl.red"), 0);
    lkrn_siftora::Read_Control_File(run);
    lkrn_runtime::close_unit(lkrn_siftora::Unit_Control);
    const auto &s = run.S;
    EXPECT_EQ(s.Input_File, "nacl.hkl");
    EXPECT_EQ(s.Output_Code, "nacl");
    EXPECT_TRUE(s.Cell_Given);
    EXPECT_FLOAT_EQ(s.Lambda, 0.71073f);
    EXPECT_EQ(s.Data_Kind, 1);
    EXPECT_FALSE(s.Friedel);
    EXPECT_FLOAT_EQ(s.Scale, 0.25f);
    EXPECT_TRUE(s.K_Given);
    EXPECT_FLOAT_EQ(s.K[0], 0.5f);
    EXPECT_TRUE(s.Domain);
    EXPECT_TRUE(s.Twin_Given);
    EXPECT_EQ(s.Twin.Twin_Type, 2);
    EXPECT_EQ(s.Twin.N_Twins, 2);
}

// One file text and what reading it must give. The name is also the stem of the file, so it turns
// up inside expected messages. The check is called for failed reads too and must not be an empty
// function, which would throw; cases with nothing to check pass a lambda that does nothing.
struct Read_Case {
    const char *name;
    std::string file;
    int status;
    std::vector<std::string> messages;
    std::function<void(const gsif::Red_Job &)> check;
};

TEST_F(Red_Test, ReaderCases) {
    const std::vector<Read_Case> cases{
        {"small letters",
         "TITLE t\n  cell 5 6 7 90 91 92\nTWIN \ntwin_typ 3\nTWIN_typ 1\nTWIN_end\n",
         0,
         {},
         [](const gsif::Red_Job &j) {
             // The keyword cell is found in small letters and behind leading blanks.
             EXPECT_TRUE(j.cell_given);
             EXPECT_FLOAT_EQ(j.cell_angles[2], 92);
             EXPECT_EQ(j.twin_type, 1);
         }},
        {"kvec letter",
         "KVEC 0.5 a 0\nSPGR P 1\n",
         -1,
         {"Error reading the propagation vector!"},
         [](const gsif::Red_Job &j) {
             // A bad number in KVEC ends the reading with -1, so the SPGR line after it is not
             // taken.
             EXPECT_FALSE(j.k_given);
             EXPECT_EQ(j.space_group, "");
         }},
        {"twin without end",
         "TWIN \n# comment\nTWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\n",
         0,
         {},
         [](const gsif::Red_Job &j) {
             // The end of the file closes the twin block as well, and the comment line within it
             // is passed over.
             EXPECT_TRUE(j.twin);
             EXPECT_EQ(j.n_domains, 1);
         }},
        {"twin type 4",
         "TWIN \nTWIN_typ 4\nTWIN_end\nDOMAIN\n",
         -1,
         {"Illegal TWIN_typ: It should be 1,2 or 3!"},
         [](const gsif::Red_Job &j) {
             // The bad type stops the reading: twin stays false although its TWIN line came first,
             // and DOMAIN is not reached.
             EXPECT_FALSE(j.twin);
             EXPECT_FALSE(j.domain);
         }},
        {"matrix with comment",
         "TWIN \nTWIN_mat 1 2 3 4 5 6 7 8 9 ! 10 11\nTWIN_end\n",
         0,
         {},
         [](const gsif::Red_Job &j) {
             // The numbers fill the matrix row by row, so the fourth lands in [1][0] and the ninth
             // in [2][2]; those behind the exclamation mark don't count.
             EXPECT_FLOAT_EQ(j.domains[0][2][2], 9);
             EXPECT_FLOAT_EQ(j.domains[0][1][0], 4);
         }},
        {"empty",
         "",
         -1,
         {"The file empty.red holds no Siftora job: none of its lines is a TITLE, INPFIL, "
          "OUTFIL, CELL, SPGR ... line"},
         [](const gsif::Red_Job &) {}},
        {"other kind",
         "! a listing\nh k l F2 sigma\n1 0 0 12.5 0.3\n",
         -1,
         {"The file other kind.red holds no Siftora job: none of its lines is a TITLE, INPFIL, "
          "OUTFIL, CELL, SPGR ... line"},
         [](const gsif::Red_Job &) {}},
        {"bad cell keeps old",
         "CELL 5 5 x 90 90 90\nWAVE 1.5\n",
         0,
         {"Error reading the CELL line of the file bad cell keeps old.red: the value is kept"},
         [](const gsif::Red_Job &j) {
             // Unlike KVEC, a bad CELL line only leaves a message: the status is 0 and the WAVE
             // line after it is still read.
             EXPECT_FALSE(j.cell_given);
             EXPECT_TRUE(j.wave_given);
             EXPECT_FLOAT_EQ(j.wavelength, 1.5f);
         }},
    };
    for (const auto &c : cases) {
        const std::string name = std::string(c.name) + ".red";
        // The temporary stream is destroyed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(name) << c.file;
        gsif::Red_Job j;
        std::vector<std::string> m;
        EXPECT_EQ(gsif::Read_Red_File(name, j, m), c.status) << c.name;
        EXPECT_EQ(m, c.messages) << c.name;
        c.check(j);
    }
}

TEST_F(Red_Test, MissingFileAndMoreThan24Domains) {
    gsif::Red_Job j;
    std::vector<std::string> m;
    EXPECT_EQ(gsif::Read_Red_File("none.red", j, m), -1);
    EXPECT_EQ(m, std::vector<std::string>{"Cannot Found the Input Siftora File!"});
    std::ofstream f("many.red");
    f << "TWIN \n";
    for (int i = 0; i < 26; ++i)
        f << "TWIN_mat 1 0 0 0 1 0 0 0 1\n";
    f << "TWIN_end\n";
    f.close();
    // Drops the message of the missing file, so that the count below is for the second read alone.
    m.clear();
    EXPECT_EQ(gsif::Read_Red_File("many.red", j, m), 0);
    // Of the 26 matrices 24 are kept. The two left over give a single message between them and
    // don't make the read fail.
    EXPECT_EQ(j.n_domains, 24);
    EXPECT_EQ(m.size(), 1u);
}

} // namespace
