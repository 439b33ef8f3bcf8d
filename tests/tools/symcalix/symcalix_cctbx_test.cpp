// Symcalix's groups, Wyckoff positions, orbits, settings and cells against cctbx
// (tests/data/symcalix/cctbx_groups.txt, written by scripts/fixtures/symcalix_cctbx_fixture.py).
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/functional/process.h"
#include "tools/symcalix/symcalix.h"

namespace {

namespace sx = lkrn_symcalix;
namespace cs = lkrn_crystallographic_symmetry;

// An operator taking x to r·x + t, with r stored row by row, so r[3 * i + j] is row i, column j.
// The entries are doubles because a Wyckoff position's special operator is kept in the same type.
struct Op {
    std::array<double, 9> r{};
    std::array<double, 3> t{};
};

// A point to be typed and the equivalent sites expected for it; the sites are distinct modulo
// whole cells, and the test relies on that to match them one to one.
struct Orbit {
    std::array<double, 3> point{};
    std::vector<std::array<double, 3>> sites;
};

// The first character of letter also serves as an index into the program's orbit list. special is
// the projector that fixed_by() tests points against.
struct Wyckoff {
    std::string letter;
    int mult = 0;
    Op special;
};

// text is what gets typed to the program, while symbol is only searched for the ":R" mark. order_z
// is held against the full multiplicity and order_p against the operators without lattice
// translations.
struct Group {
    std::string text, symbol;
    int number = 0, order_z = 0, order_p = 0, centric = 0;
    std::string centring, laue, point_group;
    std::vector<Op> ops;
    std::vector<Wyckoff> wyckoff;
    std::vector<Orbit> orbits;
};

// text and typed are fed to the program as symbol and setting; ops and wyckoff are what must come
// out in the new axes, not in the standard ones.
struct Setting {
    std::string text, symbol, change, typed;
    std::vector<Op> ops;
    std::vector<Wyckoff> wyckoff;
};

// recip holds three lengths and then three angles. gd and gr hold a symmetric matrix as six terms
// in the order 11, 22, 33, 12, 13, 23.
struct Cell {
    std::array<double, 6> params{}, recip{}, gd{}, gr{};
    double volume = 0;
};

struct Fixture {
    std::vector<Group> groups;
    std::vector<Setting> settings;
    std::vector<Cell> cells;
};

// Takes twelve numbers from where the stream stands, rotation first, so a caller can read leading
// fields of the same line beforehand. Numbers missing at the end of the line stay zero.
Op read_op(std::istringstream &in) {
    Op o;
    for (double &v : o.r)
        in >> v;
    for (double &v : o.t)
        in >> v;
    return o;
}

// Parsed on the first call and kept for the whole run, so references into it stay valid. Each
// detail line belongs to the latest header line of its kind, so headers must precede their
// details. A file that cannot be opened gives empty lists, which FixtureHoldsEveryGroup reports.
const Fixture &fixture() {
    static const Fixture f = [] {
        Fixture f;
        std::ifstream file(std::string(LATKERN_TEST_DATA) + "/symcalix/cctbx_groups.txt");
        // Operators and positions occur under groups and under settings with the same tags; this
        // remembers which header came last and so which list takes them.
        enum { None, In_Group, In_Setting, In_Cell } where = None;
        for (std::string line; std::getline(file, line);) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            // Kept as raw text because symbols contain blanks that stream extraction would split.
            // The length check covers a line holding a tag alone, where substr would start past
            // the end and throw.
            const std::string rest = line.size() > tag.size() ? line.substr(tag.size() + 1) : "";
            if (tag == "group") {
                Group g;
                g.text = rest.substr(0, rest.find('|'));
                g.symbol = rest.substr(rest.find('|') + 1);
                f.groups.push_back(g);
                where = In_Group;
            } else if (tag == "setting") {
                Setting s;
                // Three bars cut four fields: "A|B|C|D" has them at 1, 3 and 5, giving A, B, C and
                // D. The last field runs to the end of the line, so its commas and semicolons
                // survive.
                const auto a = rest.find('|'), b = rest.find('|', a + 1), c = rest.find('|', b + 1);
                s.text = rest.substr(0, a);
                s.symbol = rest.substr(a + 1, b - a - 1);
                s.change = rest.substr(b + 1, c - b - 1);
                s.typed = rest.substr(c + 1);
                f.settings.push_back(s);
                where = In_Setting;
            } else if (tag == "cell") {
                Cell c;
                for (double &v : c.params)
                    in >> v;
                f.cells.push_back(c);
                where = In_Cell;
            } else if (tag == "info") {
                Group &g = f.groups.back();
                in >> g.number >> g.order_z >> g.order_p >> g.centric >> g.centring >> g.laue >>
                    g.point_group;
            } else if (tag == "op") {
                (where == In_Group ? f.groups.back().ops : f.settings.back().ops)
                    .push_back(read_op(in));
            } else if (tag == "wyckoff") {
                Wyckoff w;
                in >> w.letter >> w.mult;
                w.special = read_op(in);
                (where == In_Group ? f.groups.back().wyckoff : f.settings.back().wyckoff)
                    .push_back(w);
            } else if (tag == "orbit") {
                Orbit o;
                int n = 0;
                in >> n >> o.point[0] >> o.point[1] >> o.point[2];
                f.groups.back().orbits.push_back(o);
            } else if (tag == "site") {
                std::array<double, 3> s{};
                in >> s[0] >> s[1] >> s[2];
                f.groups.back().orbits.back().sites.push_back(s);
            } else if (tag == "volume") {
                in >> f.cells.back().volume;
            } else if (tag == "recip" || tag == "gd" || tag == "gr") {
                // The three arrays have the same type, so one reference and one loop serve all the
                // tags.
                auto &a = tag == "recip" ? f.cells.back().recip
                          : tag == "gd"  ? f.cells.back().gd
                                         : f.cells.back().gr;
                for (double &v : a)
                    in >> v;
            }
        }
        return f;
    }();
    return f;
}

