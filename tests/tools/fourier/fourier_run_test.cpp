// Whole runs: in this process with a fixed clock (listing, peaks file and binary map byte for
// byte), and as a process from its command line (file names and failures).
#include "tools/fourier/fourier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "tests/functional/process.h"
#include "tests/tools/fourier/fourier_test_util.h"

namespace {

using namespace lkrn_fourier;
namespace fs = std::filesystem;

std::string data_file(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/" + name;
}

// Other tests rewrite this text by searching it for exact pieces: "scan 5\n", "file fou nacl.fou",
// "file bin" and the first line. If one of them is reworded here, find gives npos and replace
// throws std::out_of_range. The lengths 7, 17 and 8 passed to replace count the characters of
// those pieces.
const std::string nacl_commands = "TITL NaCl from SHELXL\n"
                                  "cell 5.641087 5.641087 5.641087 90 90 90\n"
                                  "spgr F m -3 m\n"
                                  "four fobs\n"
                                  "file fou nacl.fou\n"
                                  "scan 5\n"
                                  "file bin\n"
                                  "list dist\n";

// Holds the date at 7 March 2026, 09:05:04, which the listing prints as 07/03/2026 and 09:05:04,
// and the CPU time at 1.25. With the CPU clock standing still, start and end of a run read the
// same, so the closing lines show 0.00 secs and not 1.25.
struct Fixed_Clock {
    Fixed_Clock() {
        lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 3, 7, 0, 9, 5, 4, 0});
        lkrn_runtime::fix_cpu_time(1.25);
    }
    // The clock is state of the whole process, so the destructor releases it for the tests that
    // follow, also when a failed ASSERT leaves the test early.
    ~Fixed_Clock() {
        lkrn_runtime::fix_date_and_time(std::nullopt);
        lkrn_runtime::fix_cpu_time(std::nullopt);
    }
};

std::vector<std::string> lines(const std::string &text) {
    return lkrn_test::lines_of(text);
}

// The start of a section's frame, which section() uses twice: to find the named section and to
// find where it ends.
const std::string frame_head =
    " !----\n !----  FOURIER  PROGRAM (Version: Windows XP/Vista/7)   \n";

// The text of the listing from the frame of the named section to the next frame.
std::string section(const std::string &listing, const std::string &name) {
    // The line break after the name makes the match run to the end of the heading, so a longer
    // heading that begins with the same words is not taken for it. A section that is absent gives
    // an empty string, and the tests use that to check that a section was not written.
    const std::size_t at = listing.find(frame_head + " !----     " + name + "\n");
    if (at == std::string::npos)
        return {};
    // The search starts behind this section's own frame head, otherwise it would find itself and
    // return nothing. The last section has no next frame and runs to the end of the listing.
    const std::size_t next = listing.find(frame_head, at + frame_head.size());
    return listing.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

// The date and time are those of Fixed_Clock, so this text can be compared only with a run made in
// this process while the clock is held.
const std::string banner =
    " !***************************************************************************!\n"
    " !****  FOURIER MAPS CALCULATION PROGRAM (Version: Windows XP/Vista/7)   ****!\n"
    " !****  Copyright (C) 1999-2005                         Release:  04.06  ****!\n"
    " !****  Latkern diffraction suite developers                             ****!\n"
    " !****  Date: 07/03/2026                                 Time: 09:05:04  ****!\n"
    " !***************************************************************************!\n"
    " \n";

// The last lines of a listing; a run that failed has the banner in front of them. The title takes
// 63 columns with two blanks on both sides, 2 + 63 + 2 = 67, the same inner width as the line of
// 67 blanks below it.
std::string closing(const std::string &short_title, bool ok) {
    return std::string(ok ? "" : banner) + " \n       Cpu Time:     0.00 secs\n \n" +
           (ok ? "       Fourier Program finished OK\n"
               : "       Fourier Program finished in Error\n") +
           " \n !***************************************************************************!\n" +
           " !****  " + lkrn_text::fit(short_title, 63) + "  ****!\n" +
           " !****  Date: 07/03/2026                                 Time: 09:05:04  ****!\n" +
           " !****" + std::string(67, ' ') + "****!\n" +
           " !***************************************************************************!\n";
}

TEST(FourierRun, NaclListingPeaksAndBinaryMap) {
    lkrn_test::Scratch_Dir dir;
    // The clock has to be held before fourier_main runs, because the date and time go into the
    // banner at the top as well as into the closing lines.
    Fixed_Clock clock;
    fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
    lkrn_test::write_file("nacl.inp", nacl_commands);
    // The argument is the bare code name, without a program name in front of it. The run reads
    // nacl.inp and takes the names of its outputs from the same code.
    fourier_main({"nacl"});
    for (const char *f :
         {"nacl.fout", "nacl.pks", "nacl.bin", "nacl.vts", "nacl.pdb", "nacl.pgrid"})
        EXPECT_TRUE(fs::exists(f)) << f;
    const std::string listing = lkrn_test::read_file("nacl.fout");
    EXPECT_EQ(listing.substr(0, banner.size()), banner);
    EXPECT_EQ(section(listing, "Files Information"),
              frame_head +
                  " !----     Files Information\n !----  nacl from shelxl\n !----\n \n"
                  "  Input Data:  nacl.inp\n Output Data:  nacl.fout\n HKL- F Data:  nacl.fou\n"
                  " Binary Data:  nacl.bin\n  Peaks Data:  nacl.pks\n \n");
    // The title was given as "NaCl from SHELXL" and comes back in lower case. The steps follow
    // from the grid: 1 / 32 = 0.03125, shown with three decimals as 0.031.
    EXPECT_EQ(section(listing, "FFT Information"),
              frame_head + " !----     FFT Information\n !----  nacl from shelxl\n !----\n \n"
                           "       Type: Fourier Fo     \n \n"
                           "       Grid Dimensions:    Nx =   32   Dx =  0.031\n"
                           "                           Ny =   32   Dy =  0.031\n"
                           "                           Nz =   32   Dz =  0.031\n \n"
                           "       Reflections used:      111\n \n"
                           "                           H max =    8     H min =    0     \n"
                           "                           K max =   10     K min =    0     \n"
                           "                           L max =   14     L min =    1     \n \n"
                           "       F000 =      0.000             Scale =      1.000\n \n"
                           "       Density Max:      118.490     Density Min:       -0.831\n"
                           "       Average Den:        0.000       Sigma Den:        3.588\n \n");
    const std::string tail = closing("nacl from shelxl", true);
    // Stops the test when the listing is shorter than the expected end: the unsigned subtraction
    // on the next line would wrap to a huge position and substr would throw.
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);

    // Peaks: Cl at the origin and Na at (1/2, 0, 0), each on a site of 4 in 192. Five are
    // asked for; the map has three positive maxima in its asymmetric unit (the third a ripple
    // of 0.11), and its holes are no peaks.
    const std::vector<std::string> pks = lines(lkrn_test::read_file("nacl.pks"));
    // Four heading lines and three peaks. This is an ASSERT because the lines up to pks[6] are
    // indexed below.
    ASSERT_EQ(pks.size(), 7u);
    EXPECT_EQ(pks[0], "       Number of Peaks =     3");
    EXPECT_EQ(pks[1], " ");
    EXPECT_EQ(pks[2], "       Peak    x/a       y/b       z/c      Occ      Density");
    EXPECT_EQ(pks[3], " ");
    // The label takes 11 columns and the three coordinates and the occupancy 10 each, 11 + 4 * 10
    // = 51. The density fills the 10 columns after them, which makes the 61 checked below. The
    // occupancy is 4 / 192 = 0.02083, printed as 0.0208.
    EXPECT_EQ(pks[4].substr(0, 51), "       Pk_1    0.0000    0.0000    0.0000    0.0208");
    EXPECT_EQ(pks[5].substr(0, 11), "       Pk_2");
    for (std::size_t p = 4; p < 7; ++p)
        EXPECT_EQ(pks[p].size(), 61u);
    // This peak is read as numbers behind its 11-column label and compared with tolerances, since
    // its position is a fitted value and need not print as exact halves and zeros.
    std::istringstream na(pks[5].substr(11));
    double x[5];
    na >> x[0] >> x[1] >> x[2] >> x[3] >> x[4];
    // (1/2, 0, 0) or one of its images in the asymmetric unit.
    EXPECT_NEAR(x[0], 0.5, 0.01);
    EXPECT_NEAR(x[1], 0.0, 0.01);
    EXPECT_NEAR(x[2], 0.0, 0.01);
    EXPECT_NEAR(x[3], 4.0 / 192, 1e-4);
    EXPECT_NEAR(x[4], 53.37, 0.01);
    // The peak line stands in the listing's section with the same characters as in the peaks file.
    EXPECT_NE(section(listing, "Scan Peaks Information").find(pks[4]), std::string::npos);
}

