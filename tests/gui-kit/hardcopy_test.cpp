// Hard copy of one drawing through every driver, read back: PostScript and the printer's PDF
// rendered by Ghostscript, SVG by Qt, bitmaps as images, DXF and CGM by small parsers.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/gui_kit_test.h"
#include "tests/support/printed_pages.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

std::string slurp(const std::string &f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A red square over x 10..40, y 10..40 and a blue line at y = 80, in units 0..100 both ways
// on the whole page, and a caption.
void draw_scene() {
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 100, 100);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::IGrRectangle(10, 10, 40, 40);
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(kit::rgb(0, 0, 255));
    w::IGrLineWidth(3);
    w::IGrJoin(5, 80, 95, 80);
    w::IGrLineWidth(1);
    w::IGrColourN(0);
    w::IGrCharSize(0.05f);
    w::IGrCharOut(50, 50, "PbSO4 (x)");
}

// PostScript and PDF pages at 72 dots per inch, so that a point is a pixel.
QImage ghostscript(const std::string &file) {
    return lkrn_test_support::printed_page(file);
}

// The page is 842 by 595 points; a point of the scene at (x, y) units is there.
QPoint on_page(QSize page, double x, double y) {
    return QPoint(static_cast<int>(x / 100 * page.width()),
                  static_cast<int>((1 - y / 100) * page.height()));
}

class Hard_Copy : public lkrn_test_support::Kit_Test {
protected:
    std::string dir;
    int bitmap = 0;
    void SetUp() override {
        Kit_Test::SetUp();
        dir = scratch("hardcopy");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The page takes the area and units of the target drawn last.
        w::WBitmapCreate(bitmap, 100, 100);
        w::IGrSelect(w::DrawBitmap, bitmap);
        // The kit's drawing state outlives a test, as in a program: each page starts plain.
        w::IGrPlotMode(w::PlotNormal);
        w::IGrClipOff();
        w::IGrCharRotate(0);
        w::IGrCharJustify('L');
    }
    void TearDown() override {
        w::WBitmapDestroy(bitmap);
        Kit_Test::TearDown();
    }
    std::string print(int driver, const std::string &name) {
        const std::string file = dir + "/" + name;
        w::IGrHardCopySelect(driver);
        EXPECT_TRUE(w::IGrHardCopy("S", file));
        draw_scene();
        EXPECT_TRUE(w::IGrHardCopy("E"));
        return file;
    }
    static void expect_scene(const QImage &img) {
        ASSERT_FALSE(img.isNull());
        const QSize s = img.size();
        EXPECT_EQ(img.pixelColor(on_page(s, 25, 25)), QColor(255, 0, 0));
        EXPECT_EQ(img.pixelColor(on_page(s, 60, 25)), QColor(255, 255, 255));
        EXPECT_EQ(img.pixelColor(on_page(s, 50, 80)), QColor(0, 0, 255));
        EXPECT_EQ(img.pixelColor(on_page(s, 50, 70)), QColor(255, 255, 255));
    }
};

TEST_F(Hard_Copy, PostScriptAndThePrintersPdf) {
    const std::string ps = print(w::HcPostScript, "scene.ps");
    EXPECT_EQ(slurp(ps).substr(0, 14), "%!PS-Adobe-3.0");
    const QImage page = ghostscript(ps);
    EXPECT_EQ(page.size(), QSize(842, 595));
    expect_scene(page);

    const std::string pdf = print(w::HcPrinter, "scene.pdf");
    EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
    const QImage p = ghostscript(pdf);
    ASSERT_FALSE(p.isNull());
    EXPECT_GT(p.width(), p.height()); // landscape
    // The printer's page has margins: the square lies inside the printable area.
    bool red = false;
    for (int y = 0; y < p.height(); y += 2)
        for (int x = 0; x < p.width(); x += 2)
            red = red || p.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST_F(Hard_Copy, ThePrinterTheDialogChoosesOrNone) {
    // No file named: the print dialog, answered with a PDF file, takes the pages.
    const std::string pdf = dir + "/chosen.pdf";
    answers.push_back(lkrn_test_support::print_to(pdf));
    w::IGrHardCopySelect(w::HcPrinter);
    ASSERT_TRUE(w::IGrHardCopy("S"));
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 1);
    draw_scene();
    EXPECT_TRUE(w::IGrHardCopy("E"));
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].kind, kit::Ask_Kind::Print);
    EXPECT_NE(lkrn_test_support::printed_text(pdf).find("PbSO4 (x)"), std::string::npos);
    EXPECT_GT(lkrn_test_support::pixels_of(ghostscript(pdf), kit::rgb(255, 0, 0)), 100);

    // Cancelled: no page, Cancel as the common exit button, the drawing goes on where it was.
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    EXPECT_FALSE(w::IGrHardCopy("S"));
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);
    EXPECT_FALSE(w::detail::hardcopy_active());

    // A text file, through the same dialog.
    const std::string listing = dir + "/listing.out", text_pdf = dir + "/listing.pdf";
    std::ofstream(listing) << " => R-Factors:    3.60      4.36\n";
    answers.push_back(lkrn_test_support::print_to(text_pdf));
    EXPECT_TRUE(w::IGrHardCopyTextFile(listing));
    EXPECT_NE(lkrn_test_support::printed_text(text_pdf).find("R-Factors:"), std::string::npos);
    answers.push_back(cancel);
    EXPECT_FALSE(w::IGrHardCopyTextFile(listing));
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);
}

