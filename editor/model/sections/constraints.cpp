/*
 * Lists the values that share a parameter number as relations and edits the codewords behind them.
 * Normalise_Constraints comes first, since it sets Highest_Param_Number, which bounds the numbers
 * Build_Relation_List accepts. That method finds relations from the values of one kind, then
 * Fill_Relation_Members walks the whole model for their members. An item's text doubles as its
 * key: Relation_Name cuts the name back out and Named_Code leads from it to the codeword.
 */
#include "editor/model/sections/constraints.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "editor/model/sections/code_cells.h"
#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/codes/symmetry_constraints.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;
namespace cwords = lkrn_codewords;

int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
}
int nph() {
    return std::clamp(t::Nph, 0, t::Max_Phases);
}
int held_patterns() {
    return std::min(npatt(), t::Phase_Param_Table.patterns_held());
}
int nvk(int ph) {
    return std::clamp(t::Phase_Header(ph).Nvk, 0, t::Max_Kvectors);
}

std::string kind_key(std::string_view kind) {
    std::string k(kind.substr(0, std::min<std::size_t>(2, kind.size())));
    for (char &c : k)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

// Parameter numbers start at 1 while NAMPAR is indexed from 0. A number outside it gives a blank
// name of the usual length.
std::string nampar(int n) {
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    if (n < 1 || static_cast<std::size_t>(n) > names.size())
        return std::string(pn::Name_Length, ' ');
    return std::string(names(static_cast<std::size_t>(n - 1)));
}

// The values of each kind with their codewords, in the kind's scan order; name() composes
// the value's printable name.
template <class Visit> void each_pattern_value(int p, Visit visit) {
    // The visitor gets the codeword by reference and a callable for the name, so a name is
    // composed only for values that turn out to matter.
    for (int s = 1; s <= t::Pattern_Slots; ++s)
        visit(t::Pattern_Globals.codes[t::Pattern_Globals_Type::index(p, s)], [p, s] {
            std::string n;
            pn::Pattern_Param_Name(s, p, n);
            return n;
        });
}
template <class Visit> void each_atom_value(int ph, int first_atom, Visit visit) {
    const int nat = std::clamp(t::Phase_Header(ph).Nat, 0, t::Max_Atoms - first_atom + 1);
    for (int a = first_atom; a < first_atom + nat; ++a)
        for (int s = 1; s <= t::Atom_Slots; ++s)
            visit(t::Atom_Param_Table.codes[t::Atom_Param_Table_Type::index(a, s)], [a, s, ph] {
                std::string n;
                pn::Atom_Param_Name(a, s, ph, n);
                return n;
            });
}
template <class Visit> void each_phase_value(int ph, int p, Visit visit) {
    for (int s = 1; s <= t::Phase_Slots; ++s)
        visit(t::Phase_Param_Table.code(ph, s, p), [ph, s, p] {
            std::string n;
            pn::Phase_Param_Name(ph, s, p, n);
            return n;
        });
}
template <class Visit> void each_kvec_value(int ph, Visit visit) {
    for (int v = 1; v <= nvk(ph); ++v)
        for (int c = 1; c <= 3; ++c)
            visit(t::Kvec_Param_Table.codes[t::Kvec_Param_Table_Type::index(ph, v, c)], [ph, v, c] {
                std::string n;
                pn::Kvec_Param_Name(ph, v, c, n);
                return n;
            });
}
// Entry ph is the model-wide number of that phase's first atom; entry 0 is unused. Phases of 3 and
// 5 atoms give 1 for phase 1 and 4 for phase 2.
std::vector<int> first_atoms() {
    std::vector<int> first(static_cast<std::size_t>(nph()) + 1, 1);
    int a = 1;
    for (int ph = 1; ph <= nph(); ++ph) {
        first[static_cast<std::size_t>(ph)] = a;
        a += std::max(0, t::Phase_Header(ph).Nat);
    }
    return first;
}

// The order decides which value of a shared number is met first, and so whose factor a relation's
// title shows. An unknown key visits nothing.
template <class Visit> void each_value_of(const std::string &key, Visit visit) {
    const auto first = first_atoms();
    if (key == "gl") {
        for (int p = 1; p <= npatt(); ++p)
            each_pattern_value(p, visit);
    } else if (key == "xl") {
        for (int ph = 1; ph <= nph(); ++ph)
            each_atom_value(ph, first[static_cast<std::size_t>(ph)], visit);
    } else if (key == "pa") {
        for (int p = 1; p <= held_patterns(); ++p)
            for (int ph = 1; ph <= nph(); ++ph)
                each_phase_value(ph, p, visit);
    } else if (key == "nv") {
        for (int ph = 1; ph <= nph(); ++ph)
            each_kvec_value(ph, visit);
    }
}

// The whole model in the members' order.
template <class Visit> void each_value(Visit visit) {
    // This order also decides which members are kept when a relation reaches Max_Relation_Members.
    for (int p = 1; p <= npatt(); ++p) {
        if (p <= held_patterns())
            for (int ph = 1; ph <= nph(); ++ph)
                each_phase_value(ph, p, visit);
        each_pattern_value(p, visit);
    }
    const auto first = first_atoms();
    for (int ph = 1; ph <= nph(); ++ph) {
        each_atom_value(ph, first[static_cast<std::size_t>(ph)], visit);
        each_kvec_value(ph, visit);
    }
}

// Cuts or pads with blanks to exactly n characters, which keeps the columns of the relation texts
// aligned.
std::string fit(std::string_view text, std::size_t n) {
    std::string s(text.substr(0, std::min(text.size(), n)));
    s.resize(n, ' ');
    return s;
}

void halve_opposite_vectors() {
    for (int ph = 1; ph <= nph(); ++ph) {
        auto &h = t::Phase_Header(ph);
        if (h.Nvk_Mark == 'Y')
            h.Nvk /= 2;
    }
}

} // namespace

