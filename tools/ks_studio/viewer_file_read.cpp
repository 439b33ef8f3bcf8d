// Reading a 3D-viewer or library structure file into the scene. Keywords are found anywhere
// in an upper-case copy of the line; their values come from the line as written, right
// after the keyword.
#include "tools/ks_studio/viewer_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/ks_studio/studio_scene.h"

namespace lkrn_viewer_file {

namespace ss = lkrn_studio_scene;
namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;
using ss::Colour;
using ss::Studio;
using ss::Vec3;

namespace {

constexpr int Open_Attempts = 10;

// The whole file, one text a record; nullopt when it cannot be opened.
std::optional<std::vector<std::string>> read_all(std::string_view file_name, bool retry) {
    const int unit = rt::free_unit();
    if (unit < 0)
        return std::nullopt;
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    bool opened = false;
    for (int attempt = 0; attempt < (retry ? Open_Attempts : 1) && !opened; ++attempt)
        opened = rt::open_unit(unit, file_name, opt) == 0;
    if (!opened)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string record;
    while (rt::read_record(unit, record) == 0)
        lines.push_back(record);
    rt::close_unit(unit);
    return lines;
}

std::string left_adjusted(std::string_view s) {
    return std::string(lkrn_text::trim_left(s));
}

// Reads up to values.size() numbers (blanks or commas between them); the values that read
// are stored, the others keep what they held. True when all read.
bool read_reals(std::string_view text, std::span<float> values) {
    return rt::read_list_all(text, {rt::In(values)}) == 0;
}

// One record in two forms of the same length. has and after search key, and after cuts text at the
// offset found in key, so the two must match character for character; the case of labels survives
// this way. For "Atom fe1 Fe 0 0 0", after("ATOM") gives " fe1 Fe 0 0 0". A missing keyword gives
// an empty string, which holds no numbers to read.
struct Line {
    std::string text; // first 256 characters, left-adjusted
    std::string key;  // upper-case copy

    bool has(std::string_view kw) const { return key.find(kw) != std::string::npos; }
    // The line as written, right after the first occurrence of the keyword.
    std::string after(std::string_view kw) const {
        const std::size_t at = key.find(kw);
        return at == std::string::npos ? std::string() : text.substr(at + kw.size());
    }
};

Line make_line(std::string_view record) {
    Line l;
    l.text = left_adjusted(record.substr(0, 256));
    l.key = lkrn_string_utilities::u_case(l.text);
    return l;
}

bool is_comment(const Line &l) {
    return !l.text.empty() && (l.text[0] == '!' || l.text[0] == '#');
}

// Label, symbol and x, y, z of an ATOM or MATOM line; true when all three read as numbers. A
// coordinate that does not would keep the one of the atom before, placing the atom where the
// file does not put it.
bool read_atom_words(std::string rest, std::string &label, std::string &symbol, Vec3 &x) {
    rest = rest.substr(0, std::min<std::size_t>(rest.size(), 132));
    // A standard deviation in brackets would spoil the number: "0.1234(5)" becomes "0.1234   " and
    // reads as 0.1234. Labels go through the same blanking, so "Fe(1)" ends up as "Fe".
    Remove_Parentheses(rest);
    std::array<std::string, 10> words;
    int n = 0;
    lkrn_string_utilities::getword(rest, words, n);
    lkrn_string_utilities::init_err_string();
    if (n >= 1)
        label = ss::Fit_Text(words[0], 10);
    if (n >= 2) {
        // A scattering type ("O2-", "O-2", "Cl1-") names its element by its letters: "O2"
        // took no colour or radius of oxygen and no bond to "O".
        symbol = ss::Fit_Text(words[1], 2);
        if (!std::isalpha(static_cast<unsigned char>(symbol[1])))
            symbol[1] = ' ';
    }
    int coordinates_read = 0;
    for (int i = 0; i < 3; ++i)
        if (n >= 3 + i) {
            const std::string &word = words[static_cast<std::size_t>(2 + i)];
            float v = x[static_cast<std::size_t>(i)];
            // A list read stops at a "/": 1/3 would read as 1.
            if (word.find('/') == std::string::npos && rt::read_list(word, {v}) == 0) {
                x[static_cast<std::size_t>(i)] = v;
                ++coordinates_read;
            }
        }
    // A blank label or symbol (a word of quotes only) cannot be written back as a word: the
    // saved line would read its first coordinate as the symbol and lose the atom.
    return coordinates_read == 3 && !lkrn_text::trim(label).empty() &&
           !lkrn_text::trim(symbol).empty();
}

// Leaves a scene hook unset for its lifetime and puts it back after, thrown or not.
class Held_Hook {
public:
    explicit Held_Hook(std::function<void()> &hook) : hook_(hook), kept_(std::move(hook)) {
        // A moved-from std::function is in an unspecified state; the explicit nullptr is what
        // makes a test of the hook come out empty while it is held.
        hook_ = nullptr;
    }
    ~Held_Hook() { hook_ = std::move(kept_); }
    Held_Hook(const Held_Hook &) = delete;
    Held_Hook &operator=(const Held_Hook &) = delete;

private:
    std::function<void()> &hook_;
    std::function<void()> kept_;
};

// The lines of the last read that named an object the reader could not make, as "line N: "
// and the line.
std::vector<std::string> Skipped_Lines;

// Walks the records once. run takes a line and hands it to line, which tests it for keywords;
// readers of runs (operators, k vectors, MSYM, SKP) take further lines themselves by moving next_.
// The fields carry what outlasts a line: the last radius, the open magnetic block, its operator
// lists and the MATOM that waits for its SKP lines. One Reader serves one read.
class Reader {
public:
    Reader(std::vector<std::string> lines, std::array<float, 4> *view)
        : lines_(std::move(lines)), view_(view) {}

