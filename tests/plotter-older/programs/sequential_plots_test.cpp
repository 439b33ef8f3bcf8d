// Plots of sequential results: the .SEQ file (from fixtures in its layout and from a real
// sequential run of the refinement program), the merged reflection and distance files, the
// list dialogs and the stepping between reflections and distances.
#include "plotter-older/programs/sequential_plots.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/sequential.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/app/curvista_window.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"

#include <QImage>

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using Plot_Words = std::vector<std::string>;
using Items = std::span<curvista_seam::Dialog_Item>;

// Text placed at 1-based columns of a line.
struct Line {
    // The text laid out so far; its length is the furthest column written.
    std::string s;
    // Pads with blanks up to the end of the new text, then overwrites in place, so pieces can be
    // placed in any order and a later one wins where they overlap. On an empty line, at(16, "(")
    // grows it to 16 characters and writes index 15. Returns the line itself so that calls can be
    // chained. The column must be at least 1, as column - 1 is unsigned.
    Line &at(std::size_t column, std::string_view t) {
        if (s.size() < column - 1 + t.size())
            s.resize(column - 1 + t.size(), ' ');
        s.replace(column - 1, t.size(), t);
        return *this;
    }
};

// One reflection line: h, k, l, m in four columns each, a fixed 7 in five, then intensity and its
// sigma with three decimals and position and width with four. The three decimals matter: a sigma
// of 0.00001 is written as 0.000.
std::string reflection(int h, int k, int l, int m, float i, float sig, float pos, float fwhm) {
    return rt::write_fmt("(4i4,i5,2f15.3,2f13.4)", {h, k, l, m, 7, i, sig, pos, fwhm});
}

// Fixture that runs the plotter's readers and commands with scripted answers. A test queues its
// answers first and then calls the reader or sends the command, since the dialogs open inside that
// call. Message and file boxes draw on the inherited answers queue, item dialogs on
// dialog_answers; both are used up front to back.
class Sequential_Plots : public lkrn_test_support::Kit_Test {
protected:
    // Scratch directory of the test, without a trailing slash; put() writes the fixtures here.
    std::string folder;
    // Each dialog shown is handed to the next of these, which answers it.
    std::vector<std::function<int(Items, std::string_view)>> dialog_answers;
    // Titles of the dialogs shown, oldest first, recorded even when the dialog ends up cancelled.
    std::vector<std::string> titles;
    // Number of items in each dialog, parallel to titles.
    std::vector<std::size_t> item_counts;