std::optional<std::string> Normalise_Constraints() {
    // Halving cannot be undone by doubling, as 5 becomes 2, so the counts are copied first and put
    // back if the symmetry step reports an error.
    std::array<int, t::Max_Phases> held{};
    for (int ph = 1; ph <= nph(); ++ph)
        held[static_cast<std::size_t>(ph - 1)] = t::Phase_Header(ph).Nvk;
    halve_opposite_vectors();
    lkrn_symmetry_constraints::Symmetry_Constraints(false);
    if (lkrn_symmetry_constraints::ERR_SymCtr) {
        for (int ph = 1; ph <= nph(); ++ph)
            t::Phase_Header(ph).Nvk = held[static_cast<std::size_t>(ph - 1)];
        return lkrn_symmetry_constraints::ERR_SymCtr_Mess;
    }
    auto &st = lkrn_string_utilities::FindFMT_State;
    // The error state is shared, so it is cleared first; a code left by earlier work would
    // otherwise read as a failure of the decoding.
    st.error_code = 0;
    cwords::Decode_Codewords();
    if (st.error_code != 0) {
        std::string text;
        for (int i = 0; i < std::min(st.message_lines.line_count,
                                     static_cast<int>(st.message_lines.lines.size()));
             ++i)
            text +=
                std::string(lkrn_text::trim(st.message_lines.lines[static_cast<std::size_t>(i)])) +
                " ";
        // Cleared again once the message lines are joined, so that later users of the shared state
        // do not see this error.
        st.error_code = 0;
        return std::string(lkrn_text::trim_right(text));
    }
    cwords::Compose_Codewords();
    Highest_Param_Number = 0;
    cwords::Max_Codeword_Number(Highest_Param_Number);
    return std::nullopt;
}

int Constraint_Identifier(int relation, int member, int relations) {
    // The base is the first power of ten from 1000 up that exceeds relations: with 999 the lowest
    // child is 1001, with 1000 it is 10001, above all root numbers either way.
    long long base = 1000;
    while (base <= relations)
        base *= 10;
    return member == 0 ? relation : static_cast<int>(base * relation + member);
}

