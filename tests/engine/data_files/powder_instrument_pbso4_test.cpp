// The PbSO4 X-ray round-robin pattern rewritten into every instrument layout
// (scripts/fixtures/make_instrument_pattern_fixtures.py): each read must give
// the points of the GSAS read of the same file.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/data_files/powder_test_support.h"

namespace t = lkrn_engine_tables;

namespace {

// Points copied out of the engine's columns, so that the reference read outlives the later reads
// that reuse pattern 1. The three vectors run in parallel with point 1 at index 0, and stay empty
// when stop holds a message.
struct Pbso4_Points {
    std::vector<float> x, y, var;
    std::string stop;
};

class Pbso4_Layouts : public lkrn_test::Powder_Test {
protected:
    Pbso4_Points read_as(const std::string &rel, int instr) {
        prepare(70000, 1);
        const std::filesystem::path src = lkrn_test::data_path(rel);
        std::string file = src.filename().string();
        // The copy goes into the working directory under its bare name, where the read looks for
        // it; overwrite_existing keeps copy_file from throwing when an earlier copy is still
        // there.
        std::filesystem::copy_file(src, file, std::filesystem::copy_options::overwrite_existing);
        // Keep the name's own extension: code 13 chooses its reader by it.
        const std::string ext = src.extension().string();
        pattern(1, instr, file.substr(0, file.size() - ext.size()), ext);
        t::Job[0] = 0;
        Pbso4_Points p;
        p.stop = read(1);
        // Engine points count from 1. Testing stop in the condition keeps a failed read from
        // copying whatever the columns hold.
        for (int i = 1; p.stop.empty() && i <= NPTS(); ++i) {
            p.x.push_back(X(i));
            p.y.push_back(Y(i));
            p.var.push_back(VAR(i));
        }
        return p;
    }
};

} // namespace

TEST_F(Pbso4_Layouts, EveryLayoutGivesTheGsasPoints) {
    const Pbso4_Points gsas = read_as("diffraction_patterns/PBSO4.XRA", 12);
    ASSERT_EQ(gsas.stop, "");
    // The comparisons below index this read up to 6001, so its size has to be certain first. At
    // 0.025 a step the points run from 10 to 160.
    ASSERT_EQ(gsas.x.size(), 6001u);
    struct Case {
        std::string file;
        int instr;
        std::size_t npts;
        int constant_step;
        float x_tol, var_tol; // var_tol: relative, for sigmas written to 0.1
    };
    const std::string d = "data_files/instrument/";
    const Case cases[] = {
        {"pbso4_2thetacounts_blank.uxd", 9, 6001, 1, 1e-4f, 0.0f},
        {"pbso4_2thetacounts_semi.uxd", 9, 6001, 1, 1e-4f, 0.0f},
        {"pbso4_2thetacounts_tab.uxd", 9, 6001, 1, 1e-4f, 0.0f},
        {"pbso4_counts.uxd", 9, 6001, 1, 1e-4f, 0.0f},
        {"pbso4_one_scan.xrdml", 13, 6001, 1, 1e-3f, 0.0f},
        {"pbso4_three_scans.xrdml", 13, 6001, 1, 1e-3f, 0.0f},
        {"pbso4.udf", 13, 6001, 1, 1e-4f, 0.0f},
        {"pbso4.csv", 13, 6001, 0, 1e-4f, 0.0f},
        {"pbso4.jcp", 13, 6001, 0, 1e-3f, 0.0f},
        {"pbso4_layout3.dat", 3, 6001, 1, 1e-4f, 0.0f},
        // The line before the end marker is dropped with its ten points.
        {"pbso4_layout6.dat", 6, 6000, 1, 1e-4f, 0.0f},
        {"pbso4_layout7.dat", 7, 6001, 0, 1e-4f, 0.01f},
    };
    for (const Case &c : cases) {
        const Pbso4_Points p = read_as(d + c.file, c.instr);
        ASSERT_EQ(p.stop, "") << c.file;
        // Ends the test before the loop could index past a shorter read; the reference holds at
        // least c.npts points in each case.
        ASSERT_EQ(p.x.size(), c.npts) << c.file;
        EXPECT_EQ(t::Constant_Step[0], c.constant_step) << c.file;
        EXPECT_NEAR(t::Thmin[0], 10.0f, 1e-4f) << c.file;
        int bad = 0;
        for (std::size_t i = 0; i < c.npts && bad < 5; ++i) {
            // Counts must agree exactly. A variance may differ by var_tol times the reference plus
            // 0.01: at 100 with var_tol 0.01 that allows 1.01, with var_tol 0 just 0.01.
            const bool ok = std::fabs(p.x[i] - gsas.x[i]) <= c.x_tol && p.y[i] == gsas.y[i] &&
                            std::fabs(p.var[i] - gsas.var[i]) <= c.var_tol * gsas.var[i] + 0.01f;
            if (!ok) {
                ++bad;
                ADD_FAILURE() << c.file << " point " << i + 1 << ": " << p.x[i] << " " << p.y[i]
                              << " " << p.var[i] << " against " << gsas.x[i] << " " << gsas.y[i]
                              << " " << gsas.var[i];
            }
        }
        // One step beyond the last point.
        EXPECT_NEAR(X(static_cast<int>(c.npts) + 1), gsas.x[c.npts - 1] + 0.025f, 2e-3f) << c.file;
    }
}

// Two real laboratory files against the readings of an independent converter
// (xyconv of Debian's libxy-bin, committed beside them).
TEST_F(Pbso4_Layouts, LaboratoryFilesGiveTheConverterReadings) {
    struct Case {
        std::string file;
        int instr;
        std::size_t npts;
        float x_tol;
    };
    const Case cases[] = {
        {"BT86_.UXD", 9, 2374, 6e-3f}, // x on the header grid; the file writes 2 or 3 decimals
        {"empyrean.xrdml", 13, 196, 1e-4f},
    };
    for (const Case &c : cases) {
        const std::string rel = "diffraction_patterns/" + c.file;
        const Pbso4_Points p = read_as(rel, c.instr);
        ASSERT_EQ(p.stop, "") << c.file;
        ASSERT_EQ(p.x.size(), c.npts) << c.file;
        const std::string conv = lkrn_test::read_file(lkrn_test::data_path(rel + ".xyconv"));
        std::size_t at = 0, i = 0;
        while (at < conv.size() && i < c.npts) {
            std::size_t end = conv.find('\n', at);
            // The last line may lack its newline; it then ends with the text, and at = end + 1
            // passes the size and ends the loop.
            if (end == std::string::npos)
                end = conv.size();
            float x = 0, y = 0;
            ASSERT_EQ(lkrn_runtime::read_list(std::string_view(conv).substr(at, end - at), {x, y}),
                      0)
                << c.file << " line " << i + 1;
            EXPECT_NEAR(p.x[i], x, c.x_tol) << c.file << " point " << i + 1;
            EXPECT_EQ(p.y[i], y) << c.file << " point " << i + 1;
            // The variance is the count itself, except that a count of at most 1.0e-5 gets 1.0, so
            // no point has a zero variance.
            EXPECT_EQ(p.var[i], y > 1.0e-5f ? y : 1.0f) << c.file << " point " << i + 1;
            at = end + 1;
            ++i;
        }
        // Fails when the converter file runs out early, which the loop itself lets pass.
        EXPECT_EQ(i, c.npts) << c.file;
    }
}