    void run() {
        while (next_ < lines_.size()) {
            // next_ moves on before the line is handled, so inside line it already points at the
            // following record, where peek and the run readers start, and it equals the one-based
            // number of the current line.
            const Line l = make_line(lines_[next_++]);
            if (is_comment(l))
                continue;
            line(l);
        }
        // MOLECULE may stand anywhere in the file and the extent is complete only after the last
        // atom, so the box is set here; it overrides a BOX line read earlier.
        if (Studio.Molecule_Mode) {
            const auto &e = Studio.Atom_Extent;
            ss::Set_Scene_Box(e[0], e[1], e[2], e[3], e[4], e[5]);
        }
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::array<float, 4> *view_;

    // The last RADIUS that read, kept for later lines. Atoms and bonds take a radius only from
    // their own line, while POLY widths and envelope edge widths fall back on this one.
    std::optional<float> radius_;
    float scale_ = 1.0f;
    bool group_ = false;
    bool in_block_ = false;
    bool first_genr_ = true;
    bool group_given_ = false; // SPACEG, SPGR or a GENR run
    bool centro_ = false;
    bool op_list_ = false;
    bool spherical_ = false;
    // Counts ATOM lines that made an atom; atoms added by MATOM lines do not raise it. While it is
    // 0, MATOM lines also add plain atoms and an operator list also sets the scene's space group.
    int atom_count_ = 0;
    int magnetic_count_ = 0;
    std::string lattice_;
    std::vector<Vec3> k_table_;
    std::vector<std::string> symm_;
    // Parallel to symm_: entry i holds the magnetic parts of operator i, so both lists must grow
    // and be cleared together.
    std::vector<std::vector<std::string>> msym_;
    int nmsym_ = 0;
    bool part_expected_ = false;
    lkrn_crystal_metrics::Cell_Type cell_;
    bool have_cell_ = false;

    // Values that keep what they held when a later line gives fewer numbers.
    Vec3 atom_x_{};
    std::string atom_label_, atom_symbol_;
    float conn_dmin_ = 0, conn_dmax_ = 0, bond_dmin_ = 0, bond_dmax_ = 0;
    std::string bond1_, bond2_, conn1_, conn2_, poly_name_;

    // The magnetic atom waiting for its SKP lines.
    bool skp_expected_ = false;
    std::string m_label_, m_symbol_;
    Vec3 m_x_{};
    ss::Magnetic_Envelope m_env_;
    std::vector<int> ik_, nsk_;
    std::vector<ss::Complex3> coef_;
    std::vector<float> phase_;
    std::vector<Colour> colours_;
    std::array<float, 7> skp_values_{};
    std::array<int, 2> skp_index_{};

    bool has_next() const { return next_ < lines_.size(); }

    // The line last taken (the run readers take several) did not make what it names.
    void skipped() {
        if (next_ == 0)
            return;
        Skipped_Lines.push_back("line " + rt::int_text(static_cast<long long>(next_)) + ": " +
                                std::string(lkrn_text::trim(lines_[next_ - 1])));
    }
    Line peek() const { return make_line(lines_[next_]); }

    void set_view(const ss::Quaternion &q) {
        Studio.View_Quaternion = q;
        *view_ = q;
    }

    void view_keywords(const Line &l) {
        // Turns z onto the given direction: the axis is z cross v, the angle the arc cosine of
        // v[2] / n. VIEW 1 0 0 gives the axis (0, 1, 0), 90 degrees and the quaternion (0.707, 0,
        // 0.707, 0). A zero vector, or one along z, yields no axis and leaves the view as it is.
        if (l.has("VIEW")) {
            std::array<float, 3> v{0, 0, 0};
            if (read_reals(l.after("VIEW"), v)) {
                const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                if (n > 1e-5f) {
                    Vec3 axis{-v[1] / n, v[0] / n, 0};
                    const float angle =
                        lkrn_math_general::acosd_sp(std::clamp(v[2] / n, -1.0f, 1.0f));
                    if (ss::Vector_Length(axis) > 1e-5f) {
                        axis = ss::Unit_Vector(axis);
                        const float s = lkrn_math_general::sind_sp(angle / 2);
                        set_view({lkrn_math_general::cosd_sp(angle / 2), s * axis[0], s * axis[1],
                                  s * axis[2]});
                    }
                }
            }
        }
        if (l.has("ROTXYZ")) {
            std::array<float, 3> a{0, 0, 0};
            if (read_reals(l.after("ROTXYZ"), a)) {
                using lkrn_math_general::cosd_sp, lkrn_math_general::sind_sp;
                const ss::Quaternion qx{cosd_sp(a[0] / 2), sind_sp(a[0] / 2), 0, 0};
                const ss::Quaternion qy{cosd_sp(a[1] / 2), 0, sind_sp(a[1] / 2), 0};
                const ss::Quaternion qz{cosd_sp(a[2] / 2), 0, 0, sind_sp(a[2] / 2)};
                set_view(ss::Quaternion_Product(ss::Quaternion_Product(qz, qy), qx));
            }
        }
        if (l.has("ROTAX")) {
            std::array<float, 4> a{0, 0, 0, 0};
            if (read_reals(l.after("ROTAX"), a))
                set_view(ss::Quaternion_From_Axis_Angle(a[0], Vec3{a[1], a[2], a[3]}));
        }
        if (l.has("SPHER")) {
            std::array<float, 2> a{0, 0};
            if (read_reals(l.after("SPHER"), a)) {
                using lkrn_math_general::cosd_sp, lkrn_math_general::sind_sp;
                // The same construction as VIEW with the direction given by two angles, a[0] from
                // z and a[1] round z from x: SPHER 90 0 has the axis (0, 1, 0), like VIEW 1 0 0.
                Vec3 axis{-sind_sp(a[1]) * sind_sp(a[0]), cosd_sp(a[1]) * sind_sp(a[0]), 0};
                if (ss::Vector_Length(axis) > 1e-5f) {
                    axis = ss::Unit_Vector(axis);
                    const float s = sind_sp(a[0] / 2);
                    set_view({cosd_sp(a[0] / 2), s * axis[0], s * axis[1], s * axis[2]});
                }
            }
        }
    }

    // Keywords are tested as substrings, one after another, so one line can set several things and
    // a keyword inside another counts too (EDGECOL also has EDGE). Colour, radius and block state
    // come first because the object keywords below use them.
    void line(const Line &l) {
        // Flags of the line.
        if (l.has("MOLECULE"))
            Studio.Molecule_Mode = true;
        if (l.has("U,V,W") || l.has("MX,MY,MZ") || l.has("SHUB"))
            op_list_ = true;
        if (l.has("ARROW_DISP"))
            Studio.Arrow_Offset = 0;
        if (l.has("SPHERICAL"))
            spherical_ = true;
        if (l.has("GROUP"))
            group_ = true;
        const bool hidden = l.has("NODISPLAY");
        const bool has_colour = l.has("COLOR");
        const bool has_radius = l.has("RADIUS");

        if (has_colour)
            read_reals(l.after("COLOR"), Studio.Colour_Register);
        if (has_radius) {
            // A number that does not read leaves radius_ alone, so the line then takes the last
            // good radius, if there was one.
            float r = radius_.value_or(0.0f);
            if (rt::read_list(l.after("RADIUS"), {r}) == 0)
                radius_ = r;
        }
        if (in_block_ && l.has("SCALE"))
            rt::read_list(l.after("SCALE"), {scale_});
        const std::optional<float> line_radius = has_radius ? radius_ : std::nullopt;
        const std::optional<Colour> line_colour =
            has_colour ? std::optional<Colour>(Studio.Colour_Register) : std::nullopt;

        if (view_)
            view_keywords(l);

        if (l.has("SPACEG"))
            ss::Set_Scene_Space_Group(
                lkrn_text::trim(left_adjusted(l.after("SPACEG")).substr(0, 80)));
        else if (l.has("SPGR"))
            ss::Set_Scene_Space_Group(
                lkrn_text::trim(left_adjusted(l.after("SPGR")).substr(0, 80)));
        group_given_ = group_given_ || l.has("SPACEG") || l.has("SPGR");

        // The group of a run of lines of one keyword (operators or generators) from this one.
        const auto group_of_run = [&](const char *key) {
            // Takes the following lines as long as they hold the same keyword and leaves next_ at
            // the first that does not. Clearing first_genr_ lets only one such run per file build
            // the group; a later GENR line passes on to the other tests.
            first_genr_ = false;
            group_given_ = true;
            std::vector<std::string> ops{std::string(lkrn_text::trim(l.after(key)))};
            while (has_next()) {
                const Line g = make_line(lines_[next_]);
                if (!g.has(key))
                    break;
                ops.emplace_back(lkrn_text::trim(g.after(key)));
                ++next_;
            }
            ss::Set_Scene_Space_Group(" ", &ops, static_cast<int>(ops.size()));
        };
        // A library structure file gives a group that no symbol names as a run of SYMM lines
        // before its atoms, as the suite's writers put it: outside a magnetic block and with
        // no group given before, that run builds the group as a run of GENR lines does.
        if (first_genr_ && !group_given_ && !in_block_ && l.has("SYMM") && !l.has("MSYM") &&
            l.text.find('{') == std::string::npos && !l.has("MAG_STRUCTURE")) {
            group_of_run("SYMM");
            return;
        }
        if (first_genr_ && l.has("GENR")) {
            group_of_run("GENR");
            return;
        }

        if ((!l.text.empty() && l.text[0] == '{') || l.has("MAG_STRUCTURE"))
            in_block_ = true;
        // END_MAG_STRUCTURE contains MAG_STRUCTURE, so the test above has just set in_block_; this
        // test must come second to take it back. The lists are emptied so that a following block
        // starts without these operators and k vectors.
        if ((!l.text.empty() && l.text[0] == '}') || l.has("END_MAG_STRUCTURE")) {
            in_block_ = false;
            k_table_.clear();
            symm_.clear();
            msym_.clear();
            nmsym_ = 0;
            part_expected_ = false;
        }

        if (l.has("BKG"))
            read_reals(l.after("BKG"), Studio.Background_Colour);

        if (l.has("BOX")) {
            std::array<float, 6> b{};
            if (Studio.Scene_Box) {
                const auto &x = *Studio.Scene_Box;
                b = {x.xmin, x.xmax, x.ymin, x.ymax, x.zmin, x.zmax};
            }
            // The window's box fields stop at 50 cells either way: a file beyond them asked
            // for up to 10^8 copies of each bond and never finished reading.
            const auto in_reach = [](float v) { return std::isfinite(v) && std::fabs(v) <= 50.0f; };
            if (read_reals(l.after("BOX"), b) && std::all_of(b.begin(), b.end(), in_reach)) {
                ss::Set_Scene_Box(b[0], b[1], b[2], b[3], b[4], b[5]);
            } else {
                ss::Reset_Scene_Box();
                skipped();
            }
        }

        if (l.has("CELL"))
            cell_line(l, hidden);

        // MATOM contains ATOM: without the block test a magnetic atom would be read here as well.
        if (!in_block_ && l.has("ATOM")) {
            if (read_atom_words(l.after("ATOM"), atom_label_, atom_symbol_, atom_x_)) {
                add_atom(atom_label_, atom_symbol_, atom_x_, line_radius, hidden, line_colour);
                ++atom_count_;
            } else {
                skipped();
            }
        }

        // BOND names are fitted to 10 characters like atom labels, CONN names below to 2 like atom
        // symbols. The radius is the line's own or 1; the remembered one is not used for either.
        if (l.has("BOND")) {
            if (rt::read_list(l.after("BOND"), {bond1_, bond2_, bond_dmin_, bond_dmax_}) == 0)
                ss::Add_Bond_Set(ss::Fit_Text(bond1_, 10), ss::Fit_Text(bond2_, 10), bond_dmin_,
                                 bond_dmax_, line_radius.value_or(1.0f), hidden, line_colour);
            else
                skipped();
        }

        if (l.has("POLY")) {
            if (rt::read_list(l.after("POLY"), {poly_name_}) == 0) {
                std::array<float, 3> ec{0, 0, 0};
                if (l.has("EDGECOL")) {
                    if (!read_reals(l.after("EDGECOL"), ec))
                        ec = {0, 0, 0};
                }
                if (Studio.Hooks.add_scene_polyhedron)
                    Studio.Hooks.add_scene_polyhedron(
                        ss::Fit_Text(poly_name_, 10), hidden, line_colour, l.has("EDGE"),
                        Colour{ec[0], ec[1], ec[2], 1.0f},
                        line_radius ? *line_radius : radius_.value_or(1.0f));
            }
        }

        if (l.has("CONN")) {
            const bool ok =
                rt::read_list(l.after("CONN"), {conn1_, conn2_, conn_dmin_, conn_dmax_}) == 0;
            Studio.Max_Conn_Distance = std::max(Studio.Max_Conn_Distance, conn_dmax_);
            if (ok)
                ss::Add_Conn_Set(ss::Fit_Text(conn1_, 2), ss::Fit_Text(conn2_, 2), conn_dmin_,
                                 conn_dmax_, line_radius.value_or(1.0f), hidden, line_colour);
            else
                skipped();
        }

        if (in_block_)
            magnetic_line(l, has_colour, line_radius, hidden, line_colour);
    }

    void cell_line(const Line &l, bool hidden) {
        std::string rest = l.after("CELL");
        rest = rest.substr(0, std::min<std::size_t>(rest.size(), 132));
        Remove_Parentheses(rest);
        std::array<float, 6> c{0, 0, 0, 0, 0, 0};
        if (read_reals(rest, c)) {
            // cell_ is the reader's own copy, needed later to turn spherical moments into crystal
            // components. The error flag is global to the crystal library, so it is read into
            // have_cell_ and then cleared before the next use.
            lkrn_crystal_metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell_);
            have_cell_ = !lkrn_crystal_metrics::ERR_Crys;
            lkrn_crystal_metrics::init_err_crys();
            ss::Set_Scene_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
            if (Studio.Scene_Cell) {
                Studio.Scene_Cell->nodisplay = hidden;
                Studio.Scene_Cell->multiple = l.has("MULTIPLE");
            }
        } else {
            ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
            skipped();
        }
    }

