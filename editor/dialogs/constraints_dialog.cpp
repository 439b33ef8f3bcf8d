#include "editor/dialogs/constraints_dialog.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/constraint_relations.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/codes/symmetry_constraints.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "gui-engine/message_windows/message_windows.h"
#include "gui-kit/dialog_resources.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;
namespace cwords = lkrn_codewords;
using kit::Field_Kind;

constexpr int D = Constraints_Info_Dialog;

bool modified = false;
std::vector<int> listed;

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

std::string nampar(int n) {
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    if (n < 1 || static_cast<std::size_t>(n) > names.size())
        return std::string(pn::Name_Length, ' ');
    return std::string(names(static_cast<std::size_t>(n - 1)));
}

// The values of each kind with their codewords, in the kind's scan order; name() composes
// the value's printable name.
template <class Visit> void each_pattern_value(int p, Visit visit) {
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
std::vector<int> first_atoms() {
    std::vector<int> first(static_cast<std::size_t>(nph()) + 1, 1);
    int a = 1;
    for (int ph = 1; ph <= nph(); ++ph) {
        first[static_cast<std::size_t>(ph)] = a;
        a += std::max(0, t::Phase_Header(ph).Nat);
    }
    return first;
}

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

// The constraints the symmetry implies and the codewords renumbered and rebuilt; false, with
// the message shown, when the model refused it (the codewords are then as they were).
bool normalise() {
    std::array<int, t::Max_Phases> held{};
    for (int ph = 1; ph <= nph(); ++ph)
        held[static_cast<std::size_t>(ph - 1)] = t::Phase_Header(ph).Nvk;
    halve_opposite_vectors();
    lkrn_symmetry_constraints::Symmetry_Constraints(false);
    if (lkrn_symmetry_constraints::ERR_SymCtr) {
        for (int ph = 1; ph <= nph(); ++ph)
            t::Phase_Header(ph).Nvk = held[static_cast<std::size_t>(ph - 1)];
        lkrn_gui_messages::Error_Message(lkrn_symmetry_constraints::ERR_SymCtr_Mess);
        return false;
    }
    auto &st = lkrn_string_utilities::FindFMT_State;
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
        st.error_code = 0;
        lkrn_gui_messages::Error_Message(lkrn_text::trim_right(text));
        return false;
    }
    cwords::Compose_Codewords();
    Highest_Param_Number = 0;
    cwords::Max_Codeword_Number(Highest_Param_Number);
    return true;
}

