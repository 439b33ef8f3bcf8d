// Symmetry-element texts of every operator of every setting against cctbx's analysis of
// the same operator (fixture made by scripts/fixtures/symmetry_elements.py): rotation type,
// sense, intrinsic part, and a point of the element lying in the location written.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/library/symmetry/symmetry_test_support.h"

namespace sym = lkrn_crystallographic_symmetry;
using sym::Rot3;
using sym::Vec3f;

using symmetry_test::split;

namespace {

// Builds an operator from a fixture row, has sym::symmetry_symbol_str describe it, and takes that
// description apart again to compare it with the values in the row. The text is consumed from the
// left: a head with type and sense, an optional bracketed translation, then the location.
// Locations are parsed as if they were operators, which lets contains and direction work on a
// matrix and a vector instead of on text.
std::vector<double> numbers(const std::string &s) {
    std::vector<double> v;
    std::stringstream ss(s);
    double x;
    while (ss >> x)
        v.push_back(x);
    return v;
}

// "-1/4" or "1/2" or "0"
double fraction(const std::string &s) {
    // The sign travels with the numerator: "-1/4" is read as -1 divided by 4.
    std::size_t sl = s.find('/');
    if (sl == std::string::npos)
        return std::stod(s);
    return std::stod(s.substr(0, sl)) / std::stod(s.substr(sl + 1));
}

Vec3f vector_text(const std::string &s) { // "(1/2,0,-1/4)" or "1/2,0,-1/4"
    std::string t = s;
    if (!t.empty() && t.front() == '(')
        t = t.substr(1, t.size() - 2);
    auto f = split(t, ',');
    return Vec3f{static_cast<float>(fraction(f.at(0))), static_cast<float>(fraction(f.at(1))),
                 static_cast<float>(fraction(f.at(2)))};
}

// The points a v + b for free v. "x,x+1/2,0" has rows (1,0,0), (1,0,0), (0,0,0) and b = (0,1/2,0).
struct Location {
    Rot3 a{};
    Vec3f b{};
};

Location location(const std::string &text) {
    Location l;
    // The matrix of a line or plane is singular, and the reader still has to accept it without
    // raising an error.
    sym::read_xsym(text, 1, l.a, &l.b, false);
    EXPECT_FALSE(sym::ERR_Symm) << text;
    return l;
}

// The point lies in the set {a v + b}: every free variable takes one value.
bool contains(const Location &l, const Vec3f &p) {
    // For "x,x+1/2,0" and the point (0.2,0.7,0), the first row sets x to 0.2, the second gives 0.7
    // - 0.5 = 0.2 and agrees, and the third has no variable and must match as it is.
    std::array<double, 3> value{};
    std::array<bool, 3> set{};
    for (int i = 0; i < 3; ++i) {
        int j = -1;
        // Keeps the last column that is not zero, so a coordinate may depend on one variable only.
        for (int k = 0; k < 3; ++k)
            if (l.a[i][k] != 0)
                j = k;
        const double rest = p[i] - l.b[i];
        if (j < 0) {
            if (std::fabs(rest) > 2e-4)
                return false;
            continue;
        }
        const double v = rest / l.a[i][j];
        if (set[j] && std::fabs(v - value[j]) > 2e-4)
            return false;
        value[j] = v;
        set[j] = true;
    }
    return true;
}

// Raises the free variables by one together. For an axis, which has a single one, this is its
// direction: "x,-x,0" gives (1,-1,0).
Vec3f direction(const Location &l) {
    Vec3f d{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            d[i] += static_cast<float>(l.a[i][k]);
    return d;
}

// Compares without reducing by cell translations, so 0 and 1 count as different.
bool near(const Vec3f &a, const Vec3f &b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 2e-4f)
            return false;
    return true;
}

TEST(SymmetryElements, AgreeWithCctbxForEveryOperatorOfEverySetting) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/symmetry_elements.txt");
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Fields in order: operator, type, sense, axis direction, intrinsic translation, point on
        // the element.
        auto f = split(line, '|');
        auto op = numbers(f.at(0));
        Rot3 r{};
        Vec3f t{};
        for (int i = 0; i < 9; ++i)
            r[i / 3][i % 3] = static_cast<int>(op[i]);
        for (int i = 0; i < 3; ++i)
            t[i] = static_cast<float>(op[9 + i]) / 24.0f;
        const int type = std::stoi(f.at(1)), sense = std::stoi(f.at(2));
        auto ev = numbers(f.at(3)), in = numbers(f.at(4)), pt = numbers(f.at(5));
        const Vec3f intrinsic{static_cast<float>(in[0]), static_cast<float>(in[1]),
                              static_cast<float>(in[2])};
        const Vec3f point{static_cast<float>(pt[0]), static_cast<float>(pt[1]),
                          static_cast<float>(pt[2])};
        const std::string s = sym::symmetry_symbol_str(r, t);
        SCOPED_TRACE(sym::get_symsymbi(r, t) + " -> " + s);
        ++count;

