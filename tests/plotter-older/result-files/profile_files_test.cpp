// The refinement program's profile files read back for the plot: the engine's committed
// fixtures in its three layouts, a real kstr run, the dispatcher's counters and messages, and
// the growth of the arrays. Hand values: x − (GLB1 + GLB8 cos(x/2) + GLB9 sin x), numpy.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "plotter-older/operations/refinement_plot.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/result-files/result_files_test.h"

namespace {

namespace cp = curvista_params;
namespace rfiles = curvista_result_files;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using Profile_Files = lkrn_test_support::Result_Files;

// A final newline gives no empty last element, so joined(lines(t)) returns t unchanged when t ends
// with a newline. Indices into the result count from 0: l[1] is the second line of the file.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}
// Each line gets its newline back, the last one too, even where the text that was split had none
// there.
std::string joined(const std::vector<std::string> &l) {
    std::string s;
    for (const auto &x : l)
        s += x + "\n";
    return s;
}

// kstr refines a copy of examples/pbso4n in dir, its profile file written with the code prf
// (1 fixed columns, 2 IGOR, 3 tabbed).
void run_pbso4n(const fs::path &dir, int prf) {
    // The run rewrites its control file, so it works on a copy and the example stays as it is.
    // copy_file throws when the target exists, so each call needs a folder of its own.
    fs::create_directories(dir);
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        fs::copy_file(e.path(), dir / e.path().filename());
    auto pcr = lines(Profile_Files::text_of((dir / "pbso4n.pcr").string()));
    // The values stand on the line below their header. The bound i + 1 keeps a header on the last
    // line from reaching past the end.
    for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
        if (pcr[i].rfind("!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf", 0) == 0) {
            std::string &l = pcr[i + 1];
            // Each name in the header takes four columns, so the seventh, Prf, fills columns 24 to
            // 27 counted from 0. The i4 format writes four characters, "   3" for 3, and the
            // fields after it keep their places. A line shorter than 28 characters would throw.
            l = l.substr(0, 24) + rt::write_fmt("(i4)", {prf}) + l.substr(28);
        }
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the program starts.
    std::ofstream(dir / "pbso4n.pcr") << joined(pcr);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    // A fatal assertion in a helper returns from the helper alone; the test goes on unless the
    // call is wrapped in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(r.status, 0) << r.out;
}

TEST_F(Profile_Files, TabbedLayoutPlus3) {
    ASSERT_EQ(read(data("output/prf_tabbed_3.prf"), 101), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_EQ(cp::prf_layout, 3);
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nb_data_files, 4);
    EXPECT_EQ(cp::nb_phases, 2);
    EXPECT_TRUE(cp::data_2theta);
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(cp::nombre_de_points(c), 4);
    ASSERT_EQ(cp::nombre_de_points(4), 3);
    // Hand values exist for the first two points, and the loop stops there; the zeros are fillers.
    // For 20.0 with the terms 0.0123, 0.02 and -0.01 the shift is 0.0123 + 0.019696 - 0.003420 =
    // 0.028576, which leaves 19.971424.
    const float x[4] = {19.971424f, 20.021434f, 0, 0};
    for (int i = 1; i <= 2; ++i)
        EXPECT_NEAR(cp::X(i, 1), x[i - 1], 2e-5);
    for (int i = 1; i <= 4; ++i) {
        // Exact equality is meant: the calculated and difference curves carry the very abscissae
        // of curve 1, not values worked out again.
        EXPECT_EQ(cp::X(i, 2), cp::X(i, 1));
        EXPECT_EQ(cp::X(i, 3), cp::X(i, 1));
    }
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 40.0f);
    EXPECT_FLOAT_EQ(cp::Y(4, 2), 40.5f);
    // The difference curve is stored already lowered: observed less calculated, 40 - 38 = 2, then
    // less diff_offset. Code that needs the true difference has to add the offset back.
    EXPECT_FLOAT_EQ(cp::Y(1, 3), 40.0f - 38.0f - cp::diff_offset);
    ASSERT_EQ(cp::nb_excluded_regions, 1);
    // The bounds take the same shift as the points: 20.08 becomes 20.051440 and 20.12 becomes
    // 20.091447.
    EXPECT_NEAR(cp::ALOW(1), 20.051440f, 2e-5);
    EXPECT_NEAR(cp::AHIGH(1), 20.091447f, 2e-5);
    // Ticks are shifted too in this layout, 20.0596 to 20.031036. The fixed layout keeps its tick
    // positions as written.
    EXPECT_NEAR(cp::X(1, 4), 20.031036f, 2e-5);
    EXPECT_NEAR(cp::X(3, 4), 21.348492f, 2e-5);
    const char *labels[3] = {"(  1  1  0)", "(  2  0  0)", "(  1 -1  2)"};
    const int waves[3] = {1, 2, 1}, rows[3] = {1, 1, 2};
    const float heights[3] = {0, 0, -3};
    for (int k = 1; k <= 3; ++k) {
        const auto &r = cp::H_ref(k);
        EXPECT_EQ(r.hkl_label, labels[k - 1]);
        EXPECT_EQ(r.wave_index, waves[k - 1]);
        // The wavelength follows the index of the tick, 1.5406 for 1 and 1.5444 for 2, so the
        // second tick differs from its neighbours.
        EXPECT_FLOAT_EQ(r.wave_value, waves[k - 1] == 1 ? 1.5406f : 1.5444f);
        EXPECT_EQ(r.tick_row, rows[k - 1]);
        EXPECT_EQ(r.kvec_index, 0);
        // The suite's own layouts keep the file's tick heights.
        EXPECT_FLOAT_EQ(cp::Y(k, 4), heights[k - 1]);
    }
    for (int c = 1; c <= 4; ++c) {
        EXPECT_FLOAT_EQ(cp::longueur_d_onde(c), 1.5406f);
        EXPECT_FALSE(cp::sigma(c));
        EXPECT_EQ(cp::data_file(c).format_number, 101);
    }
    const char *legends[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"};
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(cp::data_file(c).legend, legends[c - 1]);
    EXPECT_EQ(cp::x_legend_text, cp::legend_2theta);
    EXPECT_EQ(cp::y_legend_text, cp::legend_intensity);
    EXPECT_TRUE(cp::kestrand_prf_read && cp::rietveld_file_loaded);
    // The plot window is the data's.
    EXPECT_EQ(cp::x_min_user, cp::X(1, 1));
    EXPECT_EQ(cp::x_max_user, cp::X(4, 1));
    EXPECT_EQ(cp::prf_file_short_name, "prf_tabbed_3.prf");
    EXPECT_FALSE(rfiles::prf_file_time.empty());

    // The title splits at CELL: and SPGR:.
    EXPECT_EQ(rfiles::profile_title, "PbSO4 at room temperature    ");
    EXPECT_EQ(rfiles::profile_cell_text,
              "    8.48000   5.39700   6.95800   90.0000   90.0000   90.0000   ");
    EXPECT_EQ(rfiles::profile_spgr_text.substr(0, 24), " P n m a                ");
    EXPECT_EQ(rfiles::profile_spgr_text.size(), 64u);
    EXPECT_EQ(cp::title_text.substr(0, 25), "PbSO4 at room temperature");
}

TEST_F(Profile_Files, TabbedLayoutMinus3TimeOfFlight) {
    ASSERT_EQ(read(data("output/prf_tabbed_m3.prf"), 101), 1) << last_box();
    EXPECT_EQ(cp::prf_layout, -3);
    EXPECT_TRUE(cp::data_tof);
    // The three kinds of abscissa exclude one another, so a time-of-flight read has to leave the
    // other two flags false.
    EXPECT_FALSE(cp::data_2theta || cp::data_energy);
    EXPECT_EQ(cp::nombre_de_points(1), 5);
    // |Dtt2/Dtt1²| ≤ 1e-4: the time less the zero.
    EXPECT_NEAR(cp::X(1, 1), 5004.25f, 1e-3);
    // The zero is -4.25, and taking it off raises the times: 5000 becomes 5004.25 and 5008 becomes
    // 5012.25. The ratio 1.5/12345.67773² is about 1e-8, far below the limit.
    EXPECT_NEAR(cp::X(5, 1), 5012.25f, 1e-3);
    ASSERT_EQ(cp::nombre_de_points(4), 3);
    EXPECT_NEAR(cp::X(1, 4), 4999.3398f, 1e-3);
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  2  0  0)");
    EXPECT_EQ(cp::H_ref(2).kvec_index, 1);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 200000.0f);
    EXPECT_FLOAT_EQ(cp::Y(5, 2), 3500.0f);
    for (int c = 1; c <= 4; ++c) {
        // The two constants are stored for each of the four curves, so a conversion can take them
        // from whichever curve it works on.
        EXPECT_FLOAT_EQ(cp::p1(c), 12345.67773f);
        EXPECT_FLOAT_EQ(cp::p2(c), -1.5f);
    }
    EXPECT_TRUE(cp::p1_ok);
    EXPECT_EQ(cp::x_legend_text, cp::legend_tof);
}

