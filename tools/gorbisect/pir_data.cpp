/*
 * Holds a table of irreducible representations in memory: it reads the table from a text file,
 * writes it back as a copy, and computes representation matrices of operators from it. The readers
 * fill the global PIR_Data once, and the later calls work from that store, so pir_data_read comes
 * first. The matrix of an operator is the product of a translation part, built from the record's
 * k-vectors, and a stored point part. Helpers report errors by throwing Failure, which the public
 * entry points turn into a false result plus ERR_PIR and ERR_PIR_Mess. Several routines share
 * static work buffers, so calls must not overlap between threads.
 */
#include "tools/gorbisect/pir_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pir_data {

namespace rt = lkrn_runtime;

namespace {

// The position of a letter selects the entry in both lattice tables below, so the three must keep
// the same order: P is entry 0 and R is entry 6.
constexpr std::string_view Lattice_Letters = "PABCFIR";
constexpr double Two_Pi = 6.283185307179586;
// Sines up to this size are left out of a translation matrix. A phase of pi gives a sine of about
// 1e-16 rather than 0, and such noise would otherwise appear as off-diagonal entries.
constexpr double Sine_Threshold = 1.0e-6;
constexpr double Test_Tolerance = 1.0e-6;
// The test parameters are single-precision values held as doubles.
constexpr double Test_Alpha = static_cast<double>(0.11f);
constexpr double Test_Beta = static_cast<double>(0.12f);
constexpr double Test_Gamma = static_cast<double>(0.13f);
constexpr double Sqrt2 = 1.4142135623730951;

using Mat3i = std::array<std::array<int, 3>, 3>;

// Each matrix takes a translation in conventional axes to primitive ones, where lattice
// translations have whole-number components. For C, (1,-1,0)/2 becomes (0,-2,0)/2 = (0,-1,0), a
// lattice vector, while (1,0,0)/2 becomes (1,-1,0)/2 and is none.
constexpr std::array<Mat3i, 7> Conventional_To_Primitive{{
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},    // P
    {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}},   // A
    {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},   // B
    {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},   // C
    {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, // F
    {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},    // I
    {{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}},  // R
}};

