// Escape checking and decoding for quoted literals, string literal values and
// escape_debug.
#include "lex/literal.h"

#include "lex/utf8.h"

namespace zarn::lex {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Accepts either letter case. Any other character gives -1, so callers test the sign before they
// combine digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the code point without leading zeros. Six nibbles, from shift 20 down, cover everything
// up to U+10FFFF: for U+200B the first two are zero and skipped, then 2, 0, 0, b are written, the
// inner zeros kept because `started` is set.
void append_unicode_escape(std::string& out, char32_t cp) {
  out += "\\u{";
  bool started = false;
  for (int shift = 20; shift >= 0; shift -= 4) {
    unsigned digit = (cp >> shift) & 0xF;
    if (digit != 0 || started || shift == 0) {
      out.push_back(kHex[digit]);
      started = true;
    }
  }
  out.push_back('}');
}

// Code points that escape_debug writes as \u{...} although they are not
// control characters: combining marks (grapheme extenders) and invisible
// format characters.
bool escaped_by_debug(char32_t c) {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kRanges[] = {
      {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD},
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},   {0x2028, 0x202E},
      {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
      {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE01EF},
  };
  for (const Range& r : kRanges) {
    if (c >= r.lo && c <= r.hi) return true;
  }
  return false;
}

// A character as it appears in a message: printable ASCII as itself, the
// rest escaped.
std::string shown(char32_t c) {
  std::string out;
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
  } else {
    append_unicode_escape(out, c);
  }
  return out;
}

}  // namespace

// Walks the body once, one character or escape per turn, and stops at the first error. `value` is
// appended to and never cleared, so after an error it may hold what was decoded before the bad
// spot.
std::optional<EscapeError> unescape(std::string_view body, Quoted kind,
                                    std::string* value) {
  const bool single = kind == Quoted::Char || kind == Quoted::Byte;
  const bool bytes = kind == Quoted::Byte || kind == Quoted::ByteStr ||
                     kind == Quoted::RawByteStr;
  const bool c_str = kind == Quoted::CStr || kind == Quoted::RawCStr;
  const bool raw = kind == Quoted::RawStr || kind == Quoted::RawByteStr ||
                   kind == Quoted::RawCStr;
  auto fail = [](std::size_t at, std::string message) {
    return std::optional<EscapeError>(EscapeError{at, std::move(message)});
  };
  const char* null_message =
      "null characters in C string literals are not supported";

  std::size_t units = 0;
  std::size_t i = 0;
  while (i < body.size()) {
    const std::size_t at = i;
    // Tested before the second unit is decoded, so the error points at where that unit starts:
    // `ab` as a Char fails at offset 1.
    if (single && units == 1) {
      return fail(at, kind == Quoted::Byte
                          ? "byte literal may only contain one byte"
                          : "character literal may only contain one codepoint");
    }
    char32_t cp;
    std::size_t len = decode_utf8(body, i, &cp);
    // In the raw kinds a backslash is an ordinary character and takes this path too.
    if (cp != '\\' || raw) {
      if (single && (cp == '\'' || cp == '\n' || cp == '\r' || cp == '\t')) {
        std::string name = cp == '\''   ? "'"
                           : cp == '\n' ? "\\n"
                           : cp == '\r' ? "\\r"
                                        : "\\t";
        return fail(at, "character constant must be escaped: `" + name + "`");
      }
      if (bytes && cp >= 0x80) {
        return fail(at, single ? "non-ASCII character in byte literal"
                               : "non-ASCII character in byte string literal");
      }
      if (c_str && cp == 0) return fail(at, null_message);
      if (value) value->append(body.substr(i, len));
      i += len;
      ++units;
      continue;
    }

    // A backslash that ends the body reads as NUL here and reaches the default case, which returns
    // before `i`, now past the end, is used again.
    char e = i + 1 < body.size() ? body[i + 1] : '\0';
    i += 2;
    char32_t decoded = 0;
    bool is_byte = false;  // \x in a byte or C string denotes a byte.
    switch (e) {
      case 'n':
        decoded = '\n';
        break;
      case 'r':
        decoded = '\r';
        break;
      case 't':
        decoded = '\t';
        break;
      case '\\':
        decoded = '\\';
        break;
      case '0':
        decoded = 0;
        break;
      case '\'':
        decoded = '\'';
        break;
      case '"':
        decoded = '"';
        break;
      case 'x': {
        int hi = i < body.size() ? hex_value(body[i]) : -1;
        int lo = i + 1 < body.size() ? hex_value(body[i + 1]) : -1;
        if (hi < 0 || lo < 0)
          return fail(at, "numeric character escape is too short");
        i += 2;
        decoded = static_cast<char32_t>(hi * 16 + lo);
        // In Char and Str, `\x` denotes a code point and stops at 7F; in byte and C strings it may
        // be any byte.
        if (decoded > 0x7F && !bytes && !c_str)
          return fail(at, "out of range hex escape");
        is_byte = bytes || c_str;
        break;
      }
      case 'u': {
        if (i >= body.size() || body[i] != '{') {
          return fail(at, "incorrect unicode escape sequence");
        }
        ++i;
        if (i < body.size() && body[i] == '_') {
          return fail(at, "invalid start of unicode escape: `_`");
        }
        int digits = 0;
        while (i < body.size() && body[i] != '}') {
          int d = hex_value(body[i]);
          if (body[i] == '_') {
            ++i;
            continue;
          }
          if (d < 0) return fail(at, "invalid character in unicode escape");
          if (++digits > 6) return fail(at, "overlong unicode escape");
          decoded = decoded * 16 + static_cast<char32_t>(d);
          ++i;
        }
        if (i >= body.size()) return fail(at, "unterminated unicode escape");
        ++i;
        if (digits == 0) return fail(at, "empty unicode escape");
        if (bytes) return fail(at, "unicode escape in byte string");
        if (decoded >= 0xD800 && decoded <= 0xDFFF) {
          return fail(at, "unicode escape must not be a surrogate");
        }
        if (decoded > 0x10FFFF)
          return fail(at, "invalid unicode character escape");
        break;
      }
      case '\n':
      case '\r':
        // `i` is already past the carriage return, so this accepts it only as the first half of a
        // CRLF pair.
        if (single || (e == '\r' && (i >= body.size() || body[i] != '\n'))) {
          return fail(at, "unknown character escape");
        }
        // A line continuation: the newline and the blanks after it vanish.
        while (i < body.size() && (body[i] == ' ' || body[i] == '\t' ||
                                   body[i] == '\n' || body[i] == '\r')) {
          ++i;
        }
        // `decoded` is still 0 here. Leaving the switch with a break would append a NUL, or fail a
        // C string on the null check below.
        continue;
      default: {
        char32_t shown_cp;
        // Decoded again from the body because `e` is only one byte and the character may be
        // longer.
        decode_utf8(body, at + 1, &shown_cp);
        return fail(at, "unknown character escape: `" + shown(shown_cp) + "`");
      }
    }
    if (c_str && decoded == 0) return fail(at, null_message);
    if (value) {
      if (is_byte || (bytes && decoded < 0x80)) {
        value->push_back(static_cast<char>(decoded));
      } else {
        append_utf8(*value, decoded);
      }
    }
    ++units;
  }
  if (single && units == 0) {
    return fail(0, kind == Quoted::Byte ? "empty byte literal"
                                        : "empty character literal");
  }
  return std::nullopt;
}