TEST(FourierRun, ReflectionListOfSflist) {
    lkrn_test::Scratch_Dir dir;
    Fixed_Clock clock;
    // The columns are h, k, l, observed and calculated structure factor and phase. The phase of
    // -90 must come out as 270.000 in the list. The last column of the list is half the length of
    // the reciprocal vector: 1 0 0 with a = 4 gives 1 / 8 = 0.125, and 1 1 2 gives sqrt(1/16 +
    // 1/25 + 4/36) / 2 = 0.23109.
    lkrn_test::write_file("r.fou", "1 0 0 12.5 11.9 0.0\n0 1 0 3 2.5 -90\n1 1 2 7.25 7 45\n");
    lkrn_test::write_file("s.inp",
                          "cell 4 5 6 90 90 90\nspgr P 1\nfour fobs sflist\nfile fou r.fou\n"
                          "atom O 0 0 0\n");
    fourier_main({"s"});
    const std::string listing = lkrn_test::read_file("s.fout");
    const std::string list = section(listing, "Structure factors list in the reflections file");
    const std::string body =
        " \n"
        "\n  LIST OF HKL AND STRUCTURE FACTORS READ FROM r.fou\n  " +
        std::string(69, '=') +
        " \n\n"
        "        H   K   L     Obs-SFactor   Calc-SFactor      Phase     sinTheta/Lambda\n"
        "        1   0   0         12.50000      11.90000         0.000         0.12500\n"
        "        0   1   0          3.00000       2.50000       270.000         0.10000\n"
        "        1   1   2          7.25000       7.00000        45.000         0.23109\n"
        "\n\n\n";
    // substr(2) drops the leading blank and line break of the expected text, so the comparison
    // begins at the empty line above the title of the list.
    EXPECT_NE(list.find(body.substr(2)), std::string::npos) << list;
    // Atoms but no "list" command: their section alone.
    EXPECT_NE(section(listing, "Atoms Information"), "");
    EXPECT_EQ(section(listing, "Atoms List in the Unit Cell"), "");
    EXPECT_EQ(section(listing, "Scan Peaks Information"), "");
    EXPECT_EQ(listing.find("  Peaks Data:  "), std::string::npos);
    // Neither "file bin" nor "scan" stands in these commands, so the binary map and the peaks file
    // are absent, while the .vts export is written without being asked for.
    EXPECT_FALSE(fs::exists("s.bin"));
    EXPECT_FALSE(fs::exists("s.pks"));
    EXPECT_TRUE(fs::exists("s.vts"));
    // The default names of the code.
    Fourier_Settings F;
    Init_Fourier(F);
    // The code is the name up to its first dot, so a.b.inp gives a and not a.b, and the output
    // names are built from that code.
    Fourier_Command_Line(F, {"a.b.inp"});
    EXPECT_EQ(F.File_Code, "a");
    EXPECT_EQ(F.Listing_File, "a.fout");
    EXPECT_EQ(F.Reflection_File, "a.fou");
    EXPECT_EQ(F.Peaks_File, "a.pks");
    EXPECT_EQ(F.Binary_File, "a.bin");
    // The second call works on the same settings and must replace the names left by the first. A
    // name without extension gets one, x becoming x.inp, while y.lst keeps the extension it came
    // with.
    Fourier_Command_Line(F, {"x", "y.lst"});
    EXPECT_EQ(F.Input_File, "x.inp");
    EXPECT_EQ(F.Listing_File, "y.lst");
}

namespace rt = lkrn_runtime;

// Sizes of the library's own records, as its writers put them on a stream.
std::uintmax_t record_size(const std::function<void(int)> &write) {
    const int u = 40;
    rt::open_unit(u, "record.tmp",
                  {rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                   rt::Form::UnformattedStream});
    write(u);
    // The unit is closed before the size is asked for, so that output still held in a buffer is in
    // the file and counted. The file is then removed, which leaves the name free for the next
    // measurement and the folder as it was.
    rt::close_unit(u);
    const std::uintmax_t n = fs::file_size("record.tmp");
    fs::remove("record.tmp");
    return n;
}