// Items are counted from 1 in the order of page.items, which leaves 0 free to mean not found.
int Constraint_Tree_Item(const Constraint_Page &page, int relation, int member) {
    for (std::size_t i = 0; i < page.items.size(); ++i)
        if (page.items[i].relation == relation && page.items[i].member == member)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string Relation_Text(std::string_view name, float factor, bool root, bool blank) {
    // The factor takes 12 characters, so a root has 29 + 7 + 12 = 48 and a member 46, or one more
    // with blank; both fit the 50 characters of titles and labels.
    std::string factor_text = lkrn_runtime::write_fmt("(f12.4)", {factor});
    return fit(fit(name, pn::Name_Length), root ? 29 : 27) + "Factor:" + (blank ? " " : "") +
           factor_text;
}

// The pointer is into Constraint_Pages and does not survive a change in that vector's size.
Constraint_Page *Constraint_Page_For(int page) {
    for (auto &p : Constraint_Pages)
        if (p.page == page)
            return &p;
    return nullptr;
}

void Build_Relation_List(std::string_view kind) {
    const std::string key = kind_key(kind);
    Constraint_Page *page = nullptr;
    for (auto &p : Constraint_Pages)
        if (kind_key(p.kind) == key)
            page = &p;
    if (!page)
        return;
    // Each page is listed on its own: a parameter of two kinds shows under both.
    std::vector<int> listed(static_cast<std::size_t>(std::max(Highest_Param_Number, 0)) + 1, 0);
    page->relations.clear();
    // Without this scope, each numbered value visited below would cost a walk through the whole
    // model.
    Code_Count_Scope counted;
    each_value_of(key, [&](float &code, auto &&) {
        const int s = Count_Code_Sharers(code);
        // Drops unnumbered and unshared values, and also relations with more than
        // Max_Relation_Members sharers.
        if (s < 1 || s > Max_Relation_Members)
            return;
        int n = 0;
        float m = 0.0f;
        Split_Code(code, n, m);
        // The first value met with a number makes its relation; later ones are skipped through
        // listed. With 21.0 then 20.5, number 2 gives one relation with factor 1.0.
        if (n < 1 || n >= static_cast<int>(listed.size()) || listed[static_cast<std::size_t>(n)])
            return;
        Constraint_Relation r;
        r.number = static_cast<int>(page->relations.size()) + 1;
        r.title = fit(Relation_Text(nampar(n), m, true), 50);
        // The relation has to be on the page before its members are filled, because
        // Fill_Relation_Members rejects a number beyond the list's size.
        page->relations.push_back(r);
        Fill_Relation_Members(kind, r.number, n);
        listed[static_cast<std::size_t>(n)] = 1;
    });
}

void Fill_Relation_Members(std::string_view kind, int relation, int number) {
    const std::string key = kind_key(kind);
    for (auto &p : Constraint_Pages) {
        if (kind_key(p.kind) != key || relation < 1 ||
            relation > static_cast<int>(p.relations.size()))
            continue;
        auto &labels = p.relations[static_cast<std::size_t>(relation - 1)].labels;
        labels.clear();
        // The parameter's own name stands in the root's title, so the value bearing it is left out
        // of the labels. Both names are trimmed because they may differ in padding.
        const std::string first = std::string(lkrn_text::trim(nampar(number)));
        // All kinds are walked, not just the page's, so a relation found on the atom page can list
        // a pattern value too.
        each_value([&](float &code, auto &&name_of) {
            int n = 0;
            float m = 0.0f;
            Split_Code(code, n, m);
            if (n != number || n == 0 || labels.size() >= Max_Relation_Members)
                return;
            const std::string name = name_of();
            if (lkrn_text::trim(name) != first)
                labels.push_back(fit(Relation_Text(name, m, false), 50));
        });
    }
}

std::string Relation_Name(std::string_view text) {
    const auto at = text.find("Factor:");
    return at == std::string_view::npos ? std::string() : std::string(text.substr(0, at));
}

// The sign is kept: a codeword of -20.5 gives -0.5.
float Relation_Factor(const std::string &name) {
    int n = 0;
    float m = 1.0f;
    if (const float *c = Named_Code(name))
        Split_Code(*c, n, m);
    return m;
}

bool Valid_Relation_Factor(float f) {
    // NaN and infinity are refused too, as neither compares below 10.
    return f != 0.0f && std::fabs(f) < 10.0f;
}

// The factor is not checked here; Valid_Relation_Factor has to be asked beforehand.
bool Tie_Named_Value(std::string_view name, int n, float factor) {
    float *code = Named_Code(name);
    if (!code)
        return false;
    *code = Compose_Code(n, factor);
    return true;
}

// Codeword 1 has parameter number 0, so the value stays refined but no longer counts as a sharer.
bool Untie_Named_Value(std::string_view text) {
    const std::string name = Relation_Name(text);
    float *code = name.empty() ? nullptr : Named_Code(name);
    if (!code)
        return false;
    *code = 1.0f;
    return true;
}

} // namespace lkrn_vosil
