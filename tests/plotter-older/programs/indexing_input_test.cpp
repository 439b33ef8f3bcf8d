// The trinac06 input file from the menu: the dialog answered as a user would, the .qdx lines
// compared with what gfortran writes with the same edit descriptors, the three origins of the
// peak list, and the edit and run questions.
#include "plotter-older/programs/indexing_input.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/clock.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/searches.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/programs/dialog_filling.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
namespace rw = lkrn_realwin;
using Input_Lines = std::vector<std::string>;
using curvista_programs_test::Fill;

// Edit fields of the dialog, in order.
enum Field {
    Title,
    Lines_Used,
    Amax,
    Bmax,
    Cmax,
    Bemin,
    Bemax,
    Volmin,
    Volmax,
    Wave,
    Poimol,
    Dens,
    Delden,
    Eps,
    Fom,
    Nimp
};

class Indexing_Input : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    curvista_programs_test::Dialog_Filler filler;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        curvista_seam::seam().redraw = [] {};
        curvista_seam::seam().update_menus = [] {};
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        cp::working_directory = folder + "/";
        pr::trinac_parameters = {};
        pr::trinac_first_call = true;
        curvista_operations::peaks_search_mode = false;
        cp::searched_peak_kind = 1;
        pr::treor_choice = 0;
        cp::treor_program = "pelmar90";
        cp::version(cp::treor_entry) = "Windows version";
        rt::fix_date_and_time(rt::Date_Time{2026, 12, 29, 0, 13, 5, 9, 0});
        cp::trinac_program = "trinac06";
        cp::version(cp::trinac_entry) = "Windows version";
    }
    void TearDown() override {
        rt::fix_date_and_time(std::nullopt);
        for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic,
                        &cp::select_point_X, &cp::select_point_Y})
            a->free();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // n peaks of the automatic search in 2theta, the data file given; the search keeps them
    // as its arrays and as the last pattern.
    void peaks(int n, const std::string &data = "/data/sample.xy") {
        cp::NPAT = 1;
        cp::selected_pattern = 1;
        cp::nb_peaks = n;
        cp::nombre_de_points(1) = n;
        cp::peaks_present = true;
        curvista_operations::peaks_search_mode = true;
        cp::data_file(1).full_name = data;
        cp::KS_format(1) = 1;
        cp::x_space = 1;
        cp::data_2theta = true;
        for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic})
            a->allocate(n);
        for (int i = 1; i <= n; ++i) {
            cp::position_pic(i) = cp::X(i, 1) = 10.0f + static_cast<float>(i) * 0.5f;
            cp::intensite_pic(i) = 1000.0f;
            cp::background_pic(i) = 50.0f;
        }
    }
    void send(int id = 411) {
        int a = 0, b = 0, c = 0;
        EXPECT_EQ(app::rw_control(id, a, b, c), 1);
    }
    static Input_Lines lines(const std::string &path) {
        std::ifstream in(path);
        Input_Lines r;
        for (std::string l; std::getline(in, l);)
            r.push_back(l);
        return r;
    }
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : asked())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
};

TEST_F(Indexing_Input, ThirtyFivePeaksFromTheMenu) {
    peaks(35);
    cp::longueur_d_onde(1) = 1.5406f;
    filler.fill({{{{Title, "Run 7"}, {Lines_Used, "50"}}}});
    answer(1); // has been created
    answer(2); // edit: No
    answer(1); // run: Yes
    answers.push_back({});
    send();
    ASSERT_EQ(filler.shown_fields.size(), 1u);
    EXPECT_EQ(filler.shown_fields[0][Lines_Used], "20");
    const std::string qdx = folder + "/sample.qdx";
    EXPECT_EQ(pr::trinac_input_file, qdx);
    const Input_Lines l = lines(qdx);
    ASSERT_EQ(l.size(), 10u + 35u);
    // Lines 7-10 as gfortran writes them; their comments start in column 55.
    EXPECT_EQ(
        Input_Lines(l.begin(), l.begin() + 11),
        (Input_Lines{"# Input file for WTRINAC06 (created by Curvista)",
                     "# created by Curvista: 29-12-2026  at 13:05:09", "! DATA FILE: sample.xy",
                     "! INSTRM:  1", "! WAVE:   1.54060  1.54060  1.0", " Run 7",
                     "  35   2   1   0   0   0   0   0                      "
                     "! N,ITYPE,JC,JT,JH,JO,JM,JTR ",
                     "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0      "
                     "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX",
                     "  1.54060    0.000    0.000    0.000                  "
                     "! WAVE,POIMOL,DENS,DELDEN",
                     "    0.030   10.000   0   0   1   0   2                "
                     "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, TN06_option, ISUP",
                     "         10.50000       1000.00000         50.00000"}));
    EXPECT_EQ(l[44], "         27.50000       1000.00000         50.00000");
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, qdx + " file has been created");
    EXPECT_EQ(boxes[1].text, "Edit Trinac06 input file ?");
    EXPECT_EQ(boxes[2].text, "Run Trinac06 ?");
    const auto runs = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"trinac06", qdx}));
}

