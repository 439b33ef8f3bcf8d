// Space-group construction from an IT number, a Hermann-Mauguin or a Hall symbol,
// and the Wyckoff orbits of the group.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "library/symmetry/symmetry_operator_24.h"
#include "library/symmetry/symmetry_routes.h"
#include "library/symmetry/symmetry_support.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;
namespace tab = lkrn_symmetry_tables;

namespace {

constexpr int Max_Ops = 384;

// Number of leading numeric fields of the text and the integer part of the first, as written:
// 1E1 is group 10, not the 1 before its exponent.
int count_numbers(std::string_view text, int &first) {
    std::array<float, 20> vals{};
    std::array<int, 20> ints{};
    int count = 0;
    lkrn_string_utilities::getnum(text, vals, ints, count);
    first = lkrn_string_utilities::first_integer_part(text, ints, count);
    return count;
}

// Row index of a table find, -1 for none.
int index_of(const tab::Spgr_Info_Type *row) {
    return row ? static_cast<int>(row - tab::Spgr_Info.data()) : -1;
}
int find_hm(std::string_view ws) {
    return index_of(tab::find_spgr_info_hm(ws));
}
int find_hall(std::string_view ws) {
    return index_of(tab::find_spgr_info_hall(ws));
}
int find_number(int n) {
    return index_of(tab::find_spgr_info_num(n));
}
// A symbol as users write it ("Pnma", "P 21/c :1", "C m c e"), read as the one table row it
// names; -1 when it names none or several.
int find_spelling(std::string_view text) {
    return index_of(tab::find_spgr_info_spelling(text));
}

// Entries (1-based) whose HM symbols the HM decoder reads in another setting.
bool built_from_hall(int idx) {
    switch (idx + 1) {
    case 211:
    case 213:
    case 215:
    case 375:
    case 429:
    case 457:
    case 463:
        return true;
    default:
        return false;
    }
}

int generators_of_number(int n) {
    if (n <= 2)
        return 0;
    if (n <= 15)
        return 1;
    if (n <= 74)
        return 2;
    if (n <= 88)
        return 1;
    if (n <= 142)
        return 2;
    if (n <= 148)
        return 1;
    if (n <= 167)
        return 2;
    if (n <= 176)
        return 1;
    if (n <= 194)
        return 2;
    return 3;
}

void table_fields(Space_Group_Type &sg, int idx) {
    const tab::Spgr_Info_Type &e = tab::Spgr_Info[idx];
    sg.Number = e.IT_Num;
    sg.HM_Symbol = trim_right(e.HM_Symbol.substr(0, 12));
    sg.Hall_Symbol = trim_right(e.Hall_Symbol.substr(0, 16));
    get_laue_str(e.Laue_Num, sg.Laue_Class);
    get_pointgroup_str(e.PG_Num, sg.Point_Group);
    sg.Setting_Choice = trim_right(e.Setting_Info.substr(0, 5));
    for (int i = 0; i < 3; ++i) {
        sg.Asym_Unit[i][0] = static_cast<float>(e.Asu_Box[i]) / 24.0f;
        sg.Asym_Unit[i][1] = static_cast<float>(e.Asu_Box[i + 3]) / 24.0f;
    }
}

struct Decoded {
    int system = 0, centre = 1, lattice = 0, n = 0, ngen = 0;
    std::string bravais;
    Vec3f coords{};
};

void lattice_and_centre(Space_Group_Type &sg, const Decoded &d) {
    sg.Crystal_System = d.system >= 1 && d.system <= 7 ? std::string(Sys_Cry[d.system - 1]) : "";
    sg.Lattice_Letter = Lat_Symbol;
    sg.Bravais_Symbol = d.bravais;
    sg.Num_Centring = Lat_Count;
    sg.Latt_trans.assign(Lat_Vectors.begin(), Lat_Vectors.begin() + std::max(Lat_Count, 0));
    sg.Bravais_Text =
        d.lattice >= 1 && d.lattice <= 8 ? std::string(Lattice_Texts[d.lattice - 1]) : "";
    sg.Centre_Text = d.centre >= 0 && d.centre <= 2 ? std::string(Centre_Texts[d.centre]) : "";
    sg.Centre_Kind = d.centre;
    sg.Centre_Coords = d.coords;
}

// The Hall decoder keeps a bare "-1" (no translation letters) as an operator; the
// completion adds the inversion partners itself, so keep one operator of each pair. An
// origin shift puts that inversion at (-1, 2c).
void drop_inversion_partners(int &n, std::span<Rot3> rots, std::span<Vec3f> trs,
                             const Vec3f &centre) {
    const Vec3f twice = 2.0f * centre;
    bool has_inversion = false;
    for (int i = 0; i < n && !has_inversion; ++i)
        has_inversion = rots[i] == negate(identity_rot()) && zbelongv(trs[i] - twice);
    if (!has_inversion)
        return;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        Symmetry_Operator_Type partner{negate(rots[i]), modulo_lat(twice - trs[i])};
        bool twin = false;
        for (int k = 0; k < kept && !twin; ++k)
            twin = equal_symop(partner, Symmetry_Operator_Type{rots[k], modulo_lat(trs[k])});
        if (!twin) {
            rots[kept] = rots[i];
            trs[kept] = trs[i];
            ++kept;
        }
    }
    n = kept;
}

