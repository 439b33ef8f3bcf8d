// denscope's map window: sampling and geometry (against numpy and scipy), sections and
// levels, pixels of the drawn views under the virtual X server, the pointer read-out, the
// isosurface, the view dialogs and the exports, each reached through the window.
#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_paths.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"
#include "tools/denscope/window/denscope_window.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;

using Vec3 = lkrn_vec3::Vec3;

bool python_reference(const std::string &code, std::vector<std::string> args) {
    if (!fs::exists("/usr/bin/python3"))
        return false;
    args.insert(args.begin(), {"/usr/bin/python3", "-c", code});
    const rt::Process_Result r = rt::run_process(args);
    return r.error == 0 && r.exit_status == 0;
}

void write_floats(const fs::path &p, const std::vector<float> &v) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char *>(v.data()),
               static_cast<std::streamsize>(v.size() * 4));
}

std::vector<float> read_floats(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
}

struct Atom {
    const char *label;
    Vec3 x;
};

// A map record of a cell on a grid, the density from a function of the fractional point.
template <class F>
ds::Density_Map_Type make_map(Vec3 lengths, Vec3 angles, std::array<int, 3> n, F rho,
                              const std::vector<Atom> &atoms = {}) {
    ds::Density_Map_Type m;
    m.title = "Map window test";
    lkrn_crystal_metrics::set_crystal_cell(lengths, angles, m.cell);
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", m.spg);
    for (const Atom &a : atoms) {
        lkrn_atoms::Atom_Type t;
        lkrn_atoms::Init_Atom(t);
        t.Label = a.label;
        t.Chem_Symbol = "C";
        t.X = a.x;
        m.atoms.Atom.push_back(t);
    }
    m.atoms.Natoms = static_cast<int>(atoms.size());
    m.ngrid = n;
    m.xlim = m.ylim = m.zlim = {0.0f, 1.0f};
    for (std::size_t k = 0; k < 3; ++k)
        m.step[k] = 1.0f / static_cast<float>(n[k]);
    double s = 0, s2 = 0;
    for (int k = 0; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j)
            for (int i = 0; i < n[0]; ++i) {
                const float v = rho(static_cast<float>(i) / static_cast<float>(n[0]),
                                    static_cast<float>(j) / static_cast<float>(n[1]),
                                    static_cast<float>(k) / static_cast<float>(n[2]));
                m.rho.push_back(v);
                s += v;
                s2 += double(v) * v;
            }
    const double np = static_cast<double>(m.rho.size());
    m.rho_mean = static_cast<float>(s / np);
    m.rho_sigma = static_cast<float>(std::sqrt(std::max(0.0, s2 / np - (s / np) * (s / np))));
    return m;
}

float gaussian(float x, float y, float z) {
    const float d2 = (x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f) + (z - 0.5f) * (z - 0.5f);
    return 10.0f * std::exp(-d2 / 0.01f);
}

class Map_Window : public lkrn_test_support::Kit_Test {
protected:
    lkrn_test::Scratch_Dir dir;
    std::string old_home, old_suite;
    fs::path start = fs::current_path();

    void SetUp() override {
        Kit_Test::SetUp();
        fs::create_directories(dir.path() / "home");
        if (const char *h = std::getenv("HOME"))
            old_home = h;
        if (const char *k = std::getenv("KESTRAND"))
            old_suite = k;
        qputenv("HOME", (dir.path() / "home").c_str());
        qputenv("KESTRAND", (dir.path() / "home").c_str());
        ds::Denscope_Start({});
    }
    void TearDown() override {
        if (ds::map_view().open)
            ds::Leave_Map_View();
        fs::current_path(start);
        Kit_Test::TearDown();
        qputenv("HOME", old_home.c_str());
        if (old_suite.empty())
            qunsetenv("KESTRAND");
        else
            qputenv("KESTRAND", old_suite.c_str());
    }
    static void post_command(int command) {
        w::Win_Message m;
        m.value1 = command;
        w::detail::post(w::MenuSelect, m);
    }
    // Writes the map as name.bin and opens it through the Open command, leaving the
    // window at its first message.
    void load(const ds::Density_Map_Type &m, const std::string &name = "test") {
        const fs::path file = dir.path() / (name + ".bin");
        ASSERT_TRUE(ds::Write_Binary_Map_File(m, file.string()));
        kit::Kit_Answer a;
        a.path = file.string();
        answers.push_back(a);
        post_command(ds::Cmd_Leave_Map);
        ds::Denscope_Command(ds::Cmd_Open);
        drain();
        ASSERT_FALSE(ds::state().Error);
    }
    // Opens the window's view without its loop, for driving its commands one by one.
    static void open_view() {
        ds::Open_Map_View();
        flush();
    }
    static std::string status(int part) {
        return w::detail::status_parts()[static_cast<std::size_t>(part - 1)]
            ->property("text")
            .toString()
            .toStdString();
    }
    static bool enabled(int command) { return w::WMenuGetState(command, w::ItemEnabled) == 1; }
    static bool checked(int command) { return w::WMenuGetState(command, w::ItemChecked) == 1; }
    std::vector<std::string> boxes() const {
        std::vector<std::string> t;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                t.push_back(r.text);
        return t;
    }
    // The bitmap pixel of a point in plot units of the last drawing.
    static QPoint pixel_of(float h, float v, const std::array<float, 4> &units) {
        const ds::Map_View_State &s = ds::map_view();
        const auto &pa = s.plot_area;
        const float fx = pa[0] + (h - units[0]) / (units[2] - units[0]) * (pa[2] - pa[0]);
        const float fy = pa[1] + (v - units[1]) / (units[3] - units[1]) * (pa[3] - pa[1]);
        return {static_cast<int>(fx * static_cast<float>(s.bitmap_width)),
                static_cast<int>((1.0f - fy) * static_cast<float>(s.bitmap_height))};
    }
    static int colour_at(const QImage &image, QPoint p) {
        const QColor c = image.pixelColor(p);
        return kit::rgb(c.red(), c.green(), c.blue());
    }
    static QImage bitmap() { return *w::detail::bitmap_image(ds::map_view().map_bitmap); }
    // Runs f once the dialog is on screen.
    static void when_shown(int dialog, std::function<void()> f) {
        later(
            [dialog, f] {
                QDialog *d = w::detail::dialog_widget(dialog);
                if (d && d->isVisible())
                    f();
                else
                    when_shown(dialog, f);
            },
            10);
    }
    static void press(int dialog, int id) {
        QTest::mouseClick(static_cast<QAbstractButton *>(w::detail::field_widget(dialog, id)),
                          Qt::LeftButton);
    }
};

