// The line-broadening plots: the refinement's .mic in its writer's layout, the saved WHP and
// ASS files written and read back, the intrinsic-profile file and the two transforms.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

// The two plot switches are globals that outlive a test, so they are cleared both before and after
// each one. The helpers build .mic text, and read_mic runs the reader on it.
class Microstructure : public lkrn_test_support::Data_Files {
protected:
    void SetUp() override {
        Data_Files::SetUp();
        cp::whp_plot = cp::ass_plot = false;
    }
    void TearDown() override {
        cp::whp_plot = cp::ass_plot = false;
        Data_Files::TearDown();
    }
    // One reflection line as the refinement writes it: s, the widths, beta (8th), size,
    // strain, h k l, 2θ, H, eta, Icalc, Iobs, beta_TCH.
    static std::string mic_line(float s, float beta, int h, int k, int l) {
        // The format gives nine fields of ten columns, one more real pair, three indices of six
        // columns and six closing values: 20 numbers in all. The breadth that gets plotted is the
        // eighth.
        return rt::write_fmt("(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)",
                             {s,     0.1f,  0.05f,  0.2f,    0.1f,   0.01f, 0.02f,
                              beta,  0.03f, 850.0f, 12.5f,   h,      k,     l,
                              28.4f, 0.12f, 0.5f,   1000.0f, 990.0f, 0.03f}) +
               "\n";
    }
    // The reflection lines sit between three heading lines marked with "!" and a closing part, a
    // blank line and the average size. None of these may turn into a point.
    static std::string mic(const std::string &lines) {
        return "!  MICRO-STRUCTURAL ANALYSIS FROM KESTRAND (still under development!)\n!  " +
               std::string(66, '=') + "\n!  Pattern No:  1 Phase No:   1\n" + lines +
               "\n  Average apparent size   and standard deviation (anisotropy):    850.00 (    "
               "0.00)\n";
    }
    // The reader takes no arguments: path and format go in through globals and the result comes
    // back in success_flag. Format 201 is used for a .mic, 202 for a WHP file and 204 for an IPC
    // file.
    int read_mic(const std::string &path, int format) {
        cp::data_file_name = path;
        cp::current_format = format;
        df::lecture_mic_file();
        return cp::success_flag;
    }
};

TEST_F(Microstructure, RefinementFileInBothPlots) {
    // A valid reflection follows the one with s = 0. Two points instead of three show that the
    // zero stops the reading and is not merely skipped.
    const std::string text =
        mic(mic_line(0.3158f, 0.0042f, 1, 1, 1) + mic_line(0.5157f, 0.0061f, 2, 2, 0) +
            mic_line(0.0f, 0.1f, 3, 1, 1) + mic_line(0.6047f, 0.0070f, 3, 1, 1));
    const std::string path = file("a.mic", text);
    ASSERT_EQ(read_mic(path, 201), 1) << last_box();
    EXPECT_EQ(cp::NPAT, 1);
    // s = 0 ends the list.
    ASSERT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 0.3158f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 0.0061f);
    // Whole indices are written in three columns each, which gives the double blanks of the label.
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(  1  1  1)");
    EXPECT_EQ(cp::H_ref(2).h, 2);
    EXPECT_EQ(cp::x_space, 0);
    EXPECT_EQ(cp::x_legend_text, cp::legend_d_star);
    EXPECT_EQ(cp::y_legend_text, cp::legend_beta_star);

    // The same file now fills two patterns, the second with the transformed values: x = beta / s^2
    // and y = (beta / s)^2. For s = 0.3158 and beta = 0.0042 that is about 0.0421 and 0.000177.
    cp::ass_plot = true;
    ASSERT_EQ(read_mic(path, 201), 1) << last_box();
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_FLOAT_EQ(cp::X(1, 2), 0.0042f / (0.3158f * 0.3158f));
    EXPECT_FLOAT_EQ(cp::Y(1, 2), (0.0042f / 0.3158f) * (0.0042f / 0.3158f));
    EXPECT_EQ(cp::x_legend_text, cp::legend_beta_over_d_star2);
}

