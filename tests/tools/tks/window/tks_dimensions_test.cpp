// kestrand.dim through the "KS Dimensions" dialog, read back by the engine's own reader.
#include "tests/tools/tks/window/tks_test_util.h"

#include <QPushButton>

#include "engine/model/run_dimensions.h"
#include "tests/engine/support/capture_roles.h"

namespace lkrn_tks_test {
namespace {

namespace w = lkrn_winteracter;
namespace rd = lkrn_run_dimensions;
using lkrn_test::Captured_Messages;

class Tks_Dimensions : public Tks_Test {
protected:
    // The value the dialog showed on opening. It starts at -1, which no test expects, so a dialog
    // that never opened cannot pass for one that showed the right number.
    float shown_shorten = -1;

    // Answers the dialog: the values typed (none: as shown), then OK or Cancel.
    void type_and_press(std::vector<int> values, float shorten, int button) {
        // The action runs while the command below holds the dialog open. It reads the shorten
        // field before typing into it, so the member gets the value as loaded and not the one
        // typed.
        later([this, values, shorten, button] {
            w::WDialogGetReal(1052, shown_shorten);
            const int fields[] = {1048, 1049, 1050, 1051};
            // Values fill the fields from the first on, so {12345678} changes MaxPOINT alone. At
            // most four may be given, as there are four fields.
            for (std::size_t i = 0; i < values.size(); ++i)
                w::WDialogPutInteger(fields[i], values[i]);
            // Zero means that the field is left as shown.
            if (shorten > 0)
                w::WDialogPutReal(1052, shorten);
            static_cast<QPushButton *>(w::detail::field_widget(101, button))->click();
        });
        lkrn_tks::Toolbar_Command(40071);
    }

