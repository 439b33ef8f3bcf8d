// The preferences file: its layout, the read-back of a written file, the old layouts and the
// failures of each section.
#include "plotter/state/plot_preferences.h"

#include <sstream>

#include "library/runtime/files.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
namespace fs = std::filesystem;
using lkrn_test_support::Records_Test;

class Preferences_File : public Records_Test {
protected:
    void SetUp() override {
        Records_Test::SetUp();
        configure();
        p::Init_Directories();
        p::Reset_Plot_Styles();
    }
    fs::path file() const { return suite / "cvplt050.set"; }
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(read_file(file()));
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }
    void write_lines(const std::vector<std::string> &v) {
        std::string t;
        for (const auto &l : v)
            t += l + "\n";
        write_file(file(), t);
    }
    static bool same(const p::Plot_Preferences_Type &a, const p::Plot_Preferences_Type &b) {
        const auto ts = [](const p::Text_Style &t) {
            return std::vector<int>{t.colour, t.position, t.font, t.style, t.size};
        };
        bool ok =
            a.window_width == b.window_width && a.window_height == b.window_height &&
            a.startup_background == b.startup_background && a.text_editor == b.text_editor &&
            a.suite_folder == b.suite_folder && a.refinement_exe == b.refinement_exe &&
            a.console_prefix == b.console_prefix && a.single_title == b.single_title &&
            a.multi_title == b.multi_title && a.contour_title == b.contour_title &&
            a.frame_background == b.frame_background && ts(a.title_style) == ts(b.title_style) &&
            ts(a.legend_style) == ts(b.legend_style) && ts(a.yscale_style) == ts(b.yscale_style) &&
            a.ydiff.colour == b.ydiff.colour && a.hide_negative == b.hide_negative &&
            a.ignore_excluded_sides == b.ignore_excluded_sides &&
            a.contour_colours == b.contour_colours && a.contour_levels == b.contour_levels &&
            a.contour_granularity == b.contour_granularity && a.surface_type == b.surface_type &&
            a.qv_excluded_colour == b.qv_excluded_colour &&
            a.qv_show_excluded == b.qv_show_excluded && a.graph3d_title == b.graph3d_title;
        for (int k = 0; k < p::Profile_Slots; ++k)
            ok = ok && a.curves[k].line_colour == b.curves[k].line_colour &&
                 a.curves[k].marker_size == b.curves[k].marker_size &&
                 a.curves[k].match_colour == b.curves[k].match_colour;
        return ok;
    }
};

TEST_F(Preferences_File, WrittenFileReadsBackTheSameRecord) {
    auto &pr = p::Plot_Preferences;
    pr.window_width = 1024;
    pr.text_editor = "kate";
    pr.single_title = "PbSO4 at 295 K";
    pr.curves[11] = {255, 2, 3, 65280, 7, 9, false};
    pr.title_style = {12345, 4, 3, 6, 25};
    pr.contour_colours[19] = 42;
    pr.contour_levels = 12;
    pr.ignore_excluded_sides = true;
    pr.qv_show_excluded = false;
    bool failed = true;
    std::string message;
    p::Write_Preferences_File(failed, message, "global");
    ASSERT_FALSE(failed);
    const p::Plot_Preferences_Type written = pr;
    p::Reset_Plot_Styles();
    pr.window_width = 1;
    pr.text_editor = "x";
    p::Read_Preferences_File(file().string(), failed, message);
    ASSERT_FALSE(failed) << message;
    EXPECT_TRUE(same(pr, written));

    const auto l = lines();
    ASSERT_EQ(l.size(), 59u);
    EXPECT_EQ(l[1], "Curvista-2006 Version: 0.50 Dec. 2026");
    EXPECT_EQ(l[7].size(), 200u);  // the text editor at full width
    EXPECT_EQ(l[29].size(), 50u);  // the single title
    EXPECT_EQ(l[44].size(), 120u); // the contour title
    EXPECT_EQ(l[13], "wkstr");
    EXPECT_EQ(l[14], "xterm -e");
}

