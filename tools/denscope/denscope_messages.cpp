/*
 * Passes messages to the handlers installed in Messages, testing them first because calling an
 * empty std::function throws std::bad_function_call.
 */
#include "tools/denscope/denscope_messages.h"

namespace lkrn_denscope {

void Error_Message(std::string_view text) {
    if (Messages.error)
        Messages.error(text);
}

void Info_Message(std::string_view text) {
    if (Messages.info)
        Messages.info(text);
}

bool Question_Message(std::string_view text) {
    return Messages.question && Messages.question(text);
}

} // namespace lkrn_denscope
