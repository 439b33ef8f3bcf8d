// Single-crystal and G(r) profile files through the result-file entry, on files written in
// their layouts: the plot types, labels, sorting, the ×1000 of G(r) and the distance ticks.
#include <string>

#include "library/runtime/format.h"
#include "tests/plotter-older/result-files/result_files_test.h"

namespace {

namespace cp = curvista_params;
namespace rfiles = curvista_result_files;
namespace rt = lkrn_runtime;

// Runs one reflection list through the plot types offered by a dialog. The dialog is answered in
// advance through the stub, so each read needs its answer queued before it starts.
class Single_Crystal : public lkrn_test_support::Result_Files {
protected:
    void SetUp() override {
        Result_Files::SetUp();
        rfiles::sx_f2calc_vs_f2obs = rfiles::sx_flipping_ratio = rfiles::sx_sort_by_x = false;
        cp::command_line_mode = false;
        cp::multi_pattern_profile = true; // no browsing list
    }
    // The sorting test leaves sx_sort_by_x on. It is cleared here too, so that later tests of
    // other fixtures in the same process do not get sorted reflections.
    void TearDown() override {
        rfiles::sx_f2calc_vs_f2obs = rfiles::sx_flipping_ratio = rfiles::sx_sort_by_x = false;
        Result_Files::TearDown();
    }
    // Reflections (stl, F²obs, F²calc, h, k, l, comment) in the program's columns.
    struct Refl {
        float stl, obs, calc;
        int h, k, l;
        const char *comment;
    };
    // Writes a title, the column heading and one fixed-width row per reflection: five reals of 12
    // columns, three indices of 4, then the comment from column 73. The fixed 1.0 and 2.0 fill the
    // two real columns that these tests do not check.
    std::string list(std::initializer_list<Refl> rows) const {
        std::string t = "Ho2Ti2O7 single crystal\n Sinthet/lamb    F2obs     F2calc\n";
        for (const Refl &r : rows)
            t += rt::write_fmt("(f12.5,4f12.2,3i4,a)",
                               {r.stl, r.obs, r.calc, 1.0f, 2.0f, r.h, r.k, r.l, r.comment}) +
                 "\n";
        return t;
    }
    // Queues an accepted dialog with the given radio button and sets the counts to zero, so the
    // file is loaded as the first one and curve numbers start again at 1. Radio 1 gives calculated
    // against observed, 2 intensity, 3 flipping ratio.
    int read_as(int radio, const std::string &path) {
        stub.dialog_answers.push_back({true, {}, radio});
        cp::NPAT = cp::nb_data_files = 0;
        return read(path, 101);
    }
};

TEST_F(Single_Crystal, PlotTypesLabelsAndSorting) {
    // The rows are out of order in x (0.30, 0.10, 0.20) on purpose, so that file order and sorted
    // order can be told apart.
    const std::string path = file("sx.prf", list({{0.30f, 120.5f, 118.0f, 1, 0, -2, "c  "},
                                                  {0.10f, 40.0f, 41.0f, 0, 0, 2, ""},
                                                  {0.20f, 80.0f, 79.0f, 1, 1, 1, "x"}}));
    // Intensity against sinθ/λ: three curves named for F².
    ASSERT_EQ(read_as(2, path), 1) << last_box();
    EXPECT_EQ(stub.dialogs.back().texts[1], "F2calc = F2obs plot");
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::x_space, 4);
    // NPAT is 3, yet a fourth curve is filled as well: it carries the reflection positions, one
    // for each of the three rows.
    EXPECT_EQ(cp::nombre_de_points(4), 3);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 0.30f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 118.0f);
    // Each index takes three places in the label, and the trailing blanks of the comment "c  " are
    // dropped.
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(  1  0 -2)c");
    EXPECT_EQ(cp::H_ref(1).tick_row, 1);
    EXPECT_EQ(cp::data_file(1).legend, "F2obs");
    EXPECT_EQ(cp::data_file(3).legend, "F2obs-F2calc");
    EXPECT_EQ(cp::nb_phases, 1);
    EXPECT_EQ(cp::x_legend_text, cp::legend_stl);

    // Flipping ratio: x is the reflection number.
    ASSERT_EQ(read_as(3, path), 1) << last_box();
    EXPECT_EQ(cp::x_space, -2);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FLOAT_EQ(cp::X(i, 1), static_cast<float>(i));
    EXPECT_EQ(cp::data_file(1).legend, "R+/-_obs");

    // F²calc against F²obs: one curve.
    ASSERT_EQ(read_as(1, path), 1) << last_box();
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::x_space, -1);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 120.5f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 118.0f);
    EXPECT_EQ(cp::data_file(1).legend, "F2calc");

    // Sorted by x: points, labels and curve 4 stay together.
    rfiles::sx_sort_by_x = true;
    ASSERT_EQ(read_as(2, path), 1) << last_box();
    // Sorting takes the file rows in the order 2, 3, 1. The observed values and labels are listed
    // in that same order, so a label left behind at its old place fails.
    const float xs[3] = {0.10f, 0.20f, 0.30f}, obs[3] = {40.0f, 80.0f, 120.5f};
    const char *labels[3] = {"(  0  0  2)", "(  1  1  1)x", "(  1  0 -2)c"};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(cp::X(i, 1), xs[i - 1]);
        EXPECT_FLOAT_EQ(cp::X(i, 4), xs[i - 1]);
        EXPECT_FLOAT_EQ(cp::Y(i, 1), obs[i - 1]);
        EXPECT_EQ(cp::H_ref(i).hkl_label, labels[i - 1]);
    }
}

