/*
 * Moves the peak-shift, size and strain numbers of one phase in one pattern between the control
 * file and the engine's parameter tables. The selectors Ishif, Str, Size_Model and Strain_Model
 * decide which lines exist, how many values they hold and which slots they fill. The writers test
 * them as the readers do, so that written lines read back. Block gives the helpers access to the
 * slots, and layout tables supply captions and formats. The phase header must be filled before a
 * reader or writer runs; Ishif is set by the shift reader itself.
 */
#include "engine/control_file/pcr_size_strain.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_size_strain {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_pcr_lines::Read_Data_Line;

// Turns a number counted from 1 into an index counted from 0. The argument must be at least 1: 0
// would become -1 and convert to the largest std::size_t.
std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// A view of phase j in pattern p that owns no data. Its references lead straight into the engine
// tables, so even a const Block can change a value or a code. Slot numbers are passed on as they
// are, without going through ix.
struct Block {
    int j, p;
    float &value(int s) const { return t::Phase_Param_Table.value(j, s, p); }
    float &code(int s) const { return t::Phase_Param_Table.code(j, s, p); }
    t::Phase_Header_Type &head() const { return t::Phase_Header(j); }
    int npr() const { return t::Phase_Pattern(j, p).Npr; }
};

// The line named with the selectors that set its count of values.
std::string run_name(const Block &b, bool shift) {
    const auto &h = b.head();
    const std::string where =
        " line of phase " + rt::int_text(b.j) + ", pattern " + rt::int_text(b.p) + " (";
    // The length of a shift run follows from Ishif alone, that of a size or strain run from three
    // selectors, so the message quotes just the numbers to compare with the line.
    if (shift)
        return "the peak-shift" + where + "Mod = " + rt::int_text(t::Ishif(b.j)) + ")";
    return "the size or strain" + where + "Str = " + rt::int_text(h.Str) +
           ", Size-Model = " + rt::int_text(h.Size_Model) +
           ", Strain-Model = " + rt::int_text(h.Strain_Model) + ")";
}

// A value line and its code line of n consecutive slots from first (missing values read as
// 0). Neither line may hold more than n values: the selectors chose n.
bool read_run(const Block &b, int first, int n, bool shift = false) {
    // One 'f' per expected number: n = 3 gives "fff". n must not exceed 12, the size of the buffer
    // below; the longest run asked for in this code has 6.
    const std::string templ(static_cast<std::size_t>(n), 'f');
    std::array<float, 12> v{};
    std::string line;
    // The line is read and counted before a slot is touched, so a failing value line leaves the
    // table as it was. When the code line fails, the values are already stored.
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), static_cast<std::size_t>(n))}) ||
        !lkrn_pcr_lines::Check_Value_Count(line, n, run_name(b, shift)))
        return false;
    for (int k = 0; k < n; ++k)
        b.value(first + k) = v[static_cast<std::size_t>(k)];
    // Clears the values out of the shared buffer, so that a code missing from a short line stands
    // at 0 and not at the value of the same slot.
    v.fill(0.0f);
    if (!Read_Data_Line(line, templ, {std::span<float>(v.data(), static_cast<std::size_t>(n))}) ||
        !lkrn_pcr_lines::Check_Value_Count(line, n, "the code line of " + run_name(b, shift)))
        return false;
    for (int k = 0; k < n; ++k)
        b.code(first + k) = v[static_cast<std::size_t>(k)];
    return true;
}

// Consecutive runs from first on, one pair of lines each.
bool read_runs(const Block &b, int first, std::initializer_list<int> counts) {
    // Each run starts where the one before it ended. The first failing run stops the reading, and
    // the runs before it stay stored.
    for (int n : counts) {
        if (!read_run(b, first, n))
            return false;
        first += n;
    }
    return true;
}

