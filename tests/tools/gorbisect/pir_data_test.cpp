// The store of representation records read from a hand-derived fixture
// (scripts/fixtures/pir_data_fixture.py), its copy, and the matrices built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tools/gorbisect/pir_data.h"

namespace fs = std::filesystem;
namespace pd = lkrn_pir_data;

namespace {

// The trailing slash matters, because callers append a file name directly, as in pir_data_folder()
// + "PIR_data.txt".
std::string pir_data_folder() {
    return std::string(LATKERN_TEST_DATA) + "/gorbisect/";
}

// The store is one global, PIR_Data, that some tests damage on purpose, so a test that needs good
// data calls this first. A failed ASSERT_TRUE leaves only this helper: the failure is recorded,
// but the calling test goes on.
void read_fixture() {
    ASSERT_TRUE(pd::pir_data_read(pir_data_folder())) << pd::ERR_PIR_Mess;
}

// Record numbers count from 1 and the per-record arrays from 0, so record 500 sits at index 499.
// The argument must be at least 1, since 0 would become -1 and wrap to a huge index.
std::size_t ri(int n) {
    return static_cast<std::size_t>(n - 1);
}

// The multiplication test loops over these numbers. A record added to the fixture is covered by
// that loop only once its number is listed here.
const std::vector<int> Fixture_Records{3, 4, 40, 41, 42, 43, 44, 45, 46, 47, 48, 60, 500};

// Builds a 4x4 operator in integers over the common denominator d. The rotation r is given in
// whole units and scaled here, while t is already in units of 1/d. With Two_Y, t = {1, 1, 0} and d
// = 2 the diagonal is -2, 2, -2, 2 and the translation reads (1/2, 1/2, 0).
pd::Op_Matrix op(std::array<std::array<int, 3>, 3> r, std::array<int, 3> t, int d) {
    pd::Op_Matrix m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = d * r[i][j];
        m[i][3] = t[i];
    }
    // The corner holds the denominator itself. The other three entries of the last row stay zero
    // from the value initialisation of m.
    m[3][3] = d;
    return m;
}

// The 2-fold rotation about y, which takes (x, y, z) to (-x, y, -z).
constexpr std::array<std::array<int, 3>, 3> Two_Y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};