// The Wyckoff row of the group's setting. The table names each setting once, so a group
// given by its number or by another symbol of the same setting ("P 1 21/C 1" for "P 21/C")
// is found through the settings that share its Hall symbol, that is its operators.
const tab::Wyckoff_Info_Type *wyckoff_row(const Space_Group_Type &sg) {
    if (const tab::Wyckoff_Info_Type *w = tab::find_wyckoff_info(sg.HM_Symbol))
        return w;
    const std::string_view hall = trim(sg.Hall_Symbol);
    if (hall.empty())
        return nullptr;
    const auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) ==
                   std::toupper(static_cast<unsigned char>(y));
        });
    };
    for (const tab::Spgr_Info_Type &row : tab::Spgr_Info)
        if (same(trim(row.Hall_Symbol), hall))
            if (const tab::Wyckoff_Info_Type *w = tab::find_wyckoff_info(row.HM_Symbol))
                return w;
    return nullptr;
}

void fill_wyckoff(Space_Group_Type &sg) {
    const tab::Wyckoff_Info_Type *w = wyckoff_row(sg);
    if (!w)
        return;
    sg.Wyckoff.Orbit_Count = std::min(w->Num_Orbits, 26);
    for (int k = 0; k < sg.Wyckoff.Orbit_Count; ++k) {
        Wyckoff_Position_Type &o = sg.Wyckoff.Orbits[k];
        for (auto &t : o.Orbit_Points)
            t.clear();
        o.Point_Count = 0;
        if (!trim(w->Orbit_Rep[k]).empty())
            wyckoff_orbit(sg, w->Orbit_Rep[k], o.Point_Count, o.Orbit_Points);
        o.Orbit_Mult = sg.Num_Centring * o.Point_Count;
    }
}

} // namespace

