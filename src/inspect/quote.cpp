// Names quoted as GNU coreutils' shell-escape style does, when they are not plain text.
#include "inspect/quote.h"

#include <cstddef>
#include <cstdio>

#include "text/printable.h"

namespace inspect {

namespace {

// The length of the plain text at name[at], or 0 where a byte must be escaped.
std::size_t plain_length(const std::string& name, std::size_t at) {
    return text::printable_length(name.data() + at, name.size() - at);
}

// A byte as $'...' writes it: the named escapes, otherwise three octal digits.
std::string escaped(unsigned char byte) {
    // clang-format off
    switch (byte) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\v': return "\\v";
        case '\f': return "\\f";
        case '\r': return "\\r";
        default: break;
    }
    // clang-format on
    char text[5];
    std::snprintf(text, sizeof text, "\\%03o", byte);
    return text;
}

}  // namespace

// Plain runs go between single quotes (a quote in them as '\''), runs of other bytes into
// one $'...' each; a name that starts with one of those starts with '' as ls writes it.
std::string quoted(const std::string& name) {
    bool plain = true;
    for (std::size_t at = 0, n = 0; at < name.size() && plain; at += n)
        plain = (n = plain_length(name, at)) > 0;
    if (plain) return name;

    std::string text = "'";
    bool in_quotes = true, in_escapes = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t n = plain_length(name, at);
        if (n == 0) {
            if (in_quotes) text += "'";
            if (!in_escapes) text += "$'";
            in_quotes = false;
            in_escapes = true;
            text += escaped(static_cast<unsigned char>(name[at]));
            ++at;
            continue;
        }
        if (in_escapes) text += "'";
        if (!in_quotes) text += "'";
        in_escapes = false;
        in_quotes = true;
        const std::string part = name.substr(at, n);
        text += part == "'" ? "'\\''" : part;
        at += n;
    }
    return text + "'";
}

}  // namespace inspect