    void add_atom(const std::string &label, const std::string &symbol, const Vec3 &x,
                  const std::optional<float> &radius, bool hidden,
                  const std::optional<Colour> &colour) {
        auto &e = Studio.Atom_Extent;
        for (int i = 0; i < 3; ++i) {
            // The extent holds minimum and maximum in turn, e[2i] and e[2i+1] for axis i. Starting
            // from 2 and -2, atoms at x 0.1 and 0.8 leave 0.1 and 0.8.
            e[2 * i] = std::min(e[2 * i], x[i]);
            e[2 * i + 1] = std::max(e[2 * i + 1], x[i]);
        }
        ss::Add_Scene_Atom(label, symbol, x, 0.5f, radius ? *radius : ss::Element_Radius(symbol),
                           hidden, colour);
    }

    // A run of lines that each give three numbers after the keyword.
    void read_k_run(const Line &l, std::string_view kw, std::string_view continued) {
        // kw is what the numbers follow, continued what a next line must hold to belong to the
        // run. A line whose three numbers do not read adds no vector but does not end the run.
        auto take = [&](const Line &x) {
            std::array<float, 3> k{0, 0, 0};
            if (read_reals(x.after(kw), k))
                k_table_.push_back({k[0], k[1], k[2]});
        };
        take(l);
        while (has_next()) {
            const Line n = peek();
            if (!n.has(continued))
                break;
            ++next_;
            take(n);
        }
    }