TEST_F(Single_Crystal, CancelledDialogAndBadLines) {
    const std::string path = file("sx.prf", list({{0.3f, 1, 1, 1, 0, 0, ""}}));
    stub.dialog_answers.push_back({false, {}, 0});
    EXPECT_EQ(read(path, 101), 0);
    // A cancelled dialog is no error: the read returns 0 without showing a box and leaves no curve
    // behind.
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_FALSE(cp::prf_on_screen);

    // A blank line before the end stops the read.
    const std::string bad = file(
        "bad.prf",
        list({{0.3f, 1, 1, 1, 0, 0, ""}}) + "\n" +
            rt::write_fmt("(f12.5,4f12.2,3i4)", {0.4f, 1.0f, 1.0f, 0.0f, 0.0f, 2, 0, 0}) + "\n");
    EXPECT_EQ(read_as(2, bad), 0);
    ASSERT_GE(stub.boxes.size(), 2u);
    EXPECT_EQ(stub.boxes[0].text, "! Problem !");
    EXPECT_EQ(stub.boxes[1].text, "Error reading the " + bad + "      file (crystal DATA)");
    // The row before the blank line was valid, but a failed read must not leave it behind as a
    // partly loaded curve.
    EXPECT_EQ(cp::NPAT, 0);

    // More reflections than H_ref and X hold: both grow first.
    cp::deallocate_arrays();
    // The new store has 3 and 2 places where the file below brings 8 reflections, so neither limit
    // is enough.
    store(15, 3, 2);
    std::string many = "t\n Sinthet/lamb\n";
    for (int i = 1; i <= 8; ++i)
        many += rt::write_fmt("(f12.5,4f12.2,3i4)", {0.01f * i, 1.0f, 1.0f, 0.0f, 0.0f, i, 0, 0}) +
                "\n";
    cp::command_line_mode = false;
    ASSERT_EQ(read_as(2, file("many.prf", many)), 1) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 8);
    EXPECT_EQ(cp::Max_Refl, 8);
    EXPECT_EQ(cp::H_ref(8).hkl_label, "(  8  0  0)");
}

class Pair_Distribution : public lkrn_test_support::Result_Files {
protected:
    // Three points with four columns, where the pairs file is named in the heading. The second
    // column goes to curve 2 and the fourth to curve 1; the 9.9 in the third would stand out if it
    // were taken for either.
    std::string profile(const std::string &pairs) const {
        return "SiO2 G(r)\n# R   G(r)\n# Pairs file: " + pairs +
               "\n# NPOINTS: 3\n# Legend_X\n# Legend_Y\n"
               "1.0 0.0125 9.9 0.0100\n1.5 0.2 9.9 0.25\n2.0 -0.1 9.9 -0.05\n";
    }
    // With 0 types the text ends after the heading. Otherwise the body holds two tables, with 3
    // and 2 distances, whatever the number passed, so 2 is the value that agrees with it.
    static std::string pairs(int types) {
        std::string t =
            "pairs of SiO2\nNumber of pair types: " + std::to_string(types) + "\n counts\n";
        if (types == 0)
            return t;
        t += "       3\n       2\n";
        t += "Label    bi\n  O-Si  Si-O pairs\nNum   Rij\n";
        t += "1 1.6 0.1 4\n2 1.62 0.1 2\n3 2.1 0.1 1\n";
        // A label too long for the tick text, to show that it is cut there while the multiplicity
        // still follows in its place.
        t += "Label    bi\n  O-OOOOOOOOOOOOOOOO  x\nNum   Rij\n";
        t += "1 2.6 0.1 6\n2 2.7 0.1 3\n";
        return t;
    }
};