// A model that needs a direction cannot take 0 0 0: its length is the divisor of every
// reflection's cosine, and each peak would stand at NaN ("NO REFLECTIONS FOUND").
bool read_vector(std::array<float, 4> &v, const char *what) {
    std::string line;
    // Only the first three of the four elements are filled; v[3] is not touched.
    if (!Read_Data_Line(line, "fff", {v[0], v[1], v[2]}))
        return false;
    // One non-zero component is enough and the length is free: 0 0 2 passes as well as 0 0 1.
    if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f)
        return true;
    // The failure carries the current line number because the vector has just been read; the
    // Size-Model failure further down passes 0 instead.
    lkrn_pcr_lines::Set_Pcr_Failure(std::string(" => The ") + what +
                                        " is 0 0 0: it must give a direction",
                                    lkrn_string_utilities::FindFMT_State.line_number);
    return false;
}

// All values go first, then all codes, in a single record. The slots are listed one by one and
// need not be consecutive, unlike in write_run.
void write_values_codes(int unit, std::string_view fmt, const Block &b,
                        std::initializer_list<int> slots) {
    rt::OutList items;
    for (int s : slots)
        items.add(b.value(s));
    for (int s : slots)
        items.add(b.code(s));
    lkrn_pcr_records::Write_Record(unit, fmt, items);
}

// n consecutive slots from first, values then codes, in fmt.
void write_run(int unit, std::string_view fmt, const Block &b, int first, int n) {
    // The format must take exactly n values before its slash. With n = 5 and "(5f14.6,/,5f14.2)"
    // the five values fill the first line and the five codes the second. A larger repeat count
    // would pull codes onto the value line, a smaller one would push values onto the code line.
    rt::OutList items;
    for (int k = 0; k < n; ++k)
        items.add(b.value(first + k));
    for (int k = 0; k < n; ++k)
        items.add(b.code(first + k));
    lkrn_pcr_records::Write_Record(unit, fmt, items);
}

// ---- Peak shifts ----

struct Shift_Group {
    // Used in writing only; the reader goes by first and n.
    const char *comment;
    // The group covers slots first to first + n - 1: 64 and 6 mean 64 to 69.
    int first, n;
};
// The groups that belong to one value of Ishif. Their order is the order of the line pairs in the
// file, for reading and for writing.
struct Shift_Set {
    int mods;
    std::vector<Shift_Group> groups;
};

// Built on the first call and kept until the program ends, so find_shift_set may hand out pointers
// into it. D2 terms start at slot 64 and D4 terms at slot 70 however few D2 terms there are, so
// small sets leave gaps: 113 uses slots 64, 70 and 71. The largest set, 101, runs on to slot 84.
const std::vector<Shift_Set> &shift_sets() {
    static const std::vector<Shift_Set> sets{
        {101,
         {{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)",
           64, 6},
          {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 70, 5},
          {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 75, 5},
          {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 80, 5}}},
        {102,
         {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 64, 4},
          {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 70, 5},
          {"!   D4_022      D4_121      D4_301      D4_103", 75, 4}}},
        {-102,
         {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 64, 4},
          {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 70, 5},
          {"!   D4_022      D4_112      D4_310      D4_130", 75, 4}}},
        {103,
         {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", 64, 3},
          {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 70, 6}}},
        {104,
         {{"!   D2_200      D2_002     (Laue:4/m)", 64, 2},
          {"!   D4_400      D4_004      D4_220      D4_202 ", 70, 4}}},
        {105,
         {{"!   D2_200      D2_002     (Laue:4/mmm) ", 64, 2},
          {"!   D4_400      D4_004      D4_220      D4_202 ", 70, 4}}},
        {106,
         {{"!   D2_200      D2_002     (Laue:-3 R)  ", 64, 2},
          {"!   D4_400      D4_004      D4_112      D4_211", 70, 4}}},
        {107,
         {{"!   D2_200      D2_002     (Laue:-3m R)", 64, 2},
          {"!   D4_400      D4_004      D4_112      D4_211", 70, 4}}},
        {108,
         {{"!   D2_200      D2_002     (Laue:-3 H)", 64, 2},
          {"!   D4_400      D4_004      D4_112", 70, 3}}},
        {109,
         {{"!   D2_200      D2_002     (Laue:-3m1)", 64, 2},
          {"!   D4_400      D4_004      D4_112", 70, 3}}},
        {110,
         {{"!   D2_200      D2_002     (Laue:-31m)", 64, 2},
          {"!   D4_400      D4_004      D4_112", 70, 3}}},
        {111,
         {{"!   D2_200      D2_002     (Laue:6/m)", 64, 2},
          {"!   D4_400      D4_004      D4_112", 70, 3}}},
        {112,
         {{"!   D2_200      D2_002     (Laue:6/mmm)", 64, 2},
          {"!   D4_400      D4_004      D4_112", 70, 3}}},
        {113, {{"!   D2_200     (Laue: m3)", 64, 1}, {"!   D4_400      D4_220    ", 70, 2}}},
        {114, {{"!   D2_200     (Laue: m3m)", 64, 1}, {"!   D4_400      D4_220    ", 70, 2}}},
    };
    return sets;
}

