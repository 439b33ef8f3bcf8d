// What leaves the model with a deleted phase or pattern beyond its own tables: the limit lines
// and linear restraints that name parameters only it carried. Kept, they would fall on other
// parameters once the save closes up the numbering.
#pragma once

#include <set>

namespace lkrn_vosil {

// before: the parameter numbers the model carried before the deletion
// (lkrn_codewords::Numbers_In_Use()). Limit lines of numbers no longer carried leave, and so do
// linear restraints with a term on one; the others keep their order.
void Drop_Lines_Of_Numbers_Gone(const std::set<int> &before);

} // namespace lkrn_vosil