// The oblique section of a hexagonal cell, resampled on its Cartesian grid, against
// map_coordinates at the grid points turned fractional with numpy's inverse of the cell
// matrix.
TEST_F(Map_Window, HexagonalObliqueSectionEqualsScipy) {
    std::mt19937 gen(148);
    std::uniform_real_distribution<float> u(-1.0f, 4.0f);
    std::vector<float> values(12 * 12 * 8);
    for (float &v : values)
        v = u(gen);
    std::size_t next = 0;
    load(make_map({4, 4, 6}, {90, 90, 120}, {12, 12, 8},
                  [&](float, float, float) { return values[next++]; }));
    EXPECT_EQ(ds::density_map().oblique, (std::array<int, 3>{1, 0, 0}));
    ds::Map_View_State &v = ds::map_view();
    v.layer[2] = 4;
    ds::Build_Section();
    ASSERT_EQ(v.section_n1, 25);
    ASSERT_EQ(v.section_n2, 25);
    const auto &c = ds::density_map().cell.Cr_Orth_cel;
    std::vector<float> frame = {v.cart_min[0], v.cart_min[1],  v.cart_max[0],
                                v.cart_max[1], v.cart_step[0], v.cart_step[1]};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            frame.push_back(c(i, j));
    write_floats(dir.path() / "rho.f32", ds::density_map().rho);
    write_floats(dir.path() / "frame.f32", frame);
    const std::string code = R"(
import sys, numpy as np
from scipy import ndimage
rho = np.fromfile(sys.argv[1], dtype=np.float32).reshape((12, 12, 8), order='F').astype(np.float64)
f = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)
M = f[6:15].reshape(3, 3)
corners = M @ np.array([[0, 0, 1, 1], [0, 1, 1, 0], [3/8.0] * 4])
ok = np.allclose([corners[0].min(), corners[1].min(), corners[0].max(), corners[1].max()], f[0:4], atol=1e-4)
z = (M @ np.array([0, 0, 3/8.0]))[2]
i, j = np.meshgrid(np.arange(25), np.arange(25), indexing='ij')
cart = np.stack([f[0] + i * f[4], f[1] + j * f[5], np.full(i.shape, z)]).reshape(3, -1)
frac = np.linalg.inv(M) @ cart
x = frac[0] % 1.0 * 12
y = frac[1] % 1.0 * 12
v = ndimage.map_coordinates(rho, [x, y, np.full(x.shape, 3.0)], order=1, mode='grid-wrap')
out = np.concatenate([[1.0 if ok else 0.0], v.reshape(25, 25).ravel('F')])
out.astype(np.float32).tofile(sys.argv[3])
)";
    ASSERT_TRUE(python_reference(code, {(dir.path() / "rho.f32").string(),
                                        (dir.path() / "frame.f32").string(),
                                        (dir.path() / "want.f32").string()}));
    const std::vector<float> want = read_floats(dir.path() / "want.f32");
    ASSERT_EQ(want.size(), 1 + v.section.size());
    EXPECT_EQ(want[0], 1.0f) << "frame corners";
    for (std::size_t p = 0; p < v.section.size(); ++p)
        ASSERT_NEAR(v.section[p], want[p + 1], 1e-4f * std::max(1.0f, std::fabs(want[p + 1]))) << p;
}

// The filled oblique section: the parts of its bounding rectangle outside the
// parallelogram are painted over in the background colour.
TEST_F(Map_Window, ObliqueSectionIsMaskedOutsideItsFrame) {
    load(make_map({4, 4, 6}, {90, 90, 120}, {12, 12, 8},
                  [](float x, float, float) { return 1.0f + x; }));
    open_view();
    ds::Map_Window_Command(ds::Cmd_Fill_2D);
    const ds::Map_View_State &v = ds::map_view();
    const std::array<float, 4> units{v.cart_min[0], v.cart_min[1], v.cart_max[0], v.cart_max[1]};
    const auto &c = ds::density_map().cell.Cr_Orth_cel;
    // The middle of the section, and the corners of the rectangle that no frame corner takes.
    const QImage image = bitmap();
    const float mx = 0.5f * (c(0, 0) + c(0, 1)), my = 0.5f * (c(1, 0) + c(1, 1));
    EXPECT_NE(colour_at(image, pixel_of(mx, my, units)), ds::state().Palette[0]);
    int masked = 0;
    for (float x : {units[0], units[2]})
        for (float y : {units[1], units[3]}) {
            bool frame = false;
            for (const auto &f : v.frame_corners)
                frame = frame || (std::fabs(f[0] - x) < 1e-3f && std::fabs(f[1] - y) < 1e-3f);
            if (frame)
                continue;
            ++masked;
            const float px = x + 0.1f * (mx - x), py = y + 0.1f * (my - y);
            EXPECT_EQ(colour_at(image, pixel_of(px, py, units)), ds::state().Palette[0]);
        }
    EXPECT_EQ(masked, 2);
}

// A plane normal to x through a map that varies along x only: one layer gives the plain
// density, the slab of 1 Å the sum of eleven layers 0.1 Å apart.
TEST_F(Map_Window, GeneralPlaneAndItsSlab) {
    const auto f = [](float x) { return 2.0f + std::sin(6.2831853f * x); };
    load(make_map({10, 10, 10}, {90, 90, 90}, {20, 20, 20},
                  [&](float x, float, float) { return f(x); }));
    // Linear between the grid values along x.
    const auto between = [&](float x) {
        const float g = x * 20.0f;
        const float lo = std::floor(g);
        return f(lo / 20.0f) * (1 - (g - lo)) + f((lo + 1) / 20.0f) * (g - lo);
    };
    ds::Map_View_State &v = ds::map_view();
    ASSERT_TRUE(ds::Define_Plane({"0.5 0 0", "0.5 1 0", "0.5 0 1"}, 2.0f));
    EXPECT_EQ(v.plane_points[0], "0.5000   0.0000   0.0000");
    EXPECT_NEAR(v.plane_depth, 5.0f, 1e-4f);
    ds::Build_Section();
    ASSERT_EQ(v.section.size(), 2500u);
    for (float s : v.section)
        ASSERT_NEAR(s, f(0.5f), 1e-4f);
    v.add_layers = true;
    v.add_raw = {0.5f, 0.5f};
    ds::Build_Section();
    float slab = 0.0f;
    for (int l = 0; l <= 10; ++l)
        slab += between(0.45f + 0.01f * static_cast<float>(l));
    for (float s : v.section)
        ASSERT_NEAR(s, slab, 1e-3f);

    // A point typed as 0 0 0.5 comes back in the program's layout.
    ASSERT_TRUE(ds::Define_Plane({"0 0 0.5", "0 1 0.5", "0 0 1"}, 1.0f));
    EXPECT_EQ(v.plane_points[0], "0.0000   0.0000   0.5000");

    // Refused planes keep their bytes EF BF BD where the apostrophe was.
    answer(1);
    EXPECT_FALSE(ds::Define_Plane({"0 0 0.5", "1 0 0.5", "0 1 0.5"}, 1.0f));
    answer(1);
    EXPECT_FALSE(ds::Define_Plane({"0 0 0", "0.1 0.1 0.1", "0.2 0.2 0.2"}, 1.0f));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "The points aren\xEF\xBF\xBDt defining a plane",
                           "For these points you don\xEF\xBF\xBDt need define a plane"}));
    EXPECT_EQ(v.view_angles, (std::array<float, 2>{0.0f, 0.0f}));
}

