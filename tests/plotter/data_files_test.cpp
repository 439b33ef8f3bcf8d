// Pattern files opened through the File menu (real instrument files, the format from the
// extension or dialog 104, the checks of each new profile, the recent list) and buffer
// files loaded and saved.
#include "plotter/dialogs/data_files.h"

#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

constexpr int Open_Data = 40014, Save_Buffer = 40009;
constexpr char CR = '\r';

fs::path data(const std::string &name) {
    return fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / name;
}

// The button of each position of dialog 104.
constexpr int Buttons[] = {1002, 1003, 1004, 1005, 1006, 1007, 1008,
                           1009, 1010, 1011, 1599, 1601, 1600, 1602};

class Data_Files : public Plotter_Test {
protected:
    bool format_shown = false;
    std::string format_first; // the button on when the dialog opened

    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }

    // Answers dialog 104, should it come, with the button at position (0: Cancel).
    void answer_format(int position) {
        format_shown = false;
        later([this, position] {
            if (!w::detail::field_widget(p::Format_Dialog, 1))
                return;
            format_shown = true;
            int on = 0;
            w::WDialogGetRadioButton(Buttons[0], on);
            format_first = std::to_string(on);
            if (position > 0)
                w::WDialogPutRadioButton(Buttons[position - 1]);
            static_cast<QPushButton *>(
                w::detail::field_widget(p::Format_Dialog, position > 0 ? 1 : 2))
                ->click();
        });
    }

    void choose(const std::vector<fs::path> &files) {
        kit::Kit_Answer a;
        for (const fs::path &f : files)
            a.paths.push_back(f.string());
        a.cancelled = files.empty();
        answers.push_back(a);
    }

    // The File menu's open command on files, dialog 104 answered at position, boxes OK'd.
    void open(const std::vector<fs::path> &files, int position = 1, int boxes = 0) {
        choose(files);
        for (int i = 0; i < boxes; ++i)
            answer(1);
        answer_format(position);
        command(Open_Data);
        flush();
    }

    static const p::Profile_Info &info(int k) { return p::Profile_List.ProfileInfos[k - 1]; }
    static const lkrn_patterns::Diffraction_Pattern &prof(int k) {
        return p::Profile_List.Profiles[k - 1];
    }

    fs::path folder() {
        fs::path f = home / "files";
        fs::create_directories(f);
        return f;
    }
    // An x-y file of the given x values, y = 10 x and, when given, a calculated column.
    fs::path xy(const std::string &name, const std::vector<float> &x, float calc = -1) {
        std::ostringstream s;
        for (float v : x) {
            s << v << ' ' << 10 * v;
            if (calc >= 0)
                s << ' ' << 1 << ' ' << calc;
            s << '\n';
        }
        const fs::path f = folder() / name;
        write_file(f, s.str());
        return f;
    }
};

TEST_F(Data_Files, RealFilesOpenThroughTheFileMenuAsTheLibraryReadsThem) {
    struct Case {
        fs::path file;
        int position; // 0: no dialog expected
        std::string format;
    };
    const Case cases[] = {
        {data("BT86_.UXD"), 0, "SOCABIM"},      {data("empyrean.xrdml"), 0, "PANALYTICAL"},
        {data("PSI_DMC.dat"), 7, "DMC"},        {data("PBSO4.XRA"), 10, "GSAS"},
        {data("NIST660CBI.xye"), 0, "XYSIGMA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        p::Close_All_Profiles();
        open({c.file}, c.position == 0 ? 1 : c.position);
        EXPECT_EQ(format_shown, c.position != 0);
        if (format_shown) {
            EXPECT_EQ(format_first, "1002"); // every time on Free Format
        }
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        EXPECT_EQ(info(1).kind, "DATA");
        EXPECT_EQ(info(1).format_name, c.format);
        EXPECT_EQ(info(1).file_folder, c.file.parent_path().string());
        EXPECT_EQ(info(1).file_name, c.file.filename().string());
        EXPECT_EQ(p::Plot_Config.RecentFiles[0], c.file.string());
        lkrn_patterns::Diffraction_Pattern ref;
        lkrn_patterns::Read_Pattern(c.file.string(), ref, c.format);
        ASSERT_FALSE(lkrn_patterns::ERR_Patterns);
        ASSERT_EQ(prof(1).npts, ref.npts);
        for (int i = 0; i < ref.npts; ++i) {
            ASSERT_EQ(prof(1).x[i], ref.x[i]) << i;
            ASSERT_EQ(prof(1).y[i], ref.y[i]) << i;
        }
    }

    // The GSAS file's BANK line gives 6001 points of 0.025 degrees from 10.
    p::Close_All_Profiles();
    open({data("PBSO4.XRA")}, 10);
    ASSERT_EQ(prof(1).npts, 6001);
    EXPECT_FLOAT_EQ(prof(1).x[0], 10.0f);
    EXPECT_FLOAT_EQ(prof(1).x[5999], 159.975f);
    EXPECT_FLOAT_EQ(prof(1).x[6000], 160.0f);

    // The x-y-sigma columns as the file has them; sigma holds the variance.
    p::Close_All_Profiles();
    open({data("NIST660CBI.xye")});
    std::ifstream in(data("NIST660CBI.xye"));
    std::string line;
    std::vector<double> cols[3];
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        double a, b, c;
        s >> a >> b >> c;
        cols[0].push_back(a);
        cols[1].push_back(b);
        cols[2].push_back(c);
    }
    ASSERT_EQ(prof(1).npts, static_cast<int>(cols[0].size()));
    for (std::size_t i = 0; i < cols[0].size(); ++i) {
        ASSERT_FLOAT_EQ(prof(1).x[i], static_cast<float>(cols[0][i]));
        ASSERT_FLOAT_EQ(prof(1).y[i], static_cast<float>(cols[1][i]));
        ASSERT_NEAR(prof(1).sigma[i], cols[2][i] * cols[2][i], 1e-5 * cols[2][i] * cols[2][i]);
    }
}

// A UDF scan opened from the File menu with lines of blanks among its counts: each was read as
// a record of zero counts, and the counts of its last line were lost past its end. The points
// are those xyconv reads from the same files.
TEST_F(Data_Files, UdfScansKeepTheirCountsAcrossLinesOfBlanks) {
    std::ifstream in(data("twenty.udf.xyconv"));
    std::vector<std::pair<float, float>> ref;
    for (float x = 0, y = 0; in >> x >> y;)
        ref.emplace_back(x, y);
    ASSERT_EQ(ref.size(), 20u);
    std::ifstream udf(data("twenty.udf"));
    std::string text((std::istreambuf_iterator<char>(udf)), std::istreambuf_iterator<char>());
    const std::size_t second = text.find("     134,");
    ASSERT_NE(second, std::string::npos);
    const std::pair<const char *, std::string> cases[] = {
        {"between.udf", std::string(text).insert(second, "\n")},
        {"tabs.udf", std::string(text).insert(second, " \t \n\n")},
        {"after.udf", std::regex_replace(text, std::regex("RawScan\n"), "RawScan\n\n")},
    };
    for (const auto &[name, scan] : cases) {
        SCOPED_TRACE(name);
        const fs::path f = folder() / name;
        write_file(f, scan);
        p::Close_All_Profiles();
        open({f});
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        EXPECT_EQ(info(1).format_name, "PANALYTICAL");
        ASSERT_EQ(prof(1).npts, 20);
        for (int i = 0; i < 20; ++i) {
            EXPECT_NEAR(prof(1).x[i], ref[static_cast<std::size_t>(i)].first, 1e-4) << i;
            EXPECT_EQ(prof(1).y[i], ref[static_cast<std::size_t>(i)].second) << i;
        }
    }
}

