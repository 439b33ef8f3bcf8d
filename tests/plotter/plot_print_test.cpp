// "Print..." and "Save Graphic into file..." from the main window's menu: the files they
// write, the names they propose and their messages.
#include "plotter/drawing/plot_print.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>

#include "library/runtime/process.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"
#include "tests/support/plot_pictures.h"
#include "tests/support/printed_pages.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
namespace ts = lkrn_test_support;
using lkrn_test_support::Plotter_Test;

class Plot_Print : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        add_profile(200, 10, 0.5, "pbso4.dat");
        p::Plot_ReMake();
        flush();
    }

    void save_as(const std::string &path, bool cancelled = false) {
        kit::Kit_Answer a;
        a.path = path;
        a.cancelled = cancelled;
        answers.push_back(a);
    }

    // Closes the format dialog with the radio button chosen and the push button given.
    static void choose_format(int radio, int button) {
        later([radio, button] {
            if (radio != 0)
                static_cast<QRadioButton *>(w::detail::field_widget(122, radio))->setChecked(true);
            static_cast<QPushButton *>(w::detail::field_widget(122, button))->click();
        });
    }

    // The plot exported as PostScript, as the file holds it.
    std::string export_postscript(const std::string &name) {
        const fs::path file = home / name;
        choose_format(1020, 1);
        save_as(file.string());
        command(40044);
        return read_file(file);
    }

    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind kind) const {
        std::vector<kit::Kit_Request> r;
        for (const auto &q : asked())
            if (q.kind == kind)
                r.push_back(q);
        return r;
    }
};

TEST_F(Plot_Print, PrintGoesThroughThePrintDialogOnEverySystem) {
    const fs::path pdf = home / "printed.pdf", windows = home / "windows.pdf";
    answers.push_back(lkrn_test_support::print_to(pdf.string()));
    command(40122);
    // The window kept its picture.
    EXPECT_EQ(w::detail::pane(0)->canvas().pixelColor(2, 2), QColor(150, 200, 150));
    // The page holds the plot in the window's colours and the caption, as Ghostscript reads it.
    const QImage page = lkrn_test_support::printed_page(pdf.string());
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    EXPECT_GT(lkrn_test_support::pixels_of(page, kit::rgb(150, 200, 150)), 1000);
    EXPECT_NE(lkrn_test_support::printed_text(pdf.string()).find("Curvista-2006 Version: 0.50"),
              std::string::npos);

    // Cancelled: nothing printed, no box.
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    const std::size_t boxes = of_kind(kit::Ask_Kind::Message_Box).size();
    command(40122);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Message_Box).size(), boxes);

    // The Windows branch prints the same way.
    p::Plot_Config.OsTag = "WIND";
    answers.push_back(lkrn_test_support::print_to(windows.string()));
    command(40122);
    EXPECT_NE(lkrn_test_support::printed_text(windows.string()).find("Curvista-2006"),
              std::string::npos);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Print).size(), 3u);
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Save_File).empty());

    // A system the plotter does not know: the message, nothing asked.
    p::Plot_Config.OsTag = "UNKN";
    answer(1);
    command(40122);
    EXPECT_EQ(asked().back().text, "Error detecting the Operating System");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Print).size(), 3u);
}

TEST_F(Plot_Print, ExportBySvgAndBitmap) {
    const fs::path svg = home / "plot.svg", png = home / "plot.png";
    choose_format(1021, 1);
    save_as(svg.string());
    command(40044);
    const std::string text = read_file(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("Curvista-2006 Version: 0.50"), std::string::npos);
    const auto files = of_kind(kit::Ask_Kind::Save_File);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].title, "Exporting Graphics");
    EXPECT_EQ(files[0].initial, "filename");

    // Cancel with a format chosen still asks for the file.
    choose_format(1022, 2);
    save_as(png.string());
    command(40044);
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    bool blue = false;
    for (int x = image.width() * 3 / 4; x < image.width(); ++x)
        for (int y = image.height() * 9 / 10; y < image.height(); ++y)
            blue = blue || image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
}

