#pragma once
// Cutting and trimming text held as UTF-8 bytes without splitting a character, for every
// length limit on text that may come from outside (names, chat posts, quoted file rows).
#include <cstddef>
#include <string_view>

namespace base {

// The longest start of s that is at most maxBytes long and does not end inside a character:
// when the byte just after the limit continues a character (10xxxxxx), the cut steps back
// over the continuation bytes to where that character starts. s itself when it fits.
std::string_view cutAtCharBoundary(std::string_view s, std::size_t maxBytes);

// s without surrounding ASCII white space (space, tab, line feed, carriage return, vertical
// tab, form feed).
std::string_view trimSpace(std::string_view s);

}  // namespace base