    void magnetic_line(const Line &l, bool has_colour, const std::optional<float> &line_radius,
                       bool hidden, const std::optional<Colour> &line_colour) {
        if (l.has("LATTICE")) {
            // A leading minus marks a centrosymmetric group: "-P" sets centro_ and leaves P as the
            // lattice. Two characters are enough for the sign and the letter.
            std::string sym = left_adjusted(l.after("LATTICE")).substr(0, 2);
            if (!sym.empty() && sym[0] == '-') {
                sym.erase(0, 1);
                centro_ = true;
            }
            lattice_ = std::string(lkrn_text::trim(sym));
        }
        if (l.has("MAGCENT"))
            centro_ = true;

        // The blank matters: the words KVECT and SKP have a letter after the K and do not match.
        if (l.has("K ")) {
            read_k_run(l, "K", "K");
            return;
        }
        if (l.has("KVECT")) {
            read_k_run(l, "KVECT", "KVECT");
        } else if (l.has("SYMM")) {
            symm_.emplace_back(lkrn_text::trim(left_adjusted(l.after("SYMM")).substr(0, 80)));
            // The empty entry keeps msym_ in step with symm_ and is what add_part fills.
            // part_expected_ is raised only once it exists, so msym_.back() in add_part has an
            // element; an MSYM line with no SYMM before it is ignored.
            msym_.emplace_back();
            nmsym_ = 0;
            part_expected_ = true;
        } else if (l.has("MSYM")) {
            if (part_expected_) {
                add_part(l);
                while (has_next()) {
                    const Line n = peek();
                    if (!n.has("MSYM"))
                        break;
                    ++next_;
                    add_part(n);
                }
                part_expected_ = false;
            }
        } else if (op_list_ && symm_.empty()) {
            const std::size_t at = --next_;
            read_operator_list();
            if (next_ != at)
                return;
            // A line that ends the list at once (a MATOM, a "}") is read as it stands; read
            // again from the top it would end the list again, for ever.
            ++next_;
        }

        if (l.has("MATOM"))
            matom_line(l, has_colour, line_radius, hidden, line_colour);
        if (skp_expected_ && l.has("SKP"))
            skp_run(l);
    }

