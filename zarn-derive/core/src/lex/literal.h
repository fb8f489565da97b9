// The insides of quoted Rust literals: checking and decoding escapes the way
// the compiler does for each literal kind, reading the value of a string
// literal token, and escaping text with the rules of `char::escape_debug`.
#ifndef ZARN_LEX_LITERAL_H_
#define ZARN_LEX_LITERAL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::lex {

// The kind of a quoted literal, which decides the escapes it accepts.
enum class Quoted : std::uint8_t {
  Char,        // 'x'
  Byte,        // b'x'
  Str,         // "x"
  ByteStr,     // b"x"
  CStr,        // c"x"
  RawStr,      // r#"x"#: no escapes
  RawByteStr,  // br#"x"#: no escapes, ASCII only
  RawCStr,     // cr#"x"#: no escapes, no NUL
};

struct EscapeError {
  std::size_t offset =
      0;  // Into the body, where the bad escape or char starts.
  std::string message;
};

// Checks `body`, the text between the quotes of a literal of `kind` (valid
// UTF-8), and, when `value` is not null, appends the value it denotes: UTF-8
// text for Char, Str and RawStr, bytes for the others. Char and Byte bodies
// must denote exactly one character or byte.
std::optional<EscapeError> unescape(std::string_view body, Quoted kind,
                                    std::string* value);

// The value of a string literal token such as `"a\n"` or `r#"a"#`; nullopt
// for any other token text or a malformed literal.
std::optional<std::string> string_value(std::string_view literal);

// Every character of valid UTF-8 `text` escaped as `char::escape_debug` does:
// `\0 \t \r \n \\ \' \"` by name; control characters, and the few invisible
// and combining ranges listed in the implementation, as `\u{...}`; all else
// unchanged. (The standard library decides "printable" from full Unicode
// tables; this keeps to the ranges that occur in practice.)
std::string escape_debug(std::string_view text);

}  // namespace zarn::lex

#endif  // ZARN_LEX_LITERAL_H_
