// The format questions asked before a file is read, the counts and INSTRM=11 kinds asked by
// some readers, the reading box and the microstructure plot choice.
#include <string>
#include <utility>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
using Place = std::pair<int, int>;

// Opens the format boxes and the smaller questions asked around a read, and checks the number each
// choice becomes. The format dialogs write the global current_format and the caller's file filter,
// and remember their last choice for the next opening; the INSTRM=11 question does not. The
// reading box is one window at a time, recorded in a global and with an owner reached through a
// hook. SetUp fills the three format tables with numbered entries, so a wrong row shows in the
// text.
class Formats : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        // Entries end in blanks on purpose: the button texts and the filter must come out without
        // them.
        const auto fill = [](cp::Array1<cp::format_entry> &table, const std::string &tag) {
            for (int i = 1; i <= table.size(); ++i)
                table(i) = {"*." + tag + std::to_string(i) + "   ",
                            " " + std::to_string(i) + ". " + tag + " format   "};
        };
        fill(cp::curvista_data_file, "pat");
        fill(cp::curvista_raw_data_file, "raw");
        fill(cp::prof_fit_file, "out");
        // Button and format numbers differ by table: 2 is data button 2, 56 is raw button 6 (50 +
        // 6), and 101 is profile button 2 (99 + 2).
        cp::default_pattern_format = 2;
        cp::default_raw_format = 56;
        cp::default_profile_format = 101;
    }
    // Holds a pair that no table contains, so a Cancel that touched it would show.
    curvista_seam::File_Filter filter{"kept", "*.kept"};
};

TEST_F(Formats, TheThreeFormatDialogs) {
    // The item indices below rest on this size: choices are items 2 to 17, then OK and Cancel at
    // 18 and 19.
    ASSERT_EQ(cp::curvista_data_file.size(), 16);
    answer({}, 7);
    dl::dialog_box_format(filter);
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "      Format of the data file      ");
    EXPECT_EQ(d.width, 170);
    EXPECT_EQ(d.texts[0], "Format of data file:");
    EXPECT_EQ(d.texts[2], " 1. pat format");
    EXPECT_EQ(d.places[2], Place(10, 31));
    // Rows are 11 units apart: 31 + 15 * 11 = 196 for the sixteenth.
    EXPECT_EQ(d.places[17], Place(10, 196));
    EXPECT_EQ(d.places[18], Place(10, 218));
    EXPECT_EQ(d.places[19], Place(60, 218));
    EXPECT_EQ(d.states[1], 1) << "the default format proposed";
    EXPECT_EQ(cp::current_format, 7);
    EXPECT_EQ(filter.name, " 7. pat format");
    EXPECT_EQ(filter.pattern, "*.pat7");

    // Cancel: no format, the filter pair left; the next opening shows the last choice.
    filter = {"kept", "*.kept"};
    cancel();
    dl::dialog_box_format(filter);
    // Cancel sets 0 rather than leaving the 7 of the earlier choice, so the old format cannot be
    // used by mistake.
    EXPECT_EQ(cp::current_format, 0);
    EXPECT_EQ(filter.name, "kept");
    EXPECT_EQ(last_dialog().states[6], 1);

    answer({}, 3);
    dl::dialog_box_format_raw_data(filter);
    EXPECT_EQ(last_dialog().title, "      Format of the raw data file      ");
    EXPECT_EQ(last_dialog().width, 150);
    EXPECT_EQ(last_dialog().states[5], 1) << "format 56 proposed first";
    // Third raw button: 50 + 3.
    EXPECT_EQ(cp::current_format, 53);
    EXPECT_EQ(filter.pattern, "*.raw3");
    cancel();
    dl::dialog_box_format_raw_data(filter);
    EXPECT_EQ(cp::current_format, 0);
    EXPECT_EQ(last_dialog().states[2], 1);

    // Cleared first, so that the true checked below is set by choosing the fifth entry.
    cp::debvin_gra_read = false;
    answer({}, 5);
    dl::select_rietveld_format(filter);
    EXPECT_EQ(last_dialog().title, "      Format of Rietveld data file      ");
    EXPECT_EQ(last_dialog().texts[0], "Format of Rietveld/profile data file:");
    EXPECT_EQ(last_dialog().states[1], 1);
    // Fifth profile button: 99 + 5, as the numbers of this table start at 100.
    EXPECT_EQ(cp::current_format, 104);
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(cp::debvin_gra_read);
    EXPECT_EQ(filter.name, " 5. out format");
    cancel();
    dl::select_rietveld_format(filter);
    EXPECT_EQ(cp::current_format, 0);
    EXPECT_FALSE(cp::dialog_ok);
}