TEST_F(Profile_Files, FixedLayout3111) {
    ASSERT_EQ(read(data("output/prf_fixed_cw.prf"), 101), 1) << last_box();
    EXPECT_EQ(cp::prf_layout, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 17);
    // 10.0 + 0.05 (i − 1) less the shift of GLB 0.0123, 0.1, −0.05 (numpy).
    EXPECT_NEAR(cp::X(1, 1), 9.896763f, 2e-5);
    // Point 17 is written at 10.0 + 16 · 0.05 = 10.8. Its shift is 0.0123 + 0.099556 - 0.009369 =
    // 0.102487, which leaves 10.697513.
    EXPECT_NEAR(cp::X(17, 1), 10.697513f, 2e-5);
    // Start and step keep the values of the file, before the shift. The distance between
    // neighbouring points of curve 1 is therefore not exactly scan_step.
    EXPECT_NEAR(rfiles::scan_start, 10.0f, 1e-6);
    EXPECT_NEAR(rfiles::scan_step, 0.05f, 1e-7);
    EXPECT_FLOAT_EQ(cp::Y(17, 1), 18.5f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 10.25f);
    ASSERT_EQ(cp::nombre_de_points(4), 5);
    // The five ticks mix rows, wavelengths and propagation vectors, so a mistake in unpacking one
    // field shows up apart from the others.
    const int rows[5] = {1, 1, 1, 2, 2}, waves[5] = {1, 1, 2, 1, 1}, kvec[5] = {1, 0, 1, 0, 0};
    const char *labels[5] = {"(  1  1  1)", "(  2  0  0)", "(  1 -1  2)", "(  0  0  1)",
                             "( -1  2  3)"};
    const float positions[5] = {12.345f, 15.679f, 20.5f, 22.25f, 28.125f};
    for (int k = 1; k <= 5; ++k) {
        const auto &r = cp::H_ref(k);
        EXPECT_EQ(r.tick_row, rows[k - 1]) << k;
        EXPECT_EQ(r.wave_index, waves[k - 1]) << k;
        EXPECT_EQ(r.hkl_label, labels[k - 1]) << k;
        EXPECT_EQ(r.kvec_index, kvec[k - 1]) << k;
        // Positions as written, no shift.
        EXPECT_FLOAT_EQ(cp::X(k, 4), positions[k - 1]) << k;
    }
    // The low three bytes of this code are 129 each; less 128 they give the 1, 1, 1 of the first
    // label.
    EXPECT_EQ(cp::H_ref(1).packed_code, 159482241);
    EXPECT_FLOAT_EQ(cp::H_ref(3).wave_value, 1.5444f);
    ASSERT_EQ(cp::nb_excluded_regions, 1);
    // The region lies far beyond the last point at 10.7, so it comes from the list in the file and
    // not from the points. Its bounds are shifted as the points are, 25.0 to 24.911201.
    EXPECT_NEAR(cp::ALOW(1), 24.911201f, 2e-5);
    EXPECT_NEAR(cp::AHIGH(1), 26.412672f, 2e-5);
    EXPECT_EQ(cp::vecteur_k(1, 1), "[   0.50000   0.00000   0.50000]");
    // Layout 1 has no heights: its rows are placed below the profiles.
    const float below = cp::Y(4, 4);
    // Tick 4 is in row 2 and ticks 1 and 2 are in row 1: a higher row is drawn lower, and the
    // ticks of one row share one height.
    EXPECT_LT(below, cp::Y(1, 4));
    EXPECT_FLOAT_EQ(cp::Y(1, 4), cp::Y(2, 4));
    EXPECT_TRUE(cp::data_2theta && cp::wavelength_ok);
}