// Matches the number exactly, sign included: 102 and -102 are different sets, and -101 has none. A
// null result means that no group lines belong to this number.
const Shift_Set *find_shift_set(int mods) {
    for (const auto &s : shift_sets())
        if (s.mods == mods)
            return &s;
    return nullptr;
}

// ---- Size and strain ----

// One written strain or size line pair: comment, first slot, count, layout.
struct Model_Line {
    const char *comment;
    int first, n;
    // Holds the layout of values and codes together, with a slash between them; its repeat counts
    // must agree with n.
    const char *fmt;
};

// Five values with six decimals, then five codes with two, so it fits only lines with n = 5.
constexpr const char *F14 = "(5f14.6,/,5f14.2)";

// Harmonic size lines by |Size-Model| (15 to 22).
std::vector<Model_Line> harmonic_size_lines(int m) {
    // The reader asks for up to six values from slot 51 and, for 15, 16 and 21, up to three more
    // from slot 57. A line written here may hold fewer: model 17 writes five, and slot 56 then
    // reads back as 0.
    switch (m) {
    case 15:
        return {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 51, 6,
                 "(6f11.6,/,6f11.2)"},
                {"!   Y42-       Y44+        Y44-", 57, 3, "(3f11.6,/,3f11.2)"}};
    case 16:
        return {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 51, 6,
                 "(6f11.6,/,6f11.2)"},
                {"!   Y66+ ", 57, 1, "(f11.6,/,f11.2)"}};
    case 17:
        return {
            {"!   K00        K41         K61        K62         K81 ", 51, 5, "(5f11.6,/,5f11.2)"}};
    case 18:
        return {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 51, 6,
                 "(6f11.6,/,6f11.2)"}};
    case 19:
        return {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 51, 6,
                 "(6f11.6,/,6f11.2)"}};
    case 20:
        return {{"!   Y00        Y20         Y40        Y43+        Y43- ", 51, 5,
                 "(5f11.6,/,5f11.2)"}};
    case 21:
        return {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 51, 6,
                 "(6f11.6,/,6f11.2)"},
                {"!   Y64+       Y64-+ ", 57, 2, "(2f11.6,/,2f11.2)"}};
    case 22:
        return {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 51, 6,
                 "(6f11.6,/,6f11.2)"}};
    // Models without harmonics get an empty list, for which write_lines writes nothing.
    default:
        return {};
    }
}