void register_dialogs() {
    const std::array<std::array<int, 2>, 4> pages = {{{Con_Global_Page, Con_Global_Tree},
                                                      {Con_Atom_Page, Con_Atom_Tree},
                                                      {Con_Profile_Page, Con_Profile_Tree},
                                                      {Con_Kvec_Page, Con_Kvec_Tree}}};
    const char *captions[] = {"Global Parameters", "Atomic Parameters", "Profile Parameters",
                              "Propagation Vectors"};
    for (std::size_t k = 0; k < pages.size(); ++k) {
        kit::Dialog_Resource p;
        p.number = pages[k][0];
        p.caption = captions[k];
        p.fields = {{pages[k][1], Field_Kind::Tree_View, ""}};
        kit::register_dialog(p);
    }
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Constraints Definitions";
    d.fields = {{1007, Field_Kind::Label, "Refine Parameters"},
                {Con_Tabs, Field_Kind::Tab, ""},
                {Con_New, Field_Kind::Push_Button, "New Constraint Relation"},
                {Con_Add, Field_Kind::Push_Button, "Add Constraint"},
                {Con_Delete, Field_Kind::Push_Button, "Delete Constraint"},
                {Con_Modify, Field_Kind::Push_Button, "Modify Constraint"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.tabs = {{Con_Tabs,
                         {Con_Global_Page, Con_Atom_Page, Con_Profile_Page, Con_Kvec_Page},
                         {captions[0], captions[1], captions[2], captions[3]}}};
    d.companion.rows = {{{Con_New, Con_Add, Con_Delete, Con_Modify}}};
    kit::register_dialog(d);
}

bool close() {
    w::WDialogUnload(D);
    Constraint_Pages.clear();
    listed.clear();
    Free_Refined_Name_Lists();
    return false;
}

} // namespace

int Constraint_Identifier(int relation, int member, int relations) {
    long long base = 1000;
    while (base <= relations)
        base *= 10;
    return member == 0 ? relation : static_cast<int>(base * relation + member);
}

int Constraint_Tree_Item(const Constraint_Page &page, int relation, int member) {
    for (std::size_t i = 0; i < page.items.size(); ++i)
        if (page.items[i].relation == relation && page.items[i].member == member)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string Relation_Text(std::string_view name, float factor, bool root, bool blank) {
    std::string factor_text = lkrn_runtime::write_fmt("(f12.4)", {factor});
    return fit(fit(name, pn::Name_Length), root ? 29 : 27) + "Factor:" + (blank ? " " : "") +
           factor_text;
}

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
    std::fill(listed.begin(), listed.end(), 0);
    page->relations.clear();
    Code_Count_Scope counted;
    each_value_of(key, [&](float &code, auto &&) {
        const int s = Count_Code_Sharers(code);
        if (s < 1 || s > Max_Relation_Members)
            return;
        int n = 0;
        float m = 0.0f;
        Split_Code(code, n, m);
        if (n < 1 || n >= static_cast<int>(listed.size()) || listed[static_cast<std::size_t>(n)])
            return;
        Constraint_Relation r;
        r.number = static_cast<int>(page->relations.size()) + 1;
        r.title = fit(Relation_Text(nampar(n), m, true), 50);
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
        const std::string first = std::string(lkrn_text::trim(nampar(number)));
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

void Fill_Constraint_Tree(Constraint_Page &page) {
    w::WDialogSelect(page.page);
    w::WDialogClearField(page.tree);
    page.items.clear();
    for (const auto &r : page.relations) {
        int root = 0, item = 0;
        w::WDialogInsertTreeViewItem(page.tree, 0, lkrn_text::trim_right(r.title), root);
        page.items.push_back({r.number, 0});
        for (std::size_t k = 0; k < r.labels.size(); ++k) {
            w::WDialogInsertTreeViewItem(page.tree, root, lkrn_text::trim_right(r.labels[k]), item);
            page.items.push_back({r.number, static_cast<int>(k) + 1});
        }
    }
}

bool Open_Constraints_Dialog() {
    modified = false;
    if (!normalise())
        return false;
    int highest = Highest_Param_Number;
    if (highest >= 1)
        pn::Get_Param_Name(highest);
    if (Highest_Param_Number < 1) {
        lkrn_gui_messages::Error_Message("Nor refinable parameters were found!");
        return false;
    }
    Constraint_Pages = {{Con_Global_Page, Con_Global_Tree, "glb", {}, Highest_Param_Number, {}},
                        {Con_Atom_Page, Con_Atom_Tree, "xl", {}, Highest_Param_Number, {}},
                        {Con_Profile_Page, Con_Profile_Tree, "par", {}, Highest_Param_Number, {}},
                        {Con_Kvec_Page, Con_Kvec_Tree, "nvk", {}, Highest_Param_Number, {}}};
    for (const char *k : {"glb", "xl", "par", "nvk"}) {
        Build_Refined_Name_List(k);
    }
    listed.assign(static_cast<std::size_t>(Highest_Param_Number) + 1, 0);
    for (const char *k : {"glb", "xl", "par", "nvk"})
        Build_Relation_List(k);
    register_dialogs();
    w::WDialogLoad(D);
    bool vectors = false;
    for (int ph = 1; ph <= nph(); ++ph)
        vectors = vectors || t::Phase_Header(ph).Nvk != 0;
    if (!vectors)
        w::WDialogTabState(Con_Tabs, Con_Kvec_Page, w::Disabled);
    for (auto &p : Constraint_Pages)
        if (p.page != Con_Kvec_Page || vectors)
            Fill_Constraint_Tree(p);
    w::WDialogSelect(D);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    return true;
}

bool Constraints_Message(int itype, const w::Win_Message &m) {
    if (itype != w::PushButton || m.win != D)
        return true;
    w::WDialogSelect(D);
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_constraints.htm");
        break;
    case Con_New:
    case Con_Add:
    case Con_Delete:
    case Con_Modify: {
        int shown = 0;
        w::WDialogGetTab(Con_Tabs, shown);
        Constraint_Page *page = Constraint_Page_For(shown);
        if (!page)
            break;
        bool done = false;
        if (m.value1 == Con_New)
            done = New_Constraint_Relation(*page);
        else if (m.value1 == Con_Add)
            done = Add_Constraint(*page);
        else if (m.value1 == Con_Delete)
            done = Delete_Constraint(*page);
        else
            done = Modify_Constraint(*page);
        modified = modified || done;
        break;
    }
    case 1:
        if (modified)
            normalise();
        return close();
    case 2:
        return close();
    default:
        break;
    }
    w::WDialogSelect(D);
    return true;
}

void Constraints_Dialog() {
    if (Open_Constraints_Dialog())
        Run_Dialog_Messages(Constraints_Message);
}

} // namespace lkrn_vosil