// A packed code of −2^27 gives row 9, its indices from |c|.
TEST_F(Profile_Files, FixedLayoutNegativePackedCode) {
    // Index 11 is the line of the first reflection. The new code has ten characters, just as many
    // as substr(10) drops, so the rest of the line keeps its columns.
    auto l = lines(text_of(data("output/prf_fixed_cw.prf")));
    l[11] = "-134217728" + l[11].substr(10);
    ASSERT_EQ(read(file("neg.prf", joined(l)), 101), 1) << last_box();
    // The low three bytes of 2^27 are zero, so each index is 0 - 128 = -128. That needs four
    // characters, and a three-wide field is filled with stars instead: nine in all.
    EXPECT_EQ(cp::H_ref(1).tick_row, 9);
    // −128 does not fit I3.
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(*********)");
}

// Files the layouts cannot hold are refused, and nothing of them is left on show.
TEST_F(Profile_Files, RefusedTabbedFilesLeaveTheCountersAlone) {
    const auto plus3 = lines(text_of(data("output/prf_tabbed_3.prf")));
    // The number is an index into the split text, counted from 0: 1 is the line of counts and
    // constants, 4 the line of column names.
    struct Case {
        const char *what;
        int line;
        std::string text;
    };
    // Each case breaks one thing: the column names lack one or have one too many, the phase count
    // is 17, or the line of constants stops after six of its eight items.
    const Case cases[] = {
        {"column header of 45", 4, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)"},
        {"column header of 47", 4, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tKK"},
        {"17 phases", 1,
         " 17      4     1.54060     1.54440     0.01230     0.02000    -0.01000    0"},
        {"six items", 1, "  2      4     1.54060     1.54440     0.01230     0.02000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the good file, so the faults do not add up.
        auto l = plus3;
        l[static_cast<std::size_t>(c.line)] = c.text;
        const std::string path = file("bad.prf", joined(l));
        // Boxes and counters of the case before would spoil the counts below, so both are emptied
        // before the read.
        stub.boxes.clear();
        cp::NPAT = cp::nb_data_files = 0;
        EXPECT_EQ(read(path, 101), 0);
        EXPECT_EQ(cp::NPAT, 0);
        EXPECT_EQ(cp::nb_data_files, 0);
        // The flag has to be false as well as the counters zero, or the plot would take its looks
        // from the profile table for a file that was refused.
        EXPECT_FALSE(cp::kestrand_prf_read);
        // Two boxes in a fixed order: first the layout's reader names the file and the layout,
        // then the general message follows with the path in its title.
        ASSERT_EQ(stub.boxes.size(), 2u);
        EXPECT_EQ(stub.boxes[0].text, "Error reading the " + path + "      file (IPL2=+/- 3)");
        EXPECT_EQ(stub.boxes[0].title, "Curvista warning!");
        EXPECT_EQ(stub.boxes[1].text, "Problem reading the data file: erroneous format ?");
        EXPECT_EQ(stub.boxes[1].title, "Curvista message: " + path);
    }
}

// Layout −3 with more reflections than points: only the reflections read are counted.
TEST_F(Profile_Files, Minus3CountsTheReflectionsRead) {
    auto l = lines(text_of(data("output/prf_tabbed_m3.prf")));
    // The line now announces one phase and two points, while the reflection count further down is
    // left as it was.
    l[1] = "  1      2     0.00000     0.00000    -4.25000 12345.67773    -1.50000    1";
    // Six lines remain, so the file ends before all its reflections are given. The whole fixture
    // gives three ticks and the cut one two: the count comes from what was read, not from what was
    // announced.
    l.resize(6);
    ASSERT_EQ(read(file("m3.prf", joined(l)), 101), 1) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_EQ(cp::nombre_de_points(4), 2);
}

// Tick rows: heights within 1e-6 are one row; the third height of two phases is no row, and
// its reflection keeps the row it had.
TEST_F(Profile_Files, TickRowsFromHeights) {
    auto l = lines(text_of(data("output/prf_tabbed_3.prf")));
    // A reflection line of the tabbed layout: a position, empty profile columns, then the height
    // and the indices. The position is the same for the three ticks, so the height alone can
    // decide the row.
    const auto tick = [](const char *height, const char *hkl) {
        return std::string("     20.0596\t        \t        \t        \t        \t") + height +
               "\t" + hkl + "\t  0  1";
    };
    l[9] = tick(" -1.0E-7", "(  1  1  0)");
    l[10] = tick("       0", "(  2  0  0)");
    l[11] = tick("      -3", "(  1 -1  2)");
    ASSERT_EQ(read(file("rows.prf", joined(l)), 101), 1) << last_box();
    EXPECT_EQ(cp::H_ref(1).tick_row, 1);
    EXPECT_EQ(cp::H_ref(2).tick_row, 1);
    EXPECT_EQ(cp::H_ref(3).tick_row, 2);

    l[10] = tick("      -3", "(  2  0  0)");
    l[11] = tick("    -1.5", "(  1 -1  2)");
    cp::NPAT = cp::nb_data_files = 0;
    // Seven is neither of the two possible rows, so finding it after the read shows that the tick
    // was left untouched. It also means that a read does not clear H_ref first.
    cp::H_ref(3).tick_row = 7;
    ASSERT_EQ(read(file("rows.prf", joined(l)), 101), 1) << last_box();
    EXPECT_EQ(cp::H_ref(1).tick_row, 1);
    EXPECT_EQ(cp::H_ref(2).tick_row, 2);
    EXPECT_EQ(cp::H_ref(3).tick_row, 7);
}

TEST_F(Profile_Files, MaxPatternsAndTitleSplits) {
    cp::deallocate_arrays();
    // The arguments are the limits on patterns, points and reflections. The arrays are freed
    // before they are sized anew, here with one pattern fewer than the four curves of the file.
    store(3, 200, 10);
    EXPECT_EQ(read(data("output/prf_tabbed_3.prf"), 101), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text, "!! Max_Patterns has to be greater than 4 in Curvista.set !!");
    EXPECT_EQ(stub.boxes[0].title, "Curvista warning!");
    EXPECT_EQ(cp::NPAT, 0);

    cp::deallocate_arrays();
    // Four patterns, just what the four curves take, are enough.
    store(4, 200, 10);
    ASSERT_EQ(read(data("output/prf_tabbed_3.prf"), 101), 1) << last_box();
    EXPECT_EQ(cp::NPAT, 4);

    auto l = lines(text_of(data("output/prf_tabbed_3.prf")));
    // With the labels in the other order the title is cut at CELL: and keeps the SPGR: part. The
    // other two texts come back empty, so nothing of the file read before stays in them.
    l[0] = "Sample SPGR: P 1 CELL: 1 2 3 90 90 90";
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read(file("t.prf", joined(l)), 101), 1);
    EXPECT_EQ(rfiles::profile_title, "Sample SPGR: P 1 ");
    EXPECT_EQ(rfiles::profile_cell_text, "");
    EXPECT_EQ(rfiles::profile_spgr_text, "");
    // A title with neither label is cut to its first 128 characters.
    l[0] = std::string(140, 'x');
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read(file("t.prf", joined(l)), 101), 1);
    EXPECT_EQ(rfiles::profile_title, std::string(128, 'x'));
}

