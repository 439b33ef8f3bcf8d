// The actions of the Plot, Options, Points, X space, Calculations, Rietveld, Text, External,
// Tools and Help menus and of the tool-bar-only buttons, sent to rw_control as the menus send
// them under Xvfb: boxes, colour and font choices and started programs answered through the
// kit's seam, the modal dialogs typed through the core's seam; with the help windows, the
// unit-cell volume and the McMaille input file they open.
#include "plotter-older/app/dispatcher.h"
#include <QtGlobal>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/cell_dialogs.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/menu_commands.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/space_groups.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace seam = curvista_seam;
namespace kit = lkrn_gui_kit;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A newline at the very end adds no extra element, while empty lines in the middle are kept:
// "a\n\nb\n" gives {"a", "", "b"}, and an empty text gives an empty list.
Lines text_lines(const std::string &text) {
    Lines out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

// A file that cannot be opened reads as no lines instead of failing, so the log can be counted
// before its first line has been written.
Lines file_lines(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return text_lines(s.str());
}

// The parent folders are made first because an ofstream creates no directories. A file already
// there is overwritten.
void put(const std::string &path, const std::string &text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// The commands work on global state, so the fixture builds that state before each test and puts it
// back afterwards. A test queues its replies before sending a command: answers for what the kit
// asks (boxes, files, colours, fonts, program starts), typed for the modal dialogs. What was asked
// is then read from asked(), titles and shown, and what was logged from the log file.
class Menu_Actions : public lkrn_test_support::Kit_Test {
protected:
    // One scripted reply to a modal dialog. The fields go to the edit items in order; items beyond
    // the last field keep the text they opened with. With ok false the fields are still written
    // before the dialog returns Cancel, so a test can show that cancelled values are not taken
    // over.
    struct Typed {
        bool ok = true;
        Lines fields;
    };
    // Used from the front, one entry per dialog. When it is empty the dialog is cancelled, which
    // some tests rely on to refuse a question.
    std::deque<Typed> typed;
    Lines titles;             // of the modal dialogs
    std::vector<Lines> shown; // the edit fields each dialog opened with
    std::string folder, here;
    // Copied when the fixture is constructed, before SetUp runs, and put back in TearDown, because
    // the unit-cell tests write cell lengths and angles into the module.
    curvista_programs::Hkl_Gen_Module kept_hkl = curvista_programs::hkl_gen_module;

    void SetUp() override {
        Kit_Test::SetUp();
        // The sizes come before the allocations, which are given no sizes of their own. The
        // settings window test expects these same numbers, 6 and 100, in the text it reads.
        cp::Max_Patterns = 6;
        cp::Max_Points = 100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        // The menus are defined here because tests look up entries with menu_item(id) and read
        // their check marks and grayed flags.
        app::menu_definition();
        app::powder_toolbar_definition();
        app::single_crystal_toolbar_definition();
        // Installed before dialog_box is replaced below, so that the test's own hook is the one
        // left in place.
        app::install_kit_seam();
        lkrn_test_support::fresh_plot_state();
        lkrn_test_support::forget_plot_layout();
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items,
                                         std::string_view title) {
            titles.emplace_back(title);
            // The proposed texts are recorded before any reply is written, since the reply goes
            // into the same buffers. A cancelled dialog is therefore recorded in titles and shown
            // as well.
            Lines opened;
            for (auto &it : items)
                if (it.kind == seam::Item_Kind::Edit)
                    opened.push_back(*it.buffer);
            shown.push_back(opened);
            if (typed.empty())
                return seam::Dialog_Cancel;
            // Taken by value: a reference to the front element would dangle after pop_front.
            const Typed t = typed.front();
            typed.pop_front();
            // f counts the edit items only, so labels, buttons and other kinds of item between
            // them do not use up a typed field.
            std::size_t f = 0;
            for (auto &it : items)
                if (it.kind == seam::Item_Kind::Edit && f < t.fields.size())
                    *it.buffer = t.fields[f++];
            return t.ok ? seam::Dialog_Ok : seam::Dialog_Cancel;
        };
        folder = scratch("work");
        fs::create_directories(folder);
        // The tests run inside the scratch folder, so files written under a relative name land
        // there. The old working directory is kept for TearDown.
        here = fs::current_path().string();
        fs::current_path(folder);
        // Set after init_param, which would otherwise put the switch back to its default; every
        // use of logged() needs the log on.
        cp::write_log = true;
        cp::log_file = folder + "/curvista.log";
    }
    // Leaves the scratch folder first, then closes windows, then clears the globals. init_param
    // runs while the arrays are still allocated, as in SetUp, and the arrays are released after
    // it.
    void TearDown() override {
        fs::current_path(here);
        // A handle of 0 means no window. A handle may also name a window that a command has
        // already closed, so its existence is checked before it is destroyed.
        for (int *w : {&app::help_window, &app::settings_window, &app::filenames_list_window,
                       &app::kestrand_help_window, &app::trinac_help_window})
            if (*w != 0 && rw::window_exists(*w))
                rw::destroy_window(*w);
        app::help_window = app::settings_window = app::filenames_list_window = 0;
        app::kestrand_help_window = app::trinac_help_window = 0;
        cp::write_log = false;
        curvista_programs::hkl_gen_module = kept_hkl;
        curvista_result_files::prf_file_index = curvista_result_files::cif_block_count = 0;
        // Allocated by the McMaille file test only; the other arrays are released by
        // deallocate_arrays below.
        cp::select_point_X.free();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // Three named integers are passed although their values are not looked at here. A result other
    // than 1 fails the test with the command's number in the message.
    static void send(int id) {
        int a = 0, b = 0, c = 0;
        EXPECT_EQ(app::rw_control(id, a, b, c), 1) << id;
    }
    // Sends id and gives the log lines it wrote (the empty lines dropped).
    Lines logged(int id) {
        const std::size_t before = log_lines().size();
        send(id);
        const Lines all = log_lines();
        return Lines(all.begin() + static_cast<long>(before), all.end());
    }
    Lines log_lines() const {
        Lines out;
        for (const std::string &l : file_lines(cp::log_file))
            if (!l.empty())
                out.push_back(l);
        return out;
    }
    // from is an index into asked(). Taking asked().size() before an action and passing it here
    // restricts the result to the requests made since then, which lets one test run many cases
    // without clearing the record.
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind kind, std::size_t from = 0) const {
        std::vector<kit::Kit_Request> out;
        for (std::size_t i = from; i < asked().size(); ++i)
            if (asked()[i].kind == kind)
                out.push_back(asked()[i]);
        return out;
    }
    Lines boxes(std::size_t from = 0) const {
        Lines out;
        for (const auto &r : of_kind(kit::Ask_Kind::Message_Box, from))
            out.push_back(r.text);
        return out;
    }
    // A negative colour stands for a dialog that was cancelled; any other value is the colour
    // chosen.
    void colour_answer(int colour) {
        kit::Kit_Answer a;
        if (colour < 0)
            a.cancelled = true;
        a.colour = colour;
        answers.push_back(a);
    }
    // A default answer, queued for each program start that a test expects.
    void started() { answers.push_back(kit::Kit_Answer{}); }
    // n patterns of three points, (10, 100k), (20, 200k), (30, 300k), with errors of 10, for a
    // redraw to lay out.
    void patterns(int n) {
        // With sigma_arrays off the errors take a single column, allocated here for the whole
        // length.
        cp::sigma_arrays = false;
        cp::sigY.allocate(cp::Max_Points, 1, 10.0f);
        cp::NPAT = cp::nb_data_files = n;
        for (int k = 1; k <= n; ++k) {
            cp::nombre_de_points(k) = 3;
            for (int i = 1; i <= 3; ++i) {
                cp::X(i, k) = 10.0f * i;
                cp::Y(i, k) = 100.0f * i * k;
            }
            cp::trace_pattern(k) = true;
            // Only the names are set: no file is written under them, so a test that has a data
            // file read must write it itself.
            cp::data_file(k).name = "pattern" + std::to_string(k) + ".dat";
            cp::data_file(k).full_name = folder + "/" + cp::data_file(k).name;
        }
        // Patterns are counted from 1, as are the points within them.
        cp::selected_pattern = 1;
    }
};

// ---- Help and information windows -----------------------------------------------------------

TEST_F(Menu_Actions, NoDataWarningFromTheFrameWidthButtons) {
    // patterns() is not called, so both buttons must stop at the warning: one log line, one box
    // and no redraw.
    for (int id : {214, 215}) {
        const std::size_t from = asked().size();
        answer(1);
        EXPECT_EQ(logged(id), (Lines{" => WARNING: ! No data on screen!"}));
        const auto b = of_kind(kit::Ask_Kind::Message_Box, from);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].text, "! No data on screen!");
        EXPECT_EQ(b[0].title, "CURVISTA WARNING !");
    }
    // Asked after both buttons, so neither of them may have laid out the plot.
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

