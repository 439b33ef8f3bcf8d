// The ITO input file: the count checks of the command, the dialog's fields, the file's
// fixed layout (hand-counted columns) and its positions from a search or the mouse.
#include "plotter-older/operations/ito_input.h"

#include <unistd.h>

#include "plotter-older/operations/searches.h"
#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace fs = std::filesystem;
using lkrn_test_support::Operations;

// A file that cannot be opened gives an empty list, so callers check the number of lines before
// they index into it.
std::vector<std::string> file_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Runs each test with the temporary root as current directory, because the ITO file is written and
// looked up by a relative name.
class Ito_Input : public Operations {
public:
    std::string here;
    void SetUp() override {
        Operations::SetUp();
        here = fs::current_path().string();
        fs::current_path(root);
        // These values are globals that outlive a test, so each test has to start from known ones.
        op::ito_zero_shift = 0.0f;
        op::ito_file_name.clear();
        op::peaks_search_mode = false;
        cp::nb_peaks = cp::selected_points_count = 0;
        cp::title_text.clear();
    }
    void TearDown() override {
        // The current directory belongs to the whole process; left inside root, it would carry
        // over into later tests.
        fs::current_path(here);
        op::peaks_search_mode = false;
        cp::position_pic.free();
        Operations::TearDown();
    }
    // A data pattern, and n picked points in the slot after it.
    void picked(const std::string &name, int n) {
        // With one pattern loaded, the picks go to slot 2 and run from 10.5 in steps of 0.5, so 21
        // picks end at 20.5.
        add({10.0f, 20.0f}, {1.0f, 2.0f}, {}, name);
        cp::selected_pattern = 1;
        for (int i = 1; i <= n; ++i)
            cp::X(i, 2) = 10.0f + 0.5f * static_cast<float>(i);
        cp::selected_points_count = n;
    }
};

TEST_F(Ito_Input, CommandNeedsTwentyPoints) {
    struct Case {
        int peaks, points;
        const char *box;
    };
    // No peaks at all and fewer than twenty each have their own message. Both refusals come before
    // the dialog opens.
    const Case cases[] = {{0, 0, "!No selected peaks !"},
                          {19, 5, "!20 selected peaks are necessary to run ITO!"}};
    for (const Case &c : cases) {
        stub.boxes.clear();
        cp::nb_peaks = c.peaks;
        cp::selected_points_count = c.points;
        op::save_points_for_ito();
        ASSERT_EQ(stub.boxes.size(), 1u);
        EXPECT_EQ(stub.boxes[0].text, c.box);
        EXPECT_EQ(stub.boxes[0].title, "Curvista message: ");
        EXPECT_TRUE(stub.dialogs.empty());
    }
}

TEST_F(Ito_Input, FileLayoutFromPickedPoints) {
    picked("sample.1.dat", 21);
    cp::title_text = std::string(70, 'T');
    // The blank title field makes the file fall back on its standard heading. The stored title of
    // 70 characters is offered cut to 64, and the wavelength shows nine digits of the float
    // nearest to 1.5406.
    answer({"", "1.5406", "0.02"});
    op::save_points_for_ito();
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "Input parameters for ITO");
    EXPECT_EQ(stub.dialogs[0].shown,
              (std::vector<std::string>{std::string(64, 'T'), "1.54059994", "0"}));
    // The name is cut at its first dot, so "sample.1.dat" gives "sample.ito" and not
    // "sample.1.ito".
    EXPECT_EQ(op::ito_file_name, "sample.ito");
    const auto l = file_lines("sample.ito");
    // Three heading lines, one line per point and two closing lines; point i therefore stands at
    // index i + 2, and point 21 at index 23.
    ASSERT_EQ(l.size(), 3u + 21u + 2u);
    EXPECT_EQ(l[0], "NAME=  ITO input parameters:");
    EXPECT_EQ(l[1], "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0");
    EXPECT_EQ(l[1].size(), 44u);
    EXPECT_EQ(l[2], "   0.02000   4.00000  14.00000   0.00000");
    EXPECT_EQ(l[3], "       10.50000");
    EXPECT_EQ(l[23], "       20.50000");
    EXPECT_EQ(l[24], "0.0 ");
    EXPECT_EQ(l[25], "END");
    EXPECT_FLOAT_EQ(op::ito_zero_shift, 0.02f);
    EXPECT_EQ(stub.boxes.back().text, "sample.ito file has been created");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message:");
}

TEST_F(Ito_Input, SearchPeaksAndSmallWavelength) {
    add({10.0f, 20.0f}, {1.0f, 2.0f}, {}, "sample.dat");
    add({}, {});
    cp::nombre_de_points(2) = 25;
    cp::position_pic.allocate(25);
    for (int i = 1; i <= 25; ++i)
        cp::position_pic(i) = 5.0f * static_cast<float>(i);
    cp::selected_pattern = 1;
    // Search mode switches the source of the positions from the picked points to position_pic,
    // which counts from 1.
    op::peaks_search_mode = true;
    cp::selected_points_count = 25;
    answer({"LaB6", "0.0005", "0"});
    op::save_points_for_ito();
    const auto l = file_lines("sample.ito");
    ASSERT_EQ(l.size(), 3u + 25u + 2u);
    EXPECT_EQ(l[0], "NAME= LaB6");
    // For this very small wavelength the second line is a lone "9" instead of the long parameter
    // line. The last position is 5 * 25 = 125, at index 3 + 24 = 27.
    EXPECT_EQ(l[1], "9");
    EXPECT_EQ(l[27], "      125.00000");
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 0.0005f);
}

TEST_F(Ito_Input, UnreadableFieldsOrFolderWriteNothing) {
    picked("sample", 20);
    // An unreadable wavelength ends the command without a box, and the stored wavelength keeps its
    // value.
    answer({"t", "abc", "0"});
    op::save_points_for_ito();
    EXPECT_FALSE(fs::exists("sample.ito"));
    EXPECT_TRUE(stub.boxes.empty());
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.5406f);
    // The wavelength read before a bad zero shift stays.
    answer({"t", "1.7", "x"});
    op::save_points_for_ito();
    EXPECT_FALSE(fs::exists("sample.ito"));
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.7f);
    // A file that cannot be created: one box, no file.
    fs::create_directory("sample.ito");
    answer({"t", "1.5406", "0"});
    op::save_points_for_ito();
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].title, "Curvista message:");
    EXPECT_TRUE(fs::is_directory("sample.ito"));
    cancel();
    op::save_points_for_ito();
    // Still the box of the failed creation: cancelling adds none.
    EXPECT_EQ(stub.boxes.size(), 1u);
}

} // namespace