TEST_F(Indexing_Input, CasesOfTheDialogAndTheFile) {
    struct Case {
        const char *what;
        const char *data;
        Fill fill;
        int origin; // 2 search, 1 mouse, 0 added peaks
        int doublet;
        const char *file;
        std::vector<std::pair<int, std::string>> line; // expected (line number, start)
    };
    const Case cases[] = {
        {"molybdenum doublet, empty title, systems ticked",
         "/d/run.2.dat",
         {{{Title, ""}}, {"tetragonal", "triclinic", "3:  d-spacing in angstroms"}},
         2,
         3,
         "run.qdx",
         {{5, "! WAVE:   0.70926  0.71354   0.5"},
          {6, "  Trinac input parameters:"},
          {7, "   4   3   0   1   0   0   0   1"}}},
        {"mouse selection: two values a line",
         "/d/name",
         {{{Lines_Used, "3"}, {Nimp, "-2"}}},
         1,
         1,
         "name.qdx",
         {{10, "    0.030   10.000  -2   0   1   0   1"},
          {11, "         10.50000       1000.00000"}}},
        {"added peaks: the position only",
         "/d/a.b.c",
         {{{Lines_Used, "4"}, {Wave, "1.2"}}},
         0,
         1,
         "a.qdx",
         {{5, "! WAVE:   1.20000  1.20000  1.0"}, {11, "         10.50000"}}},
    };
    for (const Case &c : cases) {
        pr::trinac_first_call = true;
        peaks(4, c.data);
        cp::searched_peak_kind = c.doublet;
        curvista_operations::peaks_search_mode = c.origin == 2;
        cp::peaks_present = c.origin >= 1;
        cp::select_point_X.allocate(4, 10.5f);
        cp::select_point_Y.allocate(4, 1000.0f);
        cp::nombre_de_points(2) = 4;
        for (int i = 1; i <= 4; ++i)
            cp::X(i, 2) = 10.5f;
        filler = {};
        filler.fill({c.fill});
        answer(1);
        answer(2);
        answer(2);
        send();
        const Input_Lines l = lines(folder + "/" + c.file);
        ASSERT_EQ(l.size(), 14u) << c.what;
        for (const auto &[n, text] : c.line)
            EXPECT_EQ(l[static_cast<std::size_t>(n - 1)].substr(0, text.size()), text) << c.what;
    }
}

TEST_F(Indexing_Input, RefusalsWriteNothing) {
    // No peaks: refused before the dialog.
    answer(1);
    send();
    ASSERT_EQ(of_kind(kit::Ask_Kind::Message_Box).size(), 1u);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box)[0].text, "!No selected peaks !");

    // As many impurity lines as peaks; an unreadable FOM; a cancel: nothing is written. A
    // wavelength of 0 is shown, and kept, as copper K-alpha1.
    peaks(3);
    cp::longueur_d_onde(1) = 0.0f;
    filler.fill({{{{Nimp, "-3"}}}, {{{Fom, "abc"}, {Bemax, "130"}}}, {{}, {}, false}});
    answer(1);
    send();
    send();
    send();
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "! Number of impurity lines = Number of peaks !");
    EXPECT_EQ(boxes[1].title, "Curvista message: Trinac input file");
    EXPECT_EQ(filler.shown_fields[0][Wave], curvista_dialogs::detail::shown(1.540598f));
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.540598f);
    EXPECT_FLOAT_EQ(pr::trinac_parameters.BEMAX, 130.0f); // read before the bad field
    EXPECT_TRUE(fs::is_empty(folder));

    // N = 4 with N_IMP -3 is written.
    peaks(4);
    filler.fill({{{{Nimp, "-3"}}}});
    answer(1);
    answer(2);
    answer(2);
    send();
    EXPECT_TRUE(fs::exists(folder + "/sample.qdx"));
}

