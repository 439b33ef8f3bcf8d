// kstr on the PbSO4 examples with their scans as laboratory programs export them and as other
// editors leave them: tabs where blanks are, old Mac line ends. The refinement is the one of the
// plain files, figure for figure.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Test_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Pbso4x_Example = Test_Data / ".." / ".." / "examples" / "pbso4x";

std::string replaced(const std::string &text, const char *from, const char *to) {
    return std::regex_replace(text, std::regex(from), to);
}

// The summary less its clock lines.
std::string without_clock(const std::string &text) {
    return replaced(text, "[^\n]*([0-9][0-9]:[0-9][0-9]:[0-9][0-9]|CPU|minutes)[^\n]*\n", "");
}

struct Refined {
    int status;
    std::string out, sum, prf;
};

// The example refined in dir on `scan` (its layout code ins); make gives the control file's
// and the scan's text from their plain text.
Refined refine(const fs::path &dir, const std::string &scan, int ins,
               std::string (*make_pcr)(const std::string &),
               std::string (*make_scan)(const std::string &)) {
    fs::create_directories(dir);
    for (const char *f : {"INST_XRY.PRM", "PbSO4-Wyckoff.cif"})
        fs::copy_file(Pbso4x_Example / f, dir / f);
    std::string pcr = read_file(Pbso4x_Example / "pbso4x.pcr");
    pcr = replaced(pcr, "\nPBSO4.XRA\n", ("\n" + scan + "\n").c_str());
    pcr =
        replaced(pcr, "(\n   0   0   1   0   0   0   1)  12 ",
                 ("$1" + std::string(ins < 10 ? "   " : "  ") + std::to_string(ins) + " ").c_str());
    write_file(dir / "pbso4x.pcr", make_pcr(pcr));
    const std::string text =
        replaced(read_file(Test_Data / "data_files" / "instrument" / scan), "\r\n", "\n");
    write_file(dir / scan, make_scan(text));
    const auto r = run_process(KSTR_PATH, {"pbso4x"}, dir);
    const auto file = [&](const char *ext) {
        return fs::exists(dir / ("pbso4x" + std::string(ext)))
                   ? read_file(dir / ("pbso4x" + std::string(ext)))
                   : std::string();
    };
    return {r.status, r.out, without_clock(file(".sum")), file(".prf")};
}

std::string same(const std::string &s) {
    return s;
}

struct Form_Of {
    const char *name;
    std::string (*scan)(const std::string &);
};

} // namespace

// UXD counts with a tab indent or a tab after their last value, XRDML counts parted by tabs
// (XML white space): each refined the scan's first line or lost the counts of a line (751 of
// 6001 points, 68 of 196), or stopped. Old Mac line ends in the control file and the scan
// stopped at the control file's second line. A UXD header real with a decimal comma was read
// as its digits before the comma (a start of 10 for 10,5, a step of 0).
TEST(KstrTextForms, ScansAndControlFilesFromOtherProgramsRefineAsThePlainFiles) {
    struct Form {
        const char *name;
        std::string (*pcr)(const std::string &);
        std::string (*scan)(const std::string &);
    };
    const Form forms[] = {
        {"tab indent", same, [](const std::string &s) { return replaced(s, "\n +", "\n\t"); }},
        {"tab after the values", same,
         [](const std::string &s) { return replaced(s, "\n", "\t\n"); }},
        {"tabs between values", same,
         [](const std::string &s) { return replaced(s, "([0-9]) +([-0-9])", "$1\t$2"); }},
        {"old Mac line ends", [](const std::string &s) { return replaced(s, "\n", "\r"); },
         [](const std::string &s) { return replaced(s, "\n", "\r"); }},
        // A UXD header exported under a European locale: _START=10,000.
        {"decimal commas in the header", same,
         [](const std::string &s) {
             return replaced(s, "\n(_[A-Z]+)=([0-9]*)\\.([0-9]+)", "\n$1=$2,$3");
         }},
    };
    struct Scan {
        const char *file;
        int ins;
    };
    for (const Scan &scan : {Scan{"pbso4_counts.uxd", 9}, Scan{"pbso4_one_scan.xrdml", 13}}) {
        lkrn_test::Scratch_Dir scratch;
        const Refined plain = refine(scratch.path() / "plain", scan.file, scan.ins, same, same);
        ASSERT_EQ(plain.status, 0) << plain.out;
        ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
        for (const Form &f : forms) {
            SCOPED_TRACE(std::string(scan.file) + " " + f.name);
            const Refined r = refine(scratch.path() / f.name, scan.file, scan.ins, f.pcr, f.scan);
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.sum, plain.sum);
            EXPECT_EQ(r.prf, plain.prf);
        }
    }
}

