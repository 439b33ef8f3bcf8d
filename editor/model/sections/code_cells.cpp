/*
 * Reads and interprets the codewords in the engine's atom, vector, phase and pattern tables, where
 * the tens carry a parameter number and the remainder a signed multiplier. Sharing is found by
 * walking all four tables and counting equal numbers; a live Code_Count_Scope replaces that walk
 * with a histogram kept in file-level state. Named_Code hands out pointers into the same tables,
 * so a write through one changes the model at once but not a histogram already built.
 */
#include "editor/model/sections/code_cells.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;

// Numbers above this are counted by a scan of their own (no file holds so many).
constexpr int Histogram_Limit = 100000;
// Entry n is how many codewords carry parameter number n. It is read only while scopes is above 0,
// so what remains after the last scope ends is ignored.
std::vector<int> histogram;
int scopes = 0;

int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
// Only the lower bound is set here; the loops that use it stop at Max_Atoms through their running
// atom number.
int nat(int ph) {
    return std::max(0, t::Phase_Header(ph).Nat);
}
int nvk(int ph) {
    return std::clamp(t::Phase_Header(ph).Nvk, 0, t::Max_Kvectors);
}

// Visits every codeword of the four families, in their order.
template <class Visit> void each_code(Visit visit) {
    // Atoms are numbered through all phases, so a is not reset: after 3 atoms in phase 1, the
    // first of phase 2 is atom 4.
    int a = 0;
    for (int ph = 1; ph <= nph(); ++ph)
        for (int i = 1; i <= nat(ph) && a < t::Max_Atoms; ++i) {
            ++a;
            for (int s = 1; s <= t::Atom_Slots; ++s)
                visit(t::Atom_Param_Table.codes[t::Atom_Param_Table_Type::index(a, s)]);
        }
    for (int ph = 1; ph <= nph(); ++ph)
        for (int v = 1; v <= nvk(ph); ++v)
            for (int c = 1; c <= 3; ++c)
                visit(t::Kvec_Param_Table.codes[t::Kvec_Param_Table_Type::index(ph, v, c)]);
    // The phase table may hold fewer patterns than the run counts, so the smaller number bounds
    // the index.
    const int held = std::min(npatt(), t::Phase_Param_Table.patterns_held());
    for (int ph = 1; ph <= nph(); ++ph)
        for (int p = 1; p <= held; ++p)
            for (int s = 1; s <= t::Phase_Slots; ++s)
                visit(t::Phase_Param_Table.codes[t::Phase_Param_Table_Type::index(ph, s, p)]);
    for (int p = 1; p <= npatt(); ++p)
        for (int s = 1; s <= t::Pattern_Slots; ++s)
            visit(t::Pattern_Globals.codes[t::Pattern_Globals_Type::index(p, s)]);
}

// A stored codeword's number truncates; the one examined rounds first.
int stored_number(float c) {
    const float q = std::fabs(c) / 10.0f;
    // The test precedes the cast because converting a float beyond int's range is undefined; all
    // such numbers become Histogram_Limit + 1.
    return q >= 2.0e9f ? Histogram_Limit + 1 : static_cast<int>(q);
}
int examined_number(float c) {
    // 21.4 gives 2 here and in stored_number, but 19.6 rounds to 20 and gives 2 here, 1 there.
    const float a = std::round(std::fabs(c));
    return a >= 2.0e10f ? Histogram_Limit + 1 : static_cast<int>(static_cast<long long>(a) / 10);
}

int count_number(int n) {
    // A number past the histogram's end is either carried by no codeword or above Histogram_Limit;
    // the scan below settles both cases.
    if (scopes > 0 && n < static_cast<int>(histogram.size()))
        return histogram[static_cast<std::size_t>(n)];
    int count = 0;
    each_code([&](float c) { count += stored_number(c) == n ? 1 : 0; });
    return count;
}

std::string status_of(float c) {
    const float a = std::fabs(c);
    if (a <= 0.001f)
        return "fixed";
    if (std::fabs(1.0f - a) <= 0.001f)
        return "refin";
    const int n = examined_number(c);
    // A codeword such as 5.0 has no parameter number, so there is nothing to share.
    if (n == 0)
        return "refin";
    // A codeword held in the tables counts itself, so sharing starts at 2: 21.0 and 20.5 both have
    // number 2 and read "refco", while 21.0 alone reads "refin".
    return count_number(n) >= 2 ? "refco" : "refin";
}

// Only the first two letters matter, in either case; other kinds give nullptr, on which the build
// does nothing.
Refined_Name_List *list_for(std::string_view kind) {
    std::string k(kind.substr(0, std::min<std::size_t>(2, kind.size())));
    for (char &ch : k)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (k == "gl")
        return &Refined_Pattern_Names;
    if (k == "xl")
        return &Refined_Atom_Names;
    if (k == "pa")
        return &Refined_Phase_Names;
    if (k == "nv")
        return &Refined_Kvec_Names;
    return nullptr;
}

} // namespace

Code_Count_Scope::Code_Count_Scope() {
    // Scopes may nest: the outermost one counts, and inner ones reuse its histogram even if
    // codewords have changed since.
    if (scopes++ > 0)
        return;
    histogram.assign(1, 0);
    each_code([](float c) {
        const int n = stored_number(c);
        // Number 0 means unnumbered, and the limit keeps one huge codeword from setting the size
        // of the histogram.
        if (n == 0 || n > Histogram_Limit)
            return;
        if (n >= static_cast<int>(histogram.size()))
            histogram.resize(static_cast<std::size_t>(n) + 1, 0);
        ++histogram[static_cast<std::size_t>(n)];
    });
}

Code_Count_Scope::~Code_Count_Scope() {
    --scopes;
}