// With the settings file present the window shows its text; without it, a box tells so and the
// window lists the values in force. In both cases the window opened before is closed.
TEST_F(Menu_Actions, SettingsWindowFromTheFileOrPaintedFromTheDefaults) {
    cp::setting_file = folder + "/curvista.set";
    put(cp::setting_file, "[DIMENSIONS OF ARRAYS]\n Max_Patterns = 20\n");
    send(1123);
    // Sent a second time so that a window is already open; the count below then shows whether it
    // was replaced or left behind.
    send(1123);
    const int w = app::settings_window;
    ASSERT_TRUE(rw::window_exists(w));
    EXPECT_EQ(text_lines(rw::scroll_text(w)),
              (Lines{"[DIMENSIONS OF ARRAYS]", " Max_Patterns = 20"}));
    int open = 0;
    // Window handles are plain integers, so every handle from 1 to w + 49 is tried and the windows
    // that show this very text are counted. A forgotten first window would make the count 2.
    for (int h = 1; h < w + 50; ++h)
        open += rw::window_exists(h) && text_lines(rw::scroll_text(h)) ==
                                            Lines{"[DIMENSIONS OF ARRAYS]", " Max_Patterns = 20"};
    EXPECT_EQ(open, 1); // the first window was closed

    fs::remove(cp::setting_file);
    // Decides the N in the last line compared below.
    cp::sigma_arrays = false;
    answer(1);
    send(1123);
    EXPECT_EQ(boxes().back(), "Curvista setting file (curvista.set) does not exist. Default "
                              "parameters values will be used");
    EXPECT_FALSE(rw::window_exists(w));
    const Lines painted = text_lines(rw::scroll_text(app::settings_window));
    ASSERT_EQ(painted.size(), 8u);
    // The numbers are the array sizes SetUp put in force, not those of the deleted file, which
    // said 20 patterns.
    EXPECT_EQ(painted[2], " Max_Patterns =      6! max. number of patterns");
    EXPECT_EQ(painted[3], " Max_Points   =    100! max. number of data points");
    EXPECT_EQ(painted[6], "! Sigma arrays: N");
}

// A section runs from the line with the first heading up to, but not including, the line with the
// second. The indentation and the blank line inside are kept, while blanks at the end of a line
// are dropped.
TEST_F(Menu_Actions, HelpSectionBetweenTwoHeadings) {
    cp::curvista_directory = folder + "/plotter";
    put(cp::curvista_directory + "/docs/curvista.ins",
        "6.8 Integration\n  integrate\n  6.9 Profile fitting\n   pick the region\n\n"
        "   then fit  \n 6.10 Reload data file\n  reload\n");
    // The beginning of a heading is enough, and its indentation does not matter: "6.9 Profile"
    // finds "  6.9 Profile fitting".
    app::curvista_ins_text("6.9 Profile", "6.10 Reload");
    EXPECT_EQ(text_lines(rw::scroll_text(app::help_window)),
              (Lines{"  6.9 Profile fitting", "   pick the region", "", "   then fit"}));
    // A heading that is not there is said, not replaced by the file's last line.
    app::curvista_ins_text("7.1 Nothing", "7.2");
    EXPECT_EQ(text_lines(rw::scroll_text(app::help_window)),
              (Lines{"! Section \"7.1 Nothing\" not found in " + cp::curvista_directory +
                     "/docs/curvista.ins"}));
    // Without the file nothing is shown and the old window goes.
    const int w = app::help_window;
    // The handle was copied before this call, so the check can tell that the very window shown
    // until now has gone.
    fs::remove(cp::curvista_directory + "/docs/curvista.ins");
    app::curvista_ins_text("6.9 Profile", "6.10 Reload");
    EXPECT_FALSE(rw::window_exists(w));
    // The missing file is passed over without a message box, unlike the guides further down.
    EXPECT_TRUE(asked().empty());
}

// Reset all with picked background points: saved on Yes, then the file written is offered to
// the editor, which starts on it.
TEST_F(Menu_Actions, ResetSavesTheBackgroundPointsAndOpensThemInTheEditor) {
    patterns(1);
    cp::editor_program = "/usr/bin/editor";
    cp::version(cp::editor_entry) = "W";
    // The picked background points live in the slot just behind the data patterns, here pattern 2,
    // with nb_extra_patterns set to 1 to account for it.
    const int e = cp::NPAT + 1;
    cp::nombre_de_points(e) = 2;
    cp::X(1, e) = 20;
    cp::Y(1, e) = 100;
    cp::X(2, e) = 30;
    cp::Y(2, e) = 120;
    cp::background_points_count = 2;
    cp::nb_extra_patterns = 1;
    // The replies must be queued in the order of the questions: save or not, the file name, the
    // notice that the file was created, edit or not, and last the start of the editor. One missing
    // or misplaced reply would answer the wrong question.
    answer(1); // save them
    kit::Kit_Answer file;
    // Given without an extension; the check below on points.BGR shows that the command adds it.
    file.path = folder + "/points";
    answers.push_back(file);
    answer(1); // created
    answer(1); // edit them
    started();
    send(127);
    EXPECT_TRUE(fs::exists(folder + "/points.BGR"));
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].arguments, (Lines{"/usr/bin/editor", folder + "/points.BGR"}));
}

// The news file is looked for in the plotter's folder and the user's guide in the suite's folder,
// so the two folders are given different names here.
TEST_F(Menu_Actions, UserGuidesOpenInTheEditorFromTheirFolders) {
    cp::curvista_directory = folder + "/plotter";
    cp::kestrand_directory = folder + "/suite";
    cp::editor_program = "/usr/bin/editor";
    cp::version(cp::editor_entry) = "W";
    put(cp::curvista_directory + "/docs/kstr.inf", "news\n");
    put(cp::kestrand_directory + "/docs/kestrand.ins", "guide\n");
    struct Case {
        int id;
        std::string log, path;
    };
    const Case cases[] = {
        {1120, "> Display Kestrand news (kstr.inf)", cp::curvista_directory + "/docs/kstr.inf"},
        {1103, "> Edit KESTRAND user's guide (KESTRAND.ins file)",
         cp::kestrand_directory + "/docs/kestrand.ins"}};
    for (const Case &c : cases) {
        const std::size_t from = asked().size();
        started();
        EXPECT_EQ(logged(c.id), Lines{c.log});
        const auto p = of_kind(kit::Ask_Kind::Process, from);
        ASSERT_EQ(p.size(), 1u) << c.id;
        EXPECT_EQ(p[0].arguments, (Lines{"/usr/bin/editor", c.path}));
        // The editor is started without waiting for it, so the plot stays usable while the guide
        // is open.
        EXPECT_FALSE(p[0].wait);
    }
    // This guide was not written to the folder, so a box is expected in place of a program start,
    // and the count of starts stays at the two from the loop.
    answer(1);
    send(1108);
    EXPECT_EQ(boxes().back(), cp::curvista_directory + "/docs/wtrinac04.ins does not exist");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 2u);
}

