// The outside applications with their Browse buttons, and the buffer-file extension: the
// fields and file dialogs asked, and the settings they leave.
#include <string>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
using Stub = lkrn_test_support::Curvista_Seam_Stub;

// Runs the applications and extension dialogs against a stub that plays the user, then compares
// the settings left with those before. A test queues its answers first, calls the dialog, and
// afterwards reads what the stub recorded: titles, texts, shown fields and file dialogs asked.
// SetUp fills the seven application settings with awkward values, and settings() returns them in
// the order of the dialog's rows, so index 0 is row 1. Presses on Browse happen through a callback
// that runs while the dialog is open.
class Applications : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        cp::editor_program = "xdg-open";
        // The trailing blanks are deliberate: they must not show in the field, and OK stores the
        // name without them.
        cp::browser_program = "firefox  ";
        cp::postscript_viewer = "gv";
        cp::pdf_reader = "evince";
        // Quoted because the path holds a blank; Browse has to propose it without the quotes.
        cp::bmp_viewer = "\"/opt/x y/viewer\"";
        cp::hgl_viewer = "";
        cp::cif_viewer = "/usr/bin/vesta";
    }
    static std::vector<std::string> settings() {
        return {cp::editor_program, cp::browser_program, cp::postscript_viewer, cp::pdf_reader,
                cp::bmp_viewer,     cp::hgl_viewer,      cp::cif_viewer};
    }
};

// Browse on a quoted setting opens the dialog on the file itself and writes the choice,
// unquoted, into the field before the button.
TEST_F(Applications, BrowseUnquotesAndFillsTheFieldBeforeTheButton) {
    std::vector<std::string> fields_after;
    // Two answers for three presses: the third file dialog finds none left and counts as
    // cancelled.
    stub.file_answers = {"/opt/x y/other viewer", "/usr/bin/feh"};
    answer({});
    // The callback hangs on the answer queued just above, so answer() has to come first.
    stub.dialog_answers.back().while_open = [&](std::span<curvista_seam::Dialog_Item> it) {
        // A row is label, field, button, counted from 0, so the button of row r is item 3r - 1:
        // row 5 gives 14.
        Stub::press(it, 14); // row 5, BMP viewer
        Stub::press(it, 2);  // row 1, editor
        Stub::press(it, 17); // row 6, cancelled
        // Items without a buffer are skipped, so the index into fields_after is the row number
        // less one.
        for (const auto &i : it)
            if (i.buffer)
                fields_after.push_back(*i.buffer);
    };
    const auto before = settings();
    dl::define_system_applications();
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "Define system applications:");
    // Seven rows of three items, then OK and Cancel: 7 * 3 + 2 = 23.
    ASSERT_EQ(d.texts.size(), 23u);
    EXPECT_EQ(d.texts[3], "Browser:");
    EXPECT_EQ(d.texts[20], "Browse");
    EXPECT_EQ(d.texts[21], "OK");
    EXPECT_EQ(d.shown[1], "firefox") << "without trailing blanks";
    ASSERT_EQ(stub.file_asks.size(), 3u);
    EXPECT_EQ(stub.file_asks[0].title, "Select BMP viewer");
    EXPECT_EQ(stub.file_asks[0].proposed, "/opt/x y/viewer");
    EXPECT_EQ(stub.file_asks[1].title, "Select editor");
    EXPECT_EQ(stub.file_asks[2].title, "Select HGL viewer");
    EXPECT_EQ(stub.file_asks[0].filters[0].name, "executable file");
    EXPECT_EQ(fields_after[4], "/opt/x y/other viewer");
    EXPECT_EQ(fields_after[0], "/usr/bin/feh");
    EXPECT_EQ(fields_after[5], "");
    EXPECT_TRUE(cp::dialog_ok);
    // Three settings differ: the two chosen by Browse, and the browser, which loses its blanks
    // although nobody touched its row.
    auto expected = before;
    expected[0] = "/usr/bin/feh";
    expected[1] = "firefox";
    expected[4] = "/opt/x y/other viewer";
    EXPECT_EQ(settings(), expected);
}

TEST_F(Applications, CancelAfterBrowseChangesNoSetting) {
    stub.file_answers = {"/usr/bin/feh", "/usr/bin/okular"};
    cancel();
    // Items 14 and 11 are the buttons of rows 5 and 4. Both choices reach the fields, but Cancel
    // must keep them out of the settings.
    stub.dialog_answers.back().while_open = [](std::span<curvista_seam::Dialog_Item> it) {
        Stub::press(it, 14);
        Stub::press(it, 11);
    };
    const auto before = settings();
    dl::define_system_applications();
    EXPECT_EQ(stub.file_asks.size(), 2u);
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(settings(), before);
}

// dat, .dat and *.dat;*.xy give *.dat; an empty field is refused and the extension kept.
TEST_F(Applications, ExtensionAnswers) {
    struct Case {
        const char *typed, *ext;
        int ok;
    };
    // The first extension counts and ends at a semicolon or comma, and leading blanks go. The long
    // one is cut so that the result, with its star and dot, holds 16 characters.
    const Case cases[] = {{"dat", "*.dat", 1},
                          {".dat", "*.dat", 1},
                          {"*.dat;*.xy", "*.dat", 1},
                          {"*.cif", "*.cif", 1},
                          {"  xy, dat", "*.xy", 1},
                          {"", "*.old", 0},
                          {"averyveryverylongext", "*.averyveryveryl", 1}};
    for (const Case &c : cases) {
        // Set anew for each case, so that the refused empty field visibly keeps *.old.
        std::string ext = "*.old";
        answer({c.typed});
        dl::get_extension_box(ext);
        EXPECT_EQ(last_dialog().title, "Curvista: create buffer file");
        EXPECT_EQ(last_dialog().shown[0], "*.old");
        EXPECT_EQ(ext, c.ext) << c.typed;
        EXPECT_EQ(cp::success_flag, c.ok) << c.typed;
    }
    std::string ext = "*.dat";
    // The last case left the flag at 1, so the 0 below comes from Cancel.
    cancel();
    dl::get_extension_box(ext);
    EXPECT_EQ(cp::success_flag, 0);
    EXPECT_EQ(ext, "*.dat");
}

} // namespace
