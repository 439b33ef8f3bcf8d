/*
 * Checks the writers of grid, VTS and PDB files by what they leave on disk. Each test enters a
 * Temp_Folder, clears ERR_Grid_Files, calls a writer with a known cell and values, then examines
 * the file or the error pair. Binary output is read whole by bytes() and picked apart at fixed
 * offsets with i32() and f32(). Where Python is present, it parses the VTS file as a second
 * opinion, and gemmi does so for the PDB file if installed.
 */
#include "library/geometry/grid_files.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/library/geometry/geometry_test_util.h"

// POSIX leaves this declaration to the program. It has to stand outside the unnamed namespace to
// refer to the C library's variable.
extern char **environ;

namespace {

using namespace lkrn_grid_files;
using lkrn_vec3::Vec3;

// Binary mode keeps every byte as written. A missing file gives an empty string, so test the size
// before using offsets.
std::string bytes(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies rather than casts, because an offset in the file need not be aligned for an int. The
// caller must make sure that four bytes exist at that place.
std::int32_t i32(const std::string &b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

float f32(const std::string &b, std::size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Runs /usr/bin/python3 with an argument list; -1 when it cannot be started.
int python(const std::vector<std::string> &args) {
    if (!std::filesystem::exists("/usr/bin/python3"))
        return -1;
    std::vector<std::string> a = {"/usr/bin/python3"};
    // The list must be complete before pointers into it are taken: a later growth could move the
    // strings and leave argv dangling.
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal also yields -1, so only 0 means that the script passed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// False as well when Python itself is absent, since python() then returns -1.
bool have_gemmi() {
    return python({"-c", "import gemmi"}) == 0;
}

TEST(GridFiles, GridFileLayoutForBothModesAndKinds) {
    geometry_test::Temp_Folder tmp("grid");
    const auto cell = geometry_test::make_cell(Vec3{4, 5, 6}, Vec3{90, 95, 120});
    std::vector<float> g(64 * 64 * 64);
    // Each value is half its index, so a value read back tells its position: index 1000 must hold
    // 500.
    for (std::size_t k = 0; k < g.size(); ++k)
        g[k] = float(k) * 0.5f;
    ERR_Grid_Files = false;
    Write_Grid_File(g, 64, 64, 64, cell, "Density map", "t", "P");
    EXPECT_FALSE(ERR_Grid_Files);
    const std::string b = bytes(tmp.path() / "t.pgrid");
    // A header of 152 bytes and 262144 floats of 4 bytes: 152 + 1048576 = 1048728.
    ASSERT_EQ(b.size(), 1048728u);
    EXPECT_EQ(i32(b, 0), 3);
    EXPECT_EQ(i32(b, 4), 0);
    EXPECT_EQ(i32(b, 12), 0);
    // The title fills 79 bytes, padded with blanks, and a newline takes the 80th. The numbers
    // therefore resume at 16 + 80 = 96.
    EXPECT_EQ(b.substr(16, 79), lkrn_text::fit("Density map", 79));
    EXPECT_EQ(b[95], '\x0A');
    EXPECT_EQ(i32(b, 96), 1);
    EXPECT_EQ(i32(b, 100), 0);
    EXPECT_EQ(i32(b, 104), 1);
    EXPECT_EQ(i32(b, 108), 3);
    EXPECT_EQ(i32(b, 112), 64);
    EXPECT_EQ(i32(b, 116), 64);
    EXPECT_EQ(i32(b, 120), 64);
    EXPECT_EQ(i32(b, 124), 262144);
    // The six cell parameters are floats from byte 128 to 151, the last angle at 128 + 5 * 4 =
    // 148; the data follow at 152.
    EXPECT_EQ(f32(b, 128), 4.0f);
    EXPECT_EQ(f32(b, 148), 120.0f);
    EXPECT_EQ(f32(b, 152 + 4 * 1000), 500.0f); // i fastest
    // A title of 100 characters is cut to 79, so the header keeps its length. With "G" the
    // extension changes and the integer at 96 is 0 instead of 1.
    Write_Grid_File(g, 64, 64, 64, cell, std::string(100, 'x'), "t", "G");
    const std::string c = bytes(tmp.path() / "t.ggrid");
    EXPECT_EQ(c.size(), 1048728u);
    EXPECT_EQ(i32(c, 96), 0);
    EXPECT_EQ(c.substr(16, 80), std::string(79, 'x') + "\n");
    Write_Grid_File(g, 64, 64, 64, cell, "", "t2", "p");
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "t2.pgrid"));
    const std::vector<double> gd = {1.5, 2.5, 3.5};
    // Doubles take 8 bytes each after the same 152-byte header, so the second value sits at 152 +
    // 8. The trailing blanks of the name must not reach the file name.
    Write_Grid_File_2(gd, 3, 1, 1, cell, "dp", "d  ", "P");
    const std::string d = bytes(tmp.path() / "d.pgrid");
    ASSERT_EQ(d.size(), 152u + 8 * 3);
    double v;
    std::memcpy(&v, d.data() + 152 + 8, 8);
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(ERR_Grid_Files);
}

TEST(GridFiles, VtsLayoutReadsBackWithPointsAndValues) {
    geometry_test::Temp_Folder tmp("vts");
    const auto cell = geometry_test::make_cell(Vec3{10, 10, 10}, Vec3{90, 90, 90});
    const std::vector<float> g = {1, 2, 3, 4, 5, 6, 7, 8};
    ERR_Grid_Files = false;
    Write_Grid_VTS(g, 2, 2, 2, cell, 0, 1, 0, 1, 0, 1, "m");
    EXPECT_FALSE(ERR_Grid_Files);
    const std::string b = bytes(tmp.path() / "m.vts");
    EXPECT_NE(b.find("<StructuredGrid WholeExtent=\"0 1 0 1 0 1\">\n"), std::string::npos);
    EXPECT_NE(b.find("<Piece Extent=\"0 1 0 1 0 1\">\n"), std::string::npos);
    // The offset of 100 skips the points block: a 4-byte length plus 8 points x 3 coordinates x 4
    // bytes = 96.
    EXPECT_NE(b.find("<DataArray NumberOfComponents=\"1\" offset=\"100\" type=\"Float32\" "
                     "Name=\"density\" format=\"appended\"/>\n"),
              std::string::npos);
    const std::size_t u = b.find("<AppendedData encoding=\"raw\">\n_");
    ASSERT_NE(u, std::string::npos);
    // The searched text is 31 characters long, counting the newline and the underscore. Offsets in
    // the appended section count from the byte after that underscore.
    const std::size_t at = u + 31;
    EXPECT_EQ(i32(b, at), 96);
    const float x0 = f32(b, at + 4), x1 = f32(b, at + 16);
    EXPECT_EQ(x0, 0.0f);
    EXPECT_EQ(x1, 5.0f);                          // point i = 2: 0.5 of the cell
    EXPECT_EQ(f32(b, at + 4 + 12 * 7 + 8), 5.0f); // last point z
    // The second block starts at the announced offset: its length, 8 floats x 4 bytes = 32, then
    // the values from 104 up to 136, where the closing tags begin.
    EXPECT_EQ(i32(b, at + 100), 32);
    EXPECT_EQ(f32(b, at + 104 + 4 * 7), 8.0f);
    EXPECT_EQ(b.substr(at + 136), "\n</AppendedData>\n</VTKFile>\n");
    // Raw bytes are not valid XML, so the script cuts the file before the appended section and
    // closes the root tag itself. It then unpacks the points; p[3] is the x of the second one.
    const std::vector<std::string> check = {
        "-c",
        "import struct,sys,xml.etree.ElementTree as E\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "h=b[:b.index(b'<AppendedData')]+b'</VTKFile>'\n"
        "r=E.fromstring(h)\n"
        "assert r.find('StructuredGrid').get('WholeExtent')=='0 1 0 1 0 1'\n"
        "u=b.index(b'encoding=\"raw\">')+len('encoding=\"raw\">')+2\n"
        "n,=struct.unpack('<i',b[u:u+4])\n"
        "p=struct.unpack('<24f',b[u+4:u+100])\n"
        "assert n==96 and p[3]==5.0 and max(p)==5.0,(n,p)\n",
        (tmp.path() / "m.vts").string()};
    if (python({"-c", "pass"}) == 0) {
        EXPECT_EQ(python(check), 0);
    }
}

TEST(GridFiles, PdbFileOfAMonoclinicStructure) {
    geometry_test::Temp_Folder tmp("pdb");
    const auto cell = geometry_test::make_cell(Vec3{5, 6, 7}, Vec3{90, 100, 90});
    const auto g = geometry_test::make_group("P 1 21/c 1");
    geometry_test::Atom_List_Type A;
    geometry_test::add_atom(A, "Fe1", Vec3{0.1f, 0.2f, 0.3f});
    // Replaces the "F" that add_atom took from the label.
    A.Atom[0].Chem_Symbol = "Fe";
    geometry_test::add_atom(A, "O1", Vec3{0, 0, 0});
    A.Atom[1].Chem_Symbol = "O";
    ERR_Grid_Files = false;
    Write_PDB_File(cell, g, A, "s");
    EXPECT_FALSE(ERR_Grid_Files);
    const auto L = geometry_test::read_lines(tmp.path() / "s.pdb");
    // Eight lines come before the atoms: title, cell, three ORIGX and three SCALE. The iron in a
    // general position has 4 images and the oxygen on an inversion centre 2, giving 8 + 6 = 14.
    ASSERT_EQ(L.size(), 14u);
    EXPECT_EQ(L[0], "TITLE     pdb (protein data bank) file generated by LATKERN");
    EXPECT_EQ(L[1], "CRYST1    5.000    6.000    7.000  90.00 100.00  90.00 P 1 21/c 1   4");
    EXPECT_EQ(L[2], "ORIGX1      1.000000  0.000000  0.000000        0.00000");
    EXPECT_EQ(L[5].substr(0, 10), "SCALE1    ");
    EXPECT_EQ(L[5].substr(40), "        0.00000");
    // Cartesian, with a along x and b along y: x = 0.1 * 5 + 0.3 * 7 * cos 100 = 0.135, y = 0.2 *
    // 6 = 1.2, z = 0.3 * 7 * sin 100 = 2.068.
    EXPECT_EQ(L[8],
              "ATOM      1   Fe                 0.135   1.200   2.068  1.00  0.00          Fe");
    EXPECT_EQ(L[12].substr(0, 16), "ATOM      5    O");
    EXPECT_EQ(L[13].substr(0, 16), "ATOM      6    O");
    EXPECT_EQ(L[13].substr(76), "O ");
    if (have_gemmi()) {
        EXPECT_EQ(python({"-c",
                          "import gemmi,sys\n"
                          "s=gemmi.read_structure(sys.argv[1])\n"
                          "n=sum(1 for m in s for c in m for r in c for a in r)\n"
                          "c=s.cell\n"
                          "assert n==6,n\n"
                          "assert abs(c.a-5)<1e-3 and abs(c.beta-100)<1e-3,c\n",
                          (tmp.path() / "s.pdb").string()}),
                  0);
    }
}

TEST(GridFiles, FailuresSetTheErrorPair) {
    geometry_test::Temp_Folder tmp("gridfail");
    const auto cell = geometry_test::make_cell(Vec3{10, 10, 10}, Vec3{90, 90, 90});
    const std::vector<float> g(8, 1.0f);
    ERR_Grid_Files = false;
    // The folder does not exist and the writer does not create it, so opening fails.
    Write_Grid_File(g, 2, 2, 2, cell, "t", "no_such/t", "P");
    EXPECT_TRUE(ERR_Grid_Files);
    EXPECT_EQ(ERR_Grid_Files_Mess, "Error opening the file: no_such/t.pgrid");
    Write_Grid_VTS(g, 2, 2, 2, cell, 0, 1, 0, 1, 0, 1, "no_such/m");
    // The flag is still set from the call before; the new message is what proves this failure.
    EXPECT_EQ(ERR_Grid_Files_Mess, "Error opening the file: no_such/m.vts");
    // A coordinate beyond F8.3 is refused rather than written as asterisks.
    const auto big = geometry_test::make_cell(Vec3{20000, 20000, 20000}, Vec3{90, 90, 90});
    geometry_test::Atom_List_Type A;
    // x becomes 0.9 * 20000 = 18000.000, nine characters for a field of eight.
    geometry_test::add_atom(A, "C1", Vec3{0.9f, 0.1f, 0.1f});
    ERR_Grid_Files = false;
    Write_PDB_File(big, geometry_test::make_group("P 1"), A, "big");
    EXPECT_TRUE(ERR_Grid_Files);
    EXPECT_EQ(ERR_Grid_Files_Mess, "Value beyond its PDB columns in ATOM record 1 of big.pdb");
    // A write that the file system refuses (file size limit).
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the library can report.
    auto *prev = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    // Only the soft limit drops, so it can be raised again later. The file needs 152 + 4096 * 4 =
    // 16536 bytes, far over 1000, yet opening it still succeeds.
    lim.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const std::vector<float> large(4096, 2.0f);
    ERR_Grid_Files = false;
    Write_Grid_File(large, 16, 16, 16, cell, "t", "full", "P");
    // The limit covers the whole process, so it is lifted before the checks, whose report may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, prev);
    EXPECT_TRUE(ERR_Grid_Files);
    EXPECT_EQ(ERR_Grid_Files_Mess, "Error writing the file: full.pgrid");
}

} // namespace