TEST_F(Map_Window, SectionsLevelsAndAddedLayers) {
    const auto f = [](float x, float y, float z) { return x + 2 * y + 10 * z - 3.0f; };
    load(make_map({10, 10, 10}, {90, 90, 90}, {10, 10, 20}, f));
    ds::Map_View_State &v = ds::map_view();

    v.n_levels = 4;
    v.levels_user_range = true;
    v.level_range = {0.0f, 10.0f};
    ds::Build_Section();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(v.level_values[static_cast<std::size_t>(i)], 2.0f * (i + 1));

    // The automatic range in multiples of sigma stays in density units.
    v.levels_user_range = false;
    v.levels_in_sigma = true;
    ds::Build_Section();
    EXPECT_NEAR(v.level_values[0], -3.0f + (0.9f + 1.8f + 9.5f) / 5.0f, 1e-4f);

    // Added layers through the cell edge: two ranges summed into one section.
    const ds::Layer_Ranges r = ds::Added_Layer_Ranges(0.75f, 1.25f);
    ASSERT_EQ(r.count, 2);
    v.add_layers = true;
    v.add_count = r.count;
    v.add_from = r.from;
    v.add_to = r.to;
    ds::Build_Section();
    ASSERT_EQ(v.section_n1, 11);
    float lo = 1e30f, hi = -1e30f;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) {
            float want = 0.0f;
            for (int k = 0; k <= 20; ++k) {
                const float z = static_cast<float>(k) / 20.0f;
                if (z >= 0.75f - 1e-4f || z <= 0.25f + 1e-4f)
                    want += f(static_cast<float>(i % 10) / 10.0f,
                              static_cast<float>(j % 10) / 10.0f, k == 20 ? 0.0f : z);
            }
            const float got = v.section[static_cast<std::size_t>(i + 11 * j)];
            ASSERT_NEAR(got, want, 1e-3f) << i << " " << j;
            lo = std::min(lo, got);
            hi = std::max(hi, got);
        }
    EXPECT_NEAR(v.level_values[0], lo + (hi - lo) / 5.0f, 1e-3f);

    // A box that starts at z = 0.5: the layers of a range count from the box origin.
    ds::Set_Map_Limits({0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f});
    ds::Build_Section();
    EXPECT_EQ(ds::Range_Layers(0.75f, 1.0f), (std::array<int, 2>{11, 21}));
    EXPECT_NEAR(ds::density_map().step[2], 0.025f, 1e-7f);

    // Limits whole cells away show the values of the cell: the map is periodic.
    ds::Set_Map_Limits({0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f});
    const std::vector<float> cell = ds::density_map().rho_box;
    for (const std::array<float, 6> &l :
         {std::array<float, 6>{-1, 1, -2, 0, 2, -1}, std::array<float, 6>{2, -3, 1, 3, -2, 2}}) {
        ds::Set_Map_Limits(l);
        ASSERT_EQ(ds::density_map().rho_box.size(), cell.size());
        for (std::size_t p = 0; p < cell.size(); ++p)
            ASSERT_NEAR(ds::density_map().rho_box[p], cell[p], 1e-4f) << l[0] << " " << p;
    }

    // Only values >= 0 in "positive" mode, also for one layer.
    ds::Set_Map_Limits({0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f});
    v.add_layers = false;
    v.sum_mode = {false, true, false};
    v.layer[2] = 3;
    ds::Build_Section();
    int zeros = 0;
    for (float s : v.section) {
        ASSERT_GE(s, 0.0f);
        zeros += s == 0.0f;
    }
    EXPECT_GT(zeros, 0);

    // The legend narrows the plot to 68 % of the width, centred at 0.45.
    v.show_legend = true;
    std::array<float, 4> a = ds::Section_Plot_Area(1000, 2000);
    EXPECT_NEAR(a[2] - a[0], 0.68f, 1e-5f);
    EXPECT_NEAR(0.5f * (a[0] + a[2]), 0.45f, 1e-5f);
    v.show_legend = false;
    a = ds::Section_Plot_Area(1000, 2000);
    EXPECT_NEAR(a[2] - a[0], 0.75f, 1e-5f);
    EXPECT_NEAR(0.5f * (a[0] + a[2]), 0.5f, 1e-5f);
}