    // Builds a clean plotter: arrays first, then the default parameters, then the seam. The seam's
    // callbacks are replaced after install_kit_seam, so that the installation cannot put its own
    // back over them.
    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        lkrn_test_support::fresh_plot_state();
        curvista_seam::seam().update_menus = [] {};
        // Stands in for the plotter's full reset: the curve count goes to zero and the other
        // parameters set by a test stay as they are.
        curvista_seam::seam().reinitialisation = [] { cp::NPAT = 0; };
        // Boxes take the queued answers, else their first button.
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                // A queued answer goes to whatever request comes next, whatever its kind, so the
                // queue must follow the order in which the code asks.
                if (!answers.empty()) {
                    auto a = answers.front();
                    answers.pop_front();
                    return a;
                }
                if (r.kind == kit::Ask_Kind::Message_Box)
                    return kit::Kit_Answer{};
                // Other requests are left unanswered here; the second callback turns a request it
                // is handed into a test failure that describes it.
                return std::nullopt;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
        // Records the dialog before looking for an answer, so a test can check a dialog that it
        // cancels. With nothing queued the dialog is cancelled.
        curvista_seam::seam().dialog_box = [this](Items items, std::string_view title) {
            titles.emplace_back(title);
            item_counts.push_back(items.size());
            if (dialog_answers.empty())
                return curvista_seam::Dialog_Cancel;
            // Copied out before the erase, which destroys the queued element.
            auto f = dialog_answers.front();
            dialog_answers.erase(dialog_answers.begin());
            return f(items, title);
        };
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        // Unlike folder, this one ends in a slash.
        cp::working_directory = folder + "/";
        cp::setting_file = folder + "/none.set";
        cp::write_log = false;
        // These variables live at namespace level and outlast a test, so the indices, the quantity
        // and the mode flags must be put back by hand or one test would start in the state left by
        // another.
        pr::seq_reflection_index = pr::seq_distance_index = 0;
        pr::seq_quantity = "intensity";
        pr::sequential = {};
        pr::x_is_file_order = false;
        pr::seq_loaded = false;
        pr::seq_hkl_mode = pr::seq_dis_mode = pr::seq_mic_mode = false;
        cp::NPAT = 0;
    }
    // The window goes first, while the parameters and arrays it may draw from still exist; the
    // arrays are freed after the last use of the parameters.
    void TearDown() override {
        if (lkrn_realwin::window_exists(app::main_window))
            lkrn_realwin::destroy_window(app::main_window);
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // Writes a fixture, replacing one of the same name, and returns its full path. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before the path is
    // returned.
    std::string put(const std::string &name, const std::string &text) const {
        std::ofstream(folder + "/" + name) << text;
        return folder + "/" + name;
    }
    // Texts of the message boxes asked for so far, in order. They accumulate through a test, which
    // is why tests with several steps look at back().
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == kit::Ask_Kind::Message_Box)
                out.push_back(r.text);
        return out;
    }
    // Answers a list dialog: the entry chosen and the radio of that id on.
    void choose(int entry, int radio = 0, std::vector<std::string> *labels = nullptr) {
        // Captures by value because the answer runs after choose() has returned. The labels
        // pointer is copied too, so the vector it points to must live until the dialog is shown.
        // Entries count from 1: choose(1) takes the first reflection.
        dialog_answers.push_back([=](Items items, std::string_view) {
            for (auto &it : items) {
                if (it.kind == curvista_seam::Item_Kind::List) {
                    if (labels)
                        *labels = *it.choices;
                    *it.value = entry;
                }
                // A radio is switched on by storing its own id as the value; radios with another
                // id are left untouched.
                if (it.kind == curvista_seam::Item_Kind::Radio && it.id == radio)
                    *it.value = radio;
            }
            return curvista_seam::Dialog_Ok;
        });
    }
    // Answers the curve selection: every curve ticked, the x mode (1 file order, 2 external).
    void tick_all(int mode = 2, std::vector<std::string> *labels = nullptr) {
        // The labels are appended here, whereas choose() replaces them, so a vector passed in
        // should start empty.
        dialog_answers.push_back([=](Items items, std::string_view) {
            for (auto &it : items) {
                if (it.kind == curvista_seam::Item_Kind::Check_Box) {
                    *it.value = 1;
                    if (labels)
                        labels->push_back(it.text);
                }
                if (it.kind == curvista_seam::Item_Kind::Radio && it.id == mode)
                    *it.value = mode;
            }
            return curvista_seam::Dialog_Ok;
        });
    }
    // Sends a command through the dispatcher as the menu would, with zeros for the other
    // arguments, and hands back its result.
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
};

// A .SEQ block in the refinement program's layout.
std::string seq_block(int file, float parval, float chi2, int phases,
                      const std::vector<std::string> &parameters) {
    // The file number and parval make up the PARVAL line, from which the tests expect the x value:
    // parval as external parameter, or the file number in file order.
    std::string b = "NEW_REFINEMENT       run" + std::to_string(file) + ".dat\n" +
                    rt::write_fmt("(a,i5)", {"NUMPAR ", static_cast<int>(parameters.size())}) +
                    "\nN_PATT     1\n" + rt::write_fmt("(a,i5)", {"NPHASE ", phases}) + "\n" +
                    rt::write_fmt("(a,i5,2x,f10.4,i9)", {"PARVAL ", file, parval, 0}) + "\n" +
                    rt::write_fmt("(a,e17.6)", {"GLOBAL_CHI_2 ", chi2}) + "\n";
    // Three lines per phase give four curves: the two numbers of the R_Bragg line are two separate
    // curves, while on the other lines the second number is the sigma of the first.
    for (int p = 1; p <= phases; ++p) {
        b += rt::write_fmt("(i6,a,2e18.8)", {p, "         R_Bragg(%):", 4.0f + p, 2.0f}) + "\n";
        b += rt::write_fmt("(i6,a,2e18.8)", {p, "   Unit_Cell_Volume:", 300.0f + file, 0.01f}) +
             "\n";
        b += rt::write_fmt("(i6,a,2e18.8)", {p, "    Weight_Fraction:", 50.0f, 1.0f}) + "\n";
    }
    // Parameters are numbered from 1, with names fitted to 20 characters. The value is 1.5 times
    // the file number, so file 3 gives 4.5 and a test can tell the files apart.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        b += rt::write_fmt("(i6,a,2e18.8)",
                           {static_cast<int>(i + 1), lkrn_text::fit(parameters[i], 20), 1.5f * file,
                            0.001f}) +
             "\n";
    return b;
}