// Help files are Windows-1252: the euro sign and the en dash of 0x80-0x9F, Å and ° above.
TEST_F(Menu_Actions, HelpTextsShowTheirWindows1252Characters) {
    cp::curvista_directory = folder + "/plotter";
    // The file holds single bytes, one per character, while the window text compared below is
    // Unicode. The blank after each escape also ends it: without one, a digit that followed would
    // be read as part of the hexadecimal number.
    put(cp::curvista_directory + "/docs/curvista.ins",
        "6.9 Profile\n  \x80 5 \x96 6 \xC5 \xB0\n6.10 Reload\n");
    app::curvista_ins_text("6.9 Profile", "6.10 Reload");
    EXPECT_EQ(rw::scroll_text(app::help_window), "6.9 Profile\n  \u20AC 5 \u2013 6 \u00C5 \u00B0");
}

// With the help option on, editing a file of a program shows that program's guide.
TEST_F(Menu_Actions, EditingAFileShowsItsGuide) {
    cp::curvista_directory = folder + "/plotter";
    cp::editor_program = "/usr/bin/editor";
    cp::version(cp::editor_entry) = "W";
    put(cp::curvista_directory + "/docs/curvista.ins",
        "1. Mouse\n2. From a .PIK file\n  edit it\n3. Handling mode.\n");
    put(cp::curvista_directory + "/docs/wtrinac04.ins", "trinac guide\n");
    struct Case {
        int id;
        bool help;
        std::string file;
        int *window;
        Lines shown;
    };
    // One file kind has its guide in a section of curvista.ins, one in a file of its own, and one
    // has none. The third row repeats the second with the help option off and expects no window.
    const Case cases[] = {
        {905, true, "fit.pik", &app::help_window, {"2. From a .PIK file", "  edit it"}},
        {906, true, "run.qdx", &app::trinac_help_window, {"trinac guide"}},
        {906, false, "run.qdx", &app::trinac_help_window, {}},
        {908, true, "run.ito", nullptr, {}},
    };
    for (const Case &c : cases) {
        cp::help_files = c.help;
        kit::Kit_Answer chosen;
        chosen.path = folder + "/" + c.file;
        // The file chosen in the dialog is answered first, then the start of the editor on it.
        answers.push_back(chosen);
        started();
        send(c.id);
        EXPECT_EQ(of_kind(kit::Ask_Kind::Process).back().arguments,
                  (Lines{"/usr/bin/editor", folder + "/" + c.file}));
        if (c.window) {
            EXPECT_EQ(rw::window_exists(*c.window) ? text_lines(rw::scroll_text(*c.window))
                                                   : Lines{},
                      c.shown)
                << c.id << " " << c.help;
            // Closed and zeroed after each row: the third row looks at the same handle as the
            // second and would otherwise find its window still open.
            if (*c.window != 0 && rw::window_exists(*c.window))
                rw::destroy_window(*c.window);
            *c.window = 0;
        }
    }
    // The first row's handle was zeroed in the loop, so a value other than 0 here could only come
    // from a later row.
    EXPECT_EQ(app::help_window, 0) << "no guide for an ITO file";
    cp::help_files = false;
}

TEST_F(Menu_Actions, GuideWindowsOfTheDialogsAndTheirMissingFiles) {
    cp::curvista_directory = folder + "/plotter";
    Lines guide;
    // A hundred lines, to show that a long guide reaches the window whole and in order.
    for (int i = 1; i <= 100; ++i)
        guide.push_back("line " + std::to_string(i));
    std::string text;
    for (const auto &l : guide)
        text += l + "\n";
    put(cp::curvista_directory + "/docs/wtrinac04.ins", text);
    app::wtrinac_ins_affichage();
    EXPECT_EQ(text_lines(rw::scroll_text(app::trinac_help_window)), guide);
    // Only the first guide was written, so the next call meets a missing file and needs a reply
    // for its box.
    answer(1);
    app::treor_ins_affichage();
    ASSERT_EQ(of_kind(kit::Ask_Kind::Message_Box).size(), 1u);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box)[0].text,
              cp::curvista_directory + "/docs/treor.ins does not exist");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box)[0].title, "Curvista message");
    // The suite folder comes from KESTRAND, its trailing "/" dropped.
    qputenv("KESTRAND", (folder + "/suite/").c_str());
    answer(1);
    app::kestrand_ins_affichage();
    // Removed at once, because the environment belongs to the whole process and would reach the
    // tests that run after this one.
    qunsetenv("KESTRAND");
    EXPECT_EQ(boxes().back(), folder + "/suite/docs/kestrand.ins does not exist");
    // A blank plotter folder makes the indexing guides silent.
    cp::curvista_directory.clear();
    app::wtrinac_ins_affichage();
    app::supercell_ins_affichage();
    // Still the two boxes from above: neither of the last two calls added one.
    EXPECT_EQ(boxes().size(), 2u);
}

// The same command switches the list on and off, and the check mark of its menu entry follows the
// window.
TEST_F(Menu_Actions, FileNamesWindowListsThePatternsTheFirstInRed) {
    patterns(3);
    EXPECT_EQ(logged(804), (Lines{"> Write files names in a window"}));
    EXPECT_EQ(app::menu_item(804)->flags & rw::MF_CHECKED, rw::MF_CHECKED);
    const int w = app::filenames_list_window;
    // The window starts on its heading: a scroll window shows no empty first line.
    EXPECT_EQ(text_lines(rw::scroll_text(w)),
              (Lines{"> List of data filenames :", "", "     1. pattern1.dat",
                     "     2. pattern2.dat", "     3. pattern3.dat"}));
    EXPECT_EQ(rw::scroll_line_colour(w, 3), 255);
    EXPECT_EQ(rw::scroll_line_colour(w, 4), 0);
    EXPECT_EQ(rw::scroll_line_colour(w, 5), 0);
    EXPECT_EQ(logged(804), (Lines{"> Don't write files names in a window"}));
    EXPECT_FALSE(rw::window_exists(w));
    EXPECT_EQ(app::menu_item(804)->flags & rw::MF_CHECKED, 0);
}

TEST_F(Menu_Actions, AboutBoxNamesTheProgramAndTheSuite) {
    answer(1);
    send(1139);
    const auto b = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].title, "About Curvista:");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the indented program name, whatever follows it.
    EXPECT_EQ(b[0].text.rfind(std::string(30, ' ') + "Curvista [Version: Feb. 2016]", 0), 0u);
    EXPECT_NE(b[0].text.find("Latkern diffraction suite"), std::string::npos);
}

// ---- Unit-cell volume --------------------------------------------------------------------------

