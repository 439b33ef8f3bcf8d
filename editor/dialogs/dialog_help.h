// The help pages of the section dialogs, shown by the editor's shell, which installs the
// viewer when it starts (nothing is shown without it).
#pragma once

#include <functional>
#include <string>

namespace lkrn_vosil {

inline std::function<void(const std::string &page)> Dialog_Help_Viewer;

inline void Show_Dialog_Help(const std::string &page) {
    if (Dialog_Help_Viewer)
        Dialog_Help_Viewer(page);
}

} // namespace lkrn_vosil
