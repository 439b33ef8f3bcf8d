// denscope's density maps: the binary map file, the box resampled from the cell (against
// scipy), the conversion of ascii maps (the library's bond-valence map of PbSO4, against
// numpy) and the opening of files through the Open command.
#include <QtGlobal>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library/bond_valence/bond_valence.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/process.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"
#include "tools/denscope/window/denscope_window.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;

using Vec3 = lkrn_vec3::Vec3;

std::string bytes_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path &p, const std::string &b) {
    std::ofstream(p, std::ios::binary) << b;
}

std::vector<float> floats_of(const fs::path &p) {
    const std::string b = bytes_of(p);
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
}

// /usr/bin/python3 -c code args...; false when it cannot run or fails.
bool python(const std::string &code, std::vector<std::string> args) {
    if (!fs::exists("/usr/bin/python3"))
        return false;
    args.insert(args.begin(), {"/usr/bin/python3", "-c", code});
    const rt::Process_Result r = rt::run_process(args);
    return r.error == 0 && r.exit_status == 0;
}

// An ascii map of a hexagonal cell, 3 x 2 x 2 values 1..12 over three lines.
constexpr const char *Small_Map = "Density map for the tests\n"
                                  "Small test map\n"
                                  "CELL 4.0 4.0 6.0 90 90 120\n"
                                  "SPGR P 6\n"
                                  "ATOM Pb1 Pb 0.1 0.2 0.3 0.5 1.0\n"
                                  "! Grid values\n"
                                  "GRID      3     2     2     0     2     0     1     0     1\n"
                                  "DENSITY_MAP\n"
                                  " 1 2 3 4 5\n"
                                  " 6,7 8 9\n"
                                  "10 11 12\n";

class Density_Map : public lkrn_test_support::Kit_Test {
protected:
    lkrn_test::Scratch_Dir dir;
    std::string old_home, old_suite;

    void SetUp() override {
        Kit_Test::SetUp();
        fs::create_directories(dir.path() / "home");
        if (const char *h = std::getenv("HOME"))
            old_home = h;
        if (const char *k = std::getenv("KESTRAND"))
            old_suite = k;
        qputenv("HOME", (dir.path() / "home").c_str());
        qputenv("KESTRAND", (dir.path() / "home").c_str());
        ds::Denscope_Start({});
    }
    void TearDown() override {
        Kit_Test::TearDown();
        qputenv("HOME", old_home.c_str());
        if (old_suite.empty())
            qunsetenv("KESTRAND");
        else
            qputenv("KESTRAND", old_suite.c_str());
    }
    static bool enabled(int command) { return w::WMenuGetState(command, w::ItemEnabled) == 1; }
    static std::string status(int part) {
        return w::detail::status_parts()[static_cast<std::size_t>(part - 1)]
            ->property("text")
            .toString()
            .toStdString();
    }
    // The map window that a loaded map opens is left at its first message.
    static void leave_map_window() {
        w::Win_Message m;
        m.value1 = ds::Cmd_Leave_Map;
        w::detail::post(w::MenuSelect, m);
    }
    // Opens a file through the Open command, the dialog answered with its full name and
    // then `boxes` message boxes with OK.
    void open(const fs::path &file, std::size_t boxes = 0) {
        kit::Kit_Answer a;
        a.path = file.string();
        answers.push_back(a);
        for (std::size_t k = 0; k < boxes; ++k)
            answer(1);
        leave_map_window();
        ds::Denscope_Command(ds::Cmd_Open);
        drain();
    }
    // The texts of the message boxes since request number `from`.
    std::vector<std::string> boxes(std::size_t from = 0) const {
        std::vector<std::string> t;
        for (std::size_t k = from; k < asked().size(); ++k)
            if (asked()[k].kind == kit::Ask_Kind::Message_Box)
                t.push_back(asked()[k].text);
        return t;
    }
};