// Drops blanks inside the text as well as around it, so padded display fields compare equal to
// cctbx's compact names.
std::string no_blanks(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != ' ')
            r += c;
    return r;
}

// Blank lines are kept, so callers can address lines by fixed index; a final newline adds no extra
// line.
std::vector<std::string> output_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Rounding to the nearest integer makes both sides of a cell edge count: 0.999999 is 0.000001 from
// 1 and passes just as 0.000001 does.
bool integral(double v) {
    return std::abs(v - std::round(v)) < 1e-4;
}

// Only whole-cell shifts are ignored. Points apart by a centring vector such as (1/2, 1/2, 0) stay
// different sites, as a centred cell lists them separately.
bool same_mod_lattice(const std::array<double, 3> &a, const std::array<double, 3> &b) {
    return integral(a[0] - b[0]) && integral(a[1] - b[1]) && integral(a[2] - b[2]);
}

// The result is not brought back into the cell; callers have to allow for whole-cell shifts.
std::array<double, 3> image(const Op &o, const std::array<double, 3> &x) {
    std::array<double, 3> y{};
    for (int i = 0; i < 3; ++i)
        y[i] = o.r[3 * i] * x[0] + o.r[3 * i + 1] * x[1] + o.r[3 * i + 2] * x[2] + o.t[i];
    return y;
}

// The special operator projects onto the position, but not periodically: a point lies on it
// when one of its lattice copies is left where it is.
bool fixed_by(const Op &special, const std::array<double, 3> &q) {
    // The points arrive unreduced, so the matching copy can be more than one cell away. With a
    // projector that sets x to 1/2, a point at x = -1.5 is left alone only after a = 2.
    for (int a = -2; a <= 2; ++a)
        for (int b = -2; b <= 2; ++b)
            for (int c = -2; c <= 2; ++c) {
                const std::array<double, 3> x{q[0] + a, q[1] + b, q[2] + c};
                const auto y = image(special, x);
                if (std::abs(y[0] - x[0]) + std::abs(y[1] - x[1]) + std::abs(y[2] - x[2]) < 1e-4)
                    return true;
            }
    return false;
}

// The orbit display's points, as read back from its F10.6 columns.
std::vector<std::array<double, 3>> shown_orbit() {
    std::vector<std::array<double, 3>> pts;
    const auto lines = output_lines(sx::Symcalix.output_text);
    // Three heading lines come first; then each row has its coordinates at columns 5, 15 and 25,
    // ten wide. Output with no rows gives an empty list, so callers check the size before using
    // the first point.
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::array<double, 3> p{};
        for (int k = 0; k < 3; ++k)
            p[k] = std::stod(lines[i].substr(5 + 10 * k, 10));
        pts.push_back(p);
    }
    return pts;
}

