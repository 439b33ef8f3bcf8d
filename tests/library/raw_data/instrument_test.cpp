/*
 * Checks the instrument description that the library keeps in the globals Current_Instrm and
 * Current_Orient: its built-in defaults, reading it from a keyword file, writing it out, and
 * updating wavelength and UB matrix in an existing file. Most checks are round trips, where the
 * current instrument is written as a file, read back and written again, and the texts are
 * compared. Because the globals outlive a test, each one starts with reset_instrument(). The order
 * of readings inside a test matters too, since a file that leaves out a keyword can leave the
 * older value in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "library/raw_data/raw_data.h"
#include "library/runtime/units.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
using lkrn_vec3::Mat3;
using raw_test::data_path;
using raw_test::read_file;
using raw_test::write_test_file;

// What a writer puts on a unit, as text.
std::string captured(const std::function<void(int)> &write) {
    // The file is created empty first to get a path; the unit is closed before reading so that the
    // text is complete.
    const std::string path = write_test_file("captured.txt", "");
    const int u = lkrn_runtime::free_unit();
    EXPECT_EQ(lkrn_runtime::open_unit(u, path), 0);
    write(u);
    lkrn_runtime::close_unit(u);
    return read_file(path);
}

// The second argument selects the keyword form that Read_Current_Instrm accepts. Without it the
// writer gives the listing that is compared with the stored reference files.
std::string file_form() {
    return captured([](int u) { Write_Current_Instrm(u, true); });
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The lower of the two values handles a last line without a line end, as find then returns
        // npos. A closing line end adds no empty line: "a\nb\n" gives two entries.
        const std::size_t j = std::min(text.find('\n', i), text.size());
        out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Puts back everything the tests share: instrument, orientation, the flag that an instrument is
// set, and the error state. Without it a result could come from the test that ran before.
void reset_instrument() {
    Current_Instrm = Diffractometer_Type{};
    Current_Orient = Orient_Type{};
    Current_Instrm_Set = false;
    init_err_numor();
}

void read_text(const std::string &name, const std::string &text) {
    // The error state is cleared first, so that ERR_Numor afterwards tells about this reading
    // alone.
    init_err_numor();
    Read_Current_Instrm(write_test_file(name, text));
}

// The same matrix as that of the built-in four-circle instrument, without any setting applied.
const Mat3 Built_In_UB =
    Mat3::from_rows({-0.0989455f, 0.0045075f, -0.1588914f}, {0.0671905f, -0.1487497f, -0.0460609f},
                    {-0.1005396f, -0.0642365f, 0.0607861f});

TEST(CurrentInstrument, FourCircleBuiltIn) {
    reset_instrument();
    Set_Default_Instrm();
    EXPECT_TRUE(Current_Instrm_Set);
    EXPECT_TRUE(Current_Orient.orient_set);
    const std::string written = file_form();
    const std::vector<std::string> l = lines_of(written);
    // 25 lines of keywords and values, then one line of efficiencies for each of the 32 detector
    // rows. The checks below go by line index, so a wrong total has to stop the test.
    ASSERT_EQ(l.size(), 25u + 32u);
    EXPECT_EQ(l[2], "GEOM   2  4C-Diff High-Ch");
    EXPECT_EQ(l[6], "DET_TYPE Flat_rect ipsd   2");
    EXPECT_EQ(l[7], "DIST_DET  488.000");
    EXPECT_EQ(l[8], "DIM_XY   64.000  64.000   32   32");
    EXPECT_EQ(l[9], "GAPS_DET   2.0000  2.0000");
    EXPECT_EQ(l[10], "WAVE  0.71000");
    EXPECT_EQ(l[11], "UBMAT");
    // Nine decimals show the stored single-precision value, so -0.0989455 appears as -0.098945498.
    EXPECT_EQ(l[12], "  -0.098945498   0.004507500  -0.158891395");
    EXPECT_EQ(l[14], "  -0.100539602  -0.064236499   0.060786098");
    EXPECT_EQ(l[15], "SETTING    1.0   0.0   0.0   0.0   1.0   0.0   0.0   0.0   1.0");
    EXPECT_EQ(l[16], "NUM_ANG     4");
    EXPECT_EQ(l[17], "NUM_DISP    0");
    EXPECT_EQ(l[18], "ANG_LIMITS");
    EXPECT_EQ(l[19], "      2Theta          2.00  130.00    0.0000");
    EXPECT_EQ(l[22], "      Phi          -180.00  180.00    0.0000");
    EXPECT_EQ(l[23], "DET_OFF     0.0000    0.0000    0.0000");
    EXPECT_EQ(l[24], "DET_ALPHAS");
    std::string ones;
    for (int i = 0; i < 32; ++i)
        ones += "  1.0000";
    EXPECT_EQ(l[25], ones);
    EXPECT_EQ(l[56], ones);
    EXPECT_EQ(captured([](int u) { Write_Current_Instrm(u); }),
              read_file(data_path("instrument_4c_listing.txt")));

    // Read back: rows of efficiencies longer than 120 characters are read whole. The
    // geometry name comes back as its first 12 characters (the GEOM value is read from its
    // first 15, code and blanks included); after that the file is stable.
    read_text("fourcircle.instr", written);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    // The code and its two blanks take 3 of the 15 characters and leave 12 for the name, which
    // drops "-Ch".
    EXPECT_EQ(Current_Instrm.geom, "4C-Diff High");
    EXPECT_EQ(Current_Instrm.alphas.rows(), 32u);
    // The shortened name makes this text differ from the first one, so the stability check starts
    // from the second file.
    const std::string second = file_form();
    read_text("fourcircle.instr", second);
    EXPECT_EQ(file_form(), second);
    EXPECT_EQ(lines_of(second)[12], l[12]);
}

TEST(CurrentInstrument, LaueBuiltIn) {
    reset_instrument();
    // The four-circle instrument keeps the band of the one set before it.
    Set_Default_Instrm(true, std::array<float, 2>{1.0f, 3.0f});
    Set_Default_Instrm();
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_min, 1.0f);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_max, 3.0f);

    // Called without a band, the Laue default uses its own limits, 0.7 to 5.5, and not the 1 to 3
    // left from the calls above.
    Set_Default_Instrm(true);
    // A reference to the global, so it shows whatever the later calls store there.
    const Diffractometer_Type &d = Current_Instrm;
    EXPECT_FLOAT_EQ(d.lambda_min, 0.7f);
    EXPECT_FLOAT_EQ(d.lambda_max, 5.5f);
    EXPECT_EQ(d.geom, "Laue");
    EXPECT_EQ(d.geom_code, 3);
    ASSERT_EQ(d.alphas.rows(), 2560u);
    ASSERT_EQ(d.alphas.cols(), 1980u);
    EXPECT_TRUE(std::all_of(d.alphas.data(), d.alphas.data() + d.alphas.size(),
                            [](float a) { return a == 1.0f; }));
    // The orientation's wavelength is not the middle of the default band, which would be 3.1.
    EXPECT_FLOAT_EQ(Current_Orient.wave, 2.0f);
    EXPECT_EQ(captured([](int u) { Write_Current_Instrm(u); }),
              read_file(data_path("instrument_laue_listing.txt")));

    // No UB and no efficiencies in the Laue file form; the band comes back with it.
    const std::string first = file_form();
    EXPECT_EQ(first.find("UBMAT"), std::string::npos);
    EXPECT_EQ(first.find("DET_ALPHAS"), std::string::npos);
    EXPECT_NE(first.find("\nWAVE_LIMITS  0.70000 5.50000\n"), std::string::npos);
    const std::string path = write_test_file("laue.instr", first);
    // Zeroed so that the limits checked after the reading can come from the file and not from
    // memory.
    Current_Instrm.lambda_min = Current_Instrm.lambda_max = 0;
    Read_Current_Instrm(path);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_min, 0.7f);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_max, 5.5f);
    EXPECT_EQ(Current_Instrm.alphas.rows(), 2560u); // kept: a Laue file has none
    EXPECT_EQ(file_form(), first);
}

// The layout is uneven on purpose. The Omega limits run over two lines and the six efficiencies of
// the 3 x 2 detector are split into groups of three, one and two, so the reader has to collect
// numbers across line ends. The SETTING is not the identity, which makes the stored UB differ from
// the one in the file.
const char *const Instrument_File = "! test diffractometer\n"
                                    "INFO Test instrument, single detector\n"
                                    "NAME D-Test\n"
                                    "GEOM 4 NB-Test\n"
                                    "BLFR z-up\n"
                                    "DIST_UNITS mm\n"
                                    "ANGL_UNITS deg\n"
                                    "DET_TYPE Flat_rect ipsd 3\n"
                                    "DIST_DET 400.5\n"
                                    "DIM_XY 30.0 20.0 3 2\n"
                                    "GAPS_DET 1.5 1.25\n"
                                    "WAVE 1.5418\n"
                                    "SETTING 0 1 0 -1 0 0 0 0 1\n"
                                    "UBMAT\n"
                                    " 0.125  0.0    0.25\n"
                                    " 0.0    0.5   -0.125\n"
                                    "-0.25   0.0    0.375\n"
                                    "NUM_ANG 2\n"
                                    "ANG_LIMITS\n"
                                    "  Gamma 2.0 120.0 0.5\n"
                                    "  Omega -90.0\n"
                                    "  90.0 -0.25\n"
                                    "NUM_DISP 1\n"
                                    "DISP_LIMITS\n"
                                    " X -10 10 0\n"
                                    "DET_OFF 0.1 0.2 0.3\n"
                                    "DET_ALPHAS\n"
                                    "1.0 0.5 0.25\n"
                                    "0.75\n"
                                    "0.125 2.0\n";

TEST(CurrentInstrument, ReadsEveryKeyword) {
    reset_instrument();
    read_text("full.instr", Instrument_File);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    const Diffractometer_Type &d = Current_Instrm;
    EXPECT_EQ(d.info, "Test instrument, single detector");
    EXPECT_EQ(d.name, "D-Test");
    EXPECT_EQ(d.geom_code, 4);
    EXPECT_EQ(d.geom, "NB-Test");
    // The text is kept whole, including "ipsd 3", and the number is also taken out into its own
    // field.
    EXPECT_EQ(d.det_type, "Flat_rect ipsd 3");
    EXPECT_EQ(d.ipsd, 3);
    EXPECT_FLOAT_EQ(d.dist_sdetr, 400.5f);
    EXPECT_EQ(d.horiz_pxel, 3);
    EXPECT_EQ(d.vert_pxel, 2);
    EXPECT_FLOAT_EQ(d.horiz_size, 30.0f);
    EXPECT_FLOAT_EQ(d.vert_size, 20.0f);
    EXPECT_FLOAT_EQ(d.cathode_gap, 1.25f);
    // A single wavelength is stored as a band of zero width, with both limits equal.
    EXPECT_FLOAT_EQ(d.lambda_min, 1.5418f);
    EXPECT_FLOAT_EQ(d.lambda_max, 1.5418f);
    EXPECT_EQ(d.number_ang, 2);
    EXPECT_EQ(d.ang_names[1], "Omega");
    // The entry starts with -90.0 on one line; the upper limit and the offset come from the next.
    EXPECT_FLOAT_EQ(d.ang_limits[1][0], -90.0f);
    EXPECT_FLOAT_EQ(d.ang_limits[1][1], 90.0f);
    EXPECT_FLOAT_EQ(d.ang_offsets[1], -0.25f);
    EXPECT_EQ(d.disp_names[0], "X");
    EXPECT_FLOAT_EQ(d.det_offset[2], 0.3f);
    // Non-square detector: file row i is alphas(1..3, i).
    ASSERT_EQ(d.alphas.rows(), 3u);
    ASSERT_EQ(d.alphas.cols(), 2u);
    // The first index runs fastest. The third value read, 0.25, lands in (2, 0), the fourth, 0.75,
    // starts the second column at (0, 1), and the sixth, 2.0, is (2, 1).
    EXPECT_FLOAT_EQ(d.alphas(2, 0), 0.25f);
    EXPECT_FLOAT_EQ(d.alphas(0, 1), 0.75f);
    EXPECT_FLOAT_EQ(d.alphas(2, 1), 2.0f);
    // The stored UB is setting x UB.
    EXPECT_FLOAT_EQ(Current_Orient.wave, 1.5418f);
    EXPECT_FLOAT_EQ(Current_Orient.ub(0, 0), 0.0f);
    // The nine SETTING numbers are three vectors that form the columns of the matrix. With 0 1 0,
    // -1 0 0 and 0 0 1 the first row of the product is minus the second row of UB, so 0.5 becomes
    // -0.5, and the second row is the first row of UB, 0.125 0 0.25.
    EXPECT_FLOAT_EQ(Current_Orient.ub(0, 1), -0.5f);
    EXPECT_FLOAT_EQ(Current_Orient.ub(1, 0), 0.125f);
    EXPECT_FLOAT_EQ(Current_Orient.ub(1, 2), 0.25f);
    EXPECT_TRUE(Current_Instrm_Set);

    // Written, read back and written again: the same file, the UB as read.
    const std::string first = file_form();
    EXPECT_NE(first.find("\nUBMAT\n   0.125000000   0.000000000   0.250000000\n"
                         "   0.000000000   0.500000000  -0.125000000\n"
                         "  -0.250000000   0.000000000   0.375000000\n"),
              std::string::npos)
        << first;
    // The writer regroups the efficiencies into one line per detector row, three values each,
    // however they were split in the file that was read.
    EXPECT_NE(first.find("\nDET_ALPHAS\n  1.0000  0.5000  0.2500\n  0.7500  0.1250  2.0000\n"),
              std::string::npos);
    // A copy, because the next reading overwrites the global.
    const Orient_Type before = Current_Orient;
    read_text("again.instr", first);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    // Exact equality works here because the matrix elements are binary fractions such as 0.125 and
    // 0.375, and the setting merely swaps rows and changes signs.
    EXPECT_EQ(Current_Orient.ub, before.ub);
    EXPECT_EQ(file_form(), first);
}

TEST(CurrentInstrument, EdgeCases) {
    reset_instrument();
    Set_Default_Instrm();
    Current_Instrm.geom = "Eulerian";
    // Set to values that the empty file must wipe out: angular limits are zeroed at each such
    // reading, while the name and the efficiencies stay as they were.
    Current_Instrm.ang_limits[0] = {5, 6};
    read_text("empty.instr", "");
    EXPECT_FALSE(ERR_Numor);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_min, 0.5f);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_max, 0.5f);
    EXPECT_EQ(Current_Instrm.ang_limits[0][1], 0.0f);
    EXPECT_EQ(Current_Instrm.name, "4C-Diff"); // kept
    EXPECT_EQ(Current_Instrm.alphas.rows(), 32u);
    EXPECT_EQ(Current_Instrm.alphas.cols(), 32u);

    // Keywords are recognised in lower case as well.
    read_text("lower.instr", "wave 2.25\n");
    EXPECT_FALSE(ERR_Numor);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_min, 2.25f);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_max, 2.25f);

    // The orientation takes the centre of the band.
    read_text("limits.instr", "WAVE_LIMITS 1.0 3.0\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n");
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_FLOAT_EQ(Current_Orient.wave, 2.0f);
    // Without a wavelength the orientation keeps its own.
    read_text("nowave.instr", "UBMAT\n2 0 0\n0 2 0\n0 0 2\n");
    EXPECT_FLOAT_EQ(Current_Orient.wave, 2.0f);
    EXPECT_FLOAT_EQ(Current_Orient.ub(0, 0), 2.0f);

    // The determinant is 0.000001, which counts as singular. The orientation is then left alone as
    // a whole: its wavelength stays 2.0 although the file gives 0.9, while the instrument's own
    // limits do take the 0.9.
    read_text("singular.instr", "WAVE 0.9\nUBMAT\n1 0 0\n0 1 0\n0 0 0.000001\n");
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess, "Singular UB or Setting Matrix");
    EXPECT_FLOAT_EQ(Current_Orient.wave, 2.0f);
    EXPECT_FLOAT_EQ(Current_Orient.ub(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(Current_Instrm.lambda_min, 0.9f); // the rest of the file was read

    read_text("laue.instr", "GEOM 3 Laue\n");
    EXPECT_EQ(Current_Instrm.geom_code, 3);
    EXPECT_EQ(Current_Instrm.geom, "Laue");

    read_text("alphas.instr", "DET_ALPHAS\n" + std::string(32 * 32, '1') + "\n");
    EXPECT_TRUE(ERR_Numor); // a row of 1024 digits is one number, not 32
    std::string rows;
    // Ends a line after each 32nd value: indices 31, 63 and so on leave remainder 31. The result
    // is 32 rows of 32 numbers separated by blanks.
    for (int i = 0; i < 32 * 32; ++i)
        rows += i % 32 == 31 ? "0.5\n" : "0.5 ";
    read_text("alphas.instr", "GEOM 2 flat\nDET_ALPHAS\n" + rows);
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(Current_Instrm.alphas.rows(), 32u);
    EXPECT_EQ(Current_Instrm.alphas(31, 31), 0.5f);

    read_text("disp.instr", "NUM_DISP 2\nDISP_LIMITS\n X -1 1 0.5\n Y -2 2 0.25\nDET_OFF 1 2 3\n");
    EXPECT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(Current_Instrm.disp_names[1], "Y");
    EXPECT_FLOAT_EQ(Current_Instrm.disp_offsets[1], 0.25f);
    EXPECT_FLOAT_EQ(Current_Instrm.det_offset[0], 1.0f);

    // A bad count is no error and leaves the count.
    read_text("count.instr", "NUM_ANG x\n");
    EXPECT_FALSE(ERR_Numor);
    // The 4 is still that of the built-in instrument set at the start, since none of the files in
    // between gave a valid number of angles.
    EXPECT_EQ(Current_Instrm.number_ang, 4);
}

TEST(CurrentInstrument, ReadFailures) {
    struct Case {
        const char *text;
        const char *suffix;
    };
    // Each text breaks one keyword, mostly by giving too few numbers or a word where a number
    // belongs. The limit blocks need their count beforehand: ANG_LIMITS alone reports it missing,
    // whereas NUM_ANG 2 followed by one row fails on the limits themselves. The counts have upper
    // bounds of 15 and 10, so 16 and 11 are the first values refused.
    const Case cases[] = {
        {"DET_TYPE flat ipsd x\n", ", reading the type of detector (ipsd)"},
        {"DIST_DET far\n", ", reading the distance sample-detector"},
        {"WAVE\n", ", reading the wavelength"},
        {"WAVE_LIMITS 0.5\n", ", reading the wavelength limits"},
        {"DIM_XY 1 2 3\n", ", reading the dimensions of the detector"},
        // Pixels the memory cannot hold (a damaged line): 4e18 efficiencies are not sized.
        {"DIM_XY 64 64 2000000000 2000000000\n", ", reading the dimensions of the detector"},
        {"DIM_XY 64 64 2000000000 2000000000\nDET_ALPHAS\n1\n",
         ", reading the dimensions of the detector"},
        {"GAPS_DET 1\n", ", reading the gaps between anodes and between cathodes"},
        {"UBMAT\n1 0 0\n0 1 0\n", ", reading the UB-matrix"},
        {"SETTING 1 0 0 0 1 0 0 0\n", ", reading the setting vectors"},
        {"ANG_LIMITS\n A 1 2 3\n", ", Number of angular motors missing!"},
        {"NUM_ANG 2\nANG_LIMITS\n A 1 2 3\n", ", reading the angular limits"},
        {"DISP_LIMITS\n", ", Number of displacement motors missing!"},
        {"NUM_DISP 1\nDISP_LIMITS\n X 1 y 0\n", ", reading the displacement limits"},
        {"DET_OFF 1 2\n", ", reading the detector offsets"},
        {"DIM_XY 1 1 2 2\nDET_ALPHAS\n1 1\n1\n", ", reading the efficiency of 2D-detector"},
        {"NUM_ANG 16\n", ", reading the number of angular motors (at most 15)"},
        {"NUM_DISP 11\n", ", reading the number of displacement motors (at most 10)"},
        {"GEOM Laue\n", ", reading the geometry code"},
    };
    reset_instrument();
    for (const Case &c : cases) {
        const std::string path = write_test_file("bad.instr", c.text);
        // Cleared in each round, or the error of the previous case would make the check below pass
        // without a new failure.
        init_err_numor();
        Read_Current_Instrm(path);
        EXPECT_TRUE(ERR_Numor) << c.text;
        EXPECT_EQ(ERR_Numor_Mess, "Error in file: " + path + c.suffix) << c.text;
        // The flag starts out false from the reset, and a failed reading must not raise it.
        EXPECT_FALSE(Current_Instrm_Set) << c.text;
    }
    init_err_numor();
    // A file that cannot be opened has its own message, without the "Error in file" prefix used
    // for bad content.
    Read_Current_Instrm("/nonexistent/dir/x.instr");
    EXPECT_EQ(ERR_Numor_Mess, "Error opening the file: /nonexistent/dir/x.instr");
}

TEST(InstrumentUpdate, RewritesWaveAndMatrix) {
    reset_instrument();
    const std::string path = write_test_file("update.instr", "");
    // A backup left by an earlier run would spoil the check that the refused update makes none.
    std::filesystem::remove(path + ".bak");
    // Refused because the reset has cleared Current_Instrm_Set: an update needs an instrument that
    // was read or set before.
    Update_Current_Instrm_UB(path, Built_In_UB, 1.0f);
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess,
              " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));

    // With 135 characters this line checks that lines the update does not concern are copied in
    // full.
    const std::string long_info = "INFO " + std::string(130, 'x');
    // The two comment lines contain the word WAVE and must come through untouched. The real
    // keyword is indented and has text after its number, which the rewritten line drops.
    const std::string old = "! WAVE is the wavelength in angstroms\n"
                            "# WAVE 9.9\n" +
                            long_info +
                            "\n"
                            "  WAVE   1.5418   old value\n"
                            "SETTING 0 1 0 -1 0 0 0 0 1\n"
                            "UBMAT\n1 0 0\n0 1 0\n0 0 1\nNUM_ANG 0\n";
    write_test_file("update.instr", old);
    read_text("update.instr", old);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    init_err_numor();
    Update_Current_Instrm_UB(path, Built_In_UB, 0.8f);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    // The backup holds the old text unchanged, so the file can be restored from it.
    EXPECT_EQ(read_file(path + ".bak"), old);
    // The matrix goes into the file as passed in, without the setting, because the SETTING line
    // stays and is applied again when the file is read.
    EXPECT_EQ(read_file(path), "! WAVE is the wavelength in angstroms\n"
                               "# WAVE 9.9\n" +
                                   long_info +
                                   "\n"
                                   "  WAVE    0.80000\n"
                                   "SETTING 0 1 0 -1 0 0 0 0 1\n"
                                   "UBMAT\n"
                                   "  -0.0989455   0.0045075  -0.1588914\n"
                                   "   0.0671905  -0.1487497  -0.0460609\n"
                                   "  -0.1005396  -0.0642365   0.0607861\n"
                                   "NUM_ANG 0\n");
    EXPECT_FLOAT_EQ(Current_Orient.wave, 0.8f);
    // In memory the setting is applied. As in the reading test, its first row is minus the second
    // row of the matrix, so 0.0671905 turns negative.
    EXPECT_FLOAT_EQ(Current_Orient.ub(0, 0), -0.0671905f); // setting x UB
}

TEST(InstrumentUpdate, RefusedBeforeWriting) {
    reset_instrument();
    // An instrument has to be set, or the update would stop at that check and not reach those on
    // the file's lines.
    Set_Default_Instrm();
    struct Case {
        const char *text;
        const char *suffix;
    };
    // Both the WAVE line and a complete UBMAT block have to be present. A block with two rows
    // instead of three is reported like a missing one.
    const Case cases[] = {
        {"NAME x\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n", " => no WAVE line!"},
        {"WAVE 1.0\nNAME x\n", " => no UBMAT line with the matrix!"},
        {"WAVE 1.0\nUBMAT\n1 0 0\n0 1 0\n", " => no UBMAT line with the matrix!"},
    };
    for (const Case &c : cases) {
        const std::string path = write_test_file("refused.instr", c.text);
        std::filesystem::remove(path + ".bak");
        init_err_numor();
        Update_Current_Instrm_UB(path, Built_In_UB, 1.0f);
        EXPECT_EQ(ERR_Numor_Mess, "Error updating the file: " + path + c.suffix);
        // The lines are checked before anything is written: after a refusal the file is as it was
        // and no backup exists.
        EXPECT_EQ(read_file(path), c.text);
        EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    }
    // A file without lines is refused with a message of its own, before the search for WAVE and
    // UBMAT can report anything.
    const std::string empty = write_test_file("empty_update.instr", "");
    init_err_numor();
    Update_Current_Instrm_UB(empty, Built_In_UB, 1.0f);
    EXPECT_EQ(ERR_Numor_Mess, "Error opening the file: " + empty + " => ZERO lines found!");
}

} // namespace