void wyckoff_orbit(const Space_Group_Type &SpaceGroup, std::string_view Pos_Text, int &Point_Count,
                   std::span<std::string> Orbit_Texts) {
    for (auto &t : Orbit_Texts)
        t.clear();
    Point_Count = 0;
    if (trim_right(Pos_Text).empty() || Orbit_Texts.empty())
        return;
    Point_Count = 1;
    Orbit_Texts[0] = trim(Pos_Text);
    Rot3 P{};
    Vec3f p{};
    read_xsym(Pos_Text, 1, P, &p);
    ERR_Symm = false; // a special position has a singular matrix by nature
    const int L = std::max(SpaceGroup.Num_Centring, 1);
    const int n = SpaceGroup.Multiplicity / L;
    const int count = static_cast<int>(Orbit_Texts.size());
    for (int j = 1; j < n && j < static_cast<int>(SpaceGroup.SymOp.size()); ++j) {
        const Symmetry_Operator_Type &op = SpaceGroup.SymOp[j];
        Mat3f S{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    S[r][c] += static_cast<float>(op.Rot[r][k]) * static_cast<float>(P[k][c]);
        Vec3f s = mat_vec(op.Rot, p);
        for (int i = 0; i < 3; ++i)
            s[i] = frac_part10(s[i] + op.Tr[i]);
        std::string T = get_symsymbr(S, s);
        if (T.size() > 40)
            T.resize(40);
        auto known = [&](const std::string &t) {
            for (int q = 0; q < Point_Count; ++q)
                if (Orbit_Texts[q] == t)
                    return true;
            return false;
        };
        bool old = known(T);
        for (int c = 1; c < L && !old && c < static_cast<int>(SpaceGroup.Latt_trans.size()); ++c) {
            Vec3f s2{};
            for (int i = 0; i < 3; ++i)
                s2[i] = frac_part10(s[i] + SpaceGroup.Latt_trans[c][i]);
            std::string T2 = get_symsymbr(S, s2);
            if (T2.size() > 40)
                T2.resize(40);
            old = known(T2);
        }
        if (!old && Point_Count < count)
            Orbit_Texts[Point_Count++] = std::move(T);
    }
}

namespace {

// Work storage of one construction.
struct Construction {
    std::string ws, mode;
    std::string text; // the symbol given, or the table's symbol of the row its spelling names
    int idx = -1;
    bool fallback_hm = false;
    std::array<Rot3, Max_Ops> rots{};
    std::array<Vec3f, Max_Ops> trs{};
    Decoded d;

    // Everything but the work lists, which each decoder fills from its first entry.
    void reset() {
        ws.clear();
        mode.clear();
        text.clear();
        idx = -1;
        fallback_hm = false;
        d = Decoded{};
    }

    void decode_hall(std::string_view sym) {
        get_so_from_hall(d.system, d.centre, d.lattice, d.n, rots, trs, d.bravais, d.coords, d.ngen,
                         sym);
    }
    void decode_hm(std::string_view sym) {
        get_so_from_hms(d.system, d.centre, d.lattice, d.n, rots, trs, d.bravais, sym);
        d.coords = {0, 0, 0};
        d.ngen = 0;
    }
};

// The table row of an HM symbol: as written, else as users spell it; a row found by its
// spelling replaces the text given, so that the decoders read the table's symbol.
int find_hm_symbol(Construction &w) {
    int idx = find_hm(w.ws);
    if (idx < 0 && (idx = find_spelling(w.text)) >= 0)
        w.text = std::string(tab::Spgr_Info[idx].HM_Symbol);
    return idx;
}

// The directions of an HM symbol after its lattice letter, upper case: the blank-separated
// fields, or, written without blanks ("21/N21/M21/A", "M-3M", "P121"), a plane letter, a
// rotoinversion ("-3"), or an axis with its screw digit ("21", "65", lower than the order)
// and its plane after "/". Underscores are dropped. Empty when the text cannot be split so.
std::vector<std::string> split_directions(std::string_view body) {
    std::vector<std::string> dirs;
    std::string field;
    for (char c : body) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == '_')
            continue;
        if (c == ' ') {
            if (!field.empty())
                dirs.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty())
        dirs.push_back(std::move(field));
    if (dirs.size() != 1)
        return dirs;
    const std::string key = dirs[0];
    dirs.clear();
    const auto digit = [&](std::size_t i) {
        return i < key.size() && key[i] >= '1' && key[i] <= '6';
    };
    for (std::size_t i = 0; i < key.size();) {
        std::string d;
        if (std::isalpha(static_cast<unsigned char>(key[i]))) {
            d = key[i++];
        } else if (key[i] == '-' && digit(i + 1)) {
            d = key.substr(i, 2);
            i += 2;
        } else if (digit(i)) {
            d = key[i++];
            if (digit(i) && key[i] < d[0])
                d += key[i++];
        } else {
            return {};
        }
        if (i + 1 < key.size() && key[i] == '/' &&
            std::isalpha(static_cast<unsigned char>(key[i + 1]))) {
            d += key.substr(i, 2);
            i += 2;
        }
        dirs.push_back(d);
    }
    return dirs;
}

// The text before its ":" suffix in upper case, blanks and underscores dropped, and the
// position in the text of each character kept.
std::string symbol_key(std::string_view text, std::vector<std::size_t> &at) {
    const std::size_t colon = std::min(text.find(':'), text.size());
    std::string key;
    at.clear();
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        if (c == ' ' || c == '_')
            continue;
        key += c;
        at.push_back(i);
    }
    return key;
}

