// The searches, the resolution commands and the ITO input reached from curvista's menus, on
// the kit's own dialogs and windows: the LaB6 peak search hands its job to the fit, the IRESO
// dialog and the information window of a read .irf file, the Caglioti curve and the ITO file.
#include "plotter-older/app/dispatcher.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/ito_input.h"
#include "plotter-older/operations/resolution.h"
#include "plotter-older/operations/searches.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace op = curvista_operations;
namespace cwpv = cw_diffraction_pv;
namespace kit = lkrn_gui_kit;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

QDialog *open_search_dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void press_search_button(QDialog *d, const char *button) {
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
}

std::vector<std::string> window_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

// The fit job and the resolution state the commands change, put back for the other tests.
struct Kept_Job {
    lkrn_optimization_lsq::Lsq_Parameter_Vector vector = cwpv::cwl_param_vector;
    int nbac = cwpv::nbac, jobt = cwpv::jobt, npeak = cwpv::npeak;
    std::array<float, cwpv::Max_Background> bac_pos = cwpv::bac_pos;
    float ratio = cwpv::ratio_lambda, lambda1 = cwpv::lambda1, lambda2 = cwpv::lambda2,
          ain = cwpv::ain, afin = cwpv::afin;
    int irf_kind = cp::irf_kind;
    bool irf_loaded = cp::irf_loaded;
    std::string irf_file = cp::irf_file_name;
    float res[6] = {cp::resolution_u, cp::resolution_v, cp::resolution_w,
                    cp::resolution_x, cp::resolution_y, cp::resolution_z};
    float wave[3] = {cp::wave[0], cp::wave[1], cp::wave[2]};
    void restore() const {
        cwpv::cwl_param_vector = vector;
        cwpv::nbac = nbac;
        cwpv::jobt = jobt;
        cwpv::npeak = npeak;
        cwpv::bac_pos = bac_pos;
        cwpv::ratio_lambda = ratio;
        cwpv::lambda1 = lambda1;
        cwpv::lambda2 = lambda2;
        cwpv::ain = ain;
        cwpv::afin = afin;
        cp::irf_kind = irf_kind;
        cp::irf_loaded = irf_loaded;
        cp::irf_file_name = irf_file;
        cp::resolution_u = res[0];
        cp::resolution_v = res[1];
        cp::resolution_w = res[2];
        cp::resolution_x = res[3];
        cp::resolution_y = res[4];
        cp::resolution_z = res[5];
        std::copy(wave, wave + 3, cp::wave);
        cp::data_2theta = true;
        cp::data_tof = false;
    }
};

class Search_Menu : public lkrn_test_support::Kit_Test {
protected:
    std::string folder, here;
    Kept_Job kept;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        // As the settings reader allocates them.
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_extra_patterns = 0;
        // The searches read the points of the plot's window: limits a command file or a zoom
        // of an earlier test fixed would leave too few of them.
        cp::zoom_active = cp::fixed_limits = cp::keep_plot_window = false;
        cp::command_line_mode = true;
        app::install_kit_seam();
        op::peaks_search_mode = op::background_search_mode = false;
        curvista_render::peak_list_window = curvista_render::background_points_window = 0;
        op::irf_info_window = 0;
        op::fwhm_limits[0] = op::fwhm_limits[1] = 0;
        cp::smoothing_iterations = 3;
        folder = scratch("search");
        fs::create_directories(folder);
        here = fs::current_path().string();
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(here);
        op::search_link() = {};
        op::resolution_link() = {};
        op::diffractometer_preset = 0;
        curvista_dialogs::reset_kept_states();
        op::peaks_search_mode = op::background_search_mode = false;
        curvista_fit::peaks_search_mode = false;
        curvista_render::auto_search_shown = curvista_render::search_peak_list = false;
        for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic,
                        &cp::background_X, &cp::background_Y})
            a->free();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        kept.restore();
        Kit_Test::TearDown();
    }
    static void send(int id) {
        int a = 0, b = 0, c = 0;
        EXPECT_EQ(app::rw_control(id, a, b, c), 1);
    }
    // The next dialog (the thresholds, the preset, the limits) accepted as it opens.
    static void accept_next_dialog(std::vector<std::string> *titles = nullptr) {
        later([titles] {
            QDialog *d = open_search_dialog();
            ASSERT_NE(d, nullptr);
            if (titles)
                titles->push_back(d->windowTitle().toStdString());
            press_search_button(d, "OK");
        });
    }
    void lab6() {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/lab6_20_80.xye");
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '!')
                continue;
            std::istringstream s(line);
            ++n;
            s >> cp::X(n, 1) >> cp::Y(n, 1);
        }
        cp::NPAT = cp::nb_data_files = 1;
        cp::room_for_extra = true;
        cp::selected_pattern = 1;
        cp::nombre_de_points(1) = n;
        cp::data_file(1).name = "NIST660CBI.xye";
        cp::data_file(1).full_name = folder + "/NIST660CBI.xye";
        cp::data_file(1).format_number = 1;
        cp::longueur_d_onde(1) = 1.5406f;
        cp::trace_pattern(1) = true;
        curvista_render::x_min_plot = 20.0f;
        curvista_render::x_max_plot = 80.0f;
    }
};

