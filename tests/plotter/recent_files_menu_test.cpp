// The configuration as the window makes it (the kit's system and the present folder), and
// the File menu's recent files.
#include "plotter/menus/recent_files_menu.h"

#include <filesystem>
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
    p::Plot_Config.RecentFiles = {"/d/a.dat", "-", " ", "-", "-"};
    p::Update_Recent_Files_Menu();
    EXPECT_EQ(w::WMenuGetString(40038), "1. /d/a.dat" + std::string(200 - 8, ' '));
    EXPECT_EQ(w::WMenuGetState(40038, w::ItemEnabled), 1);
    EXPECT_EQ(w::WMenuGetString(40067), "2. <Empty>");
    EXPECT_EQ(w::WMenuGetState(40067, w::ItemEnabled), 0);
    EXPECT_EQ(w::WMenuGetString(40068), "3. " + std::string(200, ' '));
    EXPECT_EQ(w::WMenuGetState(40068, w::ItemEnabled), 1);
}

} // namespace