// The short symbol of a full one, blank-separated and with the suffix kept: "P 21/n 21/m
// 21/a" gives "P n m a", "F 4/m -3 2/m" "F m -3 m", "P 4/m 2/m 2/m" "P 4/m m m", "P -3 2/m 1"
// "P -3 m 1"; the axis before a plane goes, but for the principal axis of more than two
// folds outside the cubic groups and in the monoclinic full symbols. The text itself when
// it holds no such axis. Through `directions` the directions of the full symbol.
std::string short_of_full(std::string_view text, std::vector<std::string> &directions) {
    directions.clear();
    if (text.find('/') == std::string_view::npos)
        return std::string(text);
    std::vector<std::size_t> at;
    const std::string key = symbol_key(text, at);
    if (key.size() < 2 || std::string_view("PABCFIR").find(key[0]) == std::string_view::npos)
        return std::string(text);
    const std::string_view before = text.substr(0, std::min(text.find(':'), text.size()));
    const std::vector<std::string> dirs =
        split_directions(before.substr(std::min(before.find_first_not_of(' ') + 1, before.size())));
    if (dirs.empty() || dirs.size() > 3)
        return std::string(text);
    const bool cubic = dirs.size() >= 2 && (dirs[1] == "3" || dirs[1] == "-3");
    int not_one = 0;
    for (const std::string &d : dirs)
        not_one += d != "1";
    std::string out(1, key[0]);
    bool changed = false;
    directions = dirs;
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        std::string d = dirs[i];
        const std::size_t slash = d.find('/');
        const bool twofold = d[0] == '2';
        if (slash != std::string::npos && not_one > 1 && (cubic || twofold)) {
            d = d.substr(slash + 1);
            changed = true;
        }
        out += " " + d;
    }
    if (!changed)
        return std::string(text);
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos)
        out += std::string(text.substr(colon));
    return out;
}

// Whether each "2" or "21" of a full symbol along a cell axis of a primitive cell is that
// of the group, which holds either pure two-folds or screws along it (a centred cell holds
// both, and the symbol's choice between them is a convention). The directions are a, b, c
// in the orthorhombic and monoclinic symbols, the second is a in the tetragonal ones, the
// first a in the cubic ones; the diagonals and the hexagonal axes are not looked at.
bool twofolds_agree(const std::vector<std::string> &dirs, const Space_Group_Type &g) {
    if (g.Lattice_Letter != 'P' || g.Hexagonal)
        return true;
    const auto has = [](const std::string &d, const char *set) {
        return d.find_first_of(set) != std::string::npos;
    };
    const bool cubic = dirs.size() >= 2 && has(dirs[1], "3");
    const bool principal = !cubic && !dirs.empty() && has(dirs[0], "346");
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        const std::string axis = dirs[i].substr(0, dirs[i].find('/'));
        if (axis != "2" && axis != "21")
            continue;
        int k = static_cast<int>(i);
        if (cubic || principal)
            k = (cubic && i == 0) || (principal && i == 1) ? 0 : -1;
        if (k < 0)
            continue;
        bool pure = false, screw = false;
        for (const Symmetry_Operator_Type &op : g.SymOp) {
            bool along = true;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    along = along && op.Rot[r][c] == (r != c ? 0 : r == k ? 1 : -1);
            if (!along)
                continue;
            const float t = op.Tr[k] - std::floor(op.Tr[k] + 1e-4f);
            (std::abs(t) < 1e-3f ? pure : screw) = true;
        }
        if ((axis == "2" && !pure) || (axis == "21" && !screw))
            return false;
    }
    return true;
}

// The symbol with its "e" glide written as one of the two glides it stands for: "C m c e",
// "A e m 2", "C 2/m 2/c 21/e" and their other settings ("B m e b"). The plane is the one
// perpendicular to the axis of the centred face, which holds both glides; the first of the
// two is taken, as the table names these settings. An "e" elsewhere names no group and the
// text is kept for the decoders to refuse.
std::string with_e_glide_read(std::string_view text) {
    std::vector<std::size_t> at;
    const std::string key = symbol_key(text, at);
    const std::size_t e = key.find('E');
    if (e == std::string::npos || key.find('E', e + 1) != std::string::npos || key.size() < 2 ||
        key[0] < 'A' || key[0] > 'C')
        return std::string(text);
    const std::string_view before = text.substr(0, std::min(text.find(':'), text.size()));
    const std::vector<std::string> dirs =
        split_directions(before.substr(std::min(before.find_first_not_of(' ') + 1, before.size())));
    const std::size_t axis = static_cast<std::size_t>(key[0] - 'A');
    if (dirs.size() != 3 || dirs[axis].find('E') == std::string::npos)
        return std::string(text);
    for (const std::string &d : dirs)
        if (d.find_first_of("346") != std::string::npos)
            return std::string(text);
    const char was = text[at[e]];
    const auto written = [&](char glide) {
        std::string out(text);
        out[at[e]] = was == 'E' ? static_cast<char>(std::toupper(glide)) : glide;
        return out;
    };
    // The glide along the next axis (C a, A b, B c, as in C m m e = C m m a and its cyclic
    // settings) unless the table knows only the other.
    const std::string next = written("abc"[(axis + 1) % 3]);
    const std::string other = written("abc"[(axis + 2) % 3]);
    const auto known = [](const std::string &t) {
        std::vector<std::string> dirs;
        const std::string named = short_of_full(t, dirs);
        return find_hm(trim_right(upper(trim_left(named).substr(0, 20)))) >= 0 ||
               find_spelling(named) >= 0;
    };
    return !known(next) && known(other) ? other : next;
}

