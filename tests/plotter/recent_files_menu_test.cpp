// The configuration as the window makes it (the kit's system and the present folder), and
// the File menu's recent files.
#include "plotter/menus/recent_files_menu.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <set>
#include <string>

#include "plotter/state/plot_config.h"
#include "plotter/window/curvista_main.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

using Recent_Files_Menu = Plotter_Test;

// The expected folder is read again at the check, so this holds only while nothing between
// Configure_Plotter() and the check changes the working folder.
TEST_F(Recent_Files_Menu, ConfigurationTakesTheKitsSystemAndThePresentFolder) {
    p::Configure_Plotter();
    const auto &c = p::Plot_Config;
    EXPECT_EQ(c.OsKind, w::OsLinux);
    EXPECT_EQ(c.OsTag, "LINU");
    EXPECT_EQ(c.PathSeparator, '/');
    EXPECT_EQ(c.WorkDirAtStart, fs::current_path().string());
    EXPECT_EQ(c.ProgramName, "Curvista-2006");
}

TEST_F(Recent_Files_Menu, EntriesEmptyAndBlank) {
    p::Register_Plotter_Resources();
    w::WindowOpen(-1, -1, 800, 500, p::Main_Menu, "recent", p::Toolbar_Start);
    // Three kinds of entry are covered: a name, the "-" that marks an unused slot, and a lone
    // blank. The blank is not taken for an unused slot, so item 3 below stays enabled and shows
    // only blanks after its number.
    p::Plot_Config.RecentFiles = {"/d/a.dat", "-", " ", "-", "-"};
    p::Update_Recent_Files_Menu();
    // "/d/a.dat" has 8 characters, so 192 blanks fill the name up to 200. The "1. " in front is
    // not counted in the 200, which makes 203 characters in all.
    EXPECT_EQ(w::WMenuGetString(40038), "1. /d/a.dat" + std::string(200 - 8, ' '));
    EXPECT_EQ(w::WMenuGetState(40038, w::ItemEnabled), 1);
    EXPECT_EQ(w::WMenuGetString(40067), "2. <Empty>");
    EXPECT_EQ(w::WMenuGetState(40067, w::ItemEnabled), 0);
    EXPECT_EQ(w::WMenuGetString(40068), "3. " + std::string(200, ' '));
    EXPECT_EQ(w::WMenuGetState(40068, w::ItemEnabled), 1);
}

// Names of other letters than ASCII are shown as their letters (an older list's Latin-1 too)
// and each item keeps the bytes of its name.
TEST_F(Recent_Files_Menu, EntriesShowTheirLettersAndKeepTheirBytes) {
    p::Register_Plotter_Resources();
    w::WindowOpen(-1, -1, 800, 500, p::Main_Menu, "recent", p::Toolbar_Start);
    const struct {
        // The name in the third case holds the single byte fc, which is not valid UTF-8, and must
        // be shown as the Latin-1 letter. The other names are valid UTF-8.
        const char *name, *shown;
    } cases[] = {{"/data/Messdaten M\xc3\xa4rz/PbSO4.dat", "/data/Messdaten M\u00e4rz/PbSO4.dat"},
                 {"/home/\xe5\xb1\xb1\xe7\x94\xb0/run 3.xy", "/home/\u5c71\u7530/run 3.xy"},
                 {"/alt/Gr\xfcn.dat", "/alt/Gr\u00fcn.dat"},
                 {"/d/with blanks/a.dat", "/d/with blanks/a.dat"},
                 {"/d/\xc3\x85ngstr\xc3\xb6m.xye", "/d/\u00c5ngstr\u00f6m.xye"}};
    for (std::size_t k = 0; k < std::size(cases); ++k)
        p::Plot_Config.RecentFiles[k] = cases[k].name;
    p::Update_Recent_Files_Menu();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].shown);
        const std::string number = std::to_string(k + 1) + ". ";
        const std::string bytes = number + cases[k].name;
        // The fill counts bytes, not letters: a two-byte letter takes two of the 200 places.
        EXPECT_EQ(w::WMenuGetString(p::Recent_Items[k]),
                  bytes + std::string(number.size() + 200 - bytes.size(), ' '));
        // The search goes through all descendants of each top-level widget, so one action can be
        // met twice; the set counts it once. trimmed() takes off the blanks that fill the text.
        std::set<QAction *> found; // a menu is a window of its own, and its parent's child
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QAction *a : top->findChildren<QAction *>())
                if (a->text().trimmed() == QString::fromUtf8(number + cases[k].shown))
                    found.insert(a);
        EXPECT_EQ(found.size(), 1u);
    }
}

} // namespace