// The PbSO4 UXD export with a separator after each line's last count, as spreadsheets write
// their rows: kstr ended the scan at its first line (4 of 6001 points) and stopped, finding no
// reflection in its range. It refines as the plain file, with ";" and with "," parting the
// values.
TEST(KstrTextForms, UxdCountsWithASeparatorAfterTheLastRefineAsThePlainFile) {
    const auto commas = [](const std::string &s) { return replaced(s, "([0-9]);", "$1,"); };
    struct Form {
        const char *name;
        std::string (*plain)(const std::string &);
        std::string (*scan)(const std::string &);
    };
    const Form forms[] = {
        {"; after the last count", same,
         [](const std::string &s) { return replaced(s, "\n([0-9][^\n]*)", "\n$1;"); }},
        {"; and a blank after the last count", same,
         [](const std::string &s) { return replaced(s, "\n([0-9][^\n]*)", "\n$1; "); }},
        {", after the last count", commas,
         [](const std::string &s) {
             return replaced(replaced(s, "([0-9]);", "$1,"), "\n([0-9][^\n]*)", "\n$1,");
         }},
    };
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        lkrn_test::Scratch_Dir scratch;
        const Refined plain =
            refine(scratch.path() / "plain", "pbso4_2thetacounts_semi.uxd", 9, same, f.plain);
        ASSERT_EQ(plain.status, 0) << plain.out;
        ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
        const Refined r =
            refine(scratch.path() / "trailing", "pbso4_2thetacounts_semi.uxd", 9, same, f.scan);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.sum, plain.sum);
        EXPECT_EQ(r.prf, plain.prf);
    }
}

// The PbSO4 JCP export with a data line short of its points, or a field left blank: kstr
// refined the points it lacks as points of no counts. The run stops at the line, naming the file
// and the point.
TEST(KstrTextForms, AJcpScanShortOfItsPointsStopsAtItsLine) {
    struct Cut {
        const char *line; // the line's beginning, as the scan writes it
        std::size_t keep; // its columns kept
        const char *message;
    };
    const Cut cuts[] = {
        {"\n   159875 ", 32, "pbso4.jcp at line 1210: no value for point 5998"},
        {"\n    10000 ", 9, "pbso4.jcp at line 11: no value for point 1"},
        {"\n    80000 ", 1, "pbso4.jcp at line 571: no value for point 2801"},
    };
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.message);
        lkrn_test::Scratch_Dir scratch;
        static const Cut *cut;
        cut = &c;
        const Refined r = refine(scratch.path(), "pbso4.jcp", 13, same, [](const std::string &s) {
            const std::size_t at = s.find(cut->line);
            EXPECT_NE(at, std::string::npos);
            const std::size_t end = s.find('\n', at + 1);
            std::string t = s;
            t.replace(at + 1, end - at - 1, s.substr(at + 1, cut->keep));
            return t;
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(" => Error reading the data file " + std::string(c.message)),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.prf, "");
    }
}

// The PbSO4 UDF export with lines of blanks among its counts, as an editor or a transfer leaves
// them: each was read as a record of eight zero counts, the counts after it moved eight points
// on and the scan's last counts lost. It refines as the plain file.
TEST(KstrTextForms, UdfCountsWithLinesOfBlanksRefineAsThePlainFile) {
    const Form_Of forms[] = {
        {"a blank line after RawScan",
         [](const std::string &s) { return replaced(s, "RawScan\n", "RawScan\n\n"); }},
        {"blank lines among the counts",
         [](const std::string &s) { return replaced(s, "(\n     1[0-9][0-9],[^\n]*\n)", "$1\n"); }},
        {"a line of blanks and a tab before the last",
         [](const std::string &s) {
             const std::size_t last = s.rfind('\n', s.size() - 2);
             return s.substr(0, last + 1) + "  \t  \n" + s.substr(last + 1);
         }},
    };
    lkrn_test::Scratch_Dir scratch;
    const Refined plain = refine(scratch.path() / "plain", "pbso4.udf", 13, same, same);
    ASSERT_EQ(plain.status, 0) << plain.out;
    ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
    for (const auto &[name, scan] : forms) {
        SCOPED_TRACE(name);
        const Refined r = refine(scratch.path() / name, "pbso4.udf", 13, same, scan);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.sum, plain.sum);
        EXPECT_EQ(r.prf, plain.prf);
    }
}