// Chooses the mode word and the table entry; false after a failure.
bool interpret(Construction &w, const std::vector<std::string> *Gen,
               std::optional<std::string_view> Mode, std::optional<std::string_view> Prefer_Hall) {
    int n = 0;
    if (Mode) {
        w.mode = upper(trim_left(*Mode).substr(0, 3));
        if (w.mode == "HMS")
            w.idx = find_hm_symbol(w);
        else if (w.mode == "ITC")
            w.idx = count_numbers(w.ws, n) >= 1 ? find_number(n) : find_hm(w.ws);
        else if (w.mode == "HAL")
            w.idx = find_hall(w.ws);
        // the settings the HM decoder reads in another setting go by their Hall symbol
        if (w.mode == "HMS" && w.idx >= 0 && built_from_hall(w.idx)) {
            w.mode = "HAL";
            w.ws = trim_right(tab::Spgr_Info[w.idx].Hall_Symbol);
        }
        return true;
    }
    if (count_numbers(w.ws, n) == 1) {
        if (n < 1 || n > 230) {
            set_error(" Number of Space Group out of limits");
            return false;
        }
        w.idx = find_number(n);
        if (w.idx >= 0)
            w.ws = trim_right(tab::Spgr_Info[w.idx].Hall_Symbol);
        w.mode = "HAL";
        return true;
    }
    // A Hall symbol of the table keeps its meaning where its blank-free form spells an HM
    // symbol of another group ("P 6 2" is P 6 2 2, not P 62).
    w.idx = find_hm(w.ws);
    if (w.idx < 0 && (w.idx = find_hall(w.ws)) >= 0) {
        w.mode = "HAL";
        return true;
    }
    if (w.idx < 0)
        w.idx = find_hm_symbol(w);
    if (w.idx >= 0) {
        w.mode = "HMS";
        if (Prefer_Hall || built_from_hall(w.idx)) {
            w.mode = "HAL";
            w.ws = trim_right(tab::Spgr_Info[w.idx].Hall_Symbol);
        }
        return true;
    }
    w.mode = Gen ? "GEN" : "HAL";
    w.fallback_hm = !Gen;
    return true;
}

void route_hall(Construction &w, Space_Group_Type &sg) {
    const std::string_view Spg_Text = w.text;
    if (w.idx >= 0)
        table_fields(sg, w.idx);
    else
        // A Hall symbol outside the table is read whole: a change of basis such as
        // "-P 2ac 2n (1 0 0)" runs past 16 characters, and a cut one is another group.
        w.ws = trim(upper(Spg_Text));
    w.decode_hall(w.ws);
    if (ERR_Symm && w.fallback_hm) {
        // A full HM symbol outside the table reads as no Hall symbol.
        const std::string hall_mess = ERR_Symm_Mess;
        w.decode_hm(Spg_Text.substr(0, 20));
        if (!ERR_Symm) {
            sg.HM_Symbol = trim_right(Spg_Text.substr(0, 20));
            sg.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
            sg.Num_Generators = 0;
            return;
        }
        // A text in the form of a Hall symbol is refused for what its Hall reading found.
        const bool hall_form =
            !w.ws.empty() && (w.ws[0] == '-' || w.ws.find('(') != std::string::npos);
        if (ERR_Symm_Mess.empty() || (hall_form && !hall_mess.empty()))
            ERR_Symm_Mess = hall_mess;
    }
    if (w.idx < 0)
        sg.Hall_Symbol = w.ws;
    sg.Setting_Type = "Generated from Hall symbol";
    sg.Num_Generators = std::max(w.d.ngen, 0);
}

void route_hm(Construction &w, Space_Group_Type &sg) {
    const std::string_view Spg_Text = w.text;
    const std::size_t colon = Spg_Text.find(':');
    if (w.idx >= 0)
        table_fields(sg, w.idx);
    else
        sg.HM_Symbol = trim_right(Spg_Text.substr(0, 20));
    if (colon == std::string_view::npos)
        w.decode_hm(Spg_Text.substr(0, 20));
    else if (w.idx >= 0)
        w.decode_hall(trim_right(tab::Spgr_Info[w.idx].Hall_Symbol));
    else
        w.decode_hm(Spg_Text.substr(0, colon));
    if (colon == std::string_view::npos || w.idx < 0) {
        sg.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
        sg.Num_Generators = w.idx >= 0 ? generators_of_number(sg.Number) : 0;
    } else {
        sg.Setting_Type = "Generated from Hall symbol";
        sg.Num_Generators = std::max(w.d.ngen, 0);
    }
}

