// Token constructors, stream building and the arena.
#include "tokens/token.h"

#include <cstring>

namespace zarn::tokens {

namespace {
// One static character per printable ASCII mark, so a Punct's text can view
// it without an arena.
constexpr char kAscii[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";
}  // namespace

Token make_ident(std::string_view text, Span span) {
  Token t;
  t.kind = Kind::Ident;
  t.span = span;
  t.text = text;
  // The prefix stays in the text; a bare "r#" is not raw.
  t.raw = text.size() > 2 && text[0] == 'r' && text[1] == '#';
  return t;
}

Token make_punct(char c, Spacing spacing, Span span) {
  Token t;
  t.kind = Kind::Punct;
  t.spacing = spacing;
  t.span = span;
  unsigned char u = static_cast<unsigned char>(c);
  // 'A' (0x41) views kAscii[33], static storage that outlives the parameter c. Characters outside
  // printable ASCII leave the text as default-constructed.
  if (u >= 0x20 && u < 0x7f) t.text = std::string_view(&kAscii[u - 0x20], 1);
  return t;
}

Token make_literal(std::string_view text, Span span) {
  Token t;
  t.kind = Kind::Literal;
  t.span = span;
  t.text = text;
  return t;
}

Token make_group(Delimiter delimiter, Span span) {
  Token t;
  t.kind = Kind::Group;
  t.delimiter = delimiter;
  t.span = t.span_open = t.span_close = span;
  return t;
}

void TokenStream::append(const TokenStream& other) {
  tokens.insert(tokens.end(), other.tokens.begin(), other.tokens.end());
}

void TokenStream::append(const Token* begin, const Token* end) {
  tokens.insert(tokens.end(), begin, end);
}

std::size_t TokenStream::open_group(const Token& header) {
  // Returns an index, not a pointer, because later pushes may reallocate the vector.
  tokens.push_back(header);
  tokens.back().kind = Kind::Group;
  return tokens.size() - 1;
}

void TokenStream::close_group(std::size_t index) {
  // Counts every token after the header, nested ones included: header at 4 and size 10 give 5.
  // Inner groups must be closed by their own index.
  tokens[index].extent = static_cast<std::uint32_t>(tokens.size() - index - 1);
}

const Token* Cursor::peek(std::size_t n) const {
  const Token* p = pos_;
  while (p != end_ && n > 0) {
    // Steps over one whole tree: a group with extent 3 advances 4, so n counts siblings, not
    // tokens.
    p += 1 + (p->kind == Kind::Group ? p->extent : 0);
    --n;
  }
  return p != end_ ? p : nullptr;
}

char* Arena::allocate(std::size_t n) {
  // A new block abandons the current one's remainder, while older blocks stay in blocks_, keeping
  // earlier pointers valid. A 5000-byte request gets a block of exactly that size.
  if (n > left_) {
    std::size_t size = n > 4096 ? n : 4096;
    blocks_.push_back(std::make_unique<char[]>(size));
    cur_ = blocks_.back().get();
    left_ = size;
  }
  char* out = cur_;
  cur_ += n;
  left_ -= n;
  return out;
}

std::string_view Arena::store(std::string_view text) {
  // Empty text takes no arena space and never reaches memcpy.
  if (text.empty()) return {};
  char* out = allocate(text.size());
  std::memcpy(out, text.data(), text.size());
  return std::string_view(out, text.size());
}

}  // namespace zarn::tokens
