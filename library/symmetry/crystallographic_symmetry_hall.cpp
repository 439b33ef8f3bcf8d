// Hall symbols: operators, lattice and centre of a group from its Hall symbol.
// Translations are held exactly in 24ths of a period until the operators are handed back.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "library/symmetry/symmetry_operator_24.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

namespace {

Op24 mul24(const Op24 &a, const Op24 &b) {
    return reduced(compose(a, b));
}

// Brings a translation (each 0..23) to its representative modulo the centring.
void reduce_centring(char lat, std::array<int, 3> &t) {
    auto sub = [&](int i, int j) {
        t[i] -= 12;
        t[j] -= 12;
    };
    switch (lat) {
    case 'A':
        if (t[1] >= 12 && t[2] >= 12)
            sub(1, 2);
        break;
    case 'B':
        if (t[0] >= 12 && t[2] >= 12)
            sub(0, 2);
        break;
    case 'C':
        if (t[0] >= 12 && t[1] >= 12)
            sub(0, 1);
        break;
    case 'I':
        if (t[0] >= 12 && t[1] >= 12 && t[2] >= 12)
            for (int &c : t)
                c -= 12;
        break;
    case 'R':
        // Subtract a centring vector only when it leaves every component in range.
        if (t[0] >= 16 && t[1] >= 8 && t[2] >= 8) {
            t[0] -= 16;
            t[1] -= 8;
            t[2] -= 8;
        } else if (t[0] >= 8 && t[1] >= 16 && t[2] >= 16) {
            t[0] -= 8;
            t[1] -= 16;
            t[2] -= 16;
        }
        break;
    case 'F':
        if (t[1] >= 12 && t[2] >= 12)
            sub(1, 2);
        else if (t[0] >= 12 && t[1] >= 12)
            sub(0, 1);
        else if (t[0] >= 12 && t[2] >= 12)
            sub(0, 2);
        break;
    default:
        break;
    }
}

bool centring_pattern(char lat, const std::array<int, 3> &s) {
    auto pair = [&](int i, int j) {
        return (s[i] == 0 && s[j] == 0) || (s[i] == 12 && s[j] == 12);
    };
    switch (lat) {
    case 'A':
        return pair(1, 2);
    case 'B':
        return pair(0, 2);
    case 'C':
        return pair(0, 1);
    case 'I':
        return s == std::array<int, 3>{0, 0, 0} || s == std::array<int, 3>{12, 12, 12};
    case 'R':
        return s == std::array<int, 3>{0, 0, 0} || s == std::array<int, 3>{16, 8, 8} ||
               s == std::array<int, 3>{8, 16, 16};
    case 'F':
        return pair(0, 1) || pair(0, 2) || pair(1, 2);
    default:
        return false;
    }
}

// True when t (24ths, each 0..23) is the zero vector or one of the lattice's own
// centring vectors; unlike the pattern above, every component counts.
bool is_centring_vector(char lat, const std::array<int, 3> &t) {
    using V = std::array<int, 3>;
    if (t == V{0, 0, 0})
        return true;
    switch (lat) {
    case 'A':
        return t == V{0, 12, 12};
    case 'B':
        return t == V{12, 0, 12};
    case 'C':
        return t == V{12, 12, 0};
    case 'I':
        return t == V{12, 12, 12};
    case 'R':
        return t == V{16, 8, 8} || t == V{8, 16, 16};
    case 'F':
        return t == V{0, 12, 12} || t == V{12, 0, 12} || t == V{12, 12, 0};
    default:
        return false;
    }
}

std::array<int, 3> trans_letter(char c) {
    switch (c) {
    case 'A':
        return {12, 0, 0};
    case 'B':
        return {0, 12, 0};
    case 'C':
        return {0, 0, 12};
    case 'N':
        return {12, 12, 12};
    case 'U':
        return {6, 0, 0};
    case 'V':
        return {0, 6, 0};
    case 'W':
        return {0, 0, 6};
    case 'D':
        return {6, 6, 6};
    default:
        return {-1, -1, -1};
    }
}

Rot3 rot_of(std::string_view triplet) {
    Rot3 r{};
    read_xsym(triplet, 1, r, nullptr, false);
    return r;
}

// Matrix of a rotation symbol; false for an order and axis that do not combine.
bool hall_matrix(int order, int axis, int first_axis, Rot3 &m) {
    static const Rot3 I = identity_rot();
    static const Rot3 r2x = rot_of("x,-y,-z"), r2y = rot_of("-x,y,-z"), r2z = rot_of("-x,-y,z");
    static const Rot3 r2px = rot_of("-x,-z,-y"), r2py = rot_of("-z,-y,-x"),
                      r2pz = rot_of("-y,-x,-z");
    static const Rot3 r2qx = rot_of("-x,z,y"), r2qy = rot_of("z,-y,x"), r2qz = rot_of("y,x,-z");
    static const Rot3 r3x = rot_of("x,-z,y-z"), r3y = rot_of("-x+z,y,-x"), r3z = rot_of("-y,x-y,z"),
                      r3s = rot_of("z,x,y");
    static const Rot3 r4x = rot_of("x,-z,y"), r4y = rot_of("z,y,-x"), r4z = rot_of("-y,x,z");
    static const Rot3 r6x = rot_of("x,y-z,y"), r6y = rot_of("z,y,-x+z"), r6z = rot_of("x-y,x,z");
    switch (order) {
    case 1:
        if (axis > 3)
            return false;
        m = I;
        return true;
    case 2:
        switch (axis) {
        case 1:
            m = r2x;
            return true;
        case 2:
            m = r2y;
            return true;
        case 3:
            m = r2z;
            return true;
        case 4:
            if (first_axis == 1)
                m = r2px;
            else if (first_axis == 2)
                m = r2py;
            else if (first_axis == 3 || first_axis == 6)
                m = r2pz;
            else
                return false;
            return true;
        case 5:
            if (first_axis == 1)
                m = r2qx;
            else if (first_axis == 2)
                m = r2qy;
            else if (first_axis == 3)
                m = r2qz;
            else
                return false;
            return true;
        default:
            return false;
        }
    case 3:
        switch (axis) {
        case 1:
            m = r3x;
            return true;
        case 2:
            m = r3y;
            return true;
        case 3:
            m = r3z;
            return true;
        case 6:
            m = r3s;
            return true;
        default:
            return false;
        }
    case 4:
        switch (axis) {
        case 1:
            m = r4x;
            return true;
        case 2:
            m = r4y;
            return true;
        case 3:
            m = r4z;
            return true;
        default:
            return false;
        }
    case 6:
        switch (axis) {
        case 1:
            m = r6x;
            return true;
        case 2:
            m = r6y;
            return true;
        case 3:
            m = r6z;
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// The origin shift "(a b c)" in twelfths: signed integers separated by blanks.
bool read_shift(std::string_view text, std::array<int, 3> &v) {
    v = {0, 0, 0};
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int sign = 1;
        if (text[i] == '-' || text[i] == '+') {
            sign = text[i] == '-' ? -1 : 1;
            ++i;
        }
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
        int val = 0;
        // twelfths count modulo the cell, which also keeps a long digit string in range
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            val = (val * 10 + (text[i++] - '0')) % 12;
        if (i < text.size() && text[i] != ' ')
            return false;
        if (count == 3)
            return false;
        v[count++] = sign * val;
    }
    return count == 3;
}

// One decoding: the symbol, a cursor over its elements and what the handlers found.
struct Hall_Reader {
    std::string buf;
    int len = 0; // the part of buf read as elements ("-1" with letters cut off)
    int lat_pos = 0;
    char lat = ' ';
    int lattice_number = 0;
    int centre = 1;
    Vec3f coords{};
    bool cut_shifted = false;
    std::array<int, 3> cut_shift{}; // twelfths, as the symbol writes them
    bool shifted = false;
    std::array<int, 3> shift{};
    std::array<Op24, 4> gen{};
    std::array<int, 4> gen_order{};
    int ngen = 0, first_order = 0, first_axis = 0;
};

// The lattice element: a leading "-" (centre at the origin) or a "-1" element written with
// translation letters (its centre; the element is cut off the symbol), and the letter.
bool read_lattice_and_centre(Hall_Reader &h) {
    const std::string &buf = h.buf;
    if (buf[0] == '-') {
        h.centre = 2;
        h.lat_pos = 1;
    } else {
        std::size_t paren = buf.find('(');
        std::string_view head = std::string_view(buf).substr(0, paren);
        std::size_t p = head.rfind("-1");
        if (p != std::string_view::npos) {
            std::array<int, 3> acc{};
            for (int k = static_cast<int>(p) + 2; k < h.len; ++k) {
                auto v = trans_letter(buf[k]);
                if (v[0] >= 0)
                    for (int c = 0; c < 3; ++c)
                        acc[c] += v[c];
            }
            for (int c = 0; c < 3; ++c) {
                acc[c] = acc[c] % 24;
                h.coords[c] = static_cast<float>(acc[c]) / 24.0f * 0.5f;
            }
            if (acc == std::array<int, 3>{0, 0, 0}) {
                h.centre = 2;
            } else {
                h.centre = 0;
                h.len = static_cast<int>(p) - 1;
            }
            // the cut must not lose an origin shift written after the "-1"
            if (h.centre == 0 && paren != std::string::npos) {
                std::size_t close = buf.rfind(')');
                if (close == std::string::npos || close < paren ||
                    !read_shift(std::string_view(buf).substr(paren + 1, close - paren - 1),
                                h.cut_shift)) {
                    set_error(" Wrong origin shift in the Hall symbol: " + buf);
                    return false;
                }
                h.cut_shifted = true;
            }
        }
    }
    h.lat = h.lat_pos < h.len ? buf[h.lat_pos] : ' ';
    if (std::string_view("PABCIRF").find(h.lat) == std::string_view::npos || h.lat == ' ') {
        set_error(" IBRAVL is Equal Zero");
        return false;
    }
    h.lattice_number = static_cast<int>(std::string_view("PABCIRF").find(h.lat)) + 1;
    // The first symbol is read two places after the letter: "P21/c" or "Fm3m" would lose
    // their first character and pass as another group.
    if (h.lat_pos + 1 < h.len && buf[h.lat_pos + 1] != ' ') {
        set_error(" A blank must follow the lattice letter of a Hall symbol: " + buf);
        return false;
    }
    // The reader would pass over any other character ("/" and "M" of an HM symbol).
    const std::size_t odd = buf.find_first_not_of(" -+()0123456789PABCIRFXYZNUVWD'\"*");
    if (odd != std::string::npos) {
        set_error(std::string(" Character ") + buf[odd] + " not allowed in a Hall symbol: " + buf);
        return false;
    }
    // "-1ac" on a B lattice is the inversion at the origin shifted by a centring vector.
    if (h.centre == 0) {
        std::array<int, 3> twice{};
        for (int c = 0; c < 3; ++c)
            twice[c] = mod24(static_cast<int>(std::lround(h.coords[c] * 48.0f)));
        if (is_centring_vector(h.lat, twice)) {
            h.centre = 2;
            h.coords = {0, 0, 0};
        }
    }
    return true;
}

// One matrix symbol, characters start..end: sign, order, then axis, screw and translation
// letters in any order. False (the flag set, no message) for what is no matrix symbol.
bool read_matrix_symbol(Hall_Reader &h, int start, int end) {
    const std::string &buf = h.buf;
    int sign = 1, op = start;
    if (buf[start] == '-') {
        sign = -1;
        op = start + 1;
    }
    const char oc = op <= end ? buf[op] : ' ';
    if (oc == ' ' || std::string_view("12346").find(oc) == std::string_view::npos || h.ngen == 4) {
        ERR_Symm = true;
        return false;
    }
    const int order = oc - '0';
    int axis = h.ngen == 0 ? 3 : 0;
    std::array<int, 3> acc{};
    auto default_axis = [&]() {
        if (h.ngen == 1)
            axis = (order == 2 && (h.first_order == 3 || h.first_order == 6)) ? 4 : 1;
        else if (h.ngen == 2)
            axis = order == 3 ? 6 : 1;
        else
            axis = 1;
    };
    for (int k = op + 1; k <= end; ++k) {
        const char c = buf[k];
        std::size_t ai = std::string_view("XYZ'\"*").find(c);
        if (ai != std::string_view::npos)
            axis = static_cast<int>(ai) + 1;
        if (axis == 0)
            default_axis();
        auto v = trans_letter(c);
        if (v[0] >= 0) {
            for (int q = 0; q < 3; ++q)
                acc[q] += v[q];
        } else if (c >= '1' && c <= '5') {
            if ((order != 3 && order != 4 && order != 6) || axis < 1 || axis > 3) {
                ERR_Symm = true;
                return false;
            }
            acc = {0, 0, 0};
            acc[axis - 1] = 24 * (c - '0') / order;
        }
    }
    if (axis == 0)
        default_axis();
    Rot3 m{};
    if (!hall_matrix(order, axis, h.ngen == 0 ? axis : h.first_axis, m)) {
        ERR_Symm = true;
        return false;
    }
    if (h.ngen == 0) {
        h.first_order = order;
        h.first_axis = axis;
    }
    h.gen[h.ngen].R = sign < 0 ? negate(m) : m;
    h.gen[h.ngen].t = acc;
    h.gen_order[h.ngen] = order;
    ++h.ngen;
    return true;
}

// The origin shift "(a b c)" that starts at start; it ends the symbol.
bool read_origin_shift(Hall_Reader &h, int start) {
    const std::string &buf = h.buf;
    std::size_t close = buf.rfind(')');
    std::string_view inner = std::string_view(buf).substr(
        start + 1, (close == std::string::npos || static_cast<int>(close) < start)
                       ? std::string::npos
                       : close - start - 1);
    // The shift ends the symbol: text after it would be dropped unread.
    if (close == std::string::npos || static_cast<int>(close) + 1 != h.len ||
        !read_shift(inner, h.shift)) {
        set_error(" Wrong origin shift in the Hall symbol: " + buf);
        return false;
    }
    h.shifted = true;
    return true;
}

// The elements after the lattice, one handler each; false after a failure.
bool read_elements(Hall_Reader &h) {
    int start = h.lat_pos + 2;
    while (start < h.len) {
        int end = start;
        if (h.buf[start] != ' ') {
            std::size_t b = h.buf.find(' ', start);
            end = (b == std::string::npos || static_cast<int>(b) >= h.len)
                      ? h.len - 1
                      : static_cast<int>(b) - 1;
        }
        if (h.buf[start] == '(')
            return read_origin_shift(h, start);
        if (!read_matrix_symbol(h, start, end))
            return false;
        start = end + 2;
    }
    return true;
}

// The shift moves the generators and the centre of a leading "-" or of a "-1" with
// letters as well: the inversion (-1, 2c) becomes (-1, 2c + 2v).
void apply_origin_shift(Hall_Reader &h) {
    if (h.cut_shifted) {
        h.shifted = true;
        h.shift = h.cut_shift;
    }
    if (!h.shifted)
        return;
    const std::array<int, 3> v{2 * h.shift[0], 2 * h.shift[1], 2 * h.shift[2]}; // in 24ths
    if (h.centre != 1) {
        std::array<int, 3> twice{};
        for (int c = 0; c < 3; ++c)
            twice[c] = mod24(static_cast<int>(std::lround(h.coords[c] * 48.0f)) + 2 * v[c]);
        if (is_centring_vector(h.lat, twice)) {
            h.centre = 2;
            h.coords = {0, 0, 0};
        } else {
            h.centre = 0;
            for (int c = 0; c < 3; ++c)
                h.coords[c] = static_cast<float>(twice[c]) / 48.0f;
        }
    }
    for (int g = 0; g < h.ngen; ++g)
        for (int i = 0; i < 3; ++i) {
            int rv = 0;
            for (int k = 0; k < 3; ++k)
                rv += h.gen[g].R[i][k] * v[k];
            h.gen[g].t[i] += v[i] - rv;
        }
}

// The reduced operators generated, one of each coset of the centring; false when the
// table of 24 overflows.
bool close_hall_group(Hall_Reader &h, std::array<Op24, 24> &table, int &count) {
    count = 1;
    table[0].R = identity_rot();
    // Equal to a listed operator, or to one shifted by a centring translation.
    auto known = [&](const Op24 &p) {
        for (int k = 0; k < count; ++k) {
            if (p.R != table[k].R)
                continue;
            if (p.t == table[k].t)
                return true;
            std::array<int, 3> s{}, d{};
            for (int c = 0; c < 3; ++c) {
                s[c] = mod24(p.t[c] + table[k].t[c]);
                d[c] = mod24(p.t[c] - table[k].t[c]);
            }
            if (centring_pattern(h.lat, s) || centring_pattern(h.lat, d))
                return true;
        }
        return false;
    };
    if (!(h.ngen == 1 && h.gen_order[0] == 1)) {
        for (int g = 0; g < h.ngen; ++g) {
            Op24 p = h.gen[g];
            p.t = mod24(p.t);
            // "P 1 1 1" would otherwise list the identity four times
            if (known(p))
                continue;
            if (count == 24)
                return false;
            table[count++] = p;
        }
    }
    bool grew = true;
    while (grew) {
        grew = false;
        const int n = count;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) {
                Op24 p = mul24(table[i], table[j]);
                reduce_centring(h.lat, p.t);
                if (known(p))
                    continue;
                if (count == 24)
                    return false;
                table[count++] = p;
                grew = true;
            }
    }
    return true;
}

} // namespace

void get_so_from_hall(int &System_Number, int &Centre_Kind, int &Lattice_Number, int &Num_Ops,
                      std::span<Rot3> Rotations, std::span<Vec3f> Translations,
                      std::string &Bravais_Symbol, Vec3f &Centre_Coords, int &Num_Generators,
                      std::string_view Hall_Symbol) {
    System_Number = 0;
    Centre_Kind = 1;
    Lattice_Number = 0;
    Num_Ops = 0;
    Num_Generators = 1;
    for (auto &r : Rotations)
        r = Rot3{};
    for (auto &t : Translations)
        t = {0, 0, 0};
    Bravais_Symbol.clear();
    Centre_Coords = {0, 0, 0};
    init_err_symm();

    Hall_Reader h;
    h.buf = upper(trim(Hall_Symbol));
    h.len = static_cast<int>(h.buf.size());
    if (h.len == 0) {
        set_error(" IBRAVL is Equal Zero");
        return;
    }
    // Outputs of the lattice element reach the caller also when a later element fails.
    const bool lattice_read = read_lattice_and_centre(h);
    Centre_Kind = h.centre;
    Centre_Coords = h.coords;
    Lattice_Number = h.lattice_number;
    if (!lattice_read)
        return;
    const bool elements_read = read_elements(h);
    Centre_Kind = h.centre;
    Centre_Coords = h.coords;
    if (!elements_read)
        return;
    Num_Generators = h.ngen;
    apply_origin_shift(h);
    Centre_Kind = h.centre;
    Centre_Coords = h.coords;

    std::array<Op24, 24> table{};
    int count = 0;
    if (!close_hall_group(h, table, count)) {
        set_error(" Dimension of Table exceeded (II)");
        return;
    }
    // An inversion reached only by the closure ("A -2a 2a") makes the group centric too.
    if (Centre_Kind == 1)
        for (int k = 0; k < count; ++k)
            if (table[k].R == negate(identity_rot())) {
                std::array<int, 3> t{};
                for (int c = 0; c < 3; ++c)
                    t[c] = mod24(table[k].t[c]);
                Centre_Kind = is_centring_vector(h.lat, t) ? 2 : 0;
                for (int c = 0; c < 3; ++c)
                    Centre_Coords[c] = Centre_Kind == 2 ? 0.0f : static_cast<float>(t[c]) / 48.0f;
                break;
            }
    if (static_cast<int>(Rotations.size()) < count ||
        static_cast<int>(Translations.size()) < count) {
        set_error(" Dimension of Table exceeded (II)");
        return;
    }
    Num_Ops = count;
    // The system counts axes of a list with one rotation of each +/- pair; a kept "-1"
    // would list both.
    std::array<Rot3, 24> rots{};
    int nrots = 0;
    for (int k = 0; k < count; ++k) {
        Rotations[k] = table[k].R;
        const Rot3 minus = negate(table[k].R);
        if (std::find(rots.begin(), rots.begin() + nrots, minus) == rots.begin() + nrots)
            rots[nrots++] = table[k].R;
        for (int c = 0; c < 3; ++c)
            Translations[k][c] = static_cast<float>(table[k].t[c]) / 24.0f;
    }
    char family = ' ';
    get_crystal_system_r_op(nrots, std::span<const Rot3>(rots.data(), nrots), System_Number,
                            family);
    if (ERR_Symm) {
        System_Number = 0;
        Num_Ops = 0;
        return;
    }
    Bravais_Symbol = std::string(1, family) + h.lat;
    latsym(std::string(1, h.lat));
}

} // namespace lkrn_crystallographic_symmetry