TEST_F(Density_Map, AsciiMapConvertsAndLoadsBackToTheBit) {
    lkrn_test::write_file(dir.path() / "small.map", Small_Map);
    open(dir.path() / "small.map");
    ASSERT_FALSE(ds::state().Error) << (boxes().empty() ? "" : boxes()[0]);
    const ds::Density_Map_Type &m = ds::density_map();
    EXPECT_EQ(m.title, std::string("Small test map").append(66, ' '));
    EXPECT_EQ(m.version, "04.06");
    EXPECT_FLOAT_EQ(m.cell.cell[2], 6.0f);
    EXPECT_FLOAT_EQ(m.cell.ang[2], 120.0f);
    EXPECT_EQ(m.spg.Number, 168);
    ASSERT_EQ(m.atoms.Natoms, 1);
    EXPECT_EQ(m.atoms.Atom[0].Label, "Pb1");
    EXPECT_EQ(lkrn_text::trimmed(m.binary_file), "small.bin");
    EXPECT_EQ(lkrn_text::trimmed(m.input_file), "");
    EXPECT_EQ(m.ngrid, (std::array<int, 3>{3, 2, 2}));
    EXPECT_EQ(m.npeaks, 0);
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.xlim, (std::array<float, 2>{0, 1}));
    EXPECT_EQ(m.zlim, (std::array<float, 2>{0, 1}));
    std::vector<float> want(12);
    for (int k = 0; k < 12; ++k)
        want[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
    EXPECT_EQ(m.rho, want);
    // The whole-cell box repeats the first plane as the last along every axis.
    ASSERT_EQ(m.rho_box.size(), 4u * 3u * 3u);
    EXPECT_EQ(m.rho_box[3], m.rho[0]);
    EXPECT_EQ(m.rho_box[4 * 2 + 1], m.rho[1]);
    EXPECT_EQ(m.rho_box[4 * 3 * 2 + 4 + 2], m.rho[3 + 2]);
    EXPECT_EQ(m.rho_min, 1.0f);
    EXPECT_EQ(m.rho_max, 12.0f);
    EXPECT_EQ(m.oblique, (std::array<int, 3>{1, 0, 0}));
    EXPECT_TRUE(enabled(ds::Cmd_Plot));
    EXPECT_FALSE(enabled(ds::Cmd_Fourier_Program));
    EXPECT_EQ(status(2), "File: small.map");
    EXPECT_EQ(ds::input().Title, "Small test map");
}

