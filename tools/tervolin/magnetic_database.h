// The database of the 1651 magnetic space groups (BNS and OG settings): the text file
// magnetic_data.txt of the suite's documents, its binary copy magnetic_data.bin, and the
// listings of one group (magnetic_database.cpp, magnetic_database_listing.cpp).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/foundation/vec3.h"

namespace lkrn_magnetic_database {

using Mat3i = lkrn_vec3::Mat3i;

inline constexpr int Num_Groups = 1651;
inline constexpr int Max_Operators = 96;
inline constexpr int Max_Lattice = 6;
inline constexpr int Max_Sites = 27;
inline constexpr int Max_Positions = 96;

struct Point_Operator {
    std::string Label;  // 8 characters
    std::string Symbol; // 10 characters
    Mat3i Matrix{};
    friend bool operator==(const Point_Operator &, const Point_Operator &) = default;
};

struct Magnetic_Operator {
    int Number = 0; // row of the point-operator table
    std::array<int, 3> Trans{};
    int Denom = 1;
    int Time_Inv = 1;
    friend bool operator==(const Magnetic_Operator &, const Magnetic_Operator &) = default;
};

struct Lattice_Vector {
    std::array<int, 3> Vector{};
    int Denom = 1;
    friend bool operator==(const Lattice_Vector &, const Lattice_Vector &) = default;
};

struct Wyckoff_Position {
    std::array<int, 3> Fract{};
    int Denom = 1;
    Mat3i Xyz{};
    Mat3i Mag{};
    friend bool operator==(const Wyckoff_Position &, const Wyckoff_Position &) = default;
};

// One site; the count, multiplicity and letter are shared by both settings.
struct Wyckoff_Site {
    int Pos_Count = 0;
    int Mult = 0;
    char Letter = ' ';
    std::vector<Wyckoff_Position> Bns;
    std::vector<Wyckoff_Position> Og; // type 4 only
    friend bool operator==(const Wyckoff_Site &, const Wyckoff_Site &) = default;
};

// One group as the file holds it. Op_Count and Wyckoff_Count serve both settings: a type-4
// group reads them again in its OG section, so after loading they hold those values.
struct Magnetic_Group {
    std::array<int, 2> Bns_Number{};
    std::string Bns_Number_Label; // 12 characters
    std::string Bns_Symbol;       // 14
    std::array<int, 3> Og_Number{};
    std::string Og_Number_Label; // 12
    std::string Og_Symbol;       // 14
    int Group_Type = 0;
    Mat3i Bns_Og_Matrix{};
    std::array<int, 3> Bns_Og_Origin{};
    int Bns_Og_Denom = 1;
    int Op_Count = 0;
    std::vector<Magnetic_Operator> Bns_Ops;
    std::vector<Magnetic_Operator> Og_Ops;
    int Bns_Lattice_Count = 0;
    std::vector<Lattice_Vector> Bns_Lattice;
    int Og_Lattice_Count = 0;
    std::vector<Lattice_Vector> Og_Lattice;
    int Wyckoff_Count = 0;
    std::vector<Wyckoff_Site> Sites;
    friend bool operator==(const Magnetic_Group &, const Magnetic_Group &) = default;
};

struct Magnetic_Database_Tables {
    std::array<Point_Operator, 48> Nonhex_Point_Op{};
    std::array<Point_Operator, 24> Hex_Point_Op{};
    std::vector<Magnetic_Group> Groups; // entry g is Groups[g - 1], file (BNS) order
    friend bool operator==(const Magnetic_Database_Tables &,
                           const Magnetic_Database_Tables &) = default;
};

inline Magnetic_Database_Tables Magnetic_Database;

// Loads magnetic_data.txt from where the suite keeps its data files: the Docs folder of the
// suite folder, the installation's share folder, or, run from the build tree, this program's
// data folder in the source tree. ok is true after a complete read; otherwise message says
// why (it names every file looked for, or the file and line of a damaged value).
void Read_Magnetic_Database(bool &ok, std::string &message);
// The same from a given file, for the loader's tests and the benchmark.
void Read_Magnetic_Database_File(const std::string &file, bool &ok, std::string &message);

// The binary copy in the working folder. Both return false with a message on failure.
bool Write_Magnetic_Database_Bin(std::string &message,
                                 const std::string &file = "magnetic_data.bin");
bool Read_Magnetic_Database_Bin(std::string &message,
                                const std::string &file = "magnetic_data.bin");

// The whole of group g (1..1651) as a labelled listing, and as unformatted records.
void Write_Magnetic_Group_Listing(int g, int unit);
void Write_Magnetic_Group_Record(int g, int unit);

namespace detail {
// The OG-BNS transformation of a type-4 group one basis vector a row, as a transformation
// text writes it: the BNS vectors in the OG basis, the columns of the stored matrix.
Mat3i og_bns_rows(const Magnetic_Group &G);
} // namespace detail

} // namespace lkrn_magnetic_database