// Routes that start from operators; the work is in the route functions of their own file.
void route_operators(Construction &w, std::string_view Spg_Text,
                     const std::vector<std::string> *Gen, std::optional<int> N_Gen,
                     Space_Group_Type &sg) {
    Route_Result rr;
    if (w.mode == "FIX" || w.mode == "GEN") {
        if (!Gen || !N_Gen) {
            set_error(w.mode == "FIX"
                          ? " Generators should be provided if FIX option is Used"
                          : " Generators should be provided in GEN calling Set_SpaceGroup");
            return;
        }
        if (w.mode == "FIX")
            route_fix(Spg_Text, *Gen, *N_Gen, sg, w.rots, w.trs, rr);
        else
            route_gen(*Gen, *N_Gen, sg, w.rots, w.trs, rr);
    } else {
        route_itc(Spg_Text, w.ws, w.idx, sg, w.rots, w.trs, rr);
        if (!ERR_Symm && w.idx >= 0) {
            table_fields(sg, w.idx);
            sg.Setting_Type = "Generated from explicit IT generators";
        } else if (!ERR_Symm) {
            sg.HM_Symbol = trim_right(Spg_Text.substr(0, 20));
        }
    }
    w.d = Decoded{rr.system, rr.centre, rr.lattice, rr.n, rr.ngen, rr.bravais, rr.coords};
}

// A decoded symbol outside the table can be no group at all ("C -2xvc" puts a quarter
// translation on a two-fold): the list must be closed, and its only pure translations
// the centring vectors. Operators are compared exactly in 24ths.
bool forms_space_group(const Space_Group_Type &sg) {
    std::unordered_set<Op24, Op24_Hash> ops;
    ops.reserve(sg.SymOp.size());
    int pure = 0;
    for (const Symmetry_Operator_Type &op : sg.SymOp) {
        if (!ops.insert(reduced(op24_of(op))).second)
            return false;
        if (op.Rot == identity_rot())
            ++pure;
    }
    if (pure != sg.Num_Centring)
        return false;
    for (const Op24 &a : ops)
        for (const Op24 &b : ops)
            if (!ops.count(reduced(compose(a, b))))
                return false;
    return true;
}

// The whole operator list as one text, independent of the order of the operators.
std::string operator_set_key(const std::vector<Symmetry_Operator_Type> &ops) {
    std::vector<std::string> keys;
    keys.reserve(ops.size());
    for (const Symmetry_Operator_Type &op : ops) {
        std::string k;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                k += static_cast<char>('1' + op.Rot[i][j]);
        for (int i = 0; i < 3; ++i) {
            const long v = std::lround(static_cast<double>(op.Tr[i]) * 24.0) % 24;
            k += static_cast<char>('a' + (v < 0 ? v + 24 : v));
        }
        keys.push_back(std::move(k));
    }
    std::sort(keys.begin(), keys.end());
    std::string joined;
    for (const std::string &k : keys)
        joined += k;
    return joined;
}

// First table row of each operator set, so that a group given by another symbol of a
// table setting (a full HM symbol, another spelling of its Hall symbol) takes that row's
// number and symbols. Filled once, before the first construction that needs it starts.
std::unordered_map<std::string, int> &settings_by_operators() {
    static std::unordered_map<std::string, int> rows;
    return rows;
}

void fill_settings_by_operators() {
    static bool filling = false;
    if (filling || !settings_by_operators().empty())
        return;
    filling = true;
    // The constructions below leave the module's lattice state as the last group's; the
    // caller's is what the construction that asked must keep when it fails.
    const char lat_symbol = Lat_Symbol;
    const int lat_number = Lat_Number, lat_count = Lat_Count;
    const auto lat_vectors = Lat_Vectors;
    const bool hexa_mode = Hexa_Mode;
    std::unordered_map<std::string, int> rows;
    for (std::size_t i = 0; i < tab::Spgr_Info.size(); ++i) {
        Space_Group_Type t;
        Set_SpaceGroup(trim(tab::Spgr_Info[i].Hall_Symbol), t, nullptr, std::nullopt, "HAL");
        if (!ERR_Symm)
            rows.emplace(operator_set_key(t.SymOp), static_cast<int>(i));
    }
    init_err_symm();
    Lat_Symbol = lat_symbol;
    Lat_Number = lat_number;
    Lat_Count = lat_count;
    Lat_Vectors = lat_vectors;
    Hexa_Mode = hexa_mode;
    settings_by_operators() = std::move(rows);
    filling = false;
}