TEST_F(Search_Menu, PeakSearchHandsItsJobToTheFit) {
    lab6();
    answer(1); // the count of peaks
    accept_next_dialog();
    send(401);
    ASSERT_TRUE(op::peaks_search_mode);
    EXPECT_TRUE(curvista_fit::peaks_search_mode);
    const int n = cp::nombre_de_points(2);
    ASSERT_GT(n, 18);
    EXPECT_EQ(cwpv::npeak, n);
    EXPECT_EQ(cp::nb_peaks, n);
    EXPECT_EQ(cwpv::jobt, 2);
    const int k = cwpv::first_peak_cw();
    EXPECT_FLOAT_EQ(cwpv::param(k), cp::position_pic(1));
    EXPECT_EQ(cwpv::code(k), 0);
    EXPECT_EQ(cwpv::code(k + 1), 1);
    EXPECT_FLOAT_EQ(cwpv::param(4), 0.2f);
    EXPECT_EQ(cwpv::peak_count(), n);
    EXPECT_FLOAT_EQ(cwpv::ain, cp::X(1, 1));
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].title, "Curvista message: Automatic peaks search results:");
    const auto w = window_lines(rw::scroll_text(curvista_render::peak_list_window));
    // The kit's new window takes the first blank line as its empty start.
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0], "! peak    peak_position   peak_intensity   background");
    EXPECT_EQ(static_cast<int>(w.size()), n + 1);

    // The background search replaces the peaks and lists its points.
    accept_next_dialog();
    send(405);
    EXPECT_TRUE(op::background_search_mode);
    EXPECT_FALSE(curvista_fit::peaks_search_mode);
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::data_file(2).name, "background");
    EXPECT_EQ(window_lines(rw::scroll_text(curvista_render::background_points_window))[0],
              "!         background_position   background_value");
}