TEST_F(Pair_Distribution, ProfileAndDistances) {
    // The profile gives the bare name of the pairs file, which is looked up in this directory. The
    // closing slash is needed because the name is joined straight on to it.
    cp::working_directory = root.string() + "/";
    file("sio2.pairs", pairs(2));
    ASSERT_EQ(read(file("sio2.prf", profile("sio2.pairs")), 101), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_TRUE(cp::pdf_plot);
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    // Both values show the factor of 1000: 0.0125 in the second column becomes 12.5 on curve 2,
    // and 0.25 in the fourth becomes 250 on curve 1.
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 12.5f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 250.0f);
    EXPECT_FLOAT_EQ(cp::X(3, 3), 2.0f);
    // The ticks of the two pair types share curve 4, 3 + 2 = 5 in all, and the tick row tells the
    // types apart. Tick 4 is thus the first distance of the second type, 2.6.
    ASSERT_EQ(cp::nombre_de_points(4), 5);
    const int rows[5] = {1, 1, 1, 2, 2};
    for (int m = 1; m <= 5; ++m)
        EXPECT_EQ(cp::H_ref(m).tick_row, rows[m - 1]);
    EXPECT_FLOAT_EQ(cp::X(4, 4), 2.6f);
    EXPECT_EQ(cp::H_ref(1).hkl_label, " d=  1.6000 O-Si mult=   4");
    EXPECT_EQ(cp::H_ref(4).hkl_label, " d=  2.6000 O-OOOOOOOOOO mult=   6");
    EXPECT_EQ(cp::data_file(4).legend, "Distance r (A)");
    EXPECT_EQ(cp::x_space, -10);
    EXPECT_EQ(cp::x_legend_text, cp::legend_pdf_distance);
    EXPECT_EQ(cp::nb_phases, 1);
}

TEST_F(Pair_Distribution, MissingOrEmptyPairsFileAndBadCounts) {
    cp::working_directory = root.string() + "/";
    // A missing pairs file costs the ticks and not the profile: the read still succeeds with its
    // three points and shows a single warning.
    ASSERT_EQ(read(file("a.prf", profile("none.pairs")), 101), 1) << last_box();
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text,
              " ==> " + root.string() + "/none.pairs does not exist in the current directory !");
    EXPECT_EQ(stub.boxes[0].title, "Curvista WARNING:");
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_EQ(cp::nombre_de_points(4), 0);

    file("zero.pairs", pairs(0));
    cp::NPAT = cp::nb_data_files = 0;
    stub.boxes.clear();
    ASSERT_EQ(read(file("b.prf", profile("zero.pairs")), 101), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_EQ(cp::nombre_de_points(4), 0);
    EXPECT_EQ(cp::nb_phases, 1);

    std::string text = profile("zero.pairs");
    // The replacement has the same 10 characters in length, so the count is the one thing that
    // differs from the profile read just before.
    text.replace(text.find("NPOINTS: 3"), 10, "NPOINTS: x");
    cp::NPAT = cp::nb_data_files = 0;
    stub.boxes.clear();
    EXPECT_EQ(read(file("c.prf", text), 101), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes[0].text, "Error reading NPOINTS");
    EXPECT_EQ(cp::NPAT, 0);
}

// More distances than X and H_ref hold: both grow, the profile kept.
TEST_F(Pair_Distribution, DistancesGrowTheArrays) {
    cp::deallocate_arrays();
    store(15, 3, 2);
    cp::working_directory = root.string() + "/";
    file("sio2.pairs", pairs(2));
    ASSERT_EQ(read(file("sio2.prf", profile("sio2.pairs")), 101), 1) << last_box();
    // The three profile points fit the store of 3, but the five distances do not, so both limits
    // must end at 5. The value 12.5 was stored before the growth and has to be there after it.
    EXPECT_EQ(cp::Max_Points, 5);
    EXPECT_EQ(cp::Max_Refl, 5);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 12.5f);
    EXPECT_FLOAT_EQ(cp::X(5, 4), 2.7f);
}

} // namespace
