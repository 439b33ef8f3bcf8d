// The message windows of denscope. Its window installs the modal boxes; with none installed
// (the map maths on their own) a message goes nowhere and a question is answered No.
#pragma once

#include <functional>
#include <string_view>

namespace lkrn_denscope {

struct Denscope_Messages {
    std::function<void(std::string_view)> error;
    std::function<void(std::string_view)> info;
    std::function<bool(std::string_view)> question;
};
inline Denscope_Messages Messages;

// "Error Message" with OK; "Information Message" with OK; Yes/No, true on Yes.
void Error_Message(std::string_view text);
void Info_Message(std::string_view text);
bool Question_Message(std::string_view text);

} // namespace lkrn_denscope