// Opened through Open, the window draws at once; its loop then runs the commands: filled
// contours at the peak's layer, the atoms overlay with and without peaks, and leaving.
TEST_F(Map_Window, FilledPeakAndAtomsOnTheDrawnPicture) {
    const ds::Density_Map_Type m =
        make_map({10, 10, 10}, {90, 90, 90}, {40, 20, 20}, gaussian,
                 {{"C1", {0.25f, 0.25f, 0.5f}}, {"pk1", {0.75f, 0.75f, 0.5f}}});
    const fs::path file = dir.path() / "peak.bin";
    ASSERT_TRUE(ds::Write_Binary_Map_File(m, file.string()));
    bool ran = false;
    later([&] {
        ran = true;
        ds::Map_View_State &v = ds::map_view();
        EXPECT_EQ(w::WInfoToolbar(1), ds::View_Toolbar_1);
        EXPECT_EQ(w::WInfoToolbar(2), ds::View_Toolbar_2);
        EXPECT_FALSE(w::detail::main_window()->menuBar()->isVisible());
        EXPECT_EQ(w::detail::main_window()->windowTitle().toStdString(),
                  "Isodens Program: " + std::string("Map window test").append(65, ' '));
        EXPECT_TRUE(checked(ds::Cmd_Contour_2D));
        ds::Map_Window_Command(ds::Cmd_Fill_2D);
        EXPECT_TRUE(checked(ds::Cmd_Fill_2D));
        EXPECT_FALSE(checked(ds::Cmd_Contour_2D));
        for (int k = 0; k < 10; ++k)
            ds::Map_Window_Command(ds::Cmd_Layer_Up);
        EXPECT_EQ(v.layer[2], 11);
        EXPECT_EQ(status(1), " Layer Z:  11/ 21           Z:  0.5000");
        const std::array<float, 4> units{0.0f, 0.0f, 1.0f, 1.0f};
        QImage image = bitmap();
        const QPoint peak = pixel_of(0.5f, 0.5f, units);
        EXPECT_EQ(colour_at(image, peak), ds::state().Palette[216]);
        const QPoint corner = pixel_of(0.02f, 0.02f, units);
        EXPECT_NE(colour_at(image, corner), ds::state().Palette[216]);
        // The window shows the bitmap.
        flush();
        const QImage shown = w::detail::pane(0)->grab().toImage();
        EXPECT_EQ(colour_at(shown, peak), ds::state().Palette[216]);

        const QPoint atom = pixel_of(0.25f, 0.25f, units) - QPoint(6, 0);
        const QPoint pk = pixel_of(0.75f, 0.75f, units) - QPoint(6, 0);
        answer(2); // no peaks
        ds::Map_Window_Command(ds::Cmd_Show_Atoms);
        image = bitmap();
        EXPECT_EQ(colour_at(image, atom), ds::state().Palette[16]);
        EXPECT_NE(colour_at(image, pk), ds::state().Palette[16]);
        EXPECT_FALSE(enabled(ds::Cmd_Contour_3D));
        ds::Map_Window_Command(ds::Cmd_Show_Atoms);
        answer(1);
        ds::Map_Window_Command(ds::Cmd_Show_Atoms);
        EXPECT_EQ(colour_at(bitmap(), pk), ds::state().Palette[16]);
        // One layer off, the atoms lie below the section.
        ds::Map_Window_Command(ds::Cmd_Layer_Up);
        EXPECT_EQ(colour_at(bitmap(), atom), ds::state().Palette[128]);
        post_command(ds::Cmd_Leave_Map);
    });
    kit::Kit_Answer a;
    a.path = file.string();
    answers.push_back(a);
    ds::Denscope_Command(ds::Cmd_Open);
    ASSERT_TRUE(ran);
    const std::vector<std::string> questions = boxes();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Do you want plot also Peaks? ");
    // Leaving gives the main window back; the plot mode survives.
    EXPECT_EQ(w::WInfoToolbar(1), ds::Main_Toolbar);
    EXPECT_EQ(w::WInfoToolbar(2), 0);
    EXPECT_TRUE(w::detail::main_window()->menuBar()->isVisible());
    EXPECT_EQ(w::detail::main_window()->windowTitle().toStdString(), "Isodens Program");
    // Opening kept the colours of the settings.
    EXPECT_EQ(ds::state().Palette[209], 255 + 256 * 128);
    EXPECT_TRUE(enabled(ds::Cmd_Plot));
    EXPECT_FALSE(enabled(ds::Cmd_Fourier_Program));
    EXPECT_EQ(ds::map_view().plot_mode, 2);
    EXPECT_FALSE(ds::map_view().open);
}

TEST_F(Map_Window, LayersViewsAndPointerReadOut) {
    load(make_map({10, 10, 10}, {90, 90, 90}, {20, 20, 20}, gaussian));
    open_view();
    ds::Map_View_State &v = ds::map_view();
    // Layer -1 on layer 1 keeps it, +1 on the last keeps it.
    ds::Map_Window_Command(ds::Cmd_Layer_Down);
    EXPECT_EQ(v.layer[2], 1);
    v.layer[2] = 21;
    ds::Map_Window_Command(ds::Cmd_Layer_Up);
    EXPECT_EQ(v.layer[2], 21);
    v.general_plane = true;
    for (int view : {2, 3, 1}) {
        ds::Map_Window_Command(ds::Cmd_Next_View);
        EXPECT_EQ(v.view_axis, view);
        EXPECT_FALSE(v.general_plane);
    }

    v.layer[2] = 5;
    ds::Redraw_Map_View();
    EXPECT_EQ(status(1), " Layer Z:   5/ 21           Z:  0.2000");

    v.layer[2] = 6;
    ds::Redraw_Map_View();
    ds::Map_Window_Command(ds::Cmd_Pointer);
    EXPECT_TRUE(checked(ds::Cmd_Pointer));
    EXPECT_EQ(w::WInfoCursor(), w::CurCrossHair);
    const QPoint p = pixel_of(0.25f, 0.5f, {0.0f, 0.0f, 1.0f, 1.0f});
    // The grid point (0.25, 0.5, 0.25) of the Gaussian.
    const float want = gaussian(0.25f, 0.5f, 0.25f);
    ASSERT_TRUE(ds::Pointer_Read_Out(0.25f, 0.5f));
    EXPECT_EQ(status(1),
              "X:  0.250   Y:  0.500   Z:  0.250   Density:" + rt::write_fmt("(f9.3)", {want}));
    // The pointer over that pixel reads the same point, to a pixel.
    ds::Pointer_Event(p.x(), p.y());
    const std::string pointed = status(1);
    ASSERT_EQ(pointed.substr(0, 2), "X:");
    EXPECT_NEAR(std::stof(pointed.substr(2, 7)), 0.25f, 0.006f);
    EXPECT_NEAR(std::stof(pointed.substr(14, 7)), 0.5f, 0.006f);
    EXPECT_EQ(pointed.substr(24, 9), "Z:  0.250");
    // Outside the section: its status line.
    EXPECT_FALSE(ds::Pointer_Read_Out(1.5f, 0.5f));
    EXPECT_EQ(status(1), " Layer Z:   6/ 21           Z:  0.2500");
    ds::Map_Window_Command(ds::Cmd_Pointer);
    EXPECT_EQ(w::WInfoCursor(), w::CurArrow);

    // Added layers: their line.
    v.add_layers = true;
    v.add_raw = {0.75f, 1.25f};
    EXPECT_EQ(ds::Section_Status_Text(), " Add Layers Z            0.7500 <-> 1.2500");

    // The simulation shows every layer and leaves the last one current, without legend.
    v.show_legend = true;
    ds::Map_Window_Command(ds::Cmd_Simulation);
    EXPECT_EQ(v.layer[2], 21);
    EXPECT_FALSE(v.show_legend);
    EXPECT_FALSE(v.add_layers);

    // One contour line around the peak in each line type: dashes leave gaps, dots more.
    v.layer[2] = 11;
    v.n_levels = 1;
    const auto drawn = [&](int type) {
        ds::state().Level_Type[0] = type;
        ds::Redraw_Map_View();
        const QImage image = bitmap();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += colour_at(image, {x, y}) == ds::state().Palette[197];
        return n;
    };
    const int solid = drawn(1), dashes = drawn(3), dots = drawn(2);
    EXPECT_GT(solid, 100);
    EXPECT_LT(dashes, 0.85 * solid);
    EXPECT_GT(dashes, 0.4 * solid);
    EXPECT_LT(dots, dashes);
    EXPECT_EQ(drawn(0), solid);
}

