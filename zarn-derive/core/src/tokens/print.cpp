// Printing token streams as Rust source and as a debug dump. Both walk the
// flat preorder array with a stack of open groups, so depth costs no stack.
#include "tokens/print.h"

namespace zarn::tokens {

namespace {

// Levels of indentation a dump shows before it writes the depth instead, so
// that a deeply nested stream does not make a dump of quadratic size.
constexpr std::size_t kMaxIndent = 32;

struct OpenGroup {
  std::size_t end;  // Index just past the group's contents.
  Delimiter delimiter;
  bool empty;
};

const char* opener(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return "(";
    case Delimiter::Bracket:
      return "[";
    case Delimiter::Brace:
      return "{";
    case Delimiter::None:
      return "";
  }
  return "";
}

const char* closer(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return ")";
    case Delimiter::Bracket:
      return "]";
    case Delimiter::Brace:
      return "}";
    case Delimiter::None:
      return "";
  }
  return "";
}

const char* dump_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis:
      return "()";
    case Delimiter::Bracket:
      return "[]";
    case Delimiter::Brace:
      return "{}";
    case Delimiter::None:
      return "none";
  }
  return "";
}

void append_visible(std::string& out, std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      // U+2400 + u (U+2421 for DEL) in UTF-8: E2 90 80+u.
      unsigned code = u == 0x7F ? 0x21 : u;
      out += "\xE2\x90";
      out.push_back(static_cast<char>(0x80 + code));
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

std::string to_source(const TokenStream& stream) {
  const Buffer<Token>& t = stream.tokens;
  std::string out;
  out.reserve(t.size() * 4);
  Buffer<OpenGroup> open;
  bool blank = false;  // Whether a blank goes before the next token tree.
  for (std::size_t i = 0;; ++i) {
    while (!open.empty() && open.back().end == i) {
      OpenGroup g = open.back();
      open.pop_back();
      if (g.delimiter == Delimiter::None) continue;
      if (g.delimiter == Delimiter::Brace && !g.empty) out.push_back(' ');
      out += closer(g.delimiter);
      blank = true;
    }
    if (i >= t.size()) break;
    const Token& tok = t[i];
    // An invisible group prints nothing itself: a pending blank goes before
    // its first token.
    const bool invisible = tok.is_group(Delimiter::None);
    if (blank && !invisible) out.push_back(' ');
    switch (tok.kind) {
      case Kind::Group:
        open.push_back(
            OpenGroup{i + 1 + tok.extent, tok.delimiter, tok.extent == 0});
        if (!invisible) {
          out += opener(tok.delimiter);
          blank = tok.delimiter == Delimiter::Brace && tok.extent != 0;
        }
        break;
      case Kind::Punct: {
        out += tok.text;
        const Token* next = i + 1 < t.size() ? &t[i + 1] : nullptr;
        const bool opens_comment = tok.ch() == '/' && next &&
                                   (next->is_punct('/') || next->is_punct('*'));
        blank = tok.ch() != '\'' &&
                (tok.spacing == Spacing::Alone || opens_comment);
        break;
      }
      case Kind::Ident:
      case Kind::Literal:
        out += tok.text;
        blank = true;
        break;
    }
  }
  return out;
}

std::string debug_dump(const TokenStream& stream) {
  const Buffer<Token>& t = stream.tokens;
  std::string out;
  Buffer<std::size_t> ends;  // End index of each enclosing group.
  for (std::size_t i = 0; i < t.size(); ++i) {
    while (!ends.empty() && ends.back() <= i) ends.pop_back();
    const Token& tok = t[i];
    const std::size_t depth = ends.size();
    out.append(2 * (depth < kMaxIndent ? depth : kMaxIndent), ' ');
    if (depth > kMaxIndent) out += "(depth " + std::to_string(depth) + ") ";
    switch (tok.kind) {
      case Kind::Ident:
        out += "Ident ";
        append_visible(out, tok.text);
        if (tok.raw) out += " raw";
        break;
      case Kind::Punct:
        out += "Punct ";
        append_visible(out, tok.text);
        out += tok.spacing == Spacing::Joint ? " joint" : " alone";
        break;
      case Kind::Literal:
        out += "Literal ";
        append_visible(out, tok.text);
        break;
      case Kind::Group:
        out += "Group ";
        out += dump_name(tok.delimiter);
        break;
    }
    out += " @" + std::to_string(tok.span);
    if (tok.kind == Kind::Group) {
      out += " open @" + std::to_string(tok.span_open) + " close @" +
             std::to_string(tok.span_close);
      ends.push_back(i + 1 + tok.extent);
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace zarn::tokens
