// The magnetic block of the free-format structure file, from "mag_structure" to "end_mag".
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;
using detail::set_error;
using lkrn_text::trim;
using lkrn_text::trim_right;

// Lines are cut to this many characters after their leading blanks are dropped, so text beyond
// that point is not seen by the readers that work from lowered text.
constexpr std::size_t Line_Width = 132;

bool contains(std::string_view s, std::string_view key) {
    return s.find(key) != std::string_view::npos;
}

// Prefix test: a longer word also matches, so "magdom" accepts a "magdomt" line. A text shorter
// than the key gives false, because substr stops at the end.
bool starts(std::string_view s, std::string_view key) {
    return s.substr(0, key.size()) == key;
}

// From column c (1-based) to the end.
std::string from_column(std::string_view s, std::size_t c) {
    // Columns count from 1: for "magmod abc", column 8 gives "abc". A column past the end gives an
    // empty text instead of the exception substr would throw; c must be at least 1.
    return c - 1 < s.size() ? std::string(s.substr(c - 1)) : std::string();
}

std::string fmt(std::string_view f, const rt::OutList &items) {
    return rt::write_fmt(f, items);
}

// Every field to zero, texts empty and lists freed: the state of a record that no block
// was read into.
void zero_record(Magnetic_Symmetry_K_Type &M) {
    // The caller runs this before searching for the block, so a file without one hands back this
    // state together with the error.
    M = Magnetic_Symmetry_K_Type{};
    M.Model_Name.clear();
    M.Coeff_Frame.clear();
    M.Lattice_Type = '\0';
    M.Centred = 0;
    M.MCentred = 0;
    M.Num_Lat = 0;
}

// The phase after the last comma of a magnetic-matrix text; 0 when it cannot be read.
float phase_of(std::string_view text) {
    // For "u,v,w, 0.5" the last comma is the one before 0.5. In a text without a phase, such as
    // "u,v,w", what follows the last comma is "w", which is no number, so the result is 0.
    const std::size_t c = text.rfind(',');
    float p = 0.0f;
    // The value is cleared again on failure so that a partly completed read cannot leave something
    // in p.
    if (c == std::string_view::npos || rt::read_list(text.substr(c + 1), {p}) != 0)
        p = 0.0f;
    return p;
}

// Reads the lines between the two markers in one forward pass. walk picks a handler by the keyword
// that opens the line; a handler for a group of lines moves the shared index to the last line it
// used, so the loop goes on after it. Storage for operators and atoms must be sized before walk is
// called, as the handlers write by index.
class Block_Reader {
public:
    Block_Reader(const lkrn_structure_files::File_List_Type &f, Magnetic_Symmetry_K_Type &m,
                 lkrn_atoms::Matom_List_Type &a, Magdom_Type *d,
                 const lkrn_crystal_metrics::Cell_Type *c)
        : file_(f), M_(m), A_(a), D_(d), cell_(c) {}

    // Walks lines first..last; false on an error that ends the walk.
    bool walk(int first, int last);

    // Number of MSYM lines under the latest SYMM line. The caller takes the final value as N_Msym
    // and applies it to every operator, so the last operator decides.
    int n_msym_last = 0;
    // Number of SYMM lines stored so far. Lines that belong to an operator (MSYM, BASR, BASI)
    // refer to operator n_ops, at index n_ops - 1.
    int n_ops = 0;
    bool shubnikov_read = false;
    Shubnikov_Group_Type shub;
    // Length of each row of MSymopSymb, set by the caller before walk. At 0 the first MSYM line is
    // refused before the array is touched.
    std::size_t msym_capacity = 0;

private:
    // References and plain pointers to the caller's objects; the reader owns none of them and must
    // not outlive them. D_ and cell_ may be null.
    const lkrn_structure_files::File_List_Type &file_;
    Magnetic_Symmetry_K_Type &M_;
    lkrn_atoms::Matom_List_Type &A_;
    Magdom_Type *D_;
    const lkrn_crystal_metrics::Cell_Type *cell_;
    int first_ = 0, last_ = 0;

    // Once set, later groups with the same keyword are passed over, so the first complete group
    // counts.
    bool kvect_done = false, magdom_done = false;
    // These flags keep the order of keywords: icomp needs irreps before it, msym and basr need a
    // symm, skp and bfcoef need a matom. A group clears its flag when done, so a second group
    // under the same parent is ignored without an error.
    bool allow_icomp = false, allow_msym = false, allow_basr = false, allow_skp = false,
         allow_bf = false;
    // n_atom counts the atoms filled so far, and skp, chi and bfcoef act on atom n_atom.
    // magdom_label runs on over all domains, so population labels stay distinct.
    int n_atom = 0, n_kv = 0, magdom_label = 0;