// The program keeps its group, cell and last display in one global object, so each test starts
// from a fresh one, and a display must be read before the next one is made.
class Symcalix_Cctbx : public ::testing::Test {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        sx::Symcalix = {};
        // Message boxes are collected here instead of being opened, so no test stops to wait for
        // an answer.
        sx::Show_Box = [this](sx::Box_Kind, const std::string &t) { boxes.push_back(t); };
    }
    // The callback holds a pointer to this test object and must not outlive it.
    void TearDown() override { sx::Show_Box = nullptr; }
    // Builds the group first, since the setting is applied to the current group; the default
    // setting is the identity. A failed ASSERT leaves only this helper, and the calling test goes
    // on.
    void go(const std::string &symbol, std::string setting = "a,b,c ;  0,0,0") {
        ASSERT_TRUE(sx::Group_From_Symbol(symbol)) << symbol;
        sx::Apply_Group_Setting(setting);
    }
};

// The other tests loop over these lists and would pass without checking anything if the lists were
// empty, so the counts are pinned here.
TEST_F(Symcalix_Cctbx, FixtureHoldsEveryGroup) {
    EXPECT_EQ(fixture().groups.size(), 31u);
    EXPECT_EQ(fixture().settings.size(), 5u);
    EXPECT_EQ(fixture().cells.size(), 2u);
}

TEST_F(Symcalix_Cctbx, GeneralInformationBySymbolAndByNumber) {
    for (const Group &g : fixture().groups) {
        for (const std::string &typed : {g.text, std::to_string(g.number)}) {
            SCOPED_TRACE(typed);
            go(typed);
            const sx::Group_Fields f = sx::Show_Group_Information(sx::Full_List);
            EXPECT_EQ(f.number, g.number);
            EXPECT_EQ(f.multiplicity, sx::Symcalix.group.Multiplicity);
            // For a centrosymmetric group the reduced list leaves out the inversion partners: a
            // point group of order 8 shows 4, and 4 * 2 gives the 8 back.
            EXPECT_EQ(f.reduced_ops * (g.centric ? 2 : 1), g.order_p);
            // Centre_Kind 1 stands for no centre; any other value must go with cctbx's centric
            // flag.
            EXPECT_EQ(sx::Symcalix.group.Centre_Kind != 1, g.centric == 1);
            // cctbx names the trigonal Laue classes without their orientation.
            std::string laue = no_blanks(f.laue_class);
            if (laue == "-3m1" || laue == "-31m" || laue == "-3mR")
                laue = "-3m";
            else if (laue == "-3R")
                laue = "-3";
            EXPECT_EQ(laue, g.laue);
            EXPECT_EQ(no_blanks(f.point_group), g.point_group);
            // The rhombohedral setting is primitive; its number gives the hexagonal one. A
            // monoclinic cell choice's number gives cell choice 1, of another centring.
            if (typed == g.text || g.symbol.find(":R") == std::string::npos) {
                // The hexagonal cell of a rhombohedral group holds three lattice points, so R 3
                // has 3 operators in the rhombohedral setting but 9 when built from its number.
                EXPECT_EQ(f.multiplicity, g.order_z);
            }
            const bool other_cell =
                g.number >= 3 && g.number <= 15 && (g.centring == "A" || g.centring == "I");
            if (typed == g.text || (g.symbol.find(":R") == std::string::npos && !other_cell)) {
                EXPECT_EQ(f.lattice, g.centring);
            }
        }
    }
}

// Every point of every special orbit of the current group lies on cctbx's position of that
// letter: some image of it under the group is fixed by the position's special operator.
void expect_cctbx_positions(const std::vector<Wyckoff> &positions, const std::vector<Op> &ops) {
    // Works on the current group, so go() must have run, with the setting that positions and ops
    // refer to.
    const cs::Wyckoff_Type &w = sx::Symcalix.group.Wyckoff;
    ASSERT_EQ(w.Orbit_Count, static_cast<int>(positions.size()));
    sx::Show_Wyckoff_Positions();
    // Multiplicity by letter, read back from the display. A row counts when its multiplicity ends
    // in a digit at column 6 and a letter stands at column 14, which passes over headings and rows
    // that only continue a list of points.
    std::map<std::string, int> shown;
    for (const std::string &l : output_lines(sx::Symcalix.output_text))
        if (l.size() > 14 && l.substr(0, 4) == "    " && l[14] != ' ' &&
            std::isdigit(static_cast<unsigned char>(l[6])))
            shown[l.substr(14, 1)] = std::stoi(l.substr(4, 3));
    for (const Wyckoff &c : positions) {
        SCOPED_TRACE(c.letter);
        ASSERT_EQ(shown.count(c.letter), 1u);
        EXPECT_EQ(shown[c.letter], c.mult);
        // The orbits are indexed in letter order, 'a' at 0, so this also checks that the letters
        // are assigned in the right order.
        const cs::Wyckoff_Position_Type &o = w.Orbits[c.letter[0] - 'a'];
        EXPECT_EQ(o.Orbit_Mult, c.mult);
        for (int i = 0; i < o.Point_Count; ++i) {
            cs::Rot3 rot{};
            cs::Vec3f tr{};
            cs::read_xsym(o.Orbit_Points[i], 1, rot, &tr);
            // Unrelated values keep the point off any more symmetric place it could meet by
            // chance. A point written x,0,1/4 becomes (0.13, 0, 0.25).
            const std::array<double, 3> free{0.13, 0.27, 0.41};
            std::array<double, 3> p{};
            for (int r = 0; r < 3; ++r)
                p[r] = rot(r, 0) * free[0] + rot(r, 1) * free[1] + rot(r, 2) * free[2] + tr[r];
            // The special operator describes one representative of the position, while the listed
            // point may be another member of the orbit, so one image under the group that it fixes
            // is enough.
            bool on = false;
            for (const Op &op : ops)
                on = on || fixed_by(c.special, image(op, p));
            EXPECT_TRUE(on) << o.Orbit_Points[i];
        }
    }
}