TEST_F(Profile_Files, BufferModeAndFailedReadsKeepTheCounters) {
    cp::buffer_file_mode = true;
    // The counters start at one so that a change in either direction would show: a good read
    // leaves them alone in buffer mode, and so does the failed read of an empty file.
    cp::NPAT = 1;
    cp::nb_data_files = 1;
    ASSERT_EQ(read(data("output/prf_tabbed_3.prf"), 101), 1);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nb_data_files, 1);
    EXPECT_EQ(read(file("empty.prf", ""), 101), 0);
    EXPECT_EQ(cp::NPAT, 1);
    // The flag is global and would go on into later reads; the missing file is tried in the
    // ordinary mode.
    cp::buffer_file_mode = false;
    cp::NPAT = cp::nb_data_files = 0;
    EXPECT_EQ(read((root / "missing.prf").string(), 101), 0);
    EXPECT_EQ(last_box(), "! ERROR OPENING THE " + (root / "missing.prf").string() + " FILE !");
    EXPECT_EQ(cp::NPAT, 0);
}

// Growth: the store takes the file's size; a growth that fails leaves what is held named.
TEST_F(Profile_Files, ArraysGrowToTheFile) {
    cp::deallocate_arrays();
    // One point and one reflection fewer than the file holds, so both growths have to happen
    // during the read.
    store(15, 3, 2);
    ASSERT_EQ(read(data("output/prf_tabbed_3.prf"), 101), 1) << last_box();
    // The limit and the extent of the array are checked as a pair. They have to stay equal, since
    // a limit above the extent would let an index run past the array.
    EXPECT_EQ(cp::Max_Points, 4);
    EXPECT_EQ(cp::X.extent1(), 4);
    EXPECT_EQ(cp::Max_Refl, 3);
    EXPECT_EQ(cp::H_ref.size(), 3);

    // Four points already fit, so nothing grows and the flag reports success.
    rfiles::verif_allocate_xy(4);
    EXPECT_TRUE(rfiles::allocation_ok);
    // Makes a growth fail without using up memory. It is set again before each growth that is
    // meant to fail.
    rfiles::detail::fail_next_growth = true;
    rfiles::verif_allocate_xy(400);
    EXPECT_FALSE(rfiles::allocation_ok);
    EXPECT_EQ(last_box(), " ! Error allocating X and Y arrays !");
    // The limit is compared with the array itself and not with a number: after a failure the two
    // still have to agree, whatever size was kept.
    EXPECT_EQ(cp::Max_Points, cp::X.extent1());
    rfiles::detail::fail_next_growth = true;
    rfiles::verif_allocate_reflexions(400);
    EXPECT_FALSE(rfiles::allocation_ok);
    EXPECT_EQ(last_box(), " ! Error allocating arrays !");
    EXPECT_EQ(cp::Max_Refl, cp::H_ref.size());

    cp::deallocate_arrays();
    store(15, 3, 2);
    cp::NPAT = cp::nb_data_files = 0;
    // The same failure inside a read: the file is refused, the store stays at three points and no
    // curve is counted.
    rfiles::detail::fail_next_growth = true;
    EXPECT_EQ(read(data("output/prf_tabbed_3.prf"), 101), 0);
    EXPECT_EQ(cp::Max_Points, 3);
    EXPECT_EQ(cp::NPAT, 0);
}

