// Every reader of the module on mutated lines of real files: no crash and no read
// past a line array (the lines are handed over in arrays of their exact size, so
// the sanitizers see any overrun). LATKERN_MUTATED_LINES sets how many lines are
// mutated in all (a short run by default).
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;

// Puts damaged input through the readers: sample files are loaded once, then each round copies a
// window of one, damages some of its lines through mutate and hands the copy to run_readers. One
// random generator feeds the window, the damage and the call arguments, so an added or moved draw
// changes what follows it. No reader result is checked; a round fails through a crash, an escaping
// exception or a sanitizer report. Cell, space group and atom list pass from call to call within a
// round, so later readers and the writers start from what earlier ones left.
std::vector<std::string> file_lines(const std::string &name) {
    sf::File_List_Type list;
    sf::File_To_FileList(sf_test::data_path(name), list);
    return list.line;
}

// Fragments that mutate plants in a line: quotes and separators, awkward numbers, and keywords of
// the different formats, so a line of one format can receive a keyword of another. The draw takes
// its upper bound from the array size, so a new entry needs no other change but shifts the random
// sequence.
const char *const Pieces[] = {"'",
                              "\"",
                              "(",
                              ")",
                              "(3)",
                              "#",
                              "?",
                              "!",
                              ";",
                              ":",
                              " ",
                              "\t",
                              "-",
                              "+",
                              "E",
                              "1/2",
                              "0.5(12)",
                              "1e38",
                              "-1e-38",
                              "99999999999",
                              ".",
                              "data_",
                              "data_global",
                              "loop_",
                              "_atom_site_",
                              "_atom_site_aniso_",
                              "_atom_site_label",
                              "_atom_site_fract_x",
                              "_cell_length_a",
                              "_symmetry_equiv_pos_as_xyz",
                              "ATOM",
                              "Atom X",
                              "U_IJ",
                              "B_IJ",
                              "BETA",
                              "cell",
                              "spgr",
                              "spaceg",
                              "subg",
                              "gen",
                              "symm",
                              "phase_",
                              "PHASE_",
                              "TITLE",
                              "NPATT",
                              "PATT_",
                              "CMDL",
                              "XRAY_2THE",
                              "NEUT_TOF ",
                              "XRAY_ENER",
                              "wave",
                              "rngsl",
                              "trans",
                              "x,y,z",
                              "-x,-y,-z",
                              "a,b,c;0,0,0",
                              "R -3 m R",
                              "Fe3+",
                              "\xe9",
                              "0 0 0",
                              "CELL 0.71 5 5 5 90 90 90",
                              "ZERR",
                              "LATT",
                              "LATT -7",
                              "SYMM",
                              "SFAC",
                              "UNIT",
                              "FVAR",
                              "HKLF",
                              "END",
                              "=",
                              "-21.0",
                              "31.5",
                              "-1.2",
                              "C1 1 0.1 0.2 0.3 11 0.01 0.02 =",
                              "!Nph",
                              "!Nat",
                              "NPATT ",
                              "<--Space",
                              "Data for PHASE",
                              "!Atom   Typ",
                              "alpha gamma",
                              "MOLE",
                              "MOLEX 2 m C",
                              "XYZ_FRAME",
                              "XYZ_FRAME 0.5 0 0 0 0.5 0 0 0 0"};

// Takes the line by value and returns it with one random change. Some draws leave it as it was,
// for example an erase on an empty line.
std::string mutate(std::string l, std::mt19937 &rng) {
    std::uniform_int_distribution<int> kind(0, 7);
    // The range includes l.size(), which is valid for an insert at the end and for resize. Erase
    // and overwrite need an existing character, so they take the value modulo the length: for 5
    // characters a draw of 5 becomes 0.
    auto pos = [&]() { return std::uniform_int_distribution<std::size_t>(0, l.size())(rng); };
    const std::string piece =
        Pieces[std::uniform_int_distribution<std::size_t>(0, std::size(Pieces) - 1)(rng)];
    switch (kind(rng)) {
    case 0:
        l.insert(pos(), piece);
        break;
    case 1:
        // The count may run past the end of the line; std::string::erase stops there.
        if (!l.empty())
            l.erase(pos() % l.size(), std::uniform_int_distribution<std::size_t>(1, 12)(rng));
        break;
    case 2:
        // Only ever shortens, since pos() is at most the current length.
        l.resize(pos());
        break;
    case 3:
        l.clear();
        break;
    case 4:
        l = piece + " " + l;
        break;
    case 5:
        // Makes the line far longer than the usual ones, to reach code that works with fixed
        // widths.
        l.append(std::uniform_int_distribution<std::size_t>(100, 400)(rng), 'x');
        break;
    case 6:
        if (!l.empty())
            l[pos() % l.size()] =
                static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
        break;
    default:
        l = piece;
        break;
    }
    return l;
}

