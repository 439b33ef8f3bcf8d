// The 3D-viewer files that kstr writes after a refinement, read into the viewer's scene and
// checked against cctbx's site symmetry, gemmi's neighbour search and the magnetic
// operators of the published magnetic structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/viewer_file.h"

namespace fs = std::filesystem;
namespace ss = lkrn_studio_scene;
namespace vf = lkrn_viewer_file;

namespace {

const fs::path Examples = lkrn_test_paths::examples_dir();
const fs::path Check_Script = fs::path(lkrn_test_paths::data_dir()) / ".." / ".." / "scripts" /
                              "fixtures" / "ks_studio_check.py";

// Runs kstr on a copy of an example in the working folder.
void refine_copy(const std::string &example, const fs::path &dir) {
    // The run rewrites the control file, so it works on copies and the example itself stays as it
    // was.
    for (const auto &e : fs::directory_iterator(Examples / example))
        fs::copy_file(e.path(), dir / e.path().filename());
    const auto r = lkrn_test::run_process(KSTR_PATH, {example}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
}

// The six numbers under "#Cell Info" of the rewritten control file.
std::vector<float> refined_cell(const fs::path &pcr) {
    const std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("#Cell Info") != std::string::npos) {
            std::istringstream in(lines[i + 1]);
            // The six values start at zero, so a number that cannot be read leaves zeros, which
            // the comparison with the scene's cell then shows.
            std::vector<float> c(6);
            for (float &v : c)
                in >> v;
            return c;
        }
    // Without the marker the result is empty; the caller checks the size before it uses an index.
    return {};
}

// Labels are stored padded with blanks. The check script gets them bare, and an all-blank label
// becomes an empty string.
std::string without_trailing_blanks(const std::string &s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// The scene's positions and bond pairs in the layout the check script reads.
void write_scene(const fs::path &file) {
    std::ostringstream out;
    auto num = [](float v) { return lkrn_runtime::write_fmt("(f12.7)", {v}); };
    // Each SITE line carries the number of POS lines that follow it, and each GROUP line the
    // number of its PAIR lines.
    for (const ss::Scene_Atom &a : ss::Studio.Atoms) {
        out << "SITE " << without_trailing_blanks(a.label) << " " << a.positions.size() << "\n";
        for (const auto &p : a.positions)
            out << "POS" << num(p[0]) << num(p[1]) << num(p[2]) << "\n";
    }
    for (const ss::Scene_Bond_Set &s : ss::Studio.Bond_Sets) {
        bool f1 = false, f2 = false;
        const auto first = ss::Find_Atoms_By_Symbol(s.name1, f1);
        const auto second = ss::Find_Atoms_By_Symbol(s.name2, f2);
        // The groups of a set lie in one flat list, one for each pair of atoms, with the second
        // atom running fastest. The loops must keep that order for g to meet the right group: with
        // one S and O1, O2, O3 the indices are 0, 1, 2. A list that is too short throws in at().
        std::size_t g = 0;
        for (const auto &a : first)
            for (const auto &b : second) {
                const ss::Bond_Group &grp = s.groups.at(g++);
                out << "GROUP " << without_trailing_blanks(a.label) << " "
                    << without_trailing_blanks(b.label) << " " << grp.pairs.size() << "\n";
                for (const auto &p : grp.pairs) {
                    out << "PAIR";
                    for (float v : p)
                        out << num(v);
                    out << "\n";
                }
            }
    }
    lkrn_test::write_file(file, out.str());
}

// One import line tests the three modules together, so a single missing one makes the answer
// false. The check for the interpreter comes first and spares the attempt to start it where it
// does not exist.
bool have_references() {
    return fs::exists("/usr/bin/python3") &&
           lkrn_test::run_process("/usr/bin/python3", {"-c", "import cctbx, gemmi, numpy"},
                                  fs::current_path())
                   .status == 0;
}

} // namespace

TEST(Ks_Studio_Kstr, NuclearRunGivesCctbxImagesAndGemmiBonds) {
    lkrn_test::Scratch_Dir dir;
    refine_copy("pbso4n", dir.path());
    // The scene is global and may still hold another test's atoms, so it is replaced before the
    // file is read.
    ss::Studio = ss::Studio_State{};
    // The view starts as four zeros, so the identity quaternion expected further down can only
    // come from the reader.
    std::array<float, 4> view{};
    vf::Read_Studio_File("pbso4n1.kst", &view, false);

    const std::vector<float> cell = refined_cell(dir.path() / "pbso4n.pcr");
    ASSERT_EQ(cell.size(), 6u);
    ASSERT_TRUE(ss::Studio.Scene_Cell);
    for (int i = 0; i < 3; ++i) {
        // The cell in the viewer file is compared with the one in the rewritten control file, two
        // separate outputs of the same run, so the tolerance only has to cover their rounding.
        EXPECT_NEAR(ss::Studio.Scene_Cell->cell[i], cell[i], 2e-5f);
        EXPECT_NEAR(ss::Studio.Scene_Cell->angles[i], cell[3 + i], 1e-4f);
    }
    ASSERT_TRUE(ss::Studio.Scene_Space_Group);
    EXPECT_EQ(ss::Studio.Scene_Space_Group->HM_Symbol, "P n m a");
    EXPECT_EQ(ss::Studio.Scene_Space_Group->Multiplicity, 8);
    std::vector<int> counts;
    for (const auto &a : ss::Studio.Atoms)
        counts.push_back(a.count);
    // A general site has as many images as the group has operators, 8. The four atoms with 4 sit
    // on special positions, where pairs of operators give the same point.
    EXPECT_EQ(counts, (std::vector<int>{4, 4, 4, 4, 8}));
    EXPECT_EQ(view, (std::array<float, 4>{1, 0, 0, 0}));

    // The skip stands after the checks that need no Python, so those still run on a machine
    // without the reference packages.
    if (!have_references())
        GTEST_SKIP() << "python3-cctbx or python3-gemmi is not installed";
    write_scene("scene.txt");
    auto check = lkrn_test::run_process(
        "/usr/bin/python3", {Check_Script.string(), "pbso4n1.kst", "scene.txt"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out;

    // Bonds between elements, in the range the reference searches.
    {
        // The bond line is appended to what kstr wrote, so cell, group and atoms stay the same.
        // The inner block closes the stream, which puts the line on disk before the file is read
        // again.
        std::ofstream kst("pbso4n1.kst", std::ios::app);
        kst << "CONN S O 1.3 1.6\n";
    }
    vf::Read_Studio_File("pbso4n1.kst", nullptr, false);
    // The second read goes into the scene that the first one filled, and the file now asks for a
    // single bond set.
    ASSERT_EQ(ss::Studio.Bond_Sets.size(), 1u);
    ASSERT_EQ(ss::Studio.Bond_Sets[0].groups.size(), 3u); // S with O1, O2 and O3
    write_scene("scene.txt");
    check = lkrn_test::run_process("/usr/bin/python3",
                                   {Check_Script.string(), "pbso4n1.kst", "scene.txt"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out;
}

namespace {

// The refined moment of the magnetic atom in the rewritten control file: the numbers of the
// line that the atom's codes line is followed by.
std::vector<float> refined_moment(const fs::path &pcr, const std::string &atom) {
    const std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    for (std::size_t i = 0; i + 2 < lines.size(); ++i)
        if (lines[i].rfind(atom + " ", 0) == 0) {
            std::istringstream in(lines[i + 2]);
            std::vector<float> m(3);
            for (float &v : m)
                in >> v;
            return m;
        }
    return {};
}

} // namespace

TEST(Ks_Studio_Kstr, MagneticRunGivesTheMomentsOfTheMagneticOperators) {
    lkrn_test::Scratch_Dir dir;
    refine_copy("lamno3n", dir.path());
    ss::Studio = ss::Studio_State{};
    vf::Read_Studio_File("lamno3n1.kst", nullptr, false);
    const std::vector<float> m0 = refined_moment(dir.path() / "lamno3n.pcr", "Mn");
    ASSERT_EQ(m0.size(), 3u);
    // The expected moment must not be zero: a failed read leaves zeros, and the comparisons below
    // would then say little.
    ASSERT_GT(m0[0], 1.0f);

    ASSERT_EQ(ss::Studio.Magnetic.Magnetic_Lattice, std::optional<char>('P'));
    ASSERT_EQ(ss::Studio.Magnetic_Atoms.size(), 1u);
    const ss::Scene_Magnetic_Atom &mn = ss::Studio.Magnetic_Atoms[0];
    EXPECT_EQ(mn.label, "Mn        ");
    ASSERT_EQ(mn.sites.size(), 8u);
    ASSERT_EQ(mn.components.size(), 1u);

    // Every site at every translation of the default box.
    std::ostringstream out;
    auto num = [](float v) { return lkrn_runtime::write_fmt("(f11.6)", {v}); };
    int listed = 0;
    for (std::size_t i = 0; i < mn.sites.size(); ++i) {
        const auto &s = mn.sites[i];
        out << "SITE" << num(s[0]) << num(s[1]) << num(s[2]) << "\n";
        // The default box reaches just past one cell, so translations from -1 to 2 are more than
        // enough, and Inside_Box picks those that count.
        for (int tx = -1; tx <= 2; ++tx)
            for (int ty = -1; ty <= 2; ++ty)
                for (int tz = -1; tz <= 2; ++tz) {
                    if (!ss::Inside_Box({s[0] + tx, s[1] + ty, s[2] + tz}))
                        continue;
                    // Site_Moment counts sites from 1, while the loop counts from 0.
                    const auto m = ss::Site_Moment(mn, static_cast<int>(i) + 1, {tx, ty, tz});
                    out << "MOMENT " << tx << " " << ty << " " << tz << num(m[0]) << num(m[1])
                        << num(m[2]) << "\n";
                    ++listed;
                }
    }
    // There are 8 sites in the cell, so more than 8 entries means that sites near a face appear
    // again on the other side of the box.
    EXPECT_GT(listed, 8);

    // The listing's total of every site and translation is the refined moment.
    ASSERT_EQ(lkrn_runtime::open_text_unit(61), 0);
    // The listing goes to a text unit and is read back from it, so the unit must be open before
    // the call and stay open until its text has been fetched.
    vf::Show_Magnetic_Structure(61);
    const std::vector<std::string> listing =
        lkrn_test::lines_of(lkrn_runtime::unit_text(61).value_or(""));
    lkrn_runtime::close_unit(61);
    // The length of the refined moment is formatted like the listing's own column, so the two can
    // be compared as text without a tolerance.
    const std::string mtot = lkrn_runtime::write_fmt(
        "(f9.3)", {std::sqrt(m0[0] * m0[0] + m0[1] * m0[1] + m0[2] * m0[2])});
    int totals = 0;
    for (std::size_t i = 0; i + 1 < listing.size(); ++i)
        if (listing[i] == std::string(56, ' ') + std::string(36, '-')) {
            ASSERT_EQ(listing[i + 1].size(), 92u);
            EXPECT_EQ(listing[i + 1].substr(83), mtot);
            ++totals;
        }
    // One total is expected for each site and translation found inside the box above, so a skipped
    // or repeated block fails here.
    EXPECT_EQ(totals, listed);

    if (!have_references())
        GTEST_SKIP() << "python3-numpy is not installed";
    lkrn_test::write_file("moments.txt", out.str());
    const fs::path script = Check_Script.parent_path() / "ks_studio_moments_check.py";
    const fs::path mcif =
        fs::path(lkrn_test_paths::data_dir()) / "magnetic_symmetry" / "LaMnO3_MAGNDATA_0.1.mcif";
    const auto pos = mn.position;
    const auto check =
        lkrn_test::run_process("/usr/bin/python3",
                               {script.string(), mcif.string(), num(pos[0]), num(pos[1]),
                                num(pos[2]), num(m0[0]), num(m0[1]), num(m0[2]), "moments.txt"},
                               dir.path());
    EXPECT_EQ(check.status, 0) << check.out;
}

TEST(Ks_Studio_Kstr, MagneticRunDrawsOneArrowPerSiteAlongTheRefinedMoment) {
    lkrn_test::Scratch_Dir dir;
    refine_copy("lamno3n", dir.path());
    // The recorder has to be in place before the file is read, because the list examined below is
    // compiled during that read.
    lkrn_ks_studio_test::Fresh_Scene scene;
    lkrn_studio_render::Reset_Scene_Drawing();
    vf::Read_Studio_File("lamno3n1.kst", nullptr, false);
    const std::vector<float> m0 = refined_moment(dir.path() / "lamno3n.pcr", "Mn");
    ASSERT_EQ(m0.size(), 3u);
    const float length = std::sqrt(m0[0] * m0[0] + m0[1] * m0[1] + m0[2] * m0[2]);
    ASSERT_EQ(ss::Studio.Magnetic_Atoms.size(), 1u);
    const ss::Scene_Magnetic_Atom &mn = ss::Studio.Magnetic_Atoms[0];
    // The number of arrows expected is counted from the sites and the box alone, without using the
    // drawing.
    int in_box = 0;
    for (const auto &s : mn.sites)
        for (int tx = -1; tx <= 2; ++tx)
            for (int ty = -1; ty <= 2; ++ty)
                for (int tz = -1; tz <= 2; ++tz)
                    in_box += ss::Inside_Box({s[0] + tx, s[1] + ty, s[2] + tz}) ? 1 : 0;

    // The main list, last compiled: per arrow a turn about z (azimuth), one about y (minus
    // the elevation), the stretch to |M| x scale and the call of the arrow.
    const auto &calls = scene.drawing.calls;
    const std::string start = "new " + std::to_string(mn.display_list);
    // The search runs backwards to find the last compilation of the list. base() of a reverse
    // iterator points one past the match, so the loop starts at the first call inside the list.
    auto it = std::find(calls.rbegin(), calls.rend(), start).base();
    const std::string arrow = "call " + std::to_string(*ss::Studio.Arrow_List);
    std::vector<float> angles;
    int arrows = 0;
    for (; it != calls.end() && *it != "end"; ++it) {
        // The recorded text is the name followed by numbers in fields of 9 characters, so the
        // first number starts after the 6 letters of "rotate" or the 5 of "scale".
        if (it->rfind("rotate", 0) == 0)
            angles.push_back(std::stof(it->substr(6, 9)));
        if (it->rfind("scale", 0) == 0) {
            EXPECT_NEAR(std::stof(it->substr(5, 9)), length * mn.scale, 2e-3f);
        }
        if (*it == arrow) {
            ASSERT_GE(angles.size(), 2u);
            // Angles are collected over the whole list, and at each arrow the last two belong to
            // it: first the azimuth, then the negated elevation. The factor turns degrees into
            // radians.
            const float az = angles[angles.size() - 2] * 0.017453293f;
            const float el = -angles.back() * 0.017453293f;
            const float dir[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az),
                                  std::sin(el)};
            // The moment's components are used here as Cartesian ones, which holds when the cell
            // axes are at right angles.
            const float cosine = (dir[0] * m0[0] + dir[1] * m0[1] + dir[2] * m0[2]) / length;
            // Magnetic operators may reverse a moment, so a cosine of -1 is as good as +1. What
            // must hold is that each arrow lies along the line of the refined moment.
            EXPECT_NEAR(std::fabs(cosine), 1.0f, 1e-3f);
            ++arrows;
        }
    }
    EXPECT_EQ(arrows, in_box);
    EXPECT_GT(arrows, 8);
}

// The viewer file the annealer writes for Quellmark's best structure, read into the scene: a
// group given by its operators (no symbol names the setting) was written as "SPACEG unknown",
// which the viewer reads as P 1, so it drew one Ti of the cell. Rutile's Ti on 2a of
// P 42/m n m (International Tables), then on 4 sites of the cell doubled in the basal plane
// (a C-centred cell of 32 operators), and by its symbol for the written form that stays.
TEST(Ks_Studio_Quellmark, AnnealedStructureKeepsTheGroupOfItsOperators) {
    struct Case {
        const char *what;
        std::string crystal;
        int multiplicity, ti_sites;
    };
    // These are the 16 operators of the group. Half of them leave a Ti at the origin in place and
    // the other half, such as -y+1/2,x+1/2,z+1/2, move it to (1/2, 1/2, 1/2), which makes 2 sites.
    const std::string p_ops =
        "SYMM x,y,z\nSYMM -x,-y,z\nSYMM -y+1/2,x+1/2,z+1/2\nSYMM y+1/2,-x+1/2,z+1/2\n"
        "SYMM -x+1/2,y+1/2,-z+1/2\nSYMM x+1/2,-y+1/2,-z+1/2\nSYMM y,x,-z\nSYMM -y,-x,-z\n"
        "SYMM -x,-y,-z\nSYMM x,y,-z\nSYMM y+1/2,-x+1/2,-z+1/2\nSYMM -y+1/2,x+1/2,-z+1/2\n"
        "SYMM x+1/2,-y+1/2,z+1/2\nSYMM -x+1/2,y+1/2,z+1/2\nSYMM -y,-x,z\nSYMM y,x,z\n";
    // The cell of a' = a + b, b' = b - a (cctbx's operators of P 42/m n m in that basis).
    const std::string c_ops =
        "SYMM x,y,z\nSYMM -y+1/2,x,z+1/2\nSYMM y+1/2,-x,z+1/2\nSYMM x,-y,-z\n"
        "SYMM -x,y,-z\nSYMM -x,-y,z\nSYMM y+1/2,x,-z+1/2\nSYMM -y+1/2,-x,-z+1/2\n"
        "SYMM -x,-y,-z\nSYMM y-1/2,-x,-z-1/2\nSYMM -y-1/2,x,-z-1/2\nSYMM -x,y,z\n"
        "SYMM x,-y,z\nSYMM x,y,-z\nSYMM -y-1/2,-x,z-1/2\nSYMM y-1/2,x,z-1/2\n"
        "SYMM x+1/2,y+1/2,z\nSYMM -y+1,x+1/2,z+1/2\nSYMM y+1,-x+1/2,z+1/2\nSYMM x+1/2,-y+1/2,-z\n"
        "SYMM -x+1/2,y+1/2,-z\nSYMM -x+1/2,-y+1/2,z\nSYMM y+1,x+1/2,-z+1/2\nSYMM "
        "-y+1,-x+1/2,-z+1/2\n"
        "SYMM -x+1/2,-y+1/2,-z\nSYMM y,-x+1/2,-z-1/2\nSYMM -y,x+1/2,-z-1/2\nSYMM -x+1/2,y+1/2,z\n"
        "SYMM x+1/2,-y+1/2,z\nSYMM x+1/2,y+1/2,-z\nSYMM -y,-x+1/2,z-1/2\nSYMM y,x+1/2,z-1/2\n";
    const std::string atoms_p =
        "Atom Ti Ti+4 0.0 0.0 0.0 0.4\nAtom O O-2 0.30478 0.30478 0.0 0.4\n";
    const std::string atoms_c = "Atom Ti Ti+4 0.0 0.0 0.0 0.4\nAtom O O-2 0.0 0.30478 0.0 0.4\n";
    // The basal edge of the doubled cell is 4.5937 times the square root of 2, or 6.49647, so the
    // three cases describe cells of the same lattice.
    const Case cases[] = {
        {"P 42/m n m by its operators", "Cell 4.5937 4.5937 2.9587 90 90 90\n" + p_ops + atoms_p,
         16, 2},
        {"the C cell by its operators", "Cell 6.49647 6.49647 2.9587 90 90 90\n" + c_ops + atoms_c,
         32, 4},
        {"P 42/m n m by its symbol",
         "Cell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n" + atoms_p, 16, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so the file read below cannot be one left by the case
        // before.
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "rc.lkf",
                              "Title Rutile\n" + c.crystal +
                                  "OPTI bond-valence 1\nKST_CMD conn Ti O 0 2.1\n"
                                  "VARY XYZ O 0.2 0.4 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 20\n"
                                  "ALGOR_T 0 1 30 5 0.1\nSEEDVAL 123\n");
        const auto r = lkrn_test::run_process(QUELLMARK_PATH, {"rc"}, dir.path(), "\n");
        ASSERT_EQ(r.status, 0) << r.out;
        // The scene is renewed for each case, since the atoms and the group of the last one would
        // otherwise still be there.
        lkrn_ks_studio_test::Fresh_Scene scene;
        const std::string message =
            vf::Read_Studio_File((dir.path() / "rc.kst").string(), nullptr, false);
        EXPECT_EQ(message, "");
        ASSERT_TRUE(ss::Studio.Scene_Space_Group);
        EXPECT_EQ(ss::Studio.Scene_Space_Group->Multiplicity, c.multiplicity);
        ASSERT_EQ(ss::Studio.Atoms.size(), 2u);
        // A group read as P 1 would give one position here. The count of 2 or 4 shows that the
        // operators reached the scene and were applied to the atom.
        EXPECT_EQ(ss::Studio.Atoms[0].positions.size(), static_cast<std::size_t>(c.ti_sites));
    }
}