TEST_F(Preferences_File, DefaultsLayout) {
    bool failed = true;
    std::string message;
    p::Write_Preferences_File(failed, message, "local");
    ASSERT_FALSE(failed);
    const auto l = lines();
    EXPECT_EQ(l[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
    EXPECT_EQ(l[3], "  800  500   8571010  16711680  T");
    EXPECT_EQ(l[5], "  F  T");
    EXPECT_EQ(l[16], "       255         0         1       255         2         5  T");
    EXPECT_EQ(l[42], "  12632256  T  F  T  T");
    EXPECT_EQ(l[46], "         1        20        30");
    EXPECT_EQ(l[47].substr(0, 20), "  12517376  16449536");
    EXPECT_EQ(l[57], "  T");
    // Local and global are one file here.
    EXPECT_EQ(p::Preferences_File_Path("local"), p::Preferences_File_Path("global"));
    EXPECT_EQ(p::Preferences_File_Path("global"), file().string());
}

TEST_F(Preferences_File, OlderAndDamagedFiles) {
    bool failed = true;
    std::string message;
    p::Write_Preferences_File(failed, message, "global");
    const auto good = lines();
    struct Case {
        const char *what;
        std::function<std::vector<std::string>(std::vector<std::string>)> edit;
        std::string message; // "" reads completely
        std::function<void()> check;
    };
    const Case cases[] = {
        {"no lines 14 and 15",
         [](auto v) {
             v.erase(v.begin() + 13, v.begin() + 15);
             return v;
         },
         "",
         [] {
             EXPECT_EQ(p::Plot_Preferences.refinement_exe, "old_exe");
             EXPECT_EQ(p::Plot_Preferences.console_prefix, "old prefix");
             EXPECT_EQ(p::Plot_Preferences.qv_excluded_colour, 12632256);
         }},
        // Both lines there: the program whatever its name, as it was written (the file read
        // one line out and failed, losing every preference).
        {"line 14 without the refinement program's name",
         [](auto v) {
             v[13] = "refiner";
             return v;
         },
         "",
         [] {
             EXPECT_EQ(p::Plot_Preferences.refinement_exe, "refiner");
             EXPECT_EQ(p::Plot_Preferences.console_prefix, "xterm -e");
             EXPECT_EQ(p::Plot_Preferences.qv_excluded_colour, 12632256);
         }},
        {"blank line 14",
         [](auto v) {
             v[13] = "";
             return v;
         },
         "",
         [] {
             EXPECT_EQ(p::Plot_Preferences.refinement_exe, "old_exe");
             EXPECT_EQ(p::Plot_Preferences.console_prefix, "xterm -e");
             EXPECT_EQ(p::Plot_Preferences.qv_excluded_colour, 12632256);
         }},
        {"only the console prefix after line 13",
         [](auto v) {
             v.erase(v.begin() + 13);
             return v;
         },
         "",
         [] {
             EXPECT_EQ(p::Plot_Preferences.refinement_exe, "old_exe");
             EXPECT_EQ(p::Plot_Preferences.console_prefix, "xterm -e");
             EXPECT_EQ(p::Plot_Preferences.qv_excluded_colour, 12632256);
         }},
        {"blank line 15",
         [](auto v) {
             v[14] = "";
             return v;
         },
         "", [] { EXPECT_EQ(p::Plot_Preferences.console_prefix, "old prefix"); }},
        {"a letter in line 33",
         [](auto v) {
             v[32] = "  12345678         2         x         5        30";
             return v;
         },
         "",
         [] {
             const auto &t = p::Plot_Preferences.title_style;
             EXPECT_EQ(t.colour, 12345678);
             EXPECT_EQ(t.position, 2);
             EXPECT_EQ(t.font, 9); // the old value, from the bad item on
             EXPECT_EQ(t.size, 99);
             EXPECT_EQ(p::Plot_Preferences.qv_excluded_colour, 12632256);
         }},
        {"ends after line 40",
         [](auto v) {
             v[39] = "       111         0         1         2         5";
             v.resize(40);
             return v;
         },
         "Error reading PRF preferences values",
         [] { EXPECT_EQ(p::Plot_Preferences.ycalc.colour, 111); }},
        {"a bad number in line 4",
         [](auto v) {
             v[3] = " 1000  abc   8571010  16711680  T";
             return v;
         },
         "Error reading main window preferences values",
         [] {
             EXPECT_EQ(p::Plot_Preferences.window_width, 1000);
             EXPECT_EQ(p::Plot_Preferences.window_height, 77);
         }},
        {"header and section titles changed",
         [](auto v) {
             v[0] = "anything";
             v[2] = "else";
             v[15] = "<-- changed -->";
             return v;
         },
         "", [] {}},
    };
    for (const Case &c : cases) {
        write_lines(c.edit(good));
        p::Reset_Plot_Styles();
        auto &pr = p::Plot_Preferences;
        pr.refinement_exe = "old_exe";
        pr.console_prefix = "old prefix";
        pr.title_style = {1, 1, 9, 9, 99};
        pr.window_height = 77;
        pr.qv_excluded_colour = 5;
        failed = false;
        message.clear();
        p::Read_Preferences_File(file().string(), failed, message);
        EXPECT_EQ(failed, !c.message.empty()) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        c.check();
    }
    p::Read_Preferences_File((home / "none.set").string(), failed, message);
    EXPECT_TRUE(failed);
    EXPECT_EQ(message, "Unable to read setting file");
}

TEST_F(Preferences_File, AFailedWriteKeepsTheOldFileAndSaysSo) {
    bool failed = true;
    std::string message;
    p::Write_Preferences_File(failed, message, "global");
    const std::string before = read_file(file());
    p::Plot_Preferences.window_width = 1600;
    lkrn_runtime::fail_next_write(ENOSPC);
    p::Write_Preferences_File(failed, message, "global");
    EXPECT_TRUE(failed);
    EXPECT_EQ(message, "Unable to write setting file");
    EXPECT_EQ(read_file(file()), before);
}

} // namespace