// Three primitive translations and their denominator.
struct Primitive_Set {
    // Each row is one translation, given as numerators over d in conventional axes.
    Mat3i v;
    int d;
};
// The generators must agree with the matrices above, which turn them into whole numbers. For R,
// (2,1,1)/3 maps to (3,0,0)/3 = (1,0,0).
constexpr std::array<Primitive_Set, 7> Primitive_Translations{{
    {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1},    // P
    {{{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}, 2},   // A
    {{{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}, 2},   // B
    {{{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}, 2},   // C
    {{{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}, 2},    // F
    {{{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}, 2}, // I
    {{{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}, 3}, // R
}};

// Internal exception of this file. Only guarded catches it for the caller, so a helper that may
// fail has to run inside guarded.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(std::string message) {
    throw Failure{std::move(message)};
}

// Runs f and turns a Failure into a false result with the error text set. Other exceptions pass
// through. A success does not reset ERR_PIR, so an earlier error stays visible until init_err_pir
// or pir_data_read clears it. The store is allocated here on first use, so that queries before any
// read find empty records instead of empty vectors.
template <class F> bool guarded(F &&f) {
    if (PIR_Data.irdim.empty())
        pir_data_clear();
    try {
        f();
        return true;
    } catch (const Failure &e) {
        ERR_PIR = true;
        ERR_PIR_Mess = e.message;
        return false;
    }
}

// Record numbers count from 1, the vectors from 0. The range of n is not checked here, so callers
// test it first.
std::size_t rec(int n) {
    return static_cast<std::size_t>(n - 1);
}
// Each record owns PIR_Max_Ops consecutive slots whether it uses them or not. Record 2, operator 3
// lands at PIR_Max_Ops + 2.
std::size_t opx(int n, int u) {
    return static_cast<std::size_t>(n - 1) * PIR_Max_Ops + static_cast<std::size_t>(u - 1);
}
// Column-major position of row i, column j, both counted from 1, with ld as the length of a stored
// column. For ld = 4, row 2 and column 3 give 2*4 + 1 = 9. Matrices passed between the routines
// here use this layout, but code_store is row by row.
std::size_t at(int i, int j, int ld) {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld) +
           static_cast<std::size_t>(i - 1);
}

// Cuts or fills with blanks to exactly n characters, so the quoted names in the written copy have
// a constant width.
std::string padded(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(n, s.size())));
    r.resize(n, ' ');
    return r;
}

// The first character of the group symbol is the centering letter. A record that was not read has
// a symbol of blanks and fails here. The caller must have checked n.
int lattice_index(int n, std::string_view routine) {
    const std::string &s = PIR_Data.sgsymbol[rec(n)];
    const std::size_t i = s.empty() ? std::string_view::npos : Lattice_Letters.find(s[0]);
    if (i == std::string_view::npos)
        fail("Error in " + std::string(routine) + "centering type not found");
    return static_cast<int>(i);
}

// Returns the 1-based position of the first constant within 1e-4 of x. Code 0 is therefore never
// produced and marks an unfilled entry. A value that matches no constant is an error, because the
// store can hold only codes.
std::uint8_t code_of(double x) {
    for (std::size_t k = 0; k < pir_constants.size(); ++k)
        if (std::abs(x - pir_constants[k]) < 1.0e-4)
            return static_cast<std::uint8_t>(k + 1);
    fail("Error in pir_data_constant: value of x not found.");
}

// Copies the 4x4 integer matrix, stored row by row. Its element [3][3] is the common denominator
// of the rotation and translation entries. A record that was not read has nops 0, so the check on
// u refuses it before op_start is used.
void unpack_operator(int n, int u, Op_Matrix &op) {
    if (n < 1 || n > PIR_Records)
        fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
    if (u < 1 || u > PIR_Data.nops[rec(n)])
        fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
    // The start positions are 1-based, hence the -1.
    const std::size_t p = static_cast<std::size_t>(PIR_Data.op_start[opx(n, u)] - 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            op[i][j] = PIR_Data.op_store[p + static_cast<std::size_t>(4 * i + j)];
}

// Expands the stored codes into the leading d by d corner of m, whose columns are nr long. Entries
// outside that corner keep their old content, so a caller that needs zeros there must clear m
// first.
void unpack_point(int n, int u, std::span<double> m, int nr) {
    const std::string r = "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of ";
    if (n < 1 || n > PIR_Records)
        fail(r + "irnumber");
    if (u < 1 || u > PIR_Data.nops[rec(n)])
        fail(r + "opnumber");
    const int d = PIR_Data.irdim[rec(n)];
    if (nr < d || m.size() < static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr))
        fail(r + "nr");
    const std::size_t p = static_cast<std::size_t>(PIR_Data.mat_start[opx(n, u)] - 1);
    // The codes lie row by row while m is column-major, so this loop also changes the layout. The
    // final -1 undoes the 1-based code.
    for (int i = 1; i <= d; ++i)
        for (int j = 1; j <= d; ++j)
            m[at(i, j, nr)] = pir_constants
                [PIR_Data.code_store[p + static_cast<std::size_t>(d * (i - 1) + j - 1)] - 1];
}

// Builds the matrix of a pure translation tv = (x,y,z,denominator). Each k-vector of the record
// owns one diagonal block of size d/g, filled with the cosine and sine of 2*pi*k.t. The parameters
// alpha, beta and gamma matter only for records whose k-vectors depend on them.
void translation(int n, double alpha, double beta, double gamma, const Rational_Vector &tv,
                 std::span<double> m, int nr) {
    const std::string r = "Error in pir_data_get_irmatrix_translation: invalid value of ";
    if (n < 1 || n > PIR_Records)
        fail(r + "irnumber");
    if (tv[3] == 0)
        fail(r + "tvector(4)");
    const int d = PIR_Data.irdim[rec(n)];
    if (nr < d || m.size() < static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr))
        fail(r + "nr");
    std::fill_n(m.begin(), static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr), 0.0);
    const double t[3] = {static_cast<double>(tv[0]) / tv[3], static_cast<double>(tv[1]) / tv[3],
                         static_cast<double>(tv[2]) / tv[3]};
    const int g = PIR_Data.nkvec[rec(n)];
    // Without k-vectors the result stays all zero, and the division by g below must not be
    // reached.
    if (g == 0)
        return;
    const int b = d / g;
    const int h = b / 2;
    const bool fixed = PIR_Data.kfixed[rec(n)] != 0;
    for (int a = 1; a <= g; ++a) {
        // Sixteen bytes per k-vector in four groups of three numerators and a denominator: the
        // constant part first, then the coefficients of alpha, beta and gamma.
        const std::size_t p =
            static_cast<std::size_t>(PIR_Data.kvec_start[rec(n)] - 1 + 16 * (a - 1));
        auto e = [&](int i) {
            return static_cast<double>(PIR_Data.kvec_store[p + static_cast<std::size_t>(i)]);
        };
        double phi = 0;
        for (int i = 1; i <= 3; ++i) {
            double k = e(i - 1) / e(3);
            if (!fixed) {
                // A parameter group with denominator 0 contributes nothing; the test also prevents
                // a division by zero.
                if (e(7) != 0)
                    k += e(3 + i) * alpha / e(7);
                if (e(11) != 0)
                    k += e(7 + i) * beta / e(11);
                if (e(15) != 0)
                    k += e(11 + i) * gamma / e(15);
            }
            phi += k * t[i - 1];
        }
        phi *= Two_Pi;
        const int o = (a - 1) * b;
        // With b = 2, k = 1/4 and t = 1 the phase is pi/2 and the block becomes 0 1 / -1 0. With k
        // = 1/2 the phase is pi, the cosine is -1 and the sine is dropped as noise.
        const double c = std::cos(phi), s = std::sin(phi);
        for (int q = 1; q <= b; ++q)
            m[at(o + q, o + q, nr)] = c;
        // The sine couples the first half of the block with the second, with opposite signs, which
        // makes the block a real rotation. A block of size 1 has no halves, so only its cosine is
        // stored.
        if (std::abs(s) > Sine_Threshold && h >= 1)
            for (int q = 1; q <= h; ++q) {
                m[at(o + q, o + h + q, nr)] = s;
                m[at(o + h + q, o + q, nr)] = -s;
            }
    }
}