// The isosurface at 1.5 sigma: every vertex lies on the level (scipy's trilinear density of
// the grid), to 1e-4 of the map's range.
TEST_F(Map_Window, IsosurfaceVerticesLieOnTheLevel) {
    load(make_map({10, 10, 10}, {90, 90, 90}, {16, 16, 16}, gaussian));
    open_view();
    ds::Map_View_State &v = ds::map_view();
    ds::Map_Window_Command(ds::Cmd_Isosurface);
    ASSERT_EQ(v.plot_mode, 4);
    EXPECT_TRUE(checked(ds::Cmd_Isosurface));
    EXPECT_FALSE(enabled(ds::Cmd_Next_View));
    ASSERT_GT(v.iso_count, 20);
    std::vector<float> frac;
    for (int k = 0; k < v.iso_count; ++k) {
        const auto &q = v.iso_points[static_cast<std::size_t>(k)];
        const Vec3 f = ds::Cart_To_Fract(Vec3{q[0], q[1], q[2]} + v.iso_centre);
        frac.insert(frac.end(), {f[0], f[1], f[2]});
    }
    write_floats(dir.path() / "rho.f32", ds::density_map().rho);
    write_floats(dir.path() / "frac.f32", frac);
    const std::string code = R"(
import sys, numpy as np
from scipy import ndimage
rho = np.fromfile(sys.argv[1], dtype=np.float32).reshape((16, 16, 16), order='F').astype(np.float64)
f = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64).reshape(-1, 3).T
v = ndimage.map_coordinates(rho, [(f[0] % 1) * 16, (f[1] % 1) * 16, (f[2] % 1) * 16], order=1, mode='grid-wrap')
v.astype(np.float32).tofile(sys.argv[3])
)";
    ASSERT_TRUE(python_reference(code, {(dir.path() / "rho.f32").string(),
                                        (dir.path() / "frac.f32").string(),
                                        (dir.path() / "dens.f32").string()}));
    const std::vector<float> dens = read_floats(dir.path() / "dens.f32");
    const ds::Density_Map_Type &m = ds::density_map();
    const float level = 1.5f * m.rho_sigma + m.rho_mean;
    const float range = m.rho_max - m.rho_min;
    ASSERT_EQ(dens.size(), static_cast<std::size_t>(v.iso_count));
    for (float d : dens)
        ASSERT_NEAR(d, level, 1e-4f * range);

    // Entering again does nothing.
    v.iso_points[0][0] = 123.0f;
    ds::Map_Window_Command(ds::Cmd_Isosurface);
    EXPECT_EQ(v.iso_points[0][0], 123.0f);

    // The level dialog: Cancel keeps the level and the view, OK computes the surface anew.
    when_shown(120, [&] {
        w::WDialogSelect(120);
        w::WDialogPutReal(1256, 2.5f);
        press(120, 2);
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_EQ(v.iso_level, 1.5f);
    EXPECT_EQ(v.iso_points[0][0], 123.0f);
    // A level with a decimal comma: named, and the level and the view kept.
    answer(1);
    when_shown(120, [&] {
        w::WDialogSelect(120);
        w::WDialogPutString(1256, "2,5");
        press(120, 1);
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_EQ(boxes().back(), "Sigma Level: a number is needed");
    EXPECT_EQ(v.iso_level, 1.5f);
    EXPECT_EQ(v.iso_points[0][0], 123.0f);
    when_shown(120, [&] {
        w::WDialogSelect(120);
        w::WDialogPutReal(1256, 2.5f);
        press(120, 1);
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_EQ(v.iso_level, 2.5f);
    EXPECT_GT(v.iso_count, 0);
    EXPECT_NE(v.iso_points[0][0], 123.0f);

    // A range of 3 Å in a cell with a = 10 spans x +- 0.15.
    ds::Set_Isosurface_Box({0.5f, 0.5f, 0.5f}, 3.0f);
    EXPECT_NEAR(v.iso_box[0], 0.35f, 1e-6f);
    EXPECT_NEAR(v.iso_box[1], 0.65f, 1e-6f);

    // Back to the contours: the commands come back.
    ds::Map_Window_Command(ds::Cmd_Contour_2D);
    EXPECT_EQ(v.plot_mode, 1);
    EXPECT_TRUE(enabled(ds::Cmd_Next_View));
    EXPECT_TRUE(enabled(ds::Cmd_Plane));
    EXPECT_FALSE(checked(ds::Cmd_Isosurface));

    // Left in the isosurface, the window of the next map opens with its commands on.
    ds::Map_Window_Command(ds::Cmd_Isosurface);
    ds::Leave_Map_View();
    load(make_map({10, 10, 10}, {90, 90, 90}, {8, 8, 8}, gaussian), "next");
    open_view();
    EXPECT_EQ(v.plot_mode, 1);
    EXPECT_TRUE(checked(ds::Cmd_Contour_2D));
    for (int c : {ds::Cmd_Next_View, ds::Cmd_Layer_Up, ds::Cmd_Plane, ds::Cmd_Pointer})
        EXPECT_TRUE(enabled(c)) << c;
}

#ifdef KSTR_PATH
// The map that the real fourier writes after kstr refines examples/pbso4n, opened through
// Open: the section at constant x against numpy's slice of the same map, and the filled
// contours at the layer of the highest point, whose pixel has the colour of the top level.
TEST_F(Map_Window, FourierMapOfPbSO4SectionsAndPixels) {
    fs::current_path(dir.path());
    const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "pbso4n";
    for (const auto &e : fs::directory_iterator(example))
        fs::copy_file(e.path(), e.path().filename());
    std::string pcr = lkrn_test::read_file("pbso4n.pcr");
    const std::string flags = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(),
                "   0   0   1   0   0   0   1  12   0   4   0  !-> Patt#: 1");
    lkrn_test::write_file("pbso4n.pcr", pcr);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path()).status, 0);
    ASSERT_EQ(
        lkrn_test::run_process(lkrn_test_paths::program("fourier"), {"pbso4n.inp"}, dir.path())
            .status,
        0);
    std::vector<float> section;
    int layer = 0;
    bool ran = false;
    later([&] {
        ran = true;
        ds::Map_View_State &v = ds::map_view();
        const ds::Density_Map_Type &m = ds::density_map();
        const auto top = std::max_element(m.rho.begin(), m.rho.end()) - m.rho.begin();
        const int na = m.ngrid[0], nb = m.ngrid[1];
        const int i = static_cast<int>(top % na), j = static_cast<int>(top / na % nb),
                  k = static_cast<int>(top / (na * nb));
        ds::Map_Window_Command(ds::Cmd_Fill_2D);
        v.layer[2] = k + 1;
        ds::Redraw_Map_View();
        const QPoint p =
            pixel_of(static_cast<float>(i) / static_cast<float>(na),
                     static_cast<float>(j) / static_cast<float>(nb), {0.0f, 0.0f, 1.0f, 1.0f});
        EXPECT_EQ(colour_at(bitmap(), p), ds::state().Palette[216]);
        ds::Map_Window_Command(ds::Cmd_Next_View);
        layer = 3;
        v.layer[0] = layer;
        ds::Redraw_Map_View();
        section = v.section;
        post_command(ds::Cmd_Leave_Map);
    });
    kit::Kit_Answer a;
    a.path = (dir.path() / "pbso4n.bin").string();
    answers.push_back(a);
    ds::Denscope_Command(ds::Cmd_Open);
    ASSERT_TRUE(ran);
    const ds::Density_Map_Type &m = ds::density_map();
    EXPECT_EQ(m.spg.Number, 62);
    write_floats(dir.path() / "rho.f32", m.rho);
    const std::string code = R"(
import sys, numpy as np
na, nb, nc, layer = (int(a) for a in sys.argv[3:7])
rho = np.fromfile(sys.argv[1], dtype=np.float32).reshape((na, nb, nc), order='F')
s = rho[layer - 1][np.arange(nb + 1) % nb][:, np.arange(nc + 1) % nc]
s.ravel('F').astype(np.float32).tofile(sys.argv[2])
)";
    ASSERT_TRUE(python_reference(code, {(dir.path() / "rho.f32").string(),
                                        (dir.path() / "want.f32").string(),
                                        std::to_string(m.ngrid[0]), std::to_string(m.ngrid[1]),
                                        std::to_string(m.ngrid[2]), std::to_string(layer)}));
    EXPECT_EQ(read_floats(dir.path() / "want.f32"), section);
}
#endif

// The peaks of fourier's Patterson map of PbSO4 drawn at their images by the Patterson group
// P m m m: each image stands where the map holds the peak's density. The crystal's operators
// put markers where the map has none (the Pb-Pb vector 1/2, 0, 0.168 at 0, 0, 0.668).
TEST_F(Map_Window, PattersonPeaksAtTheirImages) {
    fs::current_path(dir.path());
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "fourier";
    std::string inp = lkrn_test::read_file(data / "pbso4x.inp");
    inp.replace(inp.find("Fourier Fobs"), 12, "Fourier Patt FOSQ");
    inp.replace(inp.find("Scan "), inp.find('\n', inp.find("Scan ")) - inp.find("Scan "), "Scan 8");
    lkrn_test::write_file("patt.inp", inp);
    fs::copy_file(data / "pbso4x.fou", "pbso4x.fou");
    ASSERT_EQ(lkrn_test::run_process(lkrn_test_paths::program("fourier"), {"patt.inp"}, dir.path())
                  .status,
              0);
    bool ran = false;
    later([&] {
        ran = true;
        answer(1); // the peaks too
        ds::Map_Window_Command(ds::Cmd_Show_Atoms);
        const ds::Density_Map_Type &m = ds::density_map();
        const auto value = [&](const lkrn_vec3::Vec3 &x) {
            std::array<int, 3> g{};
            for (std::size_t a = 0; a < 3; ++a) {
                const int n = m.ngrid[a];
                g[a] = ((static_cast<int>(std::lround(x[a] * static_cast<float>(n))) % n) + n) % n;
            }
            return m.rho[static_cast<std::size_t>(g[0] + m.ngrid[0] * (g[1] + m.ngrid[1] * g[2]))];
        };
        int images = 0;
        for (const auto &peak : m.atoms.Atom) {
            if (peak.Label.rfind("Pk", 0) != 0)
                continue;
            const float height = value(peak.X);
            for (const auto &image : ds::map_view().cell_atoms.Atom)
                if (image.Label.rfind(peak.Label, 0) == 0 &&
                    (image.Label.size() == peak.Label.size() ||
                     image.Label[peak.Label.size()] == '_')) {
                    EXPECT_NEAR(value(image.X), height, 1e-3f * std::fabs(height))
                        << image.Label << " " << image.X[0] << " " << image.X[1] << " "
                        << image.X[2];
                    ++images;
                }
        }
        EXPECT_GT(images, 8);
        post_command(ds::Cmd_Leave_Map);
    });
    kit::Kit_Answer a;
    a.path = (dir.path() / "patt.bin").string();
    answers.push_back(a);
    ds::Denscope_Command(ds::Cmd_Open);
    ASSERT_TRUE(ran);
}

TEST_F(Map_Window, SwitchesMouseColoursAndMolecule) {
    load(make_map({10, 10, 10}, {90, 90, 90}, {16, 16, 16}, gaussian,
                  {{"C1", {0.1f, 0.2f, 0.3f}}, {"O1", {0.2f, 0.2f, 0.3f}}}),
         "mol");
    // The molecule file: a comment, two bonded atoms, an atom the map does not hold and a
    // line of eleven neighbours, which are passed over.
    lkrn_test::write_file(dir.path() / "mol.enl", "! test molecule\n1 1 1 2\n2 1 1 1\n3 1 0\n"
                                                  "1 1 11 1 2 3 4 5 6 7 8 9 10 11\n");
    open_view();
    ds::Map_View_State &v = ds::map_view();

    // The 3D surface turns by -1 degree a message without horizontal movement; the tilt
    // stays within 0..45.
    ds::Map_Window_Command(ds::Cmd_Contour_3D);
    EXPECT_FALSE(enabled(ds::Cmd_Pointer));
    v.mouse_x = 100;
    v.mouse_y = 100;
    v.mouse_button = 1;
    for (int k = 0; k < 40; ++k)
        ds::Pointer_Event(100, 100);
    EXPECT_FLOAT_EQ(v.view_rotation, -130.0f);
    EXPECT_FLOAT_EQ(v.view_tilt, 0.0f);
    v.mouse_button = 0;
    ds::Map_Window_Command(ds::Cmd_Contour_2D);
    EXPECT_TRUE(enabled(ds::Cmd_Pointer));

    // With the atoms overlay on, 3D stays disabled after the pointer is switched off.
    answer(2);
    ds::Map_Window_Command(ds::Cmd_Show_Atoms);
    ds::Map_Window_Command(ds::Cmd_Pointer);
    ds::Map_Window_Command(ds::Cmd_Pointer);
    EXPECT_FALSE(enabled(ds::Cmd_Contour_3D));
    ds::Map_Window_Command(ds::Cmd_Show_Atoms);
    EXPECT_TRUE(enabled(ds::Cmd_Contour_3D));

    // The background colour chosen is kept for the settings; a cancelled choice changes
    // nothing.
    kit::Kit_Answer colour;
    colour.colour = kit::rgb(10, 20, 30);
    answers.push_back(colour);
    ds::Map_Window_Command(ds::Cmd_Background);
    EXPECT_EQ(ds::state().Palette[0], kit::rgb(10, 20, 30));
    EXPECT_EQ(ds::state().Background, kit::rgb(10, 20, 30));
    EXPECT_TRUE(ds::state().Settings_Changed);
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    ds::Map_Window_Command(ds::Cmd_Foreground);
    EXPECT_EQ(ds::state().Palette[120], kit::rgb(255, 255, 255));

    // A child window's close request leaves the map view open; the main window's ends it.
    w::WindowOpenChild(v.child_window, 10, 10, 200, 100, "child");
    EXPECT_FALSE(ds::Map_Window_Message(w::CloseRequest, v.child_window, 0, 0, 0));
    EXPECT_EQ(v.child_window, -1);
    EXPECT_TRUE(ds::Map_Window_Message(w::CloseRequest, 0, 0, 0, 0));

    // The isosurface mode reads the molecule: one entry a non-comment line, centred.
    ds::Map_Window_Command(ds::Cmd_Isosurface);
    ASSERT_TRUE(v.molecule_loaded);
    ASSERT_EQ(v.molecule.size(), 4u);
    EXPECT_EQ(v.molecule[0].atom, 1);
    EXPECT_EQ(v.molecule[0].neighbours, 1);
    EXPECT_EQ(v.molecule[0].neighbour[0], 2);
    EXPECT_EQ(v.molecule[2].atom, 0);
    EXPECT_EQ(v.molecule[3].atom, 0);
    EXPECT_NEAR(v.molecule[0].cart[0], -0.5f, 1e-4f);
    EXPECT_NEAR(v.molecule[1].cart[0], 0.5f, 1e-4f);
    EXPECT_NEAR(v.cart_min[0], -0.7f, 1e-4f);
    EXPECT_NEAR(v.cart_max[0], 0.7f, 1e-4f);
}

TEST(Map_Dialogs, AddedLayerRanges) {
    const struct {
        float a, b;
        int count;
        std::array<float, 2> from, to;
        const char *error;
    } cases[] = {
        {0.75f, 1.25f, 2, {0.75f, 0.0f}, {1.0f, 0.25f}, ""},
        {1.2f, 1.6f, 1, {0.2f, 0.0f}, {0.6f, 0.0f}, ""},
        {-0.3f, 0.2f, 2, {0.0f, 0.7f}, {0.2f, 1.0f}, ""},
        {-0.5f, 1.7f, 0, {}, {}, "Interval exceedes 2 units"},
        {-0.2f, 1.5f, 0, {}, {}, "Upper conditions exceedes the unit"},
        {-0.4f, -0.1f, 1, {0.6f, 0.0f}, {0.9f, 0.0f}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        const ds::Layer_Ranges r = ds::Added_Layer_Ranges(c.a, c.b);
        EXPECT_EQ(r.error, c.error);
        ASSERT_EQ(r.count, c.count);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_NEAR(r.from[static_cast<std::size_t>(k)], c.from[static_cast<std::size_t>(k)],
                        1e-6f);
            EXPECT_NEAR(r.to[static_cast<std::size_t>(k)], c.to[static_cast<std::size_t>(k)],
                        1e-6f);
        }
    }
}

// A field of the map dialogs typed so that it reads as no number (a decimal comma, a letter,
// emptied) is named, and the view keeps its layers, levels and plane.
TEST_F(Map_Window, DialogFieldsThatDoNotReadChangeNoView) {
    load(make_map({10, 10, 10}, {90, 90, 90}, {40, 20, 20}, gaussian));
    open_view();
    ds::Map_View_State &v = ds::map_view();
    struct Case {
        int command, dialog, field;
        const char *text, *message;
    };
    const Case cases[] = {
        {ds::Cmd_Add_Layers, 108, 1115, "0,75", "From: a number is needed"},
        {ds::Cmd_Add_Layers, 108, 1173, "", "To: a number is needed"},
        {ds::Cmd_Levels, 114, 1089, "1,5", "Minimum: a number is needed"},
        {ds::Cmd_Levels, 114, 1090, "x", "Maximum: a number is needed"},
        {ds::Cmd_Plane, 101, 1059, "2,5", "Visualization radius r (Angstroms): a number is needed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const bool layers = v.add_layers, user_range = v.levels_user_range,
                   general = v.general_plane;
        const auto level_range = v.level_range;
        answer(1);
        when_shown(c.dialog, [c] {
            w::WDialogSelect(c.dialog);
            w::WDialogPutString(c.field, c.text);
            press(c.dialog, 1);
        });
        ds::Map_Window_Command(c.command);
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), c.message);
        EXPECT_EQ(v.add_layers, layers);
        EXPECT_EQ(v.levels_user_range, user_range);
        EXPECT_EQ(v.level_range, level_range);
        EXPECT_EQ(v.general_plane, general);
    }
}