// The same unit number serves every round, so run_readers closes it again before it returns.
constexpr int Text_Unit = 91;

void run_readers(const std::vector<std::string> &lines, std::mt19937 &rng) {
    const int n = static_cast<int>(lines.size());
    // Line numbers count from 1, so -1, 0, n + 1 and n + 2 lie outside the array. The two bounds
    // are drawn independently, so the first may also lie after the last.
    std::uniform_int_distribution<int> any(-1, n + 2);
    const int a = any(rng);
    const int b = any(rng);
    sf::init_err_form();
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
    sf::Job_Info_Type info;
    const int phase = std::uniform_int_distribution<int>(-1, 22)(rng);
    sf::Read_LKF_Structure(lines, n, cell, spg, atoms, std::nullopt, phase, &info);
    sf::Read_Cif_Structure(lines, n, cell, spg, atoms, 'C', phase);
    sf::Read_Job_Info(lines, a, b, info);
    sf::Read_LKF_Cell(lines, a, b, cell);
    // The list size is drawn without regard to the atom lines present, and may be zero.
    lkrn_atoms::Allocate_Atom_List(std::uniform_int_distribution<int>(0, 6)(rng), atoms);
    sf::Read_LKF_Atoms(lines, a, b, atoms);
    sf::Atom_Point_List_Type pts;
    pts.point_name.resize(3);
    pts.point_tag.resize(3);
    pts.xyz.resize(3);
    sf::Read_LKF_Atom_Points(lines, a, b, pts);
    std::array<float, 6> six{};
    sf::Read_LKF_Cell_Values(lines, a, b, six);
    float x = 0, y = 0, z = 0;
    sf::Read_LKF_Wavelength(lines, a, b, x, y, z);
    sf::Read_LKF_Stl_Range(lines, a, b, x, y);
    std::string text;
    sf::Read_LKF_Spg_Symbol(lines, a, b, text);
    lkrn_vec3::Mat3 m{};
    lkrn_vec3::Vec3 o{};
    sf::Read_LKF_Transformation(lines, a, b, m, o);
    // The start line goes in through a variable that a search may move on, so it is set back to a
    // before each CIF reader; otherwise a later one could begin past its item.
    int f = a;
    int count = 0;
    sf::Read_Cif_Atoms(lines, f, b, count, atoms);
    f = a;
    sf::Read_Cif_Cell(lines, f, b, six, &six);
    f = a;
    sf::Read_Cif_Chemical_Name(lines, f, b, text);
    // Room for four elements only, so that a longer formula or SFAC line meets a full array.
    std::array<std::string, 4> sym;
    std::array<float, 4> cnt{};
    f = a;
    sf::Read_Cif_Formula(lines, f, b, count, sym, cnt);
    f = a;
    sf::Read_Cif_Hall(lines, f, b, text);
    f = a;
    sf::Read_Cif_HM(lines, f, b, text);
    f = a;
    sf::Read_Cif_Wavelength(lines, f, b, x);
    std::vector<std::string> ops(5);
    f = a;
    sf::Read_Cif_Symm(lines, f, b, count, ops);
    f = a;
    sf::Read_Cif_Title(lines, f, b, text);
    f = a;
    sf::Read_Cif_Z(lines, f, b, count);
    sf::Read_Shelx_Structure(lines, n, cell, spg, atoms);
    sf::Read_Pcr_Structure(lines, n, cell, spg, atoms, std::nullopt, phase);
    // Set once for the whole SHELX group: title, cell, LATT, SYMM, SFAC and FVAR searches carry
    // the start line from one to the next.
    f = a;
    sf::Read_Shelx_Title(lines, f, b, text);
    sf::Read_Shelx_Cell(lines, f, b, six, &six, &x, &count);
    sf::Read_Shelx_Latt(lines, f, b, count);
    sf::Read_Shelx_Symm(lines, f, b, count, ops);
    sf::Read_Shelx_Sfac_Unit(lines, f, b, count, sym, cnt);
    std::array<float, 3> fv{};
    sf::Read_Shelx_Fvar(lines, f, b, count, fv);
    // The count of 7 is larger than the three values in fv, and only two of the four names are
    // passed. An occupancy code of 41.0 names variable 4, which is within the count but past the
    // array.
    sf::Read_Shelx_Atoms(lines, a, b, 7, fv, std::span<const std::string>(sym.data(), 2), cell,
                         atoms);
    sf::Molecular_Crystal_Type mc;
    mc.cell = cell;
    sf::Read_LKF_Molecular_Crystal(lines, n, mc, phase);
    const char *modes[] = {"cif", "pcr", "res", "lkf"};
    // The mode is drawn independently of the file the lines came from, so CIF lines may be read as
    // pcr. The bound 3 must follow the size of modes.
    const char *mode = modes[std::uniform_int_distribution<int>(0, 3)(rng)];
    sf::File_List_Type list;
    list.nlines = n;
    list.line = lines;
    sf::Read_Structure_File("not read", cell, spg, atoms, mode, phase, &info, &list);
    sf::Read_Structure_File_Mol("not read", mc, mode, phase, &info, &list);
    // Whatever was read can be written.
    lkrn_runtime::open_text_unit(Text_Unit);
    // Runs whether or not the reads succeeded, so the writers also meet partly filled structures.
    sf::Write_LKF(Text_Unit, cell, spg, atoms, "t");
    sf::Write_LKF_Molecular_Crystal(Text_Unit, mc);
    lkrn_runtime::close_unit(Text_Unit);
    for (int i = 1; i <= std::min(n, 3); ++i) {
        std::string l = lines[static_cast<std::size_t>(i - 1)];
        sf::Read_Cell_Line(l, six);
        // Copied afresh, so that the atom reader sees the line as it was before Read_Cell_Line had
        // it.
        l = lines[static_cast<std::size_t>(i - 1)];
        sf::Atom_Type at;
        sf::Read_LKF_Atom(l, at);
        sf::Read_LKF_Aniso(lines[static_cast<std::size_t>(i - 1)], at, "u_ij");
    }
}