// The PbSO4 UXD exports with a damaged count (a letter for a digit) on their third line of
// counts: the scan ended there and refined the 16 points before it of the 6001, the others lost
// without a word. The run stops, naming the file, the line and its text.
TEST(KstrTextForms, AUxdCountThatDoesNotReadStopsTheRunAtItsLine) {
    const struct {
        const char *scan, *from, *to;
        int line;
        const char *text;
    } cases[] = {
        {"pbso4_counts.uxd", "\n149 156 143 166", "\n149 156 1x3 166", 11,
         "149 156 1x3 166 154 131 144 131"},
        {"pbso4_2thetacounts_semi.uxd", "\n10.400;149;156;143;166", "\n10.400;149;156;1x3;166", 13,
         "10.400;149;156;1x3;166"},
    };
    lkrn_test::Scratch_Dir scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scan);
        static const char *from, *to;
        from = c.from;
        to = c.to;
        const Refined r = refine(scratch.path() / c.scan, c.scan, 9, same,
                                 [](const std::string &s) { return replaced(s, from, to); });
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(" => Error reading the data file " + std::string(c.scan) +
                             " at line " + std::to_string(c.line) +
                             ": counts follow a line that does not read: \"" + c.text + "\""),
                  std::string::npos)
            << r.out;
    }
}

// The PbSO4 UDF export with the end of its angle range off the grid of its steps, by most of a
// step either way: the count of the range lost the scan's last point (a range short of it) or
// stopped the run reading a record past the closing "/" (a range past it). The 6001 counts of
// the block are the points, and it refines as the plain file.
TEST(KstrTextForms, UdfRangeEndsOffTheGridRefineAsThePlainFile) {
    const Form_Of forms[] = {
        {"a range ending short of the last point",
         [](const std::string &s) { return replaced(s, "10.0000,160.0000", "10.0000,159.9800"); }},
        {"a range ending past the last point",
         [](const std::string &s) { return replaced(s, "10.0000,160.0000", "10.0000,160.0200"); }},
    };
    lkrn_test::Scratch_Dir scratch;
    const Refined plain = refine(scratch.path() / "plain", "pbso4.udf", 13, same, same);
    ASSERT_EQ(plain.status, 0) << plain.out;
    ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
    for (const auto &[name, scan] : forms) {
        SCOPED_TRACE(name);
        const Refined r = refine(scratch.path() / name, "pbso4.udf", 13, same, scan);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.sum, plain.sum);
        EXPECT_EQ(r.prf, plain.prf);
    }
}

// The PbSO4 scan in the fixed-field layouts of counters and counts (3, 6) and of x, intensity and
// sigma triplets (7), with lines of blanks among its lines as an editor or a transfer leaves
// them: each was read as a record of zero counts, the counts after it moved on. It refines as
// the plain file.
TEST(KstrTextForms, CounterLayoutsWithLinesOfBlanksRefineAsThePlainFile) {
    struct Scan {
        const char *file;
        int ins;
    };
    for (const Scan &scan : {Scan{"pbso4_layout3.dat", 3}, Scan{"pbso4_layout6.dat", 6},
                             Scan{"pbso4_layout7.dat", 7}}) {
        SCOPED_TRACE(scan.file);
        lkrn_test::Scratch_Dir scratch;
        const Refined plain = refine(scratch.path() / "plain", scan.file, scan.ins, same, same);
        ASSERT_EQ(plain.status, 0) << plain.out;
        ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
        // A blank line after every hundredth line of the file from its tenth on, one of blanks
        // and a tab after its twentieth.
        const Refined r =
            refine(scratch.path() / "blank", scan.file, scan.ins, same, [](const std::string &s) {
                std::string out;
                int l = 0;
                for (std::size_t at = 0; at < s.size(); ++l) {
                    const std::size_t end = s.find('\n', at) + 1;
                    out += s.substr(at, end - at);
                    if (l == 20)
                        out += "  \t \n";
                    else if (l >= 10 && l % 100 == 10)
                        out += "\n";
                    at = end;
                }
                return out;
            });
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.sum, plain.sum);
        EXPECT_EQ(r.prf, plain.prf);
    }
}