    void add_part(const Line &l) {
        ++nmsym_;
        msym_.back().emplace_back(lkrn_text::trim(left_adjusted(l.after("MSYM")).substr(0, 80)));
    }

    // Lines of "number operator magnetic-part" up to the first MATOM.
    void read_operator_list() {
        // Set by the first line whose third word holds neither u nor mx, and kept for the rest of
        // the list: from then on the third word is read as the number theta.
        bool time_reversal_form = false;
        while (has_next()) {
            const std::string &raw = lines_[next_];
            const std::string text = left_adjusted(raw);
            if (raw.find("MATOM") != std::string::npos || (!text.empty() && text[0] == '}'))
                break;
            ++next_;
            if (text.empty() || text[0] == '!' || text[0] == '#')
                continue;
            std::string s = lkrn_string_utilities::l_case(text.substr(0, text.find('!')));
            std::array<std::string, 10> w;
            int n = 0;
            lkrn_string_utilities::getword(s, w, n);
            lkrn_string_utilities::init_err_string();
            if (n < 3)
                continue;
            std::string part;
            if (!time_reversal_form && w[2].find('u') != std::string::npos) {
                part = std::string(lkrn_text::trim(w[2])) + ",0.0";
            } else if (!time_reversal_form && w[2].find("mx") != std::string::npos) {
                // "mx-my,-my,-mz" loses its m's and has x, y, z renamed: the part becomes
                // "u-v,-v,-w,0.0".
                for (char c : w[2]) {
                    if (c == 'm' || c == 'M' || c == ' ')
                        continue;
                    if (c == 'x' || c == 'X')
                        c = 'u';
                    else if (c == 'y' || c == 'Y')
                        c = 'v';
                    else if (c == 'z' || c == 'Z')
                        c = 'w';
                    part += c;
                }
                part += ",0.0";
            } else {
                time_reversal_form = true;
                cs::Rot3 R{};
                Vec3 t{};
                cs::read_xsym(w[1], 1, R, &t);
                cs::init_err_symm();
                int theta = 1;
                rt::read_list(w[2], {theta});
                // A moment is an axial vector, so it turns with det(R) times theta times R. For
                // -x,-y,-z with theta 1, det is -1, f is -1 and Rm is the identity: the part is
                // u,v,w, as inversion leaves a moment unchanged.
                const int f = lkrn_math_3d::determ_a_i(R) * theta;
                cs::Rot3 Rm{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        Rm(i, j) = f * R(i, j);
                part = cs::get_symsymbi(Rm, Vec3{0, 0, 0});
                for (char &c : part)
                    c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
                part += ",0.0";
            }
            symm_.push_back(w[1]);
            msym_.push_back({part});
            nmsym_ = 1;
        }
        part_expected_ = false;
        if (atom_count_ == 0 && !symm_.empty())
            ss::Set_Scene_Space_Group(" ", &symm_, static_cast<int>(symm_.size()), true);
    }

    void matom_line(const Line &l, bool has_colour, const std::optional<float> &line_radius,
                    bool hidden, const std::optional<Colour> &line_colour) {
        // The symmetry is handed over once, at the first MATOM, so the lattice, k vectors and
        // operators have to stand before it.
        if (magnetic_count_ == 0) {
            if (centro_) {
                // The count is taken before the loop because symm_ grows in it. Each operator gets
                // its product with the inversion: x,y,z+1/2 adds -x,-y,-z-1/2, stored at index n +
                // i. The magnetic part is copied unchanged, since inversion leaves an axial vector
                // as it is.
                const std::size_t n = symm_.size();
                for (std::size_t i = 0; i < n; ++i) {
                    cs::Rot3 R{};
                    Vec3 t{};
                    cs::read_xsym(symm_[i], 1, R, &t);
                    cs::init_err_symm();
                    cs::Rot3 mR{};
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b)
                            mR(a, b) = -R(a, b);
                    symm_.push_back(cs::get_symsymbi(mR, Vec3{-t[0], -t[1], -t[2]}));
                    msym_.push_back(msym_[i]);
                }
            }
            ss::Set_Magnetic_Symmetry(lattice_, k_table_, symm_, msym_,
                                      static_cast<int>(k_table_.size()),
                                      static_cast<int>(symm_.size()), nmsym_);
        }
        // Raised before the words are checked: a MATOM that does not read has still handed over
        // the symmetry, and the next one must not add the inverted operators again.
        ++magnetic_count_;
        if (!read_atom_words(l.after("MATOM"), m_label_, m_symbol_, m_x_)) {
            skipped();
            return;
        }
        skp_expected_ = true;
        ik_.clear();
        nsk_.clear();
        coef_.clear();
        phase_.clear();
        colours_.clear();
        // The SKP entries copy the register, so without a COLOR here the moments start in the
        // element's colour instead of the one left by an earlier line.
        if (!has_colour)
            Studio.Colour_Register = ss::Element_Colour(m_symbol_);
        if (atom_count_ == 0)
            add_atom(m_label_, m_symbol_, m_x_, line_radius, hidden, line_colour);
        m_env_ = ss::Magnetic_Envelope{};
        // ENVELOPCOL contains ENVELOP and EDGECOL contains EDGE, so giving a colour also turns the
        // feature on.
        m_env_.envelope = l.has("ENVELOP");
        m_env_.edge = l.has("EDGE");
        std::array<float, 3> ec{0, 0, 0};
        if (l.has("EDGECOL") && !read_reals(l.after("EDGECOL"), ec))
            ec = {0, 0, 0};
        m_env_.edge_colour = Colour{ec[0], ec[1], ec[2], 1.0f};
        if (l.has("ENVELOPCOL")) {
            Colour c{0, 0, 0, 0};
            if (read_reals(l.after("ENVELOPCOL"), c))
                m_env_.envelope_colour = c;
        }
        m_env_.edge_width = radius_;
    }