// Both exports start alike: refused only when neither peaks nor selected points are held; then
// the automatic search's background.xy (in the current folder) is copied beside the data file,
// unless the data file's own name has no ".".
TEST_F(Indexing_Input, ExportsNeedPeaksOrPointsAndKeepTheSearchBackground) {
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    std::ofstream("background.xy") << "10.0 5.0\n";
    fs::create_directories(folder + "/set.2");
    std::ofstream(folder + "/lab6_background.xy") << "an older one\n";
    struct Case {
        int id, peaks, selected;
        std::string data, copy; // copy: empty when none is made
    };
    const Case cases[] = {
        {411, 0, 0, folder + "/run.dat", ""},
        {411, 0, 2, folder + "/run.2.dat", folder + "/run.2_background.xy"},
        {412, 3, 0, folder + "/set.2/noext", ""},
        {412, 3, 0, folder + "/lab6.xy", folder + "/lab6_background.xy"},
    };
    for (const Case &c : cases) {
        peaks(c.peaks, c.data);
        cp::selected_points_count = c.selected;
        pr::background_copy_name.clear();
        const std::size_t dialogs = filler.shown_fields.size(), boxes = asked().size();
        const bool refused = c.peaks == 0 && c.selected == 0;
        if (refused) {
            answer(1);
        } else {
            Fill cancel;
            cancel.ok = false;
            filler.fill({cancel});
        }
        send(c.id);
        EXPECT_EQ(filler.shown_fields.size(), dialogs + (refused ? 0 : 1)) << c.data;
        if (refused) {
            ASSERT_EQ(asked().size(), boxes + 1);
            EXPECT_EQ(asked().back().text, "!No selected peaks !");
        }
        EXPECT_EQ(pr::background_copy_name, c.copy) << c.data;
        if (!c.copy.empty()) {
            EXPECT_EQ(lines(c.copy), Input_Lines{"10.0 5.0"}) << c.data;
            EXPECT_EQ(pr::copy_status, 0);
        }
    }
    EXPECT_FALSE(fs::exists(folder + "/run_background.xy"));
    EXPECT_FALSE(fs::exists(folder + "/set_background.xy"));
    cp::selected_points_count = 0;
    fs::current_path(here);
}

// TREOR's fields, in order.
enum Treor_Field { T_Title, T_Vol, T_Mono, T_Cem, T_Wave, T_Zero, T_Merit };

TEST_F(Indexing_Input, TreorFileFromTheMenu) {
    // Points picked with the mouse, a plot in d: the third radio is proposed.
    peaks(2, "/d/lab6.xy");
    curvista_operations::peaks_search_mode = false;
    cp::select_point_X.allocate(2, 21.5f);
    cp::select_point_Y.allocate(2, 400.0f);
    cp::x_space = 3;
    cp::longueur_d_onde(1) = 0.0f;
    filler.fill({{{{T_Vol, "123456"}, {T_Mono, "0"}, {T_Cem, "0"}, {T_Wave, "0"}}}});
    answer(1);
    answer(1); // edit: Yes
    answers.push_back({});
    answer(1); // run: Yes
    answers.push_back({});
    send(412);
    const std::string inp = folder + "/lab6.inp";
    EXPECT_EQ(
        lines(inp),
        (Input_Lines{"! DATA FILE: lab6.xy", "! INSTRM:  1", "! WAVE:   1.54060  1.54060  1.0",
                     "  TREOR input parameters:", "         21.50000        400.00000",
                     "         21.50000        400.00000", " ", "  CHOICE=4,", "  WAVE= 1.54060,",
                     "  VOL=123456.,", "  CEM=  20.,", "  MERIT=  10.,", "  END*"}));
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.540598f);
    EXPECT_EQ(pr::treor_input_file, inp);
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, "Edit PELMAR90 input file ?");
    EXPECT_EQ(boxes[2].text, "Run PELMAR90 ?");
    const auto runs = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].arguments, (std::vector<std::string>{"pelmar90", inp}));

    // The limits open on their values again; the spacing type is kept; MERIT 0 and a title.
    cp::x_space = 2;
    filler = {};
    filler.fill({{{{T_Title, "LaB6"}, {T_Merit, "0"}}}});
    answer(1);
    answer(2);
    answer(2);
    send(412);
    EXPECT_EQ(filler.shown_fields[0],
              (Input_Lines{"", "1500", "125", "20", curvista_dialogs::detail::shown(1.540598f), "0",
                           "10"}));
    const Input_Lines l = lines(inp);
    EXPECT_EQ(l[3], " LaB6");
    EXPECT_EQ(Input_Lines(l.begin() + 7, l.end()),
              (Input_Lines{"  CHOICE=4,", "  WAVE= 1.54060,", "  MONO=125.00,", "  VOL=  1500.,",
                           "  CEM=  20.,", "  END*"}));
}