// The refinement writes a satellite's h + k in 3f6.2, and a reflection with no sample
// broadening in a shorter line of its own, which has no breadth to plot.
TEST_F(Microstructure, SatellitesAndResolutionLimitedLines) {
    // Three f6.2 fields take the same 18 columns as three i6 fields, so the values behind the
    // indices do not move. Only the decimal points tell a satellite from a main reflection.
    const std::string sat =
        rt::write_fmt("(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)",
                      {0.3f,  0.1f, 0.05f, 0.2f, 0.1f,  0.01f, 0.02f, 0.004f,  0.03f,  850.0f,
                       12.5f, 0.5f, 0.0f,  0.5f, 28.4f, 0.12f, 0.5f,  1000.0f, 990.0f, 0.03f}) +
        "\n";
    // This line has seven narrower reals before the indices and ends in text. It stands first in
    // the file to show that it is passed over without ending the list: point 1 must be the
    // satellite at s = 0.3.
    const std::string limited =
        rt::write_fmt("(7f8.4,3i6,i6,a)", {0.25f, 0.1f, 0.12f, 0.0f, 0.0f, -0.004f, 0.0f, 1, 1, 0,
                                           0, " <- Resolution limited"}) +
        "\n";
    ASSERT_EQ(
        read_mic(file("s.mic", mic(limited + sat + mic_line(0.5157f, 0.0061f, 2, 2, 0))), 201), 1)
        << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 0.3f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 0.004f);
    // Fractional indices keep two decimals in six columns, while the whole ones of the next point
    // stay in three.
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(  0.50  0.00  0.50)");
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  2  2  0)");
}

// A .mic that kstr writes for MnO's magnetic satellites, k = (1/2 1/2 1/2), beside the
// nuclear reflections: every reflection line is a point, at its s and beta.
TEST_F(Microstructure, KstrFileOfAModulatedPhase) {
    const fs::path dir = root / "kstr";
    fs::create_directories(dir);
    for (const char *f : {"mno_mic.pcr", "mno_mic.irf"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "curvista" / f, dir / f);
    {
        // The inner block closes the data file before kstr starts, so everything is on disk by
        // then. Six text lines come first, then 2401 points from 10 to 10 + 2400 * 0.05 = 130
        // degrees with a constant count of 100.
        std::ofstream data(dir / "mno_mic.dat");
        for (int i = 0; i < 6; ++i)
            data << "! flat MnO test pattern\n";
        for (int i = 0; i <= 2400; ++i)
            data << 10.0 + 0.05 * i << " 100 10\n";
    }
    // The program runs inside dir, because it is given only the stem mno_mic and its result is
    // looked for there.
    const auto run = lkrn_test::run_process(KSTR_PATH, {"mno_mic"}, dir);
    ASSERT_EQ(run.status, 0) << run.out;
    const fs::path mic_file = dir / "mno_mic1.mic";
    ASSERT_TRUE(fs::exists(mic_file)) << run.out;

    // The reflection lines as text: s first, beta eighth, the indices the 12th to 14th words.
    struct Row {
        float s, beta;
        std::string h, k, l;
    };
    // The expected rows are gathered by splitting at blanks, apart from the reader under test, so
    // the two ways of reading check each other.
    std::vector<Row> rows;
    std::ifstream in(mic_file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::vector<std::string> words;
        for (std::string x; w >> x;)
            words.push_back(x);
        // A full reflection line has 20 words; a resolution-limited one has 14 and drops out here,
        // as it must in the reader. The count is tested first, so line[0] is not touched on an
        // empty line.
        if (words.size() != 20 || line[0] == '!')
            continue;
        rows.push_back({std::stof(words[0]), std::stof(words[7]), words[11], words[12], words[13]});
    }
    // Without these three checks the comparison below could pass on a file with few rows or with
    // just one kind of reflection.
    ASSERT_GT(rows.size(), 10u);
    const auto satellite = [](const Row &r) { return r.h.find('.') != std::string::npos; };
    ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), satellite));
    ASSERT_FALSE(std::all_of(rows.begin(), rows.end(), satellite));

    // The arrays are released before they are set up again, with room for 1000 points.
    cp::deallocate_arrays();
    store(15, 1000, false);
    ASSERT_EQ(read_mic(mic_file.string(), 201), 1) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        EXPECT_FLOAT_EQ(cp::X(n, 1), rows[i].s) << n;
        EXPECT_FLOAT_EQ(cp::Y(n, 1), rows[i].beta) << n;
        const std::string &label = cp::H_ref(n).hkl_label;
        // The indices are compared as text found within the label, which works for both "1" and
        // "0.50" whatever the padding.
        for (const std::string &index : {rows[i].h, rows[i].k, rows[i].l})
            EXPECT_NE(label.find(index), std::string::npos) << label << " " << index;
    }
}