// Every hard copy of the plot (the printer, answered with a PDF file; PostScript; SVG; a
// bitmap) rendered back (Ghostscript; Qt's SVG renderer) and held against the window's
// picture at the resolution that gives the frame the window's width: the frame's sides as
// thin (within two pixels of anti-aliasing), and ink in the same cells inside it (at most
// 10 % of 40 x 25 differ: texts are laid in other faces).
TEST_F(Plot_Print, EveryHardCopyShowsTheWindowsPicture) {
    add_profile(400, 10, 0.25, "second.dat");
    auto &second = p::Profile_List.Profiles[1];
    for (int i = 0; i < 400; ++i)
        second.y[i] = 100 + 400 * std::exp(-0.5 * std::pow((second.x[i] - 50) / 2, 2));
    p::Plot_ReMake();
    flush();
    const QImage screen = w::detail::pane(0)->canvas().copy();
    const ts::Plot_Frame on_screen = ts::plot_frame(screen);
    ASSERT_TRUE(on_screen.found);
    using Render = std::function<QImage(const fs::path &, double)>;
    const Render ghostscript = [](const fs::path &f, double dpi) {
        return lkrn_test_support::printed_page(f.string(), static_cast<int>(std::lround(dpi)));
    };
    const Render svg = [](const fs::path &f, double dpi) {
        QSvgRenderer r(QString::fromStdString(f.string()));
        QImage i((r.defaultSize() * dpi / 72.0), QImage::Format_RGB32);
        i.fill(Qt::white);
        QPainter painter(&i);
        r.render(&painter);
        return i;
    };
    const Render bitmap = [](const fs::path &f, double) {
        return QImage(QString::fromStdString(f.string())).convertToFormat(QImage::Format_RGB32);
    };
    struct Path_Case {
        const char *name;
        int radio; // the format's button; 0: the printer
        const char *file;
        Render render;
    };
    const Path_Case cases[] = {{"printer (PDF)", 0, "printed.pdf", ghostscript},
                               {"PostScript", 1020, "plot.ps", ghostscript},
                               {"SVG", 1021, "plot.svg", svg},
                               {"bitmap", 1022, "plot.png", bitmap}};
    for (const Path_Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = home / c.file;
        if (c.radio == 0) {
            answers.push_back(lkrn_test_support::print_to(out.string()));
            command(40122);
        } else {
            choose_format(c.radio, 1);
            save_as(out.string());
            command(40044);
        }
        ASSERT_TRUE(fs::exists(out));
        QImage picture = c.render(out, 72);
        ts::Plot_Frame frame = ts::plot_frame(picture);
        ASSERT_TRUE(frame.found);
        if (c.radio != 1022) {
            picture = c.render(out, 72.0 * on_screen.width() / frame.width());
            frame = ts::plot_frame(picture);
            ASSERT_TRUE(frame.found);
            EXPECT_NEAR(frame.width(), on_screen.width(), 0.03 * on_screen.width());
        }
        EXPECT_LE(frame.thickness, on_screen.thickness + 2);
        EXPECT_LE(ts::cell_disagreement(screen, on_screen, picture, frame), 0.10);
        if (const char *keep = std::getenv("LKRN_KEEP_PICTURES")) {
            screen.save(QString::fromStdString(std::string(keep) + "/curvista-2006-screen.png"));
            picture.save(
                QString::fromStdString(std::string(keep) + "/curvista-2006-" + c.file + ".png"));
        }
    }
}

TEST_F(Plot_Print, ExportMessagesAndTheGreyedMetafile) {
    later([] {
        EXPECT_FALSE(w::detail::field_widget(122, 1285)->isEnabled());
        static_cast<QPushButton *>(w::detail::field_widget(122, 1))->click();
    });
    save_as("");
    answer(1);
    command(40044);
    // The export's text ends in a blank, which the message box trims.
    EXPECT_EQ(asked().back().text, "Incorrect Filename");
    EXPECT_EQ(asked().back().title, "Error Message");
    // A cancelled file dialog ends the export without a word.
    choose_format(1023, 1);
    save_as("", true);
    const std::size_t before = asked().size();
    command(40044);
    EXPECT_EQ(asked().size(), before + 1);
}