// The job the search prepared is the one "Profile fitting" runs.
TEST_F(Search_Menu, ProfileFittingRunsTheSearchJob) {
    lab6();
    curvista_render::x_max_plot = 45.0f;
    int continues = 0;
    std::vector<std::string> boxes;
    kit::script_kit(
        [&](const kit::Kit_Request &q) -> std::optional<kit::Kit_Answer> {
            boxes.push_back(q.text);
            kit::Kit_Answer a;
            if (q.text == "Continue ?" && ++continues > 2)
                a.button = 2;
            return a;
        },
        [](const kit::Kit_Request &) {});
    accept_next_dialog();
    send(401);
    const int n = cp::nombre_de_points(2);
    ASSERT_GT(n, 2);
    const std::vector<float> found(cp::X.column(2).begin(), cp::X.column(2).begin() + n);
    // No diffractometer chosen yet: the preset dialog comes first.
    std::vector<std::string> titles;
    curvista_operations::diffractometer_preset = 0;
    accept_next_dialog(&titles);
    send(612);
    // The kit shows the title without its trailing blanks.
    EXPECT_EQ(titles, std::vector<std::string>{"      Select your diffractometer:"});
    EXPECT_EQ(curvista_operations::diffractometer_preset, 1);
    // The fit's result file is read back as the plot.
    EXPECT_EQ(cp::data_file_name, folder + "/NIST660CBI_PF.ZLT");
    EXPECT_EQ(cp::current_format, 100);
    EXPECT_GE(cp::NPAT, 4);
    // Positions were fixed, heights refined.
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(cwpv::param(cwpv::first_peak_cw() + 4 * i), found[std::size_t(i)]);
    EXPECT_TRUE(fs::exists(folder + "/NIST660CBI_PF.OUT"));
}

TEST_F(Search_Menu, IresoDialogAndInformationWindowOnTheKit) {
    std::ofstream("d1b.irf") << "D1B resolution\nJOBT 0\nWAVE 2.52\n0.12 -0.18 0.21 0 0.01 0\n";
    kit::Kit_Answer file;
    file.path = folder + "/d1b.irf";
    answers.push_back(file);
    later([] {
        QDialog *d = open_search_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Select IRESO value:");
        std::vector<std::string> texts;
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            texts.push_back(r->text().toStdString());
        EXPECT_EQ(texts,
                  std::vector<std::string>(op::Ireso_Buttons.begin(), op::Ireso_Buttons.end()));
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == "IRESO =  2")
                r->click();
        press_search_button(d, "OK");
    });
    send(625);

    EXPECT_EQ(cp::irf_kind, 2);
    EXPECT_TRUE(cp::dialog_ok && cp::irf_loaded);
    EXPECT_FLOAT_EQ(cwpv::param(6), 0.21f);
    const std::vector<std::string> rows = {
        " => Instrumental Resolution read from file: " + folder + "/d1b.irf",
        "",
        " WAVE    2.52000   2.52000   1.00000",
        " JOBT  0",
        "",
        " => The resolution function is IRESOL:   2",
        "    Input resolution parameters:",
        "   HG**2 = (UINS tan(q)+VINS)*tan(q)+WINS",
        "   HL    = (XINS*2q+YINS)*2q+ZINS",
        "",
        "   U-inst    V-inst     W-inst     X-inst     Y-inst     Z-inst",
        "",
        "    0.12000   -0.18000    0.21000    0.00000    0.01000    0.00000"};
    EXPECT_EQ(window_lines(rw::scroll_text(op::irf_info_window)), rows);
    EXPECT_EQ(cp::NPAT, 0); // kind 2 draws no curves

    // Cancelled, the kind is lost.
    answers.push_back(file);
    later([] {
        QDialog *d = open_search_dialog();
        ASSERT_NE(d, nullptr);
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == "IRESO =  4")
                r->click();
        press_search_button(d, "Cancel");
    });
    send(625);
    EXPECT_EQ(cp::irf_kind, 0);
    EXPECT_FALSE(cp::dialog_ok);

    // Kind 4 on a table: the curves follow.
    std::ofstream("table.irf") << "table\n2\n20 0.05 0.01\n100 0.1 0.04\n";
    file.path = folder + "/table.irf";
    answers.push_back(file);
    later([] {
        QDialog *d = open_search_dialog();
        ASSERT_NE(d, nullptr);
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == "IRESO =  4")
                r->click();
        press_search_button(d, "OK");
        // Then the limits of the curves, 10 to 150 degrees proposed.
        accept_next_dialog();
    });
    answer(1); // "IRF_HG.xy" (Gaussian part) ... have been created
    send(625);
    EXPECT_EQ(cp::irf_kind, 4);
    // The three curves written are read back as the plot's patterns.
    ASSERT_EQ(cp::NPAT, 3);
    const char *curves[] = {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(fs::path(cp::data_file(k).full_name).filename(), curves[k - 1]);
        EXPECT_GT(cp::nombre_de_points(k), 1);
    }
    EXPECT_TRUE(fs::exists("IRF_Hpv.xy"));
}