    // Line numbers are 1-based throughout, the vector is 0-based. Case and leading blanks are kept
    // here.
    const std::string &raw(int i) const { return file_.line[static_cast<std::size_t>(i - 1)]; }
    // Leading blanks go first, so the fixed columns used by the handlers count from the start of
    // the keyword however far the line is indented. Lowering makes keywords independent of case,
    // but it also lowers names, which is why some handlers go back to raw.
    std::string text(int i) const {
        std::string t = lkrn_text::lower(lkrn_text::trim_left(raw(i)));
        if (t.size() > Line_Width)
            t.resize(Line_Width);
        return std::string(trim_right(t));
    }
    static bool skipped(const std::string &t) { return t.empty() || t[0] == '!' || t[0] == '#'; }
    // The next line of a group with this keyword after line i, comments passed over; 0 at the
    // first other line.
    int next_in_group(int &i, std::string_view key, bool echo = false) const {
        for (int j = i + 1; j <= last_; ++j) {
            const std::string t = text(j);
            if (skipped(t))
                continue;
            // The echo comes before the keyword test, so the line that ends the group is written
            // to unit 6 as well.
            if (echo)
                rt::write_unit(6, "(I6,A)", {j, "  -> " + t});
            if (starts(t, key)) {
                i = j;
                return j;
            }
            return 0;
        }
        return 0;
    }

    bool magdom(int &i);
    bool irreps(const std::string &t);
    bool icomp(int &i);
    bool basr(int &i);
    bool matom(int i);
    bool skp(int &i);
    bool chi(const std::string &t);
    bool bfcoef(int &i);
};

// Lines with a keyword that is not in this chain are passed over without an error. The order of
// lines matters: "spherical" must precede the skp lines it applies to, and irreps must precede
// icomp, basr and bfcoef.
bool Block_Reader::walk(int first, int last) {
    first_ = first;
    last_ = last;
    for (int i = first; i <= last; ++i) {
        const std::string t = text(i);
        if (skipped(t))
            continue;
        if (starts(t, "magmod")) {
            std::string name;
            if (rt::read_list(from_column(t, 8), {name}) != 0) {
                set_error(" Error reading magnetic model name in magnetic phase");
                return false;
            }
            M_.Model_Name = lkrn_text::trim_left(name).substr(0, 30);
        } else if (starts(t, "mag_field")) {
            float b = 0.0f;
            Vec3f d{};
            if (rt::read_list(from_column(t, 10), {b, d[0], d[1], d[2]}) != 0) {
                set_error(" Error reading magnetic field in magnetic phase");
                return false;
            }
            A_.Field_Strength = b;
            A_.Field_Direction = d;
            // Only a field above the threshold marks the structure as field-induced, which later
            // makes the caller take its operators from a space group line. "mag_field 0 0 0 1"
            // stores the direction but leaves the flag alone.
            if (b > 0.0001f)
                A_.Field_Induced = true;
        } else if (starts(t, "lattice")) {
            std::string l;
            if (rt::read_list(from_column(t, 9), {l}) != 0 || l.empty()) {
                set_error(" Error reading lattice type in magnetic phase");
                return false;
            }
            // A leading minus means a centre of symmetry: "lattice -c" gives Centred 2 and type
            // 'C', "lattice c" gives Centred 1 and 'C'. The letter is raised again because the
            // text was lowered and the translation table works on capitals.
            l = l.substr(0, 2);
            if (l[0] == '-') {
                M_.Centred = 2;
                M_.Lattice_Type =
                    l.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(l[1])))
                                 : ' ';
            } else {
                M_.Centred = 1;
                M_.Lattice_Type = static_cast<char>(std::toupper(static_cast<unsigned char>(l[0])));
            }
        } else if (starts(t, "spherical")) {
            // skp compares against this exact text to choose between spherical and crystal input.
            M_.Coeff_Frame = "Spherical_Frame";
            // There is no return here: the walk goes on with the error set, and skp then stores
            // zero crystal components because it has no cell to convert with.
            if (!cell_)
                set_error(" Cell argument is needed when Spherical components are used for "
                          "Fourier Coefficients!");
        } else if (starts(t, "magcent")) {
            // With this value the operators made by the centre of symmetry copy the magnetic
            // matrices unchanged; with 1 they are negated.
            M_.MCentred = 2;
        } else if (starts(t, "kvect")) {
            if (kvect_done)
                continue;
            // The group loops all follow this pattern: j looks ahead, and i is moved up only after
            // line j was read without error.
            int j = i;
            do {
                const std::string l = text(j);
                if (n_kv >= 12) {
                    set_error(" Too many propagation vectors, the maximum allowed is 12! ");
                    return false;
                }
                Vec3f k{};
                if (rt::read_list(from_column(l, 6), {k[0], k[1], k[2]}) != 0) {
                    set_error(" Error reading propagation vectors");
                    return false;
                }
                M_.kv[static_cast<std::size_t>(n_kv++)] = k;
                i = j;
            } while (next_in_group(j, "kvect") != 0);
            kvect_done = true;
        } else if (starts(t, "magdom")) {
            // Without a Domains argument these lines are stepped over one at a time.
            if (!D_ || magdom_done)
                continue;
            if (!magdom(i))
                return false;
        } else if (starts(t, "irreps")) {
            if (!irreps(t))
                return false;
            allow_icomp = true;
        } else if (starts(t, "icomp")) {
            if (!allow_icomp)
                continue;
            if (!icomp(i))
                return false;
            allow_icomp = false;
        } else if (starts(t, "shubnikov")) {
            // An earlier error can still be standing, since a spherical line without a cell does
            // not stop the walk. Testing before the call keeps it apart from an error raised by
            // the call itself.
            if (ERR_MagSym)
                return false;
            // Taken from the raw line because text would lower the letters of the group symbol.
            std::string s = from_column(raw(i), 10);
            s = lkrn_text::fit(lkrn_text::trim_left(s), 30);
            Set_Shubnikov_Group(s, shub, M_);
            if (ERR_MagSym)
                return false;
            // From here on symm, msym and basr lines are ignored, as the group has supplied the
            // symmetry.
            shubnikov_read = true;
            n_ops = 0;
            n_kv = 0;
        } else if (starts(t, "symm")) {
            if (shubnikov_read)
                continue;
            // SymopSymb has two halves. The lower one holds the operators read; the upper one is
            // kept for their images through the centre of symmetry, so just half the size may be
            // filled here.
            if (static_cast<std::size_t>(n_ops) >= M_.SymopSymb.size() / 2) {
                set_error(" Too many symmetry operators in the magnetic phase");
                return false;
            }
            M_.SymopSymb[static_cast<std::size_t>(n_ops++)] =
                std::string(trim(from_column(t, 5).substr(0, 40)));
            // Reset so that an operator without MSYM lines does not inherit the count of the one
            // before it.
            n_msym_last = 0;
            allow_msym = allow_basr = true;
        } else if (starts(t, "msym")) {
            if (shubnikov_read || !allow_msym)
                continue;
            int j = i, n = 0;
            do {
                // The row length came from the lines under the first operator, so an operator with
                // more MSYM lines than the first is refused. allow_msym being set guarantees n_ops
                // is at least 1 for the index below.
                if (static_cast<std::size_t>(n) >= msym_capacity) {
                    set_error(
                        fmt("(A,I3)",
                            {" More MSYM lines than allowed for symmetry operator #", n_ops}));
                    return false;
                }
                M_.MSymopSymb[static_cast<std::size_t>(n_ops - 1)][static_cast<std::size_t>(n++)] =
                    std::string(trim(from_column(text(j), 5).substr(0, 40)));
                i = j;
            } while (next_in_group(j, "msym") != 0);
            n_msym_last = n;
            allow_msym = false;
        } else if (starts(t, "basr")) {
            if (shubnikov_read || !allow_basr || n_ops == 0)
                continue;
            if (!basr(i))
                return false;
            allow_basr = false;
        } else if (starts(t, "matom")) {
            if (!matom(i))
                return false;
            allow_skp = allow_bf = true;
        } else if (starts(t, "skp")) {
            if (!allow_skp || n_atom == 0)
                continue;
            if (!skp(i))
                return false;
            allow_skp = false;
        } else if (starts(t, "chi")) {
            if (!chi(t))
                return false;
        } else if (starts(t, "bfcoef")) {
            if (!allow_bf || n_atom == 0)
                continue;
            if (!bfcoef(i))
                return false;
            allow_bf = false;
        }
    }
    // Stored at the end of the walk, so an early return on an error leaves n_kv in the record as
    // it was.
    M_.n_kv = n_kv;
    return true;
}