// A point or reflection count that no memory holds (a damaged header) is refused as a growth
// that failed, before anything is sized: the store keeps what it held.
TEST_F(Profile_Files, CountsBeyondMemoryRefused) {
    // The destructor puts the budget back when the test ends, also when a fatal assertion returns
    // early, so later tests run with the usual one.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // 64 · 2^20 bytes, or 64 MiB. Ten million points on 15 curves of four-byte values would need
    // about 600 MB, so the refusal does not depend on the memory of the machine.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{64} << 20;
    const std::string text = text_of(data("output/prf_tabbed_3.prf"));
    // In fixed columns the first replacement still gives 2 phases, now with 9999999 points. The
    // second asks for two thousand million reflections in the first phase.
    struct Case {
        const char *from, *to;
    };
    // Line 2 gives the points, line 3 the reflections of each phase.
    for (const Case c : {Case{"\n  2      4 ", "\n  29999999 "},
                         Case{"\n     2     1     0", "\n2000000000     1     0"}}) {
        std::string damaged = text;
        // Without this check a changed fixture would make replace throw at npos instead of failing
        // with a clear message.
        ASSERT_NE(damaged.find(c.from), std::string::npos);
        damaged.replace(damaged.find(c.from), std::string(c.from).size(), c.to);
        cp::deallocate_arrays();
        store(15, 3, 2);
        cp::NPAT = cp::nb_data_files = 0;
        stub.boxes.clear();
        EXPECT_EQ(read(file("huge.prf", damaged), 101), 0) << c.to;
        ASSERT_FALSE(stub.boxes.empty()) << c.to;
        // Both cases name X and Y, the reflection count too: tick positions are kept in column 4
        // of X, so those arrays have to hold the reflections as well.
        EXPECT_EQ(stub.boxes[0].text, " ! Error allocating X and Y arrays !") << c.to;
        EXPECT_EQ(cp::Max_Points, 3) << c.to;
        EXPECT_EQ(cp::NPAT, 0) << c.to;
    }
    // Called directly, since the reads above stop at X and Y and do not reach the message of the
    // reflection arrays.
    rfiles::verif_allocate_reflexions(2000000000);
    EXPECT_FALSE(rfiles::allocation_ok);
    EXPECT_EQ(last_box(), " ! Error allocating arrays !");
}

