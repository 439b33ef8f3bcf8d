// The console tools given inputs they cannot use: a missing file, a folder in its place, an
// empty file, a file of another kind, a file cut short and a bad number at a line. Each run
// must say its error on one console line that names the file and, where it is known, the line;
// end with a failed status; and leave an earlier output of the same name as it was.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::write_file;

std::string data(const std::string &path) {
    return read_file(fs::path(LATKERN_TEST_DATA) / path);
}

// The text with its first `what` replaced by `by`; fails the test when it is not there.
std::string replaced(std::string text, const std::string &what, const std::string &by) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), by);
    return text;
}

// The first n lines of a text.
std::string first_lines(const std::string &text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i)
        at = text.find('\n', at + 1);
    return at == std::string::npos ? text : text.substr(0, at + 1);
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

std::vector<std::string> lines_with(const std::string &text, const std::string &what) {
    std::vector<std::string> out;
    for (const std::string &line : lkrn_test::lines_of(text))
        if (line.find(what) != std::string::npos)
            out.push_back(line);
    return out;
}

const std::string Png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
const std::string Earlier = "output of an earlier run\n";
// A file's text that stands for a folder of its name.
const std::string Folder = "<folder>";

struct Bad_Input {
    std::string program;
    std::string kind;
    std::vector<std::string> args;
    std::map<std::string, std::string> files; // written before the run
    std::string input;                        // the file the error is about
    std::string where;                        // "file", or "file, line N" where it is known
    std::string reason;
    std::vector<std::string> outputs; // each written with an earlier text before the run
    int echoes = 0; // lines that name the input as the run reads it, not as an error
    std::string keyboard = "\n";
    // A dialogue that, as its menu says, goes on after a file it cannot use and ends well.
    bool goes_on = false;
    // The reason is said on a line of its own, as the reader says it, before the line that
    // names the file.
    bool told_apart = false;
};

using Files = std::map<std::string, std::string>;

// A row of a table: the arguments of a call keep the rows packed.
Bad_Input bad(std::string program, std::string kind, std::vector<std::string> args, Files files,
              std::string input, std::string where, std::string reason,
              std::vector<std::string> outputs, int echoes = 0, std::string keyboard = "\n") {
    return {std::move(program), std::move(kind),    std::move(args),
            std::move(files),   std::move(input),   std::move(where),
            std::move(reason),  std::move(outputs), echoes,
            std::move(keyboard)};
}

Bad_Input apart(Bad_Input c) {
    c.told_apart = true;
    return c;
}

// The run, for what a table checks beyond the error.
lkrn_test::Process_Result check(const Bad_Input &c) {
    SCOPED_TRACE(c.program + " " + c.kind + " " + c.input);
    lkrn_test::Scratch_Dir dir;
    for (const auto &[name, text] : c.files)
        text == Folder ? (void)fs::create_directory(name) : write_file(name, text);
    for (const std::string &out : c.outputs)
        write_file(out, Earlier);
    const auto r = lkrn_test::run_process(lkrn_test_paths::program(c.program.c_str()), c.args,
                                          fs::current_path(), c.keyboard);
    if (c.goes_on)
        EXPECT_EQ(r.status, 0) << r.out;
    else
        EXPECT_NE(r.status, 0) << r.out;
    // Said once: one line gives the reason after the file and the line; no other line names
    // the file again or repeats the reason.
    EXPECT_EQ(lines_with(r.out, c.input).size(), 1u + static_cast<std::size_t>(c.echoes)) << r.out;
    const std::vector<std::string> told = lines_with(r.out, c.reason);
    EXPECT_EQ(told.size(), 1u) << r.out;
    if (told.size() != 1u)
        return r;
    if (c.told_apart) {
        EXPECT_EQ(lines_with(r.out, c.where).size(),
                  1u + static_cast<std::size_t>(c.where == c.input ? c.echoes : 0))
            << r.out;
    } else {
        EXPECT_NE(told[0].find(c.where), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.input), std::string::npos) << told[0];
    }
    EXPECT_EQ(count(r.out, c.reason), 1) << r.out;
    for (const std::string &out : c.outputs)
        EXPECT_EQ(read_file(out), Earlier) << out;
    for (const auto &[name, text] : c.files)
        if (text != Folder)
            EXPECT_EQ(read_file(name), text) << name;
    return r;
}

