// The profile files of JANA, RIETAN-2000, DEBVIN and XND, on the fixtures that
// scripts/fixtures/make_curvista_other_profiles.py writes in their layouts.
#include <string>

#include "tests/plotter-older/result-files/result_files_test.h"

namespace {

namespace cp = curvista_params;
using Other_Programs = lkrn_test_support::Result_Files;

// Tests pass this text to file(), which writes it under a name of their choice and returns the
// path for read(). A test can therefore change a profile in memory and leave the fixture as it is.
std::string profile(const char *name) {
    return Other_Programs::text_of(
        (std::filesystem::path(LATKERN_TEST_DATA) / "curvista" / "profiles" / name).string());
}

TEST_F(Other_Programs, JanaTwoWavelengthsAndExcludedPoints) {
    // The number given to read() picks the layout: 102 for the JANA profiles, 103 for the .pat,
    // 104 for the .gra and 106 for the .PLG.
    ASSERT_EQ(read(file("a.prf", profile("jana_2waves.prf")), 102), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_TRUE(cp::jana_prf_read && cp::data_2theta);
    // Two ticks a reflection line, position less shift.
    ASSERT_EQ(cp::nombre_de_points(4), 6);
    // Six ticks come from three reflection lines, so ticks 1 and 2 share the first line and differ
    // by wavelength, and tick 5 opens the third line.
    EXPECT_FLOAT_EQ(cp::X(1, 4), 20.09f);
    EXPECT_FLOAT_EQ(cp::X(2, 4), 20.14f);
    EXPECT_EQ(cp::H_ref(1).wave_index, 1);
    EXPECT_EQ(cp::H_ref(2).wave_index, 2);
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  1  1  0)");
    EXPECT_EQ(cp::H_ref(5).hkl_label, "(  1 -2  3)");
    EXPECT_EQ(cp::H_ref(6).tick_row, 1);
    EXPECT_EQ(cp::nb_phases, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 10);
    EXPECT_FLOAT_EQ(cp::Y(10, 1), 109.0f);
    EXPECT_FLOAT_EQ(cp::Y(10, 2), 107.0f);
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 10.0f);
    // Points 4 and 5 (code 0) are one excluded region.
    ASSERT_EQ(cp::nb_excluded_regions, 1);
    // The two neighbouring points merge: the region runs from the first to the last of them, 10.3
    // to 10.4.
    EXPECT_FLOAT_EQ(cp::ALOW(1), 10.3f);
    EXPECT_FLOAT_EQ(cp::AHIGH(1), 10.4f);
    EXPECT_EQ(cp::code(4), 0);
    EXPECT_EQ(cp::code(6), 1);
    EXPECT_EQ(cp::data_file(1).legend, "Yobs");
    EXPECT_EQ(cp::data_file(4).legend, "Bragg_position");
}

TEST_F(Other_Programs, JanaBlockLineAndEarlyEnd) {
    ASSERT_EQ(read(file("b.prf", profile("jana_block.prf")), 102), 1) << last_box();
    ASSERT_EQ(stub.boxes.size(), 1u);
    // The box is a warning and the read still returns 1. The run of blanks inside the text is part
    // of what is compared.
    EXPECT_EQ(stub.boxes[0].text,
              " ! Only the first data block of the Jana      file will be displayed  !");
    EXPECT_EQ(cp::nombre_de_points(1), 10);

    // A file that ends before "999." ends its points there.
    cp::NPAT = cp::nb_data_files = 0;
    // With both counters back at zero this file is read as the first one, its points going to
    // curve 1 again.
    ASSERT_EQ(read(file("c.prf", profile("jana_no_end.prf")), 102), 1) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 10);

    // A six-value line with code 0 at the end closes its region at the last point; no used
    // point at all leaves no region.
    std::string all_out = profile("jana_2waves.prf");
    // Both strings are five characters long, so no column moves. The position needs no step
    // forward: the replaced text no longer matches, and the next search goes on past it.
    for (std::size_t at = 0; (at = all_out.find("   1\n", at)) != std::string::npos;)
        all_out.replace(at, 5, "   0\n");
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read(file("d.prf", all_out), 102), 1) << last_box();
    EXPECT_EQ(cp::nb_excluded_regions, 0);
}