TEST_F(Profile_Files, BrowsingListOfTheFolder) {
    // The content is no profile at all: the list is made from the names in the folder of
    // data_file_name, and no file is read.
    const std::string one = file("a.prf", "x");
    cp::data_file_name = one;
    rfiles::prf_browsing = false;
    rfiles::dir_prf_files();
    EXPECT_EQ(rfiles::prf_file_count, 1);
    EXPECT_FALSE(rfiles::prf_browsing);
    file("b.prf", "x");
    file("c.prf", "x");
    rfiles::dir_prf_files();
    // Browsing starts once the folder holds more than one profile. The index counts from 1, and
    // a.prf, the current file, comes first.
    EXPECT_EQ(rfiles::prf_file_count, 3);
    EXPECT_EQ(rfiles::prf_file_index, 1);
    EXPECT_TRUE(rfiles::prf_browsing);
    cp::data_file_name = (root / "gone.prf").string();
    rfiles::dir_prf_files();
    // A current file that is not in the folder gives index 0, which is no position in the list,
    // yet browsing stays on for the files that are there.
    EXPECT_EQ(rfiles::prf_file_index, 0);
    EXPECT_TRUE(rfiles::prf_browsing);
}

TEST_F(Profile_Files, FormatDialogSetsTheFormatAndFilter) {
    curvista_seam::File_Filter filter;
    // The stub answers from a queue: first an accepted dialog with format 105, then one that is
    // cancelled.
    stub.dialog_answers.push_back({true, {}, 105});
    rfiles::select_rietveld_format(filter);
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(cp::current_format, 105);
    stub.dialog_answers.push_back({false, {}, 0});
    rfiles::select_rietveld_format(filter);
    // The first dialog left this true, so a cancelled one has to set it to false itself.
    EXPECT_FALSE(cp::dialog_ok);
}

// kstr refines examples/pbso4n and writes its .prf (layout 1); read back, curve 1 is the
// measured pattern at the refined zero and curve 4 holds every reflection of the run.
TEST_F(Profile_Files, RealKstrRunReadsBack) {
    const fs::path run = root / "run";
    // Without the wrapper a failed run would return from the helper alone, and the read below
    // would fail on a file that is not there.
    ASSERT_NO_FATAL_FAILURE(run_pbso4n(run, 1));
    ASSERT_EQ(read((run / "pbso4n.prf").string(), 101), 1) << last_box();
    EXPECT_EQ(cp::prf_layout, 1);

    // The refined zero of the rewritten control file.
    float zero = 0;
    {
        const auto pcr = lines(text_of((run / "pbso4n.pcr").string()));
        for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
            if (pcr[i].rfind("!  Zero", 0) == 0)
                zero = std::stof(pcr[i + 1]);
    }
    // Zero would mean that the header was not found, or that there is no shift to test.
    ASSERT_NE(zero, 0.0f);
    // The reflections the run generated.
    int generated = 0;
    for (const auto &l : lines(text_of((run / "pbso4n.out").string())))
        if (l.find("The number of reflections generated is:") != std::string::npos)
            generated = std::stoi(l.substr(l.find(':') + 1));
    // The count comes from the listing of the same run, so it needs no change here when the
    // example gets more or fewer reflections.
    EXPECT_EQ(cp::nombre_de_points(4), generated);
    EXPECT_GT(generated, 100);

    // PBSO4_CWN.xye: 2θ and counts of PBSO4.CWN, point by point.
    std::vector<std::pair<float, float>> xye;
    for (const auto &l : lines(text_of(data("diffraction_patterns/PBSO4_CWN.xye")))) {
        // Comment and empty lines carry no point. Of the others the first two numbers are taken
        // and the rest of the line is ignored.
        if (l.empty() || l[0] == '#')
            continue;
        std::stringstream in(l);
        float x = 0, y = 0;
        in >> x >> y;
        xye.emplace_back(x, y);
    }
    const int n = std::min<int>(cp::nombre_de_points(1), static_cast<int>(xye.size()));
    // The shorter of the two lists sets n, and this lower bound keeps the loop from passing on a
    // handful of points, or on none.
    ASSERT_GE(n, 2918);
    for (int i = 1; i <= n; ++i) {
        const auto [x, y] = xye[static_cast<std::size_t>(i - 1)];
        ASSERT_FLOAT_EQ(cp::Y(i, 1), y) << i;
        // The abscissae of this run lose the zero alone, so the measured 2θ less the refined zero
        // is enough to predict them.
        ASSERT_NEAR(cp::X(i, 1), x - zero, 2e-4) << i;
    }
}

