#pragma once
// Plain-text helpers shared by the libraries: trimming, and making text that came from outside
// (a service's answer, a viewer's name, another program's output) safe to put in a log line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The text without the white space (space, tab, line breaks, vertical tab, form feed) around it.
std::string trimSpace(std::string_view s);
// The same, as a view into s.
std::string_view trimSpaceView(std::string_view s);

// The longest start of s that is at most maxBytes long and does not end inside a UTF-8
// character: when the byte just after the limit continues a character (10xxxxxx), the cut steps
// back over the continuation bytes to where that character starts. s itself when it fits.
std::string_view cutAtCharBoundary(std::string_view s, std::size_t maxBytes);

// Whether a code point is white space as cleanText counts it: the ASCII space, tab, line breaks,
// vertical tab, form feed, next line, no-break space and the other Unicode spaces (U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool isSpaceChar(int cp);

// Whether a code point is an invisible format character that can change how a line shows
// without showing itself: the format characters (Unicode category Cf: the soft hyphen, zero
// width spaces and joiners, direction marks, embeddings, overrides and isolates, the byte order
// mark, tag characters...) and the line and paragraph separators U+2028 and U+2029.
bool isFormatChar(int cp);

// The text with every control character escaped, so that it stays on one line, cannot steer
// a terminal and cannot reorder what a viewer sees: line feed, carriage return and tab as \n,
// \r and \t; other C0 controls, DEL and bytes that are not part of valid UTF-8 as \xHH; the C1
// controls (U+0080 to U+009F) as \u00HH; invisible format characters (isFormatChar) as \uHHHH
// (\UHHHHHHHH above U+FFFF). Printable text, UTF-8 included, is kept as it is.
std::string escapeControl(std::string_view s);

// The one way secrets are masked: every occurrence of each secret in the text becomes "****".
// Secrets are tried longest first, so that masking one never leaves part of a longer one that
// holds it; empty secrets are ignored.
std::string maskSecrets(std::string text, const std::vector<std::string>& secrets);

// Text from outside (a viewer's message or name, a line of a text file) made safe to show:
// printable ASCII (32 to 126) is kept; every other white space character (tab, line breaks,
// no-break and the other Unicode spaces) becomes a space; everything else (controls, other
// non-ASCII characters, invalid UTF-8) is dropped. Runs of spaces become one, the ends are
// trimmed, and a text longer than maxChars is cut to maxChars (one byte each here) and trimmed
// again. Cleaning a cleaned text changes nothing.
std::string cleanText(std::string_view s, std::size_t maxChars);

}  // namespace base
