// The legend positions: each field's check and message, values kept before a refusal, the
// fonts made again with their angles, and the log lines.
#include <string>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
namespace seam = curvista_seam;

// Gives every test the same five fonts and the same starting positions. The positions are set by a
// separate static function so that a table test can restore them between its cases.
class Legends : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        // The fonts start out with one shared description and no rotation, so that after the
        // dialog their angles are the only thing that may differ.
        for (int *font : {&cp::font_x_legend, &cp::font_symbol, &cp::font_y_legend, &cp::title_font,
                          &cp::font_file_name})
            *font = seam::create_font({"Arial", 12, true, false, false, true, 0.0f});
        positions();
    }
    // Each triple is x, y and rotation in degrees. An x of -1 for the main legend means centred.
    // The file names start at y = 0.25 while fields() types 0.3, which tells whether the dialog
    // got as far as the last row.
    static void positions() {
        set(cp::x_legend_position, 0.6f, 0.92f, 0);
        set(cp::y_legend_position, 0.07f, 0.5f, 90);
        set(cp::main_legend_position, -1, 0.05f, 0);
        set(cp::file_names_position, 0.7f, 0.25f, 0);
    }
    static void set(float *p, float x, float y, float r) {
        p[0] = x;
        p[1] = y;
        p[2] = r;
    }
    // Twelve texts in the order the dialog reads them: X legend, Y legend, main legend, file
    // names, each as x, y, rotation. Only the fields whose checks are tested can vary.
    static std::vector<std::string> fields(std::string main_x, std::string main_r,
                                           std::string files_r) {
        return {"0.5",  "0.9",  "0",    "0.1", "0.5", "90",
                main_x, "0.05", main_r, "0.7", "0.3", files_r};
    }
};

TEST_F(Legends, ChecksMessagesAndStoredValues) {
    struct Case {
        std::vector<std::string> typed;
        bool ok;
        const char *message;
        float main_rotation, files_y;
    };
    // Fields are checked and stored in turn, and the first bad one stops the reading. With "360.5"
    // in the last field the main rotation is already 90 and the file y already 0.3; with 90 on a
    // centred legend both keep their old values. A rotation of exactly 360 passes, and an
    // unreadable text is refused without a message.
    const Case cases[] = {
        {fields("-1", "0", "360"), true, "", 0, 0.3f},
        {fields("-1", "90", "0"), false,
         "!! Centered format and non zero rotation value are incompatible !!", 0, 0.25f},
        {fields("0.5", "90", "360.5"), false, "!! Rotation in the 0. - 360. range !!", 90, 0.3f},
        {fields("1.5", "0", "0"), false, "!! X < 1. !!", 0, 0.25f},
        {{"0.5", "x"}, false, "", 0, 0.25f},
        {{"1.2"}, false, "!! X position in the 0. - 1. range !!", 0, 0.25f},
    };
    for (const Case &c : cases) {
        // A refused dialog leaves the earlier fields stored, so each case has to start from fresh
        // positions, and from an empty box list since boxes[0] is read below.
        positions();
        stub.boxes.clear();
        answer(c.typed);
        dl::select_legends_positions();
        EXPECT_EQ(cp::dialog_ok, c.ok) << c.message;
        EXPECT_EQ(stub.boxes.empty() ? "" : stub.boxes[0].text, c.message);
        if (!stub.boxes.empty()) {
            EXPECT_EQ(stub.boxes[0].title, "Curvista WARNING !");
        }
        EXPECT_FLOAT_EQ(cp::main_legend_position[2], c.main_rotation) << c.message;
        EXPECT_FLOAT_EQ(cp::file_names_position[1], c.files_y) << c.message;
        // The one-text case fails on its very first field, so there the x position never becomes
        // 0.5.
        if (c.typed.size() > 1) {
            EXPECT_FLOAT_EQ(cp::x_legend_position[0], 0.5f) << "stored before the refusal";
        }
    }
    EXPECT_EQ(last_dialog().title, "Enter positions and rotation values:");
    EXPECT_EQ(last_dialog().texts.size(), 21u);
    EXPECT_EQ(last_dialog().shown[2], "0");
    // The fields are filled from the current positions at each opening: -1 comes from the reset,
    // not from a text typed in an earlier case.
    EXPECT_EQ(last_dialog().shown[6], "-1");
}

TEST_F(Legends, FontsTurnedAndLogged) {
    log_on();
    answer(fields("0.5", "10", "45"));
    dl::select_legends_positions();
    ASSERT_TRUE(cp::dialog_ok);
    struct Turned {
        int font;
        float angle;
    };
    // Five fonts share four rotation fields, the symbol font turning with the X legend. The ids
    // are read only now, after the dialog has made the fonts again.
    for (const Turned t :
         {Turned{cp::font_x_legend, 0}, Turned{cp::font_symbol, 0}, Turned{cp::font_y_legend, 90},
          Turned{cp::title_font, 10}, Turned{cp::font_file_name, 45}}) {
        const seam::Font_Description f = seam::font_data(t.font);
        EXPECT_EQ(f.typeface, "Arial");
        EXPECT_EQ(f.points, 12);
        // Everything but the angle has to be carried over from the old font.
        EXPECT_TRUE(f.italic && f.bold && !f.underline);
        EXPECT_FLOAT_EQ(f.rotation, t.angle);
    }
    EXPECT_EQ(log_lines(), (std::vector<std::string>{" X legend:        0.500 0.900  0.0",
                                                     " Y legend:        0.100 0.500 90.0",
                                                     " Main legend:     0.500 0.050 10.0",
                                                     " files names:     0.700 0.300 45.0"}));
    cancel();
    dl::select_legends_positions();
    EXPECT_FLOAT_EQ(cp::main_legend_position[0], 0.5f);
}

} // namespace