TEST_F(Other_Programs, RietanSections) {
    ASSERT_EQ(read(file("r.pat", profile("rietan.pat")), 103), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty());
    ASSERT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.1f);
    EXPECT_FLOAT_EQ(cp::Y(3, 2), 115.0f);
    ASSERT_EQ(cp::nombre_de_points(4), 3);
    EXPECT_EQ(cp::nb_phases, 2);
    // The expected values count from 0 and H_ref from 1, hence t - 1 below. Two phases with three
    // ticks give one tick in row 1 and two in row 2.
    const int rows[3] = {1, 2, 2};
    const char *labels[3] = {"(  1  1  0)", "(  2  0  0)", "(  1 -1  1)"};
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(cp::H_ref(t).tick_row, rows[t - 1]);
        EXPECT_EQ(cp::H_ref(t).hkl_label, labels[t - 1]);
    }
    EXPECT_FLOAT_EQ(cp::X(3, 4), 10.18f);
    EXPECT_FLOAT_EQ(cp::ALOW(1), 40.0f);
    EXPECT_FLOAT_EQ(cp::AHIGH(1), 45.0f);

    // A stray line stops the reading without a message of its own.
    std::string stray = profile("rietan.pat");
    // The line goes in just before the header of the first phase block. If the fixture lost that
    // header, find would return npos and insert would throw, so the test cannot pass on an
    // unchanged file.
    stray.insert(stray.find("WAVES/O xphase_1"), "something else\n");
    cp::NPAT = cp::nb_data_files = 0;
    stub.boxes.clear();
    EXPECT_EQ(read(file("s.pat", stray), 103), 0);
    ASSERT_EQ(stub.boxes.size(), 1u);
    // One box alone: the general message, which a refused tabbed .prf shows second, after the
    // message of its own layout.
    EXPECT_EQ(stub.boxes[0].text, "Problem reading the data file: erroneous format ?");
    EXPECT_EQ(cp::NPAT, 0);
}

TEST_F(Other_Programs, XndWithAndWithoutItsReflections) {
    // The reflections file has to be there before the read. Its path is not handed over; the
    // reader finds it from the name of the .PLG.
    file("SAMPLE.hkl", profile("SAMPLE.hkl"));
    const std::string plg = file("SAMPLE.PLG", profile("SAMPLE.PLG"));
    ASSERT_EQ(read(plg, 106), 1) << last_box();
    EXPECT_EQ(cp::title_text, "Quartz at 300 K");
    EXPECT_TRUE(cp::xnd_hkl_file);
    ASSERT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::X(3, 1), 10.2f);
    ASSERT_EQ(cp::nombre_de_points(4), 2);
    EXPECT_FLOAT_EQ(cp::X(2, 4), 26.64f);
    EXPECT_EQ(cp::H_ref(2).tick_row, 2);
    EXPECT_EQ(cp::H_ref(2).wave_index, 2);
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  1  0  1)");
    EXPECT_EQ(cp::nb_phases, 2);
    EXPECT_EQ(cp::data_file(4).legend, "Bragg_position");

    // Without the .hkl curve 4 follows the points (its heights placed as rows).
    const std::string alone = file("alone.plg", profile("SAMPLE.PLG"));
    // The text is the same but its name is now alone.plg, so the SAMPLE.hkl written earlier does
    // not belong to it.
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read(alone, 106), 1) << last_box();
    // The first read left this flag true, so false here also shows that a read sets it back.
    EXPECT_FALSE(cp::xnd_hkl_file);
    ASSERT_EQ(cp::nombre_de_points(4), 3);
    EXPECT_FLOAT_EQ(cp::X(3, 4), 10.2f);
    EXPECT_EQ(cp::data_file(4).legend, "Background_points");
}

TEST_F(Other_Programs, DebvinPointsOverTwoLinesAndOnePoint) {
    ASSERT_EQ(read(file("d.gra", profile("debvin.gra")), 104), 1) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 1.1f);
    // The second point reaches three curves at the same index: 0.55 is its calculated value on
    // curve 2 and 0.02 its background on curve 4.
    EXPECT_FLOAT_EQ(cp::Y(2, 2), 0.55f);
    EXPECT_FLOAT_EQ(cp::Y(2, 4), 0.02f);
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 0.7f);
    EXPECT_EQ(cp::data_file(4).legend, "Background_points");

    // One point is refused, the counters as before.
    cp::NPAT = cp::nb_data_files = 0;
    stub.boxes.clear();
    // Four values make one complete point, so the refusal comes from the count of points and not
    // from a short line.
    EXPECT_EQ(read(file("one.gra", "1.0 0.5 0.45 0.01\n"), 104), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text, "! Erroneous format: NPTS = 1 !");
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(cp::nb_data_files, 0);
}

} // namespace