// Two phases and three parameters, one of them skipped, give 1 + 2 * 4 + 2 = 11 curves.
TEST_F(Sequential_Plots, SeqFileCurvesWithABackgroundParameterSkipped) {
    const Plot_Words par{"Zero_pat1", "Bck_0_pat1", "Cell_A_ph1_pat1"};
    cp::seq_file_name =
        put("abc.SEQ", seq_block(1, 10.0f, 3.0f, 2, par) + seq_block(2, 20.0f, 4.0f, 2, par) +
                           seq_block(3, 30.0f, 5.0f, 2, par));
    answer(1); // skip the background: Yes
    Plot_Words labels;
    tick_all(2, &labels);
    pr::lecture_seq_file();
    ASSERT_EQ(cp::success_flag, 1);
    ASSERT_EQ(labels.size(), 11u);
    // The 11 check boxes and six other items.
    EXPECT_EQ(item_counts.back(), 17u);
    EXPECT_EQ(titles.back(), "SEQ file: abc.SEQ");
    EXPECT_EQ(labels[0], "  1- GLOBAL_CHI_2");
    const Plot_Words names{"GLOBAL_CHI_2",      "RB_1 (%)",  "RF_1 (%)",       "Unit_Cell_Volume_1",
                           "Weight_Fraction_1", "RB_2 (%)",  "RF_2 (%)",       "Unit_Cell_Volume_2",
                           "Weight_Fraction_2", "Zero_pat1", "Cell_A_ph1_pat1"};
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(cp::data_file(c).name, names[static_cast<std::size_t>(c - 1)]) << c;
    EXPECT_EQ(cp::NPAT, 11);
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 20.0f);
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 5.0f);
    // Curve 4 is the cell volume of phase 1, written as 300 + file number: 302 for the second
    // file.
    EXPECT_FLOAT_EQ(cp::Y(2, 4), 302.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 4), 0.01f);
    // The third parameter of the file is curve 11, not 12: skipping the background closes the gap
    // in the numbering. Its value is 1.5 * 3 = 4.5.
    EXPECT_FLOAT_EQ(cp::Y(3, 11), 4.5f);
    // Curve 2 is the Bragg factor, whose neighbour on the line is a curve of its own and not a
    // sigma.
    EXPECT_FALSE(cp::sigma(2));
    EXPECT_TRUE(cp::sigma(4));
    EXPECT_EQ(cp::x_legend_text, "External parameter");
    EXPECT_TRUE(boxes() == Plot_Words{"Do you want to skip refined background parameters  ?"});
}