// Reads one domain per line, as an operator, an optional phase, a colon and one or two
// populations. The defaults the caller put in slot 0 are overwritten by the first line.
bool Block_Reader::magdom(int &i) {
    Magdom_Type &D = *D_;
    int j = i, n = 0;
    do {
        const std::string l = text(j);
        if (n >= 24) {
            set_error(" Too many magnetic S-domains, the maximum allowed is 24! ");
            return false;
        }
        if (contains(l, "twin"))
            D.twinned = true;
        // The colon separates the operator from the populations; splitting first keeps the commas
        // and numbers of one part out of the other.
        const std::size_t colon = l.find(':');
        const std::string head = l.substr(0, colon);
        const std::string tail = colon == std::string::npos ? std::string() : l.substr(colon + 1);
        float phase = 0.0f;
        Rot3 r{};
        // The longer keyword announces an operator in x,y,z form, the shorter one a magnetic
        // matrix in u,v,w form. One more letter in the keyword moves the operator from column 8 to
        // column 9.
        if (contains(l, "magdomt")) {
            std::string op = from_column(head, 9);
            std::array<int, 4> pos{};
            int nc = 0;
            lkrn_string_utilities::get_separator_pos(op, ',', pos, nc);
            // Comma positions count from 1. In "x,y,z,0.25" they are 2, 4 and 6: substr(6) gives
            // the phase "0.25" and substr(0, 5) leaves "x,y,z" for read_xsym. With two commas
            // there is no phase and it stays 0.
            if (nc >= 3) {
                if (rt::read_list(op.substr(static_cast<std::size_t>(pos[2])), {phase}) != 0)
                    phase = 0.0f;
                op = op.substr(0, static_cast<std::size_t>(pos[2] - 1));
            }
            cs::read_xsym(op, 1, r);
            D.operator_form = true;
        } else {
            const std::string op = from_column(head, 8);
            int tr = 0;
            cs::read_msymm(op, r, tr);
            phase = phase_of(op);
            D.operator_form = false;
        }
        D.domain_matrix[static_cast<std::size_t>(n)] = r;
        D.domain_translation[static_cast<std::size_t>(n)] = Vec3f{0, 0, 0};
        // A phase above the threshold means two chirality domains, so the line must carry two
        // populations instead of one.
        D.chirality_on = phase > 0.001f;
        auto &pop = D.population[static_cast<std::size_t>(n)];
        auto &lab = D.population_label[static_cast<std::size_t>(n)];
        const int st =
            D.chirality_on ? rt::read_list(tail, {pop[0], pop[1]}) : rt::read_list(tail, {pop[0]});
        if (st != 0) {
            set_error(" Error reading magnetic S-domains");
            return false;
        }
        // A domain with chirality uses up two numbers: if the first line has a phase, it gets
        // magdom01 and magdom02, and the next line starts at magdom03.
        lab[0] = "magdom" + fmt("(I2.2)", {++magdom_label});
        if (D.chirality_on)
            lab[1] = "magdom" + fmt("(I2.2)", {++magdom_label});
        ++n;
        i = j;
    } while (next_in_group(j, "magdom") != 0);
    D.domain_count = n;
    magdom_done = true;
    return true;
}