// S_hkl strain lines (Str 1 or -1) by Strain-Model.
std::vector<Model_Line> shkl_strain_lines(int m) {
    // The slots run on from 18 without gaps: for model 1 they are 18 to 22, 23 to 27 and 28 to 32.
    // The reader finds the start of each run by adding up the counts of strain_read_runs, so a
    // count changed here has to be matched there.
    switch (m) {
    case 1:
        return {{"!   S_400         S_040         S_004         S_220         S_202", 18, 5, F14},
                {"!   S_022         S_211         S_121         S_112         S_310", 23, 5, F14},
                {"!   S_301         S_130         S_103         S_013         S_031", 28, 5, F14}};
    case 2:
        // The codewords of the first line carry six decimals.
        return {{"!   S_400         S_040         S_004         S_220         S_202", 18, 5,
                 "(5f14.6,/,5f14.6)"},
                {"!       S_022         S_121         S_301         S_103", 23, 4,
                 "(4f14.6,/,4f14.2)"}};
    // Uses the same slots as model 2 but for other terms: slots 24 to 26 hold S_112, S_310 and
    // S_130 here, and S_121, S_301 and S_103 there. The sign therefore decides what these slots
    // mean.
    case -2:
        return {
            {"!       S_400         S_040         S_004         S_220         S_202", 18, 5, F14},
            {"!       S_022         S_112         S_310         S_130", 23, 4,
             "(4f14.6,/,4f14.2)"}};
    case 3:
        return {{"!      S_400        S_040        S_004        S_220        S_202        S_022",
                 18, 6, "(6f13.6,/,6f13.2)"}};
    case 4:
    case 5:
        return {{"!       S_400         S_004         S_220         S_202", 18, 4,
                 "(4f14.6,/,4f14.2)"}};
    case 6:
    case 7:
        return {{"!       S_400         S_004         S_112         S_211", 18, 4,
                 "(4f14.6,/,4f14.2)"}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return {{"!       S_400         S_004         S_112", 18, 3, "(3f14.6,/,3f14.2)"}};
    case 13:
    case 14:
        return {{"!       S_400         S_220", 18, 2, "(2f14.6,/,2f14.2)"}};
    default:
        return {};
    }
}

// Harmonic strain lines (Str 4) by Strain-Model.
std::vector<Model_Line> harmonic_strain_lines(int m) {
    constexpr const char *F4 = "(4f14.6,/,4f14.2)";
    // The slots from 18 on hold harmonic terms here and S_hkl terms for Str 1 or -1, so one
    // Strain-Model needs two layouts. Model 5, for example, has six terms here and four there.
    switch (m) {
    case 1:
        return {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 18,
                 5, F14},
                {"!     Y22-                                                         (Strain)", 23,
                 1, "(f14.6,/,f14.2)"}};
    case 2:
        return {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)",
                 18, 5, F14},
                {"!       Y42+          Y42-          Y44+          Y44-               (Strain)",
                 23, 4, F4}};
    case -2:
        return {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 18,
                 5, F14},
                {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 23,
                 4, F4}};
    case 3:
        return {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  "
                 "(Strain)",
                 18, 6, "(6f13.6,/,6f13.2)"}};
    case 4:
        return {{"!       Y00           Y20           Y40           Y44+  (Strain)", 18, 4, F4},
                {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 22, 4, F4}};
    case 5:
        return {{"!       Y00           Y20           Y40           Y44+   (Strain)", 18, 4, F4},
                {"!       Y60           Y64+                               (Strain)", 22, 2,
                 "(2f14.6,/,2f14.2)"}};
    case 6:
    case 8:
        return {{"!       Y00           Y20           Y40           Y43+   (Strain)", 18, 4, F4},
                {"!       Y43-                                             (Strain)", 22, 1,
                 "(f14.6,/,f14.2)"}};
    case 7:
    case 9:
    case 10:
        return {{"!       Y00           Y20           Y40           Y43-  (Strain)", 18, 4, F4},
                {"!       Y60           Y63-          Y66+                (Strain)", 22, 3,
                 "(3f14.6,/,3f14.2)"}};
    case 11:
        return {{"!       Y00           Y20           Y40           Y60     (Strain)", 18, 4, F4},
                {"!       Y66+          Y66-                                (Strain)", 22, 2,
                 "(2f14.6,/,2f14.2)"}};
    case 12:
        return {{"!       Y00           Y20           Y40           Y60      (Strain)", 18, 4, F4},
                {"!       Y66+                                               (Strain)", 22, 1,
                 "(f14.6,/,f14.2)"}};
    case 13:
        return {{"!         K00            K41           K61           K62           K81   "
                 "(Strain)",
                 18, 5, F14}};
    case 14:
        return {{"!          K00           K41           K61           K81   (Strain)", 18, 4, F4}};
    default:
        return {};
    }
}