TEST_F(Menu_Actions, UnitCellVolumeFromTheToolsMenu) {
    auto &hkl = curvista_programs::hkl_gen_module;
    struct Case {
        Lines fields;
        bool ok;
        std::string last_line; // empty: no box
    };
    const std::string head = std::string(30, ' ') + "           >>>> VOLUME (A3) = ";
    // The expected volumes come from a·b·c·sqrt(1 - cos²α - cos²β - cos²γ + 2·cosα·cosβ·cosγ). For
    // 3, 3, 5 with γ = 120 the root is sin 120 = 0.8660, and 45 × 0.8660 = 38.971. In the last row
    // 230.826 × 0.96456 = 222.645.
    const Case cases[] = {
        {{"10", "10", "10", "90", "90", "90"}, true, head + "       1000.000"},
        {{"3", "3", "5", "90", "90", "120"}, true, head + "         38.971"},
        {{"5.1", "6.2", "7.3", "81", "95", "102"}, true, head + "        222.645"},
    };
    for (const Case &c : cases) {
        // Set to a cell that no row uses, so the comparisons after the dialog show that the
        // accepted cell was copied into the generation module too.
        hkl.cell_lengths = {1, 1, 1};
        answer(1);
        typed.push_back({true, c.fields});
        const std::size_t from = asked().size();
        EXPECT_EQ(logged(1007), (Lines{"> Unit cell volume calculation"}));
        const auto b = of_kind(kit::Ask_Kind::Message_Box, from);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(text_lines(b[0].text).size(), 7u);
        EXPECT_EQ(text_lines(b[0].text).back(), c.last_line);
        EXPECT_EQ(b[0].title, "");
        EXPECT_FLOAT_EQ(hkl.cell_lengths[2], cp::cell_c);
        EXPECT_FLOAT_EQ(hkl.cell_angles[2], cp::cell_gamma);
    }
    EXPECT_EQ(titles.back(), "Enter unit cell parameters:");
    // The dialog opens with the last cell: F10.5 and F10.3.
    typed.push_back({false, {}});
    // Cancelled on purpose: only the texts the dialog opened with matter, and they show the last
    // accepted cell.
    send(1007);
    EXPECT_EQ(shown.back(), (Lines{"   5.10000", "   6.20000", "   7.30000", "    81.000",
                                   "    95.000", "   102.000"}));
}

// A refused or half-read cell must not reach the generation module or the stored volume, even
// where part of it has been taken into the plotter's own cell.
TEST_F(Menu_Actions, UnitCellRefusalsKeepTheGenerationCell) {
    auto &hkl = curvista_programs::hkl_gen_module;
    hkl.cell_lengths = {4, 4, 4};
    hkl.cell_angles = {90, 90, 90};
    const float volume = cp::cell_volume;
    struct Case {
        Lines fields;
        bool ok;
        float a, b, c; // the cell after
        int boxes;
    };
    // The rows build on each other, so their order matters. In the second, a and b are read before
    // the unreadable c, which stays at the 10 left by the first row. The blank and the cancelled
    // rows then leave 5, 6, 10 untouched. In the last, three angles of 120 give 1 - 3 × 0.25 - 2 ×
    // 0.125 = 0 under the root: the cell is flat and has no volume.
    const Case cases[] = {
        {{"0", "10", "10", "90", "90", "90"}, true, 10, 10, 10, 0}, // a below epsilon
        {{"5", "6", "x", "90", "90", "90"}, true, 5, 6, 10, 0},     // unreadable c
        {{"7", "7", "7", "90", "90", " "}, true, 5, 6, 10, 0},      // a blank field
        {{"7", "7", "7", "90", "90", "90"}, false, 5, 6, 10, 0},    // cancelled
        {{"7", "7", "7", "120", "120", "120"}, true, 7, 7, 7, 1},   // no lattice
    };
    for (const Case &c : cases) {
        const std::size_t from = asked().size();
        // A reply is queued only where a box is due, so that none is left over for the next row.
        if (c.boxes)
            answer(1);
        typed.push_back({c.ok, c.fields});
        send(1007);
        EXPECT_FLOAT_EQ(cp::cell_a, c.a) << c.fields[0];
        EXPECT_FLOAT_EQ(cp::cell_b, c.b) << c.fields[1];
        EXPECT_FLOAT_EQ(cp::cell_c, c.c) << c.fields[2];
        const Lines b = boxes(from);
        ASSERT_EQ(static_cast<int>(b.size()), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(b[0], "! The angles alpha, beta, gamma give no unit cell: no volume !");
        }
    }
    // Compared after all the rows, so none of them may have changed the generation cell.
    EXPECT_EQ(hkl.cell_lengths, (std::array<float, 3>{4, 4, 4}));
    EXPECT_FLOAT_EQ(cp::cell_volume, volume);
}

// ---- McMaille input
// ------------------------------------------------------------------------------

TEST_F(Menu_Actions, McMailleGuardsOfThePointsMenu) {
    patterns(1);
    struct Case {
        int peaks, points, x_space;
        std::string box; // empty: the dialog opens
    };
    // Each refusal fails one condition: nothing selected, enough peaks but another axis, too few
    // peaks. In the third row 19 peaks and 19 points are still refused, so the two counts are not
    // added together. The last row has 20 points and no peaks, and that is enough.
    const Case cases[] = {{0, 0, 1, "!No selected peaks !"},
                          {20, 0, 2, "! Data have to be displayed in 2theta!"},
                          {19, 19, 1, "!20 selected peaks are necessary to run McMaille!"},
                          {0, 20, 1, ""}};
    for (const Case &c : cases) {
        cp::nb_peaks = c.peaks;
        cp::selected_points_count = c.points;
        cp::x_space = c.x_space;
        const std::size_t dialogs = titles.size(), from = asked().size();
        if (!c.box.empty())
            answer(1);
        else
            typed.push_back({false, {}});
        // The log line is written before the guards, so it is there for refused rows as well.
        EXPECT_EQ(logged(414).front(), "> Save selected points for McMaille (black box mode");
        if (c.box.empty()) {
            EXPECT_EQ(titles.size(), dialogs + 1);
            EXPECT_EQ(titles.back(), "Input parameters for McMaille");
        } else {
            EXPECT_EQ(boxes(from), Lines{c.box});
        }
    }
}

TEST_F(Menu_Actions, McMailleFileOfTheSelectedPoints) {
    patterns(1);
    // Two dots in the name, to show that it is cut at the first one: scan.old.dat becomes
    // scan_mcmy.dat.
    cp::data_file(1).name = "scan.old.dat";
    cp::longueur_d_onde(1) = 1.5406f;
    cp::title_text = "";
    // The selection the mouse keeps, not the scratch pattern behind the data.
    const float points[] = {20.1f, 25.3f, 31.9f};
    cp::selected_points_count = 3;
    cp::select_point_X.allocate(10);
    for (int i = 1; i <= 3; ++i) {
        cp::select_point_X(i) = points[i - 1];
        // A decoy: if the points were taken from pattern 2, 99 would appear in the file in place
        // of the selected positions.
        cp::X(i, 2) = 99.0f;
    }
    cp::nombre_de_points(2) = 5;
    answer(1);
    // An empty title, a wavelength of 0 and a zero shift of -0.02. The zero wavelength is replaced
    // by the default one, and the empty title by a standard first line, as the checks below show.
    typed.push_back({true, {"", "0", "-0.02"}});
    app::dialog_box_mcmaille();
    // 1.5406 has no exact single-precision value; written with nine digits, the stored number
    // reads 1.54059994. In the file, with six decimals, it is 1.540600 again.
    EXPECT_EQ(shown.back(), (Lines{"", "1.54059994", "0"}));
    EXPECT_EQ(boxes(), Lines{"scan_mcmy.dat file has been created"});
    EXPECT_EQ(cp::mcmaille_file_name, "scan_mcmy.dat");
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), cp::default_wavelength);
    // The points carry no intensity of their own here, so each line gets 100.0.
    EXPECT_EQ(
        file_lines(folder + "/scan_mcmy.dat"),
        (Lines{" McMaille input parameters: ",
               "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)",
               "  1.540600  -0.020  3", "! List of 2theta positions, intensity (min.=20)",
               "       20.10000   100.0", "       25.30000   100.0", "       31.90000   100.0"}));
    // The zero shift is offered again; an unreadable wavelength writes nothing.
    fs::remove(folder + "/scan_mcmy.dat");
    typed.push_back({true, {"title", "abc", "0"}});
    app::dialog_box_mcmaille();
    EXPECT_EQ(shown.back()[2], "-0.02");
    EXPECT_FALSE(fs::exists(folder + "/scan_mcmy.dat"));
    // Still the one box from the first call: the refused input brings no message of success.
    EXPECT_EQ(boxes().size(), 1u);
}

// ---- Plot, options and points ------------------------------------------------------------------