// kstr computes the energy-dispersive NaCl pattern (Job 2, Zero 0.05 keV, detector at 2theta
// 10 or 100 degrees) in the fixed and the tabbed layouts: energy data whatever the size of
// StE1, x losing the zero alone (the fixed layout was taken for 2-theta and shifted by
// Zero + StE1 cos(x/2) + StE2 sin(x/2)).
TEST_F(Profile_Files, EnergyDispersiveRunReadsBackInKeV) {
    // hc is in keV·Å and a, the cell edge, in Å. zero and ste2 repeat the values written into the
    // control file below.
    const double hc = 12.398419843, a = 5.63, zero = 0.05, ste2 = 0.5;
    for (double two_theta : {10.0, 100.0})
        for (int prf : {1, 3}) {
            SCOPED_TRACE(std::to_string(two_theta) + " " + std::to_string(prf));
            // One folder for each pair, such as eds10_1: a second copy into the same folder would
            // throw.
            const fs::path run =
                root / ("eds" + std::to_string(int(two_theta)) + "_" + std::to_string(prf));
            fs::create_directories(run);
            for (const char *f : {"nacl_eds.pcr", "nacl_eds.dat"})
                fs::copy_file(data(std::string("energy_dispersive/") + f), run / f);
            std::string pcr = text_of((run / "nacl_eds.pcr").string());
            // Each replacement has to find its text. A silent miss would run the pattern with the
            // settings of the example and check the wrong thing.
            auto swap = [&](const std::string &from, const std::string &to) {
                const auto at = pcr.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                pcr.replace(at, from.size(), to);
            };
            // The first number, the job, goes from 0 to 2; the rest of the line is repeated as it
            // stands.
            swap("   0   7   0   0   0   0   0   0   0   0   2",
                 "   2   7   0   0   0   0   0   0   0   0   2");
            swap("   0   0   1   0   0   0   1  10",
                 rt::write_fmt("(a,i4,a)", {"   0   0   1   0   0   0", prf, "  10"}));
            // The zero becomes 0.05, and the detector angle goes into the last field, ten
            // characters wide: "    10.000" or "   100.000".
            swap("   0.00000   11.00   0.00000    0.00   0.50000    0.00    10.000",
                 rt::write_fmt(
                     "(a,f10.3)",
                     {"   0.05000    0.00   0.00000    0.00   0.50000    0.00", float(two_theta)}));
            std::ofstream(run / "nacl_eds.pcr") << pcr;
            const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl_eds"}, run);
            ASSERT_EQ(r.status, 0) << r.out;
            ASSERT_EQ(read((run / "nacl_eds.prf").string(), 101), 1) << last_box();
            EXPECT_EQ(cp::prf_layout, prf);
            EXPECT_TRUE(cp::data_energy && !cp::data_2theta && !cp::data_tof);
            // From E = hc / (2 d sin θ), with θ half the detector angle: about 71.13 at 10 degrees
            // and 8.09 at 100. The two angles therefore test a large and a small StE1.
            const double ste1 = hc / (2 * std::sin(two_theta / 2 * M_PI / 180));
            EXPECT_NEAR(cp::p1(1), ste1, 2e-4);
            // From 10 to 60 keV in steps of 0.01 makes 5000 intervals and 5001 points.
            ASSERT_EQ(cp::nombre_de_points(1), 5001);
            EXPECT_NEAR(cp::X(1, 1), 10.0 - zero, 1e-4);
            EXPECT_NEAR(cp::X(5001, 1), 60.0 - zero, 1e-3);
            // Reflection positions: the tabbed layout's at the zero taken off, the fixed
            // layout's StE1/d as written.
            ASSERT_GT(cp::nombre_de_points(4), 7);
            for (int k = 1; k <= cp::nombre_de_points(4); ++k) {
                int h = 0, kk = 0, l = 0;
                // Dropping the opening bracket lets the three indices be read as plain integers;
                // the reading stops at the closing one.
                std::stringstream in(cp::H_ref(k).hkl_label.substr(1));
                in >> h >> kk >> l;
                // Spacing of a cubic cell: for 1 1 1 it is 5.63 / √3 = 3.2505. At 10 degrees
                // StE1/d is about 21.88 keV, and the tabbed layout adds 0.5/d², about 0.047. The
                // tolerance there is about 0.0012, small enough to tell the two layouts apart.
                const double d = a / std::sqrt(h * h + kk * kk + l * l);
                ASSERT_NEAR(cp::X(k, 4), ste1 / d + (prf == 1 ? 0.0 : ste2 / (d * d)),
                            1e-3 + 1e-5 * ste1 / d)
                    << k;
            }
        }
}

} // namespace