// After a one-phase refinement plot (the plotter's phase count 1) the R-factor curves of a
// .SEQ file chosen from the menu take the file's label and "RF (%):"; otherwise they are
// numbered by phase.
// Through the window: the command's file dialog and curve choice, then the start screen
// gives way to the plot of the ticked curves.
TEST_F(Sequential_Plots, SeqFileIsPlottedInTheWindow) {
    curvista_defaults::definition_couleurs();
    cp::intro_text_colour = 0x00FF00; // a green that no curve takes
    QMainWindow *frame = lkrn_test_support::open_curvista_window();
    ASSERT_NE(frame, nullptr);
    // Counts the pixels in exactly the intro text's green, which tells whether the start screen is
    // showing.
    auto start_screen_pixels = [frame] {
        const QImage image = frame->centralWidget()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
        return n;
    };
    // Without this check the later count of zero would prove nothing, as the text might never have
    // been drawn.
    ASSERT_GT(start_screen_pixels(), 50);

    kit::Kit_Answer chosen;
    chosen.path = put("series.SEQ", seq_block(1, 10.0f, 3.0f, 1, {"Scale_1"}) +
                                        seq_block(2, 20.0f, 2.0f, 1, {"Scale_1"}) +
                                        seq_block(3, 30.0f, 1.0f, 1, {"Scale_1"}));
    answers.push_back(chosen);
    dialog_answers.push_back([](Items items, std::string_view) {
        for (auto &it : items)
            if (it.kind == curvista_seam::Item_Kind::Check_Box)
                *it.value = it.id == 1 ? 1 : 0; // GLOBAL_CHI_2 alone
        return curvista_seam::Dialog_Ok;
    });
    EXPECT_EQ(send(pr::Plot_Seq_Command), 1);
    flush();
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    // 1 + 4 + 1 curves are loaded although a single one is ticked; ticking decides what is drawn,
    // not what is read.
    ASSERT_EQ(cp::NPAT, 6);
    EXPECT_TRUE(cp::trace_pattern(1));
    EXPECT_FLOAT_EQ(cp::X(3, 1), 30.0f);
    EXPECT_EQ(start_screen_pixels(), 0);
    // The x range covers the three PARVAL values.
    EXPECT_LE(cp::x_min_user, 10.0f);
    EXPECT_GE(cp::x_max_user, 30.0f);
}

TEST_F(Sequential_Plots, OnePhaseRefinementNamesTheRFactorCurves) {
    struct Case {
        int phases_shown;
        std::string bragg, rf;
    };
    const Plot_Words par{"Zero_pat1"};
    const std::string seq =
        put("one.SEQ", seq_block(1, 10.0f, 3.0f, 1, par) + seq_block(2, 20.0f, 4.0f, 1, par));
    // Both cases read the same file, so the names can differ only through the plotter's phase
    // count.
    for (const Case &c : {Case{1, "R_Bragg(%):", "RF (%):"}, Case{0, "RB_1 (%)", "RF_1 (%)"}}) {
        SCOPED_TRACE(c.phases_shown);
        // A .SEQ file on screen: the command does not reset the plotter.
        pr::seq_loaded = true;
        cp::nb_phases = c.phases_shown;
        cp::NPAT = 0;
        kit::Kit_Answer chosen;
        chosen.path = seq;
        answers.push_back(chosen);
        tick_all();
        EXPECT_EQ(send(pr::Plot_Seq_Command), 1);
        ASSERT_EQ(cp::success_flag, 1);
        // Curves 2 and 3 come from the two numbers of the one R_Bragg line.
        EXPECT_EQ(cp::data_file(2).name, c.bragg);
        EXPECT_EQ(cp::data_file(3).name, c.rf);
    }
}