int table_row_of_operators(const Space_Group_Type &sg) {
    const auto &rows = settings_by_operators();
    const auto it = rows.find(operator_set_key(sg.SymOp));
    return it == rows.end() ? -1 : it->second;
}

// Inversion partners, centring copies, texts, classes and Wyckoff orbits.
void complete(Construction &w, Space_Group_Type &sg) {
    int n = w.d.n;
    const bool fix = w.mode == "FIX"; // the caller's operators, unchanged
    if ((w.d.centre == 2 || w.d.centre == 0) && !fix)
        drop_inversion_partners(n, w.rots, w.trs, w.d.coords);
    sg.Num_Reduced_Ops = n;
    const int L = std::max(Lat_Count, 1);
    sg.Hexagonal = is_hexa(n, w.rots);
    Hexa_Mode = sg.Hexagonal;
    sg.Multiplicity = fix ? n : w.d.centre == 1 ? n * L : 2 * n * L;
    sg.SymOp.resize(sg.Multiplicity);
    for (int i = 0; i < n; ++i)
        sg.SymOp[i] = Symmetry_Operator_Type{w.rots[i], w.trs[i]};
    int m = n;
    if (!fix && (w.d.centre == 0 || w.d.centre == 2)) {
        for (int i = 0; i < n; ++i) {
            Vec3f t = w.d.centre == 0 ? 2.0f * sg.Centre_Coords - w.trs[i] : -w.trs[i];
            sg.SymOp[n + i] = Symmetry_Operator_Type{negate(w.rots[i]), modulo_lat(t)};
        }
        m = 2 * n;
    }
    int next = m;
    for (int c = 1; c < (fix ? 1 : L); ++c)
        for (int i = 0; i < m; ++i) {
            const Symmetry_Operator_Type &op = sg.SymOp[i];
            sg.SymOp[next++] = Symmetry_Operator_Type{op.Rot, modulo_lat(op.Tr + sg.Latt_trans[c])};
        }
    sg.SymopSymb.resize(sg.Multiplicity);
    for (int i = 0; i < sg.Multiplicity; ++i) {
        std::string &t = sg.SymopSymb[i] = get_symsymbi(sg.SymOp[i].Rot, sg.SymOp[i].Tr);
        if (t.size() > 50)
            t.resize(50);
    }
    if (w.idx < 0 && (w.mode == "HAL" || w.mode == "HMS") && !forms_space_group(sg)) {
        set_error(" The symbol does not give a space group: " + w.ws);
        return;
    }
    if (w.idx < 0 && (w.mode == "HAL" || w.mode == "HMS")) {
        w.idx = table_row_of_operators(sg);
        if (w.idx >= 0) {
            const std::string given = sg.HM_Symbol; // the caller's symbol, where one was read
            table_fields(sg, w.idx);
            if (!trim(given).empty())
                sg.HM_Symbol = given;
        }
    }
    if (w.idx < 0 && fix)
        fix_laue_pg(sg);
    else if (w.idx < 0)
        get_laue_pg(sg, sg.Laue_Class, sg.Point_Group);
    const int inv_at = fix ? inversion_index(sg) : n;
    if (sg.Centre_Kind == 0 && inv_at >= 0 && inv_at < sg.Multiplicity)
        sg.Centre_Text = trim_right(
            (std::string(trim_right(sg.Centre_Text)) + "  Gen(-1):" + fit(sg.SymopSymb[inv_at], 50))
                .substr(0, 80));
    if (w.mode == "GEN")
        get_hallsymb_from_gener(sg);
    else if (w.mode == "ITC")
        adopt_matching_setting(sg);
    if (trim_right(sg.HM_Symbol).empty())
        return;
    fill_wyckoff(sg);
    std::string &hm = sg.HM_Symbol;
    for (std::size_t i = 1; i < hm.size() && i < 20; ++i)
        if (hm[i] >= 'A' && hm[i] <= 'Z')
            hm[i] = static_cast<char>(hm[i] - 'A' + 'a');
}