TEST_F(Menu_Actions, FrameWidthButtonsStayWithinTheirLimits) {
    // Each press changes the width by 0.01 and holds it between 0.2 and 0.8. From 0.795 the sum
    // 0.805 is cut to 0.8, and from 0.205 the difference 0.195 is raised to 0.2. At the limit
    // itself the value stays, yet the plot is still redrawn.
    patterns(1);
    struct Case {
        int id;
        float from, to;
    };
    for (const Case c : {Case{214, 0.795f, 0.8f}, Case{214, 0.8f, 0.8f}, Case{215, 0.205f, 0.2f},
                         Case{215, 0.5f, 0.49f}}) {
        cp::frame_width_setting = c.from;
        // Forgets the redraw of the row before, so that the check after the command speaks for
        // this row alone.
        lkrn_test_support::forget_plot_layout();
        send(c.id);
        EXPECT_NEAR(cp::frame_width_setting, c.to, 1e-6f) << c.id << " " << c.from;
        EXPECT_TRUE(lkrn_test_support::plot_laid_out(1)) << c.id << " " << c.from;
    }
}

// Each command is sent twice, so its flag ends where it began and no test after this one inherits
// a changed value.
TEST_F(Menu_Actions, TogglesFlipTheirFlagAndLogTheirLine) {
    patterns(1);
    struct Case {
        int id;
        bool *flag;
        std::string when_set, when_cleared;
    };
    const Case cases[] = {
        {209, &cp::hidden_parts_shown, "> Plot hidden parts", "> Don't plot hidden parts"},
        {213, &cp::error_bars_on, "> Plot error barrs", "> Don't plot error barrs"},
        {704, &curvista_render::show_excluded_points, "> Don't plot in excluded regions",
         "> Plot in excluded regions"},
        {707, &cp::draw_diagonal, "> Don't plot the y = x line", "> Plot the y = x line"},
        {807, &cp::write_y_negative_graduations, "> Write Y negative graduations",
         "> Don't write Y negative graduations"},
        {803, &cp::write_file_names, "> Write files names on screen",
         "> Don't write files names on screen"}};
    for (const Case &c : cases) {
        // The starting value is read, not assumed. If the flag starts true, the first press clears
        // it and must log when_cleared, and the second logs when_set; if it starts false, the two
        // lines come the other way round.
        const bool start = *c.flag;
        lkrn_test_support::forget_plot_layout();
        EXPECT_EQ(logged(c.id), Lines{start ? c.when_cleared : c.when_set}) << c.id;
        EXPECT_NE(*c.flag, start);
        EXPECT_TRUE(lkrn_test_support::plot_laid_out()) << c.id;
        lkrn_test_support::forget_plot_layout();
        EXPECT_EQ(logged(c.id), Lines{start ? c.when_set : c.when_cleared}) << c.id;
        EXPECT_EQ(*c.flag, start);
        EXPECT_TRUE(lkrn_test_support::plot_laid_out()) << c.id;
    }
    // The file-name entry's check mark follows its flag, the refinement plot's copy too.
    EXPECT_EQ(app::menu_item(803)->flags & rw::MF_CHECKED, cp::write_file_names ? 8 : 0);
    EXPECT_EQ(cp::write_prf_filename, cp::write_file_names);

    // The plot order is a sign and not a bool, so it is tested apart from the table. Two presses
    // bring it back to 1.
    cp::ascending_plot_order = 1;
    EXPECT_EQ(logged(211), Lines{"> Change plot order: => negative order"});
    EXPECT_EQ(logged(211), Lines{"> Change plot order: => positive order"});
    EXPECT_EQ(cp::ascending_plot_order, 1);
}

TEST_F(Menu_Actions, AutomaticSearchesLogTheirLines) {
    const std::pair<int, std::string> cases[] = {
        {401, "> Automatic peak search procedure:"},
        {402, "> Automatic satellite  search procedure:"},
        {405, "> Automatic search for background points:"}};
    for (const auto &[id, line] : cases)
        EXPECT_EQ(logged(id), Lines{line}) << id; // no data: nothing after the line
    // The peak search needs one pattern and room for its list.
    patterns(2);
    // There is room, but there are two patterns, so only the count can stop the search. The second
    // half reverses this: one pattern and no room.
    cp::room_for_extra = true;
    EXPECT_EQ(logged(401), Lines{cases[0].second});
    patterns(1);
    cp::room_for_extra = false;
    EXPECT_EQ(logged(401), Lines{cases[0].second});
    // titles records even the dialogs that are cancelled, so an empty list means that none was
    // opened in any of the calls above.
    EXPECT_TRUE(titles.empty()) << "no threshold dialog";
    EXPECT_EQ(cp::NPAT, 1);
}

// "&Profile fitting" shows its guide section first, and only fits on the measured axis.
TEST_F(Menu_Actions, ProfileFittingShowsItsGuideAndNeedsTheMeasuredAxis) {
    cp::curvista_directory = folder + "/plotter";
    put(cp::curvista_directory + "/docs/curvista.ins",
        "6.8 Integration\n 6.9 Profile fitting\n  pick the region\n 6.10 Reload\n  again\n");
    patterns(1);
    // No fit result or peak list left by an earlier test.
    curvista_fit::fit_done = false;
    curvista_fit::peaks_search_mode = false;
    cp::help_files = true;
    cp::error_bars_on = true;
    // Q space, where the fit is refused. The guide is shown all the same, because it opens before
    // the axis is checked.
    cp::x_space = 2;
    answer(1);
    EXPECT_EQ(logged(612),
              (Lines{"> Fit calculation", " => Zolta not available: Plot in 2Theta space !"}));
    EXPECT_EQ(text_lines(rw::scroll_text(app::help_window)),
              (Lines{" 6.9 Profile fitting", "  pick the region"}));
    const auto shown = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "=> Plot in 2Theta space !");
    EXPECT_EQ(shown[0].title, "Curvista message: Zolta not available");
    EXPECT_FALSE(cp::mode_peak_fit);
    // Switched on above and found off here: the command turns the error bars off, and notes the
    // file to reload, even when the fit is then refused.
    EXPECT_FALSE(cp::error_bars_on);
    EXPECT_EQ(cp::reload_file_name, folder + "/pattern1.dat");

    // On the measured axis without a peak list the region is picked with the mouse.
    cp::help_files = false;
    cp::x_space = 1;
    lkrn_test_support::forget_plot_layout();
    EXPECT_EQ(logged(612), Lines{"> Fit calculation"});
    EXPECT_TRUE(cp::mode_peak_fit);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // The box from the refused call is the only one; on the measured axis the command goes
    // straight into the picking mode.
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).size(), 1u);
}

// The log is the natural one; Y·Q² takes Y back out of its log first.
TEST_F(Menu_Actions, YScalesAndTheQ2ScaleOnlyInQ) {
    patterns(1);
    cp::y_scale_linear = true;
    cp::y_scale_log = cp::y_scale_q2 = false;
    // Asking for the scale already in force does nothing and writes no log line.
    EXPECT_TRUE(logged(302).empty()); // in force already
    EXPECT_EQ(logged(303), Lines{"> Change Y scale to log(Y)"});
    EXPECT_TRUE(cp::y_scale_log);
    EXPECT_NEAR(cp::Y(1, 1), std::log(100.0), 1e-5);
    EXPECT_NEAR(cp::Y(3, 1), std::log(300.0), 1e-5);
    cp::x_space = 1;
    // Outside Q space the request is logged but refused: Y stays in its logarithm.
    EXPECT_EQ(logged(305), Lines{"> Change Y scale to Y(Q).Q2"});
    EXPECT_TRUE(cp::y_scale_log);
    EXPECT_NEAR(cp::Y(1, 1), std::log(100.0), 1e-5);
    cp::x_space = 2;
    send(305);
    EXPECT_TRUE(cp::y_scale_q2);
    EXPECT_FALSE(cp::y_scale_log);
    // Y holds ln 100 = 4.605 at this point. Taking it back to 100 and multiplying by 10² gives
    // 10000; multiplying the logarithm itself would give about 460. X still holds 10, because only
    // x_space was set by hand.
    EXPECT_NEAR(cp::Y(1, 1), 10.0 * 10.0 * 100.0, 1e-1);
    EXPECT_NEAR(cp::Y(3, 1), 30.0 * 30.0 * 300.0, 1.0);
}

