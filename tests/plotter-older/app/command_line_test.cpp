// The start-up arguments, one table of argument lists against what the readers read from
// small files, the pattern selected and the message shown; the window closed by the test.
#include "plotter-older/app/command_line.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

// A pattern read: the file and format it came from, and its first point.
struct Read {
    std::string file;
    int format;
    float x1, y1;
};

class Command_Line : public lkrn_test_support::Kit_Test {
protected:
    fs::path root, here;

    void SetUp() override {
        Kit_Test::SetUp();
        root = fs::path(scratch("cmdline"));
        fs::remove_all(root);
        fs::create_directories(root / "plotter");
        here = fs::current_path();
        fs::current_path(root);
        // Free-format patterns of one point (10, 1); steps.dat is a start-step-end line and
        // its counts; the plot file holds one pattern of two points.
        for (const char *f : {"data.dat", "run.cmd", "scan.xy", "archive.tar.gz", "noext",
                              "LIST.BUF", "a.xy", "b.xy", "PbSO4_XRA_b.xy"})
            std::ofstream(root / f) << "10 1\n";
        std::ofstream(root / "steps.dat") << "10 1 12\n5 6 7\n";
        std::ofstream(root / "list.buf") << "a.xy\nb.xy\nscan.xy\n";
        std::ofstream(root / "plotter/last.cgf")
            << "# .CGF (Curvista Graphics file) created by Curvista:\n#\n"
               "# NUMBER OF PATTERNS:            1\n# >>>>>>>> PATTERN #:      1\n"
               "#  NUMBER OF POINTS :          2\n#   DATA: X Y \n40 4\n50 5\n# END OF FILE\n";
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        // The sigma columns the settings reader makes at start-up.
        cp::sigma_arrays = false; // one column, whatever an earlier read left
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::curvista_directory = (root / "plotter").string();
        app::install_kit_seam();
    }
    void TearDown() override {
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        curvista_defaults::init_param();
        cp::command_line_mode = cp::command_file_mode = cp::buffer_file_mode = false;
        cp::cmdline_format_dat = 1;
        cp::deallocate_arrays();
        fs::current_path(here);
        fs::remove_all(root);
        Kit_Test::TearDown();
    }
    std::vector<std::string> boxes(std::size_t from) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < asked().size(); ++i)
            out.push_back(asked()[i].text);
        return out;
    }
    // The patterns held match these reads, one a pattern in turn.
    static void expect_patterns(const std::vector<Read> &reads) {
        ASSERT_EQ(cp::NPAT, static_cast<int>(reads.size()));
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            SCOPED_TRACE(reads[i].file);
            if (reads[i].format >= 0) {
                EXPECT_EQ(cp::data_file(k).full_name, reads[i].file);
                EXPECT_EQ(cp::data_file(k).format_number, reads[i].format);
            }
            EXPECT_FLOAT_EQ(cp::X(1, k), reads[i].x1);
            EXPECT_FLOAT_EQ(cp::Y(1, k), reads[i].y1);
        }
    }
};

struct Case {
    std::vector<std::string> words;
    std::vector<Read> reads; // file relative to the test folder; format -1 the plot file
    int selected;            // 0: not looked at
    std::string message;     // "" when none
};