// The blocks of a map written by the conversion, patched: a foreign version, a file cut
// inside the statistics, grid counts larger than the file holds.
TEST_F(Density_Map, BinaryMapBlocksAndDamagedFiles) {
    lkrn_test::write_file(dir.path() / "small.map", Small_Map);
    open(dir.path() / "small.map");
    ASSERT_FALSE(ds::state().Error);
    const std::string good = bytes_of(dir.path() / "small.bin");
    ASSERT_EQ(good.substr(0, 14), "Small test map");
    ASSERT_EQ(good.substr(80, 5), "04.06");
    // Grid counts, 13 reals of limits and statistics, then 12 density values.
    const std::size_t grid_at = good.size() - 12 * 4 - 13 * 4 - 12;
    std::int32_t na = 0;
    std::memcpy(&na, good.data() + grid_at, 4);
    ASSERT_EQ(na, 3);

    struct Case {
        const char *what;
        std::string bytes;
        bool error;
        std::vector<std::string> messages;
    };
    std::string foreign = good;
    foreign.replace(80, 5, "99.99");
    std::string huge = good;
    const std::int32_t big = 1 << 20;
    std::memcpy(huge.data() + grid_at, &big, 4);
    std::memcpy(huge.data() + grid_at + 4, &big, 4);
    // A zero count, and counts whose product passes 64 bits: both read as a grid of no size.
    std::string flat = good, wide = good;
    const std::int32_t wide_count = 1 << 30, zero = 0;
    for (int k = 0; k < 3; ++k) {
        std::memcpy(flat.data() + grid_at + 4 * k, k == 2 ? &zero : &wide_count, 4);
        std::memcpy(wide.data() + grid_at + 4 * k, &wide_count, 4);
    }
    const std::string grid_message = "Error reading the binary file...(Grid size of FFT...)";
    const std::vector<Case> cases = {
        {"foreign version", foreign, false, {}},
        {"cut inside block 9",
         good.substr(0, good.size() - 12 * 4 - 4),
         true,
         {"Error reading the binary file...(Statistics...)"}},
        {"cut inside the density", good.substr(0, good.size() - 5), true, {grid_message}},
        {"grid larger than the file", huge, true, {grid_message}},
        {"grid with a zero count", flat, true, {grid_message}},
        {"grid counts past 64 bits", wide, true, {grid_message}},
        {"cut in the title", good.substr(0, 40), true, {"Error reading the binary file...(Title)"}},
    };
    // Each after a map that loaded: a map that does not load is not drawn (its grid over the
    // arrays of the map before was read past their end); one that loads is.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(dir.path() / "small.bin");
        ASSERT_TRUE(enabled(ds::Cmd_Plot));
        write_bytes(dir.path() / "damaged.bin", c.bytes);
        const std::size_t from = asked().size();
        open(dir.path() / "damaged.bin", c.messages.size());
        EXPECT_EQ(ds::state().Error, c.error);
        EXPECT_EQ(boxes(from), c.messages);
        EXPECT_FALSE(rt::unit_opened(ds::Map_Unit));
        EXPECT_EQ(enabled(ds::Cmd_Plot), !c.error);
        if (!c.error) {
            EXPECT_EQ(ds::density_map().version, "99.99");
        }
    }
}

// A map with a peak block written with the library's writers block by block: npeaks 3
// replaces the atoms of block 5 by the peaks, npeaks 0 keeps them.
TEST_F(Density_Map, PeaksReplaceTheAtomList) {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{5, 6, 7}, Vec3{90, 95, 90}, cell);
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 21/c", spg);
    const auto list = [](const std::string &stem, int n) {
        lkrn_atoms::Atom_List_Type a;
        for (int k = 0; k < n; ++k) {
            lkrn_atoms::Atom_Type t;
            lkrn_atoms::Init_Atom(t);
            t.Label = stem + std::to_string(k + 1);
            t.Chem_Symbol = "C";
            t.X = Vec3{0.1f * static_cast<float>(k), 0.2f, 0.3f};
            a.Atom.push_back(t);
        }
        a.Natoms = n;
        return a;
    };
    for (int npeaks : {3, 0}) {
        SCOPED_TRACE(npeaks);
        const int u = 77;
        ASSERT_EQ(rt::open_unit(u, (dir.path() / "peaks.bin").string(),
                                {rt::Status::Replace, rt::Action::Write, rt::Position::Rewind,
                                 rt::Form::UnformattedStream}),
                  0);
        rt::stream_write(u, std::string(80, 'T'));
        rt::stream_write(u, "04.06");
        lkrn_crystal_metrics::write_bin_crystal_cell(cell, u);
        lkrn_crystallographic_symmetry::write_bin_spacegroup(spg, u);
        lkrn_atoms::Write_Bin_Atom_List(list("C", 2), u);
        for (int k = 0; k < 4; ++k)
            rt::stream_write(u, std::string(150, ' '));
        for (int k = 0; k < 10; ++k)
            rt::stream_write(u, std::int32_t{0});
        for (float v : {1.0f, 2.5f, 0.0f, 0.0f, 1.0f})
            rt::stream_write(u, v);
        rt::stream_write(u, std::int32_t{3});
        for (float v : {0.0f, 0.5f, 0.0f})
            rt::stream_write(u, v);
        rt::stream_write(u, std::int32_t{npeaks});
        for (std::int32_t n : {2, 2, 2})
            rt::stream_write(u, n);
        for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.5f, 0.5f, 0.5f, 0.f, 0.f})
            rt::stream_write(u, v);
        for (int k = 0; k < 8; ++k)
            rt::stream_write(u, static_cast<float>(k));
        if (npeaks)
            lkrn_atoms::Write_Bin_Atom_List(list("PK", 3), u);
        ASSERT_EQ(rt::close_unit(u), 0);
        open(dir.path() / "peaks.bin");
        ASSERT_FALSE(ds::state().Error);
        const auto &a = ds::density_map().atoms;
        ASSERT_EQ(a.Natoms, npeaks ? 3 : 2);
        EXPECT_EQ(a.Atom[0].Label, npeaks ? "PK1" : "C1");
        // beta 95 only.
        EXPECT_EQ(ds::density_map().oblique, (std::array<int, 3>{0, 0, 1}));
        EXPECT_EQ(ds::density_map().rho_max, 7.0f);
    }
}