// The PbSO4 neutron scan as x, y, sigma points opened from the File menu with a line of blanks
// and a tab among its points: among the first ten it gave a point of zeros at x = 0, after them
// it ended the scan there without a word. It opens with the plain file's 2918 points.
TEST_F(Data_Files, XySigmaPointsKeepTheirCountAcrossALineOfBlanksAndTabs) {
    std::ifstream in(data("PBSO4_CWN.xye"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 2919u);
    for (const std::size_t after : {3u, 40u}) {
        SCOPED_TRACE(after);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + (i == after ? "\n \t \n" : "\n");
        const fs::path f = folder() / "tabs.xye";
        write_file(f, text);
        p::Close_All_Profiles();
        open({f});
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        ASSERT_EQ(prof(1).npts, 2918);
        EXPECT_FLOAT_EQ(prof(1).x[0], 10.0f);
        EXPECT_FLOAT_EQ(prof(1).x[2917], 155.85f);
        EXPECT_EQ(prof(1).y[3], 224.0f);
    }
}

// The PbSO4 UXD exports opened from the File menu with a damaged count (a letter for a digit)
// on their third line of counts: the scan ended there, 16 of its 6001 points shown and the
// others lost without a word. The file is refused at that line, and nothing is loaded.
TEST_F(Data_Files, AUxdCountThatDoesNotReadIsRefusedAtItsLine) {
    const struct {
        const char *scan, *from, *to, *text;
        int line;
    } cases[] = {
        {"pbso4_counts.uxd", "\n149 156 143 166", "\n149 156 1x3 166",
         "149 156 1x3 166 154 131 144 131", 11},
        {"pbso4_2thetacounts_semi.uxd", "\n10.400;149;156;143;166", "\n10.400;149;156;1x3;166",
         "10.400;149;156;1x3;166", 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scan);
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/data_files/instrument/" + c.scan);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const fs::path plain = folder() / "plain.uxd", damaged = folder() / "damaged.uxd";
        write_file(plain, text);
        write_file(damaged, std::regex_replace(text, std::regex(c.from), c.to));
        p::Close_All_Profiles();
        open({plain});
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        EXPECT_EQ(prof(1).npts, 6001);
        p::Close_All_Profiles();
        open({damaged}, 1, 1);
        const std::string message = asked().back().text;
        EXPECT_EQ(message.rfind(std::string("ERROR in file: damaged.uxd") + CR +
                                    " Error on Socabim UXD Intensity file, counts follow a line "
                                    "that does not read: \"" +
                                    c.text + "\" in ",
                                0),
                  0u)
            << message;
        const std::string end = ", line " + std::to_string(c.line);
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), end.size())), end)
            << message;
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// A UDF scan opened from the File menu whose angle range ends off the grid of its steps, by
// part of a step either way: the count of the range lost the last point or made one of no
// counts past it. The points are the 20 counts of the block, as xyconv reads the same files.
TEST_F(Data_Files, UdfScansWithRangesOffTheGridKeepTheirCounts) {
    std::ifstream in(data("twenty.udf.xyconv"));
    std::vector<std::pair<float, float>> ref;
    for (float x = 0, y = 0; in >> x >> y;)
        ref.emplace_back(x, y);
    ASSERT_EQ(ref.size(), 20u);
    std::ifstream udf(data("twenty.udf"));
    const std::string text((std::istreambuf_iterator<char>(udf)), std::istreambuf_iterator<char>());
    for (const char *end : {"10.1850", "10.1970", "10.1990"}) {
        SCOPED_TRACE(end);
        const fs::path f = folder() / (std::string(end) + ".udf");
        write_file(f, std::regex_replace(text, std::regex("10\\.1900"), end));
        p::Close_All_Profiles();
        open({f});
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        ASSERT_EQ(prof(1).npts, 20);
        for (int i = 0; i < 20; ++i) {
            EXPECT_NEAR(prof(1).x[i], ref[static_cast<std::size_t>(i)].first, 1e-4) << i;
            EXPECT_EQ(prof(1).y[i], ref[static_cast<std::size_t>(i)].second) << i;
        }
    }
}