TEST_F(Formats, CountsAndInstrm11Kinds) {
    answer({}, 2);
    EXPECT_EQ(dl::instrm11_data_type(), 2);
    EXPECT_EQ(last_dialog().title, "INSTRM = 11 data file:");
    EXPECT_EQ(last_dialog().states, std::vector<int>({1, 0}));
    EXPECT_EQ(last_dialog().places[2], Place(30, 50));
    // Asked again right after an answer of 2, to show that this question opens on its first button
    // regardless.
    answer({});
    EXPECT_EQ(dl::instrm11_data_type(), 1);
    EXPECT_EQ(last_dialog().states, std::vector<int>({1, 0})) << "always normalised first";
    cancel();
    EXPECT_EQ(dl::instrm11_data_type(), 0);
    EXPECT_FALSE(cp::dialog_ok);

    int cps = 0;
    // The second button gives 1, not 2, and the blanks after the colon are cut from the title.
    answer({}, 2);
    dl::dialog_box_cps(cps, "scan.xrdml :  ");
    EXPECT_EQ(last_dialog().title, "scan.xrdml :");
    EXPECT_EQ(last_dialog().states, std::vector<int>({1, 0}));
    EXPECT_EQ(cps, 1);
    EXPECT_TRUE(cp::dialog_ok);
    // Cancel clears dialog_ok but leaves cps at 1.
    cancel();
    dl::dialog_box_cps(cps, "x !");
    EXPECT_EQ(last_dialog().states, std::vector<int>({0, 1}));
    EXPECT_EQ(cps, 1);
    EXPECT_FALSE(cp::dialog_ok);
}

TEST_F(Formats, OneReadingBoxAtATime) {
    int owner = 0;
    // The hook returns a reference to a local variable, through which the box code writes its
    // window number. It must be cleared before the test returns, or it would point at a dead
    // variable.
    dl::box_owner_window = [&owner]() -> int & { return owner; };
    cp::current_file_name = "/data/run 7/scan.dat   ";
    dl::create_reading_data_box("read");
    const int first = dl::reading_data_box;
    EXPECT_NE(first, 0);
    EXPECT_EQ(owner, first);
    EXPECT_EQ(last_dialog().title, "/data/run 7/scan.dat:");
    EXPECT_EQ(last_dialog().texts, std::vector<std::string>({"Curvista is reading the data"}));
    // Opening a second box closes the first: its number is no longer a window, and one title
    // remains.
    dl::create_reading_data_box("process");
    EXPECT_FALSE(curvista_seam::window_exists(first));
    EXPECT_EQ(stub.window_titles.size(), 1u);
    EXPECT_EQ(last_dialog().texts[0], "Processing data for plot. Please wait ...");
    // A word other than read or process gets the third text.
    dl::create_reading_data_box("other");
    EXPECT_EQ(last_dialog().texts[0], "Reading and process the data");
    // Closing clears both records, the box number and the owner, so that neither names a window
    // that is gone.
    dl::close_reading_data_box();
    EXPECT_TRUE(stub.window_titles.empty());
    EXPECT_EQ(owner, 0);
    EXPECT_EQ(dl::reading_data_box, 0);
    dl::box_owner_window = nullptr;
}

TEST_F(Formats, MicrostructurePlotsNeverMix) {
    struct Case {
        bool whp, ass;
        int radio;
        bool ok, whp_after, ass_after;
    };
    // A kind is refused while the other is held: whp with button 2, or ass with button 1. The
    // flags then stay as they were. The same kind again, or none held, is accepted.
    const Case cases[] = {
        {false, false, 2, true, false, true}, {true, false, 2, false, true, false},
        {true, false, 1, true, true, false},  {false, true, 2, true, false, true},
        {false, true, 1, false, false, true}, {false, false, 1, true, true, false},
    };
    for (const Case &c : cases) {
        cp::whp_plot = c.whp;
        cp::ass_plot = c.ass;
        stub.boxes.clear();
        answer({}, c.radio);
        dl::ksmic_dialog_box();
        EXPECT_EQ(cp::dialog_ok, c.ok);
        EXPECT_EQ(cp::whp_plot, c.whp_after);
        EXPECT_EQ(cp::ass_plot, c.ass_after);
        EXPECT_EQ(stub.boxes.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(stub.boxes[0].text, "WHP and ASS plots can not be mixed: please Reset !!");
        }
    }
    EXPECT_EQ(last_dialog().title, "- Select microstructural plot - ");
    // The last choice is offered again; Cancel changes nothing.
    cancel();
    // The last case chose button 1 with nothing held, which is why the first button is on and
    // whp_plot is still true.
    dl::ksmic_dialog_box();
    EXPECT_EQ(last_dialog().states, std::vector<int>({1, 0}));
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_TRUE(cp::whp_plot);
}

} // namespace