// Reads the number of representations and then one basis-function count for each. "irreps 2 3 -2"
// means two representations, with 3 and 2 functions; the minus sign says that the second also has
// imaginary parts, given on BASI lines.
bool Block_Reader::irreps(const std::string &t) {
    const std::string v = from_column(t, 7);
    int n = 0;
    if (rt::read_list(v, {n}) != 0) {
        set_error(" Error reading number of irreducible representations");
        return false;
    }
    // Checked before the second read, because n sets the length of the span over the four-element
    // array.
    if (n < 0 || n > 4) {
        set_error(" Too many irreducible representations, the maximum allowed is 4! ");
        return false;
    }
    M_.n_irreps = n;
    std::array<int, 4> nb{};
    // The list is read again from its start, so n is read a second time just to step past it to
    // the counts.
    if (rt::read_list(v, {n, std::span<int>(nb.data(), static_cast<std::size_t>(n))}) != 0) {
        set_error(" Error reading number of basis functions of irreducible representations");
        return false;
    }
    // The sign is a flag, so the limit applies to the absolute value. The fixed buffers in basr
    // and bfcoef rely on this limit of 12.
    for (int k = 0; k < n; ++k)
        if (std::abs(nb[static_cast<std::size_t>(k)]) > 12) {
            set_error(" Too many basis functions, the maximum allowed is 12! ");
            return false;
        }
    M_.N_Basis = nb;
    return true;
}

// Lines are matched to representations by order: the first belongs to the first one, and so on.
// Each carries as many flags as that representation has basis functions. Fewer lines than
// representations are accepted.
bool Block_Reader::icomp(int &i) {
    int j = i, r = 0;
    do {
        if (r >= M_.n_irreps) {
            set_error(" More ICOMP lines than irreducible representations");
            return false;
        }
        const std::size_t nb =
            static_cast<std::size_t>(std::abs(M_.N_Basis[static_cast<std::size_t>(r)]));
        auto &f = M_.Imag_Flags[static_cast<std::size_t>(r)];
        if (rt::read_list(from_column(text(j), 6), {std::span<int>(f.data(), nb)}) != 0) {
            set_error(" Error reading real/imaginary indicators of BF coeff. of irreducible "
                      "representations");
            return false;
        }
        ++r;
        i = j;
    } while (next_in_group(j, "icomp") != 0);
    return true;
}

// Reads the basis functions of operator n_ops, one BASR line per representation in order, each
// followed by a BASI line where N_Basis is negative. With no irreps line before it, the first line
// is refused.
bool Block_Reader::basr(int &i) {
    if (n_ops > 48) {
        set_error(" Basis functions are given for more than 48 symmetry operators! ");
        return false;
    }
    int j = i, r = 0;
    do {
        if (r >= M_.n_irreps) {
            set_error(fmt("(A,I3)", {" More BASR lines than irreducible representations for "
                                     "symmetry operator # ",
                                     n_ops}));
            return false;
        }
        const int nbs = M_.N_Basis[static_cast<std::size_t>(r)];
        const std::size_t nb = static_cast<std::size_t>(std::abs(nbs));
        // Sized for 12 functions of 3 components. im stays zero when there is no BASI line, which
        // makes the functions real.
        std::array<float, 36> re{}, im{};
        if (rt::read_list(from_column(text(j), 5), {std::span<float>(re.data(), 3 * nb)}) != 0) {
            set_error(fmt("(2(A,I3))", {" Error reading basis fuctions (BASR) of irrep ", r + 1,
                                        " for symmetry operator # ", n_ops}));
            return false;
        }
        i = j;
        if (nbs < 0) {
            int k = j;
            // A separate index k is used because BASI is a different keyword; comment lines may
            // stand between the pair, but no other line.
            if (next_in_group(k, "basi") == 0) {
                set_error(fmt("(2(A,I3))", {" Lacking BASI keyword of irrep ", r + 1,
                                            " for symmetry operator # ", n_ops}));
                return false;
            }
            if (rt::read_list(from_column(text(k), 5), {std::span<float>(im.data(), 3 * nb)}) !=
                0) {
                set_error(fmt("(2(A,I3))", {" Error reading basis fuctions (BASI) of irrep ", r + 1,
                                            " for symmetry operator # ", n_ops}));
                return false;
            }
            // Both indices move past the BASI line, otherwise the search for the next BASR would
            // meet it and end the group.
            i = j = k;
        }
        auto &bf =
            M_.Basis_Functions[static_cast<std::size_t>(r)][static_cast<std::size_t>(n_ops - 1)];
        // Values lie function by function: with nb = 2, entries 0 to 2 are the components of the
        // first function and 3 to 5 those of the second.
        for (std::size_t b = 0; b < nb; ++b)
            for (std::size_t c = 0; c < 3; ++c)
                bf[b][c] = std::complex<float>(re[3 * b + c], im[3 * b + c]);
        ++r;
    } while (next_in_group(j, "basr") != 0);
    return true;
}