TEST_F(Symcalix_Cctbx, WyckoffLettersMultiplicitiesAndPoints) {
    for (const Group &g : fixture().groups) {
        SCOPED_TRACE(g.text);
        go(g.text);
        expect_cctbx_positions(g.wyckoff, g.ops);
    }
}

// A setting change carries the positions to the new axes and origin with the operators: those
// of the standard setting would name other points beside them.
TEST_F(Symcalix_Cctbx, SettingChangeCarriesTheWyckoffPositions) {
    for (const Setting &s : fixture().settings) {
        SCOPED_TRACE(s.text + " " + s.typed);
        go(s.text, s.typed);
        // Makes sure the change was really taken up, so that the comparison is not made against
        // the standard setting.
        ASSERT_TRUE(sx::Symcalix.group_changed);
        expect_cctbx_positions(s.wyckoff, s.ops);
    }
}

TEST_F(Symcalix_Cctbx, OrbitsAreCctbxEquivalentSitesTheFirstAsTyped) {
    for (const Group &g : fixture().groups) {
        SCOPED_TRACE(g.text);
        go(g.text);
        for (const Orbit &o : g.orbits) {
            std::ostringstream typed;
            // The default of six digits would round the point before the program sees it.
            typed.precision(12);
            // A comma after the first coordinate and only a blank after the second, so both
            // separators are exercised in one line.
            typed << o.point[0] << ", " << o.point[1] << " " << o.point[2];
            ASSERT_TRUE(sx::Show_Atom_Orbit(typed.str()));
            const auto pts = shown_orbit();
            ASSERT_EQ(pts.size(), o.sites.size()) << typed.str();
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(pts[0][k], o.point[k], 1e-6);
            for (const auto &s : o.sites) {
                // With equal list sizes and distinct sites, exactly one match for each site makes
                // the lists correspond one to one, leaving no room for a duplicate or a stray
                // point.
                int found = 0;
                for (const auto &p : pts)
                    found += same_mod_lattice(p, s);
                EXPECT_EQ(found, 1) << s[0] << " " << s[1] << " " << s[2];
            }
            // Starts at the second point because the first is shown as typed, even outside the
            // cell. A coordinate displayed as 1.000000 fails here; it should appear as 0.
            for (std::size_t i = 1; i < pts.size(); ++i)
                for (double v : pts[i]) {
                    EXPECT_GE(v, 0.0);
                    EXPECT_LT(v, 1.0);
                }
        }
    }
}

TEST_F(Symcalix_Cctbx, SettingChangeGivesCctbxOperators) {
    for (const Setting &s : fixture().settings) {
        SCOPED_TRACE(s.text + " " + s.typed);
        go(s.text, s.typed);
        ASSERT_TRUE(sx::Symcalix.group_changed);
        const cs::Space_Group_Type &g = sx::Symcalix.group;
        ASSERT_EQ(g.Multiplicity, static_cast<int>(s.ops.size()));
        for (const Op &want : s.ops) {
            // As the multiplicities are equal, one match for each expected operator rules out both
            // missing and repeated ones.
            int found = 0;
            for (const cs::Symmetry_Operator_Type &op : g.SymOp) {
                // Rotations must agree exactly, and the cast truncates, so the fixture has to give
                // whole numbers. Translations may differ by whole cells.
                bool same = true;
                for (int i = 0; i < 9; ++i)
                    same = same && op.Rot(i / 3, i % 3) == static_cast<int>(want.r[i]);
                same = same && same_mod_lattice({op.Tr[0], op.Tr[1], op.Tr[2]}, want.t);
                found += same;
            }
            EXPECT_EQ(found, 1);
        }
    }
}