TEST_F(Command_Line, ArgumentListsAgainstWhatIsRead) {
    const std::string last = (root / "plotter").string() + "/last.cgf";
    const std::string unknown = "! Erroneous (or unknown) format in command line !";
    const Case cases[] = {
        {{}, {}, 0, ""},
        {{"  "}, {}, 0, ""},
        {{"LAST"}, {{last, -1, 40, 4}}, 0, ""},
        {{"Last"}, {{last, -1, 40, 4}}, 0, ""},
        {{"lastrun.dat"}, {{last, -1, 40, 4}}, 0, ""},
        {{"last", "x"}, {}, 0, "! Problem in reading second command line argument !"},
        {{"run.cmd", "1"}, {{"run.cmd", 1, 10, 1}}, 0, ""},
        {{"data.dat"}, {{"data.dat", 1, 10, 1}}, 0, ""},
        {{"Data.DAT"}, {{"data.dat", 1, 10, 1}}, 0, ""},
        {{"PbSO4_XRA_b.xy"}, {{"PbSO4_XRA_b.xy", 1, 10, 1}}, 0, ""},
        {{"PBSO4_Missing.xy"},
         {},
         0,
         " ==> PBSO4_Missing.xy does not exist in the current directory"},
        {{"data.dat", "16"}, {{"data.dat", 16, 10, 1}}, 0, ""},
        {{"steps.dat", "INSTRM=0"}, {{"steps.dat", 2, 10, 5}}, 0, ""},
        {{"steps.dat", "INSTR=0"}, {{"steps.dat", 2, 10, 5}}, 0, ""},
        {{"data.dat", "INSTRM=2"}, {}, 0, "! Erroneous Curvista format number !"},
        {{"data.dat", "INSTRM=-1"}, {}, 0, "! Erroneous Curvista format number !"},
        {{"data.dat", "1", "x"}, {}, 0, "! Problem in reading third command line argument !"},
        // The reader selects the one pattern of its file, whatever the third word said.
        {{"scan.xy", "1", "3"}, {{"scan.xy", 1, 10, 1}}, 1, ""},
        {{"archive.tar.gz"}, {}, 0, unknown},
        {{"noext"}, {}, 0, "! No extension in the data file name !"},
        {{"missing.dat"}, {}, 0, " ==> missing.dat does not exist in the current directory"},
        {{"list.buf"}, {}, 0, unknown},
        {{"list.buf", "1"}, {{"a.xy", 1, 10, 1}, {"b.xy", 1, 10, 1}, {"scan.xy", 1, 10, 1}}, 0, ""},
        {{"LIST.BUF", "1"}, {{"LIST.BUF", 1, 10, 1}}, 0, ""},
    };
    for (const Case &c : cases) {
        std::string shown;
        for (const auto &w : c.words)
            shown += "[" + w + "]";
        SCOPED_TRACE(shown);
        curvista_defaults::init_param();
        cp::curvista_directory = (root / "plotter").string();
        cp::cmdline_format_dat = 1; // the settings' default
        cp::command_line_mode = cp::command_file_mode = cp::buffer_file_mode = false;
        cp::selected_pattern = 0;
        const std::size_t from = asked().size();
        if (!c.message.empty())
            answer(1);
        if (!c.reads.empty())
            later([] {
                if (rw::window_exists(app::main_window))
                    rw::destroy_window(app::main_window);
            });
        app::ligne_commande(c.words);
        expect_patterns(c.reads);
        if (!c.reads.empty() && c.reads[0].format < 0) {
            EXPECT_EQ(cp::cgf_file_name, last);
            EXPECT_FLOAT_EQ(cp::X(2, 1), 50.0f);
        }
        if (c.selected) {
            EXPECT_EQ(cp::selected_pattern, c.selected);
        }
        const auto b = boxes(from);
        if (c.message.empty()) {
            EXPECT_TRUE(b.empty()) << b.front();
        } else {
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(b[0], c.message);
            EXPECT_FALSE(cp::command_line_mode);
        }
        // Normal start after a blank line or a refusal; the window was shown otherwise.
        EXPECT_EQ(cp::command_line_mode, !c.reads.empty());
        EXPECT_FALSE(rw::window_exists(app::main_window));
    }
}

TEST_F(Command_Line, CommandFilesAndTheSettingsDefaultFormat) {
    // Looked up in lower case; its one line names no keyword.
    app::ligne_commande({"RUN.CMD"});
    EXPECT_TRUE(cp::command_file_mode);
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_TRUE(asked().empty());

    cp::command_line_mode = cp::command_file_mode = false;
    cp::cmdline_format_dat = 16;
    later([] { rw::destroy_window(app::main_window); });
    app::ligne_commande({"data.dat"});
    expect_patterns({{"data.dat", 16, 10, 1}});

    // A format that names no reader opens no window on what an earlier read left.
    curvista_defaults::init_param();
    cp::command_line_mode = false;
    cp::success_flag = true;
    cp::cmdline_format_dat = 0;
    answer(1);
    app::ligne_commande({"data.dat"});
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(asked().back().text, "!! Undetermined format !! (complete the line [MY COMMAND "
                                   "LINE DEFAULT FORMATS] in curvista.set)");
    EXPECT_FALSE(cp::command_line_mode);
    EXPECT_FALSE(rw::window_exists(app::main_window));
    cp::cmdline_format_dat = 1;

    // A list with a file that does not read leaves no pattern, after the reader's message.
    std::ofstream(root / "b.xy") << "ten one\n";
    cp::command_line_mode = cp::buffer_file_mode = false;
    const std::size_t from = asked().size();
    answer(1);
    app::ligne_commande({"list.buf", "1"});
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_FALSE(cp::command_line_mode);
    const auto b = boxes(from);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "Error reading X and Y data");
}

