// Names quoted as GNU coreutils' shell-escape style does, when they are not plain text.
#include "inspect/quote.h"

#include <cstddef>
#include <cstdio>

namespace inspect {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at name[at] when it is a well-formed, printable character
// (no overlong form, surrogate, C1 or bidirectional control, nothing past U+10FFFF), or 0.
std::size_t utf8_length(const std::string& name, std::size_t at) {
    const auto byte = [&name](std::size_t k) -> unsigned char {
        return k < name.size() ? static_cast<unsigned char>(name[k]) : 0;
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // The second byte's range depends on the lead: it rules out the forms that are not allowed.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (lead == 0xC2) {
        low = 0xA0;  // C2 80..9F are the C1 controls
        length = 2;
    } else if (lead >= 0xC3 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        low = 0xA0;
        length = 3;
    } else if (lead == 0xED) {
        high = 0x9F;  // no surrogates
        length = 3;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        length = 3;
    } else if (lead == 0xF0) {
        low = 0x90;
        length = 4;
    } else if (lead == 0xF4) {
        high = 0x8F;
        length = 4;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!is_continuation(byte(at + k))) return 0;
    // The bidirectional controls U+202A to U+202E and U+2066 to U+2069 would reorder the
    // line around them on screen: they are escaped as the control characters are.
    if (lead == 0xE2 && ((byte(at + 1) == 0x80 && byte(at + 2) >= 0xAA && byte(at + 2) <= 0xAE) ||
                         (byte(at + 1) == 0x81 && byte(at + 2) >= 0xA6 && byte(at + 2) <= 0xA9)))
        return 0;
    return length;
}

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the plain text at name[at], or 0 where a byte must be escaped.
std::size_t plain_length(const std::string& name, std::size_t at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (is_control(byte)) return 0;
    return byte < 0x80 ? 1 : utf8_length(name, at);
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
