// The real pipeline: kstr refines PbSO4 with the Fourier-file flag set and writes its Fourier
// command file and reflection file; fourier reads both as they are. Its map is held against
// cctbx's FFT of the same columns and its peaks against the refined sites, with cctbx's
// distances (scripts/fixtures/fourier_cctbx_check.py, run here).
#include "tools/fourier/fourier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;

// The reals of a little-endian file; with last, only its last reals, counted from its end.
std::vector<float> f32_values(const fs::path &p, std::size_t last = 0) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t count = last > 0 ? std::min(last, b.size() / 4) : b.size() / 4;
    const std::size_t start = last > 0 ? b.size() - 4 * count : 0;
    std::vector<float> v(count);
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint32_t u = 0;
        for (int c = 3; c >= 0; --c)
            u = (u << 8) | static_cast<unsigned char>(b[start + 4 * i + std::size_t(c)]);
        std::memcpy(&v[i], &u, 4);
    }
    return v;
}

#if defined(FOURIER_PATH) && defined(KSTR_PATH)
TEST(FourierPipeline, Pbso4FromKstr) {
    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import cctbx"}, fs::current_path()).status != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    lkrn_test::Scratch_Dir dir;
    const fs::path example =
        fs::path(LATKERN_TEST_DATA).parent_path().parent_path() / "examples/pbso4n";
    for (const auto &e : fs::directory_iterator(example))
        fs::copy_file(e.path(), e.path().filename());
    // The Fourier-file flag (Fou 4: h k l Fo Fc phase) of the pattern.
    std::string pcr = lkrn_test::read_file("pbso4n.pcr");
    const std::string flags = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(),
                "   0   0   1   0   0   0   1  12   0   4   0  !-> Patt#: 1");
    lkrn_test::write_file("pbso4n.pcr", pcr);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, fs::current_path()).status, 0);
    ASSERT_TRUE(fs::exists("pbso4n.inp"));
    ASSERT_TRUE(fs::exists("pbso4n.fou"));
    // Eight peaks, the rest of the command file as kstr wrote it.
    std::string inp = lkrn_test::read_file("pbso4n.inp");
    const std::size_t scan = inp.find("Scan ");
    ASSERT_NE(scan, std::string::npos);
    inp.replace(scan, inp.find('\n', scan) - scan, "Scan 8");
    lkrn_test::write_file("pbso4n.inp", inp);
    ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {"pbso4n"}, fs::current_path()).status, 0);
    const std::string listing = lkrn_test::read_file("pbso4n.fout");
    ASSERT_NE(listing.find("Fourier Program finished OK"), std::string::npos) << listing;

    // The grid, from the listing.
    const int nx = std::stoi(listing.substr(listing.find("Nx =") + 4, 5));
    const int ny = std::stoi(listing.substr(listing.find("Ny =") + 4, 5));
    const int nz = std::stoi(listing.substr(listing.find("Nz =") + 4, 5));
    const std::string script = (fs::path(LATKERN_TEST_DATA).parent_path().parent_path() /
                                "scripts/fixtures/fourier_cctbx_check.py")
                                   .string();
    ASSERT_EQ(lkrn_test::run_process(python,
                                     {script, "pbso4n.inp", "pbso4n.fou", "pbso4n.pks",
                                      std::to_string(nx), std::to_string(ny), std::to_string(nz),
                                      "cctbx"},
                                     fs::current_path())
                  .status,
              0);
    const std::vector<float> ref = f32_values("cctbx.f32");
    const std::size_t n = std::size_t(nx) * std::size_t(ny) * std::size_t(nz);
    ASSERT_EQ(ref.size(), n);
    // Item 22 of the binary map: the density, the last n reals before the peak list.
    const std::vector<float> bin = f32_values("pbso4n.bin");
    const std::size_t peaks_bytes = 4 + 599 * 8;
    ASSERT_GT(bin.size() * 4, n * 4 + peaks_bytes);
    const std::size_t first = (bin.size() * 4 - peaks_bytes) / 4 - n;
    float top = 0;
    for (float v : ref)
        top = std::max(top, std::fabs(v));
    for (std::size_t p = 0; p < n; ++p)
        ASSERT_NEAR(bin[first + p], ref[p], 1e-4 * top) << p;
    std::ifstream dist("cctbx.txt");
    std::string label;
    double d = 0;
    int sites = 0;
    while (dist >> label >> d) {
        EXPECT_LE(d, 0.1) << label;
        ++sites;
    }
    EXPECT_EQ(sites, 5);
}

