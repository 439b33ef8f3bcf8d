// The Help menu's manuals, notes and web pages: which folder, which program.
#include "tests/tools/tks/window/tks_test_util.h"

namespace lkrn_tks_test {
namespace {

using lkrn_tks::Toolbar_Settings;
using Words = std::vector<std::string>;

using Tks_Documents = Tks_Test;

TEST_F(Tks_Documents, EachKindOpensInItsProgram) {
    Toolbar_Settings.editor = "gedit";
    lkrn_tks::Toolbar_Command(40050); // Vosil Manual (HTML): under the suite folder itself
    lkrn_tks::Toolbar_Command(40092); // Help Files, Vosil
    lkrn_tks::Toolbar_Command(40015); // Text Files, SuperCell: in the editor
    lkrn_tks::Toolbar_Command(40093); // PDF Files, Vosil: no PDF viewer set
    Toolbar_Settings.pdf_viewer = "evince";
    lkrn_tks::Toolbar_Command(40064);
    lkrn_tks::Toolbar_Command(40013); // the web page in the browser
    Toolbar_Settings.browser = "";
    lkrn_tks::Toolbar_Command(40016); // no browser: nothing
    std::vector<Words> all;
    for (const auto &r : asked())
        all.push_back(r.arguments);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(asked()[0].kind, kit::Ask_Kind::Help);
    EXPECT_EQ(all[0], (Words{"firefox", suite + "vosil_htman/index.htm"}));
    EXPECT_EQ(all[1], (Words{"firefox", suite + "Html/vosil.html"}));
    EXPECT_EQ(all[2], (Words{"gedit", suite + "Docs/SuperCell.inf"}));
    EXPECT_EQ(all[3], (Words{"xdg-open", suite + "Docs/vosil.pdf"}));
    EXPECT_EQ(all[4], (Words{"evince", suite + "Docs/Stackfel_Manual.pdf"}));
    EXPECT_EQ(all[5].front(), "firefox");
}

TEST_F(Tks_Documents, NoteInTheLaunchersEditorWindow) {
    fs::create_directories(suite + "Docs");
    write_text(suite + "Docs/SuperCell.inf", "supercell notes\n");
    lkrn_tks::Toolbar_Command(40015);
    EXPECT_GT(lkrn_tks::Toolbar_State.editor_window, 0);
    EXPECT_TRUE(asked().empty());
}

TEST_F(Tks_Documents, FileKindFiltersAsListed) {
    const std::pair<int, std::string> cases[] = {
        {40051, "Kestrand Studio File|*.kst;*.lkf|"},
        {40059, "XY/XYS File|*.xy; *.xys|"},
        {40023, "Microestructural Information File|*.mic|"},
        {40131, "Info to be Pasted in PCR Files|*.tpcr|"},
    };
    for (const auto &[command, filter] : cases) {
        cancel();
        lkrn_tks::Toolbar_Command(command);
        EXPECT_EQ(asked().back().filter, filter);
        EXPECT_EQ(asked().back().title, "Select Kestrand Suite Files");
    }
}

} // namespace
} // namespace lkrn_tks_test