TEST_F(Sequential_Plots, SeqFileRefusals) {
    struct Case {
        std::string what, file, box;
    };
    const Plot_Words par{"Zero_pat1"};
    std::string no_phase = seq_block(1, 0, 1, 1, par);
    // Removes the text from NPHASE up to PARVAL, that is the whole line with its line break, so
    // the neighbouring lines stay intact.
    no_phase.erase(no_phase.find("NPHASE"), no_phase.find("PARVAL") - no_phase.find("NPHASE"));
    std::string bad_parval = seq_block(1, 0, 1, 1, par);
    // "PARVAL " is seven characters long, so this overwrites the five columns of the file number
    // and shifts nothing after them.
    bad_parval.replace(bad_parval.find("PARVAL") + 7, 5, "  abc");
    std::string bad_parameter = seq_block(1, 0, 1, 1, par);
    // The name has 9 of its 20 columns filled. The 20 characters written from offset 10 cover the
    // rest of the padding and the first ten columns of the value, leaving letters where a number
    // is expected.
    bad_parameter.replace(bad_parameter.find("Zero_pat1") + 10, 20, " not a number here  ");
    std::string bad_phase = seq_block(1, 0, 1, 1, par);
    // The label is 17 characters long, so offset 18 lies inside the volume's 18-column field and
    // the letters land in the number itself.
    bad_phase.replace(bad_phase.find("Unit_Cell_Volume:") + 18, 10, " xyz      ");
    const std::vector<Case> cases = {
        {"no NPHASE", no_phase, "Number of phase not defined !!"},
        {"PARVAL", bad_parval, "Invalid PARVAL line !"},
        {"parameter", bad_parameter, "Invalid parameter line !"},
        {"phase", bad_phase, "Invalid phase line !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cp::NPAT = 0;
        cp::seq_file_name = put("abc.SEQ", c.file);
        // The dialog list grows across cases, so its length is compared before and after instead
        // of with zero.
        const std::size_t before = titles.size();
        pr::lecture_seq_file();
        EXPECT_EQ(cp::success_flag, 0);
        EXPECT_EQ(boxes().back(), c.box);
        EXPECT_EQ(titles.size(), before); // no selection dialog
    }
}

TEST_F(Sequential_Plots, EqualParvalValuesSwitchToFileOrderAnd25CurvesMakeTwoColumns) {
    Plot_Words par;
    // 20 parameters and one phase make 1 + 4 + 20 = 25 curves.
    for (int i = 1; i <= 20; ++i)
        par.push_back("P" + std::to_string(i));
    // File numbers 4 and 7 are not consecutive, so the x values below show that the numbers come
    // from the PARVAL lines and not from counting blocks.
    cp::seq_file_name =
        put("abc.SEQ", seq_block(4, 0.0f, 3.0f, 1, par) + seq_block(7, 0.0f, 4.0f, 1, par));
    // Asks for the external parameter, which the equal PARVAL values then overrule.
    tick_all();
    pr::lecture_seq_file();
    EXPECT_EQ(item_counts.back(), 31u);
    EXPECT_EQ(pr::seq_dialog_width, 250);
    EXPECT_EQ(boxes().back(),
              " >> Unknown or erroneous external parameter values :  File order will be used !");
    EXPECT_TRUE(pr::x_is_file_order);
    EXPECT_EQ(cp::x_legend_text, "File order");
    EXPECT_FLOAT_EQ(cp::X(1, 25), 4.0f);
    EXPECT_FLOAT_EQ(cp::X(2, 25), 7.0f);
}

// A merged reflection file: two data files, the first with a temperature line.
std::string merged_hkl(int m) {
    std::string f = "# Sequential Kestrand: \n# Number of data files:     2\n";
    for (int j = 1; j <= 2; ++j) {
        f += "#\n#  PCR file: abc.pcr\n#  DAT file: run" + std::to_string(j) +
             ".dat\n#  HKL file: run" + std::to_string(j) + "_1.hkl\n";
        if (j == 1)
            f += "#  TEMPERATURE:  300.50\n";
        f += " Pattern#  1 Phase  1\n";
        // The reflection count, a zero and the x value of this data file: 100.5, then 200.5.
        f += "   2   0 " + std::to_string(100 * j) + ".5\n";
        if (m != 0)
            f += "Number of propagation vectors:  1\n  1  0.50000   0.00000   0.00000\n";
        // Intensities grow with the file number, 1000 then 2000, so each point can be traced to
        // its file.
        f += reflection(1, 0, 0, m, 1000.0f * j, 12.5f, 20.1f, 0.11f) + "\n";
        // The sigma prints as 0.000, which makes this the reflection without error bars.
        f += reflection(1, 1, 0, 0, 500.0f * j, 0.00001f, 28.4f, 0.12f) + "\n";
    }
    return f;
}

TEST_F(Sequential_Plots, ReflectionListAndValuesFromTheMergedFile) {
    pr::seq_hkl_file = put("run_ksseq.hkl", merged_hkl(0));
    Plot_Words labels;
    choose(1, 2, &labels);
    // The suffix "_1.hkl" puts the phase number into the dialog title; "?" further down gives the
    // title without a phase.
    pr::lecture_ksseq_hkl_list("_1.hkl");
    EXPECT_EQ(titles.back(), "Select reflexion to plot for phase #1: ");
    EXPECT_EQ(labels, (Plot_Words{"(   1   0   0)", "(   1   1   0)"}));
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_TRUE(pr::seq_hkl_mode);
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 100.5f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 200.5f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 2000.0f);
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 12.5f);
    EXPECT_TRUE(cp::sigma(1));
    EXPECT_EQ(cp::title_text, "(   1   0   0)");
    EXPECT_EQ(cp::y_legend_text, cp::legend_intensity);

    // The next reflection replots; past the last nothing is redrawn.
    lkrn_test_support::forget_plot_layout();
    // The layout record was cleared just before, so a layout found afterwards belongs to this
    // step.
    EXPECT_EQ(send(pr::Hkl_Next), 1);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(1));
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 500.0f);
    EXPECT_FALSE(cp::sigma(1)); // every sigma below 1.0E-4
    lkrn_test_support::forget_plot_layout();
    EXPECT_EQ(send(pr::Hkl_Next), 1);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    // The index stays on the last reflection instead of running past it.
    EXPECT_EQ(pr::seq_reflection_index, 2);

    // Position: no error bars.
    cp::NPAT = 0;
    choose(1, 3);
    pr::lecture_ksseq_hkl_list("?");
    EXPECT_EQ(titles.back(), "Select reflexion to plot:");
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 20.1f);
    EXPECT_FALSE(cp::sigma(1));
    EXPECT_EQ(cp::y_legend_text, cp::legend_bragg_position);

    // Cancel adds no curve.
    const int curves = cp::NPAT;
    // No answer is queued any more, so the dialog returns Cancel.
    pr::lecture_ksseq_hkl_list("?");
    EXPECT_EQ(cp::NPAT, curves);
}

