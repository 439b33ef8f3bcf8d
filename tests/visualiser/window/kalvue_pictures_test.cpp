// kalvue_pictures, the program scripts/screenshots runs for Kalvue: its picture of NaCl's 3D
// view shows the reflections of the structure file, not the cell axes alone, and a further file
// gets its plane views.
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/support/x_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Kalvue_Pictures, ThreeDPictureOfNaClShowsItsReflections) {
    lkrn_test::Scratch_Dir dir;
    // Kalvue keeps its settings under HOME: the desk's own must change nothing here.
    const char *h = std::getenv("HOME");
    const std::string old_home = h ? h : "";
    fs::create_directories(dir.path() / "home");
    ::setenv("HOME", (dir.path() / "home").c_str(), 1);
    std::optional<int> status;
    {
        lkrn_test_support::X_Program p(
            KALVUE_PICTURES_PATH,
            {dir.path().string(),
             (fs::path(LATKERN_TEST_DATA) / "visualiser" / "nacl.lkf").string(),
             (fs::path(LATKERN_TEST_DATA) / "visualiser" / "hexagonal.lkf").string()},
            dir.path());
        status = p.wait_for_exit(90s);
    }
    ::setenv("HOME", old_home.c_str(), 1);
    ASSERT_EQ(status, std::optional<int>(0));
    // The further file's views along c* and b*, opened over NaCl.
    for (const char *view : {"c", "b"})
        EXPECT_TRUE(fs::exists(dir.path() / ("kalvue-hexagonal-" + std::string(view) + "-1.png")))
            << view;
    // The main window's picture is the larger one; the dynamic cell dialog is the other.
    QImage main;
    for (int n = 1; n <= 2; ++n) {
        const QImage im(QString::fromStdString(
            (dir.path() / ("kalvue-3d-" + std::to_string(n) + ".png")).string()));
        if (im.width() * im.height() > main.width() * main.height())
            main = im;
    }
    ASSERT_FALSE(main.isNull());
    // The black drawing area between the tool bars and the status bar: the axes alone are a
    // few dozen pixels, NaCl's lattice to sin(theta)/lambda 1 thousands.
    int lit = 0;
    for (int y = main.height() / 5; y < 4 * main.height() / 5; ++y)
        for (int x = 0; x < main.width(); ++x)
            lit += (main.pixel(x, y) & 0xffffff) != 0;
    EXPECT_GT(lit, 1000);
}

} // namespace