// Work storage of the operator matrices, sized once.
std::vector<double> &work(int which) {
    // Each buffer is large enough for the largest dimension and is reused by every call. Its
    // content lasts only until the next call of irmatrix.
    static std::array<std::vector<double>, 2> w{std::vector<double>(PIR_Max_Dim * PIR_Max_Dim),
                                                std::vector<double>(PIR_Max_Dim * PIR_Max_Dim)};
    return w[static_cast<std::size_t>(which)];
}

// Finds the stored operator with the same rotation as P, takes the translation by which P differs
// from it, and multiplies the translation matrix by the stored point matrix. The translation
// stands on the left because P is the stored operator followed by that extra shift. Fails if the
// rotation is not in the record or the shift is not a lattice translation.
void irmatrix(int n, double alpha, double beta, double gamma, const Op_Matrix &P,
              std::span<double> m, int nr) {
    if (n < 1 || n > PIR_Records)
        fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
    const int letter = lattice_index(n, "pir_data_get_irmatrix: ");
    if (P[3][3] == 0)
        fail("Error in pir_data_get_irmatrix: operator not found");
    const int nops = PIR_Data.nops[rec(n)];
    Op_Matrix U{};
    int found = 0;
    for (int u = 1; u <= nops && found == 0; ++u) {
        unpack_operator(n, u, U);
        // A denominator of 0 marks an entry without an operator, and the comparison below divides
        // by it.
        if (U[3][3] == 0)
            continue;
        bool same = true;
        // The rotation entries are multiples of the denominator, so the divisions give whole
        // numbers. An entry 2 over denominator 2 thus equals an entry 1 over denominator 1, and P
        // may have another denominator than U.
        for (int i = 0; i < 3 && same; ++i)
            for (int j = 0; j < 3 && same; ++j)
                same = P[i][j] / P[3][3] == U[i][j] / U[3][3];
        if (same)
            found = u;
    }
    if (found == 0)
        fail("Error in pir_data_get_irmatrix: operator not found");
    // The difference P - U over the product of both denominators. For P with 3/2 and U with 1/2
    // the numerator is 2*3 - 1*2 = 4 over 4, which reduces to 1.
    Rational_Vector delta{U[3][3] * P[0][3] - U[0][3] * P[3][3],
                          U[3][3] * P[1][3] - U[1][3] * P[3][3],
                          U[3][3] * P[2][3] - U[2][3] * P[3][3], U[3][3] * P[3][3]};
    pir_data_reduce_vector(4, delta);
    // The reduced vector has denominator 1 exactly when the shift belongs to the lattice; a zero
    // shift also reduces to (0,0,0,1). The test relies on positive denominators, since reduction
    // keeps the sign.
    const Rational_Vector lattice =
        pir_data_rotate_vector(Conventional_To_Primitive[static_cast<std::size_t>(letter)], delta);
    if (lattice[3] != 1)
        fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
    // Records with free parameters carry an extra translation for each operator, which enters only
    // the phase. It is added after the lattice test because it need not be a lattice vector
    // itself.
    if (PIR_Data.kfixed[rec(n)] == 0)
        delta = pir_data_add_vectors(delta, PIR_Data.phase_translation[opx(n, found)]);
    std::vector<double> &tm = work(0), &pm = work(1);
    translation(n, alpha, beta, gamma, delta, tm, PIR_Max_Dim);
    unpack_point(n, found, pm, PIR_Max_Dim);
    const int d = PIR_Data.irdim[rec(n)];
    if (nr < d || m.size() < static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr))
        fail("Error in pir_data_get_irmatrix: invalid value of nr");
    std::fill_n(m.begin(), static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr), 0.0);
    // Only the d by d corners are multiplied. The work buffers have columns of PIR_Max_Dim entries
    // and m has columns of nr, hence the different leading dimensions.
    pir_data_matmul(tm, pm, m, d, d, d, PIR_Max_Dim, PIR_Max_Dim, nr);
}

// Largest common divisor, found by trying downwards from the smallest non-zero magnitude. Zeros do
// not limit it: (-6,9,0,3) gives 3. Input of zeros only gives 1, so dividing by the result is
// harmless.
int gcd_of(std::span<const int> v) {
    int smallest = 0;
    for (int x : v)
        if (x != 0 && (smallest == 0 || std::abs(x) < smallest))
            smallest = std::abs(x);
    for (int g = smallest; g >= 2; --g)
        if (std::all_of(v.begin(), v.end(), [g](int x) { return x % g == 0; }))
            return g;
    return 1;
}

// ---- reading

// A unit for the data file, reading free-format groups that may run over lines.
struct Reader {
    int unit = -1;
    std::string file;
    // Reads as many values as the targets have room for, so vectors must have their final size
    // before the call. A short or unreadable group raises a Failure that names the line reached.
    void group(std::span<const rt::In> targets, std::string_view what) {
        const int ios = rt::read_list_unit(unit, targets);
        if (ios != 0)
            fail("Error reading the " + std::string(what) + " of " + file + " at line " +
                 rt::int_text(rt::unit_record(unit).value_or(0)) + ": the record is incomplete");
    }
};