// The PbSO4 neutron scan written in the three-line-header layout of fixed fields (ten counts of 8
// columns a line, then ten standard deviations), with lines of blanks among its lines as an
// editor or a transfer leaves them: each was read as ten zero counts or deviations, the values
// after it moved on by ten points. It refines as the plain file.
TEST(KstrTextForms, FixedFieldScansWithLinesOfBlanksRefineAsThePlainFile) {
    const fs::path example = Test_Data / ".." / ".." / "examples" / "pbso4n";
    std::vector<float> y, s;
    {
        const std::string xye = read_file(Test_Data / "diffraction_patterns" / "PBSO4_CWN.xye");
        std::istringstream in(xye);
        std::string line;
        std::getline(in, line); // its comment line
        for (float a = 0, b = 0, c = 0; in >> a >> b >> c;) {
            y.push_back(b);
            s.push_back(c);
        }
    }
    ASSERT_EQ(y.size(), 2918u);
    const auto block = [](const std::vector<float> &v, int decimals) {
        std::string t;
        char field[16];
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::snprintf(field, sizeof field, "%8.*f", decimals, static_cast<double>(v[i]));
            t += field;
            if (i % 10 == 9 || i + 1 == v.size())
                t += "\n";
        }
        return t;
    };
    const std::string head = "PbSO4 D1A 1.909A\nlambda=1.909\n  10.000   0.050 155.850\n";
    const std::string counts = block(y, 0), sigmas = block(s, 3);
    const auto blank_every = [](const std::string &t, int lines, const char *blank) {
        std::string out;
        int l = 0;
        for (std::size_t at = 0; at < t.size();) {
            const std::size_t end = t.find('\n', at) + 1;
            out += t.substr(at, end - at);
            if (++l % lines == 0)
                out += std::string(blank) + "\n";
            at = end;
        }
        return out;
    };
    const auto run = [&](const fs::path &dir, const std::string &scan) {
        fs::create_directories(dir);
        for (const char *f : {"inst_neutron.prm", "PbSO4-Wyckoff.cif"})
            fs::copy_file(example / f, dir / f);
        std::string pcr = read_file(example / "pbso4n.pcr");
        pcr = replaced(pcr, "\nPBSO4.CWN\n", "\npbso4n.dat\n");
        pcr = replaced(pcr, "(\n   0   0   1   0   0   0   1)  12 ", "$1   8 ");
        write_file(dir / "pbso4n.pcr", pcr);
        write_file(dir / "pbso4n.dat", scan);
        const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir);
        const auto file = [&](const char *ext) {
            return fs::exists(dir / ("pbso4n" + std::string(ext)))
                       ? read_file(dir / ("pbso4n" + std::string(ext)))
                       : std::string();
        };
        return Refined{r.status, r.out, without_clock(file(".sum")), file(".prf")};
    };
    lkrn_test::Scratch_Dir scratch;
    const Refined plain = run(scratch.path() / "plain", head + counts + sigmas);
    ASSERT_EQ(plain.status, 0) << plain.out;
    ASSERT_NE(plain.sum.find("Rwp"), std::string::npos) << plain.sum;
    const std::pair<const char *, std::string> forms[] = {
        {"blank lines among the counts", head + blank_every(counts, 25, "") + sigmas},
        {"a line of blanks and a tab before the deviations", head + counts + " \t \n" + sigmas},
        {"blank lines among the deviations", head + counts + blank_every(sigmas, 40, "        ")},
    };
    for (const auto &[name, scan] : forms) {
        SCOPED_TRACE(name);
        const Refined r = run(scratch.path() / name, scan);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.sum, plain.sum);
        EXPECT_EQ(r.prf, plain.prf);
    }
}