// Field counts of the strain value lines the reader takes, from slot 18 on.
std::vector<int> strain_read_runs(int str, int m) {
    // The counts are upper limits, since read_run accepts a shorter line and sets the rest to 0.
    // They must not be smaller than the lines written. Str 4 with model 12 writes 4 and 1 values
    // but is read as 4 and 4, so slots 23 to 25 become 0.
    if (m == 1)
        return str == 4 ? std::vector<int>{5, 5} : std::vector<int>{5, 5, 5};
    if (m == 2 || m == -2)
        return {5, 4};
    if (m == 3)
        return {6};
    if (m >= 4 && m <= 12) {
        if (str == 4)
            return {4, 4};
        // In the S_hkl form models 4 to 7 have four terms, and models 8 to 12 have three.
        return m <= 7 ? std::vector<int>{4} : std::vector<int>{3};
    }
    // Five is the longest line written for these two, the harmonics of model 13. Model 14 writes
    // four harmonics, and the S_hkl form of both has two terms.
    if (m == 13 || m == 14)
        return {5};
    return {};
}

// The Strain-Model values that have both an S_hkl and a harmonic layout. -2 is the only negative
// one; 0 is dealt with before this test, by the twelve general parameters.
bool strain_in_table(int m) {
    return m == -2 || (m >= 1 && m <= 14);
}

// Size lines are read and written only for these Str values.
bool size_lines_apply(int str) {
    // Str -1, 0, 1 and 4 pass. Str 2 and 3 take the six values of the quadratic form from slot 51
    // on instead.
    return str < 2 || str == 4;
}

// One test serves both directions. If reader and writer disagreed here, the line for slot 33 would
// be left over or missing, and what follows it in the file would be read from the wrong line.
bool lorentzian_strain_line(const Block &b) {
    return b.head().Strain_Model != 0 && b.npr() >= 7;
}

void write_lines(int unit, const Block &b, const std::vector<Model_Line> &lines) {
    for (const auto &l : lines) {
        lkrn_pcr_records::Write_Text(unit, l.comment);
        write_run(unit, l.fmt, b, l.first, l.n);
    }
}

constexpr const char *Generalised_Size = "! Generalised size parameters (quadratic form):";
// Six values with five significant digits, which suits coefficients of very different size, then
// six codes with two decimals. It is used only with n = 6.
constexpr const char *G13 = "(6g13.5,/,6f13.2)";

} // namespace

// Reads the three shifts with their codes, then lets the selector on the first line choose what
// follows: 1 or -1 an axis, -2 to -10 that many conditions, a listed Laue set its groups. Other
// numbers below -10 fail, and the rest add no lines. A phase whose Sol is not 1 has no shift
// lines, which counts as success.
bool Read_Pcr_Shift_Lines(int j, int p) {
    const Block b{j, p};
    if (b.head().Sol != 1)
        return true;
    // Being a reference, it is set by the reading below, and the tests after that see the new
    // number. The entry belongs to the phase, not to the pattern, so reading a further pattern
    // replaces it.
    int &mods = t::Ishif(j);
    std::string line;
    if (!Read_Data_Line(line, "fffi", {b.value(38), b.value(39), b.value(40), mods}) ||
        !Read_Data_Line(line, "fff", {b.code(38), b.code(39), b.code(40)}))
        return false;
    if (std::abs(mods) == 1)
        return read_vector(t::Shift_Axis(j), "Shift-cos(1) or Shift-sin(-1) axis");
    // A negative number counts conditions, ten at most, so -11 is refused. -102 has to be let
    // through because it names a Laue set.
    if (mods < -10 && mods != -102) {
        // The message keeps its trailing blank.
        auto &st = lkrn_string_utilities::FindFMT_State;
        st.error_code = 100;
        st.message_lines.lines[0] = " Too many shift conditions! ";
        st.message_lines.line_count = 1;
        return false;
    }
    // The number without its sign is the count of lines, each holding five integers, a value and a
    // code. -3 reads three lines with parameters in slots 64, 65 and 66; -10 ends at slot 73.
    if (mods <= -2 && mods >= -10) {
        auto &conds = t::Shift_Conditions(j);
        for (int c = 1; c <= -mods; ++c) {
            auto &n = conds[ix(c)];
            if (!Read_Data_Line(line, "iiiiiff",
                                {n[0], n[1], n[2], n[3], n[4], b.value(63 + c), b.code(63 + c)}))
                return false;
        }
        return true;
    }
    // 0 or 50, for example, finds no set and adds no lines. Passing true makes a count error name
    // Ishif's number instead of the size and strain selectors.
    if (const Shift_Set *set = find_shift_set(mods))
        for (const auto &g : set->groups)
            if (!read_run(b, g.first, g.n, true))
                return false;
    return true;
}