// The k-vectors and operators are kept as signed bytes. A larger value is refused here, since the
// plain cast would change it without notice.
std::int8_t as_byte(int v, const Reader &r, std::string_view what) {
    if (v < -128 || v > 127)
        fail("Error in " + r.file + " at line " +
             rt::int_text(rt::unit_record(r.unit).value_or(0)) + ": a value of the " +
             std::string(what) + " lies outside -128..127");
    return static_cast<std::int8_t>(v);
}

// Skips three title lines, then reads records until no further header can be read, which counts as
// the regular end. For each record come the header, the k-vectors, and for each operator its
// matrix, an optional phase translation and the representation matrix. This order must match
// pir_data_write_copy.
void read_records(Reader &r) {
    PIR_Data_Store &s = PIR_Data;
    std::string skip;
    for (int i = 0; i < 3; ++i)
        if (rt::read_record(r.unit, skip) != 0)
            return;
    // Next free positions in the stores for k-vectors, operators and codes. They only grow, so a
    // repeated record number redirects its start positions to the new data and the old bytes stay
    // unused.
    std::size_t pk = 0, po = 0, pc = 0;
    std::vector<int> values(16);
    std::vector<double> reals;
    for (;;) {
        int n = 0, sg = 0, dim = 0, type = 0, star = 0, nk = 0, no = 0;
        std::string symbol, label;
        const std::array<rt::In, 9> head{n, sg, symbol, label, dim, type, star, nk, no};
        if (rt::read_list_unit(r.unit, head) != 0)
            return;
        const std::string where =
            r.file + " at line " + rt::int_text(rt::unit_record(r.unit).value_or(0));
        if (n < 1 || n > PIR_Records)
            fail("Error in " + where + ": record number " + rt::int_text(n) +
                 " lies outside 1..10294");
        if (no < 0 || no > PIR_Max_Ops)
            fail("Error in " + where + ": more than 48 operators in record " + rt::int_text(n));
        if (dim < 0 || dim > PIR_Max_Dim || nk < 0 || nk > PIR_Max_Dim)
            fail("Error in " + where + ": invalid dimension or number of k-vectors in record " +
                 rt::int_text(n));
        // The space for the whole record is checked before anything of it is stored, so the writes
        // below need no bounds tests. Two operators of dimension 3, for example, need 32 operator
        // bytes and 18 codes.
        const std::size_t need_k = 16 * static_cast<std::size_t>(nk);
        const std::size_t need_o = 16 * static_cast<std::size_t>(no);
        const std::size_t need_c =
            static_cast<std::size_t>(no) * static_cast<std::size_t>(dim * dim);
        if (pk + need_k > Kvec_Store_Size || po + need_o > Op_Store_Size ||
            pc + need_c > Code_Store_Size)
            fail("Error in " + where + ": the data of record " + rt::int_text(n) +
                 " do not fit in the store");
        const std::size_t x = rec(n);
        s.sgnumber[x] = sg;
        s.sgsymbol[x] = padded(symbol, 10);
        s.irlabel[x] = padded(label, 8);
        s.irdim[x] = dim;
        s.irtype[x] = type;
        s.nstar[x] = star;
        s.nkvec[x] = nk;
        s.nops[x] = no;
        s.kvec_start[x] = static_cast<int>(pk) + 1;
        values.assign(need_k, 0);
        r.group(std::array<rt::In, 1>{values}, "k-vectors");
        for (std::size_t i = 0; i < need_k; ++i)
            s.kvec_store[pk + i] = as_byte(values[i], r, "k-vectors");
        // The k-vectors are fixed when the numerators of all parameter groups are zero; the
        // denominators, column 3, are not examined. The flag must be known before the operators
        // are read, because it decides whether a phase translation follows each of them. A record
        // without k-vectors counts as fixed.
        bool fixed = true;
        if (nk > 0)
            for (int row = 1; row < 4; ++row)
                for (int col = 0; col < 3; ++col)
                    fixed = fixed && values[static_cast<std::size_t>(4 * row + col)] == 0;
        s.kfixed[x] = fixed ? 1 : 0;
        pk += need_k;
        for (int u = 1; u <= no; ++u) {
            s.op_start[opx(n, u)] = static_cast<int>(po) + 1;
            values.assign(16, 0);
            r.group(std::array<rt::In, 1>{values}, "operator");
            for (std::size_t i = 0; i < 16; ++i)
                s.op_store[po + i] = as_byte(values[i], r, "operator");
            po += 16;
            if (!fixed) {
                Rational_Vector &t = s.phase_translation[opx(n, u)];
                r.group(std::array<rt::In, 1>{std::span<int>(t)}, "phase translation");
            }
            s.mat_start[opx(n, u)] = static_cast<int>(pc) + 1;
            reals.assign(static_cast<std::size_t>(dim * dim), 0.0);
            r.group(std::array<rt::In, 1>{reals}, "matrix");
            for (std::size_t i = 0; i < reals.size(); ++i) {
                // code_of knows only the value, so the file, line and record are added here to
                // make a bad entry findable.
                try {
                    s.code_store[pc + i] = code_of(reals[i]);
                } catch (const Failure &e) {
                    fail(e.message + " (" + r.file + ", line " +
                         rt::int_text(rt::unit_record(r.unit).value_or(0)) + ", record " +
                         rt::int_text(n) + ")");
                }
            }
            pc += reals.size();
        }
    }
}