TEST_F(Menu_Actions, XSpaceConversionsNeedTheirConstant) {
    patterns(1);
    // With none of the axis kinds known and no wavelength or profile at hand, the conversion has
    // to ask for its constant.
    cp::data_2theta = cp::data_tof = cp::data_energy = false;
    cp::wavelength_ok = cp::p1_ok = cp::prf_on_screen = cp::powder_cif_read = false;
    cp::x_space = 1;
    // No reply is queued, so the question is cancelled, and the axis, the points and the screen
    // must all stay as they were.
    EXPECT_EQ(logged(503), Lines{"> Plot in Q space"}); // the wavelength question cancelled
    EXPECT_TRUE(cp::data_2theta); // an axis of unknown kind is taken as 2theta
    EXPECT_EQ(cp::x_space, 1);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    typed.push_back({true, {"1.5406"}});
    // The entry is enabled first, so that the grayed flag found afterwards must come from the
    // change to Q.
    rw::update_menu_item(*app::menu_item(802), 0);
    send(503);
    EXPECT_EQ(cp::x_space, 2);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out(1));
    // The first point is at 2theta = 10, so theta is 5 degrees. With the wavelength 1.5406, Q =
    // 4π·sin θ/λ is about 0.7109 and d = λ/(2·sin θ) about 8.838.
    const double theta = 5.0 * std::numbers::pi / 180;
    EXPECT_NEAR(cp::X(1, 1), 4 * std::numbers::pi * std::sin(theta) / 1.5406, 1e-5);
    EXPECT_EQ(app::menu_item(802)->flags & rw::MF_GRAYED, rw::MF_GRAYED);
    // No reply is queued here either: the wavelength typed for Q serves for d, and a new question
    // would have been cancelled.
    EXPECT_EQ(logged(504), Lines{"> Plot in d space"});
    EXPECT_EQ(cp::x_space, 3);
    EXPECT_NEAR(cp::X(1, 1), 1.5406 / (2 * std::sin(theta)), 1e-4);
}

TEST_F(Menu_Actions, MicrostructurePlotsSwitchBetweenTheirForms) {
    patterns(1);
    cp::nombre_de_points(1) = 2;
    cp::X(1, 1) = 0.2f;
    cp::Y(1, 1) = 0.04f;
    cp::X(2, 1) = 0.5f;
    cp::Y(2, 1) = 0.01f;
    cp::ass_plot = true;
    cp::nb_extra_patterns = 1;
    EXPECT_EQ(logged(508), Lines{" > Change from a ASS to a WHP plot"});
    EXPECT_TRUE(cp::whp_plot && cp::microstructure_plot);
    EXPECT_FALSE(cp::ass_plot);
    // The extra pattern announced above is dropped, since it belongs to the form of plot being
    // left.
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    // For the first point sqrt(0.04)/0.2 = 1 and 0.04/0.2 = 0.2. The second, (0.5, 0.01), becomes
    // (0.2, 0.02).
    EXPECT_NEAR(cp::X(1, 1), 1.0f, 1e-6f); // sqrt(y)/x
    EXPECT_NEAR(cp::Y(1, 1), 0.2f, 1e-6f); // y/x
    send(510);
    EXPECT_TRUE(cp::ass_plot && !cp::whp_plot);
    // The way back is x = y'/x'² and y = y'²/x'²: for the second point 0.02/0.04 = 0.5 and
    // 0.0004/0.04 = 0.01. Both points return to their first values within rounding.
    EXPECT_NEAR(cp::X(1, 1), 0.2f, 1e-5f);
    EXPECT_NEAR(cp::Y(1, 1), 0.04f, 1e-6f);
    EXPECT_NEAR(cp::X(2, 1), 0.5f, 1e-5f);
    EXPECT_NEAR(cp::Y(2, 1), 0.01f, 1e-6f);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    EXPECT_EQ(logged(511), Lines{" > Save data as a ASS file"});
    EXPECT_EQ(of_kind(kit::Ask_Kind::Save_File).size(), 1u);
}

// Escape in the tool bar's profile-file dialog leaves the plot shown as it was.
TEST_F(Menu_Actions, CancelledProfileDialogKeepsThePlot) {
    // The state of a profile on screen is set by hand, without reading a file. Had the command
    // cleared the plot before asking for the new file, these values would be gone after the
    // cancel.
    cp::NPAT = 1;
    cp::prf_on_screen = cp::kestrand_prf_read = true;
    cp::current_format = 101;
    cp::data_file_name = folder + "/shown.prf";
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    EXPECT_EQ(logged(2017).front(), "> Open a .PRF file:");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Open_File).size(), 1u);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_TRUE(cp::prf_on_screen);
    EXPECT_TRUE(cp::kestrand_prf_read);
    EXPECT_EQ(cp::data_file_name, folder + "/shown.prf");
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

// A Jana profile opened, then the suite's own profile file of curve 1 read again.
TEST_F(Menu_Actions, RefinementOutputOpenedAndReloaded) {
    const fs::path data(LATKERN_TEST_DATA);
    fs::copy_file(data / "curvista/profiles/jana_2waves.prf", folder + "/run.prf");
    fs::copy_file(data / "output/prf_tabbed_3.prf", folder + "/own.prf");
    // The default format decides which kind of profile is asked for, as the title of the file
    // dialog shows.
    cp::default_profile_format = 102;
    kit::Kit_Answer chosen;
    chosen.path = folder + "/run.prf";
    answers.push_back(chosen);
    EXPECT_EQ(logged(2017).front(), "> Open a .PRF file:");
    const auto dialogs = of_kind(kit::Ask_Kind::Open_File);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "Select a Jana2000/2006 .PRF file :");
    EXPECT_TRUE(cp::jana_prf_read);
    EXPECT_EQ(cp::prf_file_short_name, "run.prf");
    EXPECT_GT(cp::nombre_de_points(1), 0);
    EXPECT_EQ(cp::working_directory, folder + "/");
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();

    // Reload: the screen cleared, the file of curve 1 read again in its format: four curves,
    // the first of four points from 19.971424.
    cp::write_log = true;
    // Reading the profile back must give four curves again. The flag set below for the suite's own
    // kind leads to format 101, although the file opened just before was a Jana one.
    cp::NPAT = 4;
    cp::data_file(1).full_name = folder + "/own.prf";
    cp::kestrand_prf_read = true;
    EXPECT_EQ(logged(703),
              (Lines{"> Reload PRF file", "format   : 101", "file name: " + folder + "/own.prf"}));
    EXPECT_EQ(cp::prf_file_short_name, "own.prf");
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_NEAR(cp::X(1, 1), 19.971424f, 2e-5);
    EXPECT_TRUE(app::prf_reload);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    // The reload leaves this flag set and TearDown does not clear it, so it is cleared here for
    // the tests that follow.
    app::prf_reload = false;
}