// Takes the sections in a fixed order: size lines, the extras of Str 0, the quadratic form, the
// strain lines, the Lorentzian strain. Write_Pcr_Size_Strain_Lines keeps the same order, so a step
// moved in one must be moved in the other. A failure returns at once and leaves what was read so
// far in the tables.
bool Read_Pcr_Size_Strain_Lines(int j, int p) {
    const Block b{j, p};
    const auto &h = b.head();
    const int str = h.Str, sm = h.Size_Model, st = h.Strain_Model;
    // No model is defined there, and neither side would have lines for it.
    if (std::abs(sm) >= 23 && sm != 30) {
        lkrn_pcr_lines::Set_Pcr_Failure(
            rt::write_fmt("(a,i3,a,i3,a,i0,a)", {" => Phase#", j, " pattern#", p,
                                                 ": no size model is defined for Size-Model = ", sm,
                                                 " (use -22..22 or 30)"}),
            0);
        return false;
    }
    std::string line;
    if (size_lines_apply(str)) {
        if (std::abs(sm) == 1) {
            if (!read_vector(t::Platelet_Needle_Vector(j), "Platelet-Needle vector (Size)"))
                return false;
        } else if (sm >= -9 && sm <= -2) {
            // Counts the conditions whose first three numbers are all 0. It is reset first, so
            // that reading the phase again does not add to an old count.
            int &zero = t::Size_Null_Conditions(j);
            zero = 0;
            // Size-Model -4 means four lines. Condition c keeps its parameter and code in slot 50
            // + c, here 51 to 54; -9 ends at slot 59.
            for (int c = 1; c <= -sm; ++c) {
                auto &cond = t::Size_Conditions(j)[ix(c)];
                auto &n = cond.n;
                if (!Read_Data_Line(line, "iiifffffff",
                                    {cond.signs[0], cond.signs[1], cond.signs[2], n[0], n[1], n[2],
                                     n[3], n[4], b.value(50 + c), b.code(50 + c)}))
                    return false;
                if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f)
                    ++zero;
            }
        } else if (std::abs(sm) >= 15 && std::abs(sm) <= 22) {
            const int m = std::abs(sm);
            if (!read_run(b, 51, 6))
                return false;
            // Only these three models have a second line. The limit of three fits the longest,
            // model 15; model 16 writes one term there and model 21 two.
            if ((m == 15 || m == 16 || m == 21) && !read_run(b, 57, 3))
                return false;
        }
    }
    if (str == 0) {
        if (st == 7 && !read_vector(t::Microstrain_Axis(j), "Axial vector for microstrains"))
            return false;
        // Slots 21 to 25 change their meaning with Str: five extra parameters here, but the first
        // of the twelve general ones for Str 1, -1 or 4 with Strain-Model 0.
        if (st > 8 && !read_run(b, 21, 5))
            return false;
    }
    // Str 2 asks for these lines under any accepted Size-Model, and Size-Model 30 under any Str.
    // When both hold, this step still reads them once.
    if ((str == 2 || sm == 30) && !read_run(b, 51, 6))
        return false;
    if (str == 1 || str == -1 || str == 4) {
        if (st == 0) {
            // Twelve parameters in two pairs of lines, the first for slots 21 to 26 and the second
            // for 27 to 32.
            if (!read_runs(b, 21, {6, 6}))
                return false;
        } else {
            // These six size values are what sets Str -1 apart from Str 1; they stand before the
            // strain lines.
            if (str == -1 && !read_run(b, 51, 6))
                return false;
            // A Strain-Model outside the table, such as 15, adds no lines here and is no error, in
            // contrast to an undefined Size-Model.
            if (strain_in_table(st)) {
                const auto runs = strain_read_runs(str, st);
                int first = 18;
                // read_runs takes an initializer_list and not a vector, so the same stepping is
                // done here. Counts 5, 5, 5 start at slots 18, 23 and 28 and end at 32, just
                // before the Lorentzian strain in slot 33.
                for (int n : runs) {
                    if (!read_run(b, first, n))
                        return false;
                    first += n;
                }
            }
        }
    } else if (str == 3) {
        // Str 3 takes the size values in slots 51 to 56 first and then all twelve strain
        // parameters, whatever the Strain-Model.
        if (!read_run(b, 51, 6) || !read_runs(b, 21, {6, 6}))
            return false;
    }
    // Value and code share a single line here, unlike the runs above.
    if (lorentzian_strain_line(b) && !Read_Data_Line(line, "ff", {b.value(33), b.code(33)}))
        return false;
    return true;
}