TEST(StructureReaders, MutatedLinesOfRealFiles) {
    const char *env = std::getenv("LATKERN_MUTATED_LINES");
    // Text that is not a number gives 0, and the loop then makes no round.
    const long target = env ? std::atol(env) : 5000;
    std::vector<std::vector<std::string>> files;
    for (const char *name :
         {"cif/corundum_AMCSD_0009325.cif", "cif/quartz_AMCSD_0000789.cif",
          "cif/rutile_AMCSD_0019092.cif", "cif/PbSO4-Wyckoff.cif", "cif/NAC.cif", "cif/CaF2.cif",
          "cif/LaMnO3.cif", "cif/NaCl.cif", "pbso4_two_phases.lkf", "shelx/NaCl.res",
          "shelx/p21c.ins", "pcr/pbso4n.pcr", "pcr/two_phases.pcr", "molecular.lkf"})
        files.push_back(file_lines(name));
    // The fixed seed repeats the same run with a given standard library; the distributions may
    // draw differently in another.
    std::mt19937 rng(20260307u);
    long mutated = 0;
    // The last round may overshoot the target by up to 11: from 4999 of 5000, a round of 12 ends
    // at 5011.
    while (mutated < target) {
        const auto &src =
            files[std::uniform_int_distribution<std::size_t>(0, files.size() - 1)(rng)];
        // A window of the big files keeps each round short.
        const std::size_t len = std::min<std::size_t>(src.size(), 120);
        // A file of 500 lines gives starts from 0 to 380; one of 120 lines or fewer is taken
        // whole, from 0.
        const std::size_t start =
            std::uniform_int_distribution<std::size_t>(0, src.size() - len)(rng);
        std::vector<std::string> lines(src.begin() + static_cast<long>(start),
                                       src.begin() + static_cast<long>(start + len));
        const int k = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int j = 0; j < k; ++j) {
            // The same line can be drawn more than once, so changes pile up on it, and k counts
            // changes rather than distinct lines.
            std::string &l =
                lines[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(rng)];
            l = mutate(l, rng);
        }
        mutated += k;
        // An array of exactly the lines read: nothing of it past its end can be touched.
        const std::vector<std::string> exact(lines.begin(), lines.end());
        run_readers(exact, rng);
    }
    // The error state is shared by the whole module, so what the last round left is cleared for
    // the tests that follow.
    sf::init_err_form();
    SUCCEED() << mutated << " mutated lines";
}

} // namespace