// A synchrotron's resolution (U, V, W in deg^2 of 1E-4 and below) and wavelength read from
// its .irf file, saved with File > Save settings and loaded again with File > Load settings:
// the settings give back what was read, as they do the values their layout holds.
TEST_F(Search_Menu, SavedSettingsGiveBackTheResolutionAndWavelengthRead) {
    struct Case {
        const char *name, *wave, *resolution;
        float lambda, res[6];
    };
    const Case cases[] = {
        {"synchrotron",
         "0.413909",
         "1.163E-4 -1.26E-5 6.3E-6 0 0.000812 0",
         0.413909f,
         {1.163e-4f, -1.26e-5f, 6.3e-6f, 0.0f, 0.000812f, 0.0f}},
        {"neutron",
         "1.594",
         "0.1529 -0.4025 0.2866 0 0.0712 0",
         1.594f,
         {0.1529f, -0.4025f, 0.2866f, 0.0f, 0.0712f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string irf = folder + "/" + c.name + ".irf";
        std::ofstream(irf) << c.name << " resolution\nJOBT 0\nWAVE " << c.wave << "\n"
                           << c.resolution << "\n";
        kit::Kit_Answer file;
        file.path = irf;
        answers.push_back(file);
        later([] {
            QDialog *d = open_search_dialog();
            ASSERT_NE(d, nullptr);
            for (QRadioButton *r : d->findChildren<QRadioButton *>())
                if (r->text() == "IRESO =  2")
                    r->click();
            press_search_button(d, "OK");
        });
        send(625);
        ASSERT_TRUE(cp::irf_loaded);
        ASSERT_EQ(cp::resolution_w, c.res[2]);

        cp::setting_file = folder + "/curvista.set";
        answer(1); // "Do you want to save settings ?"
        answer(1); // "... has been saved"
        send(129);
        ASSERT_TRUE(fs::exists(cp::setting_file));

        cp::resolution_u = cp::resolution_v = cp::resolution_w = 0.0f;
        cp::resolution_x = cp::resolution_y = cp::resolution_z = 0.0f;
        cp::wave[0] = cp::wave[1] = 0.0f;
        file.path = cp::setting_file;
        answers.push_back(file);
        send(128);
        EXPECT_EQ(cp::wave[0], c.lambda);
        EXPECT_EQ(cp::wave[1], c.lambda);
        const float got[6] = {cp::resolution_u, cp::resolution_v, cp::resolution_w,
                              cp::resolution_x, cp::resolution_y, cp::resolution_z};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.res[i]) << i;
    }
}

TEST_F(Search_Menu, CagliotiCurveFromItsMenu) {
    cwpv::param(4) = cwpv::param(5) = cwpv::param(7) = 0.0f;
    cwpv::param(6) = 0.01f;
    // The limits dialog opens on the stored resolution, and its U, V, W, Z become the fit's.
    cp::resolution_u = cp::resolution_v = cp::resolution_z = 0.0f;
    cp::resolution_w = 0.01f;
    answer(1);
    accept_next_dialog();
    send(623);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text,
              "Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
    // The curve written is read back as the plot's pattern: a constant FWHM of sqrt(W).
    ASSERT_EQ(cp::NPAT, 1);
    EXPECT_EQ(fs::path(cp::data_file(1).full_name).filename(), "caglioti.xy");
    ASSERT_GT(cp::nombre_de_points(1), 1);
    EXPECT_NEAR(cp::Y(1, 1), 0.1f, 1e-5);
    std::ifstream in("caglioti.xy");
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    ASSERT_EQ(l.size(), 144u);
    EXPECT_EQ(l[3], "  10.00   0.1000");
    EXPECT_EQ(l[143], " 150.00   0.1000");
}

TEST_F(Search_Menu, ItoDialogOnTheKit) {
    cp::NPAT = 1;
    cp::selected_pattern = 1;
    cp::nombre_de_points(1) = 2;
    cp::data_file(1).name = "lab6.dat";
    cp::longueur_d_onde(1) = 1.5406f;
    cp::title_text = std::string(64, 'L') + "tail";
    cp::selected_points_count = 20;
    for (int i = 1; i <= 20; ++i)
        cp::X(i, 2) = 20.0f + static_cast<float>(i);
    later([] {
        QDialog *d = open_search_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle().toStdString(), "Input parameters for ITO");
        const auto fields = d->findChildren<QLineEdit *>();
        ASSERT_EQ(fields.size(), 3);
        EXPECT_EQ(fields[0]->text().toStdString(), std::string(64, 'L'));
        EXPECT_EQ(fields[1]->text().toStdString(), "1.54059994");
        EXPECT_EQ(fields[2]->text().toStdString(), "0");
        fields[1]->setText("abc");
        press_search_button(d, "OK");
    });
    send(413);
    EXPECT_FALSE(fs::exists("lab6.ito"));
    EXPECT_TRUE(asked().empty());

    later([] {
        QDialog *d = open_search_dialog();
        ASSERT_NE(d, nullptr);
        press_search_button(d, "OK");
    });
    answer(1); // "lab6.ito file has been created"
    send(413);
    ASSERT_TRUE(fs::exists("lab6.ito"));
    EXPECT_EQ(op::ito_file_name, "lab6.ito");
}

} // namespace

