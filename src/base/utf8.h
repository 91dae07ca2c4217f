#pragma once
// UTF-8 one character at a time: decoding a character from bytes (refusing overlong forms,
// surrogates and bytes that start nothing), encoding a code point, and the length of the
// character a text ends with.
#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The code point of the character starting at s[i] and its length in bytes through len, or -1
// with len 1 when the bytes there are not a whole, valid character.
int decodeUtf8(std::string_view s, std::size_t i, std::size_t& len);

// Appends the UTF-8 bytes of a code point; false (nothing appended) for a surrogate or a value
// above U+10FFFF.
bool appendUtf8(std::string& out, char32_t cp);

// The byte length of the last character of valid UTF-8 text (0 for an empty text).
std::size_t lastUtf8Length(std::string_view s);

}  // namespace base