// The command file that kstr writes under a code of any name is read by fourier there: a
// blank or a "." in the code or in a folder changes neither the files fourier reads nor the
// map it finds (NaCl, its integrated intensities, Fou 3).
TEST(FourierPipeline, CodesWithBlanksAndDotsInFolders) {
    lkrn_test::Scratch_Dir dir;
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    std::string pcr = lkrn_test::read_file(data / "nacl.pcr");
    const std::string flags = "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(),
                "   0   0   0   0   0   0   0   0   0   3   0  !-> Patt#: 1");
    struct Case {
        const char *folder, *code, *kstr_code, *fourier_code;
    };
    // fourier's own names end at the first "." of the file name: na.cl.inp gives na.fout.
    const Case cases[] = {{"plain", "nacl", "nacl", "nacl"},
                          {"run 1", "na cl", "na cl", "na cl"},
                          {"run.v2", "na cl", "na cl", "na cl"},
                          {"run.v3", "nacl", "nacl", "nacl"},
                          {"run.v4", "na.cl", "na.cl.pcr", "na"}};
    std::string plain_peaks;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.code);
        const fs::path folder = fs::current_path() / c.folder;
        fs::create_directories(folder);
        fs::copy_file(data / "NaCl.int", folder / "NaCl.int");
        lkrn_test::write_file(folder / (std::string(c.code) + ".pcr"), pcr);
        ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {c.kstr_code}, folder).status, 0);
        const std::string inp = lkrn_test::read_file(folder / (std::string(c.code) + ".inp"));
        const std::string code(c.code);
        const std::string named = code.find(' ') == std::string::npos
                                      ? "File  fou " + code + ".fou"
                                      : "File  fou \"" + code + ".fou\"";
        EXPECT_NE(inp.find(named + "\n"), std::string::npos) << inp;
        // fourier on the whole path of the command file, the folder's dot included.
        const std::string input = (folder / (code + ".inp")).string();
        const auto r = lkrn_test::run_process(FOURIER_PATH, {input}, folder);
        EXPECT_EQ(r.status, 0) << r.out;
        const fs::path listing = folder / (std::string(c.fourier_code) + ".fout");
        ASSERT_TRUE(fs::exists(listing)) << r.out;
        EXPECT_NE(lkrn_test::read_file(listing).find("Fourier Program finished OK"),
                  std::string::npos);
        for (const char *ext : {".pks", ".bin", ".vts"})
            EXPECT_TRUE(fs::exists(folder / (std::string(c.fourier_code) + ext))) << ext;
        const std::string peaks =
            lkrn_test::read_file(folder / (std::string(c.fourier_code) + ".pks"));
        if (plain_peaks.empty())
            plain_peaks = peaks;
        EXPECT_EQ(peaks, plain_peaks);
    }
    // Nothing was written beside the folders.
    for (const auto &e : fs::directory_iterator(fs::current_path()))
        EXPECT_TRUE(e.is_directory()) << e.path();
}
#endif

#ifdef FOURIER_PATH
// The grid holds every index the synthesis places, the images by the group of the file's
// indices included: a file of one index per set (cctbx's, as kstr's) has 8 0 0 of bcc Cr only as
// 0 8 0, and the grid of 16 along x that its largest h allowed put 8 0 0 and -8 0 0 on one point,
// Si and ZnO at 0.3 A hundreds of indices on the points of others. The density against
// cctbx's FFT on the grid fourier chose (scripts/fixtures/fourier_cctbx_check.py).
TEST(FourierPipeline, GridHoldsTheImagesOfEveryIndex) {
    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import cctbx"}, fs::current_path()).status != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    struct Case {
        const char *name, *cell, *group, *dmin;
        std::vector<std::string> atoms; // label:element:x,y,z
    };
    const std::vector<Case> cases{
        {"cr", "2.885 2.885 2.885 90 90 90", "I m -3 m", "0.35", {"Cr:Cr:0,0,0"}},
        {"si", "5.431 5.431 5.431 90 90 90", "F d -3 m", "0.3", {"Si:Si:0.125,0.125,0.125"}},
        {"zno",
         "3.25 3.25 5.2 90 90 120",
         "P 63 m c",
         "0.3",
         {"Zn:Zn:0.333333,0.666667,0", "O:O:0.333333,0.666667,0.382"}},
        {"nacl",
         "5.64 5.64 5.64 90 90 90",
         "F m -3 m",
         "0.6",
         {"Na:Na:0,0,0", "Cl:Cl:0.5,0.5,0.5"}},
    };
    const fs::path root = fs::path(LATKERN_TEST_DATA).parent_path().parent_path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const std::string code = c.name;
        std::vector<std::string> args{
            (root / "scripts/fixtures/fourier_structure_fou_cctbx.py").string(),
            "--fo-fc-phase",
            c.cell,
            c.group,
            c.dmin,
            code + ".fou"};
        args.insert(args.end(), c.atoms.begin(), c.atoms.end());
        ASSERT_EQ(lkrn_test::run_process(python, args, fs::current_path()).status, 0);
        lkrn_test::write_file(code + ".inp", "Cell " + std::string(c.cell) + "\nSpgr " + c.group +
                                                 "\nFourier Fobs\nFile fou " + code +
                                                 ".fou\nForm h k l fo fc phase\nFile bin\nEnd\n");
        ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {code}, fs::current_path()).status, 0);
        const std::string listing = lkrn_test::read_file(code + ".fout");
        const int nx = std::stoi(listing.substr(listing.find("Nx =") + 4, 5));
        const int ny = std::stoi(listing.substr(listing.find("Ny =") + 4, 5));
        const int nz = std::stoi(listing.substr(listing.find("Nz =") + 4, 5));
        ASSERT_EQ(
            lkrn_test::run_process(python,
                                   {(root / "scripts/fixtures/fourier_cctbx_check.py").string(),
                                    code + ".inp", code + ".fou", "-", std::to_string(nx),
                                    std::to_string(ny), std::to_string(nz), "cctbx"},
                                   fs::current_path())
                .status,
            0);
        const std::vector<float> ref = f32_values("cctbx.f32");
        const std::size_t n = std::size_t(nx) * std::size_t(ny) * std::size_t(nz);
        ASSERT_EQ(ref.size(), n);
        // Without a scan the density ends the binary map.
        const std::vector<float> bin = f32_values(code + ".bin", n);
        ASSERT_EQ(bin.size(), n);
        float top = 0;
        for (float v : ref)
            top = std::max(top, std::fabs(v));
        for (std::size_t p = 0; p < n; ++p)
            ASSERT_NEAR(bin[p], ref[p], 1e-4 * top) << p;
    }
}
#endif

} // namespace