TEST_F(Map_Window, DialogsThroughTheirFields) {
    load(make_map({10, 10, 10}, {90, 90, 90}, {40, 20, 20}, gaussian));
    open_view();
    ds::Map_View_State &v = ds::map_view();
    ds::density_map().rho_sigma = 0.2f;

    // Adding layers: From 0.75 To 1.25 gives two ranges, summed all.
    later([&] {
        w::WDialogSelect(108);
        w::WDialogPutReal(1115, 0.75f);
        w::WDialogPutReal(1173, 1.25f);
        press(108, 1);
    });
    ds::Map_Window_Command(ds::Cmd_Add_Layers);
    EXPECT_TRUE(v.add_layers);
    EXPECT_EQ(v.add_count, 2);
    EXPECT_NEAR(v.add_from[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v.add_to[1], 0.25f, 1e-6f);
    EXPECT_TRUE(v.sum_mode[0]);

    // Sigma values 1 to 3 with sigma 0.2 are kept as 0.2 to 0.6 and shown as 1 and 3.
    later([&] {
        w::WDialogSelect(114);
        w::WDialogPutRadioButton(1180);
        w::WDialogPutReal(1089, 1.0f);
        w::WDialogPutReal(1090, 3.0f);
        press(114, 1);
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_TRUE(v.levels_in_sigma);
    EXPECT_TRUE(v.levels_user_range);
    EXPECT_NEAR(v.sigma_range[0], 0.2f, 1e-6f);
    EXPECT_NEAR(v.sigma_range[1], 0.6f, 1e-6f);
    float shown_min = 0, shown_max = 0, step = 0, density_max = 0;
    later([&] {
        w::WDialogSelect(114);
        w::WDialogGetReal(1089, shown_min);
        w::WDialogGetReal(1090, shown_max);
        w::WDialogGetReal(1183, step);
        // Switching to density values shows their pair.
        w::WDialogPutRadioButton(1179);
        w::Win_Message m;
        m.win = 114;
        m.value1 = 1180;
        m.value2 = 1179;
        w::detail::post(w::FieldChanged, m);
        later([&] {
            w::WDialogSelect(114);
            w::WDialogGetReal(1090, density_max);
            press(114, 2);
        });
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_NEAR(shown_min, 1.0f, 1e-4f);
    EXPECT_NEAR(shown_max, 3.0f, 1e-4f);
    EXPECT_NEAR(step, 2.0f / 20.0f, 1e-4f);
    EXPECT_NEAR(density_max, ds::density_map().rho_max, 1e-3f);
    EXPECT_NEAR(v.sigma_range[1], 0.6f, 1e-6f);

    // The colours: Set #2, then a user set whose first colour is picked.
    when_shown(114, [&] {
        press(114, 1243);
        when_shown(112, [&] {
            w::WDialogSelect(112);
            w::WDialogPutRadioButton(1221);
            press(112, 1);
            when_shown(114, [&] { press(114, 2); });
        });
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_EQ(v.colour_set, 2);
    EXPECT_EQ(ds::state().Palette[197], ds::Second_Palette()[0]);
    EXPECT_FALSE(ds::state().Settings_Changed);
    kit::Kit_Answer colour;
    colour.colour = kit::rgb(1, 2, 3);
    answers.push_back(colour);
    when_shown(114, [&] {
        press(114, 1243);
        when_shown(112, [&] {
            w::WDialogSelect(112);
            w::WDialogPutRadioButton(1242);
            press(112, 1222);
            when_shown(112, [&] {
                press(112, 1);
                when_shown(114, [&] { press(114, 2); });
            });
        });
    });
    ds::Map_Window_Command(ds::Cmd_Levels);
    EXPECT_EQ(v.colour_set, 3);
    EXPECT_EQ(ds::state().Palette[197], kit::rgb(1, 2, 3));
    EXPECT_EQ(ds::state().Palette[198], ds::Second_Palette()[1]);
    EXPECT_EQ(ds::state().User_Colour[0], (std::array<int, 3>{1, 2, 3}));
    EXPECT_TRUE(ds::state().Settings_Changed);

    // Limits 0.2 to 0.8 on x with 40 grid steps: a step of 0.015.
    later([&] {
        w::WDialogSelect(110);
        w::WDialogPutReal(1071, 0.2f);
        w::WDialogPutReal(1074, 0.8f);
        press(110, 1);
    });
    ds::Map_Window_Command(ds::Cmd_Map_Limits);
    EXPECT_NEAR(ds::density_map().step[0], 0.015f, 1e-6f);
    EXPECT_EQ(ds::density_map().xlim, (std::array<float, 2>{0.2f, 0.8f}));

    // The reset keeps y 0 to 0.5 when x and z are whole, and the box of x 0.2 to 0.8 not.
    ds::Map_Window_Command(ds::Cmd_Reset_View);
    EXPECT_EQ(ds::density_map().xlim, (std::array<float, 2>{0.0f, 1.0f}));
    ds::Set_Map_Limits({0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1.0f});
    ds::Map_Window_Command(ds::Cmd_Reset_View);
    EXPECT_EQ(ds::density_map().ylim, (std::array<float, 2>{0.0f, 0.5f}));
    EXPECT_FALSE(v.add_layers);
    EXPECT_FALSE(v.levels_user_range);
}

// The exports: proposed names from the code, the extension rule, and the files written.
TEST_F(Map_Window, ExportsWriteTheirFiles) {
    EXPECT_EQ(ds::Export_File_Name("pic.old.x", "svg"), "pic.svg");
    EXPECT_EQ(ds::Export_File_Name("pic", "svg"), "pic.svg");
    EXPECT_EQ(ds::Export_File_Name("/a.b/pic", "ps"), "/a.b/pic.ps");

    load(make_map({4, 5, 6}, {90, 90, 90}, {2, 3, 2},
                  [](float x, float y, float z) { return 100 * x + 10 * y + z; }),
         "abc");
    open_view();
    const auto save_as = [&](const std::string &name) {
        kit::Kit_Answer a;
        a.path = (dir.path() / name).string();
        answers.push_back(a);
    };
    const std::size_t before = asked().size();
    save_as("pic.old.x");
    ds::Map_Window_Command(ds::Cmd_Metafile);
    ASSERT_GT(asked().size(), before);
    EXPECT_EQ(asked()[before].initial, "abc.svg");
    EXPECT_EQ(asked()[before].filter, "Fourier Graphic File|*.svg|");
    EXPECT_EQ(asked()[before].title, "Graphics File");
    EXPECT_NE(lkrn_test::read_file(dir.path() / "pic.svg").find("<svg"), std::string::npos);

    save_as("pic");
    ds::Map_Window_Command(ds::Cmd_PostScript);
    EXPECT_EQ(lkrn_test::read_file(dir.path() / "pic.ps").substr(0, 4), "%!PS");

    // The print dialog answered with a PDF file: the view is on its page.
    answers.push_back(lkrn_test_support::print_to((dir.path() / "printed.pdf").string()));
    ds::Map_Window_Command(ds::Cmd_Print_View);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Print);
    const QImage page = lkrn_test_support::printed_page((dir.path() / "printed.pdf").string());
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    // A cancelled print dialog prints nothing and is no error.
    kit::Kit_Answer no_print;
    no_print.cancelled = true;
    answers.push_back(no_print);
    const std::size_t shown = boxes().size();
    ds::Map_Window_Command(ds::Cmd_Print_View);
    EXPECT_EQ(boxes().size(), shown);

    // A cancelled dialog writes nothing.
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    ds::Map_Window_Command(ds::Cmd_Ascii_Section);

    // The section as text: the title, the cell, then x outer and y inner at layer 2.
    ds::map_view().layer[2] = 2;
    save_as("section");
    ds::Map_Window_Command(ds::Cmd_Ascii_Section);
    const std::string text = lkrn_test::read_file(dir.path() / "section.asc");
    std::vector<std::string> lines;
    for (std::size_t p = 0, q; (q = text.find('\n', p)) != std::string::npos; p = q + 1)
        lines.push_back(text.substr(p, q - p));
    ASSERT_EQ(lines.size(), 2u + 3 * 4);
    EXPECT_EQ(lines[0], std::string("Map window test").append(65, ' '));
    EXPECT_EQ(lines[1],
              "CELL      4.00000     5.00000     6.00000    90.00000    90.00000    90.00000");
    EXPECT_EQ(lines[2], "    0.0000    0.0000             0.500");
    EXPECT_EQ(lines[3], "    0.0000    0.3333             3.833");
    EXPECT_EQ(lines[6], "    0.5000    0.0000            50.500");
    // The box repeats the first plane at its end.
    EXPECT_EQ(lines[13], "    1.0000    1.0000             0.500");
    EXPECT_TRUE(boxes().empty());
}

} // namespace