// The HRPT file opened from the File menu with lines of blanks among its fixed fields: each was
// read as ten zero counts or deviations, moving the values after it on by ten points.
TEST_F(Data_Files, HrptScansKeepTheirValuesAcrossLinesOfBlanks) {
    std::ifstream in(data("PSI_DMC.dat"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t counts = text.find("   7844."), sigmas = text.find("    81.5");
    ASSERT_NE(counts, std::string::npos);
    ASSERT_NE(sigmas, std::string::npos);
    const fs::path f = folder() / "blank_hrpt.dat";
    write_file(f, std::string(text).insert(sigmas, "\n").insert(counts, "  \t  \n"));
    p::Close_All_Profiles();
    open({data("PSI_DMC.dat")}, 7);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    const lkrn_patterns::Diffraction_Pattern want = prof(1);
    p::Close_All_Profiles();
    open({f}, 7);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(info(1).format_name, "DMC");
    ASSERT_EQ(prof(1).npts, want.npts);
    for (int i = 0; i < want.npts; ++i) {
        ASSERT_EQ(prof(1).y[i], want.y[i]) << i;
        ASSERT_EQ(prof(1).sigma[i], want.sigma[i]) << i;
    }
}

// The PbSO4 scan in the multidetector layout opened from the File menu with lines of blanks
// among its pairs: each was read as ten points of no counts, moving the points after it on.
TEST_F(Data_Files, MultidetectorScansKeepTheirCountsAcrossLinesOfBlanks) {
    const fs::path plain =
        fs::path(LATKERN_TEST_DATA) / "data_files" / "instrument" / "pbso4_layout6.dat";
    std::ifstream in(plain);
    std::string spaced;
    int l = 0;
    for (std::string line; std::getline(in, line); ++l)
        spaced += line + "\n" + (l >= 8 && l % 50 == 8 ? "\n" : "");
    const fs::path f = folder() / "spaced_r5k.dat";
    write_file(f, spaced);
    p::Close_All_Profiles();
    open({plain}, 5);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(info(1).format_name, "R5K");
    const lkrn_patterns::Diffraction_Pattern want = prof(1);
    ASSERT_EQ(want.npts, 6000);
    p::Close_All_Profiles();
    open({f}, 5);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    ASSERT_EQ(prof(1).npts, want.npts);
    for (int i = 0; i < want.npts; ++i) {
        ASSERT_EQ(prof(1).y[i], want.y[i]) << i;
        ASSERT_EQ(prof(1).sigma[i], want.sigma[i]) << i;
    }
}

// A GSAS bank binned CONS (as APS 11-BM writes it) opens from the File menu with the points of
// the same bank binned CONST, STD and ESD alike.
// A CSV scan opened from the File menu keeps the points after a line of blanks among them: such
// a line ended the scan there, without a word.
TEST_F(Data_Files, CsvScansKeepThePointsAfterLinesOfBlanks) {
    const std::string head = "[Measurement conditions:]\nTitle 1,Quartz\n"
                             "K-Alpha1 wavelength,1.5406\nData angle range,10.0000,10.0600\n"
                             "Scan step size,0.02\nNo. of points,4\n[Scan points]\n"
                             "Angle,Intensity\n";
    const std::string blank = "10.00,100\n10.02,121\n\n10.04,144\n10.06,81\n";
    const std::pair<const char *, std::string> cases[] = {
        {"blank.csv", head + blank},
        {"ends.csv", head + "10.00,100\n10.02,121\n10.04,144\n\n\n10.06,81\n\n"},
        {"tabs.csv", head + "10.00,100\n \t \n10.02,121\n10.04,144\n10.06,81\n"},
        {"rows.csv", head + "10.00,100\n,\n10.02,121\n10.04,144\n10.06,81\n"},
        {"crlf.csv", std::regex_replace(head + blank, std::regex("\n"), "\r\n")},
    };
    const float x[] = {10.0f, 10.02f, 10.04f, 10.06f}, y[] = {100, 121, 144, 81};
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        const fs::path f = folder() / name;
        write_file(f, text);
        p::Close_All_Profiles();
        open({f});
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        EXPECT_EQ(info(1).format_name, "PANALYTICAL");
        ASSERT_EQ(prof(1).npts, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(prof(1).x[i], x[i]) << i;
            EXPECT_EQ(prof(1).y[i], y[i]) << i;
        }
    }
}

TEST_F(Data_Files, GsasBanksBinnedConsOpenAsConst) {
    for (const char *name : {"PBSO4.XRA", "LaMnO3_50k.gsas"}) {
        SCOPED_TRACE(name);
        std::ifstream in(data(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const auto at = text.find("CONST", text.find("BANK"));
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 5, "CONS ");
        const fs::path cons = folder() / (std::string("cons_") + name);
        write_file(cons, text);
        p::Close_All_Profiles();
        open({data(name)}, 10);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        const lkrn_patterns::Diffraction_Pattern want = prof(1);
        p::Close_All_Profiles();
        open({cons}, 10);
        ASSERT_EQ(p::Profile_List.nperfiles, 1) << "no profile: the file was refused";
        EXPECT_EQ(info(1).format_name, "GSAS");
        ASSERT_EQ(prof(1).npts, want.npts);
        for (int i = 0; i < want.npts; ++i) {
            ASSERT_EQ(prof(1).x[i], want.x[i]) << i;
            ASSERT_EQ(prof(1).y[i], want.y[i]) << i;
            ASSERT_EQ(prof(1).sigma[i], want.sigma[i]) << i;
        }
    }
}

// A GSAS bank of a data type or binning the library does not read, or of no point, is refused
// naming its file and its BANK line, where a heading (11-BM's 16 lines) puts it anywhere. Nothing
// is loaded.
TEST_F(Data_Files, AGsasBankTheLibraryDoesNotReadIsRefusedAtItsBankLine) {
    const fs::path synchrotron = fs::path(LATKERN_TEST_DATA) / "data_files" / "11BM_NAC_head.fxye";
    const auto made = [this](const char *name, const std::string &text) {
        write_file(folder() / name, text);
        return folder() / name;
    };
    const struct {
        fs::path file;
        int position; // of dialog 104: GSAS (CW) or GSAS (TOF)
        std::string why;
        int line;
    } cases[] = {
        {synchrotron, 10, "data TYPE FXYE of BANK 1 cannot be read (only STD, ESD and ALT)", 17},
        {made("fxy.gsa", "time of flight\n# a heading\nBANK 1 2 2 CONST 1000 5 0 0 FXY\n"
                         "1000 10\n1005 12\n"),
         11, "data TYPE FXY of BANK 1 cannot be read (only STD, ESD and ALT)", 3},
        {made("slog.gsa", "log steps\nBANK 1 2 1 SLOG 1000 5 0 0 STD\n      10      12\n"), 11,
         "=> Only BINTYP=CONST is allowed for STD data", 2},
        // A bank of no point: it opened as an empty profile.
        {made("empty.gsa", "cut after its bank line\nBANK 1 20 2 CONST 1000 5 0 0 ESD\n\n"), 10,
         "BANK 1 holds no point", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        p::Close_All_Profiles();
        open({c.file}, c.position, 1);
        // The library's text names the path (its folder shortened from the front past the
        // message's 150 characters) and the line.
        const std::string head = "ERROR in file: " + c.file.filename().string() + CR +
                                 (c.why[0] == '=' ? " " : " Error in Intensity file, ") + c.why +
                                 " in ",
                          tail = c.file.filename().string() + ", line " + std::to_string(c.line);
        const std::string &text = asked().back().text;
        EXPECT_EQ(text.substr(0, head.size()), head) << text;
        EXPECT_TRUE(text.ends_with("/" + tail)) << text;
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// A GSAS ALT bank opened from the File menu reads its counts and standard deviations as F7.4
// and F5.4 fields, as GSAS and kstr read them: written without a decimal point they carry four
// implied decimals (they came in 10^4 times larger).
TEST_F(Data_Files, GsasAltCountsWithoutADecimalPointCarryFourDecimals) {
    const std::pair<const char *, std::string> cases[] = {
        {"alt_const.gsa", "CONST\nBANK 1 3 1 CONST 1000 2 0 0 ALT\n"
                          "   32000  12345 0111   32064  100.5  3.2   32128    250   16\n"},
        {"alt_ralf.gsa", "RALF\nBANK 1 4 1 RALF 32000 64 0 0 ALT\n"
                         "   32000  20000 1000   32064   40.0  4.0   32192  60000 0600"
                         "   32384      1    1\n"},
    };
    const float y[2][3] = {{1.2345f, 100.5f, 0.025f}, {1000.0f, 10000.0f, 1000.0f}};
    const float sigma[2][3] = {{0.0111f * 0.0111f, 3.2f * 3.2f, 0.0016f * 0.0016f},
                               {2500.0f, 1.0e6f, 100.0f}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(cases[k].first);
        const fs::path f = folder() / cases[k].first;
        write_file(f, cases[k].second);
        p::Close_All_Profiles();
        open({f}, 10);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        ASSERT_EQ(prof(1).npts, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(prof(1).y[i], y[k][i], 1e-5 * y[k][i]) << i;
            EXPECT_NEAR(prof(1).sigma[i], sigma[k][i], 1e-5 * sigma[k][i]) << i;
        }
    }
}

// Values no measurement gives refuse a GSAS file at their line, whatever the record's kind: a
// counter and its count that do not read ("NaN10"; the points after it were dropped without a
// word), an intensity or a standard deviation that is not a number, a negative standard
// deviation (squared, it passed for a good one) or number of counters. Nothing is loaded.
TEST_F(Data_Files, GsasValuesNoMeasurementGivesAreRefusedAtTheirLine) {
    // Twenty points, ten a record for STD, five for ESD and four for ALT; x from 10 degrees.
    const auto bank = [](const char *type, const std::string &records) {
        return std::string("damaged\nBANK 1 20 4 ") +
               (std::string(type) == "ALT" ? "CONST 10 0.05 0 0 ALT\n"
                                           : std::string("CONST 1000 5 0 0 ") + type + "\n") +
               records;
    };
    std::string std_rec, esd_rec, alt_rec;
    for (int i = 0; i < 20; ++i) {
        std_rec += rt::write_fmt("(i2,f6.0)", rt::OutList{1, 100.0f + i});
        esd_rec += rt::write_fmt("(2f8.1)", rt::OutList{100.0f + i, 10.0f});
        alt_rec += rt::write_fmt("(f8.0,f7.1,f5.1)", rt::OutList{320.0f + 1.6f * i, 100.0f, 9.0f});
        if (i % 10 == 9)
            std_rec += "\n";
        if (i % 5 == 4)
            esd_rec += "\n";
        if (i % 4 == 3)
            alt_rec += "\n";
    }
    const auto with = [](std::string records, std::size_t line, std::size_t from,
                         const std::string &value) {
        std::size_t at = 0;
        for (std::size_t l = 3; l < line; ++l)
            at = records.find('\n', at) + 1;
        return records.replace(at + from, value.size(), value);
    };
    const struct {
        const char *name, *type;
        const std::string &records;
        std::size_t line, from; // of the value written over the file's
        const char *value, *why;
    } cases[] = {
        {"counter.gsa", "STD", std_rec, 4, 8, "NaN10   ",
         "the values of point 12 (columns 9-16) do not read: \"NaN10   \""},
        {"count.gsa", "STD", std_rec, 3, 16, "     NaN",
         "the intensity NaN is not a finite number at point 3"},
        // A negative number of counters gave the count a negative variance.
        {"counters.gsa", "STD", std_rec, 4, 24, "-2",
         "the number of counters -2 is negative at point 14"},
        {"esd.gsa", "ESD", esd_rec, 5, 24, "    -5.0",
         "the standard deviation -5.00000 is negative at point 12"},
        {"esd_nan.gsa", "ESD", esd_rec, 4, 8, "     NaN",
         "the standard deviation NaN is not a finite number at point 6"},
        {"alt.gsa", "ALT", alt_rec, 6, 35, " -9.0",
         "the standard deviation -9.00000 is negative at point 14"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path file = folder() / c.name;
        write_file(file, bank(c.type, with(c.records, c.line, c.from, c.value)));
        open({file}, 10, 1);
        EXPECT_EQ(asked().back().text, "ERROR in file: " + std::string(c.name) + CR +
                                           " Error in Intensity file, " + c.why + " in " +
                                           file.string() + ", line " + std::to_string(c.line));
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// Values no measurement gives refuse a free-format or an x-y-sigma file as they refuse a GSAS
// one: a number past the range of a real ("1e39" reads as Infinity, as gfortran reads it),
// or "NaN" and "Inf" where the reader takes words, at the point (and for an x-y-sigma file the
// line) that holds it. They were loaded, and a plot scaled to an infinite maximum showed
// nothing. Nothing is loaded.
TEST_F(Data_Files, FreeAndXyValuesNoMeasurementGivesAreRefused) {
    std::string counts, points;
    for (int i = 0; i < 11; ++i) {
        counts += std::to_string(100 + i) + (i % 5 == 4 ? "\n" : " ");
        points += std::to_string(10 + i) + ".5 " + std::to_string(100 + i) + " 10\n";
    }
    const auto with = [](std::string text, std::size_t word, const std::string &value) {
        std::size_t at = 0;
        for (std::size_t w = 0; w < word; ++w)
            at = text.find_first_not_of(" \n", text.find_first_of(" \n", at));
        return text.replace(at, text.find_first_of(" \n", at) - at, value);
    };
    const struct {
        const char *name;
        std::string text, why;
    } cases[] = {
        {"range.dat", "! TITLE far\n10 0.5 15\n" + with(counts, 2, "1e39"),
         "the intensity Infinity is not a finite number at point 3 of "},
        {"minus.dat", "10 0.5 15\n" + with(counts, 6, "-1.0D40"),
         "the intensity -Infinity is not a finite number at point 7 of "},
        {"nan.dat", "10 0.5 15\n" + with(counts, 10, "NaN"),
         "the intensity NaN is not a finite number at point 11 of "},
        {"range.xye", "far\n" + with(points, 4, "1e39"),
         "the intensity Infinity is not a finite number in "},
        {"sigma.xye", with(points, 11, "1.0E39"),
         "the standard deviation Infinity is not a finite number in "},
        {"x.xye", "far\n" + with(points, 9, "-1e40"),
         "the abscissa -Infinity is not a finite number in "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path file = folder() / c.name;
        write_file(file, c.text);
        open({file}, 1, 1);
        const bool xy = file.extension() == ".xye";
        // The x-y-sigma cases put their value in the second, fourth or third line of points.
        const std::string line = std::string(c.name) == "range.xye"   ? ", line 3"
                                 : std::string(c.name) == "sigma.xye" ? ", line 4"
                                                                      : ", line 5";
        EXPECT_EQ(asked().back().text, "ERROR in file: " + std::string(c.name) + CR +
                                           " Error in Intensity file, " + c.why + file.string() +
                                           (xy ? line : ""));
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
    // A slash ends a free-format read: the counts after it are missing, not zeros.
    p::Close_All_Profiles();
    const fs::path file = folder() / "slash.dat";
    write_file(file, "10 0.5 15\n" + with(counts, 4, "104 /"));
    open({file}, 1, 1);
    EXPECT_EQ(asked().back().text,
              std::string("ERROR in file: slash.dat") + CR +
                  " Error in Intensity file, Number of intensities values is wrong!!");
    EXPECT_EQ(p::Profile_List.nperfiles, 0);
}

// An x-y-sigma line that does not read (values parted by commas, a word) is refused at its line,
// the file named: the message named neither. Nothing is loaded.
TEST_F(Data_Files, AnXySigmaLineThatDoesNotReadIsRefusedAtItsLine) {
    const struct {
        const char *name, *text;
        int line;
    } cases[] = {
        {"comma.xye", "far\n10.0 100 10\n10.1,110,10\n10.2 120 11\n", 3},
        {"word.xye", "10.0 100 10\n10.1 110 10\n10.2 abc 11\n", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path file = folder() / c.name;
        write_file(file, c.text);
        open({file}, 1, 1);
        EXPECT_EQ(asked().back().text,
                  "ERROR in file: " + std::string(c.name) + CR +
                      " Error reading X,Y, Sigma Ycalc in profile DATA file in " + file.string() +
                      ", line " + std::to_string(c.line));
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// A file refused at a line of it, deep in a folder of measurement archives, is named with that
// line: the message keeps its text and line, and the folder gives way from its front (the
// line was cut off the message, and the user was left to look for the fault).
TEST_F(Data_Files, AFileDeepInItsFolderIsRefusedAtItsLine) {
    fs::path dir = folder();
    for (int i = 0; i < 6; ++i)
        dir /= "measurement_archive_level_" + std::to_string(i) + "_of_the_group";
    fs::create_directories(dir);
    const struct {
        const char *name, *text, *message;
        int position, line;
    } cases[] = {
        {"word.xye", "10.0 100 10\n10.1 110 10\n10.2 abc 11\n",
         " Error reading X,Y, Sigma Ycalc in profile DATA file", 1, 3},
        {"bank.gsa", "title\nBANK 1 x 1 CONST 1000 5 0 0 STD\n",
         " Error in Intensity file, unreadable BANK line", 10, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path file = dir / c.name;
        write_file(file, c.text);
        open({file}, c.position, 1);
        const std::string head =
            "ERROR in file: " + std::string(c.name) + CR + c.message + " in ...";
        const std::string line = ", line " + std::to_string(c.line);
        const std::string &m = asked().back().text;
        EXPECT_EQ(m.substr(0, head.size()), head) << m;
        ASSERT_GE(m.size(), head.size() + line.size()) << m;
        EXPECT_EQ(m.substr(m.size() - line.size()), line) << m;
        // What the folder keeps is the end of the file's own path, its name whole.
        const std::string kept = m.substr(head.size(), m.size() - head.size() - line.size());
        EXPECT_TRUE(file.string().ends_with(kept)) << m;
        EXPECT_TRUE(kept.ends_with("/" + std::string(c.name))) << m;
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// Real files cut inside a value by a copy that stopped: the DMC file keeps the counts its last
// line holds whole (its "   8561." cut to "   8" was a point of 8 counts), the x-y-sigma and
// XYDATA files are refused at the line where they end, and nothing of them is loaded.
TEST_F(Data_Files, AFileCutInsideAValueKeepsItsWholeValuesOrIsRefusedAtItsLine) {
    const auto cut = [&](const char *name, int line, std::size_t column) {
        std::ifstream in(data(name), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = 0;
        for (int l = 1; l < line; ++l)
            at = text.find('\n', at) + 1;
        const fs::path f = folder() / (std::string("cut_") + name);
        write_file(f, text.substr(0, at + column));
        return f;
    };
    p::Close_All_Profiles();
    open({cut("PSI_DMC.dat", 323, 68)}, 7);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    lkrn_patterns::Diffraction_Pattern full;
    lkrn_patterns::Read_Pattern(data("PSI_DMC.dat").string(), full, "DMC");
    ASSERT_EQ(prof(1).npts, 3198);
    for (int i = 0; i < prof(1).npts; ++i)
        ASSERT_EQ(prof(1).y[i], full.y[i]) << i;

    const struct {
        const char *name;
        int line;
        std::size_t column;
        const char *message;
    } refused[] = {
        {"PBSO4_XRA.xye", 5000, 7,
         " Error reading X,Y, Sigma Ycalc in profile DATA file, no intensity"},
        {"empyrean.xrdml", 111, 300, " Error reading a profile XRDML-DATA file: no </intensities>"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path f = cut(c.name, c.line, c.column);
        open({f}, 1, 1);
        EXPECT_EQ(asked().back().text, "ERROR in file: " + f.filename().string() + CR + c.message +
                                           " in " + f.string() + ", line " +
                                           std::to_string(c.line));
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// The PbSO4 UXD export with a separator after each line's last count, as spreadsheets write
// their rows, opened from the File menu: it was refused. It opens with the plain file's points.
TEST_F(Data_Files, UxdCountsWithASeparatorAfterTheLastOpenAsThePlainFile) {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "data_files" / "instrument" /
                     "pbso4_2thetacounts_semi.uxd");
    std::vector<std::string> plain;
    for (std::string l; std::getline(in, l);)
        plain.push_back(l);
    for (const char *after : {";", ";  "}) {
        SCOPED_TRACE(after);
        std::string text[2];
        for (const std::string &l : plain) {
            text[0] += l + "\n";
            text[1] += l + (std::isdigit(static_cast<unsigned char>(l[0])) ? after : "") + "\n";
        }
        std::vector<float> y[2];
        for (int k = 0; k < 2; ++k) {
            p::Close_All_Profiles();
            const fs::path f = folder() / (k == 0 ? "plain.uxd" : "trailing.uxd");
            write_file(f, text[k]);
            open({f});
            ASSERT_EQ(p::Profile_List.nperfiles, 1);
            y[k].assign(prof(1).y.begin(), prof(1).y.begin() + prof(1).npts);
        }
        ASSERT_EQ(y[0].size(), 6001u);
        EXPECT_EQ(y[1], y[0]);
    }
}

// The PbSO4 JCP export with a data line short of its points, or a field left blank, opened
// from the File menu: the points it lacks were drawn as points of no counts. It is refused at
// its line and nothing of it is loaded.
TEST_F(Data_Files, AJcpScanShortOfItsPointsIsRefusedAtItsLine) {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "data_files" / "instrument" / "pbso4.jcp");
    std::vector<std::string> plain;
    for (std::string l; std::getline(in, l);)
        plain.push_back(l);
    const struct {
        int line;
        std::size_t keep;
        int point;
    } cases[] = {{1210, 32, 5998}, {11, 9, 1}, {571, 1, 2801}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        p::Close_All_Profiles();
        const fs::path f = folder() / "pbso4.jcp";
        std::string text;
        for (std::size_t k = 0; k < plain.size(); ++k)
            text += (k + 1 == static_cast<std::size_t>(c.line) ? plain[k].substr(0, c.keep)
                                                               : plain[k]) +
                    "\n";
        write_file(f, text);
        open({f}, 1, 1);
        EXPECT_EQ(asked().back().text,
                  std::string("ERROR in file: pbso4.jcp") + CR +
                      " Error reading a profile JCP-DATA file: no value for point " +
                      std::to_string(c.point) + " in " + f.string() + ", line " +
                      std::to_string(c.line));
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}

// The library's XYDATA writer on a multi-bank time-of-flight pattern (counts x 1000 reach ten
// million, which filled the fourteen columns of a number with no blank before it): the file
// opens through the File menu with every point as written.
TEST_F(Data_Files, AnXydataFileOfTenMillionCountsOpensWithItsPoints) {
    std::vector<lkrn_patterns::Diffraction_Pattern> banks(7);
    int count = 7;
    lkrn_patterns::Read_Multi_Patterns(data("PG3_22048.gsa").string(), banks, count, "ISIS");
    ASSERT_FALSE(lkrn_patterns::ERR_Patterns);
    const lkrn_patterns::Diffraction_Pattern &tof = banks[0];
    ASSERT_GT(tof.y_max, 1.0e7f);
    const fs::path f = folder() / "pg3.xys";
    lkrn_patterns::Write_Xydata_Pattern_File(f.string(), tof);
    ASSERT_FALSE(lkrn_patterns::ERR_Patterns);
    p::Close_All_Profiles();
    open({f});
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    ASSERT_EQ(prof(1).npts, tof.npts);
    for (int i = 0; i < tof.npts; ++i) {
        ASSERT_NEAR(prof(1).x[i], tof.x[i], 5e-6 + 1e-7 * tof.x[i]) << i;
        ASSERT_NEAR(prof(1).y[i], tof.y[i], 5e-6 + 1e-7 * std::fabs(tof.y[i])) << i;
    }
}

// Rule: an x-y file's first line is its title only when it is not a point; a line of two to
// four numbers (blanks or tabs between them, a CR ending it), in the forms the data lines take
// (D exponents of Fortran programs among them), is the first point.
TEST_F(Data_Files, AHeaderlessXyeKeepsItsFirstLineAsAPoint) {
    struct Case {
        const char *name;
        std::string text;
        int points;
        float first_x, first_y;
        std::string title;
    };
    const Case cases[] = {
        {"three.xye", "10.0 179 13.4\n10.025 147 12.1\n10.05 165 12.8\n", 3, 10.0f, 179, ""},
        {"two.xy", "5 50\n6 60\n7 70\n8 80\n", 4, 5, 50, ""},
        {"tabs.xye", "1.5e1\t2.0E2\t3\r\n16\t210\t3\r\n17\t220\t3\r\n", 3, 15, 200, ""},
        {"signs.xy", "+20.0 -1.5\n21.0 2.5\n22.0 3.5\n", 3, 20, -1.5f, ""},
        {"four.xye", "30 1 1 0.5\n31 2 1 0.5\n32 3 1 0.5\n", 3, 30, 1, ""},
        {"fortran.xye", "1.0D1 1.79D2 1.34D1\n1.0025D1 1.47D2 1.21D1\n10.05 165 12.8\n", 3, 10, 179,
         ""},
        {"short.xye", ".5 5. 1.\n1.5 6 1\n2.5 7 1\n", 3, 0.5f, 5, ""},
        // Headings stay titles: words, and numbers followed by words.
        {"titled.xye", "PbSO4 at 300 K\n10.0 179 13.4\n10.025 147 12.1\n", 2, 10.0f, 179,
         "PbSO4 at 300 K"},
        {"run.xye", "2 3 runs merged\n40 7 1\n41 8 1\n42 9 1\n", 3, 40, 7, "2 3 runs merged"},
        {"one.xy", "123456\n1 10\n2 20\n", 2, 1, 10, "123456"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path f = folder() / c.name;
        write_file(f, c.text);
        open({f});
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        EXPECT_EQ(prof(1).npts, c.points);
        EXPECT_FLOAT_EQ(prof(1).x[0], c.first_x);
        EXPECT_FLOAT_EQ(prof(1).y[0], c.first_y);
        EXPECT_EQ(prof(1).title, c.title);
    }

    // The real file less its heading: every one of its points, the first included.
    p::Close_All_Profiles();
    std::ifstream in(data("PBSO4_XRA.xye"));
    std::string line, body;
    std::getline(in, line);
    int points = 0;
    double x0 = 0, y0 = 0;
    while (std::getline(in, line)) {
        if (points++ == 0)
            std::istringstream(line) >> x0 >> y0;
        body += line + "\n";
    }
    const fs::path bare = folder() / "bare.xye";
    write_file(bare, body);
    open({bare});
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(prof(1).npts, points);
    EXPECT_FLOAT_EQ(prof(1).x[0], static_cast<float>(x0));
    EXPECT_FLOAT_EQ(prof(1).y[0], static_cast<float>(y0));
}

// A free-format scan whose range line is parted by tabs, as a spreadsheet saves it, opens with
// the points of its blank-parted form: its range line was taken for a text line and its first
// counts for the range, and the file refused.
TEST_F(Data_Files, AFreeFormatScanPartedByTabsOpensWithItsPoints) {
    const std::string counts = " 121 144 169 196 225 256\n 289 324 361 400 441 484\n";
    const std::string tabbed = std::regex_replace(counts, std::regex(" "), "\t");
    const struct {
        const char *name;
        std::string text, title;
    } cases[] = {
        {"blanks.dat", "Quartz\n  10.0  0.1  11.1\n" + counts, "Quartz"},
        {"tabs.dat", "Quartz\n10.0\t0.1\t11.1\n" + tabbed, "Quartz"},
        {"indent.dat", "Quartz\n\t10.0\t0.1\t11.1\tat 300 K\n" + tabbed, "at 300 K"},
        {"crlf.dat",
         std::regex_replace("Quartz\n10.0\t0.1\t11.1\n" + tabbed, std::regex("\n"), "\r\n"),
         "Quartz"},
        {"title_tabs.dat", "Quartz\tstandard\n10.0\t0.1\t11.1\n" + counts, "Quartz standard"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path file = folder() / c.name;
        write_file(file, c.text);
        open({file}, 1);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        ASSERT_EQ(prof(1).npts, 12);
        EXPECT_EQ(prof(1).title, c.title);
        for (int i = 0; i < 12; ++i) {
            EXPECT_NEAR(prof(1).x[i], 10.0f + 0.1f * static_cast<float>(i), 1e-5f) << i;
            EXPECT_EQ(prof(1).y[i], static_cast<float>((11 + i) * (11 + i))) << i;
        }
    }
}

// A UXD scan whose first count line does not read is refused, naming the file: it opened as a
// profile of no points.
TEST_F(Data_Files, AUxdScanWithoutCountsIsRefused) {
    const std::string head = "_WL1=1.5406\n_STEPSIZE=0.02\n_START=10.5\n";
    for (const std::string data : {"_COUNTS\n 100 121 X 81\n", "_COUNTS\nno counts\n 100 121\n",
                                   "_2THETACOUNTS\n10.50\tx\n10.52\t121\n"}) {
        SCOPED_TRACE(data);
        p::Close_All_Profiles();
        const fs::path file = folder() / "bad.uxd";
        write_file(file, head + data);
        open({file}, 1, 1);
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
        ASSERT_FALSE(asked().empty());
        EXPECT_EQ(asked().back().text,
                  std::string("ERROR in file: bad.uxd") + CR +
                      " Error on Socabim UXD Intensity file, check your instr parameter!");
    }
}

TEST_F(Data_Files, CancelLoadsNothing) {
    open({});
    EXPECT_FALSE(format_shown);
    open({data("PSI_DMC.dat")}, 0);
    EXPECT_TRUE(format_shown);
    EXPECT_EQ(p::Profile_List.nperfiles, 0);
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], "-");
}

TEST_F(Data_Files, ATofPatternFixesTheXspaceAndA2ThetaFileIsDropped) {
    // "GSAS (TOF)" is position 11 of dialog 104: the library's GSAS reader answers for the
    // POWGEN file, which holds bank 2 only.
    open({data("PG3_22048.gsa")}, 11, 1);
    EXPECT_EQ(asked().back().text.rfind(std::string("ERROR in file: PG3_22048.gsa") + CR, 0), 0u)
        << asked().back().text;
    EXPECT_NE(asked().back().text.find("BANK number:  1 not found"), std::string::npos);
    EXPECT_EQ(p::Data_Format_Index, 11);
    EXPECT_EQ(p::Profile_List.nperfiles, 0);

    // An x-y file in microseconds is TOF and fixes the x-space.
    open({xy("tof.xy", {6000, 6001, 6002, 6003})});
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Plot_State.xspace, "TOF");
    open({data("PBSO4_XRA.xye")}, 1, 1);
    EXPECT_EQ(asked().back().text, std::string("Present space: TOF, file in 2theta,") + CR +
                                       "It is not possible to merge different scattering "
                                       "variables");
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], (folder() / "tof.xy").string());
}

TEST_F(Data_Files, TheLastNameChoosesTheFormatAndNamesAreReadFromTheEnd) {
    const fs::path a = xy("a.xy", {1, 2, 3}), b = xy("b.xy", {1, 2, 3, 4}),
                   c = xy("c.xy", {1, 2, 3, 4, 5});
    open({a, b, c});
    EXPECT_FALSE(format_shown);
    ASSERT_EQ(p::Profile_List.nperfiles, 3);
    EXPECT_EQ(info(1).file_name, "c.xy");
    EXPECT_EQ(info(2).file_name, "b.xy");
    EXPECT_EQ(info(3).file_name, "a.xy");
    EXPECT_EQ(info(1).format_name, "XYSIGMA");
    EXPECT_TRUE(p::Profile_List.ProfilesUniform);
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], a.string());
    // Adding to a plotter that holds profiles clears it.
    open({a});
    EXPECT_FALSE(p::Profile_List.ProfilesUniform);

    struct Case {
        std::vector<std::string> names;
        bool dialog;
        int loaded;
        std::string format;
    };
    fs::copy_file(data("BT86_.UXD"), folder() / "a.dat");
    fs::copy_file(data("BT86_.UXD"), folder() / "b.uxd");
    fs::copy_file(data("NIST660CBI.xye"), folder() / "n.Xye");
    fs::copy_file(data("PG3_22048.gsa"), folder() / "t.gsa");
    const Case cases[] = {
        {{"a.dat", "b.uxd"}, false, 2, "SOCABIM"},
        {{"b.uxd", "a.dat"}, true, 2, "SOCABIM"},
        {{"n.Xye"}, false, 1, "XYSIGMA"},
        {{"t.gsa"}, true, 0, ""}, // cancelled
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.names.back());
        p::Close_All_Profiles();
        p::Plot_State.xspace = "----";
        std::vector<fs::path> files;
        for (const auto &n : k.names)
            files.push_back(folder() / n);
        open(files, k.dialog && k.loaded > 0 ? 8 : 0);
        EXPECT_EQ(format_shown, k.dialog);
        ASSERT_EQ(p::Profile_List.nperfiles, k.loaded);
        if (k.loaded > 0) {
            EXPECT_EQ(info(1).format_name, k.format);
        }
    }
}

TEST_F(Data_Files, AFailedCheckEndsTheBatchAndKeepsWhatWasLoaded) {
    // Read from the end: good.xy first, then bad.xy, whose last x is not above its first.
    // (The x-y reader takes the extents from the end points, so the extents check fires.)
    const fs::path bad = xy("bad.xy", {10, 12, 10}), good = xy("good.xy", {1, 2, 3});
    const fs::path third = xy("third.xy", {4, 5, 6});
    open({third, bad, good}, 1, 1);
    EXPECT_EQ(asked().back().text,
              std::string("ERROR Opening file: bad.xy") + CR + "xmin value >= xmax value");
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(info(1).file_name, "good.xy");
    EXPECT_FALSE(p::Profile_List.ProfilesUniform); // the end step is not reached
}

// XYDATA scans resampled to the step of their INTER line open through the File menu with
// counts on their line, 10 + 20 (x - 10): an angle measured twice (every count was NaN), a
// scan written downwards (-8 points) run up its angles; a scan in no order is refused.
TEST_F(Data_Files, ResampledScansOpenOnTheirLineWhateverTheirOrder) {
    struct Case {
        const char *name;
        int order; // 1 up, -1 down, 0 two points swapped
    };
    for (const Case c : {Case{"up.xy", 1}, Case{"down.xy", -1}, Case{"mixed.xy", 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<double> xs;
        for (int i = 0; i <= 20; ++i) {
            xs.push_back(10.0 + 0.1 * i);
            if (i == 5)
                xs.push_back(10.5);
        }
        if (c.order < 0)
            std::reverse(xs.begin(), xs.end());
        if (c.order == 0)
            std::swap(xs[3], xs[9]);
        std::string text = "XYDATA\nINTER 1.0 1.0 1 0.2\nt\nt\nt\nt\n";
        for (const double x : xs)
            text += rt::write_fmt("(f12.5,f10.2,f8.3)", rt::OutList{x, 10.0 + 20 * (x - 10), 1.0}) +
                    "\n";
        const fs::path f = folder() / c.name;
        write_file(f, text);
        p::Close_All_Profiles();
        open({f}, 1, c.order == 0 ? 1 : 0);
        if (c.order == 0) {
            EXPECT_EQ(p::Profile_List.nperfiles, 0);
            EXPECT_NE(asked().back().text.find("mixed.xy are in no order"), std::string::npos)
                << asked().back().text;
            continue;
        }
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        const auto &pr = prof(1);
        ASSERT_EQ(pr.npts, 11);
        for (int k = 0; k < pr.npts; ++k) {
            EXPECT_NEAR(pr.x[k], 10.0 + 0.2 * k, 1e-4);
            EXPECT_NEAR(pr.y[k], 10.0 + 20 * (pr.x[k] - 10), 1e-3) << k;
        }
    }
}

TEST_F(Data_Files, AFullListLoadsNothing) {
    p::Profile_List.nperfiles = p::Max_Profiles;
    const fs::path a = xy("a.xy", {1, 2, 3});
    choose({a});
    answer(1);
    answer_format(1);
    p::Open_Data_Files(std::string(), 0);
    flush();
    EXPECT_EQ(asked().back().text, "The maximum number of profiles has been attained!");
    EXPECT_EQ(p::Profile_List.nperfiles, p::Max_Profiles);
}

TEST_F(Data_Files, ACalculatedProfileMakesRietveldUpToSlot20) {
    const fs::path r = xy("r.xy", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2.0e-5f);
    for (int k = 0; k < 19; ++k)
        add_profile(11, 1, 1);
    p::Plot_State.xspace = "2theta";
    p::Open_Data_Files(r.string(), 0);
    ASSERT_EQ(p::Profile_List.nperfiles, 21 - 1);
    EXPECT_EQ(info(20).kind, "RIETV");
    EXPECT_TRUE(p::Profile_List.ProfileIsRietveld[19]);
    p::Open_Data_Files(r.string(), 0);
    ASSERT_EQ(p::Profile_List.nperfiles, 21);
    EXPECT_EQ(info(21).kind, "DATA");
    EXPECT_FALSE(p::Profile_List.ProfileIsRietveld[20]);
    // Only the last slot is trimmed at the end, by its position.
    EXPECT_TRUE(prof(20).status.empty());
    EXPECT_FALSE(prof(20).sigma.empty());
    EXPECT_TRUE(prof(21).sigma.empty());
}

TEST_F(Data_Files, AMultiBankFileAddsAProfilePerBankUpToTheLimit) {
    std::string text = "title line\nfac_y 1.0\n";
    for (int b = 1; b <= 3; ++b) {
        text += "BANK " + std::to_string(b) + " 5 5 CONST\n";
        for (int i = 0; i < 5; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, "%10.2f%10.3f%8.4f\n", 1000.0 * b + 10 * i, 1.0 + i,
                          1.0);
            text += line;
        }
    }
    const fs::path f = folder() / "banks.dat";
    write_file(f, text);
    open({f}, 14);
    ASSERT_EQ(p::Profile_List.nperfiles, 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(info(k).kind, "DATA");
        EXPECT_EQ(info(k).format_name, "ISIS");
        EXPECT_EQ(prof(k).file_name, "banks.dat");
    }
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], f.string());
    EXPECT_EQ(p::Plot_Config.RecentFiles[1], "-");
    // Two free slots: two banks, then the limit, never more than 2000.
    p::Profile_List.nperfiles = p::Max_Profiles - 2;
    open({f}, 14, 1);
    EXPECT_EQ(asked().back().text, "The maximum number of profiles has been attained!");
    EXPECT_EQ(p::Profile_List.nperfiles, p::Max_Profiles);
}

// ---- Buffer files -------------------------------------------------------------------------

class Buffer_Files : public Data_Files {
protected:
    void load(const fs::path &buffer, int position, int boxes = 0) {
        for (int i = 0; i < boxes; ++i)
            answer(1);
        answer_format(position);
        p::Load_Buffer_File(buffer.string());
        flush();
    }
};

TEST_F(Buffer_Files, SaveThenLoadGivesTheDataProfilesBack) {
    const fs::path a = xy("a.xy", {1, 2, 3}), b = xy("b.xy", {1, 2, 3, 4});
    open({a, b});
    add_profile(5, 1, 1, "fit.prf");
    p::Profile_List.ProfileInfos[2].kind = "PRF";
    const fs::path buf = folder() / "list.buf";
    kit::Kit_Answer where;
    where.path = buf.string();
    answers.push_back(where);
    command(Save_Buffer);
    EXPECT_EQ(read_file(buf), b.string() + "\n" + a.string() + "\n");

    p::Close_All_Profiles();
    load(buf, 9);
    EXPECT_TRUE(format_shown);
    ASSERT_EQ(p::Profile_List.nperfiles, 2);
    EXPECT_EQ(info(1).file_name, "b.xy");
    EXPECT_EQ(info(2).file_name, "a.xy");
    EXPECT_EQ(info(1).file_folder, folder().string());
    EXPECT_EQ(info(1).format_name, "XYSIGMA");
    EXPECT_TRUE(prof(1).sigma.empty()); // x and intensities only
    EXPECT_TRUE(p::Profile_List.ProfilesUniform);
    EXPECT_EQ(p::Plot_Config.RecentFiles[0], buf.string());
}

TEST_F(Buffer_Files, TitlesCommentsBareNamesAndTheBlankLine) {
    xy("a.xy", {1, 2, 3});
    xy("title", {1, 2, 3, 4});
    const std::string long_title(60, 'x');
    struct Case {
        std::string text;
        int loaded;
        std::string title;
    };
    const Case cases[] = {
        {"TITLE PbSO4 series\na.xy\n", 1, "PbSO4 series"},
        {"TITLE:PbSO4 series\n! note\na.xy\n\na.xy\n", 1, "PbSO4 series"},
        {"COMMENT " + long_title + "\na.xy\n", 1, std::string(50, 'x')},
        {"title\na.xy\n", 2, "kept"},
        {"\na.xy\n", 0, "kept"},
        {"# only comments\n\na.xy\n", 0, "kept"},
        {"/a.xy\n", 1, "kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        p::Close_All_Profiles();
        p::Plot_Preferences.multi_title = "kept";
        const fs::path buf = folder() / "t.buf";
        write_file(buf, c.text);
        load(buf, 9);
        ASSERT_EQ(p::Profile_List.nperfiles, c.loaded);
        EXPECT_EQ(p::Plot_Preferences.multi_title, c.title);
        if (c.loaded > 0) {
            EXPECT_EQ(info(c.loaded).file_name, "a.xy");
        }
    }
    // A bare name keeps a blank folder and is saved back as "/" + name.
    EXPECT_EQ(info(1).file_folder, "");
    const fs::path out = folder() / "out.buf";
    kit::Kit_Answer where;
    where.path = out.string();
    answers.push_back(where);
    command(Save_Buffer);
    EXPECT_EQ(read_file(out), "/a.xy\n");
}

TEST_F(Buffer_Files, AnUnreadableFileDropsItsSlotOnly) {
    const fs::path a = xy("a.xy", {1, 2, 3});
    open({a});
    const fs::path buf = folder() / "bad.buf";
    write_file(buf, "a.xy\nmissing.xy\na.xy\n");
    load(buf, 9, 1);
    EXPECT_EQ(asked().back().text.rfind(std::string("ERROR Opening file: missing.xy") + CR, 0), 0u)
        << asked().back().text;
    EXPECT_EQ(p::Profile_List.nperfiles, 2); // the one before and the first of the list
}

TEST_F(Buffer_Files, TheLimitStopsTheList) {
    const fs::path a = xy("a.xy", {1, 2, 3});
    std::string text;
    for (int i = 0; i < 1999; ++i)
        text += "a.xy\n";
    const fs::path buf = folder() / "many.buf";
    write_file(buf, text);
    p::Profile_List.nperfiles = 2;
    p::Plot_State.xspace = "2theta";
    std::streambuf *old = std::cout.rdbuf(nullptr);
    load(buf, 9, 1);
    std::cout.rdbuf(old);
    EXPECT_EQ(asked().back().text, "The maximum number of profiles has been attained!");
    EXPECT_EQ(p::Profile_List.nperfiles, p::Max_Profiles);
}

TEST_F(Buffer_Files, AFailedWriteIsReported) {
    const fs::path a = xy("a.xy", {1, 2, 3});
    open({a});
    kit::Kit_Answer where;
    where.path = (folder() / "no-such-folder" / "x.buf").string();
    answers.push_back(where);
    answer(1);
    command(Save_Buffer);
    EXPECT_EQ(asked().back().text, "Unable to write buffer file!");
}

} // namespace

// A deviation below zero, in an x-y-sigma file or in the deviation block of an HRPT scan, is
// refused at its line: squared it was taken for a good weight, and the profile opened.
TEST_F(Data_Files, ANegativeDeviationIsRefusedAtItsLine) {
    std::ifstream in(data("PSI_DMC.dat"));
    std::string hrpt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first deviation, on line 324 (three heading lines and 320 lines of counts before it).
    const std::size_t sigmas = hrpt.find("    81.5");
    ASSERT_NE(sigmas, std::string::npos);
    hrpt.replace(sigmas, 8, "   -81.5");
    const struct {
        const char *name;
        std::string text, message;
        int position;
    } cases[] = {
        {"minus.xye", "10.0 100 10\n10.1 110 -10.5\n10.2 120 11\n",
         " Error in Intensity file, the standard deviation -10.5000 is negative at point 2 in ", 1},
        {"minus.dat", hrpt,
         " Error in Intensity file, the standard deviation -81.5000 is negative at point 1 in ", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        const fs::path file = folder() / c.name;
        write_file(file, c.text);
        open({file}, c.position, 1);
        EXPECT_EQ(asked().back().text, "ERROR in file: " + std::string(c.name) + CR + c.message +
                                           file.string() + ", line " +
                                           (c.position == 1 ? "2" : "324"));
        EXPECT_EQ(p::Profile_List.nperfiles, 0);
    }
}