// gemmi's reading of a powder CIF (scripts/fixtures/powder_cif_lists.py): the kind of x, the
// points and reflections, the first and last of each.
struct Cif_Lists {
    double wavelength = 0;
    std::string kind;
    int points = 0, reflections = 0;
    std::vector<std::vector<double>> point;           // x d obs calc
    std::vector<std::vector<std::string>> reflection; // h k l d
};

Cif_Lists gemmi_lists(const fs::path &file) {
    const auto r =
        lkrn_test::run_fixture_script("powder_cif_lists.py", {file.string()}, file.parent_path());
    EXPECT_EQ(r.status, 0) << r.out;
    Cif_Lists c;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string k;
        w >> k;
        if (k == "wavelength")
            w >> c.wavelength;
        else if (k == "kind")
            w >> c.kind;
        else if (k == "points")
            w >> c.points;
        else if (k == "reflections")
            w >> c.reflections;
        else if (k == "point")
            c.point.emplace_back(std::istream_iterator<double>(w), std::istream_iterator<double>());
        else if (k == "reflection")
            c.reflection.emplace_back(std::istream_iterator<std::string>(w),
                                      std::istream_iterator<std::string>());
    }
    return c;
}

std::string i4(const std::string &index) {
    return std::string(index.size() < 4 ? 4 - index.size() : 0, ' ') + index;
}