// Fills the next free atom from label, scattering symbol, x, y, z, Biso and occupation, in that
// order. Once every allocated atom is filled, further lines are ignored and later skp or chi lines
// still go to the last atom.
bool Block_Reader::matom(int i) {
    if (n_atom >= A_.Natoms)
        return true;
    auto &a = A_.Atom[static_cast<std::size_t>(n_atom)];
    std::string label, symbol;
    Vec3f x{};
    float b = 0.0f, occ = 0.0f;
    // Read from the raw line so that the atom label keeps its case.
    const std::string line = from_column(std::string(trim_right(lkrn_text::trim_left(raw(i)))), 6);
    if (rt::read_list(line, {label, symbol, x[0], x[1], x[2], b, occ}) != 0) {
        set_error(fmt("(A,I4)", {" Error reading magnetic atom #", n_atom + 1}));
        return false;
    }
    a.Label = label.substr(0, 10);
    // Four characters is the width of the keys in the form-factor table it is matched against
    // later.
    a.Scatt_Symbol = symbol.substr(0, 4);
    a.X = x;
    a.Biso = b;
    a.Occ = occ;
    ++n_atom;
    return true;
}

// Each line gives a set number, a matrix number, three real and three imaginary components and a
// phase. The set number, not the line's place in the group, picks the slot: a line starting "skp 2
// 1" fills index 1.
bool Block_Reader::skp(int &i) {
    auto &a = A_.Atom[static_cast<std::size_t>(n_atom - 1)];
    const bool spherical = trim(M_.Coeff_Frame) == "Spherical_Frame";
    int j = i, n = 0;
    do {
        const std::string l = text(j);
        if (n >= 12) {
            set_error(" Too many Fourier Coefficients, the maximum allowed is 12! ");
            return false;
        }
        int ik = 0, im = 0;
        std::array<float, 6> v{};
        float ph = 0.0f;
        if (rt::read_list(from_column(l, 4), {ik, im, v[0], v[1], v[2], v[3], v[4], v[5], ph}) !=
            0) {
            set_error(fmt("(A,I3)", {" Error reading Fourier Coefficient #", n + 1}));
            return false;
        }
        if (ik < 1 || ik > 12) {
            set_error(" Fourier Coefficient set number outside 1 to 12 in line: " + l);
            return false;
        }
        ++n;
        const std::size_t s = static_cast<std::size_t>(ik - 1);
        a.Matrix_Index[s] = im;
        a.Mag_Phase[s] = ph;
        if (!spherical) {
            a.Sk_Real[s] = {v[0], v[1], v[2]};
            a.Sk_Imag[s] = {v[3], v[4], v[5]};
        } else {
            // The spherical values are kept as read, and the crystal components are worked out
            // beside them, so both forms are filled.
            a.Sk_Real_Sph[s] = {v[0], v[1], v[2]};
            a.Sk_Imag_Sph[s] = {v[3], v[4], v[5]};
            // part 0 takes v[0..2] into the real vector, part 1 takes v[3..5] into the imaginary
            // one. The two angles are passed in the opposite order to the one they are read in.
            for (int part = 0; part < 2; ++part) {
                // (modulus, azimuth, polar angle) to crystal components along the axes
                const Vec3f cart = lkrn_math_3d::get_cart_from_spher_sp(
                    v[3 * part], v[3 * part + 2], v[3 * part + 1], "D");
                auto &out = part == 0 ? a.Sk_Real[s] : a.Sk_Imag[s];
                for (int r = 0; r < 3; ++r) {
                    float sum = 0.0f;
                    // The matrix row turns the Cartesian vector into a fraction of the cell edge,
                    // and multiplying by the edge length gives the component along that axis. With
                    // orthogonal axes, an edge of 5 and a Cartesian component of 1, the fraction
                    // is 0.2 and the result 1.
                    if (cell_)
                        sum = cell_->Orth_Cr_cel(r, 0) * cart[0] +
                              cell_->Orth_Cr_cel(r, 1) * cart[1] +
                              cell_->Orth_Cr_cel(r, 2) * cart[2];
                    out[static_cast<std::size_t>(r)] = (cell_ ? cell_->cell[r] : 0.0f) * sum;
                }
            }
        }
        i = j;
    } while (next_in_group(j, "skp") != 0);
    a.N_Kvec = n;
    return true;
}

// Belongs to the latest atom read; a second chi line for the same atom overwrites the first.
bool Block_Reader::chi(const std::string &t) {
    if (n_atom == 0) {
        set_error(" Local susceptibility given before any magnetic atom");
        return false;
    }
    auto &a = A_.Atom[static_cast<std::size_t>(n_atom - 1)];
    std::array<float, 6> c{};
    if (rt::read_list(from_column(t, 4), {std::span<float>(c)}) != 0) {
        set_error(
            fmt("(A,I3)", {" Error reading Local Susceptibility Coefficient for atom #", n_atom}));
        return false;
    }
    for (int k = 0; k < 6; ++k)
        a.Chi[k] = c[static_cast<std::size_t>(k)];
    // Isotropic means three equal diagonal terms and vanishing off-diagonal ones, within 1e-5:
    // "0.2 0.2 0.2 0 0 0" gives "isotr", while changing the third value to 0.3 gives "aniso".
    const bool iso = std::abs(c[0] - c[1]) < 1e-5f && std::abs(c[1] - c[2]) < 1e-5f &&
                     std::abs(c[3]) + std::abs(c[4]) + std::abs(c[5]) < 1e-5f;
    a.Chi_Kind = iso ? "isotr" : "aniso";
    return true;
}

