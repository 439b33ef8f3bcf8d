// kstr's Fourier files hold structure factors of 10^4 and more (a profile-matching fit of
// counts of 10^7 under a small scale, a single crystal measured on a large scale) and fourier
// reads them by blanks: every number keeps a blank before it and none is lost to asterisks.
// The Fo of each code's file is held against the Fo that the widest field (Fou 4) gives.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
using Hkl = std::tuple<int, int, int>;

#if defined(FOURIER_PATH) && defined(KSTR_PATH)

const fs::path Source = fs::path(LATKERN_TEST_DATA).parent_path().parent_path();

// The records of a .fou file: each must give exactly n numbers; Fo is the column fo_at.
std::map<Hkl, double> fo_column(const fs::path &fou, int n, int fo_at, int &records) {
    std::map<Hkl, double> fo;
    std::istringstream in(lkrn_test::read_file(fou));
    records = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Phase") != std::string::npos)
            continue;
        std::istringstream words(line);
        std::vector<double> v;
        for (std::string w; words >> w;) {
            std::size_t used = 0;
            v.push_back(std::stod(w, &used));
            EXPECT_EQ(used, w.size()) << fou << ": \"" << w << "\" in \"" << line << "\"";
        }
        EXPECT_EQ(static_cast<int>(v.size()), n) << fou << ": " << line;
        if (static_cast<int>(v.size()) != n)
            continue;
        ++records;
        fo[{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])}] = v[fo_at];
    }
    return fo;
}

std::string i4(int v) {
    char t[16];
    std::snprintf(t, sizeof t, "%4d", v);
    return t;
}

// Replaces the line after the one that starts with head.
void set_line_after(std::string &pcr, const std::string &head, const std::string &line) {
    const std::size_t at = pcr.find("\n" + head);
    ASSERT_NE(at, std::string::npos) << head;
    const std::size_t from = pcr.find('\n', at + 1) + 1;
    pcr.replace(from, pcr.find('\n', from) - from, line);
}

struct Kstr_Run {
    std::string name;
    std::string code;
    void (*prepare)(const std::string &flags);
};

// PbSO4's X-ray pattern in counts of 10^7, profile-matched under a fixed scale of 1e-4.
void pbso4_matching(const std::string &flags) {
    const std::string xra = lkrn_test::read_file(Source / "examples/pbso4x/PBSO4.XRA");
    std::istringstream in(xra);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::ostringstream xye;
    double x = 10.0;
    for (long c; in >> c; x += 0.025)
        xye << x << " " << c * 1.0e5 << " " << std::sqrt(std::max(c, 1L)) * 1.0e5 << "\n";
    lkrn_test::write_file("pbso4.xye", xye.str());
    std::string pcr = lkrn_test::read_file(Source / "examples/pbso4x/pbso4x.pcr");
    pcr.replace(pcr.find("\nPBSO4.XRA\n"), 11, "\npbso4.xye\n");
    set_line_after(pcr, "!Ipr Ppl", "   0   0   1   0   0   0   1  10   0" + flags);
    set_line_after(pcr, "!Nat Dis", "   5   0   0   2   0   0   0       1213.0400   0   0");
    set_line_after(pcr, "!  Scale",
                   "  1.0E-04     0.00000   0.00000   0.00000   0.00000   "
                   "0.00000       0");
    pcr.replace(pcr.find("   241.00000"), 12, "     0.00000");
    pcr.replace(pcr.find("      31    !Number"), 19, "      30    !Number");
    pcr.replace(pcr.find("     150.000       0.000"), 24, "  15000000.0       0.000");
    lkrn_test::write_file("pbso4x.pcr", pcr);
}

// NaCl's single-crystal list with its squared structure factors times 10^6 under the scale
// it has for the list as measured, nothing refined.
void nacl_large_scale(const std::string &flags) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    std::istringstream in(lkrn_test::read_file(data / "NaCl.int"));
    std::ostringstream out;
    std::string line;
    std::getline(in, line);
    out << line << "\n(3i4,2f16.2,i4)\n";
    std::getline(in, line);
    std::getline(in, line);
    out << line << "\n";
    for (int h, k, l, c; std::getline(in, line);) {
        std::istringstream w(line);
        double f2, s;
        if (!(w >> h >> k >> l >> f2 >> s >> c))
            continue;
        char rec[80];
        std::snprintf(rec, sizeof rec, "%4d%4d%4d%16.2f%16.2f%4d", h, k, l, f2 * 1e6, s * 1e6, c);
        out << rec << "\n";
    }
    lkrn_test::write_file("NaCl.int", out.str());
    std::string pcr = lkrn_test::read_file(data / "nacl.pcr");
    set_line_after(pcr, "!Ipr Ppl", "   0   0   0   0   0   0   0   0   0" + flags);
    pcr.replace(pcr.find("      4    !Number"), 18, "      0    !Number");
    for (const char *code : {"    11.00", "    21.00", "    31.00", "    41.00"})
        pcr.replace(pcr.find(code), 9, "     0.00");
    lkrn_test::write_file("nacl.pcr", pcr);
}

TEST(FourierWideFields, LargeStructureFactorsReadBackByBlanks) {
    const Kstr_Run runs[] = {{"PbSO4 profile matching", "pbso4x", pbso4_matching},
                             {"NaCl single crystal", "nacl", nacl_large_scale}};
    // Fou code, numbers of a record, column of Fo, its decimals, and the code whose file
    // holds the same Fo in a wider field (Fo' in 4 and -2, Fobs in 1 and 2).
    struct Code {
        int fou, n, fo_at, decimals, same_as;
    };
    const Code codes[] = {{4, 6, 3, 4, 0}, {-2, 5, 3, 2, 4}, {1, 7, 5, 4, 0}, {2, 5, 3, 2, 1}};
    for (const Kstr_Run &run : runs) {
        SCOPED_TRACE(run.name);
        lkrn_test::Scratch_Dir dir;
        std::map<int, std::map<Hkl, double>> files;
        double largest = 0;
        for (const Code &c : codes) {
            SCOPED_TRACE("Fou " + std::to_string(c.fou));
            run.prepare(i4(c.fou) + "   0  !-> Patt#: 1");
            const auto k = lkrn_test::run_process(KSTR_PATH, {run.code}, fs::current_path());
            ASSERT_EQ(k.status, 0) << k.out;
            int records = 0;
            const auto fo = fo_column(run.code + ".fou", c.n, c.fo_at, records);
            ASSERT_GT(records, 10);
            files[c.fou] = fo;
            for (const auto &e : fo)
                largest = std::max(largest, e.second);
            if (c.same_as != 0) {
                const auto &wide = files.at(c.same_as);
                ASSERT_EQ(fo.size(), wide.size());
                for (const auto &[hkl, v] : fo) {
                    ASSERT_TRUE(wide.count(hkl));
                    EXPECT_NEAR(v, wide.at(hkl), 0.51 * std::pow(10.0, -c.decimals) + 1e-7 * v)
                        << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl);
                }
            }
            // fourier reads the file kstr named in its command file, every record of it.
            const auto f = lkrn_test::run_process(FOURIER_PATH, {run.code}, fs::current_path());
            EXPECT_EQ(f.status, 0) << f.out;
            const std::string listing = lkrn_test::read_file(run.code + ".fout");
            EXPECT_NE(listing.find("Fourier Program finished OK"), std::string::npos) << listing;
            EXPECT_EQ(listing.find("is not a number"), std::string::npos) << listing;
        }
        // The case the fields were too narrow for.
        EXPECT_GE(largest, 1.0e4);
    }
}

#endif

} // namespace