namespace {

// The same refinement written as IGOR (Prf 2) and in tabbed columns (Prf 3) reads back as its
// fixed-column .prf: the same counts and profiles, IGOR's 2θ as written (no zero taken off).
TEST_F(Profile_Files, EnginesIgorAndTabbedFilesMatchTheFixedOne) {
    // Copies of what one read left in the global arrays, as the next read overwrites them.
    struct Read {
        std::vector<float> x, yo, yc, ticks;
        float zero = 0;
    };
    const auto take = [&](int prf) {
        const fs::path run = root / ("run" + std::to_string(prf));
        run_pbso4n(run, prf);
        // Each layout is read into a new store, so no value of the layout before can stand in for
        // a missing one. The small sizes make the arrays grow during the read.
        cp::deallocate_arrays();
        store(15, 200, 10);
        Read r;
        EXPECT_EQ(read((run / "pbso4n.prf").string(), 101), 1) << prf << last_box();
        const int n = cp::nombre_de_points(1), t = cp::nombre_de_points(4);
        // A column is as long as the store and may go on past the data, so n values are copied and
        // not the whole column.
        r.x.assign(cp::X.column(1).begin(), cp::X.column(1).begin() + n);
        r.yo.assign(cp::Y.column(1).begin(), cp::Y.column(1).begin() + n);
        r.yc.assign(cp::Y.column(2).begin(), cp::Y.column(2).begin() + n);
        r.ticks.assign(cp::X.column(4).begin(), cp::X.column(4).begin() + t);
        r.zero = cp::Zero;
        return r;
    };
    // The two are read in this order, so the globals checked next are those of the IGOR file. The
    // tabbed file has to wait until after those checks.
    const Read fixed = take(1), igor = take(2);
    EXPECT_EQ(cp::nb_phases, 1);
    // The tick blocks of an IGOR file give positions without indices, so the label shows question
    // marks.
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(  ?  ?  ?)");
    EXPECT_EQ(cp::nb_excluded_regions, 1);
    const Read tabbed = take(3);
    EXPECT_EQ(cp::prf_layout, 3);
    // Fatal checks: the loop below uses one index for all three reads and would run past a shorter
    // one.
    ASSERT_EQ(igor.x.size(), fixed.x.size());
    ASSERT_EQ(tabbed.x.size(), fixed.x.size());
    EXPECT_EQ(igor.ticks.size(), fixed.ticks.size());
    EXPECT_EQ(tabbed.ticks.size(), fixed.ticks.size());
    for (std::size_t i = 0; i < fixed.x.size(); ++i) {
        // The IGOR abscissae still contain the zero, so it is taken off here with the value from
        // the fixed-layout read. The tabbed ones have lost it already.
        ASSERT_NEAR(igor.x[i] - fixed.zero, fixed.x[i], 2e-3) << i;
        ASSERT_NEAR(tabbed.x[i], fixed.x[i], 2e-3) << i;
        ASSERT_FLOAT_EQ(igor.yo[i], fixed.yo[i]) << i;
        ASSERT_FLOAT_EQ(tabbed.yo[i], fixed.yo[i]) << i;
        ASSERT_NEAR(igor.yc[i], fixed.yc[i], 1e-2) << i;
        ASSERT_NEAR(tabbed.yc[i], fixed.yc[i], 1e-2) << i;
    }
}

TEST_F(Profile_Files, IgorBlocks) {
    // Two phases of two and three ticks, then an excluded region with its bounds in falling order,
    // and a third phase whose header has four blanks after WAVES instead of five.
    const std::string text = "IGOR\n"
                             "WAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n"
                             " 10.0 100 90 10\n 10.1 110 95 15\n 10.2 120 125 -5\nEND\n"
                             "WAVES     Phase1, tik1\nBEGIN\n 10.05 -8\n 10.15 -8\nEND\n"
                             "WAVES     Phase2, tik2\nBEGIN\n 10.06 -9\n 10.07 -9\n 10.19 -9\nEND\n"
                             "WAVES Excrg1, excl1\nBEGIN\n 10.18 -8\n 10.12 -8\nEND\n"
                             "WAVES    Phase3, tik3\nBEGIN\n 10.11 -8\nEND\n"
                             "X Silent 1\n";
    ASSERT_EQ(read(file("a.prf", text), 101), 1) << last_box();
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    ASSERT_EQ(cp::nombre_de_points(4), 5);
    // Two ticks of the first block and three of the second: the one tick of the third block is not
    // counted.
    const int rows[5] = {1, 1, 2, 2, 2};
    for (int t = 1; t <= 5; ++t) {
        EXPECT_EQ(cp::H_ref(t).tick_row, rows[t - 1]);
        EXPECT_EQ(cp::H_ref(t).hkl_label, "(  ?  ?  ?)");
    }
    // The header with a blank fewer is no phase block.
    EXPECT_EQ(cp::nb_phases, 2);
    // The file gives 10.18 before 10.12, and the bounds come back in rising order.
    EXPECT_FLOAT_EQ(cp::ALOW(1), 10.12f);
    EXPECT_FLOAT_EQ(cp::AHIGH(1), 10.18f);
    EXPECT_FLOAT_EQ(cp::X(3, 1), 10.2f);
    EXPECT_TRUE(cp::data_2theta);
    // No heights in the file: the rows are placed below the profiles of the window's inner
    // point (95 to 110), a twentieth of the range a row.
    EXPECT_FLOAT_EQ(cp::Y(1, 4), 95.0f - 15.0f / 20.0f);
    EXPECT_FLOAT_EQ(cp::Y(3, 4), 95.0f - 2.0f * 15.0f / 20.0f);

    // A calculated profile alone; a file that ends inside a block is refused.
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(
        read(file("b.prf", "IGOR\nWAVES     TwoTheta,       Icalc\nBEGIN\n 1 5\n 2 6\nEND\n"), 101),
        1)
        << last_box();
    // The single profile fills both curves, so the observed and the calculated one are equal and
    // code that expects the pair finds both.
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 6.0f);
    EXPECT_FLOAT_EQ(cp::Y(2, 2), 6.0f);
    cp::NPAT = cp::nb_data_files = 0;
    // The same text without its END. Both points are complete, yet the open block refuses the
    // whole file and no curve is counted.
    EXPECT_EQ(
        read(file("c.prf", "IGOR\nWAVES     TwoTheta,       Icalc\nBEGIN\n 1 5\n 2 6\n"), 101), 0);
    EXPECT_EQ(cp::NPAT, 0);
}

} // namespace