#ifdef FOURIER_PATH
// A scan that finds no peak, on the flat map of reflections without amplitude: fourier's map
// announces no peak list, so it loads with the atoms of the run.
TEST_F(Density_Map, FourierMapOfAScanWithoutPeaksLoads) {
    fs::current_path(dir.path());
    lkrn_test::write_file("flat.fou",
                          "   1   0   0   0.0   0.0   0.0\n   0   1   1   0.0   0.0   0.0\n");
    lkrn_test::write_file("flat.inp", "TITL flat\ncell 4 5 6 90 90 90\nspgr P 1\nfour fobs\n"
                                      "file fou flat.fou\nscan 3\nfile bin\natom O 0.1 0.2 0.3\n");
    ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {"flat"}, dir.path()).status, 0);
    ASSERT_EQ(lkrn_test::read_file("flat.pks").substr(0, 30), "       Number of Peaks =     0");
    open(dir.path() / "flat.bin");
    ASSERT_FALSE(ds::state().Error) << (boxes().empty() ? "" : boxes()[0]);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(ds::density_map().npeaks, 0);
    ASSERT_EQ(ds::density_map().atoms.Natoms, 1);
    EXPECT_EQ(ds::density_map().atoms.Atom[0].Label, "O");
    EXPECT_EQ(ds::density_map().rho_max, 0.0f);
    EXPECT_TRUE(enabled(ds::Cmd_Plot));
}
#endif

#ifdef KSTR_PATH
// The size and strain diagrams that a kstr run writes (platelets along c and the S_HKL strain
// of 4/mmm) open as maps: their titles, the cube of 61 points a side and the ball's voxels,
// set inside the surface (the centre) and empty outside it (a corner).
TEST_F(Density_Map, KstrSizeAndStrainDiagramsLoad) {
    const fs::path checkout = fs::path(LATKERN_TEST_DATA) / ".." / "..";
    for (const fs::path &from :
         {checkout / "examples" / "pbso4x", checkout / "tests" / "data" / "microstructure"})
        for (const auto &e : fs::directory_iterator(from))
            fs::copy_file(e.path(), dir.path() / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"platelet_files"}, dir.path()).status, 0);
    const std::pair<const char *, const char *> diagrams[] = {
        {"platelet_files_size_1.bin", "Average-Size Diagram"},
        {"platelet_files_strain_1.bin", " Micro-Strain Diagram"}};
    for (const auto &[file, title] : diagrams) {
        open(dir.path() / file);
        ASSERT_FALSE(ds::state().Error) << file << ": " << (boxes().empty() ? "" : boxes()[0]);
        const auto &m = ds::density_map();
        EXPECT_EQ(lkrn_text::trim_right(m.title), title);
        EXPECT_EQ(m.ngrid, (std::array<int, 3>{61, 61, 61}));
        EXPECT_EQ(m.rho_max, 20.0f);
        ASSERT_EQ(m.rho.size(), std::size_t{61 * 61 * 61}) << file;
        EXPECT_EQ(m.rho[30 + 61 * (30 + 61 * 30)], 20.0f) << file;
        EXPECT_EQ(m.rho[0], 0.0f) << file;
        EXPECT_TRUE(enabled(ds::Cmd_Plot)) << file;
    }
}
#endif

