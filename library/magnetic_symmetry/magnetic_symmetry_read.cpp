// Magnetic space group given operator by operator in control-file lines.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <algorithm>
#include <limits>
#include <string>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
using detail::set_error;

// Turns a range of control-file lines into a filled magnetic space group. The lines are consumed
// strictly forward: symbol line, counts, optional centring and anti-centring blocks, then one line
// for each listed operator. The counts fix the size of the operator arrays early, the listed
// operators fill the front of them, and a last step generates the rest from inversion and
// translations. A reading failure is reported through set_error and ends the work at once, so the
// group may then be partly filled.
constexpr std::size_t Line_Width = 132;

bool contains(std::string_view s, std::string_view key) {
    return s.find(key) != std::string_view::npos;
}

// Splits on blanks only; a run of blanks yields no empty word, while a tab stays part of its word.
std::vector<std::string> words_of(std::string_view s) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ')
            ++j;
        if (j > i)
            w.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

bool read_int(std::string_view text, int &v) {
    return lkrn_runtime::read_list(text, {v}) == 0;
}

// Three numbers, all of them: a list-directed slash would end the read early and leave the
// rest as it was, so that 0 1/4 3/4 gave the vector (0, 1, 0).
bool read_vector(std::string_view text, Vec3f &v) {
    return lkrn_runtime::read_list_all(text, {v[0], v[1], v[2]}) == 0;
}

// The magnetic matrix of a u,v,w text; the symmetry module keeps its own error state.
Rot3 read_moment_matrix(std::string_view uvw) {
    Rot3 m{};
    int time_rev = 0;
    // The text gets a fixed fourth field to complete the form passed to read_msymm. The time
    // reversal returned here is dropped, since the caller takes the phase from
    // get_shubnikov_operator_symbol instead.
    cs::read_msymm(std::string(uvw) + ",0.0", m, time_rev);
    return m;
}

// How the magnetic part of an operator line is written: a bare time-inversion number, a u,v,w text
// or an mx,my,mz text.
enum class Notation { Sign, Uvw, Mxyz };

// The parts of a group number n.m or n.m.k, each of digits; 0 for any other text.
int group_number_parts(std::string_view text) {
    // A dot counts only after a digit, and the text must end in a digit: 62.448 gives 2 and
    // 62.8.509 gives 3, while "62.", ".5" and an empty text give 0.
    int parts = 1;
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && digit) {
            ++parts;
            digit = false;
        } else {
            return 0;
        }
    }
    return digit ? parts : 0;
}

} // namespace

// Turns a matrix written in x,y,z into moment components: "x,-y,z" becomes "mx,-my,mz" with Mcif
// and "u,-v,w" without. Blanks are dropped; signs, digits and commas pass through.
std::string Moment_Symbol_From_Xyz(std::string_view Text, bool Mcif) {
    std::string out;
    for (char c : lkrn_text::trim_right(Text)) {
        if (c == ' ')
            continue;
        if (c == 'x' || c == 'y' || c == 'z') {
            if (Mcif) {
                out += 'm';
                out += c;
            } else {
                // Relies on x,y,z and u,v,w both being consecutive letters, so y, one past x,
                // gives v.
                out += static_cast<char>(c - 'x' + 'u');
            }
        } else {
            out += c;
        }
    }
    return out;
}