TEST_F(Microstructure, WhpWrittenAndReadBackAndRefusedColumns) {
    // The index -1 checks that a sign survives both the writing and the reading back.
    ASSERT_EQ(read_mic(file("a.mic", mic(mic_line(0.3158f, 0.0042f, 1, 1, 1) +
                                         mic_line(0.5157f, 0.0061f, 2, 2, -1))),
                       201),
              1)
        << last_box();
    cp::whp_plot = true;
    cp::selected_pattern = 1;
    const std::string whp = (root / "a.WHP").string();
    // The answer must be waiting before the save is called, since the save asks for the file name
    // while it runs.
    stub.file_answers.push_back(whp);
    df::save_as_mic_file();
    ASSERT_EQ(stub.file_asks.size(), 1u);
    EXPECT_EQ(stub.file_asks[0].title, "Save data as a file for a Williamson Hall plot");
    // The lambda closes the file again before the reader opens it.
    const std::string written = [&] {
        std::ifstream in(whp);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    // The 19 characters are the whole first line with its newline; the data file appears by name,
    // without its directory.
    EXPECT_EQ(written.substr(0, 19), "! data file: a.mic\n");
    EXPECT_NE(written.find("! beta_star (A-1) = f[d_star(A-1)]\n"), std::string::npos);
    EXPECT_NE(written.find(rt::write_fmt("(2(2x,f12.5),5x,a)", {0.5157f, 0.0061f, "  2  2 -1"})),
              std::string::npos);

    // The file is read beside the .mic pattern still in the store, so its points land in pattern
    // 2.
    ASSERT_EQ(read_mic(whp, 202), 1) << last_box();
    ASSERT_EQ(cp::nombre_de_points(2), 2);
    // The points come back in reverse order: the reflection at 0.5157, last in the .mic, is now
    // first. Five decimals in the file set the tolerance.
    EXPECT_NEAR(cp::X(1, 2), 0.5157f, 1e-5);
    EXPECT_NEAR(cp::Y(2, 2), 0.0042f, 1e-5);
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(  2  2 -1)");
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  1  1  1)");

    // After s and beta a row needs three indices; one or two are refused, and the pattern count
    // must stay as it was.
    for (const char *rows : {"0.3 0.004 1\n", "0.3 0.004 1 1\n"}) {
        stub.boxes.clear();
        const int before = cp::NPAT;
        EXPECT_EQ(read_mic(file("bad.WHP", std::string("! x\n") + rows), 202), 0) << rows;
        ASSERT_FALSE(stub.boxes.empty());
        EXPECT_EQ(stub.boxes[0].text, "!! Erroneous format !!");
        EXPECT_EQ(cp::NPAT, before);
    }
}

TEST_F(Microstructure, TransformsRoundTripAndIpc) {
    const float xs[3] = {0.12f, 0.3158f, 0.93f}, ys[3] = {0.0021f, 0.0042f, 0.011f};
    cp::NPAT = 1;
    cp::nombre_de_points(1) = 3;
    for (int i = 1; i <= 3; ++i) {
        cp::X(i, 1) = xs[i - 1];
        cp::Y(i, 1) = ys[i - 1];
    }
    // The change is made in place. For x = 0.12 and y = 0.0021 it gives x' = y / x^2 = 0.1458 and
    // y' = (y / x)^2 = 0.000306. The way back takes the root of y', 0.0175, then x = 0.0175 /
    // 0.1458 = 0.12 and y = 0.0175 * 0.12 = 0.0021.
    df::change_from_whp_to_ass();
    EXPECT_EQ(cp::y_legend_text, cp::legend_beta_over_d_star_squared);
    df::change_from_ass_to_whp();
    EXPECT_EQ(cp::x_legend_text, cp::legend_d_star);
    for (int i = 1; i <= 3; ++i) {
        // The tolerance is relative, a little over three times the float epsilon, which leaves
        // room for the few roundings of both ways.
        EXPECT_NEAR(cp::X(i, 1), xs[i - 1], 4e-7f * xs[i - 1]);
        EXPECT_NEAR(cp::Y(i, 1), ys[i - 1], 4e-7f * ys[i - 1]);
    }

    // 19 values and the indices: x the first, y the fifteenth.
    std::string ipc = "! IPC\n";
    for (int r = 1; r <= 2; ++r) {
        // All other columns hold their own number, so a reader that took column 14 for y would
        // return 14 and not 0.001.
        for (int v = 1; v <= 19; ++v)
            ipc += " " + std::to_string(v == 1 ? 0.1 * r : v == 15 ? 0.001 * r : 1.0 * v);
        ipc += " 1 0 " + std::to_string(r) + "\n";
    }
    // With both counts back at zero the IPC file fills pattern 1.
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read_mic(file("a.IPC", ipc), 204), 1) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 0.2f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 0.002f);
    EXPECT_EQ(cp::H_ref(2).hkl_label, "(  1  0  2)");
}

} // namespace