void Write_Pcr_Shift_Lines(int unit, int j, int p) {
    const Block b{j, p};
    // The reader reads the block for Sol 1 only.
    if (b.head().Sol != 1)
        return;
    const int mods = t::Ishif(j);
    lkrn_pcr_records::Write_Text(unit, "!   Shift1    Shift2    Shift3    ModS");
    // The slash starts a new line, so the selector ends the value line and the three codes stand
    // alone on the next. The reader's templates "fffi" and "fff" rely on this split.
    lkrn_pcr_records::Write_Record(
        unit, "(3f10.5,i8/3f10.2)",
        {b.value(38), b.value(39), b.value(40), mods, b.code(38), b.code(39), b.code(40)});
    if (std::abs(mods) == 1) {
        const auto &v = t::Shift_Axis(j);
        lkrn_pcr_records::Write_Record(unit, "(3f8.4,12x,a)",
                                       {v[0], v[1], v[2], " Shift-cos(1) or Shift-sin(-1) axis"});
    } else if (mods < -1 && mods >= -10) {
        lkrn_pcr_records::Write_Text(
            unit, "! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
        for (int c = 1; c <= -mods; ++c) {
            const auto &n = t::Shift_Conditions(j)[ix(c)];
            lkrn_pcr_records::Write_Record(
                unit, "(13x,5i7,f12.5,f10.3)",
                {n[0], n[1], n[2], n[3], n[4], b.value(63 + c), b.code(63 + c)}, {6});
        }
    } else if (const Shift_Set *set = find_shift_set(mods)) {
        for (const auto &g : set->groups) {
            lkrn_pcr_records::Write_Text(unit, g.comment);
            // Values and codes are collected apart and written as two records. The format takes
            // six numbers to a line and no group is longer, so each list stays on the one line the
            // reader expects.
            rt::OutList values, codes;
            for (int k = 0; k < g.n; ++k) {
                values.add(b.value(g.first + k));
                codes.add(b.code(g.first + k));
            }
            lkrn_pcr_records::Write_Record(unit, "(6f12.5)", values);
            lkrn_pcr_records::Write_Record(unit, "(6f12.2)", codes);
        }
    }
}

// Repeats the order and the tests of Read_Pcr_Size_Strain_Lines. It reports no failure: a model
// without a layout is passed over.
void Write_Pcr_Size_Strain_Lines(int unit, int j, int p) {
    const Block b{j, p};
    const auto &h = b.head();
    const int str = h.Str, sm = h.Size_Model, st = h.Strain_Model;
    // Size lines only where the reader reads them (Str below 2, or 4).
    if (size_lines_apply(str)) {
        if (std::abs(sm) == 1) {
            const auto &v = t::Platelet_Needle_Vector(j);
            lkrn_pcr_records::Write_Record(unit, "(3f8.4,12x,a)",
                                           {v[0], v[1], v[2], " Platelet-Needle vector (Size)"});
        } else if (sm >= -9 && sm <= -2) {
            lkrn_pcr_records::Write_Text(unit, "! Selective Size-Broadening:");
            lkrn_pcr_records::Write_Text(
                unit, "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par   "
                      "   Code");
            for (int c = 1; c <= -sm; ++c) {
                const auto &cond = t::Size_Conditions(j)[ix(c)];
                lkrn_pcr_records::Write_Record(unit, "(3i3,4x,5f7.2,f12.5,f10.3)",
                                               {cond.signs[0], cond.signs[1], cond.signs[2],
                                                cond.n[0], cond.n[1], cond.n[2], cond.n[3],
                                                cond.n[4], b.value(50 + c), b.code(50 + c)},
                                               {9});
            }
        } else {
            // Size-Model 0, 5 or 30 also lands here, finds no harmonic lines and writes nothing.
            write_lines(unit, b, harmonic_size_lines(std::abs(sm)));
        }
    }
    if (str == 0) {
        if (st == 7) {
            const auto &v = t::Microstrain_Axis(j);
            lkrn_pcr_records::Write_Record(unit, "(3f8.4,12x,a)",
                                           {v[0], v[1], v[2], " Axial vector for microstrains"});
        }
        if (st > 8) {
            lkrn_pcr_records::Write_Text(unit, "! 5 additional strain parameters (IstrainModel>8)");
            write_run(unit, "(5f14.5,/,5f14.2)", b, 21, 5);
        }
    }
    if (str == 2 || sm == 30) {
        lkrn_pcr_records::Write_Text(unit, "! Generalised size parameters (quadratic form): ");
        lkrn_pcr_records::Write_Text(
            unit, "!      h2           k2           l2          2hk          2hl          2kl");
        write_run(unit, G13, b, 51, 6);
    }
    if (str == 1 || str == -1 || str == 4) {
        if (st == 0) {
            lkrn_pcr_records::Write_Text(unit, "! 12 General strain parameters:");
            // Two runs of six, because the reader takes two pairs of lines and G13 has room for
            // six values before its slash.
            write_run(unit, G13, b, 21, 6);
            write_run(unit, G13, b, 27, 6);
        } else {
            if (str == -1) {
                lkrn_pcr_records::Write_Text(unit, Generalised_Size);
                write_run(unit, G13, b, 51, 6);
            }
            // Str 4 selects the harmonic layouts; Str 1 and -1 share the S_hkl ones.
            if (strain_in_table(st))
                write_lines(unit, b, str == 4 ? harmonic_strain_lines(st) : shkl_strain_lines(st));
        }
    } else if (str == 3) {
        lkrn_pcr_records::Write_Text(unit, Generalised_Size);
        write_run(unit, G13, b, 51, 6);
        lkrn_pcr_records::Write_Text(unit, "! 12 Additional strain parameters:");
        write_run(unit, G13, b, 21, 6);
        write_run(unit, G13, b, 27, 6);
    }
    // The reader takes this line only for a non-zero Strain-Model.
    if (lorentzian_strain_line(b)) {
        lkrn_pcr_records::Write_Text(unit, "!  Lorentzian strain coeff.+ code ");
        // Puts value and code of slot 33 side by side, since the reader takes both from one line;
        // a format with a slash would split them.
        write_values_codes(unit, "(2f14.5)", b, {33});
    }
}

} // namespace lkrn_pcr_size_strain