// Finds the quotes from both ends, then lets unescape check the body. For `r#"a"#`, `open` is 2,
// `hashes` 1 and `close` 6 - 1 - 1 = 4, so the body is the one character at index 3. Prefixes such
// as `b` or `c` fail the opening quote test, and a suffix fails the closing one.
std::optional<std::string> string_value(std::string_view literal) {
  Quoted kind = Quoted::Str;
  std::size_t hashes = 0;
  std::size_t open = 0;
  if (!literal.empty() && literal[0] == 'r') {
    kind = Quoted::RawStr;
    open = 1;
    while (open < literal.size() && literal[open] == '#') ++open;
    hashes = open - 1;
  }
  if (open >= literal.size() || literal[open] != '"') return std::nullopt;
  // Requires room for both quotes and the closing hashes, which also keeps the subtraction for
  // `close` from wrapping. A lone `"` stops here.
  if (literal.size() < open + 2 + hashes) return std::nullopt;
  std::size_t close = literal.size() - 1 - hashes;
  if (literal[close] != '"' || close <= open) return std::nullopt;
  for (std::size_t k = close + 1; k < literal.size(); ++k) {
    if (literal[k] != '#') return std::nullopt;
  }
  std::string value;
  // A returned optional that holds something is an error, so true means the body is malformed.
  if (unescape(literal.substr(open + 1, close - open - 1), kind, &value)) {
    return std::nullopt;
  }
  return value;
}

std::string escape_debug(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp;
    std::size_t len = decode_utf8(text, i, &cp);
    switch (cp) {
      case 0:
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || escaped_by_debug(cp)) {
          append_unicode_escape(out, cp);
        } else {
          out.append(text.substr(i, len));
        }
    }
    i += len;
  }
  return out;
}

}  // namespace zarn::lex
