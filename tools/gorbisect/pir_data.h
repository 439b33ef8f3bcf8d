// The physically irreducible representations of the 230 space groups, read from the outside
// file PIR_data.txt into one store, and the matrix algebra on it: the matrix of any operator
// of a record's space group for its k, the multiplication-table self-test and the complex
// form of a real representation. No window here.
//
// Bad data never stops the program: every failure sets ERR_PIR and ERR_PIR_Mess and the
// operation returns false, so that the front end can show the message and carry on.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_pir_data {

inline constexpr int PIR_Records = 10294;
inline constexpr int PIR_Max_Ops = 48;
inline constexpr int PIR_Max_Dim = 48;
inline constexpr std::size_t Kvec_Store_Size = 350000;
inline constexpr std::size_t Op_Store_Size = 2000000;
inline constexpr std::size_t Code_Store_Size = 9000000;

// An operator {R|t}: entry (i, j) at [i - 1][j - 1]; (4,4) is the common denominator.
using Op_Matrix = std::array<std::array<int, 4>, 4>;
// Three numerators and their denominator.
using Rational_Vector = std::array<int, 4>;

// Per-record fields are indexed by irnumber - 1; per-operator ones by
// (irnumber - 1) * PIR_Max_Ops + (opnumber - 1). Positions into the stores start at 1.
struct PIR_Data_Store {
    std::vector<int> sgnumber;
    std::vector<std::string> sgsymbol; // 10 characters, blank-padded
    std::vector<std::string> irlabel;  // 8 characters, blank-padded
    std::vector<int> irdim, irtype, nstar, nkvec, nops, kvec_start;
    std::vector<char> kfixed;
    std::vector<int> op_start, mat_start;
    std::vector<Rational_Vector> phase_translation;
    std::vector<std::int8_t> kvec_store, op_store;
    std::vector<std::uint8_t> code_store;
};

inline PIR_Data_Store PIR_Data;

inline bool ERR_PIR = false;
inline std::string ERR_PIR_Mess;
void init_err_pir();

// The 17 values a matrix of the data may hold, by code 1..17.
inline constexpr std::array<double, 17> pir_constants{
    0.0,                 // 1
    1.0,                 // 2
    -1.0,                // 3
    0.5,                 // 4
    -0.5,                // 5
    0.25,                // 6
    -0.25,               // 7
    0.8660253882408142,  // 8  sqrt(3)/2 in single precision
    -0.8660253882408142, // 9
    0.7071067690849304,  // 10 sqrt(2)/2
    -0.7071067690849304, // 11
    0.4330126941204071,  // 12 sqrt(3)/4
    -0.4330126941204071, // 13
    0.6830127239227295,  // 14 (sqrt(3)+1)/4
    -0.6830127239227295, // 15
    0.1830127090215683,  // 16 (sqrt(3)-1)/4
    -0.1830127090215683, // 17
};
static_assert(pir_constants.size() == 17);

// Resets the store (empty, all kfixed true) to the state at program start.
void pir_data_clear();

// Reads folder + "PIR_data.txt" (the folder with its trailing separator; the current
// folder when none is given). False with ERR_PIR_Mess when the file cannot be opened or
// holds values the store cannot take; the store is then left empty.
bool pir_data_read(std::optional<std::string_view> folder = std::nullopt);

// mode 1: x := pir_constants(code); any other mode: code := the first code whose value lies
// within 1.0e-4 of x. False (with the message) when x matches none or the code is invalid.
bool pir_data_constant(int mode, std::uint8_t &code, double &x);

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Op_Matrix &op);
// Fills the leading irdim x irdim block of the column-major nr x nr matrix.
bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, std::span<double> matrix,
                                            int nr);

// Writes the whole store to "PIR_data2.txt" in the current folder, in the layout read.
bool pir_data_write_copy();

// ---- matrices
bool pir_data_get_irmatrix_translation(int irnumber, double alpha, double beta, double gamma,
                                       const Rational_Vector &tvector, std::span<double> matrix,
                                       int nr);
bool pir_data_get_irmatrix(int irnumber, double alpha, double beta, double gamma,
                           const Op_Matrix &op, std::span<double> matrix, int nr);
// True when the record's matrices multiply like its operators and its primitive translations.
bool pir_data_test_multiplication_table(int irnumber);
bool pir_data_get_complex_transformation(int irnumber, std::span<std::complex<double>> u,
                                         std::span<std::complex<double>> uinv, int nr);

void pir_data_reduce_vector(int n, std::span<int> v);
Rational_Vector pir_data_add_vectors(const Rational_Vector &a, const Rational_Vector &b);
Rational_Vector pir_data_subtract_vectors(const Rational_Vector &a, const Rational_Vector &b);
Rational_Vector pir_data_rotate_vector(const std::array<std::array<int, 3>, 3> &r,
                                       const Rational_Vector &v);
Op_Matrix pir_data_multiply_operators(const Op_Matrix &a, const Op_Matrix &b);
// C(1..p, 1..r) = A(1..p, 1..q) B(1..q, 1..r), column-major; C may be A or B.
void pir_data_matmul(std::span<const double> a, std::span<const double> b, std::span<double> c,
                     int p, int q, int r, int lda, int ldb, int ldc);
void pir_data_matmul_complex(std::span<const std::complex<double>> a,
                             std::span<const std::complex<double>> b,
                             std::span<std::complex<double>> c, int p, int q, int r, int lda,
                             int ldb, int ldc);

} // namespace lkrn_pir_data