// The record as a default-constructed one, field by field, keeping the storage of its
// texts: the Wyckoff block alone holds 1248 of them. Every field of the record is listed.
void reset_record(Space_Group_Type &g) {
    g.Number = 0;
    for (std::string *t : {&g.HM_Symbol, &g.Hall_Symbol, &g.Gen_Hall_Symbol, &g.Crystal_System,
                           &g.Laue_Class, &g.Point_Group, &g.Setting_Choice, &g.Setting_Type,
                           &g.Bravais_Symbol, &g.Bravais_Text, &g.Centre_Text})
        t->clear();
    g.Hexagonal = false;
    g.Lattice_Letter = ' ';
    g.Num_Centring = 0;
    g.Latt_trans.clear();
    g.Centre_Kind = 0;
    g.Centre_Coords = {};
    g.Num_Reduced_Ops = 0;
    g.Multiplicity = 0;
    g.Num_Generators = 0;
    g.SymOp.clear();
    g.SymopSymb.clear();
    g.Wyckoff.Orbit_Count = 0;
    for (Wyckoff_Position_Type &o : g.Wyckoff.Orbits) {
        o.Orbit_Mult = 0;
        o.Site_Symbol.clear();
        o.Point_Count = 0;
        o.Representative.clear();
        for (std::string &t : o.Orbit_Points)
            t.clear();
    }
    g.Asym_Unit = {};
}

} // namespace

void Set_SpaceGroup(std::string_view Spg_Text, Space_Group_Type &SpaceGroup,
                    const std::vector<std::string> *Gen, std::optional<int> N_Gen,
                    std::optional<std::string_view> Mode,
                    std::optional<std::string_view> Prefer_Hall) {
    reset_record(SpaceGroup);
    init_err_symm();
    for (auto &a : SpaceGroup.Asym_Unit)
        a[1] = 1.0f;
    // The tables hold constants: filled once, not rewritten at every construction
    // (rewriting the Wyckoff rows cost more than building most groups).
    if (tab::Spgr_Info.empty())
        tab::set_spgr_info();
    if (tab::Wyckoff_Info.empty())
        tab::set_wyckoff_info();
    std::string text = Gen ? std::string(Spg_Text) : with_e_glide_read(Spg_Text);
    const bool hms = !Mode || upper(trim_left(*Mode).substr(0, 3)) == "HMS";
    const bool table_text =
        hms && (find_hm(trim_right(upper(trim_left(text).substr(0, 20)))) >= 0 ||
                find_spelling(text) >= 0);
    // Only a group the table does not name by its text looks for its setting by its operators:
    // the other constructions, most of them, do not pay for building the table's groups.
    if (!Gen && !table_text)
        fill_settings_by_operators();
    static bool reading_full = false;
    if (!Gen && !reading_full && hms && !table_text) {
        // A full symbol goes by its short one, which the table knows with each origin choice,
        // once the two-fold axes it names along a cell axis are those of that group.
        std::vector<std::string> dirs;
        const std::string short_text = short_of_full(text, dirs);
        if (short_text != text) {
            Space_Group_Type b;
            reading_full = true;
            Set_SpaceGroup(short_text, b);
            reading_full = false;
            const bool read_short = !ERR_Symm;
            reset_record(SpaceGroup);
            init_err_symm();
            for (auto &u : SpaceGroup.Asym_Unit)
                u[1] = 1.0f;
            const bool rhombohedral = std::toupper(static_cast<unsigned char>(
                                          trim_left(short_text).substr(0, 1).front())) == 'R';
            if (read_short && !rhombohedral && !twofolds_agree(dirs, b)) {
                set_error(" The axes of the full symbol are not those of its group: " +
                          std::string(trim(Spg_Text)));
                return;
            }
            if (read_short)
                text = short_text;
        }
    }
    static Construction w;
    w.reset();
    w.text = text;
    w.ws = trim_right(upper(trim_left(w.text).substr(0, 20)));
    if (!interpret(w, Gen, Mode, Prefer_Hall))
        return;
    if (w.mode == "FIX" || w.mode == "GEN" || w.mode == "ITC") {
        route_operators(w, Spg_Text, Gen, N_Gen, SpaceGroup);
    } else if (w.mode == "HAL") {
        route_hall(w, SpaceGroup);
    } else if (w.mode == "HMS") {
        route_hm(w, SpaceGroup);
    } else {
        set_error(" Problems in SpaceGroup");
        return;
    }
    if (ERR_Symm)
        return;
    lattice_and_centre(SpaceGroup, w.d);
    complete(w, SpaceGroup);
}

} // namespace lkrn_crystallographic_symmetry