// The library's bond-valence sum map of PbSO4 (the Wyckoff structure), converted and loaded:
// every value and the statistics against numpy's reading of the file.
TEST_F(Density_Map, BondValenceMapOfPbSO4AgainstNumpy) {
    namespace bv = lkrn_bond_valence;
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    const std::string cif =
        std::string(LATKERN_TEST_DATA) + "/structure_files/cif/PbSO4-Wyckoff.cif";
    lkrn_structure_files::Read_Structure_File(cif, cell, spg, atoms, "CIF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form) << lkrn_structure_files::ERR_Form_Mess;
    bv::BV_Atom_List_Type B;
    bv::Init_BV_Atom_List(atoms.Natoms + 1, B);
    for (int k = 0; k < atoms.Natoms; ++k) {
        auto &a = B.Atom[static_cast<std::size_t>(k)];
        a = atoms.Atom[static_cast<std::size_t>(k)];
        a.Charge = a.Chem_Symbol == "Pb" ? 2.0f : a.Chem_Symbol == "S" ? 6.0f : -2.0f;
    }
    auto &ion = B.Atom[static_cast<std::size_t>(atoms.Natoms)];
    ion.Label = "O-2";
    ion.Chem_Symbol = "O";
    ion.Scatt_Symbol = "O-2";
    ion.Charge = -2.0f;
    bv::init_err_bvs();
    bv::Set_Species_From_Atoms(B, spg.Multiplicity);
    bv::Set_Species_Tables_BVS(B);
    ASSERT_FALSE(bv::ERR_BVS) << bv::ERR_BVS_Mess;
    bv::Calc_BVS_Map(B, spg, cell, (dir.path() / "pbso4").string(), 16, 12, 20, "O-2", 3.0f);
    ASSERT_FALSE(bv::ERR_BVS) << bv::ERR_BVS_Mess;

    open(dir.path() / "pbso4.map");
    ASSERT_FALSE(ds::state().Error) << (boxes().empty() ? "" : boxes()[0]);
    const std::string code = R"(
import sys, numpy as np
lines = open(sys.argv[1]).read().splitlines()
k = [i for i, l in enumerate(lines) if l.startswith('DENSITY_MAP')][0]
vals = []
for l in lines[k + 1:]:
    if not l.strip():
        break
    vals += [float(t) for t in l.split()]
v = np.array(vals[:16 * 12 * 20], dtype=np.float32)
v.tofile(sys.argv[2])
np.array([v.astype(np.float64).mean(), v.astype(np.float64).std()]).tofile(sys.argv[3])
)";
    ASSERT_TRUE(python(code, {(dir.path() / "pbso4.map").string(), (dir.path() / "v.f32").string(),
                              (dir.path() / "s.f64").string()}));
    const ds::Density_Map_Type &m = ds::density_map();
    EXPECT_EQ(m.rho, floats_of(dir.path() / "v.f32"));
    const std::string s = bytes_of(dir.path() / "s.f64");
    double stats[2];
    std::memcpy(stats, s.data(), 16);
    ASSERT_GT(stats[1], 0.1); // a map that varies
    EXPECT_NEAR(m.rho_mean, stats[0], 1e-5 * std::fabs(stats[0]));
    EXPECT_NEAR(m.rho_sigma, stats[1], 1e-5 * stats[1]);
    EXPECT_EQ(m.npeaks, 0);
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.ylim, (std::array<float, 2>{0, 1}));
    EXPECT_EQ(m.spg.Number, 62);
}