// The matrix of an operator as one text: " 0", " 1", " -1" or " " and the f10.5 form.
std::string matrix_text(int n, int u) {
    const int d = PIR_Data.irdim[rec(n)];
    std::vector<double> m(static_cast<std::size_t>(std::max(d, 1) * std::max(d, 1)));
    unpack_point(n, u, m, std::max(d, 1));
    std::string text;
    for (int i = 1; i <= d; ++i)
        for (int j = 1; j <= d; ++j) {
            const double v = m[at(i, j, d)];
            if (std::abs(v) < 1.0e-4)
                text += " 0";
            else if (std::abs(v - 1) < 1.0e-4)
                text += " 1";
            else if (std::abs(v + 1) < 1.0e-4)
                text += " -1";
            else {
                std::string f = rt::write_fmt("(f10.5)", {v});
                std::erase(f, ' ');
                text += " " + f;
            }
        }
    return text;
}

// Lines of at most 80 characters, each cut before a blank.
void write_wrapped(int unit, const std::string &text) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.size();
        if (to - from > 80) {
            // The search includes position from + 80, so a line has at most 80 characters and the
            // next one begins with the blank. If the only blank found is the one at the start, the
            // line runs on to the next blank instead, which keeps the loop advancing.
            to = text.rfind(' ', from + 80);
            if (to == std::string::npos || to <= from)
                to = text.find(' ', from + 1);
            if (to == std::string::npos)
                to = text.size();
        }
        rt::write_record(unit, std::string_view(text).substr(from, to - from));
        from = to;
    }
}

void write_ints(int unit, std::string_view fmt, const int *v, std::size_t count) {
    rt::OutList items;
    items.add_all(std::span<const int>(v, count));
    rt::write_unit(unit, fmt, items);
}

} // namespace

void init_err_pir() {
    ERR_PIR = false;
    ERR_PIR_Mess.clear();
}

// Gives every vector its full size and default content, so it serves both as allocation and as
// reset. Zero operators make the lookups refuse a record, and kfixed starts at 1, the state of a
// record without parameters.
void pir_data_clear() {
    PIR_Data_Store &s = PIR_Data;
    const std::size_t r = PIR_Records, o = static_cast<std::size_t>(PIR_Records) * PIR_Max_Ops;
    s.sgnumber.assign(r, 0);
    s.sgsymbol.assign(r, std::string(10, ' '));
    s.irlabel.assign(r, std::string(8, ' '));
    s.irdim.assign(r, 0);
    s.irtype.assign(r, 0);
    s.nstar.assign(r, 0);
    s.nkvec.assign(r, 0);
    s.nops.assign(r, 0);
    s.kvec_start.assign(r, 0);
    s.kfixed.assign(r, 1);
    s.op_start.assign(o, 0);
    s.mat_start.assign(o, 0);
    s.phase_translation.assign(o, Rational_Vector{});
    s.kvec_store.assign(Kvec_Store_Size, 0);
    s.op_store.assign(Op_Store_Size, 0);
    s.code_store.assign(Code_Store_Size, 0);
}

// Replaces the store by the content of PIR_data.txt. The old data are dropped before the file is
// opened, so a missing file leaves an empty store as well. The folder is trimmed of blanks and put
// directly before the file name, so it must end with its own separator.
bool pir_data_read(std::optional<std::string_view> folder) {
    init_err_pir();
    pir_data_clear();
    std::string name = "PIR_data.txt";
    if (folder) {
        std::string f(*folder);
        const auto b = f.find_first_not_of(' ');
        f = b == std::string::npos ? std::string() : f.substr(b, f.find_last_not_of(' ') - b + 1);
        name = f + name;
    }
    Reader r;
    r.file = name;
    r.unit = rt::free_unit(10, 499);
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (r.unit < 0 || rt::open_unit(r.unit, name, opt) != 0) {
        ERR_PIR = true;
        ERR_PIR_Mess = "The file " + name + " of irreducible representations cannot be opened";
        return false;
    }
    const bool ok = guarded([&] { read_records(r); });
    rt::close_unit(r.unit);
    // A failure in the middle of the file would leave a partly filled store; clearing it keeps
    // later calls from using incomplete records.
    if (!ok)
        pir_data_clear();
    return ok;
}

// Mode 1 turns code into x, any other mode turns x into code. The argument that is not the result
// is only read.
bool pir_data_constant(int mode, std::uint8_t &code, double &x) {
    return guarded([&] {
        if (mode == 1) {
            if (code < 1 || code > pir_constants.size())
                fail("Error in pir_data_constant: invalid code");
            x = pir_constants[code - 1];
        } else {
            code = code_of(x);
        }
    });
}

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Op_Matrix &op) {
    return guarded([&] { unpack_operator(irnumber, opnumber, op); });
}

bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, std::span<double> matrix,
                                            int nr) {
    return guarded([&] { unpack_point(irnumber, opnumber, matrix, nr); });
}

// Writes the store to PIR_data2.txt in the order read_records expects, with three title lines in
// front. It covers every record number, including records that were not read, which appear with
// zeros and blank names.
bool pir_data_write_copy() {
    const int unit = rt::free_unit(10, 499);
    if (unit < 0 || rt::open_unit_replacing(unit, "PIR_data2.txt") != 0) {
        ERR_PIR = true;
        ERR_PIR_Mess = "The file PIR_data2.txt cannot be written";
        return false;
    }
    rt::write_record(unit, "Physically Irreducible Representations of the 230 Crystallographic "
                           "Space Groups");
    rt::write_record(unit, "2011 Version");
    rt::write_record(unit, "Copy of the data file as read by the irreps front end");
    const PIR_Data_Store &s = PIR_Data;
    const bool ok = guarded([&] {
        for (int k = 1; k <= PIR_Records; ++k) {
            const std::size_t x = rec(k);
            const std::string text =
                " \"" + padded(s.sgsymbol[x], 10) + "\" \"" + padded(s.irlabel[x], 8) + "\"";
            rt::write_unit(unit, "(i5,i4,a,5i3)",
                           {k, s.sgnumber[x], text, s.irdim[x], s.irtype[x], s.nstar[x], s.nkvec[x],
                            s.nops[x]});
            const std::size_t nk = 16 * static_cast<std::size_t>(s.nkvec[x]);
            std::vector<int> kv(nk);
            for (std::size_t i = 0; i < nk; ++i)
                kv[i] = s.kvec_store[static_cast<std::size_t>(s.kvec_start[x] - 1) + i];
            // A record without k-vectors still gets an empty line in their place.
            if (nk == 0)
                rt::write_record(unit, "");
            else
                write_ints(unit, "(24i3)", kv.data(), nk);
            for (int u = 1; u <= s.nops[x]; ++u) {
                Op_Matrix op{};
                unpack_operator(k, u, op);
                std::array<int, 16> flat{};
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        flat[static_cast<std::size_t>(4 * i + j)] = op[i][j];
                write_ints(unit, "(20i4)", flat.data(), 16);
                // The same condition as in read_records: a phase translation is present only for
                // records with free parameters.
                if (s.kfixed[x] == 0)
                    write_ints(unit, "(4i3)", s.phase_translation[opx(k, u)].data(), 4);
                write_wrapped(unit, matrix_text(k, u));
            }
        }
    });
    // The unit is closed after a failure too, but the status of closing is reported only when the
    // writing succeeded, so the first error message is kept.
    const int close = rt::close_unit(unit, ok);
    if (ok && close != 0) {
        ERR_PIR = true;
        ERR_PIR_Mess = "The file PIR_data2.txt cannot be written: " + rt::iostat_message(close);
        return false;
    }
    return ok;
}

bool pir_data_get_irmatrix_translation(int irnumber, double alpha, double beta, double gamma,
                                       const Rational_Vector &tvector, std::span<double> matrix,
                                       int nr) {
    return guarded([&] { translation(irnumber, alpha, beta, gamma, tvector, matrix, nr); });
}

bool pir_data_get_irmatrix(int irnumber, double alpha, double beta, double gamma,
                           const Op_Matrix &op, std::span<double> matrix, int nr) {
    return guarded([&] { irmatrix(irnumber, alpha, beta, gamma, op, matrix, nr); });
}