// Powder CIFs of the refinement and in the layouts of other writers, opened from the command
// line with format 105, against gemmi's reading of each: every point at its x (the refinement's
// time-of-flight file, whose only x column is d, stood at x = 0), the kind of x of the loop's x
// column (a d column after 2theta made a constant-wavelength pattern time of flight and hid its
// ticks), every column after a data name of another dictionary (read as zero), a comment or a
// blank line, a reflection loop right after the profile rows (read as points) and one without
// indices (dropped without a word), each reflection a tick at its d.
TEST_F(Command_Line, PowderCifsOfSeveralWritersAsGemmiReadsThem) {
    if (!lkrn_test::references_installed("gemmi", root))
        GTEST_SKIP() << "python3-gemmi is not installed";
    // The refinement's own, constant wavelength and time of flight (Rpa -1).
    for (const char *example : {"pbso4n", "lab6tof"}) {
        const fs::path run = root / example;
        fs::create_directories(run);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / example))
            fs::copy_file(e.path(), run / e.path().filename());
        const fs::path pcr = run / (std::string(example) + ".pcr");
        std::ifstream in(pcr);
        std::string text, line;
        bool next = false;
        while (std::getline(in, line)) {
            text += (next ? std::string("   0   1   0  -1   0   0") : line) + "\n";
            next = line.rfind("!Mat Pcr NLI Rpa", 0) == 0;
        }
        in.close();
        std::ofstream(pcr) << text;
        const auto k = lkrn_test::run_process(KSTR_PATH, {example}, run);
        ASSERT_EQ(k.status, 0) << k.out;
    }
    const std::string head = "data_X\n_pd_block_id  X\n_diffrn_radiation_wavelength  1.5406\n";
    std::ofstream(root / "foreign.cif")
        << head
        << "loop_\n_pd_proc_2theta_corrected\n_local_point_flag\n# the net counts\n"
           "_pd_proc_intensity_total\n_pd_calc_intensity_total\n20.00 1 1500(40) 1490.5\n"
           "# a comment among the rows\n20.02 0 1620(41) 1633.0\n"
           "20.04 1 1580(40) 1571.25\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
           "_refln_d_spacing\n1 1 1 4.4000\n2 0 0 4.3950\n";
    std::ofstream(root / "with_d.cif")
        << head
        << "loop_\n_pd_proc_2theta_corrected\n_pd_proc_d_spacing\n_pd_proc_intensity_total\n"
           "_pd_calc_intensity_total\n30.00 2.97636 100 101.5\n30.05 2.97148 98 99.0\n"
           "30.10 2.96662 97 97.25\n\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
           "_refln_d_spacing\n2 1 0 2.97148\n";
    std::ofstream(root / "calc_first.cif")
        << "data_T\n_pd_block_id  T\nloop_\n_pd_calc_intensity_total\n_pd_meas_intensity_total\n"
           "_pd_meas_time_of_flight\n_pd_proc_d_spacing\n51.5 50 10000.0 2.0010\n"
           "60.0 61 10004.0 2.0018\n58.25 58 10008.0 2.0026\n\nloop_\n_refln_index_h\n"
           "_refln_index_k\n_refln_index_l\n_refln_d_spacing\n-1 1 3 2.0018\n";
    std::ofstream(root / "spaced.cif")
        << head
        << "loop_\n_pd_proc_2theta_corrected\n\n_pd_proc_intensity_total\n"
           "_pd_calc_intensity_total\n\n5.00 7 6.5\n5.01 9 8.75\n5.02 8 8.0\n";
    std::ofstream(root / "unindexed.cif")
        << head
        << "loop_\n_pd_proc_2theta_corrected\n_pd_proc_intensity_total\n"
           "_pd_calc_intensity_total\n40.0 10 11\n40.1 12 12\n\nloop_\n_refln_d_spacing\n"
           "_refln_F_squared_calc\n2.2500 310.5\n2.2480 12.0\n2.2460 77.0\n";
    const fs::path files[] = {root / "pbso4n" / "PBSO4_prof.cif",
                              root / "lab6tof" / "PG3_17541_prof.cif",
                              root / "foreign.cif",
                              root / "with_d.cif",
                              root / "calc_first.cif",
                              root / "spaced.cif",
                              root / "unindexed.cif"};
    // One file's checks; an ASSERT ends its own only.
    const auto check = [&](const fs::path &file) {
        const Cif_Lists ref = gemmi_lists(file);
        ASSERT_EQ(ref.point.size(), 2u);
        ASSERT_EQ(ref.reflection.size(), ref.reflections > 0 ? 2u : 0u);
        curvista_defaults::init_param();
        cp::command_line_mode = cp::command_file_mode = cp::buffer_file_mode = false;
        cp::NPAT = cp::nb_data_files = 0;
        const std::size_t from = asked().size();
        later([] {
            if (rw::window_exists(app::main_window))
                rw::destroy_window(app::main_window);
        });
        app::ligne_commande({file.string(), "105"});
        EXPECT_TRUE(boxes(from).empty()) << boxes(from).front();
        const bool tof = ref.kind != "2theta";
        EXPECT_EQ(cp::data_tof, tof);
        EXPECT_EQ(cp::data_2theta, !tof);
        ASSERT_EQ(cp::nombre_de_points(1), ref.points);
        for (int e : {0, 1}) {
            const int i = e == 0 ? 1 : ref.points;
            const auto &p = ref.point[static_cast<std::size_t>(e)];
            EXPECT_FLOAT_EQ(cp::X(i, 1), static_cast<float>(p[0])) << i;
            EXPECT_FLOAT_EQ(cp::Y(i, 1), static_cast<float>(p[2])) << i;
            EXPECT_FLOAT_EQ(cp::Y(i, 2), static_cast<float>(p[3])) << i;
        }
        // Time of flight: the reflections wait for the x axis in d.
        EXPECT_EQ(tof ? curvista_result_files::cif_hidden_reflections : cp::nombre_de_points(4),
                  ref.reflections);
        EXPECT_EQ(cp::NPAT, !tof && ref.reflections > 0 ? 4 : 3);
        for (int e = 0; e < (ref.reflections > 0 ? 2 : 0); ++e) {
            const int k = e == 0 ? 1 : ref.reflections;
            const auto &r = ref.reflection[static_cast<std::size_t>(e)];
            EXPECT_EQ(cp::H_ref(k).hkl_label,
                      r[0] == "-" ? "" : "(" + i4(r[0]) + i4(r[1]) + i4(r[2]) + ")");
            const double d = std::stod(r[3]);
            if (tof)
                EXPECT_FLOAT_EQ(cp::X(k, 4), static_cast<float>(d)) << k;
            else
                EXPECT_NEAR(cp::X(k, 4),
                            2.0 * std::asin(ref.wavelength / (2.0 * d)) * 57.29577951308232, 2e-4)
                    << k;
        }
    };
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.filename().string());
        check(file);
    }
}

} // namespace