// Faulty ascii maps: each message, the error flag, and no binary map written; an older,
// longer map of the same name is replaced whole by a shorter one.
TEST_F(Density_Map, AsciiMapFaults) {
    const std::string head = "x\nT\nCELL 4 4 4 90 90 90\nSPGR P 1\n";
    const std::string grid = "GRID 2 1 1 0 1 0 0 0 0\n";
    struct Case {
        const char *what;
        std::string text;
        std::string message;
    };
    const std::string dims = "Opening the Ascii File in MAP format (Grid Dimensions)";
    const std::vector<Case> cases = {
        {"grid in lower case", head + "grid 2 1 1 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"a zero count", head + "GRID 2 1 0 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"a negative count", head + "GRID 2 -1 1 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"a short grid line", head + "GRID 2 1 1\nDENSITY_MAP\n1 2\n", dims},
        // Counts past the range of int, one of them read as infinity, and half a point.
        {"a count past int", head + "GRID 2 1e20 1 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"an infinite count",
         head + "GRID 2 " + std::string(47, '3') + " 1 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"a count of 2^31", head + "GRID 2147483648 1 1 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"half a point", head + "GRID 2 1.5 1 0 1 0 0 0 0\nDENSITY_MAP\n1 2\n", dims},
        {"the keyword after a blank", head + grid + " DENSITY_MAP\n1 2\n",
         "Keyword DENSITY_MAP not provided!"},
        {"too few values", head + grid + "DENSITY_MAP\n1\n",
         "Error reading the Ascii File in MAP format (data)"},
        {"text among the values", head + grid + "DENSITY_MAP\n1 x\n",
         "Error reading the Ascii File in MAP format (data)"},
        // A grid of 10^15 and one of 2^72 points in a file of 90 characters.
        {"a grid the lines cannot hold",
         head + "GRID 100000 100000 100000 0 1 0 1 0 1\nDENSITY_MAP\n1 2\n",
         "Error reading the Ascii File in MAP format (data)"},
        {"counts past 64 bits",
         head + "GRID 16777216 16777216 16777216 0 1 0 1 0 1\nDENSITY_MAP\n1 2\n",
         "Error reading the Ascii File in MAP format (data)"},
        {"DENSITY_MAPS", head + grid + "DENSITY_MAPS\n1 2\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir.path() / "f.bin");
        lkrn_test::write_file(dir.path() / "f.map", c.text);
        const std::size_t from = asked().size();
        open(dir.path() / "f.map", c.message.empty() ? 0 : 1);
        EXPECT_EQ(ds::state().Error, !c.message.empty());
        EXPECT_EQ(boxes(from), c.message.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.message});
        EXPECT_EQ(fs::exists(dir.path() / "f.bin"), c.message.empty());
    }
    // The 2 x 1 x 1 map is shorter than the 3 x 2 x 2 one it replaces: it is as long as
    // the same map written afresh.
    lkrn_test::write_file(dir.path() / "fresh.map", head + grid + "DENSITY_MAP\n1 2\n");
    open(dir.path() / "fresh.map");
    lkrn_test::write_file(dir.path() / "f.map", Small_Map);
    open(dir.path() / "f.map");
    ASSERT_GT(fs::file_size(dir.path() / "f.bin"), fs::file_size(dir.path() / "fresh.bin"));
    lkrn_test::write_file(dir.path() / "f.map", head + grid + "DENSITY_MAP\n1 2\n");
    open(dir.path() / "f.map");
    ASSERT_FALSE(ds::state().Error);
    EXPECT_EQ(fs::file_size(dir.path() / "f.bin"), fs::file_size(dir.path() / "fresh.bin"));
    EXPECT_EQ(ds::density_map().rho, (std::vector<float>{1, 2}));
}

// The Open command: names, kinds and their failures.
TEST_F(Density_Map, OpenCommandNamesAndKinds) {
    lkrn_test::write_file(dir.path() / "run.inp", "Title  my run\n");
    lkrn_test::write_file(dir.path() / "CAPS.INP", "Title  caps\n");
    lkrn_test::write_file(dir.path() / "a.b.bin", "x");
    const std::string cwd = fs::current_path().string();

    open(dir.path() / "run");
    EXPECT_FALSE(ds::state().Error);
    EXPECT_EQ(ds::state().Input_File, "run.inp");
    EXPECT_EQ(ds::state().Source_Kind, 0);
    EXPECT_EQ(ds::input().Title, "my run");
    EXPECT_TRUE(enabled(ds::Cmd_Fourier_Program));
    EXPECT_FALSE(enabled(ds::Cmd_Plot));
    EXPECT_EQ(status(2), "File: run.inp");

    open(dir.path() / "CAPS.INP");
    EXPECT_FALSE(ds::state().Error);
    EXPECT_EQ(ds::state().Source_Kind, 0);
    EXPECT_EQ(ds::state().Code, "CAPS");

    // A job read in part says where it stopped.
    lkrn_test::write_file(dir.path() / "cut.inp", "Title  cut\nGrid 64 64\nScan 5\n");
    const std::size_t before = asked().size();
    open(dir.path() / "cut.inp", 1);
    EXPECT_TRUE(ds::state().Error);
    EXPECT_EQ(boxes(before),
              std::vector<std::string>{"Error reading the input file cut.inp, line 2: Grid 64 64"});
    // A count past the integer range, or written with an exponent, is not the count getnum's
    // integer holds (wrapped, or 3 for 3E9): the job stops there as well.
    for (const std::string line : {"Grid 64 3000000000 64", "Scan 3E9"}) {
        SCOPED_TRACE(line);
        lkrn_test::write_file(dir.path() / "wide.inp", "Title  wide\n" + line + "\n");
        const std::size_t from = asked().size();
        open(dir.path() / "wide.inp", 1);
        EXPECT_TRUE(ds::state().Error);
        EXPECT_EQ(boxes(from), std::vector<std::string>{
                                   "Error reading the input file wide.inp, line 2: " + line});
    }

    struct Case {
        const char *name;
        const char *message;
    };
    for (const Case c : {Case{"a.b.bin", "Input file type is unknown"},
                         Case{"missing.bin", "Input Control File Not Found"}}) {
        SCOPED_TRACE(c.name);
        const std::size_t from = asked().size();
        open(dir.path() / c.name, 1);
        EXPECT_TRUE(ds::state().Error);
        EXPECT_EQ(boxes(from), std::vector<std::string>{c.message});
        EXPECT_EQ(ds::state().Input_File, "");
        EXPECT_EQ(ds::state().Working_Directory, cwd);
    }

    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    ds::Denscope_Command(ds::Cmd_Open);
    EXPECT_TRUE(ds::state().Cancel);
    EXPECT_EQ(ds::state().Working_Directory, "");
}

} // namespace

namespace {

// A map named on the command line with its folder: the program moves to the folder, and
// the map is converted there and loaded.
TEST_F(Density_Map, CommandLineMapLoads) {
    fs::create_directories(dir.path() / "maps");
    lkrn_test::write_file(dir.path() / "maps" / "small.map", Small_Map);
    w::WindowClose();
    leave_map_window();
    ds::Denscope_Start({(dir.path() / "maps" / "small.map").string()});
    ASSERT_FALSE(ds::state().Error) << (boxes().empty() ? "" : boxes()[0]);
    EXPECT_EQ(ds::state().Source_Kind, 3);
    EXPECT_EQ(ds::state().Code, "small");
    EXPECT_EQ(fs::current_path(), dir.path() / "maps");
    EXPECT_EQ(ds::state().Working_Directory, (dir.path() / "maps").string());
    EXPECT_TRUE(fs::exists(dir.path() / "maps" / "small.bin"));
    EXPECT_EQ(ds::density_map().ngrid, (std::array<int, 3>{3, 2, 2}));
    EXPECT_TRUE(enabled(ds::Cmd_Plot));
}

} // namespace
