/*
 * Checks how the header of an R92 numor file is turned into a Numor_Info_Type record and how such
 * a record is printed for several instruments. Read_Numor_Info_R92 fills the record from stored
 * sample files, and listing() passes a record through Write_Numor_Info and returns the text.
 * Records for the other instruments are filled by hand, so their listings are tested without a
 * reader. Reading errors come back through the global ERR_Numor and ERR_Numor_Mess.
 */
#include <gtest/gtest.h>

#include <string>

#include "library/raw_data/raw_data.h"
#include "library/runtime/units.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
using raw_test::data_path;

// Uses the fixed unit 31, which must be free on entry. The unit is closed before the file is read
// back, so that all the written text is in the file by then.
std::string listing(const Numor_Info_Type &info, const char *name) {
    const std::string path = raw_test::write_temp(name, "");
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Replace;
    opt.action = lkrn_runtime::Action::Write;
    EXPECT_EQ(lkrn_runtime::open_unit(31, path, opt), 0);
    Write_Numor_Info(info, 31);
    lkrn_runtime::close_unit(31);
    return raw_test::read_file(path);
}

TEST(NumorInfo, R92RecordAndListing) {
    Numor_Info_Type info;
    Read_Numor_Info_R92(data_path("r92.num"), info);
    // A failed reading stops the test here, since the checks below index into vectors that would
    // then be too short.
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(info.numor, 123456);
    EXPECT_EQ(info.instrument, "R92");
    EXPECT_EQ(info.exp_name, "Smith_Exp1");
    EXPECT_EQ(info.date, "12-Feb-26 08:00:00");
    EXPECT_TRUE(info.title.empty());
    ASSERT_EQ(info.sample_info.count, 5);
    EXPECT_EQ(info.sample_info.names[2], "SAMPLE");
    EXPECT_EQ(info.sample_info.values[2], "corundum");
    EXPECT_EQ(info.sample_info.names[3], "Experimentalist"); // runs on over a value line
    // F 1 of 7 values, two name lines: the eighth to tenth names are not taken.
    ASSERT_EQ(info.optics_params.count, 7);
    ASSERT_EQ(info.optics_params.names.size(), 7u);
    EXPECT_EQ(info.optics_params.names[5], "Flux");
    EXPECT_TRUE(info.optics_params.names[6].empty());
    EXPECT_FLOAT_EQ(info.optics_params.values[3], 1.594f);
    // F 3 without values leaves its section empty; the later blocks are read.
    EXPECT_EQ(info.diff_motors.count, 0);
    EXPECT_TRUE(info.diff_motors.values.empty());
    EXPECT_EQ(info.detector_params.count, 2);
    EXPECT_EQ(info.acq_params.names[50], "Monitor");
    EXPECT_EQ(info.sample_status.count, 5);
    EXPECT_EQ(info.counts_info.count, 1600);
    // The names need not match the count: one label, leading blank included, serves 1600 values.
    EXPECT_EQ(info.counts_info.names, (std::vector<std::string>{" N. of Counts"}));
    EXPECT_EQ(info.counts_info.values.size(), 1600u);
    EXPECT_EQ(info.acq_flags.count + info.spare_values.count, 0);
    EXPECT_EQ(listing(info, "r92_listing.txt"), raw_test::read_file(data_path("r92_listing.txt")));
}

TEST(NumorInfo, SampleInformation) {
    Numor_Info_Type info;
    // The same record is used for both files on purpose. The second reading has to replace four
    // entries by three and empty the title, so nothing of the first may survive.
    Read_Numor_Info_R92(data_path("r92_a2_60.num"), info);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    const std::string text = "Short sample description of sixty characters for A2";
    EXPECT_EQ(info.sample_info.count, 4);
    EXPECT_EQ(
        info.sample_info.names,
        (std::vector<std::string>{"Name", "Local Contact", "Experimentalist", "Proposal Number"}));
    // The text after the first label becomes its value and also the title; the other labels keep
    // their places with empty values.
    EXPECT_EQ(info.sample_info.values, (std::vector<std::string>{text, "", "", ""}));
    EXPECT_EQ(info.title, text);

    // 160 characters: one entry per tab-separated piece, not 2 + 80 entries.
    Read_Numor_Info_R92(data_path("r92_a2_160.num"), info);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    ASSERT_EQ(info.sample_info.count, 3);
    EXPECT_EQ(info.sample_info.names[0], "Name");
    EXPECT_EQ(info.sample_info.values[0], " x");
    EXPECT_EQ(info.sample_info.names[1], "Local Contact");
    EXPECT_EQ(info.sample_info.values[1], " y");
    EXPECT_EQ(info.sample_info.names[2], "");
    EXPECT_EQ(info.sample_info.values[2], "further text of the block");
    EXPECT_TRUE(info.title.empty());
}

TEST(NumorInfo, OtherInstrumentListings) {
    Numor_Info_Type info;
    info.numor = 12345;
    info.instrument = "R5K";
    info.date = "today";
    info.exp_name = "exp";
    info.sample_info = {1, {"Name"}, {"nickel"}};
    // This block is filled but expected in neither listing, which shows that R5K and R5M leave the
    // optics out.
    info.optics_params = {1, {"Wavelength"}, {2.5f}};
    // The numor is padded to six digits, 12345 becoming 012345.
    const std::string head = "#### Numor Information ####\nNumor: 012345\nInstrument: R5K" +
                             std::string(34, ' ') +
                             "Date: today\nExperimental Name: exp\n \n#---- Sample Information "
                             "----#\nName: nickel\n \n";
    EXPECT_EQ(listing(info, "r5k_listing.txt"), head);
    // R5M: flags, parameters and the counts that the record holds (two of three).
    info.instrument = "R5M";
    // The second flag has no name, and its value 8 is missing from the expected text: unnamed
    // entries are skipped.
    info.acq_flags = {2, {"Flag A", ""}, {7, 8}};
    info.acq_params = {1, {"Preset"}, {1000.0f}};
    // The two counts are printed differently: 5000 stays 5000., while 120000 comes out as 2.000,
    // that is divided by 60000.
    info.counts_info = {2, {"Monitor", "Time"}, {5000, 120000}};
    std::string want = head;
    want.replace(want.find("R5K"), 3, "R5M");
    // G15.4 as gfortran writes 1000.0 and 2.0.
    want += "#---- Data Acquisition Flags ----#\nFlag A:      7\n \n"
            "#---- Data Acquisition Parameters ----#\nPreset:       1000.    \n \n"
            "#---- Counts Information ----#\nMonitor:       5000.    \nTime:       2.000    \n \n";
    EXPECT_EQ(listing(info, "r5m_listing.txt"), want);
}

TEST(NumorInfo, Failures) {
    const std::string empty = raw_test::write_temp("empty_info.num", "");
    const std::string bad = data_path("r92_bad_layout.num");
    Numor_Info_Type info;
    Read_Numor_Info_R92(empty, info);
    EXPECT_TRUE(ERR_Numor);
    EXPECT_EQ(ERR_Numor_Mess,
              " Problems trying to read the numor for R92 Instrument in file " + empty);
    // The error of the first file is still set at this point, so it is the changed message that
    // proves the second failure.
    Read_Numor_Info_R92(bad, info);
    EXPECT_TRUE(ERR_Numor);
    // The message is limited to 150 characters; the expected text is cut likewise because the path
    // in it can be long.
    EXPECT_EQ(ERR_Numor_Mess,
              ("This numor: " + bad + " does not correspond with R92 Format").substr(0, 150));
}

} // namespace