TEST_F(Hard_Copy, SvgAndBitmaps) {
    const std::string svg = print(w::HcSVG, "scene.svg");
    QSvgRenderer r(QString::fromStdString(svg));
    ASSERT_TRUE(r.isValid());
    QImage img(842, 595, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    r.render(&p);
    p.end();
    expect_scene(img);

    for (const char *name : {"scene.png", "scene.bmp"}) {
        const QImage b(QString::fromStdString(print(w::HcBitmap, name)));
        expect_scene(b);
    }
}

TEST_F(Hard_Copy, DxfEntities) {
    const std::string text = slurp(print(w::HcDXF, "scene.dxf"));
    // Group code and value lines, in pairs.
    std::istringstream in(text);
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
        pairs.emplace_back(std::stoi(code), value);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front(), (std::pair<int, std::string>{0, "SECTION"}));
    EXPECT_EQ(pairs.back(), (std::pair<int, std::string>{0, "EOF"}));
    int solids = 0, blue_lines = 0, texts = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first != 0)
            continue;
        std::map<int, double> g;
        std::string t;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
            if (pairs[j].first == 1)
                t = pairs[j].second;
            else if (pairs[j].first >= 10 && pairs[j].first < 70)
                g[pairs[j].first] = std::stod(pairs[j].second);
        }
        if (pairs[i].second == "SOLID" && g[62] == 1) {
            ++solids;
            // Corners of the square, in page points, y upwards.
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(g[10 + k], 842 * 0.1, 842 * 0.3 + 1) << k;
                EXPECT_GE(g[20 + k], 595 * 0.1 - 0.01);
                EXPECT_LE(g[20 + k], 595 * 0.4 + 0.01);
            }
        }
        if (pairs[i].second == "LINE" && g[62] == 5) {
            ++blue_lines;
            EXPECT_NEAR(g[20], 595 * 0.8, 0.01);
            EXPECT_NEAR(g[11] - g[10], 842 * 0.9, 0.01);
        }
        if (pairs[i].second == "TEXT") {
            ++texts;
            EXPECT_EQ(t, "PbSO4 (x)");
            EXPECT_NEAR(g[40], 0.05 * 595, 0.01);
        }
    }
    EXPECT_EQ(solids, 2); // the square as a fan of two
    EXPECT_EQ(blue_lines, 1);
    EXPECT_EQ(texts, 1);
}

TEST_F(Hard_Copy, ClearTextCgm) {
    const std::string text = slurp(print(w::HcCGM, "scene.cgm"));
    EXPECT_EQ(text.substr(0, 15), "BEGMF 'Latkern'");
    EXPECT_NE(text.find("VDCEXT (0.000,0.000) (842.000,595.000);"), std::string::npos);
    EXPECT_NE(text.find("ENDMF;"), std::string::npos);
    // The colour in force for each primitive.
    std::istringstream in(text);
    std::string line, fill, colour;
    int red_polygons = 0, blue_lines = 0;
    while (std::getline(in, line)) {
        if (line.rfind("FILLCOLR", 0) == 0)
            fill = line;
        if (line.rfind("LINECOLR", 0) == 0)
            colour = line;
        if (line.rfind("POLYGON", 0) == 0 && fill == "FILLCOLR 255 0 0;") {
            ++red_polygons;
            // Every point "(x,y)": x within the square's columns.
            for (std::size_t at = line.find('('); at != std::string::npos;
                 at = line.find('(', at + 1)) {
                const double x = std::stod(line.substr(at + 1));
                EXPECT_GE(x, 84.19);
                EXPECT_LE(x, 336.81);
            }
        }
        if (line.rfind("LINE ", 0) == 0 && colour == "LINECOLR 0 0 255;") {
            ++blue_lines;
            EXPECT_NE(line.find(",476.000)"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(red_polygons, 1);
    EXPECT_EQ(blue_lines, 1);
    EXPECT_NE(text.find("TEXT (421.000,297.500) FINAL 'PbSO4 (x)';"), std::string::npos);
}

TEST_F(Hard_Copy, AFileThatCannotBeWrittenIsReported) {
    w::IGrHardCopySelect(w::HcPostScript);
    EXPECT_FALSE(w::IGrHardCopy("S", dir + "/no such folder/scene.ps"));
    EXPECT_FALSE(w::IGrHardCopy("E"));
    // A text file to the printer, as PDF.
    const std::string out = dir + "/run.out";
    std::ofstream(out) << " => Chi2 = 1.234\n";
    EXPECT_TRUE(w::IGrHardCopyTextFile(out, dir + "/run.pdf"));
    EXPECT_EQ(slurp(dir + "/run.pdf").substr(0, 5), "%PDF-");
    EXPECT_FALSE(w::IGrHardCopyTextFile(dir + "/none.out", dir + "/none.pdf"));
}

} // namespace