namespace {

// The peak search of a LaB6 time-of-flight scan shown in d, whose points run upwards, and in
// Q, whose points run downwards: each finds the (310) line where a / sqrt(10) puts it (NIST
// SRM 660b, a = 4.15689 A), and only it. The points were sorted only on the d axis.
TEST_F(Search_Menu, PeakSearchOfTofPointsInEitherOrder) {
    const double d310 = 4.15689 / std::sqrt(10.0), difc = 22585.8;
    struct Case {
        int space;
        double position;
    };
    for (const Case c : {Case{3, d310}, Case{2, 2 * std::numbers::pi / d310}}) {
        SCOPED_TRACE(c.space);
        op::peaks_search_mode = op::background_search_mode = false;
        curvista_fit::peaks_search_mode = false;
        cp::nb_peaks = 0;
        cp::nombre_de_points(2) = 0;
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/PG3_17541_LaB6_310.xye");
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream s(line);
            double t = 0, y = 0;
            s >> t >> y;
            ++n;
            const double d = t / difc;
            cp::X(n, 1) = static_cast<float>(c.space == 3 ? d : 2 * std::numbers::pi / d);
            cp::Y(n, 1) = static_cast<float>(y);
        }
        cp::NPAT = cp::nb_data_files = 1;
        cp::nb_extra_patterns = 0;
        cp::room_for_extra = true;
        cp::selected_pattern = 1;
        cp::nombre_de_points(1) = n;
        cp::data_file(1).name = "PG3_17541_LaB6_310.xye";
        cp::data_file(1).full_name = folder + "/PG3_17541_LaB6_310.xye";
        cp::data_file(1).format_number = 1;
        cp::trace_pattern(1) = true;
        cp::data_tof = true;
        cp::data_2theta = false;
        cp::x_space = c.space;
        curvista_render::x_min_plot = std::min(cp::X(1, 1), cp::X(n, 1));
        curvista_render::x_max_plot = std::max(cp::X(1, 1), cp::X(n, 1));
        answer(1); // the count of peaks
        accept_next_dialog();
        send(401);
        // The peaks found are shown as the pattern after the data.
        ASSERT_EQ(cp::nb_peaks, 1);
        ASSERT_EQ(cp::nombre_de_points(2), 1);
        EXPECT_NEAR(cp::X(1, 2), c.position, 5e-4 * c.position);
    }
    cp::x_space = 1;
}

} // namespace