// The texts of the 2D plot, read from the PostScript that "Save Graphic into file..." writes.
TEST_F(Plot_Print, TitleFallbackAndLegend) {
    auto print = [this](const std::string &name) { return export_postscript(name); };
    auto &l = p::Profile_List;
    l.Profiles[0].title = "PbSO4 CELL: 8.48 5.39 6.95";
    p::Plot_Preferences.single_title = "abcd";
    p::Plot_Draw();
    std::string ps = print("title.ps");
    EXPECT_NE(ps.find("(PbSO4) "), std::string::npos);
    EXPECT_EQ(ps.find("CELL:"), std::string::npos);
    EXPECT_EQ(ps.find("(abcd)"), std::string::npos);
    p::Plot_Preferences.single_title = "Lead sulphate";
    ps = print("own.ps");
    EXPECT_NE(ps.find("(Lead sulphate)"), std::string::npos);

    // 32 profiles: every file name in the legend; a 33rd: no legend at all.
    for (int i = 2; i <= 32; ++i)
        add_profile(20, 10, 1, "f" + std::to_string(i) + ".dat");
    p::Plot_ReMake();
    ps = print("legend32.ps");
    // Each entry's text: its colour (the line before) and its height on the 595-point page.
    auto entry = [&ps](const std::string &name, std::string &colour) {
        const auto at = ps.find("(" + name + ") show");
        if (at == std::string::npos)
            return -1.0;
        const auto line = ps.rfind('\n', at) + 1, before = ps.rfind('\n', line - 2) + 1;
        colour = ps.substr(before, line - before);
        float x = 0, y = 0;
        std::sscanf(ps.c_str() + line, "gsave %f %f translate", &x, &y);
        return static_cast<double>(y);
    };
    std::string first, c13, last;
    // The text stands half its height (0.01 of the page) below the entry's line.
    EXPECT_NEAR(entry("pbso4.dat", first), (0.8 - 0.01) * 595, 0.01);
    EXPECT_NEAR(entry("f32.dat", last), (0.18 - 0.01) * 595, 0.01);
    // Profile 13 in slot 1's colour, as profile 1.
    EXPECT_GT(entry("f13.dat", c13), 0);
    EXPECT_EQ(c13, first);
    EXPECT_NE(last, first);
    add_profile(20, 10, 1, "f33.dat");
    p::Plot_ReMake();
    ps = print("legend33.ps");
    EXPECT_EQ(ps.find("(pbso4.dat)"), std::string::npos);
    EXPECT_EQ(ps.find("(f32.dat)"), std::string::npos);
}

// "Hide negative values" covers the numbers of a negative y axis with the window colour, and
// only then: the PostScript holds one fill in that colour (the page) or two.
TEST_F(Plot_Print, HideNegativeValuesMasksOnlyANegativeAxis) {
    auto &l = p::Profile_List;
    l.ProfileInfos[0].kind = "PRF";
    l.ProfileIsRietveld[0] = true;
    p::Plot_ReMake();
    ASSERT_LT(p::Plot_State.Ymin, 0);
    ASSERT_EQ(p::Plot_Preferences.frame_background, 150 + 256 * 200 + 65536 * 150);
    const std::string fill = "0.5882 0.7843 0.5882 setrgbcolor\nnewpath";
    const struct {
        const char *what;
        bool hide;
        float ymin;
        int fills;
    } cases[] = {{"negative axis", true, -40, 2},
                 {"all positive", true, 50, 1},
                 {"not hidden", false, -40, 1}};
    for (const auto &c : cases) {
        p::Plot_Preferences.hide_negative = c.hide;
        p::Plot_State.Ymin = c.ymin;
        p::Plot_Draw();
        const std::string ps = export_postscript("mask.ps");
        int n = 0;
        for (auto at = ps.find(fill); at != std::string::npos; at = ps.find(fill, at + 1))
            ++n;
        EXPECT_EQ(n, c.fills) << c.what;
    }
}

} // namespace
