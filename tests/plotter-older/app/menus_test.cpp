// The menu bar walked record by record against a transcribed table, and the entries that
// the settings name.
#include "plotter-older/app/menus.h"

#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;

// One menu entry flattened out of the tree: depth is 0 on the bar itself, and children counts
// direct children only. Nesting is thus compared without following pointers.
struct Record {
    int depth, id, flags, children;
    std::string accelerator, label, status;
};

// Reads one record per line, with seven fields split at '|' in the order depth, id, flags,
// children, accelerator, label, status. Blank lines and those starting with '#' are skipped.
std::vector<Record> transcribed() {
    std::vector<Record> out;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/menu_bar.txt", std::ios::binary);
    EXPECT_TRUE(in);
    for (std::string l; std::getline(in, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        std::vector<std::string> f;
        // Splitting by hand keeps empty fields, the last one included: "a||" gives "a" and two
        // empty strings. Entries without an accelerator or status text therefore still have seven
        // fields.
        for (std::size_t p = 0;;) {
            const std::size_t bar = l.find('|', p);
            f.push_back(l.substr(p, bar == std::string::npos ? std::string::npos : bar - p));
            if (bar == std::string::npos)
                break;
            p = bar + 1;
        }
        EXPECT_EQ(f.size(), 7u) << l;
        // EXPECT does not stop the function, so this guards the indexing. A malformed line is left
        // out, and the record count then fails as well.
        if (f.size() == 7)
            out.push_back({std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), f[4],
                           f[5], f[6]});
    }
    return out;
}

// Each parent is written before its children, which is the order the table must have for the
// comparison by index.
void walk(std::span<rw::Menu_Item_Type> items, int depth, std::vector<Record> &out) {
    for (rw::Menu_Item_Type &m : items) {
        out.push_back(
            {depth, m.command_id, m.flags, m.child_count, m.accelerator, m.label, m.status_text});
        if (m.child_count > 0)
            walk({m.children, static_cast<std::size_t>(m.child_count)}, depth + 1, out);
    }
}

class Menu_Bar : public lkrn_test_support::Kit_Test {
protected:
    // The menus are not built here, so that a test can change the settings first and then call
    // menu_definition.
    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        cp::help_files = false;
        cp::rietveld_program_name = "Kestrand";
    }
    // These settings are globals, so a test that changed them must not pass its values on.
    void TearDown() override {
        cp::deallocate_arrays();
        cp::help_files = false;
        cp::rietveld_program_name = "Kestrand";
        Kit_Test::TearDown();
    }
};

TEST_F(Menu_Bar, EveryRecordAsTheTableHasIt) {
    app::menu_definition();
    ASSERT_EQ(app::menu_bar.size(), 11u);
    std::vector<Record> built;
    walk(app::menu_bar, 0, built);
    const std::vector<Record> expected = transcribed();
    // Checks the table itself, so that a truncated data file cannot pass; the next line makes
    // indexing both lists by i valid.
    ASSERT_EQ(expected.size(), 307u);
    ASSERT_EQ(built.size(), expected.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        const Record &b = built[i], &e = expected[i];
        SCOPED_TRACE("record " + std::to_string(i + 1) + ": " + e.label);
        EXPECT_EQ(b.depth, e.depth);
        EXPECT_EQ(b.id, e.id);
        EXPECT_EQ(b.flags, e.flags);
        EXPECT_EQ(b.children, e.children);
        EXPECT_EQ(b.accelerator, e.accelerator);
        EXPECT_EQ(b.label, e.label);
        EXPECT_EQ(b.status, e.status);
    }
    // Direct children only: these add up to 182, and with the 11 headers make 193 of the 307
    // records. The other 114 lie deeper.
    const std::vector<int> lengths = {25, 20, 9, 16, 14, 29, 9, 11, 22, 11, 16};
    for (std::size_t m = 0; m < 11; ++m)
        EXPECT_EQ(app::menu_bar[m].child_count, lengths[m]);
    for (int absent : {104, 118, 124, 131, 206, 301, 410, 1131, 214, 918})
        EXPECT_EQ(app::menu_item(absent), nullptr) << absent;
    ASSERT_NE(app::menu_item(16385), nullptr);
    EXPECT_EQ(app::menu_item(16385)->label, "E&xit");
    EXPECT_EQ(app::menu_item(917)->accelerator, "ctrl+f");
}

TEST_F(Menu_Bar, EntriesThatTheSettingsName) {
    cp::user_file_extension(2) = "*.cif";
    // The trailing blanks must be trimmed, giving "Edit CIF files" below.
    cp::user_file_name(2) = "CIF files   ";
    cp::user_progr_name(12) = "Refine2";
    cp::user_progr_help(12) = "second refinement";
    cp::web_site_name(5) = "Crystallography Open Database";
    cp::web_site_comment(5) = "COD web site";
    cp::help_files = true;
    // An empty name leaves its place in the sentence, hence the two spaces in "Run  Rietveld
    // program".
    cp::rietveld_program_name.clear();
    // Has to follow the settings above, because the labels and status texts are made from them at
    // this point.
    app::menu_definition();
    EXPECT_EQ(app::menu_item(911)->label, "*.cif");
    EXPECT_EQ(app::menu_item(911)->status_text, "Edit CIF files");
    EXPECT_EQ(app::menu_item(910)->status_text, "Edit ");
    EXPECT_EQ(app::menu_item(941)->label, "Refine2");
    EXPECT_EQ(app::menu_item(941)->status_text, "second refinement");
    EXPECT_EQ(app::menu_item(1138)->label, "Crystallography Open Database");
    EXPECT_EQ(app::menu_item(1138)->status_text, "Link to the COD web site");
    EXPECT_EQ(app::menu_item(917)->status_text, "Run  Rietveld program");
    EXPECT_EQ(app::menu_item(1125)->flags, rw::MF_CHECKED);
}

} // namespace