// Counterpart of skp for structures described by basis functions: each line gives a set number, a
// representation number, the coefficients and a phase.
bool Block_Reader::bfcoef(int &i) {
    auto &a = A_.Atom[static_cast<std::size_t>(n_atom - 1)];
    int j = i, n = 0;
    bool first = true;
    do {
        const std::string l = text(j);
        if (n >= 12) {
            set_error(" Too many sets of Coefficients, the maximum allowed is 12! ");
            return false;
        }
        const std::string v = from_column(l, 7);
        int ik = 0, im = 0;
        // The first read is just for the two numbers, since the representation decides how many
        // coefficients the full read below expects.
        if (rt::read_list(v, {ik, im}) != 0) {
            set_error(fmt("(A,I3)", {" Error reading Coefficient of Basis Functions #", n + 1}));
            return false;
        }
        // im is used as an index into N_Basis, so it must lie within the representations read.
        // Without an irreps line n_irreps does not admit a value and the line is refused.
        if (ik < 1 || ik > 12 || im < 1 || im > M_.n_irreps) {
            set_error(" Set or irreducible representation number out of range in line: " + l);
            return false;
        }
        const std::size_t nb =
            static_cast<std::size_t>(std::abs(M_.N_Basis[static_cast<std::size_t>(im - 1)]));
        std::array<float, 12> c{};
        float ph = 0.0f;
        if (rt::read_list(v, {ik, im, std::span<float>(c.data(), nb), ph}) != 0) {
            set_error(fmt("(A,I3)", {" Error reading Coefficient of Basis Functions #", n + 1}));
            return false;
        }
        ++n;
        const std::size_t s = static_cast<std::size_t>(ik - 1);
        a.Matrix_Index[s] = im;
        for (std::size_t k = 0; k < nb; ++k)
            a.Basis_Coef[s][k] = c[k];
        a.Mag_Phase[s] = ph;
        i = j;
        first = false;
    } while (next_in_group(j, "bfcoef", !first) != 0);
    a.N_Kvec = n;
    return true;
}

} // namespace