// Checks that the matrices multiply like the operators: for each pair the matrix of the product
// must equal the product of the matrices within the tolerance. The set consists of the record's h
// operators and three primitive translations, so 48 operators give 51*51 = 2601 products. The
// first mismatch ends the test with a false result.
bool pir_data_test_multiplication_table(int irnumber) {
    return guarded([&] {
        if (irnumber < 1 || irnumber > PIR_Records)
            fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
        const int h = PIR_Data.nops[rec(irnumber)];
        const int d = PIR_Data.irdim[rec(irnumber)];
        // Static because of the size: the matrices of all slots are kept so that each is computed
        // once. The test therefore must not run twice at the same time.
        static std::vector<Op_Matrix> slots(PIR_Max_Ops + 3);
        static std::vector<double> ir(static_cast<std::size_t>(PIR_Max_Ops + 3) * PIR_Max_Dim *
                                      PIR_Max_Dim);
        static std::vector<double> q(PIR_Max_Dim * PIR_Max_Dim), prod(PIR_Max_Dim * PIR_Max_Dim);
        std::fill(slots.begin(), slots.end(), Op_Matrix{});
        for (int u = 1; u <= h; ++u)
            unpack_operator(irnumber, u, slots[static_cast<std::size_t>(u - 1)]);
        const int letter = lattice_index(irnumber, "pir_data_get_test_multiplication_table:");
        const Primitive_Set &p = Primitive_Translations[static_cast<std::size_t>(letter)];
        // Makes each translation an operator over denominator d: the diagonal is d, which is the
        // identity, and the last column holds the numerators. For A the first one, (2,0,0)/2,
        // reduces to the identity with a shift of (1,0,0).
        for (int v = 0; v < 3; ++v) {
            Op_Matrix &t = slots[static_cast<std::size_t>(h + v)];
            t = Op_Matrix{};
            for (int i = 0; i < 4; ++i)
                t[i][i] = p.d;
            for (int i = 0; i < 3; ++i)
                t[i][3] = p.v[v][i];
            pir_data_reduce_vector(16, std::span<int>(&t[0][0], 16));
        }
        const std::size_t block = PIR_Max_Dim * PIR_Max_Dim;
        auto slot = [&](int s) {
            return std::span<double>(ir).subspan(static_cast<std::size_t>(s) * block, block);
        };
        for (int s = 0; s < h + 3; ++s)
            irmatrix(irnumber, Test_Alpha, Test_Beta, Test_Gamma,
                     slots[static_cast<std::size_t>(s)], slot(s), PIR_Max_Dim);
        for (int g = 0; g < h + 3; ++g)
            for (int k = 0; k < h + 3; ++k) {
                // The product may carry a shift beyond the stored operator's translation; irmatrix
                // turns that shift into a phase, so the lattice part of the group is tested too.
                const Op_Matrix product = pir_data_multiply_operators(
                    slots[static_cast<std::size_t>(g)], slots[static_cast<std::size_t>(k)]);
                irmatrix(irnumber, Test_Alpha, Test_Beta, Test_Gamma, product, q, PIR_Max_Dim);
                pir_data_matmul(slot(g), slot(k), prod, d, d, d, PIR_Max_Dim, PIR_Max_Dim,
                                PIR_Max_Dim);
                for (int i = 1; i <= d; ++i)
                    for (int j = 1; j <= d; ++j)
                        if (std::abs(q[at(i, j, PIR_Max_Dim)] - prod[at(i, j, PIR_Max_Dim)]) >
                            Test_Tolerance)
                            fail("Error in pir_data_test_multiplication_table: IR matrices do "
                                 "not have the same multiplication table as the operators");
            }
    });
}

// Delivers a unitary matrix u and its inverse that take the real form of the representation to a
// complex one. Type 1 records, and records without k-vectors, get the identity. Otherwise u is
// built from the right: an optional exchange of quarters, the complex combination of block halves,
// and a reordering of the halves. u and uinv must be separate storage, as the last loop reads one
// while filling the other.
bool pir_data_get_complex_transformation(int irnumber, std::span<std::complex<double>> u,
                                         std::span<std::complex<double>> uinv, int nr) {
    return guarded([&] {
        if (irnumber < 1 || irnumber > PIR_Records)
            fail("Error in pir_data_get_complex_transformation: invalid value of irnumber");
        const std::size_t x = rec(irnumber);
        const int d = PIR_Data.irdim[x], g = PIR_Data.nkvec[x];
        const std::size_t size = static_cast<std::size_t>(nr) * static_cast<std::size_t>(nr);
        if (nr < d || u.size() < size || uinv.size() < size)
            fail("Error in pir_data_get_complex_transformation: invalid value of nr");
        using C = std::complex<double>;
        std::fill_n(u.begin(), size, C{});
        std::fill_n(uinv.begin(), size, C{});
        if (PIR_Data.irtype[x] == 1 || g == 0) {
            for (int i = 1; i <= d; ++i)
                u[at(i, i, nr)] = 1.0;
        } else {
            const int b = d / g, h = b / 2, q = b / 4;
            // Only when the number of k-vectors differs from nstar are the quarters exchanged;
            // otherwise the first factor is the identity.
            if (PIR_Data.nkvec[x] != PIR_Data.nstar[x]) {
                // Exchanges the second and fourth quarters of every arm block.
                constexpr int perm[4] = {1, 4, 3, 2};
                for (int a = 1; a <= g; ++a) {
                    const int o = (a - 1) * b;
                    for (int i = 1; i <= 4; ++i)
                        for (int m = 1; m <= q; ++m)
                            u[at(o + (i - 1) * q + m, o + (perm[i - 1] - 1) * q + m, nr)] = 1.0;
                }
            } else {
                for (int i = 1; i <= d; ++i)
                    u[at(i, i, nr)] = 1.0;
            }
            std::vector<C> w(size);
            // Combines the halves x and y of a block to (x - iy)/sqrt(2) and (x + iy)/sqrt(2).
            // Applied to the rotation blocks of translation, this leaves plain phases: cos + i sin
            // in the first half and cos - i sin in the second, if no quarters were exchanged.
            const C cm[2][2] = {{C(1, 0) / Sqrt2, C(0, -1) / Sqrt2},
                                {C(1, 0) / Sqrt2, C(0, 1) / Sqrt2}};
            for (int a = 1; a <= g; ++a) {
                const int o = (a - 1) * b;
                for (int l = 1; l <= 2; ++l)
                    for (int c = 1; c <= 2; ++c)
                        for (int m = 1; m <= h; ++m)
                            w[at(o + (l - 1) * h + m, o + (c - 1) * h + m, nr)] = cm[l - 1][c - 1];
            }
            // u is both factor and result, which works only because the product is collected in a
            // temporary first.
            pir_data_matmul_complex(w, u, u, d, d, d, nr, nr, nr);
            std::fill(w.begin(), w.end(), C{});
            for (int r = 1; r <= 2 * g; ++r) {
                // Collects the first halves of all blocks in front and the second halves behind
                // them. For g = 2 the rows 1, 2, 3, 4 take the halves 1, 3, 2, 4.
                const int sigma = r <= g ? 2 * r - 1 : 2 * (r - g);
                for (int m = 1; m <= h; ++m)
                    w[at((r - 1) * h + m, (sigma - 1) * h + m, nr)] = 1.0;
            }
            pir_data_matmul_complex(w, u, u, d, d, d, nr, nr, nr);
        }
        // The factors are unitary, so the conjugate transpose is the inverse and no matrix
        // inversion is needed.
        for (int i = 1; i <= d; ++i)
            for (int j = 1; j <= d; ++j)
                uinv[at(i, j, nr)] = std::conj(u[at(j, i, nr)]);
    });
}

