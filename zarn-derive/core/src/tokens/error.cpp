// Compile-error tokens and string literal escaping.
#include "tokens/error.h"

namespace zarn::tokens {

const std::string& Error::text() const {
  static const std::string kEmpty;
  return messages_.empty() ? kEmpty : messages_.front().text;
}

void Error::to_compile_error(TokenStream& out, Arena& arena) const {
  for (const Message& m : messages_) {
    out.push(make_punct(':', Spacing::Joint, m.start));
    out.push(make_punct(':', Spacing::Alone, m.start));
    out.push(make_ident("core", m.start));
    out.push(make_punct(':', Spacing::Joint, m.start));
    out.push(make_punct(':', Spacing::Alone, m.start));
    out.push(make_ident("compile_error", m.start));
    out.push(make_punct('!', Spacing::Alone, m.start));
    std::size_t g = out.open_group(make_group(Delimiter::Brace, m.end));
    out.push(make_literal(arena.store(string_literal(m.text)), m.end));
    out.close_group(g);
  }
}

std::string string_literal(std::string_view value) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (u < 0x20 || u == 0x7f) {
          out += "\\x";
          out.push_back(kHex[u >> 4]);
          out.push_back(kHex[u & 15]);
        } else {
          out.push_back(c);  // UTF-8 passes through unchanged.
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace zarn::tokens