TEST_F(Menu_Actions, ColoursCancelledChangeNothing) {
    patterns(1);
    struct Case {
        int id;
        int *colour;
    };
    const Case cases[] = {{217, &cp::excluded_region_colour}, {312, &cp::background_colour},
                          {313, &cp::intro_text_colour},      {314, &cp::plot_background_colour},
                          {315, &cp::plot_frame_colour},      {808, &cp::title_colour},
                          {811, &cp::x_graduations_color},    {813, &cp::indices_color}};
    for (const Case &c : cases) {
        *c.colour = 12345;
        // Each row is first cancelled, which must change neither the colour nor the screen, and
        // then answered with 255, which must change both.
        colour_answer(-1);
        send(c.id);
        EXPECT_EQ(*c.colour, 12345) << c.id;
        EXPECT_FALSE(lkrn_test_support::plot_laid_out()) << c.id;
        colour_answer(255);
        send(c.id);
        EXPECT_EQ(*c.colour, 255) << c.id;
        EXPECT_TRUE(lkrn_test_support::plot_laid_out(1)) << c.id;
        lkrn_test_support::forget_plot_layout();
    }
    // Eight commands, each asking twice.
    EXPECT_EQ(of_kind(kit::Ask_Kind::Colour).size(), 16u);
    // The cancel lines: 808 without a value, 809 with the colour it keeps.
    cp::x_legend_color = 77;
    colour_answer(-1);
    EXPECT_EQ(logged(809), Lines{" > Select X legend color: 77"});
    colour_answer(-1);
    EXPECT_EQ(logged(808), Lines{"> Select main legend color:"});
    colour_answer(1000);
    EXPECT_EQ(logged(808), Lines{" > Select main legend color: 1000"});
}

TEST_F(Menu_Actions, PointListsRefusedWhenEmptyAndTheDisplayCancelled) {
    patterns(1);
    answer(1);
    answer(1);
    send(407);
    send(409);
    EXPECT_EQ(boxes(), (Lines{"!No selected background points !", "!No selected points !"}));
    // One pattern: counters and modes cleared, the pattern kept.
    cp::selected_points_count = cp::background_points_count = 4;
    curvista_render::mode_selected_points = true;
    // With one pattern there is nothing behind the data to remove, so only the counters and the
    // picking mode are cleared, and the plot is not redrawn.
    send(419);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::selected_points_count + cp::background_points_count, 0);
    EXPECT_FALSE(curvista_render::mode_selected_points);
    EXPECT_FALSE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // A search list behind the data goes.
    cp::NPAT = 2;
    // The list about to be removed is also the selected pattern, so the selection must move back
    // to pattern 1 instead of pointing behind the data.
    cp::selected_pattern = 2;
    cp::peaks_present = true;
    send(419);
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::selected_pattern, 1);
    EXPECT_FALSE(cp::peaks_present);
    EXPECT_EQ(app::menu_item(417)->flags & rw::MF_GRAYED, rw::MF_GRAYED);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

// ---- Calculations and the Rietveld plot
// ----------------------------------------------------------

TEST_F(Menu_Actions, ReloadTakesTheDataFileOfAFitResultAndKeepsItsSettings) {
    const std::string zlt = folder + "/scan_PF.ZLT";
    // The result file is not plotted itself: its lines name the data file and the format, 16, with
    // which that file is then read.
    put(zlt, "fit of scan\n Data file: " + folder + "/scan.dat\n Format   : 16\nrest\n");
    put(folder + "/scan.dat", "10 5\n10.5 7\n11 6\n");
    cp::zlt_file = true;
    cp::data_file_name = zlt;
    // The reload resets the plotter before it reads the file. The excluded regions, their display
    // switch and the resolution value are set here to show that they are carried across that
    // reset.
    cp::nb_excluded_regions = 2;
    cp::ALOW(1) = 0;
    cp::AHIGH(1) = 10;
    cp::ALOW(2) = 100;
    cp::AHIGH(2) = 120;
    curvista_render::show_excluded_points = true;
    cp::irf_file_name = "";
    cp::resolution_w = 0.004f;
    // The reset puts the log switch back to its default: only the first line is written.
    EXPECT_EQ(logged(613), (Lines{"> Reload data file"}));
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::data_file(1).full_name, folder + "/scan.dat");
    EXPECT_EQ(cp::data_file(1).format_number, 16);
    // Three points, as in scan.dat, so the data file was read and not the text of the fit result.
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 7.0f);
    EXPECT_EQ(cp::nb_excluded_regions, 2);
    EXPECT_FLOAT_EQ(cp::AHIGH(2), 120);
    EXPECT_TRUE(curvista_render::show_excluded_points);
    EXPECT_FLOAT_EQ(cp::resolution_w, 0.004f);
    EXPECT_EQ(cp::reload_file_name, folder + "/scan.dat");
    EXPECT_TRUE(cp::room_for_extra);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
}

TEST_F(Menu_Actions, FontsChosenOrCancelled) {
    patterns(1);
    kit::Kit_Answer f;
    f.font.typeface = "Courier";
    f.font.points = 14;
    answers.push_back(f);
    const Lines l = logged(818);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].rfind(" > Select Y graduations font: ", 0), 0u);
    EXPECT_NE(cp::font_y_graduations, 0);
    EXPECT_EQ(rw::font_data(cp::font_y_graduations).points, 14);
    const int kept = cp::title_font;
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    // A cancelled choice writes no log line and keeps the font, whereas the accepted one above
    // logged its line.
    EXPECT_TRUE(logged(814).empty());
    EXPECT_EQ(cp::title_font, kept);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // A local list that hides the fixture's titles: these come from the kit's font requests, not
    // from the modal dialogs.
    Lines titles;
    for (const auto &r : of_kind(kit::Ask_Kind::Font))
        titles.push_back(r.title);
    EXPECT_EQ(titles, (Lines{"Select a font for Y gradutions: ", "Select a font for the title: "}));
}

// ---- External programs, tools, help and the tool bar --------------------------------------------

// A pattern over X 5 to 20 and Y -1000 to 1000, its window held while the buttons move it:
// the redraw keeps the window the button made.
TEST_F(Menu_Actions, PlotWindowButtons) {
    patterns(1);
    const float xs[] = {5, 12.5f, 20}, ys[] = {-1000, 0, 1000};
    for (int i = 1; i <= 3; ++i) {
        cp::X(i, 1) = xs[i - 1];
        cp::Y(i, 1) = ys[i - 1];
    }
    // Without this the redraw after each button would choose its own window, and the limits
    // compared below would not be those the button made.
    cp::keep_plot_window = true;
    // The ends of the data, to which three of the buttons refer: start of the pattern, end of the
    // pattern and whole pattern.
    cp::x_min_data = 5;
    cp::x_max_data = 20;
    struct Case {
        int id;
        // The limits before the button and those expected after it. y2 and y_range come last with
        // defaults, so only the row that needs other values has to give them.
        float x1, x2, y1, x1_after, x2_after, y1_after, y2_after;
        float y2 = 100;
        float y_range = 0; // 0: the window's height
    };
    // A step is a tenth of the range. Zooming in from 10-11 takes 0.1 off each end; zooming out
    // from 10.1-10.9 adds 0.08 and gives 10.02-10.98. Going to the start or the end keeps the
    // width of 1. In the row with the bottom at 95 and a range of 100, lowering the top by 10
    // would bring it to 90, below the bottom, so the bottom goes to 85 instead.
    const Case cases[] = {
        {2005, 10, 11, 0, 10.1f, 10.9f, 0, 100},
        {2006, 10.1f, 10.9f, 0, 10.02f, 10.98f, 0, 100},
        {2001, 10, 11, 0, 5, 6, 0, 100},
        {2004, 10, 11, 0, 19, 20, 0, 100},
        {2002, 10, 11, 0, 9.9f, 10.9f, 0, 100},
        {2007, 10, 11, 0, 5, 20, 0, 100},
        {2008, 10, 11, 0, 10, 11, 0, 90},
        {2008, 10, 11, 95, 10, 11, 85, 100, 100, 100}, // would cross: bottom lowered
        {2011, 10, 11, 0, 10, 11, 10, 110},
        {2012, 10, 11, 0, 10, 11, -10, 90}};
    for (const Case &c : cases) {
        cp::x_min_user = c.x1;
        cp::x_max_user = c.x2;
        cp::x_range = c.x2 - c.x1;
        cp::y_min_user = c.y1;
        cp::y_max_user = c.y2;
        cp::y_range = c.y_range != 0 ? c.y_range : c.y2 - c.y1;
        // Cleared before each row, so that a flag found set afterwards was set by this button.
        cp::x_grad_min_auto = cp::x_grad_max_auto = cp::y_grad_min_auto = cp::y_grad_max_auto =
            false;
        send(c.id);
        EXPECT_NEAR(cp::x_min_user, c.x1_after, 1e-5f) << c.id;
        EXPECT_NEAR(cp::x_max_user, c.x2_after, 1e-5f) << c.id;
        EXPECT_NEAR(cp::y_min_user, c.y1_after, 1e-4f) << c.id;
        EXPECT_NEAR(cp::y_max_user, c.y2_after, 1e-4f) << c.id;
        // The buttons up to 2007 act on X and the later ones on Y. Each turns the automatic
        // graduations on for its own axis and leaves the other axis alone.
        const bool x_axis = c.id <= 2007;
        EXPECT_EQ(cp::x_grad_min_auto && cp::x_grad_max_auto, x_axis) << c.id;
        EXPECT_EQ(cp::y_grad_min_auto && cp::y_grad_max_auto, !x_axis) << c.id;
    }
}