// Divides the first n numbers by their common divisor, denominator included, so the value stays
// the same. The signs are kept, and a negative denominator stays negative.
void pir_data_reduce_vector(int n, std::span<int> v) {
    std::span<int> s = v.first(static_cast<std::size_t>(n));
    const int g = gcd_of(s);
    if (g >= 2)
        for (int &x : s)
            x /= g;
}

// Adds over the product of the denominators and reduces: 1/2 + 1/2 gives 4/4 = 1. The sum is not
// brought back into the unit cell, because irmatrix needs whole lattice shifts for the phase.
Rational_Vector pir_data_add_vectors(const Rational_Vector &a, const Rational_Vector &b) {
    Rational_Vector c{a[0] * b[3] + a[3] * b[0], a[1] * b[3] + a[3] * b[1],
                      a[2] * b[3] + a[3] * b[2], a[3] * b[3]};
    pir_data_reduce_vector(4, c);
    return c;
}

Rational_Vector pir_data_subtract_vectors(const Rational_Vector &a, const Rational_Vector &b) {
    Rational_Vector c{a[0] * b[3] - b[0] * a[3], a[1] * b[3] - b[1] * a[3],
                      a[2] * b[3] - b[2] * a[3], a[3] * b[3]};
    pir_data_reduce_vector(4, c);
    return c;
}

// The matrix is whole-numbered, so it acts on the numerators alone and the denominator is carried
// over before the reduction.
Rational_Vector pir_data_rotate_vector(const std::array<std::array<int, 3>, 3> &r,
                                       const Rational_Vector &v) {
    Rational_Vector w{};
    for (int i = 0; i < 3; ++i)
        w[static_cast<std::size_t>(i)] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
    w[3] = v[3];
    pir_data_reduce_vector(4, w);
    return w;
}

// An ordinary 4x4 product also multiplies the denominators in element [3][3]: two operators over 2
// give one over 4. The reduction divides all sixteen numbers together, which keeps rotation,
// translation and denominator consistent and the numbers small.
Op_Matrix pir_data_multiply_operators(const Op_Matrix &a, const Op_Matrix &b) {
    Op_Matrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                c[i][j] += a[i][k] * b[k][j];
    pir_data_reduce_vector(16, std::span<int>(&c[0][0], 16));
    return c;
}

namespace {
template <class T>
void matmul(std::span<const T> a, std::span<const T> b, std::span<T> c, int p, int q, int r,
            int lda, int ldb, int ldc) {
    // Through a temporary, so that c may be a or b.
    static std::vector<T> t;
    // The temporary only grows, and each element type has its own. It is packed with p rows per
    // column, independent of ldc, and is static, so two products of the same type must not run at
    // once.
    t.resize(std::max(t.size(), static_cast<std::size_t>(p) * static_cast<std::size_t>(r)));
    for (int j = 1; j <= r; ++j)
        for (int i = 1; i <= p; ++i) {
            T sum{};
            for (int k = 1; k <= q; ++k)
                sum += a[at(i, k, lda)] * b[at(k, j, ldb)];
            t[at(i, j, p)] = sum;
        }
    // Writes only the p by r corner of c; the rest of a larger array keeps its content.
    for (int j = 1; j <= r; ++j)
        for (int i = 1; i <= p; ++i)
            c[at(i, j, ldc)] = t[at(i, j, p)];
}
} // namespace

void pir_data_matmul(std::span<const double> a, std::span<const double> b, std::span<double> c,
                     int p, int q, int r, int lda, int ldb, int ldc) {
    matmul<double>(a, b, c, p, q, r, lda, ldb, ldc);
}

void pir_data_matmul_complex(std::span<const std::complex<double>> a,
                             std::span<const std::complex<double>> b,
                             std::span<std::complex<double>> c, int p, int q, int r, int lda,
                             int ldb, int ldc) {
    matmul<std::complex<double>>(a, b, c, p, q, r, lda, ldb, ldc);
}

} // namespace lkrn_pir_data