    void skp_entry(const Line &l) {
        std::string rest = l.after("SKP");
        rest = rest.substr(0, std::min<std::size_t>(rest.size(), 132));
        Remove_Parentheses(rest);
        auto &v = skp_values_;
        // Two indices, then seven numbers: three real parts, three imaginary parts and a phase.
        // "SKP 1 1 2 0 0 0 0 0 0.25" gives the coefficient (2, 0, 0) and the phase 0.25. A line
        // that is short adds nothing to the five lists, which therefore keep equal lengths.
        if (rt::read_list(rest, {skp_index_[0], skp_index_[1], rt::In(std::span<float>(v))}) != 0)
            return;
        Vec3 re{v[0], v[1], v[2]}, im{v[3], v[4], v[5]};
        if (spherical_) {
            // The second and third numbers change places in the call. The matrix then turns the
            // Cartesian vector into fractions of the cell edges, and the edge length turns these
            // into lengths along a, b and c: in a cubic cell of edge 4 a component 2 becomes 0.5
            // and then 2 again. With no usable cell the Cartesian values are kept.
            auto crystal = [&](const Vec3 &s) {
                const Vec3 c = lkrn_math_3d::get_cart_from_spher_sp(s[0], s[2], s[1], "D");
                if (!have_cell_)
                    return c;
                Vec3 out{};
                for (int i = 0; i < 3; ++i)
                    out[i] = (cell_.Orth_Cr_cel(i, 0) * c[0] + cell_.Orth_Cr_cel(i, 1) * c[1] +
                              cell_.Orth_Cr_cel(i, 2) * c[2]) *
                             cell_.cell[i];
                return out;
            };
            re = crystal(re);
            im = crystal(im);
        }
        ik_.push_back(skp_index_[0]);
        nsk_.push_back(skp_index_[1]);
        coef_.push_back({std::complex<float>(re[0], im[0]), std::complex<float>(re[1], im[1]),
                         std::complex<float>(re[2], im[2])});
        phase_.push_back(v[6]);
        colours_.push_back(Studio.Colour_Register);
    }