std::string Code_Status(float code) {
    return status_of(code);
}

float Ticked_Code(bool ticked, float code) {
    if (!ticked)
        return 0.0f;
    // Magnitudes below 0.001 count as unset and become 1.0; a held 21.0 comes back unchanged, so
    // it keeps its number.
    return std::fabs(code) < 0.001f ? 1.0f : code;
}

float Compose_Code(int n, float m) {
    return lkrn_codewords::Join_Codeword(n, m);
}

void Split_Code(float code, int &n, float &m) {
    n = examined_number(code);
    // fmod keeps the sign of code, so the multiplier carries it and the number does not: -20.5
    // gives n 2 and m -0.5.
    m = std::fmod(code, 10.0f);
}

int Count_Code_Sharers(float code) {
    const int n = examined_number(code);
    if (n == 0)
        return -1;
    // One is taken off for the codeword passed in, which is expected to be in the tables: a number
    // found 3 times gives 2 sharers.
    return count_number(n) - 1;
}

// The name is resolved to a kind and indices, and each index is checked before it reaches a table.
// The pointer is to the live codeword, not a copy.
float *Named_Code(std::string_view name) {
    int error = 0;
    const pn::Param_Identity id = pn::Refcode_Name(name, error);
    if (error != 0)
        return nullptr;
    const int s = id.slot;
    switch (id.kind) {
    case 1:
        if (id.pattern < 1 || id.pattern > npatt() || s < 1 || s > t::Pattern_Slots)
            return nullptr;
        return &t::Pattern_Globals.codes[t::Pattern_Globals_Type::index(id.pattern, s)];
    case 2:
        // The bound is the table's size, not the atoms in use, so this check also lets an unused
        // atom through; the vector case does the same with Max_Kvectors.
        if (id.atom < 1 || id.atom > t::Max_Atoms || s < 1 || s > t::Atom_Slots)
            return nullptr;
        return &t::Atom_Param_Table.codes[t::Atom_Param_Table_Type::index(id.atom, s)];
    case 3:
        if (id.phase < 1 || id.phase > nph() || id.pattern < 1 ||
            id.pattern > std::min(npatt(), t::Phase_Param_Table.patterns_held()) || s < 1 ||
            s > t::Phase_Slots)
            return nullptr;
        return &t::Phase_Param_Table.code(id.phase, s, id.pattern);
    case 4:
        if (id.phase < 1 || id.phase > nph() || id.vector < 1 || id.vector > t::Max_Kvectors ||
            s < 1 || s > 3)
            return nullptr;
        return &t::Kvec_Param_Table.codes[t::Kvec_Param_Table_Type::index(id.phase, id.vector, s)];
    default:
        return nullptr;
    }
}

void Build_Refined_Name_List(std::string_view kind) {
    Refined_Name_List *list = list_for(kind);
    if (!list)
        return;
    const bool gl = list == &Refined_Pattern_Names, xl = list == &Refined_Atom_Names,
               pa = list == &Refined_Phase_Names;
    // A value ticked but not yet numbered holds 1.0, whose number is 0, so it is not listed.
    auto refined = [](float c) { return examined_number(c) != 0; };
    std::vector<std::string> names;
    std::string name;
    if (gl) {
        for (int p = 1; p <= npatt(); ++p)
            for (int s = 1; s <= t::Pattern_Slots; ++s)
                if (refined(t::Pattern_Globals.codes[t::Pattern_Globals_Type::index(p, s)])) {
                    pn::Pattern_Param_Name(s, p, name);
                    names.push_back(name);
                }
    } else if (xl) {
        int a = 0;
        for (int ph = 1; ph <= nph(); ++ph)
            for (int i = 1; i <= nat(ph) && a < t::Max_Atoms; ++i) {
                ++a;
                for (int s = 1; s <= t::Atom_Slots; ++s)
                    if (refined(t::Atom_Param_Table.codes[t::Atom_Param_Table_Type::index(a, s)])) {
                        pn::Atom_Param_Name(a, s, ph, name);
                        names.push_back(name);
                    }
            }
    } else if (pa) {
        const int held = std::min(npatt(), t::Phase_Param_Table.patterns_held());
        for (int p = 1; p <= held; ++p)
            for (int ph = 1; ph <= nph(); ++ph)
                for (int s = 1; s <= t::Phase_Slots; ++s)
                    if (refined(t::Phase_Param_Table
                                    .codes[t::Phase_Param_Table_Type::index(ph, s, p)])) {
                        pn::Phase_Param_Name(ph, s, p, name);
                        names.push_back(name);
                    }
    } else {
        for (int ph = 1; ph <= nph(); ++ph)
            for (int v = 1; v <= nvk(ph); ++v)
                for (int c = 1; c <= 3; ++c)
                    if (refined(
                            t::Kvec_Param_Table.codes[t::Kvec_Param_Table_Type::index(ph, v, c)])) {
                        pn::Kvec_Param_Name(ph, v, c, name);
                        names.push_back(name);
                    }
    }
    // With none the list keeps what it held: callers go by the count.
    list->count = static_cast<int>(names.size());
    if (list->count == 0)
        return;
    // Names get exactly Name_Length characters, padded with blanks or cut.
    for (auto &n : names)
        n.resize(pn::Name_Length, ' ');
    list->names = std::move(names);
}

// Empties the names but leaves the counts, so a list has to be built again before its names are
// indexed by count.
void Free_Refined_Name_Lists() {
    for (auto *l :
         {&Refined_Pattern_Names, &Refined_Atom_Names, &Refined_Phase_Names, &Refined_Kvec_Names})
        l->names = {};
}

} // namespace lkrn_vosil
