/*
 * Finds numbers in text that read as infinite or as no number, and checks values already read for
 * the same. The file scan loads the records and hands them to the line scan, which drops free text
 * and comments and passes the rest to the item scan; there each word is tried with read_list. The
 * first hit ends the search. A file that cannot be opened gives the same empty answer as one
 * without such items.
 */
#include "library/runtime/finite_check.h"

#include <cmath>
#include <cstddef>
#include <variant>
#include <vector>

#include "library/runtime/units.h"

namespace lkrn_runtime {

namespace {

bool separator(char c) {
    // The carriage return counts, so that the last item of a line ended by CR LF is read without
    // it.
    return c == ' ' || c == '\t' || c == ',' || c == '\r';
}

// Whether the line's first word begins with prefix (lower case), in any case.
bool begins_with(std::string_view line, std::string_view prefix) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line.size() - at < prefix.size())
        return false;
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        const char c = line[at + k];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[k])
            return false;
    }
    return true;
}

// An empty run counts as finite.
template <class T> bool finite_run(const T *v, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        if (!std::isfinite(v[k]))
            return false;
    return true;
}

} // namespace

std::string non_finite_item(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        std::size_t j = i;
        while (j < line.size() && !separator(line[j]))
            ++j;
        if (j > i) {
            const std::string_view item = line.substr(i, j - i);
            // A float is used on purpose: "1e39" fits a double but lies past the largest float,
            // about 3.4e38.
            float x = 0.0f;
            if (read_list(item, {x}) == 0 && !std::isfinite(x))
                return std::string(item);
        }
        i = j;
    }
    return {};
}

std::optional<Non_Finite_Line> first_non_finite(std::span<const std::string> lines) {
    // Text fields are a CIF's, whose items follow a data block's heading: in any other file
    // a line that starts with ";" hides nothing after it.
    bool cif = false, text_field = false;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string_view line = lines[k];
        // Each such line toggles the state, so the closing ";" line is skipped like the opening
        // one.
        if (cif && !line.empty() && line[0] == ';') {
            text_field = !text_field;
            continue;
        }
        if (!text_field && begins_with(line, "data_"))
            cif = true;
        if (text_field || (!line.empty() && line[0] == '#') || begins_with(line, "titl"))
            continue;
        if (const std::size_t bang = line.find('!'); bang != std::string_view::npos)
            line = line.substr(0, bang);
        std::string item = non_finite_item(line);
        if (!item.empty())
            return Non_Finite_Line{static_cast<int>(k + 1), std::move(item)};
    }
    return std::nullopt;
}

std::optional<Non_Finite_Line> first_non_finite_in_file(std::string_view file, int header_lines) {
    const int unit = free_unit();
    if (unit < 0 || open_unit(unit, file, {.status = Status::Old, .action = Action::Read}) != 0)
        return std::nullopt;
    std::vector<std::string> lines;
    // Header records are stored as empty lines, not left out, so that an index still gives the
    // file's own line number.
    for (std::string rec; read_record(unit, rec) == 0;)
        lines.push_back(static_cast<int>(lines.size()) < header_lines ? std::string() : rec);
    close_unit(unit);
    return first_non_finite(lines);
}

std::string non_finite_reason(std::string_view item) {
    return "Not a finite number: " + std::string(item);
}

// Targets that are neither float nor double are passed over.
bool all_finite(InList targets) {
    for (const In &in : targets) {
        const In::Target &t = in.target();
        if (const auto *f = std::get_if<float *>(&t); f && !finite_run(*f, in.count()))
            return false;
        if (const auto *d = std::get_if<double *>(&t); d && !finite_run(*d, in.count()))
            return false;
    }
    return true;
}

} // namespace lkrn_runtime