// N_Ini and N_End are 1-based and inclusive. The group is reset before Kind is looked at, so a
// kind other than pcr leaves it in its initial state. Only the first three characters of Kind
// count, in either case.
void Read_Magnetic_Space_Group(std::span<const std::string> Lines, int N_Ini, int N_End,
                               Magnetic_Space_Group_Type &MSpG, std::string_view Kind,
                               std::optional<std::string_view> Moment_Notation) {
    detail::clear_magnetic_space_group(MSpG);
    Init_Magnetic_Space_Group(MSpG);

    const std::string kind = lkrn_text::lower(lkrn_text::fit(Kind, 3));
    if (kind == "lkf") {
        lkrn_runtime::write_unit(6, "(A)", {" => LKF file not yet implemented!"});
        return;
    }
    if (kind != "pcr")
        return;

    // Must come before the first call of line(), which indexes Lines without a check of its own.
    // With no lines at all N_End becomes 0 and the range test below rejects the call.
    if (N_End > static_cast<int>(Lines.size()))
        N_End = static_cast<int>(Lines.size());
    // Every line is used through a copy cut at the width of a control-file line.
    auto line = [&](int i) { return std::string(Lines[i - 1].substr(0, Line_Width)); };

    if (N_Ini < 1 || N_Ini > N_End) {
        set_error(" The Magnetic Space Group symbol is not provided in the PCR file! ");
        return;
    }
    {
        const std::string l1 = line(N_Ini);
        const std::size_t m = l1.find("Magnetic Space group symbol");
        if (m == std::string::npos) {
            set_error(" The Magnetic Space Group symbol is not provided in the PCR file! ");
            return;
        }
        // The number starts after the six letters of "number" and one separator, hence j + 7.
        // Without that word, reading starts at position 6 and BNS_symbol is not set here.
        const std::size_t j = l1.find("number");
        const std::size_t from = j == std::string::npos ? 6 : j + 7;
        if (j != std::string::npos)
            MSpG.BNS_symbol = lkrn_text::trim_right(l1.substr(0, j));
        // Up to three characters before the key: "number:62.8.509  <--Magnetic ..."
        if (m >= 3 && m - 3 > from) {
            const std::string field = l1.substr(from, m - 3 - from);
            const std::string number(lkrn_text::trim_right(field));
            // Both kinds are met on the line: a BNS number has two parts (62.448), an OG one
            // three (62.8.509). A text of neither form is kept as given.
            const std::string bare(lkrn_text::trim(number));
            switch (group_number_parts(bare)) {
            case 2:
                MSpG.BNS_number = bare;
                break;
            case 3:
                MSpG.OG_number = bare;
                break;
            default:
                MSpG.OG_number = number;
            }
        }
    }

    int i_counts = 0;
    // The first line holding N_Clat is only a heading; the four values are expected on the line
    // right after it.
    for (int i = N_Ini + 1; i <= N_End; ++i)
        if (contains(line(i), "N_Clat")) {
            i_counts = i;
            break;
        }
    if (i_counts == 0) {
        set_error(" The number of symmetry operators is not provided in the PCR file! ");
        return;
    }
    int Nsym = 0, Cen = 0, N_Clat = 0, N_Ant = 0;
    const int i_values = i_counts + 1;
    // Every vector and operator takes a line of its own: vectors beyond the lines
    // left cannot be given, and counts whose product overflows the multiplicity
    // are no group.
    const long long room = static_cast<long long>(N_End) - i_values;
    // The order matters: the line must exist before it is read, and the counts are checked only
    // after a successful read. The factor 2 is the largest Centred value, so the int product for
    // Multip further down cannot overflow. A negative Nsym counts as 0 here and is refused by the
    // next test.
    if (i_values > N_End ||
        lkrn_runtime::read_list(line(i_values), {Nsym, Cen, N_Clat, N_Ant}) != 0 || N_Clat < 0 ||
        N_Ant < 0 || N_Clat > room || N_Ant > room ||
        (1LL + N_Clat + N_Ant) * 2 * std::max(Nsym, 0) > std::numeric_limits<int>::max()) {
        set_error(" Error reading Nsym, Cen, N_Clat, N_Ant in line: " +
                  (i_values > N_End ? std::string("(missing)") : line(i_values)));
        return;
    }
    if (Nsym <= 0) {
        set_error(" The number of symmetry operators is not provided in the PCR file! ");
        return;
    }
    // Only values above 2 are refused; zero or a negative code is taken as 1 below.
    if (Cen > 2) {
        set_error(" Wrong centrosymmetry code Cen (1 or 2) in line: " + line(i_values));
        return;
    }

    // The null translation is counted as well: it stays at index 0 of Latt_trans, and the vectors
    // read go in from index 1.
    MSpG.Num_Lat = N_Clat + 1;
    MSpG.Latt_trans.assign(static_cast<std::size_t>(MSpG.Num_Lat), Vec3f{});
    MSpG.Centred = Cen <= 0 ? 1 : Cen;
    MSpG.NumOps = Nsym;
    // Must equal the number of operators the completion step writes. With Nsym 4, Cen 2, N_Clat 1
    // and N_Ant 2 it is (1 + 1 + 2) * 2 * 4 = 32.
    MSpG.Multip = (N_Clat + 1 + N_Ant) * MSpG.Centred * Nsym;
    // More operators than lines end at the count of those given: room for the
    // lines is enough.
    const std::size_t multip = static_cast<std::size_t>(Nsym > room ? room : MSpG.Multip);
    MSpG.SymopSymb.assign(multip, std::string());
    MSpG.SymOp.assign(multip, Symmetry_Operator_Type{});
    MSpG.MSymopSymb.assign(multip, std::string());
    MSpG.MSymOp.assign(multip, Magnetic_Rotation_Type{});

    int next = i_values + 1; // first line after the blocks read so far
    auto read_block = [&](std::string_view key, std::string_view missing, std::string_view what,
                          std::vector<Vec3f> &dest, int first, int count) {
        // Finds the heading at or after next, then takes exactly count vectors from the lines
        // directly below it; comment lines are not skipped between them. The vectors are stored in
        // dest from index first, so dest must already be large enough.
        int header = 0;
        for (int i = next; i <= N_End; ++i)
            if (contains(line(i), key)) {
                header = i;
                break;
            }
        if (header == 0) {
            set_error(missing);
            return false;
        }
        for (int n = 0; n < count; ++n) {
            const int i = header + 1 + n;
            Vec3f v{};
            if (i > N_End || !read_vector(line(i), v)) {
                set_error(std::string(" Error reading ") + std::string(what) +
                          " in line: " + (i > N_End ? std::string("(missing)") : line(i)));
                return false;
            }
            dest[static_cast<std::size_t>(first + n)] = v;
        }
        // Moving next past the block means the centring block must precede the anti-centring one,
        // and the operators must follow both.
        next = header + 1 + count;
        return true;
    };
    if (N_Clat > 0 && !read_block("Centring vectors",
                                  " 'Centring vectors' line is not provided in the PCR file! ",
                                  "a centring vector", MSpG.Latt_trans, 1, N_Clat))
        return;
    if (N_Ant > 0) {
        // Unlike Latt_trans, this list has no null entry, so it is filled from index 0.
        MSpG.aLatt_trans.assign(static_cast<std::size_t>(N_Ant), Vec3f{});
        MSpG.Num_aLat = N_Ant;
        MSpG.MagType = 4;
        if (!read_block("Anti-Centring vectors",
                        " 'Anti-Centring vectors' line is not provided in the PCR file! ",
                        "an anti-centring vector", MSpG.aLatt_trans, 0, N_Ant))
            return;
    }

    // Operator lines: the first one decides the form of all.
    const bool use_mx = !Moment_Notation.has_value();
    int nw = 0;
    Notation notation = Notation::Sign;
    int k = 0;
    int last_line = next - 1;
    for (int i = next; i <= N_End && k < Nsym; ++i) {
        std::string l = line(i);
        if (!l.empty() && l[0] == '!')
            continue;
        last_line = i;
        // The word count includes the leading word of the line: 2 is an operator with its sign
        // after the last comma, 3 adds a magnetic part instead, and 4 has operator, magnetic part
        // and sign as separate words. A trailing '!' remark is cut first so that its words are not
        // counted.
        if (k == 0) {
            const std::size_t bang = l.find('!');
            if (bang != std::string::npos && bang > 0)
                l = l.substr(0, bang);
            nw = static_cast<int>(words_of(l).size());
            if (nw < 2 || nw > 4) {
                set_error(" Error in Shubnikov operator: " + l);
                return;
            }
            if (contains(l, "u") || contains(l, "U"))
                notation = Notation::Uvw;
            else if (contains(l, "mx") || contains(l, "MX"))
                notation = Notation::Mxyz;
            if (nw == 3 && notation == Notation::Sign) {
                // A third word that is neither a u,v,w nor an mx,my,mz part leaves no sign.
                set_error(" Shubnikov operator with neither a magnetic part nor a sign: " + l);
                return;
            }
        }
        // Everything before the first blank is skipped; it is not stored or checked against k.
        const std::size_t blank = l.find(' ');
        const std::string rest = blank == std::string::npos ? std::string() : l.substr(blank);
        std::string op_text, mag_text;
        int sign = 0;
        bool sign_ok = true;
        if (nw == 2) {
            // The last comma separates the sign from the operator: "1 x,-y,z,-1" gives x,-y,z and
            // -1.
            const std::size_t comma = rest.rfind(',');
            if (comma == std::string::npos) {
                sign_ok = false;
            } else {
                op_text = lkrn_text::trim(rest.substr(0, comma));
                sign_ok = read_int(rest.substr(comma + 1), sign);
            }
        } else {
            const std::vector<std::string> w = words_of(rest);
            if (!w.empty())
                op_text = w[0];
            if (w.size() > 1)
                mag_text = w[1];
            // The sign must be readable in the four-word form, but it enters the matrix only in
            // Sign notation; otherwise the magnetic text decides.
            if (nw == 4)
                sign_ok = w.size() > 2 && read_int(w[2], sign);
        }
        if (!sign_ok) {
            set_error(" Error reading the time inversion in line: " +
                      std::string(lkrn_text::trim_right(Lines[i - 1])));
            return;
        }
        const std::size_t s = static_cast<std::size_t>(k);
        MSpG.SymopSymb[s] = op_text;
        Rot3 R{};
        Vec3f t{};
        cs::read_xsym(op_text, 1, R, &t);
        MSpG.SymOp[s].Rot = R;
        MSpG.SymOp[s].Tr = t;
        Rot3 M{};
        if (notation == Notation::Sign) {
            // A moment is an axial vector, so it transforms with det(R) times R, times the time
            // inversion. For a mirror diag(1,1,-1) with sign 1 the determinant is -1 and M is
            // diag(-1,-1,1).
            M = R * (lkrn_math_3d::determ_a_i(R) * sign);
        } else if (notation == Notation::Uvw) {
            M = read_moment_matrix(mag_text);
        } else {
            std::string uvw;
            // Rewrites mx,my,mz as u,v,w for the shared matrix reader: "mx,-my,mz" becomes
            // "u,-v,w".
            for (char c : mag_text) {
                if (c == 'm' || c == 'M')
                    continue;
                if (c == 'x' || c == 'X')
                    c = 'u';
                else if (c == 'y' || c == 'Y')
                    c = 'v';
                else if (c == 'z' || c == 'Z')
                    c = 'w';
                if (c != ' ')
                    uvw += c;
            }
            M = read_moment_matrix(uvw);
        }
        MSpG.MSymOp[s].Rot = M;
        // Only the presence of Moment_Notation matters, not its text: when given, it turns off the
        // mx,my,mz output form even for input written that way.
        const bool mx_form = notation == Notation::Mxyz && use_mx;
        MSpG.mcif = mx_form;
        int time_rev = 1;
        const std::string shub =
            mx_form ? cs::get_shubnikov_operator_symbol(R, M, t, true, &time_rev)
                    : cs::get_shubnikov_operator_symbol(R, M, t, std::nullopt, &time_rev);
        // The phase is the time reversal the symbol call worked out from R and M, not the number
        // read from the line.
        MSpG.MSymOp[s].Phase = static_cast<float>(time_rev);
        if (mx_form) {
            const std::vector<std::string> w = words_of(shub);
            MSpG.MSymopSymb[s] = w.size() > 1 ? w[1] : std::string();
        } else {
            // Keeps what lies between the semicolon and the first closing bracket; if either is
            // missing or they are out of order, the symbol is left empty.
            const std::size_t a = shub.find(';');
            const std::size_t b = shub.find(')');
            MSpG.MSymopSymb[s] = (a != std::string::npos && b != std::string::npos && b > a)
                                     ? shub.substr(a + 1, b - a - 1)
                                     : std::string();
        }
        ++k;
    }
    // This exit also protects the completion: when Nsym exceeds the lines left, the arrays were
    // sized for those lines only, and k cannot reach Nsym.
    if (k < Nsym) {
        set_error(" Only " + lkrn_runtime::int_text(k) + " of the " + lkrn_runtime::int_text(Nsym) +
                  " Shubnikov operators are given, up to line " +
                  lkrn_runtime::int_text(last_line > 0 ? last_line : N_End));
        return;
    }

    // Completion: inversion partners, then centred and anti-centred copies.
    using lkrn_math_general::modulo_lat;
    const std::size_t nsym = static_cast<std::size_t>(Nsym);
    std::size_t n = nsym;
    // Writes one generated operator into slot n and moves on. The arrays are never resized here,
    // so the references passed in from their earlier entries stay valid. The translation is
    // reduced before its symbol is built, so both agree.
    auto add = [&](const Rot3 &R, const Vec3f &t, const Magnetic_Rotation_Type &m) {
        MSpG.SymOp[n].Rot = R;
        MSpG.SymOp[n].Tr = modulo_lat(t);
        MSpG.MSymOp[n] = m;
        MSpG.SymopSymb[n] = cs::get_symsymbi(R, MSpG.SymOp[n].Tr);
        MSpG.MSymopSymb[n] = Moment_Symbol_From_Xyz(cs::get_symsymbi(m.Rot, Vec3f{}), MSpG.mcif);
        ++n;
    };
    // Inversion at the origin changes the sign of rotation and translation but leaves an axial
    // moment alone, so the magnetic part is copied unchanged.
    if (Cen == 2)
        for (std::size_t i = 0; i < nsym; ++i)
            add(-MSpG.SymOp[i].Rot, -MSpG.SymOp[i].Tr, MSpG.MSymOp[i]);
    // Both loops below copy this same block, the listed operators plus their inversion partners.
    // With 4 operators and Cen 2 it is 8, so one centring and two anti-centring vectors add 8 and
    // 16, which makes 32. Using the growing n instead would overrun the arrays.
    const std::size_t base = n;
    for (std::size_t L = 1; L < MSpG.Latt_trans.size(); ++L)
        for (std::size_t i = 0; i < base; ++i)
            add(MSpG.SymOp[i].Rot, MSpG.SymOp[i].Tr + MSpG.Latt_trans[L], MSpG.MSymOp[i]);
    for (const Vec3f &A : MSpG.aLatt_trans)
        for (std::size_t i = 0; i < base; ++i) {
            // An anti-centring translation comes with time reversal: the rotation is kept, while
            // the moment matrix and the phase both change sign.
            Magnetic_Rotation_Type m{-MSpG.MSymOp[i].Rot, -MSpG.MSymOp[i].Phase};
            add(MSpG.SymOp[i].Rot, MSpG.SymOp[i].Tr + A, m);
        }
}

} // namespace lkrn_magnetic_symmetry