    void skp_run(const Line &l) {
        skp_entry(l);
        while (has_next()) {
            const Line n = peek();
            if (is_comment(n) || !n.has("SKP"))
                break;
            ++next_;
            // Lines taken here do not pass through line, so their COLOR has to be read here,
            // before the entry copies the register.
            if (n.has("COLOR"))
                read_reals(n.after("COLOR"), Studio.Colour_Register);
            skp_entry(n);
        }
        ss::Add_Magnetic_Atom(m_label_, m_symbol_, m_x_, ik_, nsk_, coef_, phase_, colours_, scale_,
                              false, group_, static_cast<int>(ik_.size()), m_env_);
        // SCALE and GROUP count for one magnetic atom; without the reset they would carry over to
        // the next.
        scale_ = 1.0f;
        group_ = false;
        skp_expected_ = false;
    }
};

} // namespace

// The reference stays on one list, which the next read that succeeds empties and refills; copy the
// lines to keep them longer.
const std::vector<std::string> &Lines_Not_Read() {
    return Skipped_Lines;
}

void Remove_Parentheses(std::string &text) {
    for (;;) {
        const std::size_t open = text.find('(');
        if (open == std::string::npos)
            return;
        // The search takes the first closing bracket: "0.25(3)" becomes "0.25   ", and in
        // "(a(b)c)" everything up to "b)" goes while "c)" stays. Blanks keep the length and the
        // gaps between words; each pass removes an opening bracket, so the loop ends.
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos)
            return;
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(open),
                  text.begin() + static_cast<std::ptrdiff_t>(close) + 1, ' ');
    }
}

