// CIFs laid out as other programs write them, from the fixtures' own.
#pragma once

#include <string>

#include "tests/functional/process.h"

namespace test_support {

// A CIF with every run of blanks between its words (outside quotes and text fields) a tab,
// and its indented lines indented by a tab.
inline std::string cif_with_tabs(const std::string &text) {
    std::string out;
    bool text_field = false;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        if (!l.empty() && l[0] == ';')
            text_field = !text_field;
        if (text_field || (!l.empty() && l[0] == ';')) {
            out += l + "\n";
            continue;
        }
        char quote = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            const char c = l[i];
            const bool blank_next = i + 1 == l.size() || l[i + 1] == ' ';
            if (quote != 0) {
                out += c;
                if (c == quote && blank_next)
                    quote = 0;
            } else if (c == ' ') {
                if (out.empty() || out.back() != '\t')
                    out += '\t';
            } else {
                if ((c == '\'' || c == '"') && (i == 0 || l[i - 1] == ' '))
                    quote = c;
                out += c;
            }
        }
        out += "\n";
    }
    return out;
}

} // namespace test_support