TEST_F(Symcalix_Cctbx, CellMetricsEqualUnitCell) {
    // These texts are paired by index with the fixture's cells and must describe the same ones in
    // the same order. The first pair is separated by blanks; the second has commas in its lengths.
    const char *lengths[] = {"5.1 6.2 7.3", "5.1, 6.2, 7.3"};
    const char *angles[] = {"90 103.5 90", "81.2 95.7 103.4"};
    for (std::size_t n = 0; n < fixture().cells.size(); ++n) {
        const Cell &c = fixture().cells[n];
        SCOPED_TRACE(angles[n]);
        ASSERT_TRUE(sx::Read_Cell(lengths[n], angles[n]));
        std::string setting = "a,b,c;0,0,0";
        sx::Apply_Cell_Setting(setting);
        const lkrn_crystal_metrics::Cell_Type &m = sx::Symcalix.cell;
        // The tolerance is relative, with the scale chosen by the caller because some expected
        // values are zero.
        auto near = [](double got, double want, double scale) {
            EXPECT_NEAR(got, want, 1e-5 * scale);
        };
        near(m.CellVol, c.volume, c.volume);
        for (int i = 0; i < 3; ++i) {
            near(m.rcell[i], c.recip[i], c.recip[i]);
            near(m.rang[i], c.recip[3 + i], c.recip[3 + i]);
        }
        // Maps the fixture's six-term order to matrix indices.
        const int idx[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
        for (int k = 0; k < 6; ++k) {
            // An off-diagonal term vanishes for a right angle, and a tolerance taken from it would
            // be zero too, so a diagonal term sets the scale.
            near(m.GD(idx[k][0], idx[k][1]), c.gd[k], c.gd[2]);
            // The swapped indices check that the lower triangle is filled as well.
            near(m.GD(idx[k][1], idx[k][0]), c.gd[k], c.gd[2]);
            near(m.GR(idx[k][0], idx[k][1]), c.gr[k], c.gr[0]);
        }
        // The display shows the same numbers in its columns.
        sx::Show_Cell_Metrics();
        const auto lines = output_lines(sx::Symcalix.output_text);
        // The checks below use fixed line and column positions, so a changed layout must stop the
        // test here.
        ASSERT_EQ(lines.size(), 28u);
        // The tolerances from here on are half a unit of the fourth or sixth decimal, which allows
        // for the rounding of the display.
        EXPECT_NEAR(std::stod(lines[3].substr(45)), c.volume, 5e-5);
        EXPECT_NEAR(std::stod(lines[6].substr(13, 12)), c.recip[0], 5e-7);
        EXPECT_NEAR(std::stod(lines[12].substr(0, 12)), c.gd[0], 5e-5);
        EXPECT_NEAR(std::stod(lines[12].substr(42, 12)), c.gr[0], 5e-7);
    }
}

// The reflection conditions listed for every group built by number: exactly those of the 58
// whose violating reflections of indices -6..6 cctbx finds absent, in the crystal systems each
// is tried in (scripts/fixtures/symcalix_conditions_check.py).
TEST_F(Symcalix_Cctbx, ReflectionConditionsOfEveryGroupAreCctbxAbsences) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("cctbx", dir.path()))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const std::filesystem::path listed = dir.path() / "listed.txt";
    {
        // The enclosing block closes the file before the script starts; otherwise buffered lines
        // might not have reached it.
        std::ofstream out(listed);
        for (int n = 1; n <= 230; ++n) {
            go(std::to_string(n));
            sx::Show_Systematic_Extinctions();
            out << n << ":";
            // The condition's number takes two columns after the "#", so " 7" reads as 7. A group
            // without conditions still gets its line, such as "1:", and is counted.
            for (const std::string &l : output_lines(sx::Symcalix.output_text))
                if (l.rfind("     #", 0) == 0)
                    out << " " << std::stoi(l.substr(6, 2));
            out << "\n";
        }
    }
    const auto r = lkrn_test::run_fixture_script("symcalix_conditions_check.py", {listed.string()},
                                                 dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    // The exit status alone would not show how many groups were compared, so the summary must name
    // all 230.
    EXPECT_NE(r.out.find("230 groups, 0 disagreements"), std::string::npos) << r.out;
}

} // namespace