        const std::size_t blank = s.find(' ');
        const std::string head = s.substr(0, blank);
        std::string rest = blank == std::string::npos ? "" : s.substr(blank + 1);
        Vec3f own_intrinsic{};
        // For "t" the bracket is the whole translation and stays in rest, where case 1 compares
        // it.
        if (head != "t" && !rest.empty() && rest[0] == '(') {
            const std::size_t close = rest.find(')');
            own_intrinsic = vector_text(rest.substr(0, close + 1));
            rest = rest.substr(close + 2);
        }
        switch (type) {
        case 1:
            EXPECT_TRUE(head == "1" || head == "t");
            if (head == "t") {
                EXPECT_TRUE(near(vector_text(rest), t));
            }
            // Inside a switch, continue still acts on the while loop, so it moves on to the next
            // row.
            continue;
        case -1:
            EXPECT_EQ(head, "-1");
            EXPECT_TRUE(near(vector_text(rest), point));
            continue;
        case -2: {
            const std::string letters = "mabcndg";
            ASSERT_EQ(head.size(), 1u);
            ASSERT_NE(letters.find(head[0]), std::string::npos);
            // The letters a, b and c imply their half translation, so the text has no bracket for
            // it. An m keeps zero, while n, d and g rely on the bracket read above.
            if (head == "a")
                own_intrinsic = {0.5f, 0, 0};
            if (head == "b")
                own_intrinsic = {0, 0.5f, 0};
            if (head == "c")
                own_intrinsic = {0, 0, 0.5f};
            EXPECT_TRUE(near(own_intrinsic, intrinsic));
            EXPECT_TRUE(contains(location(rest), point)) << rest;
            continue;
        }
        default:
            break;
        }
        const int order = std::abs(type);
        const std::string n = (type < 0 ? "-" : "") + std::to_string(order);
        ASSERT_EQ(head.substr(0, n.size()), n);
        std::string axis_text = rest;
        if (type < 0) {
            // A rotoinversion names its axis and then its inversion point, separated by "; ".
            const std::size_t semi = rest.find("; ");
            ASSERT_NE(semi, std::string::npos);
            axis_text = rest.substr(0, semi);
            EXPECT_TRUE(near(vector_text(rest.substr(semi + 2)), point));
        }
        EXPECT_TRUE(near(own_intrinsic, intrinsic));
        const Location axis = location(axis_text);
        EXPECT_TRUE(contains(axis, point)) << axis_text;
        // A two-fold turn is the same in both senses, so no sign may follow the number.
        if (order == 2) {
            EXPECT_EQ(head.size(), n.size());
            continue;
        }
        ASSERT_EQ(head.size(), n.size() + 1);
        const Vec3f d = direction(axis);
        // The fixture's sense refers to ev. If the written axis runs the other way the dot product
        // is negative and the expected sign flips.
        const double dot = d[0] * ev[0] + d[1] * ev[1] + d[2] * ev[2];
        ASSERT_NE(dot, 0.0);
        EXPECT_EQ(head.back(), sense * dot > 0 ? '+' : '-');
    }
    // Also catches a fixture that could not be opened, which would otherwise leave the loop
    // unentered.
    EXPECT_GT(count, 800);
}

} // namespace