// Damages one place in a good text: only the first occurrence of from is replaced, so from has to
// be long enough to hit the intended record first. If it is absent, the expectation fails and
// replace then throws out_of_range, so a changed fixture cannot pass unnoticed.
std::string one_bad_value(const std::string &text, const std::string &from, const std::string &to) {
    std::string s = text;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos);
    s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST(PirDataRead, RecordsLandInTheirSlots) {
    read_fixture();
    const auto &s = pd::PIR_Data;
    struct Row {
        int n, sg;
        const char *symbol, *label;
        int dim, type, star, nkvec, nops;
        bool fixed;
    };
    // Symbols and labels are compared with their padding, ten and eight characters wide. Record 48
    // is the row whose k is not fixed, and record 500 the one with type 3, so both special forms
    // are covered.
    const Row rows[] = {
        {3, 2, "P -1      ", "GM1+    ", 1, 1, 1, 1, 2, true},
        {4, 2, "P -1      ", "GM1-    ", 1, 1, 1, 1, 2, true},
        {41, 10, "P 2/m     ", "GM2+    ", 1, 1, 1, 1, 4, true},
        {46, 10, "P 2/m     ", "Y1-     ", 1, 1, 1, 1, 4, true},
        {48, 10, "P 2/m     ", "DT1     ", 2, 1, 2, 1, 4, false},
        {60, 12, "C 2/m     ", "GM1+    ", 1, 1, 1, 1, 4, true},
        {500, 143, "P 3       ", "GM2GM3  ", 2, 3, 1, 1, 3, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        const std::size_t x = ri(r.n);
        EXPECT_EQ(s.sgnumber[x], r.sg);
        EXPECT_EQ(s.sgsymbol[x], r.symbol);
        EXPECT_EQ(s.irlabel[x], r.label);
        EXPECT_EQ(s.irdim[x], r.dim);
        EXPECT_EQ(s.irtype[x], r.type);
        EXPECT_EQ(s.nstar[x], r.star);
        EXPECT_EQ(s.nkvec[x], r.nkvec);
        EXPECT_EQ(s.nops[x], r.nops);
        EXPECT_EQ(s.kfixed[x] != 0, r.fixed);
    }
    // The first and the last slot have no record in the fixture. An operator count of zero is how
    // an empty slot is recognised.
    EXPECT_EQ(s.nops[ri(1)], 0);
    EXPECT_EQ(s.nops[ri(10294)], 0);
    // The file holds the records in descending number: the stores follow the file.
    EXPECT_EQ(s.kvec_start[ri(500)], 1);
    // Starts are counted from 1. Record 500 has one k vector of 16 numbers in places 1 to 16, so
    // the next record in the file, 60, begins at 17.
    EXPECT_EQ(s.kvec_start[ri(60)], 17);
    // Values kept per operator lie in one flat array with PIR_Max_Ops places for each record, so
    // operator u of record n is at ri(n) * PIR_Max_Ops + u - 1.
    EXPECT_EQ(s.op_start[ri(500) * pd::PIR_Max_Ops], 1);
    // Record 500 has dimension 2, so its first matrix takes codes 1 to 4 and the matrix of
    // operator 2 starts at 5.
    EXPECT_EQ(s.mat_start[ri(500) * pd::PIR_Max_Ops + 1], 5);
    EXPECT_GT(s.kvec_start[ri(3)], s.kvec_start[ri(4)]);
    // Phase translations of the free-k record, split groups and comments read as values.
    EXPECT_EQ(s.phase_translation[ri(48) * pd::PIR_Max_Ops + 2], (pd::Rational_Vector{0, 0, 0, 1}));
    // The unpacking call takes the operator by its number counted from 1, unlike the offsets into
    // the flat arrays.
    pd::Op_Matrix m{};
    ASSERT_TRUE(pd::pir_data_unpack_operatormatrix(48, 2, m));
    EXPECT_EQ(m, op(Two_Y, {0, 0, 0}, 1));
}

TEST(PirDataRead, MatrixValuesAreCodedAmongTheConstants) {
    read_fixture();
    // The preset 7.0 is none of the expected values, so an entry left unwritten would show.
    std::vector<double> m(4, 7.0);
    ASSERT_TRUE(pd::irr_data_unpack_irmatrix_pointoperator(500, 2, m, 2));
    // Row by row in the file: -0.5 -0.86602 / 0.86602 -0.5.
    EXPECT_EQ(m[1], 0.8660253882408142);
    // The unpacked matrix is laid out column by column: index 1 is row 2, column 1, and index 2 is
    // row 1, column 2. The file and code_store go row by row, so the two off-diagonal values
    // appear in the opposite order there.
    EXPECT_EQ(m[2], -0.8660253882408142);
    EXPECT_EQ(m[0], -0.5);
    // mat_start counts from 1, hence the subtraction before it is used as an index. For this
    // operator the start 5 gives p = 4.
    const auto p =
        static_cast<std::size_t>(pd::PIR_Data.mat_start[ri(500) * pd::PIR_Max_Ops + 1]) - 1;
    EXPECT_EQ(pd::PIR_Data.code_store[p], 5);     // -0.5
    EXPECT_EQ(pd::PIR_Data.code_store[p + 1], 9); // -0.86602
    EXPECT_EQ(pd::PIR_Data.code_store[p + 2], 8);

    // With 1 as first argument the function turns a code into its value; with 2 it looks up the
    // code of a value. The same two variables serve as input or output depending on that choice.
    std::uint8_t code = 3;
    double x = 0;
    EXPECT_TRUE(pd::pir_data_constant(1, code, x));
    EXPECT_EQ(x, -1.0);
    x = -0.25;
    EXPECT_TRUE(pd::pir_data_constant(2, code, x));
    EXPECT_EQ(code, 7);
    // The lookup allows for rounded digits: 0.86602 differs from the constant 0.8660253882 by
    // about 5e-6 and is found as code 8. The later 0.8662 is off by about 2e-4 and is refused.
    x = 0.86602;
    EXPECT_TRUE(pd::pir_data_constant(2, code, x));
    EXPECT_EQ(code, 8);
    x = 0.8662;
    EXPECT_FALSE(pd::pir_data_constant(2, code, x));
    EXPECT_EQ(pd::ERR_PIR_Mess, "Error in pir_data_constant: value of x not found.");
}

TEST(PirDataRead, UnpackingChecksItsArguments) {
    read_fixture();
    pd::Op_Matrix m{};
    std::vector<double> a(4);
    struct Case {
        std::function<bool()> call;
        const char *message;
    };
    // The operator limit is that of the record: record 3 has two operators, so 3 is refused, and
    // record 500 has three, so 4 is. The last case passes nr = 1, too small for a matrix of
    // dimension 2.
    const Case cases[] = {
        {[&] { return pd::pir_data_unpack_operatormatrix(0, 1, m); },
         "Error in pir_data_unpack_operatormatrix: invalid value of irnumber"},
        {[&] { return pd::pir_data_unpack_operatormatrix(3, 3, m); },
         "Error in pir_data_unpack_operatormatrix: invalid value of opnumber"},
        {[&] { return pd::irr_data_unpack_irmatrix_pointoperator(10295, 1, a, 2); },
         "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of irnumber"},
        {[&] { return pd::irr_data_unpack_irmatrix_pointoperator(500, 4, a, 2); },
         "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber"},
        {[&] { return pd::irr_data_unpack_irmatrix_pointoperator(500, 1, a, 1); },
         "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr"},
    };
    // ERR_PIR_Mess is shared by all these functions, so it has to be compared straight after the
    // call that set it.
    for (const Case &c : cases) {
        EXPECT_FALSE(c.call());
        EXPECT_EQ(pd::ERR_PIR_Mess, c.message);
    }
    // A larger nr fills only the leading block.
    std::vector<double> big(9, 5.0);
    // With nr = 3 the 2x2 identity goes to indices 0, 1, 3 and 4 of the column-wise 3x3 array. The
    // other five entries keep their 5.0, so a caller that needs zeros there must set them
    // beforehand.
    ASSERT_TRUE(pd::irr_data_unpack_irmatrix_pointoperator(500, 1, big, 3));
    EXPECT_EQ(big, (std::vector<double>{1, 0, 5, 0, 1, 5, 5, 5, 5}));
}

// Bad data refuse the file with a message naming it, leave the store empty and let the
// program carry on.
TEST(PirDataRead, BadFilesAreRefusedAndLeaveTheStoreEmpty) {
    const std::string good = lkrn_test::read_file(pir_data_folder() + "PIR_data.txt");
    struct Case {
        const char *what;
        std::string text;
        const char *message;
    };
    // Every case changes one spot of the good text, so the message can be tied to that spot. The
    // last case drops the final two characters, which makes the reader fail only after it has
    // stored the earlier records.
    const Case cases[] = {
        {"value outside the constants",
         one_bad_value(good, "-0.50000  -0.86602", "-0.50000  -0.8662"),
         "Error in pir_data_constant: value of x not found."},
        {"record number above the slots", one_bad_value(good, "500 143", "10295 143"),
         "lies outside 1..10294"},
        {"record number zero", one_bad_value(good, "60 12 ", "0 12 "), "lies outside 1..10294"},
        {"too many operators", one_bad_value(good, "1 1 1 1 4\n", "1 1 1 1 49\n"),
         "more than 48 operators"},
        {"record cut short", good.substr(0, good.size() - 2), "the record is incomplete"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // pir_data_read() is called without a folder and is expected to find the file written
        // here, so the scratch folder must be set up before the call and outlive it.
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "PIR_data.txt", c.text);
        EXPECT_FALSE(pd::pir_data_read());
        EXPECT_NE(pd::ERR_PIR_Mess.find(c.message), std::string::npos) << pd::ERR_PIR_Mess;
        EXPECT_NE(pd::ERR_PIR_Mess.find("PIR_data.txt"), std::string::npos) << pd::ERR_PIR_Mess;
        // Record 500 comes first in the file. In the case cut short at the end it has already been
        // read when the error occurs, so a zero here shows that a failure clears what was stored
        // before it.
        EXPECT_EQ(pd::PIR_Data.nops[ri(500)], 0);
        EXPECT_EQ(pd::PIR_Data.nops[ri(3)], 0);
    }
    // A fresh scratch folder without the data file: the missing file must also be named in the
    // message.
    lkrn_test::Scratch_Dir dir;
    EXPECT_FALSE(pd::pir_data_read());
    EXPECT_NE(pd::ERR_PIR_Mess.find("PIR_data.txt"), std::string::npos);
}

TEST(PirDataRead, CopyHasEverySlotAndReadsBackToTheSameStore) {
    read_fixture();
    // This has to be a copy by value. The second read overwrites the global store, and a reference
    // would compare that store with itself.
    const pd::PIR_Data_Store first = pd::PIR_Data;
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(pd::pir_data_write_copy()) << pd::ERR_PIR_Mess;
    const std::string text = lkrn_test::read_file(dir.path() / "PIR_data2.txt");
    std::vector<std::string> lines;
    for (std::size_t b = 0, e; b < text.size(); b = e + 1) {
        e = text.find('\n', b);
        lines.push_back(text.substr(b, e - b));
    }
    // Headers are counted by shape. Length alone is not enough, since a k vector line of 16
    // numbers, three characters each, is also 48 long; the blank and quote at offset 9 tell the
    // header apart.
    int records = 0;
    for (const std::string &l : lines)
        if (l.size() == 48 && l.substr(9, 2) == " \"")
            ++records;
    // The copy writes a header for each slot, the empty ones included, so the count is that of the
    // slots and not of the fixture's records.
    EXPECT_EQ(records, 10294);
    EXPECT_EQ(lines[0], "Physically Irreducible Representations of the 230 Crystallographic "
                        "Space Groups");
    EXPECT_EQ(lines[1], "2011 Version");
    // An empty slot is written as blank strings and zeros, with nothing but an empty line after
    // it.
    EXPECT_EQ(lines[3], "    1   0 \"          \" \"        \"  0  0  0  0  0");
    EXPECT_EQ(lines[4], "");
    // Record 500 in full: header, k vector, then each operator followed by its matrix. A matrix of
    // whole numbers is written as integers, otherwise with five decimals. The constant
    // 0.8660253882 rounds to 0.86603 where the fixture has 0.86602; both lie close enough to be
    // read back as the same code.
    EXPECT_NE(text.find("\n  500 143 \"P 3       \" \"GM2GM3  \"  2  3  1  1  3\n"
                        "  0  0  0  1  0  0  0  0  0  0  0  0  0  0  0  0\n"
                        "   1   0   0   0   0   1   0   0   0   0   1   0   0   0   0   1\n"
                        " 1 0 0 1\n"
                        "   0  -1   0   0   1  -1   0   0   0   0   1   0   0   0   0   1\n"
                        " -0.50000 -0.86603 0.86603 -0.50000\n"),
              std::string::npos);
    // When k is not fixed, as in record 48, a phase translation with its denominator stands
    // between operator and matrix. Record 500 above has no such line.
    EXPECT_NE(text.find("  0  0  0  1\n 1 0 0 -1\n"), std::string::npos);

    // The writer and the reader use different file names, so the copy has to be renamed before it
    // can be read back.
    fs::copy_file(dir.path() / "PIR_data2.txt", dir.path() / "PIR_data.txt");
    ASSERT_TRUE(pd::pir_data_read()) << pd::ERR_PIR_Mess;
    const pd::PIR_Data_Store &again = pd::PIR_Data;
    // All slots are compared. For an empty one the counts are zero, so the inner loops do nothing.
    for (int n = 1; n <= pd::PIR_Records; ++n) {
        const std::size_t x = ri(n);
        ASSERT_EQ(again.sgnumber[x], first.sgnumber[x]) << n;
        ASSERT_EQ(again.sgsymbol[x], first.sgsymbol[x]) << n;
        ASSERT_EQ(again.irlabel[x], first.irlabel[x]) << n;
        ASSERT_EQ(again.irdim[x], first.irdim[x]) << n;
        ASSERT_EQ(again.irtype[x], first.irtype[x]) << n;
        ASSERT_EQ(again.nstar[x], first.nstar[x]) << n;
        ASSERT_EQ(again.nkvec[x], first.nkvec[x]) << n;
        ASSERT_EQ(again.nops[x], first.nops[x]) << n;
        ASSERT_EQ(again.kfixed[x], first.kfixed[x]) << n;
        // The starts themselves must not be compared: the fixture runs in descending number and
        // the copy in ascending, so the same record lies at different places. Each side is
        // therefore indexed through its own start, less 1.
        for (int i = 0; i < 16 * first.nkvec[x]; ++i)
            ASSERT_EQ(again.kvec_store[static_cast<std::size_t>(again.kvec_start[x] - 1 + i)],
                      first.kvec_store[static_cast<std::size_t>(first.kvec_start[x] - 1 + i)]);
        for (int u = 1; u <= first.nops[x]; ++u) {
            const std::size_t o = x * pd::PIR_Max_Ops + static_cast<std::size_t>(u - 1);
            ASSERT_EQ(again.phase_translation[o], first.phase_translation[o]);
            // A matrix takes dimension squared codes, 4 for dimension 2.
            const int d2 = first.irdim[x] * first.irdim[x];
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(again.op_store[static_cast<std::size_t>(again.op_start[o] - 1 + i)],
                          first.op_store[static_cast<std::size_t>(first.op_start[o] - 1 + i)]);
            for (int i = 0; i < d2; ++i)
                ASSERT_EQ(again.code_store[static_cast<std::size_t>(again.mat_start[o] - 1 + i)],
                          first.code_store[static_cast<std::size_t>(first.mat_start[o] - 1 + i)]);
        }
    }
}

TEST(PirMatrices, EveryFixtureRecordMultipliesLikeItsOperators) {
    read_fixture();
    // The expectation is not fatal, so one bad record does not hide the results of those after it.
    for (int n : Fixture_Records)
        EXPECT_TRUE(pd::pir_data_test_multiplication_table(n)) << n << ": " << pd::ERR_PIR_Mess;
}

// One sign changed in a matrix, or a phase translation that does not fit, breaks the table.
TEST(PirMatrices, OneSignChangedFailsTheSelfTest) {
    // entry counts from 0 along the rows of the matrix of operator op: for record 48 entry 3 is
    // the lower right element, for record 500 entry 1 is the upper right one.
    struct Case {
        int n, op, entry;
    };
    for (const Case c : {Case{41, 2, 0}, Case{48, 2, 3}, Case{500, 2, 1}}) {
        SCOPED_TRACE(c.n);
        // Reloaded in every pass, because the damage is done directly in the global store and must
        // not carry over to the next case.
        read_fixture();
        auto &s = pd::PIR_Data;
        // For record 500, operator 2, entry 1 the start is 5, so p = 5 - 1 + 1 = 5. The code there
        // is 9, odd, and becomes 8, which turns -0.86602 into +0.86602.
        const auto p = static_cast<std::size_t>(
            s.mat_start[ri(c.n) * pd::PIR_Max_Ops + static_cast<std::size_t>(c.op - 1)] - 1 +
            c.entry);
        // Codes come in pairs +v, -v from code 2 on.
        s.code_store[p] = static_cast<std::uint8_t>(s.code_store[p] % 2 == 0 ? s.code_store[p] + 1
                                                                             : s.code_store[p] - 1);
        EXPECT_FALSE(pd::pir_data_test_multiplication_table(c.n));
        EXPECT_EQ(pd::ERR_PIR_Mess, "Error in pir_data_test_multiplication_table: IR matrices do "
                                    "not have the same multiplication table as the operators");
    }
    // The primitive translations are in the table: a wrong k fails although the point
    // matrices multiply correctly.
    read_fixture();
    // The first number of the k vector is a numerator and the fourth its denominator. As the start
    // counts from 1, they lie at start - 1 and start + 2, and the x component becomes 1/3.
    pd::PIR_Data.kvec_store[static_cast<std::size_t>(pd::PIR_Data.kvec_start[ri(44)] - 1)] = 1;
    pd::PIR_Data.kvec_store[static_cast<std::size_t>(pd::PIR_Data.kvec_start[ri(44)] + 2)] = 3;
    EXPECT_FALSE(pd::pir_data_test_multiplication_table(44));
}

TEST(PirMatrices, OperatorMatrices) {
    read_fixture();
    // The nines show whether the whole 3x3 array is written. Unlike the unpacking function,
    // pir_data_get_irmatrix is expected to put zeros outside the leading block.
    std::vector<double> m(9, 9.0), stored(4);
    // A record operator with k fixed gives the stored matrix exactly.
    pd::Op_Matrix three{};
    ASSERT_TRUE(pd::pir_data_unpack_operatormatrix(500, 2, three));
    // The three numbers after the record are the free parameters of k. They are zero here because
    // k is fixed in this record.
    ASSERT_TRUE(pd::pir_data_get_irmatrix(500, 0, 0, 0, three, m, 3));
    ASSERT_TRUE(pd::irr_data_unpack_irmatrix_pointoperator(500, 2, stored, 2));
    EXPECT_EQ(m, (std::vector<double>{stored[0], stored[1], 0, stored[2], stored[3], 0, 0, 0, 0}));
    // The same operator with denominator 4 still matches.
    ASSERT_TRUE(pd::pir_data_get_irmatrix(
        500, 0, 0, 0, op({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 0}, 4), m, 3));
    // All entries of that operator, the corner included, are four times the stored ones, so
    // operators have to be matched as fractions and not integer by integer.
    EXPECT_EQ(m[1], stored[1]);

    // C lattice: (1/2, 1/2, 0) is a lattice vector, (1/2, 0, 0) is not.
    EXPECT_TRUE(pd::pir_data_get_irmatrix(60, 0, 0, 0, op(Two_Y, {1, 1, 0}, 2), m, 1));
    EXPECT_EQ(m[0], 1.0);
    EXPECT_FALSE(pd::pir_data_get_irmatrix(60, 0, 0, 0, op(Two_Y, {1, 0, 0}, 2), m, 1));
    EXPECT_EQ(pd::ERR_PIR_Mess,
              "Error in pir_data_get_irmatrix: translational part of operator is invalid");
    // k = (1/2, 0, 0): the translation (1, 0, 0) gives the phase -1.
    EXPECT_TRUE(pd::pir_data_get_irmatrix(45, 0, 0, 0, op(Two_Y, {1, 0, 0}, 1), m, 1));
    EXPECT_EQ(m[0], 1.0); // Y2+: -1 for the 2-fold, -1 for the phase
    // A 4-fold rotation about z, which is not among the operators of record 45, so the search must
    // end without a match.
    EXPECT_FALSE(pd::pir_data_get_irmatrix(
        45, 0, 0, 0, op({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, 1), m, 1));
    EXPECT_EQ(pd::ERR_PIR_Mess, "Error in pir_data_get_irmatrix: operator not found");
    // Only the first letter of the stored symbol is changed while the operator stays valid, so the
    // failure comes from the centering alone. The record remains damaged until the next read.
    pd::PIR_Data.sgsymbol[ri(45)] = "X 2/m     ";
    EXPECT_FALSE(pd::pir_data_get_irmatrix(45, 0, 0, 0, op(Two_Y, {0, 0, 0}, 1), m, 1));
    EXPECT_EQ(pd::ERR_PIR_Mess, "Error in pir_data_get_irmatrix: centering type not found");
}

TEST(PirMatrices, TranslationMatrix) {
    read_fixture();
    std::vector<double> m(9, 9.0);
    // k = (alpha, 0, 0) at alpha = 1/2 and t = (1, 0, 0): k.t = 1/2, cos = -1 and no sine.
    ASSERT_TRUE(pd::pir_data_get_irmatrix_translation(48, 0.5, 0, 0, {1, 0, 0, 1}, m, 3));
    EXPECT_EQ(m, (std::vector<double>{-1, 0, 0, 0, -1, 0, 0, 0, 0}));
    // At alpha = 1/8 and t = 1: cos and sin of pi/4, +sin above and -sin below.
    ASSERT_TRUE(pd::pir_data_get_irmatrix_translation(48, 0.125, 0, 0, {1, 0, 0, 1}, m, 2));
    // The phase is 2 pi times 0.125 times 1, which is pi/4, where cosine and sine are both the
    // square root of 1/2.
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(m[0], r, 1e-15);
    EXPECT_NEAR(m[2], r, 1e-15);  // (1, 2)
    EXPECT_NEAR(m[1], -r, 1e-15); // (2, 1)
    // The fourth number of the translation is its denominator, so zero is refused. The call after
    // it fails for another reason: nr = 1 cannot hold a matrix of dimension 2.
    EXPECT_FALSE(pd::pir_data_get_irmatrix_translation(48, 0, 0, 0, {1, 0, 0, 0}, m, 2));
    EXPECT_EQ(pd::ERR_PIR_Mess,
              "Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
    EXPECT_FALSE(pd::pir_data_get_irmatrix_translation(48, 0, 0, 0, {1, 0, 0, 1}, m, 1));
    EXPECT_EQ(pd::ERR_PIR_Mess, "Error in pir_data_get_irmatrix_translation: invalid value of nr");
}

TEST(PirMatrices, ComplexTransformation) {
    read_fixture();
    using C = std::complex<double>;
    std::vector<C> u(4), uinv(4);
    ASSERT_TRUE(pd::pir_data_get_complex_transformation(48, u, uinv, 2));
    // Record 48 is of type 1, and no change of basis is needed: both matrices are the identity.
    EXPECT_EQ(u, (std::vector<C>{1, 0, 0, 1}));
    EXPECT_EQ(uinv, u);
    // The real 2-dimensional form of the complex pair of P 3: U.Uinv = 1 and U D(3+) Uinv
    // is diagonal with exp(-+2 pi i/3).
    ASSERT_TRUE(pd::pir_data_get_complex_transformation(500, u, uinv, 2));
    std::vector<C> p(4);
    pd::pir_data_matmul_complex(u, uinv, p, 2, 2, 2, 2, 2, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(std::abs(p[static_cast<std::size_t>(i)] - (i % 3 == 0 ? C(1) : C(0))), 0,
                    1e-15);
    // The stored matrix is real and is widened to complex below, keeping its column-wise order, so
    // that all factors have the same layout.
    std::vector<double> d(4);
    ASSERT_TRUE(pd::irr_data_unpack_irmatrix_pointoperator(500, 2, d, 2));
    std::vector<C> dc(d.begin(), d.end());
    pd::pir_data_matmul_complex(u, dc, p, 2, 2, 2, 2, 2, 2);
    // p is both the left factor and the result here, so the product must not overwrite entries
    // that it still has to read.
    pd::pir_data_matmul_complex(p, uinv, p, 2, 2, 2, 2, 2, 2);
    // The tolerance is wider than the 1e-15 above because the stored constant 0.8660253882 differs
    // from half the square root of 3 by about 1.6e-8.
    EXPECT_NEAR(std::abs(p[1]), 0, 1e-7);
    EXPECT_NEAR(std::abs(p[2]), 0, 1e-7);
    const C w = std::polar(1.0, 2 * M_PI / 3);
    // The product is near zero if p[0] is either of the two conjugate phases, so the test does not
    // fix their order. The next check makes p[3] the conjugate of p[0], and hence the other one.
    EXPECT_NEAR(std::abs(p[0] - std::conj(w)) * std::abs(p[0] - w), 0, 1e-7);
    EXPECT_NEAR(std::abs(p[0] - std::conj(p[3])), 0, 1e-7);
}
