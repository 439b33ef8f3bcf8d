// The constraint relations of the model as their dialog edits them: the values that share
// one refinable parameter, one page per kind of value (pattern, atom, profile,
// propagation-vector parameters), listed from and renumbered in the model with no window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_vosil {

inline constexpr int Max_Relation_Members = 50;

struct Constraint_Relation {
    int number = 0;                  // its place in the page's list, from 1
    std::string title;               // 50 characters at most
    std::vector<std::string> labels; // one per member, 50 characters at most
};

// One page while the dialog is open: its kind text, its relations and, for each item of its
// tree in the kit's order, the relation and the member it shows (member 0: the root).
struct Constraint_Page {
    int page = 0, tree = 0;
    std::string kind;
    std::vector<Constraint_Relation> relations;
    int capacity = 0; // Highest_Param_Number
    struct Item {
        int relation = 0, member = 0;
    };
    std::vector<Item> items;
};

inline std::vector<Constraint_Page> Constraint_Pages;
inline int Highest_Param_Number = 0;

// Root r: r; child k of relation r: 1000 r + k, or 10000 r + k and so on once a page holds
// 1000 relations or more, so that no child takes a root's number. The tree's items are
// tracked by relation and member, never decoded from these numbers.
int Constraint_Identifier(int relation, int member, int relations = 0);
// The kit's tree item of an identifier on a page; 0 when none.
int Constraint_Tree_Item(const Constraint_Page &page, int relation, int member);

// "Factor:" and the factor in (f12.4); at column 30 for a root, 28 for a member.
std::string Relation_Text(std::string_view name, float factor, bool root, bool blank = false);

void Build_Relation_List(std::string_view kind);
void Fill_Relation_Members(std::string_view kind, int relation, int number);
Constraint_Page *Constraint_Page_For(int page);

// The constraints the symmetry implies and the codewords renumbered and rebuilt, with
// Highest_Param_Number; the message when the model refused it (the codewords are then as they
// were).
std::optional<std::string> Normalise_Constraints();
// The text before "Factor:" of a relation's item; empty when the text has none.
std::string Relation_Name(std::string_view text);
// The factor of the value a parameter name designates; 1 when the name resolves to none.
float Relation_Factor(const std::string &name);
// A factor other than 0, between -10 and 10: one of 10 or more would change the parameter
// number of the codeword it makes.
bool Valid_Relation_Factor(float factor);
// The value a name designates refined under parameter number n with factor; false when the
// name resolves to none.
bool Tie_Named_Value(std::string_view name, int n, float factor);
// The value an item's text names refined alone again (codeword 1); false when it names none.
bool Untie_Named_Value(std::string_view text);

} // namespace lkrn_vosil