TEST_F(Sequential_Plots, PropagationVectorNumberGoesIntoTheTitle) {
    pr::seq_hkl_file = put("run_ksseq.hkl", merged_hkl(2));
    Plot_Words labels;
    choose(1, 2, &labels);
    pr::lecture_ksseq_hkl_list("?");
    // The second reflection has m = 0 and its label keeps three indices.
    EXPECT_EQ(labels, (Plot_Words{"(   1   0   0   2)", "(   1   1   0)"}));
    EXPECT_EQ(cp::title_text, "(   1   0   0  \\ k#   2)");
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 1000.0f);
}

TEST_F(Sequential_Plots, CountsTheReadersRefuse) {
    std::string zero = merged_hkl(0);
    // The first match is the end of the "Number of data files" line; the replacement has the same
    // length.
    zero.replace(zero.find("    2\n"), 6, "    0\n");
    pr::seq_hkl_file = put("zero_ksseq.hkl", zero);
    choose(1, 2);
    pr::lecture_ksseq_hkl_list("?");
    EXPECT_EQ(boxes().back(), "Number of data files = 0 !");

    std::string many = merged_hkl(0);
    many.replace(many.find("   2   0 100.5"), 14, "99999   0 100.5");
    pr::seq_hkl_file = put("many_ksseq.hkl", many);
    cp::NPAT = 0;
    pr::lecture_ksseq_hkl_list("?");
    // rfind with position 0 is a test for a prefix, so the limit that ends the message is not
    // fixed here.
    EXPECT_EQ(boxes().back().rfind("The file holds 99999 reflections: at most ", 0), 0u);
    EXPECT_EQ(cp::NPAT, 0);
}

// A merged distance file in the bond-distance program's layout.
std::string distance_line(const std::string &a, const std::string &b, const std::string &d,
                          const std::string &translation, bool free_form = false) {
    Line l;
    // Atoms start at columns 17 and 25 and the distance at 32. The translation stands in brackets
    // at column 47, or in the free form at column 71 with just a closing bracket.
    l.at(16, "(").at(17, a).at(25, b).at(30, ")").at(32, d);
    if (free_form)
        l.at(71, translation + ")");
    else
        l.at(47, "(" + translation + ")");
    return l.s;
}