// Works in stages: find the block, count its lines to size the arrays, walk it, then turn operator
// texts into matrices and work out the lattice and multiplicity. N_Ini and N_End carry the search
// range in and the marker lines out, 0 for one not found. Errors are reported through the module's
// error state, and an early return leaves the outputs partly filled.
void Read_Magnetic_Structure_Lkf(const lkrn_structure_files::File_List_Type &File_Lines, int &N_Ini,
                                 int &N_End, Magnetic_Symmetry_K_Type &Mag_Struct,
                                 lkrn_atoms::Matom_List_Type &Atoms,
                                 Shubnikov_Group_Type *Shub_Group, Magdom_Type *Domains,
                                 const lkrn_crystal_metrics::Cell_Type *Cell) {
    if (Shub_Group)
        *Shub_Group = Shubnikov_Group_Type{};
    if (Domains)
        *Domains = Magdom_Type{};
    Atoms = lkrn_atoms::Matom_List_Type{};
    zero_record(Mag_Struct);
    Init_Err_MagSym();

    // The smaller of the two counts keeps every later line index inside the vector, whatever
    // nlines says.
    const int nlines = std::min(File_Lines.nlines, static_cast<int>(File_Lines.line.size()));
    if (N_Ini <= 0)
        N_Ini = 1;
    if (N_End <= 0 || N_End > nlines)
        N_End = nlines;
    auto low = [&](int i) {
        std::string t = lkrn_text::lower(
            lkrn_text::trim_left(File_Lines.line[static_cast<std::size_t>(i - 1)]));
        if (t.size() > Line_Width)
            t.resize(Line_Width);
        return t;
    };
    int ini = 0, end = 0;
    for (int i = N_Ini; i <= N_End; ++i) {
        const std::string t = low(i);
        // A "!" or "#" anywhere rules the line out here, unlike in the walk, where just the first
        // character counts. A marker line must therefore carry no trailing comment.
        if (contains(t, "!") || contains(t, "#"))
            continue;
        // A later opening marker replaces an earlier one, so the block starts at the last one
        // before the first "end_mag". If "end_mag" comes first, ini stays 0 and no block is
        // reported.
        if (starts(t, "mag_structure"))
            ini = i;
        if (starts(t, "end_mag")) {
            end = i;
            break;
        }
    }
    N_Ini = ini;
    N_End = end;
    if (ini == 0 || end == 0) {
        set_error(" No magnetic phase found in file!");
        return;
    }
    // Runs only once a block is found; otherwise the record keeps the state from zero_record.
    Init_Magnetic_Symmetry_K(Mag_Struct);

    // Counting pass. It looks for the keywords anywhere in a line, comments included, so it may
    // count more than the walk will store but not fewer SYMM or MATOM lines; the surplus is spare
    // room.
    std::size_t s = 0, m = 0, natoms = 0;
    bool after_symm = false, counting = false;
    for (int i = ini; i <= end; ++i) {
        const std::string t = low(i);
        // m is the number of MSYM lines directly below the first SYMM line, at most 8. The lines
        // SYMM, MSYM, MSYM, SYMM give m = 2: the second SYMM ends the count, and after_symm keeps
        // it from starting again.
        if (counting) {
            if (contains(t, "msym") && m < 8)
                ++m;
            else
                counting = false;
        }
        if (contains(t, "symm")) {
            ++s;
            if (!after_symm) {
                after_symm = true;
                counting = true;
            }
        }
        if (contains(t, "matom"))
            ++natoms;
    }
    if (s > 0) {
        // Two entries per operator: with 4 SYMM lines there are 8, indices 0 to 3 for the
        // operators and 4 to 7 for their images through a centre of symmetry.
        Mag_Struct.SymopSymb.assign(2 * s, std::string());
        Mag_Struct.SymOp.assign(2 * s, Symmetry_Operator_Type{});
        if (m > 0) {
            Mag_Struct.MSymopSymb.assign(2 * s, std::vector<std::string>(m));
            Mag_Struct.MSymOp.assign(2 * s, std::vector<Magnetic_Rotation_Type>(m));
        }
    }
    lkrn_atoms::Allocate_Matom_List(static_cast<int>(natoms), Atoms);
    // One identity domain with full population stands when the block has no magdom lines.
    if (Domains) {
        Domains->domain_count = 1;
        Domains->domain_matrix[0] = Rot3{1, 0, 0, 0, 1, 0, 0, 0, 1};
        Domains->population[0][0] = 1.0f;
    }

    Block_Reader reader(File_Lines, Mag_Struct, Atoms, Domains, Cell);
    reader.msym_capacity = m;
    // The "spherical" error lets the reading finish; the error stays.
    if (!reader.walk(ini + 1, end - 1))
        return;
    Mag_Struct.NumOps = reader.n_ops;

    int n_msym = reader.n_msym_last;
    // Operators read from symm lines are replaced here if the block has a space group line;
    // without one they stay.
    if (Atoms.Field_Induced) {
        // The space group of a structure induced by a field comes from its own block.
        for (int i = ini; i <= end; ++i) {
            const std::string t = low(i);
            if (!starts(t, "spg") && !starts(t, "spaceg"))
                continue;
            const std::string as_written(trim(File_Lines.line[static_cast<std::size_t>(i - 1)]));
            // The symbol is what follows the first blank, in its original case.
            const std::size_t b = as_written.find(' ');
            Space_Group_Type G;
            cs::Set_SpaceGroup(b == std::string::npos ? std::string() : as_written.substr(b + 1),
                               G);
            // At least 1, as it is a divisor below.
            const int nc = std::max(G.Num_Centring, 1);
            // For kinds 1 and 2 the reduced list is enough, since the images for kind 2 are built
            // further down. Any other kind gets no images, so all operators of one lattice point
            // are listed: multiplicity 8 with 2 centrings gives 4.
            const int nops =
                G.Centre_Kind == 1 || G.Centre_Kind == 2 ? G.Num_Reduced_Ops : G.Multiplicity / nc;
            // At least twice nops, so that the images through the centre have room in the upper
            // half.
            const std::size_t n = static_cast<std::size_t>(std::max(G.Multiplicity, 2 * nops));
            Mag_Struct.Centred = G.Centre_Kind;
            Mag_Struct.MCentred = 1;
            Mag_Struct.Lattice_Type = G.HM_Symbol.empty() ? 'P' : G.HM_Symbol[0];
            Mag_Struct.SymopSymb.assign(n, std::string());
            Mag_Struct.SymOp.assign(n, Symmetry_Operator_Type{});
            Mag_Struct.MSymopSymb.assign(n, std::vector<std::string>(1));
            Mag_Struct.MSymOp.assign(n, std::vector<Magnetic_Rotation_Type>(1));
            for (int k = 0; k < nops && k < static_cast<int>(G.SymopSymb.size()); ++k) {
                Mag_Struct.SymopSymb[k] = G.SymopSymb[k].substr(0, 40);
                // The magnetic matrix is the operator's own rotation, written without translation.
                // Shifting x, y, z to u, v, w turns "-x,y,-z" into "-u,v,-w", and the added ",
                // 0.0" is the phase that phase_of reads back.
                std::string u = cs::get_symsymbi(G.SymOp[k].Rot, Vec3f{0, 0, 0});
                for (char &c : u)
                    if (c >= 'x' && c <= 'z')
                        c = static_cast<char>(c - 'x' + 'u');
                Mag_Struct.MSymopSymb[k][0] = u + ", 0.0";
            }
            Mag_Struct.NumOps = nops;
            // Each operator now has a single magnetic matrix, and one propagation vector is
            // counted whatever number of kvect lines was read.
            n_msym = 1;
            Mag_Struct.n_kv = 1;
            break;
        }
    }

    // Form-factor index of each atom: its symbol among the keys of the first table.
    namespace st = lkrn_scattering_tables;
    // Must come before the size of the table is taken.
    st::Set_Magnetic_Form();
    const std::size_t nt = std::min<std::size_t>(st::Magnetic_j0.size(), 119);
    for (auto &a : Atoms.Atom) {
        const std::string key = lkrn_text::fit(lkrn_text::upper(a.Scatt_Symbol), 4);
        // The index is 1-based and 0 means that no key matched: a match at k = 4 stores 5. The
        // first matching key wins.
        a.Ind[0] = 0;
        for (std::size_t k = 0; k < nt; ++k)
            if (std::string_view(st::Magnetic_j0[k].Key.data(), 4) == key) {
                a.Ind[0] = static_cast<int>(k) + 1;
                break;
            }
    }

    Mag_Struct.N_Msym = n_msym;
    const int nops = Mag_Struct.NumOps;
    // Operators from symm lines and from a space group line both arrive as text and are decoded
    // here. The error state is tested after every call, so the message belongs to the operator
    // that failed.
    for (int k = 0; k < nops; ++k) {
        auto &op = Mag_Struct.SymOp[k];
        cs::read_xsym(Mag_Struct.SymopSymb[k], 1, op.Rot, &op.Tr);
        if (cs::ERR_Symm) {
            set_error(" Error reading symmetry: " + std::string(trim_right(cs::ERR_Symm_Mess)));
            return;
        }
        // The size tests cover blocks without MSYM lines, where MSymOp may be empty, and rows
        // shorter than n_msym.
        for (int j = 0; j < n_msym && k < static_cast<int>(Mag_Struct.MSymOp.size()) &&
                        j < static_cast<int>(Mag_Struct.MSymOp[k].size());
             ++j) {
            int tr = 0;
            auto &mo = Mag_Struct.MSymOp[k][j];
            cs::read_msymm(Mag_Struct.MSymopSymb[k][j], mo.Rot, tr);
            if (cs::ERR_Symm) {
                set_error(" Error reading symmetry: " + std::string(trim_right(cs::ERR_Symm_Mess)));
                return;
            }
            mo.Phase = phase_of(Mag_Struct.MSymopSymb[k][j]);
        }
    }
    // With the centre at the origin, operator k gets an image at nops + k with rotation and
    // translation negated. This needs the decoded operators from the loop above and arrays of at
    // least 2 * nops.
    if (Mag_Struct.Centred == 2) {
        for (int k = 0; k < nops; ++k) {
            const int m2 = nops + k;
            auto &op = Mag_Struct.SymOp[m2];
            op.Rot = -Mag_Struct.SymOp[k].Rot;
            for (int c = 0; c < 3; ++c) {
                const float v = -Mag_Struct.SymOp[k].Tr[c];
                // Brings the translation back into the range from 0 up to 1: 0.25 becomes -0.25
                // and then 0.75.
                op.Tr[c] = v - std::floor(v);
            }
            Mag_Struct.SymopSymb[m2] = cs::get_symsymbi(op.Rot, op.Tr);
            if (m2 < static_cast<int>(Mag_Struct.MSymOp.size()))
                for (int j = 0; j < n_msym && j < static_cast<int>(Mag_Struct.MSymOp[k].size());
                     ++j) {
                    const auto &src = Mag_Struct.MSymOp[k][j];
                    auto &dst = Mag_Struct.MSymOp[m2][j];
                    if (Mag_Struct.MCentred == 1) {
                        dst.Rot = -src.Rot;
                        dst.Phase = -src.Phase;
                    } else {
                        dst = src;
                    }
                }
        }
    }
    // Entry 0 stays the zero translation, so the cases fill from index 1 and Num_Lat counts the
    // zero one too.
    Mag_Struct.Latt_trans = {};
    switch (Mag_Struct.Lattice_Type) {
    case 'A':
        Mag_Struct.Num_Lat = 2;
        Mag_Struct.Latt_trans[1] = {0.0f, 0.5f, 0.5f};
        break;
    case 'B':
        Mag_Struct.Num_Lat = 2;
        Mag_Struct.Latt_trans[1] = {0.5f, 0.0f, 0.5f};
        break;
    case 'C':
        Mag_Struct.Num_Lat = 2;
        Mag_Struct.Latt_trans[1] = {0.5f, 0.5f, 0.0f};
        break;
    case 'I':
        Mag_Struct.Num_Lat = 2;
        Mag_Struct.Latt_trans[1] = {0.5f, 0.5f, 0.5f};
        break;
    case 'R':
        Mag_Struct.Num_Lat = 3;
        Mag_Struct.Latt_trans[1] = {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};
        Mag_Struct.Latt_trans[2] = {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
        break;
    case 'F':
        Mag_Struct.Num_Lat = 4;
        Mag_Struct.Latt_trans[1] = {0.0f, 0.5f, 0.5f};
        Mag_Struct.Latt_trans[2] = {0.5f, 0.0f, 0.5f};
        Mag_Struct.Latt_trans[3] = {0.5f, 0.5f, 0.0f};
        break;
    // Covers 'P' as well as a blank or unknown letter: just the zero translation.
    default:
        Mag_Struct.Num_Lat = 1;
    }
    // NumOps does not include the images, hence the factor 2: 4 operators with a centre and a C
    // lattice give 2 * 4 * 2 = 16, and without the centre 8. A field-induced structure is counted
    // without the factor for its other centre kinds, because its list is already complete.
    if (Mag_Struct.Centred == 2)
        Mag_Struct.Multip = 2 * nops * Mag_Struct.Num_Lat;
    else if (Mag_Struct.Centred == 1 || Atoms.Field_Induced)
        Mag_Struct.Multip = nops * Mag_Struct.Num_Lat;

    // Asking for the group makes the shubnikov line compulsory; when it is absent the error is
    // set, but the rest of the record is already filled.
    if (Shub_Group) {
        if (reader.shubnikov_read)
            *Shub_Group = reader.shub;
        else
            set_error(" Shubnikov Group has not been provided ");
    }
}

} // namespace lkrn_magnetic_symmetry