// The six kinds of bad input, for a program that reads one structure file.
TEST(Bad_Inputs, Phasmoro) {
    const std::string cif = data("structure_files/cif/rutile_AMCSD_0019092.cif");
    const std::vector<Bad_Input> cases = {
        bad("Phasmoro", "missing", {"x.cif"}, {}, "x.cif", "x.cif", "not found", {"x.pcr"}),
        bad("Phasmoro", "folder", {"x.cif"}, {{"x.cif", Folder}}, "x.cif", "x.cif",
            "cannot be opened", {"x.pcr"}),
        bad("Phasmoro", "empty", {"x.cif"}, {{"x.cif", ""}}, "x.cif", "x.cif", "contains nothing",
            {"x.pcr"}),
        bad("Phasmoro", "other kind", {"x.cif"}, {{"x.cif", data("vexpro/mno.sat")}}, "x.cif",
            "x.cif", "_cell_length_a is missing", {"x.pcr"}),
        bad("Phasmoro", "cut short", {"x.cif"}, {{"x.cif", first_lines(cif, 25)}}, "x.cif", "x.cif",
            "_cell_length_c is missing", {"x.pcr"}),
        bad("Phasmoro", "bad number", {"x.cif"},
            {{"x.cif", replaced(cif, "_cell_length_b 4.5937", "_cell_length_b 4.5x937")}}, "x.cif",
            "x.cif, line 25", "_cell_length_b is not a number: 4.5x937", {"x.pcr"}),
        // Angles that close no cell, whatever the lengths: the first angle out of range, or the
        // first angle given, is named.
        bad("Phasmoro", "angle of 180", {"x.cif"},
            {{"x.cif", replaced(cif, "_cell_angle_gamma 90", "_cell_angle_gamma 180")}}, "x.cif",
            "x.cif, line 29", "Bad cell parameters", {"x.pcr"}),
        bad("Phasmoro", "angles summing past 360", {"x.cif"},
            {{"x.cif",
              replaced(replaced(replaced(cif, "_cell_angle_alpha 90", "_cell_angle_alpha 170"),
                                "_cell_angle_beta 90", "_cell_angle_beta 170"),
                       "_cell_angle_gamma 90", "_cell_angle_gamma 170")}},
            "x.cif", "x.cif, line 27", "Bad cell parameters", {"x.pcr"}),
        // A phase of a buffer file, which the run echoes: the run goes on with the others,
        // but the phase that does not load is said once.
        bad("Phasmoro", "binary in a buffer", {"x.buf"}, {{"x.buf", "y.cif\n"}, {"y.cif", Png}},
            "y.cif", "y.cif", "_cell_length_a is missing", {"x.pcr"}, 1),
        bad("Phasmoro", "missing buffer", {"x.buf"}, {}, "x.buf", "x.buf", "not found", {"x.pcr"}),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The satellite file of the propagation-vector search; the result file of an earlier run
// stays.
TEST(Bad_Inputs, Vexpro) {
    const std::string sat = data("vexpro/mno.sat");
    const std::vector<Bad_Input> cases = {
        bad("vexpro", "missing", {"x.sat"}, {}, "x.sat", "x.sat", "not found", {"x.kup"}),
        bad("vexpro", "folder", {"x.sat"}, {{"x.sat", Folder}}, "x.sat", "x.sat",
            "cannot be opened", {"x.kup"}),
        bad("vexpro", "empty", {"x.sat"}, {{"x.sat", ""}}, "x.sat", "x.sat", "contains nothing",
            {"x.kup"}),
        bad("vexpro", "other kind", {"x.sat"},
            {{"x.sat", data("structure_files/cif/rutile_AMCSD_0019092.cif")}}, "x.sat", "x.sat",
            "No unit cell parameters have been provided!", {"x.kup"}),
        bad("vexpro", "cut short", {"x.sat"}, {{"x.sat", first_lines(sat, 8)}}, "x.sat",
            "x.sat, line 6", "10 values announced, 2 lines follow", {"x.kup"}),
        bad("vexpro", "bad number", {"x.sat"}, {{"x.sat", replaced(sat, "54.80842", "54.8x842")}},
            "x.sat", "x.sat, line 8", "Error reading the satellite list", {"x.kup"}),
        bad("vexpro", "bad cell", {"x.sat"},
            {{"x.sat", replaced(sat, "CELL 4.4460 4.4460", "CELL 4.4460 4.4x60")}}, "x.sat",
            "x.sat, line 3", "Error reading the cell parameters", {"x.kup"}),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The molecule converter's structure file; the rigid-body file of an earlier run stays.
TEST(Bad_Inputs, Corpex) {
    const std::string lkf = data("corpex/so4.lkf");
    const std::vector<Bad_Input> cases = {
        bad("CORPEX", "missing", {"x.lkf"}, {}, "x.lkf", "x.lkf", "not found", {"x.tpcr"}),
        bad("CORPEX", "folder", {"x.lkf"}, {{"x.lkf", Folder}}, "x.lkf", "x.lkf",
            "cannot be opened", {"x.tpcr"}),
        bad("CORPEX", "empty", {"x.lkf"}, {{"x.lkf", ""}}, "x.lkf", "x.lkf",
            "Molecule not found in file!", {"x.tpcr"}),
        bad("CORPEX", "other kind", {"x.lkf"},
            {{"x.lkf", data("structure_files/cif/rutile_AMCSD_0019092.cif")}}, "x.lkf", "x.lkf",
            "Molecule not found in file!", {"x.tpcr"}),
        bad("CORPEX", "cut short", {"x.lkf"}, {{"x.lkf", first_lines(lkf, 6)}}, "x.lkf",
            "x.lkf, line 6", "Error reading Molecule information!", {"x.tpcr"}),
        bad("CORPEX", "bad number", {"x.lkf"},
            {{"x.lkf", replaced(lkf, "-0.09209 0.25000 0.59528\n", "-0.09209 0.2x000 0.59528\n")}},
            "x.lkf", "x.lkf, line 6", "\"0.2x000\" is not a number", {"x.tpcr"}),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The bond-valence program's structure file, by its code; no listing is written over an
// earlier one.
TEST(Bad_Inputs, Quevalt) {
    const std::string lkf = data("quevalt/nacl.lkf");
    const std::vector<Bad_Input> cases = {
        bad("quevalt", "missing", {"x"}, {}, "x.lkf", "x.lkf", "does'nt exist!", {"x.bvs"}),
        bad("quevalt", "folder", {"x"}, {{"x.lkf", Folder}}, "x.lkf", "x.lkf", "cannot be opened",
            {"x.bvs"}),
        bad("quevalt", "empty", {"x"}, {{"x.lkf", ""}}, "x.lkf", "x.lkf", "contains nothing",
            {"x.bvs"}),
        bad("quevalt", "other kind", {"x"}, {{"x.lkf", data("vexpro/mno.sat")}}, "x.lkf", "x.lkf",
            "the file holds no atoms", {"x.bvs"}),
        // The atoms cut off: nothing to compute, said before a listing is begun.
        bad("quevalt", "cut short", {"x"}, {{"x.lkf", first_lines(lkf, 3)}}, "x.lkf", "x.lkf",
            "the file holds no atoms", {"x.bvs", "x_gen.cif"}),
        bad("quevalt", "bad number", {"x"}, {{"x.lkf", replaced(lkf, "5.641087", "5.6x1087")}},
            "x.lkf", "x.lkf, line 2", "'5.6x1087' is not a number", {"x.bvs"}),
        bad("quevalt", "cif bad number", {"x"},
            {{"x.cif", replaced(data("quevalt/rutile.cif"), "_cell_length_b 4.5937",
                                "_cell_length_b 4.5x37")}},
            "x.cif", "x.cif, line 25", "_cell_length_b is not a number: 4.5x37", {"x.bvs"}),
        bad("quevalt", "cif angle beyond 180", {"x"},
            {{"x.cif",
              replaced(data("quevalt/rutile.cif"), "_cell_angle_beta 90", "_cell_angle_beta 200")}},
            "x.cif", "x.cif, line 28", "Bad cell parameters", {"x.bvs"}),
        // An angle left out is 90 degrees: the first one given is where the cell fails.
        bad("quevalt", "cif angles that close no cell", {"x"},
            {{"x.cif",
              replaced(replaced(replaced(data("quevalt/rutile.cif"), "_cell_angle_alpha 90\n", ""),
                                "_cell_angle_beta 90", "_cell_angle_beta 10"),
                       "_cell_angle_gamma 90", "_cell_angle_gamma 100")}},
            "x.cif", "x.cif, line 27", "Bad cell parameters", {"x.bvs"}),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The data-reduction program's control file and the reflection file it names; the reduced
// file, the listing and the rejects of an earlier run stay.
TEST(Bad_Inputs, Siftora) {
    const std::string hkl = data("siftora/NaCl_free.hkl");
    const auto red = [](const std::string &input, const std::string &cell) {
        return "TITLE t\nINPFIL " + input + "\nOUTFIL out\nCELL " + cell +
               "\nWAVE 0.71073\nSPGR F m -3 m\nHKL_T 1\n";
    };
    const std::string cell = "5.641087 5.641087 5.641087 90 90 90";
    const std::vector<std::string> out = {"out.int", "out.out", "out.rej"};
    const std::vector<Bad_Input> cases = {
        bad("siftora", "missing control", {"x"}, {}, "x.red", "x.red", "not found!", out),
        bad("siftora", "folder control", {"x"}, {{"x.red", Folder}}, "x.red", "x.red",
            "cannot be opened", out),
        bad("siftora", "empty control", {"x"}, {{"x.red", ""}}, "x.red", "x.red, line 2",
            "no reflection file is named", out),
        bad("siftora", "bad number in the control", {"x"},
            {{"x.red", red("in.hkl", "5.641087 5.6x1087 5.641087 90 90 90")}, {"in.hkl", hkl}},
            "x.red", "x.red, line 4", "the argument of CELL cannot be read", out),
        bad("siftora", "missing reflections", {"x"}, {{"x.red", red("in.hkl", cell)}}, "in.hkl",
            "in.hkl", "not found!", out, 1),
        bad("siftora", "folder of reflections", {"x"},
            {{"x.red", red("in.hkl", cell)}, {"in.hkl", Folder}}, "in.hkl", "in.hkl",
            "cannot be opened", out, 1),
        bad("siftora", "reflections of another kind", {"x"},
            {{"x.red", red("in.hkl", cell)}, {"in.hkl", data("vexpro/mno.sat")}}, "in.hkl",
            "in.hkl, line 1", "cannot be read", out, 1),
        bad("siftora", "bad number in the reflections", {"x"},
            {{"x.red", red("in.hkl", cell)}, {"in.hkl", replaced(hkl, "54178.9", "54x78.9")}},
            "in.hkl", "in.hkl, line 3", "cannot be read", out, 1),
        // What the control file lacks or cannot give is said on its own line, and the file
        // and its line follow.
        apart(bad(
            "siftora", "no cell", {"x"},
            {{"x.red", replaced(red("in.hkl", cell), "CELL " + cell + "\n", "")}, {"in.hkl", hkl}},
            "x.red", "x.red", "UNIT CELL not GIVEN! Modify your input file.", out)),
        apart(bad("siftora", "no wavelength", {"x"},
                  {{"x.red", replaced(red("in.hkl", cell), "WAVE 0.71073\n", "")}, {"in.hkl", hkl}},
                  "x.red", "x.red", "WAVELENGTH not GIVEN! Modify your input file.", out)),
        apart(bad("siftora", "bad propagation vector", {"x"},
                  {{"x.red", red("in.hkl", cell) + "KVEC 0.5 0.x 0\n"}, {"in.hkl", hkl}}, "x.red",
                  "x.red, line 8", "Error reading the propagation vector", out)),
        apart(
            bad("siftora", "unknown group", {"x"},
                {{"x.red", replaced(red("in.hkl", cell), "F m -3 m", "F m -3 q")}, {"in.hkl", hkl}},
                "x.red", "x.red, line 6", "Error building the space group", out)),
        apart(bad("siftora", "too few reflections", {"x"},
                  {{"x.red", red("in.hkl", cell)}, {"in.hkl", first_lines(hkl, 2)}}, "in.hkl",
                  "in.hkl", "The number of reflections is TOO LOW!", out, 1)),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The Fourier program's command file and the reflection file it names; the listing, the
// peaks and the binary map of an earlier run stay.
TEST(Bad_Inputs, Fourier) {
    const std::string inp = data("fourier/pbso4x.inp");
    const std::string fou = data("fourier/pbso4x.fou");
    const std::vector<std::string> out = {"x.fout", "x.pks", "x.bin"};
    const std::vector<Bad_Input> cases = {
        bad("fourier", "missing", {"x.inp"}, {}, "x.inp", "x.inp", "does not exist", out),
        bad("fourier", "folder", {"x.inp"}, {{"x.inp", Folder}}, "x.inp", "x.inp",
            "Opening the Input Control File", out),
        bad("fourier", "empty", {"x.inp"}, {{"x.inp", ""}}, "x.inp", "x.inp",
            "You must provide cell parameters", out),
        bad("fourier", "other kind", {"x.inp"}, {{"x.inp", data("vexpro/mno.sat")}}, "x.inp",
            "x.inp, line 4", "Unknown command name: cwto", out),
        bad("fourier", "cut short", {"x.inp"}, {{"x.inp", first_lines(inp, 8)}}, "x.inp", "x.inp",
            "You must provide the symbol of the Space Group", out),
        bad("fourier", "bad number", {"x.inp"}, {{"x.inp", replaced(inp, "8.4821 ", "8.4x21 ")}},
            "x.inp", "x.inp, line 6", "Cell Parameters in Input File", out),
        bad("fourier", "missing reflections", {"x.inp"},
            {{"x.inp", replaced(inp, "pbso4x.fou", "other.fou")}}, "other.fou", "x.inp, line 22",
            "Opening the HKL - F's Data File", out),
        // A mistyped number was taken for the end of the line's numbers, and the reflection
        // passed over as a short line.
        bad("fourier", "bad number in the reflections", {"x.inp"},
            {{"x.inp", inp}, {"pbso4x.fou", replaced(fou, "-161.0523", "-16x.0523")}}, "pbso4x.fou",
            "pbso4x.fou, line 3", "\"-16x.0523\" is not a number", out),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// A run the Fourier program refuses at its map or after it: a grid no memory holds and a
// peak count the search cannot take are said at their lines of the command file, a binary
// map that cannot be written at its own name; no file of the run, exports and peaks
// included, takes an earlier one's place.
TEST(Bad_Inputs, Fourier_At_And_After_The_Map) {
    const std::string inp = data("fourier/pbso4x.inp");
    const std::string fou = data("fourier/pbso4x.fou");
    const std::vector<std::string> out = {"x.fout", "x.pks", "x.bin", "x.vts", "x.pdb", "x.pgrid"};
    const auto run = [&](const std::string &kind, const std::string &text, Files more,
                         const std::string &input, const std::string &where,
                         const std::string &reason) {
        Files files = {{"x.inp", text}, {"pbso4x.fou", fou}};
        files.insert(more.begin(), more.end());
        return bad("fourier", kind, {"x.inp"}, files, input, where, reason, out);
    };
    const std::string zero = "Number of peaks to found is zero";
    const std::string grid = "Grid 100000 100000 100000\n";
    const std::vector<Bad_Input> cases = {
        run("grid beyond memory, observed map", replaced(inp, "Scan   12\n", "Scan   12\n" + grid),
            {}, "x.inp", "x.inp, line 35", "Allocating RHO"),
        run("grid beyond memory, Patterson map",
            replaced(inp, "Fourier Fobs", "Fourier Patt Fosq\n" + grid), {}, "x.inp",
            "x.inp, line 20", "Allocating RHO"),
        run("no peaks, observed map", replaced(inp, "Scan   12", "Scan   0"), {}, "x.inp",
            "x.inp, line 34", zero),
        run("negative count, calculated map",
            replaced(replaced(inp, "Scan   12", "Scan  -5"), "Fourier Fobs", "Fourier Fcal"), {},
            "x.inp", "x.inp, line 34", zero),
        run("more peaks than points, Patterson map",
            replaced(replaced(inp, "Scan   12", "Scan 99999999"), "Fourier Fobs",
                     "Fourier Patt Fosq"),
            {}, "x.inp", "x.inp, line 34",
            "Number of peaks to found is larger than the points of the map"),
        run("binary map on a folder, after the peaks",
            replaced(inp, "File   bin", "File   bin m.bin"), {{"m.bin", Folder}}, "m.bin",
            "m.bin: Opening", "Opening the Binary File"),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The indexing program's input file; the listing, the condensed results and the ordered
// solutions of an earlier run stay.
TEST(Bad_Inputs, Trinac) {
    const std::string qdx = data("trinac06/mgo.qdx");
    const std::vector<std::string> out = {"x.ind", "x.ucp", "x.ord"};
    const std::vector<Bad_Input> cases = {
        bad("trinac06", "missing", {"x.qdx"}, {}, "x.qdx", "ERROR OPENING THE x.qdx", "FILE !",
            out),
        bad("trinac06", "folder", {"x.qdx"}, {{"x.qdx", Folder}}, "x.qdx",
            "ERROR OPENING THE x.qdx", "FILE !", out),
        bad("trinac06", "empty", {"x.qdx"}, {{"x.qdx", ""}}, "x.qdx", "ERROR READING THE x.qdx",
            "FILE AT LINE  1!", out, 1),
        bad("trinac06", "other kind", {"x.qdx"}, {{"x.qdx", data("vexpro/mno.sat")}}, "x.qdx",
            "ERROR READING THE x.qdx", "FILE AT LINE  2!", out, 1),
        bad("trinac06", "cut short", {"x.qdx"}, {{"x.qdx", first_lines(qdx, 8)}}, "x.qdx",
            "ERROR IN THE x.qdx FILE", "ONLY 3 LINES TO INDEX", out, 1),
        bad("trinac06", "bad number", {"x.qdx"}, {{"x.qdx", replaced(qdx, "1.5406", "1.5x06")}},
            "x.qdx", "ERROR READING THE x.qdx", "FILE AT LINE  4!", out, 1),
        // A line the reader refuses by its content is said as the program says it; the file
        // and the line follow.
        apart(bad("trinac06", "one number on line 5", {"x.qdx"},
                  {{"x.qdx", replaced(qdx, "  0.03  10.0\n", "  0.03\n")}}, "x.qdx",
                  "x.qdx, line 5", "ERROR IN READING !", out, 1)),
        apart(bad("trinac06", "angle range", {"x.qdx"},
                  {{"x.qdx", replaced(qdx, "90.0  125.0", "130.0  125.0")}}, "x.qdx",
                  "x.qdx, line 3", "Error in reading : BEMIN", out, 1)),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The irreps program's input file, by its code. A stop after the input was opened keeps the
// listing with its message, as the program's listing does.
TEST(Bad_Inputs, Orbisect) {
    const std::string smb = "TITLE t\nSPGR P n m a\nKVEC 0.5 0 0\nATOM Mn Mn 0 0 0.5\n";
    const std::vector<std::string> out = {"x.obr", "x.ks"};
    const std::string no_kvec = "Calculation of IRreps omitted ... no KVEC keyword given!";
    const std::vector<Bad_Input> cases = {
        bad("orbisect", "missing", {"x"}, {}, "x.smb", "x.smb",
            "Error opening the input file of code: x", out),
        bad("orbisect", "folder", {"x"}, {{"x.smb", Folder}}, "x.smb", "x.smb",
            "Error opening the input file of code: x", out),
        bad("orbisect", "empty", {"x"}, {{"x.smb", ""}}, "x.smb", "x.smb", no_kvec, {}),
        bad("orbisect", "other kind", {"x"}, {{"x.smb", data("vexpro/mno.sat")}}, "x.smb", "x.smb",
            no_kvec, {}),
        bad("orbisect", "cut short", {"x"}, {{"x.smb", first_lines(smb, 2)}}, "x.smb", "x.smb",
            no_kvec, {}),
        bad("orbisect", "bad number", {"x"},
            {{"x.smb", replaced(smb, "KVEC 0.5 0 0", "KVEC 0.5 0.x 0")}}, "x.smb", "x.smb, line 3",
            "Error reading KVEC 0.5 0.x 0", {}),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The calculator's structure file, asked for by its atomistics menu: the menu comes back after
// the error, and the run ends as the user asks.
TEST(Bad_Inputs, Tabulon) {
    const std::string lkf = data("tabulon/batio3_p4mm.lkf");
    const auto read = [](const std::string &kind, Files files, const std::string &where,
                         const std::string &reason) {
        Bad_Input c = bad("Tabulon", kind, {}, std::move(files), "x.lkf", where, reason, {}, 0,
                          "3\n2\nx.lkf\n\n\n0\n0\n");
        c.goes_on = true;
        return c;
    };
    const std::vector<Bad_Input> cases = {
        read("missing", {}, "x.lkf", "does not exist!"),
        read("folder", {{"x.lkf", Folder}}, "x.lkf", "cannot be opened"),
        read("empty", {{"x.lkf", ""}}, "x.lkf", "contains nothing"),
        read("cut short", {{"x.lkf", "Cell 4 4\nAtom\n"}}, "x.lkf, line 1", "Bad Cell Parameters"),
        read("bad number", {{"x.lkf", replaced(lkf, "Cell 4.0", "Cell 4.x0")}}, "x.lkf, line 2",
             "Bad Cell Parameters"),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The PDF program's job file, by its code; the listing and the results of an earlier run stay.
// The reader says why it refuses a file it cannot open or a phase it cannot use; the abort
// names the file, and a reason the screen has not shown follows it with its line.
TEST(Bad_Inputs, Pairon) {
    const std::string lkf = data("pairon/corundum_xray.lkf");
    const std::vector<std::string> out = {"x_pdf.out", "x.xys", "x.prf", "x_pairs.lst"};
    const std::vector<Bad_Input> cases = {
        bad("PAIRON", "missing", {"x"}, {}, "x.lkf", "x.lkf", "doesn't exist!", out),
        bad("PAIRON", "folder", {"x"}, {{"x.lkf", Folder}}, "x.lkf", "x.lkf", "cannot be opened",
            out, 1),
        bad("PAIRON", "empty", {"x"}, {{"x.lkf", ""}}, "x.lkf", "x.lkf", "contains nothing", out,
            1),
        apart(bad("PAIRON", "other kind", {"x.lkf"}, {{"x.lkf", data("vexpro/mno.sat")}}, "x.lkf",
                  "x.lkf", "no atoms in the phase", out)),
        apart(bad("PAIRON", "cut short", {"x"}, {{"x.lkf", first_lines(lkf, 9)}}, "x.lkf", "x.lkf",
                  "no atoms in the phase", out)),
        bad("PAIRON", "bad number", {"x"},
            {{"x.lkf", replaced(lkf, "PDF_RANGE 1 0.01 20", "PDF_RANGE 1 0.0x1 20")}}, "x.lkf",
            "x.lkf, line 5", "the field '0.0x1' is not a number", out, 1),
        bad("PAIRON", "bad radiation", {"x"},
            {{"x.lkf", replaced(lkf, "RADIATION X", "RADIATION electrons")}}, "x.lkf",
            "x.lkf, line 4", "Don't understand the radiation type", out, 1),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// The annealing program's job file, by its code; the listing and the solution of an earlier
// run stay. The program's message says why, and the file and the line follow it.
TEST(Bad_Inputs, Quellmark) {
    const std::string lkf = data("quellmark/nacl_xray.lkf");
    const std::vector<std::string> out = {"x.out", "x_sol.lkf"};
    const std::vector<Bad_Input> cases = {
        apart(bad("Quellmark", "missing", {"x"}, {}, "x.lkf", "x.lkf", "does'nt exist!", out)),
        bad("Quellmark", "empty", {"x"}, {{"x.lkf", ""}}, "x.lkf", "x.lkf", "contains nothing",
            out),
        apart(bad("Quellmark", "bad number", {"x"},
                  {{"x.lkf", replaced(lkf, "Cell 5.6402 5.6402", "Cell 5.6402 5.6x02")}}, "x.lkf",
                  "x.lkf, line 2", "Bad Cell Parameters", out)),
    };
    for (const Bad_Input &c : cases)
        check(c);
}

// A setting typed after a report, in the magnetic-group program and in the calculator's
// non-conventional groups: an origin that cannot be read is refused with the reader's reason,
// and no report is written in a setting that was not typed. The menu comes back, and the run
// ends as the user asks.
TEST(Bad_Inputs, Setting_Origin) {
    struct Row {
        Bad_Input c;
        std::string report; // what a report in the new setting would show
    };
    const auto tervolin = [](const std::string &kind, const std::string &pick,
                             const std::string &origin, const std::string &reason) {
        Bad_Input c = bad("Tervolin", kind, {}, {}, ":: " + origin, "Bad origing setting", reason,
                          {}, 0, "1\n" + pick + "\na,b,c;" + origin + "\n\n\n0\n");
        c.goes_on = true;
        return Row{c, "non-standard setting"};
    };
    const auto tabulon = [](const std::string &kind, const std::string &generators,
                            const std::string &setting, const std::string &origin,
                            const std::string &reason) {
        Bad_Input c =
            bad("Tabulon", kind, {}, {}, ":: " + origin, "Bad origing setting", reason, {}, 0,
                "1\n9\n" + generators + "\n\n" + setting + ";" + origin + "\n\n\n\n0\n0\n\n");
        c.goes_on = true;
        return Row{c, " => Setting: "};
    };
    const std::string illegal = "The provided symbol is illegal: ";
    const std::vector<Row> rows = {
        tervolin("NaN origin, BNS setting", "1\n5", "0,nan,0", illegal + "nan"),
        tervolin("infinite origin, OG setting", "3\n2.2.5", "0,0,1e400", illegal + "1e400"),
        tervolin("zero denominator, hexagonal group", "1\n1500", "1/0,0,0", illegal + "0"),
        tervolin("fraction beyond the reals, type-4 group", "5\n45.237", "0,1e30/1e-30,0",
                 illegal + "1e30/1e-30"),
        tervolin("infinite shift, BNS symbol", "4\nP-1", "-inf,0,0", illegal + "-inf"),
        tabulon("NaN origin, orthorhombic generators", "x+1/2,y,-z;-x,y+1/2,z", "a,b,c", "0,nan,0",
                illegal + "nan"),
        tabulon("infinite origin, cyclic axes", "x+1/2,y,-z;-x,y+1/2,z", "b,c,a", "1/2,0,1e400",
                illegal + "1e400"),
        tabulon("infinite shift, monoclinic generator", "-x,y+1/2,-z", "-b,a,c", "-inf,0,0",
                illegal + "-inf"),
    };
    for (const Row &row : rows) {
        const auto r = check(row.c);
        SCOPED_TRACE(row.c.program + " " + row.c.kind);
        EXPECT_EQ(count(r.out, row.report), 0) << r.out;
        EXPECT_EQ(count(r.out, "NaN") + count(r.out, "Infin"), 0) << r.out;
    }
}

} // namespace