std::string Read_Studio_File(std::string_view file_name, std::array<float, 4> *view, bool retry) {
    // The whole file is in memory and checked before anything is cleared, so a refused file leaves
    // the scene, and the list of skipped lines, as they were.
    std::optional<std::vector<std::string>> lines = read_all(file_name, retry);
    if (!lines)
        return rt::file_exists(file_name) ? "cannot be opened" : "does not exist";
    // An empty scene would show as the file's.
    if (std::none_of(lines->begin(), lines->end(), [](const std::string &l) {
            const Line k = make_line(l);
            return !lkrn_text::trim(k.text).empty() && !is_comment(k);
        }))
        return "holds nothing";
    ss::Reset_Scene_Box();
    ss::Clear_Scene_Atoms();
    ss::Clear_Bond_Sets();
    ss::Clear_Magnetic_Atoms();
    if (Studio.Hooks.clear_polyhedra)
        Studio.Hooks.clear_polyhedra();
    ss::Clear_Magnetic_Symmetry();
    if (view) {
        // Reset before reading, so a file without view keywords gives the unturned view and not
        // that of the file before.
        Studio.View_Quaternion = {1, 0, 0, 0};
        *view = Studio.View_Quaternion;
    }
    Studio.Arrow_Offset = -0.5f;
    Studio.Molecule_Mode = false;
    Studio.Max_Conn_Distance = 1.9f;
    Studio.Atom_Extent = {2, -2, 2, -2, 2, -2};
    // A file that names no group gets P 1; a symbol or an operator run read later replaces it.
    ss::Set_Scene_Space_Group("P 1");
    Skipped_Lines.clear();
    {
        // One master compilation for the whole read: one after each atom, as an atom added
        // alone has, made reading quadratic in the atom count. The master is only called
        // when the scene is drawn, after the read.
        Held_Hook held(Studio.Hooks.compile_atom_master_list);
        Reader(std::move(*lines), view).run();
    }
    // The hook is back by now because held went out of scope with the block above; this one call
    // stands in for those held back while atoms were added. Without atoms there is nothing to
    // compile.
    if (!Studio.Atoms.empty() && Studio.Hooks.compile_atom_master_list)
        Studio.Hooks.compile_atom_master_list();
    return {};
}

} // namespace lkrn_viewer_file
