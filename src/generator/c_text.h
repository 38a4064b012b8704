// The pieces of C source text that the program generator writes from the program's own texts (code
// page 437): identifiers, string literals and comments that every C compiler takes as they are.
#pragma once

#include <string>
#include <string_view>

namespace quorb::gen {

// A valid C identifier from a name: letters and digits kept, umlauts spelled out (Ä -> AE, ß -> ss),
// every other run of characters one "_", a leading digit or an empty name prefixed with "Q", and a
// keyword of C given a trailing "_".
std::string cIdentifier(std::string_view cp437);

// A C string literal of the bytes: printable ASCII as it is, quotes, backslashes, question marks
// (no trigraphs) and every other byte as a three-digit octal escape.
std::string cStringLiteral(std::string_view bytes);

// The text as it may stand inside a /* */ comment: UTF-8, control characters shown as their glyphs,
// and nothing that ends the comment or forms a trigraph.
std::string cCommentText(std::string_view cp437);

}  // namespace quorb::gen