std::string merged_dis() {
    std::string f = "# Sequential Kestrand: \n# Number of data files:     2\n";
    for (int j = 1; j <= 2; ++j) {
        f += "#\n#  DIS file: run" + std::to_string(j) + "_1.dis\n   PROGRAM QUEVALT\n";
        f += "  Distances less than  3.00\n";
        for (int k = 0; k < 8; ++k)
            f += "  header " + std::to_string(k) + "\n";
        // The first distance differs between the files and the second does not, so the two are
        // easy to tell apart after a step.
        f += distance_line("Cu1", "O2", j == 1 ? "1.9512(3)" : "1.9620(4)", " 1    0   -1") + "\n";
        f += distance_line("Cu1", "O1", "2.1000(2)", "0 0 1", true) + "\n";
        f += "  ----------\n ==========\n";
    }
    return f;
}

TEST_F(Sequential_Plots, DistanceLabelsValuesAndStepping) {
    pr::seq_dis_file = put("run_1_seq.dis", merged_dis());
    Plot_Words labels;
    choose(1, 0, &labels);
    pr::lecture_seq_dist("_1.dis");
    EXPECT_EQ(titles.back(), "Select calculated distance to plot for phase #1: ");
    // Each translation is added to 5 to form the symmetry code: 1, 0, -1 gives 654 and 0, 0, 1
    // gives 556.
    EXPECT_EQ(labels, (Plot_Words{"(Cu1  - O2_654", "(Cu1  - O1_556"}));
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_TRUE(pr::seq_dis_mode);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 2.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 1.9512f);
    // The digit in brackets counts units of the last decimal: 1.9512(3) is 1.9512 with a sigma of
    // 0.0003.
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 0.0003f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 1.9620f);
    EXPECT_EQ(cp::title_text, "dist_(Cu1  - O2_654");
    EXPECT_EQ(cp::y_legend_text, cp::legend_distance);

    lkrn_test_support::forget_plot_layout();
    EXPECT_EQ(send(pr::Dist_Next), 1);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(1));
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 2.1f);
    lkrn_test_support::forget_plot_layout();
    EXPECT_EQ(send(pr::Dist_Next), 1); // past the last: no replot
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    EXPECT_EQ(pr::seq_distance_index, 2);
}

