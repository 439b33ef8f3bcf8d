/*
 * Writes a name as a one-line settings value, reads it back, and splits a tool's line into command
 * and name. settings_name_text adds quotes and escapes just where needs_quotes asks for them, and
 * settings_name_read undoes them through unquoted. A text that is not a well-formed quoted form is
 * returned unchanged, and since a name with a leading quote is itself written quoted, a plain name
 * cannot be mistaken for one. No state is kept between calls.
 */
#include "library/foundation/settings_value.h"

#include <optional>

namespace lkrn_settings_value {

namespace {

constexpr char Hex[] = "0123456789abcdef";

bool control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool needs_quotes(std::string_view name) {
    if (name.empty())
        return false;
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '"')
        return true;
    for (const char c : name)
        if (control(static_cast<unsigned char>(c)))
            return true;
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The quoted form undone; nothing when the text is not one (a plain value of an older file).
std::optional<std::string> unquoted(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        const char c = v[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // The backslash stands right before the last quote, as in "a\", so that quote is escaped
        // and nothing closes the text.
        if (i + 2 >= v.size())
            return std::nullopt;
        const char e = v[++i];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && i + 3 < v.size()) {
            const int a = hex_digit(v[i + 1]), b = hex_digit(v[i + 2]);
            if (a < 0 || b < 0)
                return std::nullopt;
            out += static_cast<char>(a * 16 + b);
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::string settings_name_text(std::string_view name) {
    if (!needs_quotes(name))
        return std::string(name);
    std::string out = "\"";
    for (const char c : name) {
        // char may be signed; without the cast, bytes from 0x80 up would index Hex with a negative
        // number or count as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (control(u)) {
            out += "\\x";
            out += Hex[u >> 4];
            out += Hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string settings_name_read(std::string_view value) {
    if (auto u = unquoted(value))
        return *u;
    return std::string(value);
}

namespace {

std::string trimmed_cut(std::string_view s, std::size_t n) {
    const auto blank = [](char c) { return c == ' ' || c == '\r'; };
    // Leading blanks go before the cut, so they do not use up the length; trailing ones go after
    // it, since the cut can expose new ones.
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    s = s.substr(0, n);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

Tool_Line read_tool_line(std::string_view value, std::size_t command_length,
                         std::size_t name_length) {
    Tool_Line t;
    const std::size_t text = value.find("Text=");
    if (text != std::string_view::npos) {
        t.command = trimmed_cut(value.substr(0, text), command_length);
        t.name = trimmed_cut(value.substr(text + 5), name_length);
    } else {
        t.command = trimmed_cut(value, command_length);
        // Taken from the command already cut, so without "Text=" the name is bounded by both
        // lengths.
        t.name = trimmed_cut(t.command, name_length);
    }
    return t;
}

} // namespace lkrn_settings_value