// A title past its 150 characters is cut, and a phase name past its 164, before a UTF-8
// character that would not fit whole: the written-back control file held the first byte of
// an é alone, which the editor and every UTF-8 reader then show and save as another
// character. Latin-1 bytes are cut where they fall, as before.
TEST(KstrTextForms, LongTitlesAndPhaseNamesAreCutBetweenCharacters) {
    struct Case {
        std::string title, title_kept, phase, phase_kept;
    };
    const std::string x149(149, 'x'), x163(163, 'x');
    const Case cases[] = {
        {x149 + "\xC3\xA9 tail", x149, "P" + x163.substr(1) + "\xC3\xA9", "P" + x163.substr(1)},
        {x149.substr(1) + "\xE2\x80\x94 tail", x149.substr(1), "PbSO4 \xC3\x85", "PbSO4 \xC3\x85"},
        {x149 + "\xE9\xB0 Latin-1", x149 + "\xE9", "PbSO4", "PbSO4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title_kept.size());
        lkrn_test::Scratch_Dir scratch;
        const fs::path dir = scratch.path();
        for (const auto &e : fs::directory_iterator(Pbso4x_Example))
            fs::copy_file(e.path(), dir / e.path().filename());
        std::string pcr = read_file(dir / "pbso4x.pcr");
        pcr = c.title + pcr.substr(pcr.find('\n'));
        const std::string phase_line = "\nPbSO4\n";
        ASSERT_NE(pcr.find(phase_line), std::string::npos);
        pcr.replace(pcr.find(phase_line), phase_line.size(), "\n" + c.phase + "\n");
        write_file(dir / "pbso4x.pcr", pcr);
        const auto r = run_process(KSTR_PATH, {"pbso4x"}, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string back = read_file(dir / "pbso4x.pcr");
        EXPECT_EQ(back.substr(0, back.find('\n')), c.title_kept);
        EXPECT_NE(back.find("\n" + c.phase_kept + "\n"), std::string::npos);
        EXPECT_NE(read_file(dir / "pbso4x.sum").find(" => Title:" + c.title_kept + "\n"),
                  std::string::npos);
    }
}

// Tabs around the values of a control file's lines, around its data-file name and after a
// space-group symbol are blanks: "The data file: PBSO4.XRA<tab> does not exist!" stopped every
// example, and "P n m a<tab>" was "The symbol: <tab> is not allowed".
TEST(KstrTextForms, TabsAroundValuesAndNamesOfTheControlFileAreBlanks) {
    struct Pbso4x_Example {
        const char *folder, *code, *data;
    };
    const Pbso4x_Example examples[] = {
        {"pbso4x", "pbso4x", "PBSO4.XRA"},
        {"pbso4n", "pbso4n", "PBSO4.CWN"},
        {"lab6tof", "lab6tof", "PG3_17541.xye"},
        {"lamno3n", "lamno3n_two_phases", "LaMnO3_50k.gsas"},
    };
    const fs::path examples_root = Test_Data / ".." / ".." / "examples";
    for (const Pbso4x_Example &e : examples) {
        SCOPED_TRACE(e.code);
        lkrn_test::Scratch_Dir scratch;
        std::string sums[2];
        for (int tabbed = 0; tabbed < 2; ++tabbed) {
            const fs::path dir = scratch.path() / (tabbed ? "tabs" : "plain");
            fs::create_directories(dir);
            for (const auto &entry : fs::directory_iterator(examples_root / e.folder))
                fs::copy_file(entry.path(), dir / entry.path().filename());
            const fs::path pcr = dir / (std::string(e.code) + ".pcr");
            std::string text = read_file(pcr);
            if (tabbed) {
                text = replaced(text, "\n([-0-9 ][^\n]*)", "\n$1\t");
                text = replaced(text, "\n +([-0-9])", "\n\t$1");
                // After the space-group symbol, before the columns of its line's comment.
                text = replaced(text, "\n([A-Z][^\n<]*?[^ \n<]) (  +[^\n]*<--Space group symbol)",
                                "\n$1\t$2");
                const std::string name = std::string("\n") + e.data + "\n";
                ASSERT_NE(text.find(name), std::string::npos);
                text.replace(text.find(name), name.size(), "\n\t" + std::string(e.data) + "\t\n");
            }
            write_file(pcr, text);
            const auto r = run_process(KSTR_PATH, {e.code}, dir);
            ASSERT_EQ(r.status, 0) << r.out;
            sums[tabbed] = without_clock(read_file(dir / (std::string(e.code) + ".sum")));
        }
        EXPECT_EQ(sums[1], sums[0]);
    }
}