TEST(FourierRun, BinaryMapItemByItem) {
    // Both rounds share the checks. With a scan the file ends in an atom list holding the peaks;
    // without one it ends after the density, and the stored number of peaks is 0.
    for (bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "with scan" : "without scan");
        lkrn_test::Scratch_Dir dir;
        Fixed_Clock clock;
        fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
        std::string commands = nacl_commands;
        if (!scan)
            commands.replace(commands.find("scan 5\n"), 7, "");
        lkrn_test::write_file("nacl.inp", commands);
        fourier_main({"nacl"});
        ASSERT_EQ(fs::exists("nacl.pks"), scan);
        // The records as the run built them.
        Fourier_Settings F;
        // The commands are read a second time in the test itself to get the cell and the space
        // group, whose written sizes record_size measures. The three calls have to stay in this
        // order, since they fill the same settings one after the other.
        fourier_test::start(F, commands);
        Read_Fourier_Commands(F);
        fourier_test::finish(F);
        namespace cm = lkrn_crystal_metrics;
        namespace cs = lkrn_crystallographic_symmetry;
        const std::uintmax_t cell =
            record_size([&](int u) { cm::write_bin_crystal_cell(F.Cell, u); });
        const std::uintmax_t group =
            record_size([&](int u) { cs::write_bin_spacegroup(F.SpG, u); });
        // An atom list is a 4-byte count followed by 599 bytes for an atom, here 4 + 3 * 599 =
        // 1801. An empty list is the count alone, which is the single 4 behind the group in the
        // sum below.
        const std::uintmax_t peaks = scan ? 4 + 599 * 3 : 0; // the three found
        // The terms stand in the order of the reads below: title and version, cell, group, empty
        // atom list, four names of 150, nine columns, then the scalars and small arrays of 4-byte
        // values, and last the 32 * 32 * 32 = 32768 densities. The sum leaves no room for record
        // markers or lengths between the items, so a change in the writer has to be followed both
        // here and in the reads.
        EXPECT_EQ(fs::file_size("nacl.bin"), 80 + 5 + cell + group + 4 + 4 * 150 + 4 * 9 + 4 +
                                                 4 * 3 + 4 * 2 + 4 + 4 * 3 + 4 + 4 * 3 + 4 * 2 +
                                                 4 * 6 + 4 * 3 + 4 * 2 + 4 * 32768 + peaks);

        const int u = 41;
        ASSERT_EQ(rt::open_unit(u, "nacl.bin",
                                {rt::Status::Old, rt::Action::Read, rt::Position::Rewind,
                                 rt::Form::UnformattedStream}),
                  0);
        // The file stores no lengths, so the strings are given the widths of their items, 80 and
        // 5, before the read. A wrong width would shift everything that is read after it.
        std::string title(80, ' '), version(5, ' ');
        rt::stream_read(u, title);
        rt::stream_read(u, version);
        EXPECT_EQ(title, lkrn_text::fit("nacl from shelxl", 80));
        EXPECT_EQ(version, "04.06");
        bool ok = false;
        Cell_Type c;
        cm::read_bin_crystal_cell(c, u, ok);
        EXPECT_TRUE(ok);
        EXPECT_NEAR(c.cell[0], 5.641087f, 1e-6f);
        Space_Group_Type g;
        cs::read_bin_spacegroup(g, u, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(g.Multiplicity, 192);
        Atom_List_Type atoms;
        lkrn_atoms::Read_Bin_Atom_List(atoms, u, ok);
        // The commands name no atoms, yet the list is written with a count of zero and has to be
        // read to reach the file names behind it.
        EXPECT_EQ(atoms.Natoms, 0);
        std::vector<std::string> names(4, std::string(150, ' '));
        for (auto &n : names)
            rt::stream_read(u, n);
        EXPECT_EQ(lkrn_text::trim_right(names[0]), "nacl.inp");
        EXPECT_EQ(lkrn_text::trim_right(names[1]), "nacl.bin");
        EXPECT_EQ(lkrn_text::trim_right(names[2]), "nacl.fou");
        EXPECT_EQ(lkrn_text::trim_right(names[3]), "");
        std::vector<std::int32_t> cols(9), ints(1);
        rt::stream_read(u, std::span<std::int32_t>(cols));
        EXPECT_EQ(cols, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
        std::int32_t list = 0, kind = 0, npk = 0;
        rt::stream_read(u, list);
        EXPECT_EQ(list, 2);
        std::vector<float> dist(3), f000(2), srange(3), minmax(2), box(6), steps(3), avgsig(2);
        rt::stream_read(u, std::span<float>(dist));
        // "list dist" stands in the commands without values, so these are the distances a run
        // takes when none are given.
        EXPECT_EQ(dist, (std::vector<float>{1.0f, 2.5f, 0.0f}));
        rt::stream_read(u, std::span<float>(f000));
        // The same pair as in the listing, where F000 is 0.000 and Scale is 1.000.
        EXPECT_EQ(f000, (std::vector<float>{0.0f, 1.0f}));
        rt::stream_read(u, kind);
        EXPECT_EQ(kind, 1);
        rt::stream_read(u, std::span<float>(srange));
        EXPECT_NEAR(srange[1], 1.2783f, 1e-3f); // 1 / (2 d_min), d_min 0.3911
        rt::stream_read(u, npk);
        // This is the number asked for by "scan 5", not the number found: the list at the end of
        // the file holds three peaks.
        EXPECT_EQ(npk, scan ? 5 : 0);
        std::vector<std::int32_t> grid(3);
        rt::stream_read(u, std::span<std::int32_t>(grid));
        EXPECT_EQ(grid, (std::vector<std::int32_t>{32, 32, 32}));
        rt::stream_read(u, std::span<float>(minmax));
        EXPECT_NEAR(minmax[1], 118.49f, 0.01f);
        rt::stream_read(u, std::span<float>(box));
        EXPECT_EQ(box, (std::vector<float>{0, 1, 0, 1, 0, 1}));
        rt::stream_read(u, std::span<float>(steps));
        // 1/32 is a power of two and exact in a float, so plain equality holds here, where the
        // computed statistics need a tolerance.
        EXPECT_EQ(steps[0], 1.0f / 32);
        rt::stream_read(u, std::span<float>(avgsig));
        EXPECT_NEAR(avgsig[1], 3.588f, 1e-3f);
        std::vector<float> rho(32768);
        rt::stream_read(u, std::span<float>(rho));
        EXPECT_NEAR(rho[0], 118.49f, 0.01f);
        // Index 16 is half of the 32 steps along the axis that runs fastest, 16 / 32 = 0.5, which
        // is the Na site; index 0 is Cl at the origin. The cell is cubic, so this value would be
        // the same for any of the three axes and does not tell which one runs fastest.
        EXPECT_NEAR(rho[16], 53.37f, 0.01f);
        if (scan) {
            Atom_List_Type with_peaks;
            lkrn_atoms::Read_Bin_Atom_List(with_peaks, u, ok);
            EXPECT_TRUE(ok);
            ASSERT_EQ(with_peaks.Natoms, 3);
            EXPECT_EQ(with_peaks.Atom[0].Label, "Pk_1");
            // A peak has no element, and its symbol field holds two asterisks instead.
            EXPECT_EQ(with_peaks.Atom[0].Chem_Symbol, "**");
        }
        std::int32_t more = 0;
        // One more read has to hit the end of the file, which shows that the items above account
        // for the whole of it.
        EXPECT_EQ(rt::stream_read(u, more), rt::IOSTAT_END);
        // Unit 41 is opened again in the second round, so it must be given back here.
        rt::close_unit(u);
    }
}

#ifdef FOURIER_PATH
// The program from its command line.
lkrn_test::Process_Result fourier(const std::vector<std::string> &args,
                                  const std::string &input = {}) {
    // The current folder is handed on as the working folder of the process, so the relative names
    // in the arguments and command files mean the same files as in the test. The input is what the
    // program reads at its prompts.
    return lkrn_test::run_process(FOURIER_PATH, args, fs::current_path(), input);
}

// Gives the closing message from a listing or from console text, without the rest of its line. A
// process runs on the real clock, so its dates cannot be compared as closing() does; this phrase
// can. Text without the message gives an empty string, which then fails the comparison. When no
// line break follows, the huge count passed to substr is cut at the end of the text.
std::string closing_lines(const std::string &text) {
    const std::size_t at = text.find("Fourier Program finished");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

TEST(FourierProgram, FileNamesFromTheCommandLine) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
    lkrn_test::write_file("x.inp", nacl_commands);
    auto r = fourier({"x"});
    EXPECT_EQ(r.status, 0);
    for (const char *f : {"x.fout", "x.pks", "x.bin", "x.vts", "x.pdb", "x.pgrid"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(closing_lines(lkrn_test::read_file("x.fout")), "Fourier Program finished OK");

    // a.b.inp out: the listing out.fout, the other files from the code a.
    lkrn_test::write_file("a.b.inp", nacl_commands);
    // The second argument names the listing alone: out gets the extension .fout, while the peaks,
    // map and export still take their names from the code a, cut at the first dot of a.b.inp.
    r = fourier({"a.b.inp", "out"});
    EXPECT_EQ(r.status, 0);
    for (const char *f : {"out.fout", "a.pks", "a.bin", "a.vts"})
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists("a.fout"));
    // An input given with its extension finds the same x.inp as the bare code, and a listing name
    // with an extension of its own gets no .fout added.
    r = fourier({"x.inp", "y.lst"});
    EXPECT_TRUE(fs::exists("y.lst"));
}

// A "." in a folder is no extension, and a name with blanks stands in quotes in the command
// file: every file is found and written beside the command file, under its name.
TEST(FourierProgram, FoldersWithDotsAndNamesWithBlanks) {
    lkrn_test::Scratch_Dir dir;
    // The argument goes to the command line; folder and code say where the command file is put and
    // where the listing and peaks are expected. The binary map is looked for in the same folder
    // under its own name, since a "file bin" command may name it differently.
    struct Case {
        const char *argument, *folder, *code, *fou_line, *binary;
    };
    // The rows vary one thing at a time: a dot in the folder with and without .inp, blanks in
    // folder and name, a capital "File" with a comment behind the quoted name, and a map named by
    // a path.
    const Case cases[] = {
        {"d.v1/x", "d.v1", "x", "file fou nacl.fou", "x.bin"},
        {"d.v1/x.inp", "d.v1", "x", "file fou nacl.fou", "x.bin"},
        {"a.b/c d/x y", "a.b/c d", "x y", "file fou \"a.b/c d/na cl.fou\"", "x y.bin"},
        {"e.f/x y.inp", "e.f", "x y", "File fou \"e.f/na cl.fou\"  ! quoted", "x y.bin"},
        {"g.h/x", "g.h", "x", "file fou g.h/nacl.fou", "map.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        fs::create_directories(c.folder);
        // The copy gets the name with a blank when the command line of the case asks for it, so
        // the quoted path is the one under which the file exists.
        const std::string fou =
            std::string(c.fou_line).find("na cl") != std::string::npos ? "na cl.fou" : "nacl.fou";
        fs::copy_file(data_file("fourier/nacl.fou"), fs::path(c.folder) / fou,
                      fs::copy_options::overwrite_existing);
        std::string commands = nacl_commands;
        commands.replace(commands.find("file fou nacl.fou"), 17, c.fou_line);
        // Here "file bin" is given a path without extension, g.h/map, and the map is expected as
        // g.h/map.bin: the extension is added and the path counts from the current folder.
        if (std::string(c.binary) == "map.bin")
            commands.replace(commands.find("file bin"), 8, "file bin g.h/map");
        lkrn_test::write_file(fs::path(c.folder) / (std::string(c.code) + ".inp"), commands);
        // The folders' reflection files are named from here, except the plain name, which
        // is the folder's file copied here.
        if (std::string(c.fou_line) == "file fou nacl.fou")
            fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou",
                          fs::copy_options::overwrite_existing);
        const auto r = fourier({c.argument});
        EXPECT_EQ(r.status, 0) << r.out;
        const fs::path listing = fs::path(c.folder) / (std::string(c.code) + ".fout");
        ASSERT_TRUE(fs::exists(listing)) << r.out;
        EXPECT_EQ(closing_lines(lkrn_test::read_file(listing)), "Fourier Program finished OK");
        EXPECT_TRUE(fs::exists(fs::path(c.folder) / (std::string(c.code) + ".pks")));
        EXPECT_TRUE(fs::exists(fs::path(c.folder) / c.binary));
    }
    // Nothing beside the folders but the reflection file copied here.
    for (const auto &e : fs::directory_iterator(fs::current_path()))
        EXPECT_TRUE(e.is_directory() || e.path().filename() == "nacl.fou") << e.path();
}

// A File command names its file whole, by a relative or an absolute path, however deep the
// folder: past the 80 columns of the other commands and past 150 characters.
TEST(FourierProgram, FileNamesPastTheLineLengthAreReadWhole) {
    lkrn_test::Scratch_Dir dir;
    // The job of a folder named by its path from here, and what it writes.
    auto run = [](const fs::path &folder) {
        // Creates the folder itself on the way to its maps folder, so the copies below have a
        // place to go.
        fs::create_directories(folder / "maps");
        fs::copy_file(data_file("fourier/nacl.fou"), folder / "nacl.fou",
                      fs::copy_options::overwrite_existing);
        lkrn_test::write_file(folder / "na.atm", "NA1  0.0 0.0 0.0\nCL1 0.5 0.5 0.5\n");
        std::string commands = nacl_commands;
        // One command is replaced by two, so the job reads both its reflections and its atoms
        // through the long path.
        commands.replace(commands.find("file fou nacl.fou"), 17,
                         "file fou " + (folder / "nacl.fou").string() + "\nfile atom " +
                             (folder / "na.atm").string());
        commands.replace(commands.find("file bin"), 8,
                         "file bin " + (folder / "maps" / "job").string());
        // The command file stays in the current folder, so the listing and peaks keep the short
        // names job.fout and job.pks; only the names inside the File commands grow.
        lkrn_test::write_file("job.inp", commands);
        const auto r = fourier({"job"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(closing_lines(lkrn_test::read_file("job.fout")), "Fourier Program finished OK");
        EXPECT_TRUE(fs::exists(folder / "maps" / "job.bin"));
        return lkrn_test::read_file("job.pks");
    };
    const std::string near = run("s");
    // The peaks of the short folder are the reference for the long ones. An empty reference would
    // match an empty result and prove nothing.
    ASSERT_FALSE(near.empty());
    // With a relative folder of 60 characters the line "file fou " + folder + "/nacl.fou" has 9 +
    // 60 + 9 = 78 characters and still fits in 80 columns. 100 makes it 118, past the columns, and
    // with 170 the name alone has 179, past 150 characters.
    for (const std::size_t depth : {60u, 100u, 170u}) {
        for (const bool absolute : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (absolute ? " absolute" : " relative"));
            const fs::path folder = std::string(depth, 'r');
            EXPECT_EQ(run(absolute ? fs::current_path() / folder : folder), near);
            // The relative and the absolute round use the same folder. Without the removal, a map
            // left by the first would satisfy the check for job.bin in the second.
            fs::remove_all(folder);
        }
    }
}

// A title keeps its 80 characters however far the line runs: denscope writes " Title  " and
// all 80 of them, and its map comes back with the title that fourier wrote into it.
TEST(FourierProgram, TitlesPastTheLineLengthKeepTheirEightyCharacters) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
    // The text ends in "ok" behind three blanks, so a title that loses its last columns is
    // noticed. After the 8 characters of " Title  " it fills columns 9 to 88; a line cut at 80
    // columns would keep only 72 of its characters.
    const std::string eighty = "NaCl at 295 K, refined from the SHELXL list of 2024, "
                               "cell from the LaB6 run   ok";
    ASSERT_EQ(eighty.size(), 80u);
    struct Case {
        std::string line, title;
    };
    const std::vector<Case> cases{
        {" Title  " + eighty, eighty},
        {" Title  " + eighty.substr(0, 73) + std::string(7, ' '), eighty.substr(0, 73)},
        {"TITL " + eighty + " and more", eighty},
        {"    titl   " + eighty.substr(0, 75), eighty.substr(0, 75)},
        {"TITL NaCl from SHELXL", "NaCl from SHELXL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string commands = nacl_commands;
        // The position of the first line break is also the length of the first line, so the title
        // line is exchanged and its line break stays.
        commands.replace(0, commands.find('\n'), c.line);
        lkrn_test::write_file("x.inp", commands);
        const auto r = fourier({"x"});
        // The cases share one folder, so x.bin may be there from the case before. Stopping on a
        // failed run keeps the test from reading that older map.
        ASSERT_EQ(r.status, 0) << r.out;
        const int u = 41;
        ASSERT_EQ(rt::open_unit(u, "x.bin",
                                {rt::Status::Old, rt::Action::Read, rt::Position::Rewind,
                                 rt::Form::UnformattedStream}),
                  0);
        std::string title(80, ' ');
        rt::stream_read(u, title);
        rt::close_unit(u);
        // The map stores the title in lower case and filled with blanks to 80, so the expected
        // text is brought to the same form.
        EXPECT_EQ(title, lkrn_text::fit(lkrn_text::lower(c.title), 80));
        // The listing's frames show the title's first 72 characters and "..." past them.
        const std::string t = lkrn_text::lower(c.title);
        const std::string shown = t.size() > 72 ? t.substr(0, 72) + "..." : t;
        EXPECT_NE(lkrn_test::read_file("x.fout").find(" !----  " + shown + "\n"),
                  std::string::npos);
    }
}

// Tabs where blanks are (between the numbers of a command, before its "!" comment, as an
// indent) give the plain file's peaks; a tab inside a quoted name stays part of it.
TEST(FourierProgram, TabsWhereBlanksAreGiveThePlainRun) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
    lkrn_test::write_file("plain.inp", nacl_commands);
    // This run provides the peaks that the two others are compared with, so the test stops if it
    // fails.
    ASSERT_EQ(fourier({"plain"}).status, 0);
    const std::string tabbed = "TITL NaCl from SHELXL\n"
                               "\tcell\t5.641087 5.641087\t5.641087 90 90 90\t! cubic\n"
                               "spgr F m -3 m\t! the group\n"
                               "four\tfobs\n"
                               "file fou nacl.fou\t\n"
                               "scan\t5\n"
                               "file bin\n"
                               "list dist\n";
    lkrn_test::write_file("tabs.inp", tabbed);
    const auto r = fourier({"tabs"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(closing_lines(lkrn_test::read_file("tabs.fout")), "Fourier Program finished OK");
    EXPECT_EQ(lkrn_test::read_file("tabs.pks"), lkrn_test::read_file("plain.pks"));
    // Only the file name with the tab in it matches the quoted command. If the tab were turned
    // into a blank, the run would look for "na cl.fou", which does not exist here, and end in
    // error.
    fs::copy_file(data_file("fourier/nacl.fou"), "na\tcl.fou");
    std::string quoted = nacl_commands;
    quoted.replace(quoted.find("file fou nacl.fou"), 17, "file fou \"na\tcl.fou\"");
    lkrn_test::write_file("quoted.inp", quoted);
    EXPECT_EQ(fourier({"quoted"}).status, 0);
    EXPECT_EQ(lkrn_test::read_file("quoted.pks"), lkrn_test::read_file("plain.pks"));
}

TEST(FourierProgram, FailuresEndInErrorWithStatusOne) {
    lkrn_test::Scratch_Dir dir;
    // The command line takes an input and a listing name; a third argument is refused before any
    // listing is opened, so the message and the closing lines are looked for on the console.
    auto r = fourier({"a", "b", "c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" => Message Error: Wrong arguments in command line"), std::string::npos);
    EXPECT_FALSE(fs::exists("a.fout"));
    EXPECT_EQ(closing_lines(r.out), "Fourier Program finished in Error");

    r = fourier({"missing"});
    EXPECT_EQ(r.status, 1);
    // Said once, with the file.
    EXPECT_NE(r.out.find(" => Message Error: Input Control File does not exist: missing.inp\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(closing_lines(r.out), "Fourier Program finished in Error");
    // First and last occurrence at the same place means that the file name appears exactly once.
    EXPECT_EQ(r.out.find("missing.inp"), r.out.rfind("missing.inp")) << r.out;
    EXPECT_FALSE(fs::exists("missing.fout"));
    EXPECT_FALSE(fs::exists("missing.vts"));

    // A blank argument asks for the names; no answer ends the run.
    r = fourier({" "});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" Input Data File (.inp): "), std::string::npos);
    EXPECT_EQ(closing_lines(r.out), "Fourier Program finished in Error");

    // Names given at the prompts.
    fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
    lkrn_test::write_file("n.inp", nacl_commands);
    // Without arguments both names are read from the input. The first comes with its extension,
    // and the second gets .fout, as on the command line.
    r = fourier({}, "n.inp\nlisting\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(" Output Data File (.out): "), std::string::npos);
    EXPECT_EQ(closing_lines(lkrn_test::read_file("listing.fout")), "Fourier Program finished OK");

    // A step failed before the density: no export is written.
    lkrn_test::write_file("bad.inp", "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\n");
    fourier({"bad"});
    EXPECT_FALSE(fs::exists("bad.vts"));
    EXPECT_FALSE(fs::exists("bad.pks"));
}

// Bad command and reflection files: the listing ends in error as ever, the console names the file,
// the line and the reason, the status is 1, and the inputs are left as they were. No size read from
// the files is allocated unchecked.
TEST(FourierProgram, BadInputsAreRefusedWithTheFileAndTheReason) {
    const std::string head = "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\nfour fobs\n";
    const std::string refl = "   1   1   1     19.35278     18.09254      0.0\n";
    // The console text is the last line the program prints. With empty reflections no r.fou is
    // written for the case.
    struct Case {
        std::string commands, reflections, console;
    };
    // 1e40 is written as a proper number but lies beyond the largest float, about 3.4e38. The grid
    // of 100000 appears in its message as 131072 = 2^17, the size it was raised to. In "12O" and
    // "O.5" the round character is the letter O, so these are not numbers.
    const Case cases[] = {
        {"cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\n", "",
         " => x.inp: You must provide a Reflections File"},
        {head + "zork\n", "", " => x.inp, line 4: Unknown command name: zork"},
        {"cell 1e40 5 5 90 90 90\n", "", " => x.inp, line 1: Cell Parameters in Input File"},
        {head + "file fou none.fou\n", "",
         " => x.inp, line 4: Opening the HKL - F's Data File: none.fou"},
        {head + "file fou r.fou\n", refl + "   2   0   0  1e40 1.0 0.0\n",
         " => r.fou, line 2: In the Reflections File"},
        {head + "file fou r.fou\n", refl + "   2   0   0  e5 1.0 0.0\n",
         " => r.fou, line 2: In the Reflections File: \"e5\" is not a number"},
        {head + "file fou r.fou\ngrid 100000 100000 100000\n", refl,
         " => x.inp, line 5: Allocating RHO: a grid of 131072 x 131072 x 131072 points needs "
         "more memory than this machine has"},
        // A grid taken from the cell's edges is the cell line's: without a grid, and in place
        // of one too coarse for the indices.
        {"cell 1e20 5.641087 5.641087 90 90 90\nspgr F m -3 m\nfour fobs\nfile fou r.fou\n", refl,
         " => x.inp, line 1: Allocating RHO: a grid of 1073741824 x 32 x 32 points needs more "
         "memory than this machine has"},
        {"spgr P 1\nfour fobs\ncell 5 6 1e12 90 90 90\nfile fou r.fou\n", refl,
         " => x.inp, line 3: Allocating RHO: a grid of 32 x 32 x 1073741824 points needs more "
         "memory than this machine has"},
        {"spgr P 1\ngrid 2 64 64\nfour fobs\ncell 3e9 6 7 90 90 90\nfile fou r.fou\n", refl,
         " => x.inp, line 4: Allocating RHO: a grid of 1073741824 x 32 x 32 points needs more "
         "memory than this machine has"},
        // Indices whose squares pass the range of an integer, and one far beyond any
        // measured reflection that would ask gigabytes of map: the reflection is the fault.
        {head + "file fou r.fou\n", refl + " -999999 999999 999999 1.0 1.0 0.0\n",
         " => r.fou, line 2: Reflection beyond sin(theta)/lambda = 5 (d < 0.1 A) in the "
         "Reflections File"},
        {head + "file fou r.fou\n", refl + "   0   0 -100000 1.0 1.0 0.0\n",
         " => r.fou, line 2: Reflection beyond sin(theta)/lambda = 5 (d < 0.1 A) in the "
         "Reflections File"},
        {head + "file fou r.fou\nscan 2000000000\n", refl,
         " => x.inp, line 5: Number of peaks to found is larger than the points of the map"},
        // Values that do not read are no defaults to take in their place.
        {head + "file fou r.fou\nlist dist a b\n", refl, " => x.inp, line 5: In List Dist values"},
        {head + "file fou r.fou\nlist dist 0.8 3,0\n", refl,
         " => x.inp, line 5: In List Dist values"},
        // An index with an exponent is its value, not the mantissa's digits getnum keeps:
        // 1E1 is no 1, and 0.5E1 0 0 is no end of the reflections. At any column of "form".
        {head + "file fou r.fou\n", refl + "   1E1   0   0  5.0 1.0 0.0\n",
         " => r.fou, line 2: In the Reflections File: \"1E1\" is not an index in digits"},
        {head + "file fou r.fou\n", refl + "   2   2.5E1   0  5.0 1.0 0.0\n",
         " => r.fou, line 2: In the Reflections File: \"2.5E1\" is not an index in digits"},
        {head + "file fou r.fou\n", refl + "   2   0   1E-1  5.0 1.0 0.0\n",
         " => r.fou, line 2: In the Reflections File: \"1E-1\" is not an index in digits"},
        {head + "file fou r.fou\n", refl + "   0.5E1   0   0  5.0 1.0 0.0\n" + refl,
         " => r.fou, line 2: In the Reflections File: \"0.5E1\" is not an index in digits"},
        {head + "form fo fc ph h k l\nfile fou r.fou\n",
         "19.35 18.09 0.0 1 1 1\n5.0 1.0 0.0 2 0 -2e1\n",
         " => r.fou, line 2: In the Reflections File: \"-2e1\" is not an index in digits"},
        {head + "f000 12O\nfile fou r.fou\n", refl,
         " => x.inp, line 4: F000 Parameters in Input File"},
        {head + "atom Na 0 0 0 O.5\nfile fou r.fou\n", refl,
         " => x.inp, line 4: Coordinates of the atom are wrong"},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so no r.fou or listing of an earlier case can be found by a
        // later one.
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("x.inp", c.commands);
        if (!c.reflections.empty())
            lkrn_test::write_file("r.fou", c.reflections);
        const auto r = fourier({"x"});
        EXPECT_EQ(r.status, 1) << c.commands;
        const std::vector<std::string> out = lines(r.out);
        // The reason has to be the last line on the console. An empty output is compared as an
        // empty string, because back() on an empty vector is undefined.
        EXPECT_EQ(out.empty() ? std::string() : out.back(), c.console) << r.out;
        EXPECT_EQ(closing_lines(lkrn_test::read_file("x.fout")),
                  "Fourier Program finished in Error")
            << c.commands;
        EXPECT_EQ(lkrn_test::read_file("x.inp"), c.commands);
        if (!c.reflections.empty()) {
            EXPECT_EQ(lkrn_test::read_file("r.fou"), c.reflections);
        }
    }
}
// A count of the grid or of the peak search is the integer written: one past the 32-bit range
// (2^31 = 2147483648, 3000000000, -2147483649) or written with an exponent (3E9, 6.4E1) is
// refused naming it, not wrapped nor cut to the mantissa's digits, which took another grid
// than the one asked in silence. Counts that fit keep their meaning: 0 and negative grids
// give the grid of the cell, 5.641087 / 0.25 + 0.5 = 23.06 points raised to 32, with a word.
TEST(FourierProgram, CountsPastTheIntegerRangeAreRefusedNamingThem) {
    const std::string head = "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n"
                             "four fobs\nfile fou nacl.fou\n";
    // Begins with the quotation mark that closes the refused value: the cases write the opening
    // mark and the value and add this text.
    const std::string past = "\" is not an integer from -2147483648 to 2147483647 in digits";
    struct Case {
        std::string command, console; // console empty: the run ends well
        int nx;                       // the grid along a in the listing, 0 not looked at
        bool modified;                // the grid was replaced with a word in the listing
    };
    // The rows lie on both sides of the limits. 64.0 and 64. have no exponent and count as 64.
    // 2147483647 is still an integer and gets past the reading, but the grid then asks for
    // 2147483647 * 64 * 64 points, about 8.8 * 10^12, and is refused for memory. "scan 3" gives no
    // grid, so the cell's 32 is used without the word about a changed one.
    const Case cases[] = {
        {"grid 2147483648 64 64", " => x.inp, line 5: In Grid values: \"2147483648" + past, 0,
         false},
        {"grid 64 3000000000 64", " => x.inp, line 5: In Grid values: \"3000000000" + past, 0,
         false},
        {"grid 64 64 -2147483649", " => x.inp, line 5: In Grid values: \"-2147483649" + past, 0,
         false},
        {"grid 3E9 64 64", " => x.inp, line 5: In Grid values: \"3E9" + past, 0, false},
        {"grid 64 6.4E1 64", " => x.inp, line 5: In Grid values: \"6.4E1" + past, 0, false},
        {"scan 2147483648", " => x.inp, line 5: Number of peaks to found: \"2147483648" + past, 0,
         false},
        {"scan 3e9", " => x.inp, line 5: Number of peaks to found: \"3e9" + past, 0, false},
        {"scan -3000000000", " => x.inp, line 5: Number of peaks to found: \"-3000000000" + past, 0,
         false},
        {"grid 64 64 64", "", 64, false},
        {"grid 64.0 64. 64", "", 64, false},
        {"grid 0 0 0", "", 32, true},
        {"grid -1 64 64", "", 32, true},
        {"grid -2147483648 64 64", "", 32, true},
        {"grid 2147483647 64 64",
         " => x.inp, line 5: Allocating RHO: a grid of 2147483647 x 64 x 64 points needs more "
         "memory than this machine has",
         0, false},
        {"scan 0", " => x.inp, line 5: Number of peaks to found is zero", 0, false},
        {"scan -1", " => x.inp, line 5: Number of peaks to found is zero", 0, false},
        {"scan 2147483647",
         " => x.inp, line 5: Number of peaks to found is larger than the points of the map", 0,
         false},
        {"scan 3", "", 32, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(data_file("fourier/nacl.fou"), "nacl.fou");
        lkrn_test::write_file("x.inp", head + c.command + "\n");
        const auto r = fourier({"x"});
        const std::string listing = lkrn_test::read_file("x.fout");
        const std::vector<std::string> out = lines(r.out);
        // A refused case ends here, as its listing has no grid to look at.
        if (!c.console.empty()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(out.empty() ? std::string() : out.back(), c.console) << r.out;
            EXPECT_EQ(closing_lines(listing), "Fourier Program finished in Error");
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(closing_lines(listing), "Fourier Program finished OK");
        // The number is set to the right in 4 columns, so 32 becomes "  32" and the text sought is
        // "Nx =   32".
        EXPECT_NE(listing.find("Grid Dimensions:    Nx = " +
                               lkrn_text::fit_right(lkrn_runtime::int_text(c.nx), 4)),
                  std::string::npos);
        // Checked in both directions: the word must stand in the listing when the grid was
        // replaced and must be missing when it was not.
        EXPECT_EQ(listing.find("Modifying your Grid dimensions") != std::string::npos, c.modified);
    }
}

// The origin peak of a Patterson map is the sum of |F|^2 over the whole sphere over the volume:
// here from NaCl's unique reflections and their m-3m images. Scaled up past 10000 and 100000,
// the density keeps its 10 columns and the blank before them, and reads back as that sum; so
// does the map's maximum in the listing past the 10^8 that its 12 columns hold with 3 decimals,
// and its minimum, average and sigma stay numbers in their columns.
TEST(FourierProgram, PattersonPeaksReadInTheirColumns) {
    const std::string source = lkrn_test::read_file(data_file("fourier/nacl.fou"));
    const double a = 5.641087;
    double sum = 0.0;
    {
        std::istringstream in(source);
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            std::array<int, 3> h{};
            double f = 0.0;
            // A line that does not begin with three indices and a value adds nothing to the sum.
            if (!(w >> h[0] >> h[1] >> h[2] >> f))
                continue;
            // Six orders of the indices times eight choices of sign give 48 images, and the set
            // drops those that coincide: 1 1 1 leaves 8 and 2 0 0 leaves 6. Its size is thus the
            // number of reflections that this line stands for.
            std::set<std::array<int, 3>> images;
            // next_permutation goes on to larger orders and stops after the largest, so it meets
            // all of them only when it starts from the sorted one.
            std::sort(h.begin(), h.end());
            do
                for (int s = 0; s < 8; ++s)
                    images.insert(
                        {s & 1 ? -h[0] : h[0], s & 2 ? -h[1] : h[1], s & 4 ? -h[2] : h[2]});
            while (std::next_permutation(h.begin(), h.end()));
            sum += static_cast<double>(images.size()) * f * f;
        }
    }
    const double origin = sum / (a * a * a);
    // The map is built from squares, so a factor on F acts squared on the density: 3 gives 9 times
    // the peak and 1000 gives 10^6 times.
    for (const double scale : {1.0, 3.0, 10.0, 100.0, 1000.0}) {
        SCOPED_TRACE(scale);
        lkrn_test::Scratch_Dir dir;
        std::istringstream in(source);
        std::string fou;
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            int h = 0, k = 0, l = 0;
            double fo = 0.0, fc = 0.0, phase = 0.0;
            w >> h >> k >> l >> fo >> fc >> phase;
            fou += rt::write_fmt("(3i4,2f14.4,f6.1)",
                                 {h, k, l, static_cast<float>(fo * scale),
                                  static_cast<float>(fc * scale), static_cast<float>(phase)}) +
                   "\n";
        }
        lkrn_test::write_file("nacl.fou", fou);
        lkrn_test::write_file("p.inp", "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n"
                                       "four patt fosq\nfile fou nacl.fou\nscan 2\n");
        ASSERT_EQ(fourier({"p"}).status, 0);
        const auto pks = lines(lkrn_test::read_file("p.pks"));
        // Four heading lines and the two peaks asked for, so that pks[4] exists.
        ASSERT_GE(pks.size(), 6u);
        const std::string &peak = pks[4];
        EXPECT_EQ(peak.substr(0, 11), "       Pk_1");
        ASSERT_EQ(peak.size(), 61u) << peak;
        // Index 51 is the first column behind the label and the four fields of 10. A digit there
        // would run into the occupancy, and the two would be read as one number.
        EXPECT_EQ(peak[51], ' ') << peak;
        std::istringstream w(peak.substr(11));
        std::vector<double> v;
        for (double x; w >> x;)
            v.push_back(x);
        // Three coordinates, occupancy and density. Asterisks from a field that is too narrow
        // would end the reading early and leave fewer values.
        ASSERT_EQ(v.size(), 5u) << peak;
        const double expected = origin * scale * scale;
        EXPECT_NEAR(v[4], expected, 5e-4 * expected) << peak;
        // 1/48 is the same as 4/192, the occupancy of the site at the origin.
        EXPECT_NEAR(v[3], 1.0 / 48.0, 1e-4);
        const std::string listing = lkrn_test::read_file("p.fout");
        EXPECT_NE(listing.find(peak + "\n"), std::string::npos);
        // Each statistic in columns 21-32 or 50-61, after its label, read whole.
        const auto statistic = [&](const std::string &label) {
            const std::size_t at = listing.find(label);
            EXPECT_NE(at, std::string::npos) << label;
            // The four labels used below are 13 characters long with their blanks, so the number
            // starts 13 behind the place found. A label of another length would shift the field.
            const std::string field = at == std::string::npos ? "" : listing.substr(at + 13, 12);
            EXPECT_EQ(field.find('*'), std::string::npos) << label << field;
            std::size_t used = 0;
            // std::stod throws on text without a number, so an empty or starred field gives NaN
            // instead. The failure is already recorded above, and NaN also fails the comparisons
            // made by the callers.
            if (field.empty() || field.find('*') != std::string::npos)
                return std::nan("");
            const double x = std::stod(field, &used);
            // stod counts the leading blanks it skips, so 12 means that the number reaches the
            // last column of its field and nothing else stands in it.
            EXPECT_EQ(used, 12u) << label << field;
            return x;
        };
        EXPECT_NEAR(statistic("Density Max: "), expected, 5e-4 * expected);
        EXPECT_LT(statistic("Density Min: "), 0.0);
        // The average is called for the checks inside the lambda; its value is not compared.
        statistic("Average Den: ");
        EXPECT_GT(statistic("  Sigma Den: "), 0.0);
    }
}
#endif

} // namespace