    // Reads the file as the engine would at a fresh start. The dimensions are reset so that
    // nothing from an earlier read survives, and the messages are cleared so that a later check
    // sees only those of this read.
    static std::array<int, 4> engine_values() {
        lkrn_test::install_capture_roles();
        Captured_Messages.clear();
        rd::Run_Dimensions = {};
        rd::Read_Dimension_File();
        const auto &d = rd::Run_Dimensions;
        return {d.MaxPOINT, d.MaxREFLX, d.MaxPARAM, d.MaxOVERL};
    }
};

TEST_F(Tks_Dimensions, MissingFileWritesTheDefaultLines) {
    EXPECT_EQ(lkrn_tks::Toolbar_State.dimension_file, suite + "kestrand.dim");
    // Cancel is tried first, while the file is still missing; after the OK its absence could no
    // longer be shown.
    type_and_press({}, 0, 2); // Cancel writes nothing
    EXPECT_FALSE(fs::exists(suite + "kestrand.dim"));
    type_and_press({}, 0, 1);
    EXPECT_FLOAT_EQ(shown_shorten, 0.7f);
    EXPECT_EQ(read_text(suite + "kestrand.dim"),
              "MaxPOINT  =  50000    ! Maximum number of data points per pattern\n"
              "MaxREFLX  =  20000    ! Maximum number of reflections\n"
              "MaxPARAM  =    300    ! Maximum number of free parameters\n"
              "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
              "shorten   =  0.700    ! Control the size of the window corresponding to the "
              "wkstr program\n");
}

TEST_F(Tks_Dimensions, EngineReadsTheTypedValues) {
    type_and_press({60000, 25000, 400, 3000}, 1.5f, 1);
    // The engine looks in KESTRAND when the working folder has no file.
    EXPECT_EQ(engine_values(), (std::array<int, 4>{60000, 25000, 400, 3000}));
    EXPECT_TRUE(Captured_Messages.empty());
    EXPECT_NE(read_text(suite + "kestrand.dim").find("shorten   =  1.500    ! Control"),
              std::string::npos);
    // Shown again at the next opening.
    type_and_press({}, 0, 2);
    EXPECT_FLOAT_EQ(shown_shorten, 1.5f);
}

// A window size typed so that it reads as no number writes nothing and is named; the file
// keeps its lines.
TEST_F(Tks_Dimensions, ASizeThatDoesNotReadWritesNothing) {
    const std::string before = "MaxPOINT  =  50000    ! a\nMaxREFLX  =  20000    ! b\n"
                               "MaxPARAM  =    300    ! c\nMaxOVERL  =   2000    ! d\n"
                               "shorten   =  0.700    ! e\n";
    // A decimal comma, an empty field and a word are all refused alike.
    for (const char *text : {"0,8", "", "x"}) {
        SCOPED_TRACE(text);
        // The file is written anew for each text, so every pass starts from the same lines.
        write_text(suite + "kestrand.dim", before);
        answer(1);
        later([text] {
            // A valid new MaxPOINT is typed along with the bad size. The unchanged file then shows
            // that the whole save is refused, and not just the shorten line.
            w::WDialogPutInteger(1048, 60000);
            w::WDialogPutString(1052, text);
            static_cast<QPushButton *>(w::detail::field_widget(101, 1))->click();
        });
        lkrn_tks::Toolbar_Command(40071);
        ASSERT_FALSE(asked().empty());
        EXPECT_EQ(asked().back().text,
                  "Fractional size of the windows reserved for wkstr: a number is needed");
        EXPECT_EQ(read_text(suite + "kestrand.dim"), before);
    }
}

TEST_F(Tks_Dimensions, FourLinesGetNoShortenLineAndLongFilesKeepEveryLine) {
    // Lines are taken by position and not by label: the first is treated as MaxPOINT although it
    // says MaxREFLX, and it keeps that label when rewritten.
    write_text(suite + "kestrand.dim", "MaxREFLX  = 30000     ! first line, taken as MaxPOINT\n"
                                       "MaxREFLX  = 20000     ! b\n"
                                       "MaxPARAM  =   300     ! c\n"
                                       "MaxOVERL  =  2000     ! d\n");
    // The file has no fifth line, so the dialog shows the default 0.7 and the 0.9 typed here is
    // not written anywhere.
    type_and_press({}, 0.9f, 1);
    EXPECT_FLOAT_EQ(shown_shorten, 0.7f);
    const std::string four = read_text(suite + "kestrand.dim");
    EXPECT_EQ(four.find("shorten"), std::string::npos);
    // The number is set to the right in seven columns after the equals sign, so " 30000" becomes "
    // 30000" and four blanks fill the space up to the comment.
    EXPECT_EQ(four.substr(0, 22), "MaxREFLX  =  30000    ");
    EXPECT_EQ(std::count(four.begin(), four.end(), '\n'), 4);

    std::string forty(read_text(suite + "kestrand.dim"));
    // Adds 36 lines to the four, making 40. A fifth line that is a note must not be taken for the
    // shorten line, and an OK without changes must give back the same text.
    for (int i = 5; i <= 40; ++i)
        forty += "note " + std::to_string(i) + "\n";
    write_text(suite + "kestrand.dim", forty);
    type_and_press({}, 0, 1);
    EXPECT_EQ(read_text(suite + "kestrand.dim"), forty);
}

TEST_F(Tks_Dimensions, TooWideValueAndNarrowFields) {
    // Narrow fields and a line without "!" are rebuilt so that the readers find the value.
    write_text(suite + "kestrand.dim", "MaxPOINT=5! narrow\n"
                                       "MaxREFLX = 20000\n"
                                       "MaxPARAM  =   300     ! c\n"
                                       "MaxOVERL  =  2000     ! d\n");
    // Eight digits do not fit the seven columns, so seven asterisks are written in their place.
    // The 20000 of the second line does fit and gets two blanks before it, plus a closing "!" that
    // the line lacked.
    type_and_press({12345678}, 0, 1);
    const std::string text = read_text(suite + "kestrand.dim");
    EXPECT_EQ(text.substr(0, text.find('\n')), "MaxPOINT= ******* ! narrow");
    EXPECT_NE(text.find("MaxREFLX =   20000 !\n"), std::string::npos) << text;
    // The engine cannot read the asterisks, so it warns and MaxPOINT comes out as 70000, while the
    // other three values are read from their rebuilt lines.
    EXPECT_EQ(engine_values(), (std::array<int, 4>{70000, 20000, 300, 2000}));
    ASSERT_EQ(Captured_Messages.size(), 2u);
    EXPECT_EQ(Captured_Messages[0],
              "=>       WARNING: error reading MaxPOINT in file kestrand.dim");
}

} // namespace
} // namespace lkrn_tks_test