// A sequential run of the real refinement program over three copies of the PbSO4 pattern,
// started from the plotter; its .SEQ file is then read back.
TEST_F(Sequential_Plots, RealSequentialRunIsReadBack) {
    const std::string run = folder;
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        fs::copy_file(e.path(), run + "/" + e.path().filename().string());
    // Identical patterns under numbered names, matching "run.CWN" with the range 1 to 3 entered
    // below.
    for (int j = 1; j <= 3; ++j)
        fs::copy_file(run + "/PBSO4.CWN", run + "/run" + std::to_string(j) + ".CWN");
    {
        std::ifstream in(run + "/pbso4n.pcr");
        std::stringstream s;
        s << in.rdbuf();
        std::string pcr = s.str();
        const std::size_t at = pcr.find("\n 30  0.10");
        // Stops the test if the example no longer holds this text, since replacing at npos would
        // throw.
        ASSERT_NE(at, std::string::npos);
        // Four characters replace four, so the cycle count drops from 30 to 3 and the columns
        // after it do not move.
        pcr.replace(at, 4, "\n  3"); // few cycles
        std::ofstream(run + "/pbso4n.pcr") << pcr;
    }
    cp::kestrand_program = KSTR_PATH;
    // Replaces the fixture's script: processes are really run here, and the outcome is passed back
    // to the plotter.
    kit::script_kit(
        [&](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            kit::Kit_Answer a;
            if (r.kind == kit::Ask_Kind::Process) {
                const auto res =
                    rt::run_process(r.arguments, std::nullopt, r.wait, r.working_folder);
                a.error = res.error;
                a.exit_status = res.exit_status;
            } else if (r.kind == kit::Ask_Kind::Open_File) {
                a.path = run + "/pbso4n.pcr";
            } else if (r.kind == kit::Ask_Kind::Message_Box) {
                a.button = r.buttons == kit::Box_Buttons::Yes_No ? 2 : 1; // keep the background
            }
            return a;
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
    // Answers the launch dialog, which comes before the curve selection queued by tick_all below;
    // the two must be queued in this order.
    dialog_answers.push_back([](Items items, std::string_view) {
        for (auto &it : items) {
            if (it.id == 4 && it.buffer)
                *it.buffer = "run.CWN";
            if (it.id == 6 && it.buffer)
                *it.buffer = "1";
            if (it.id == 8 && it.buffer)
                *it.buffer = "3";
        }
        return curvista_seam::Dialog_Ok;
    });
    tick_all();
    EXPECT_EQ(send(pr::Sequential_Command), 1);
    ASSERT_TRUE(fs::exists(run + "/pbso4n.seq"));
    EXPECT_EQ(cp::seq_file_name, run + "/pbso4n.seq");
    // K = 31 refined parameters, one phase: 31 + 4 + 1 curves of three points.
    ASSERT_EQ(cp::NPAT, 36);
    EXPECT_EQ(cp::data_file(1).name, "GLOBAL_CHI_2");
    EXPECT_EQ(cp::data_file(36).name, "Cell_C_ph1_pat1");
    EXPECT_EQ(cp::nombre_de_points(36), 3);
    // All PARVAL temperatures are 0: the file numbers of the PARVAL lines are used.
    EXPECT_TRUE(pr::x_is_file_order);
    // The file numbers in this run start at 0, so the points lie at 0, 1 and 2.
    for (int j = 1; j <= 3; ++j)
        EXPECT_FLOAT_EQ(cp::X(j, 36), static_cast<float>(j - 1));
    EXPECT_NEAR(cp::Y(3, 36), 6.9468f, 0.01f);
    EXPECT_TRUE(fs::exists(run + "/pbso4n_final.pcr"));
}

// A merged microstructure file: the header, then one line per reflection up to a blank line.
TEST_F(Sequential_Plots, MicrostructureListAndSizes) {
    const std::string header = "!    s=1/d     HGo       HGi       HLo       HLi       betaG     "
                               "betaL      beta    betaVo  App-size Max-strain";
    std::string f = "# Sequential Kestrand: \n# Number of data files:     2\n";
    for (int j = 1; j <= 2; ++j) {
        f += "#\n#  MIC file: run" + std::to_string(j) + "_1.mic\n   " + header + "\n";
        for (int r = 1; r <= 2; ++r) {
            std::string l;
            // Eleven columns of ten characters. Column 10 is the size, 100 * file + reflection,
            // and column 11 the strain, 7 * file; the rest are fillers.
            for (int v = 1; v <= 11; ++v)
                l += rt::write_fmt("(f10.4)", {v == 10   ? 100.0f * j + r
                                               : v == 11 ? 7.0f * j
                                                         : 0.1f * v});
            f += l + rt::write_fmt("(3i6)", {r, 0, r == 2 ? -1 : 0}) + "\n";
        }
        f += "\n";
    }
    pr::seq_mic_file = put("run_seq.mic", f);
    Plot_Words labels;
    // Second reflection, with radio 2 for the size.
    choose(2, 2, &labels);
    pr::lecture_seq_mic("?");
    EXPECT_EQ(labels, (Plot_Words{"(   1   0   0)", "(   2   0  -1)"}));
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_TRUE(pr::seq_mic_mode);
    // 100 * 1 + 2 for the second reflection in the first file.
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 102.0f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 202.0f);
    // The file has no temperature or other x value, so x is the position of the data file.
    EXPECT_FLOAT_EQ(cp::X(2, 1), 2.0f);
    EXPECT_FALSE(cp::sigma(1));
    EXPECT_EQ(cp::y_legend_text, cp::legend_size);

    // Max_strain of the first reflection, through the step back.
    EXPECT_EQ(send(pr::Hkl_Previous), 1);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 101.0f);
    pr::seq_quantity = "Max_strain";
    // Reads again without a dialog, using the current reflection index and the quantity just set.
    pr::read_ksseq_mic_file();
    // Strain in the second file: 7 * 2.
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 14.0f);
    EXPECT_EQ(cp::y_legend_text, cp::legend_strain);
}

} // namespace