// With the help option on, each dialog has its program's guide beside it; the guide goes when
// the dialog is cancelled, or once the file is written and before the questions.
TEST_F(Indexing_Input, GuidesBesideTheDialogs) {
    cp::help_files = true;
    cp::curvista_directory = folder + "/plotter";
    fs::create_directories(folder + "/plotter/docs");
    std::ofstream(folder + "/plotter/docs/wtrinac04.ins") << "trinac guide\n";
    std::ofstream(folder + "/plotter/docs/treor.ins") << "treor guide\n";
    std::vector<std::string> guides;
    for (pr::Guide_Window *g : {&pr::trinac_guide, &pr::treor_guide})
        g->show = [g, show = g->show, &guides] {
            show();
            const int w = g->window();
            guides.push_back(rw::window_exists(w) ? rw::scroll_text(w) : "none");
        };
    // Whether a guide is still on screen when the edit question comes.
    std::vector<bool> open_at_questions;
    kit::script_kit(
        [&](const kit::Kit_Request &q) -> std::optional<kit::Kit_Answer> {
            if (q.text.rfind("Edit ", 0) == 0)
                open_at_questions.push_back(rw::window_exists(app::trinac_help_window) ||
                                            rw::window_exists(app::treor_help_window));
            if (answers.empty())
                return std::nullopt;
            const kit::Kit_Answer a = answers.front();
            answers.pop_front();
            return a;
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
    struct Case {
        int id;
        bool ok;
        int &window;
        std::string guide;
    };
    const Case cases[] = {{411, false, app::trinac_help_window, "trinac guide"},
                          {411, true, app::trinac_help_window, "trinac guide"},
                          {412, false, app::treor_help_window, "treor guide"},
                          {412, true, app::treor_help_window, "treor guide"}};
    for (const Case &c : cases) {
        peaks(3);
        guides.clear();
        Fill f;
        f.ok = c.ok;
        filler.fill({f});
        if (c.ok) {
            answer(1); // has been created
            answer(2); // edit: No
            answer(2); // run: No
        }
        send(c.id);
        EXPECT_EQ(guides, std::vector<std::string>{c.guide}) << c.id;
        EXPECT_FALSE(rw::window_exists(c.window)) << c.id << (c.ok ? " OK" : " Cancel");
        EXPECT_EQ(c.window, 0);
    }
    EXPECT_EQ(open_at_questions, (std::vector<bool>{false, false}));
    cp::help_files = false;
}

} // namespace

// Real scans through the plotter as a user goes: File open, the automatic search of Cu doublets
// (menu), the trinac06 file (menu, zero shift searched), then trinac06 started with the argument
// list the plotter asked for; the cells against the certified LaB6 cell and the peers' PbSO4
// cell. The data files' names hold a blank and a quote. Between the scans the File menu's reset,
// which must end the earlier search's result: left on, the next search dropped the new file
// and searched nothing. A plot changed to d after the search writes d-spacings, the type the
// dialog proposes (it wrote the 2theta values); TREOR's file takes the same lines.
TEST_F(Indexing_Input, RealScansAreIndexedByTrinac06) {
    struct Case {
        const char *source, *name, *system;
        bool in_d;        // the plot changed to d after the search
        const char *wave; // typed in the dialog (single peaks), else Cu doublets searched
        float x_max;
        std::vector<double> cell; // sorted edges
        double tolerance;
    };
    const std::vector<double> lab6(3, 4.157);
    const Case cases[] = {
        // NIST SRM 660 (certificate 4.15695 A).
        {"curvista/lab6_20_80.xye", "LaB6 scan.xye", "cubic", false, nullptr, 80.0f, lab6, 0.005},
        // GSAS-II on the same scan: 8.48149, 5.39928, 6.96101 A.
        {"diffraction_patterns/PBSO4_XRA.xye",
         "PbSO4 'x'.xye",
         "orthorhombic",
         false,
         nullptr,
         60.0f,
         {5.39928, 6.96101, 8.48149},
         0.01},
        // Neutrons at 1.909 A, typed in the dialog: GSAS-II 8.46468, 5.38800, 6.94678; GSAS
        // 8.4728, 5.3932, 6.9535. The maxima found sit below the lines of the GSAS cell (cctbx)
        // by 0.2 degrees at 20 and 0.07 at 55, more than one zero shift takes: 0.3 % small.
        {"diffraction_patterns/PBSO4_CWN.xye",
         "PbSO4 neutrons.xye",
         "orthorhombic",
         false,
         "1.909",
         70.0f,
         {5.390, 6.950, 8.468},
         0.03},
        {"curvista/lab6_20_80.xye", "LaB6 in d.xye", "cubic", true, nullptr, 80.0f, lab6, 0.005},
    };
    const float wave0 = cp::wave[0];
    const float plot_lo = curvista_render::x_min_plot, plot_hi = curvista_render::x_max_plot;
    cp::allocate_tmp_arrays();
    for (const Case &c : cases) {
        const std::string data = folder + "/" + c.name;
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/" + c.source, data,
                      fs::copy_options::overwrite_existing);
        answers.clear();
        if (cp::selected_points_count > 0)
            answer(2); // the earlier search's points: not saved
        send(127);
        pr::trinac_first_call = true;
        cp::wave[0] = 1.5406f;
        kit::Kit_Answer file;
        file.path = data;
        answers.push_back(file);
        filler = {};
        Fill free_format;
        free_format.combo = 1;
        filler.fill({free_format});
        send(101);
        ASSERT_EQ(cp::NPAT, 1) << c.name;
        ASSERT_EQ(cp::data_file(1).full_name, data);
        const int points = cp::nombre_de_points(1);
        // The plot zoomed on the search range.
        curvista_render::x_min_plot = 0.0f;
        curvista_render::x_max_plot = c.x_max;
        filler = {};
        std::vector<Fill> fills{
            {{}, {c.wave ? "Search single peaks" : "Search Cu Ka1/Ka2 doublets"}}};
        if (c.in_d) // the wavelength of each pattern, which the doublet search cleared
            for (int k = 0; k < 2; ++k)
                fills.push_back({{{0, "1.5406"}}});
        Fill trinac{{}, {c.system, "A priori search of zero_shift"}};
        if (c.wave) // and the broader neutron lines' error, their maxima moved by asymmetry
            trinac.edits = {{Wave, c.wave}, {Eps, "0.1"}};
        fills.push_back(trinac);
        filler.fill(fills);
        const std::size_t asked_before = asked().size();
        answers.clear();
        for (int i = 0; i < 4; ++i)
            answer(i == 2 ? 2 : 1); // found; created; edit: No; run: Yes
        answers.push_back({});      // started
        send(401);
        ASSERT_TRUE(curvista_operations::peaks_search_mode) << c.name;
        // The file read is kept and its peaks come after it.
        ASSERT_EQ(cp::NPAT, 2) << c.name;
        EXPECT_EQ(cp::nombre_de_points(1), points) << c.name;
        if (c.in_d)
            send(504);
        send(411);
        std::vector<kit::Kit_Request> runs;
        for (std::size_t i = asked_before; i < asked().size(); ++i)
            if (asked()[i].kind == kit::Ask_Kind::Process)
                runs.push_back(asked()[i]);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        const std::vector<std::string> &args = runs[0].arguments;
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], "trinac06");
        // The spacing type proposed by the plot's axis: 2theta, or d.
        EXPECT_EQ(lines(args[1]).at(6).substr(4, 4), c.in_d ? "   3" : "   2") << c.name;
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {args[1]}, folder);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string ucp = fs::path(args[1]).replace_extension(".ucp").string();
        std::vector<double> cell;
        for (const std::string &l : lines(ucp)) {
            std::istringstream s(l);
            double a = 0, b = 0, cc = 0;
            if (cell.empty() && (s >> a >> b >> cc) && a > 1)
                cell = {a, b, cc};
        }
        ASSERT_EQ(cell.size(), 3u) << c.name << "\n" << lkrn_test::read_file(args[1]);
        std::sort(cell.begin(), cell.end());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cell[k], c.cell[k], c.tolerance) << c.name;

        // TREOR's file carries the same peak lines, after its own four, with the same type.
        filler = {};
        filler.fill({Fill{}});
        answers.clear();
        answer(1); // created
        answer(2); // edit: No
        answer(2); // run: No
        send(412);
        const Input_Lines qdx = lines(args[1]);
        const Input_Lines inp = lines(fs::path(args[1]).replace_extension(".inp").string());
        ASSERT_GE(inp.size(), qdx.size() - 6) << c.name;
        EXPECT_EQ(Input_Lines(inp.begin() + 4, inp.begin() + 4 + (qdx.size() - 10)),
                  Input_Lines(qdx.begin() + 10, qdx.end()))
            << c.name;
        EXPECT_EQ(inp.at(qdx.size() - 5), c.in_d ? "  CHOICE=4," : "  CHOICE=3,") << c.name;
    }
    answers.clear();
    answer(2);
    send(127);
    cp::wave[0] = wave0;
    curvista_render::x_min_plot = plot_lo;
    curvista_render::x_max_plot = plot_hi;
}