TEST_F(Menu_Actions, ProgramsStartAsArgumentListsWithoutWaiting) {
    cp::working_directory = folder + "/";
    cp::curvista_directory = "/opt/curvista";
    cp::vosil_program = "vosil";
    cp::gquevalt_program = "\"/opt/b v/gquevalt\" -small";
    cp::denscope_program = "";
    cp::link_exe(2) = "/usr/bin/xeyes -fg red";
    struct Case {
        int id;
        Lines arguments; // empty: refused with a box
    };
    // A bare program name such as vosil is looked for in the plotter's folder. Quotes keep a path
    // with a blank in one piece, while options behind it become arguments of their own. An empty
    // setting starts nothing and brings a box.
    const Case cases[] = {{902, {"xdg-open", folder + "/"}},
                          {927, {"/opt/curvista/vosil"}},
                          {928, {"/opt/b v/gquevalt", "-small"}},
                          {929, {}},
                          {949, {}},
                          {2021, {"tks"}},
                          {2022, {"absensor"}},
                          {2025, {"/usr/bin/xeyes", "-fg", "red"}}};
    for (const Case &c : cases) {
        const std::size_t from = asked().size();
        if (c.arguments.empty())
            answer(1);
        else
            started();
        send(c.id);
        const auto p = of_kind(kit::Ask_Kind::Process, from);
        if (c.arguments.empty()) {
            EXPECT_TRUE(p.empty()) << c.id;
            ASSERT_EQ(boxes(from).size(), 1u) << c.id;
            EXPECT_NE(boxes(from)[0].find(c.id == 929 ? "the Denscope program" : "calculator"),
                      std::string::npos);
            continue;
        }
        ASSERT_EQ(p.size(), 1u) << c.id;
        EXPECT_EQ(p[0].arguments, c.arguments) << c.id;
        EXPECT_FALSE(p[0].wait) << c.id;
    }
    // The last row that started a program is the one kept for running again, both as a list of
    // arguments and as the typed command.
    EXPECT_EQ(curvista_programs::redo_arguments, (Lines{"/usr/bin/xeyes", "-fg", "red"}));
    EXPECT_EQ(cp::redo_command, "/usr/bin/xeyes -fg red");
}

TEST_F(Menu_Actions, UserProgramsLogTheirOrdinal) {
    // Program k is started by command 929 + k, so 941 is the twelfth. It stands in the list
    // because its ending is th and not nd, although the number ends in 2.
    for (int k : {1, 2, 3, 4, 12}) {
        cp::user_progr(k) = "/bin/true";
        cp::user_progr_name(k) = "prog" + std::to_string(k);
    }
    const std::pair<int, const char *> cases[] = {
        {930, "1st"}, {931, "2nd"}, {932, "3rd"}, {933, "4th"}, {941, "12th"}};
    for (const auto &[id, ord] : cases) {
        started();
        EXPECT_EQ(logged(id).front(), std::string("> Run ") + ord +
                                          " program defined by the user: prog" +
                                          std::to_string(id - 929));
    }
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 5u);
}

TEST_F(Menu_Actions, HelpFilesSwitchChecksItsEntry) {
    cp::help_files = false;
    EXPECT_EQ(logged(1125), Lines{"> Display Help Files in windows"});
    EXPECT_TRUE(cp::help_files);
    EXPECT_EQ(app::menu_item(1125)->flags & rw::MF_CHECKED, rw::MF_CHECKED);
    EXPECT_EQ(logged(1125), Lines{"> Don't display Help Files in windows"});
    EXPECT_EQ(app::menu_item(1125)->flags & rw::MF_CHECKED, 0);
}

// Previous and next work in two ways: by the number in the file name for a multi-pattern profile,
// and by the list of the folder's files when browsing. Neither goes past its first or last file.
TEST_F(Menu_Actions, ProfileSteppingThroughAMultiPatternProfile) {
    namespace rfiles = curvista_result_files;
    const fs::path own = fs::path(LATKERN_TEST_DATA) / "output/prf_tabbed_3.prf";
    // Puts the plotter on one pattern out of count. The name shown stays run_1.prf whatever the
    // position, so the next name must be made from the position: at 9 the next file is run_10.prf.
    auto at = [&](int position, int count) {
        cp::NPAT = 4;
        cp::multi_pattern_profile = true;
        cp::powder_cif_read = false;
        rfiles::prf_file_index = position;
        rfiles::cif_block_count = count;
        cp::data_file(1).full_name = folder + "/run_1.prf";
    };
    at(1, 12);
    EXPECT_TRUE(logged(2015).empty()); // the first pattern has no previous one
    at(9, 12);
    fs::copy_file(own, folder + "/run_10.prf");
    EXPECT_EQ(logged(2016), (Lines{"> Load next PRF file"}));
    EXPECT_EQ(cp::current_format, 101);
    EXPECT_EQ(cp::prf_file_short_name, "run_10.prf");
    EXPECT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_EQ(rfiles::prf_file_index, 10);
    EXPECT_TRUE(cp::multi_pattern_profile);
    EXPECT_TRUE(lkrn_test_support::plot_laid_out());
    lkrn_test_support::forget_plot_layout();
    // The previous file would be run_2.prf, which was not copied to the folder: a box names it,
    // and the profile read before stays the current one.
    at(3, 12);
    answer(1);
    send(2015);
    EXPECT_EQ(boxes(), Lines{" ! The " + folder + "/run_2.prfdoesn't exist !"});
    EXPECT_EQ(cp::prf_file_short_name, "run_10.prf");

    // The profile files of the folder, in their list.
    cp::multi_pattern_profile = false;
    rfiles::prf_browsing = true;
    rfiles::prf_file_list = {folder + "/a.prf", folder + "/b.prf"};
    rfiles::prf_file_count = 2;
    // The position counts from 1, so 2 of 2 is the last file.
    rfiles::prf_file_index = 2;
    cp::write_log = true;
    EXPECT_TRUE(logged(2016).empty()); // the last one has no next
    fs::copy_file(own, folder + "/a.prf");
    send(2015);
    EXPECT_EQ(cp::prf_file_short_name, "a.prf");
    EXPECT_EQ(rfiles::prf_file_index, 1);
    EXPECT_TRUE(rfiles::prf_browsing);
    // Reading it lists the folder again: every file of it, by name.
    EXPECT_EQ(rfiles::prf_file_list, (Lines{"a.prf", "curvista.log", "run_10.prf"}));
    // TearDown resets the position and the block count but not the browsing state or the list, so
    // they are cleared here.
    rfiles::prf_browsing = false;
    rfiles::prf_file_list.clear();
    rfiles::prf_file_count = 0;
}

} // namespace
