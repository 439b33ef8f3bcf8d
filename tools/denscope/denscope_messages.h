// The message windows of denscope: modal boxes through the kit's seam.
#pragma once

#include <string_view>

namespace lkrn_denscope {

// "Error Message" with OK; "Information Message" with OK; Yes/No, true on Yes.
void Error_Message(std::string_view text);
void Info_Message(std::string_view text);
bool Question_Message(std::string_view text);

} // namespace lkrn_denscope
