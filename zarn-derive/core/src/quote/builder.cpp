// The token builder's out-of-line pieces.
#include "quote/builder.h"

namespace zarn::quote {

// Splits an operator into one token per character: `..=` goes out as `.` Joint, `.` Joint, `=`
// Alone. Empty `marks` push nothing.
Builder& Builder::punct(tokens::Str marks) {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const bool last = i + 1 == marks.size();
    Token t;
    t.text = marks.substr(i, 1);
    t.spacing = last ? tokens::Spacing::Alone : tokens::Spacing::Joint;
    out_.push(t);
  }
  return *this;
}

// Spelling comes from `lt`, spans from `at`; both tokens are edited as copies, so `lt` keeps its
// own spans.
Builder& Builder::lifetime(const Lifetime& lt, const Lifetime& at) {
  Token apostrophe = lt.apostrophe;
  apostrophe.span = at.apostrophe.span;
  Token ident = lt.ident;
  ident.span = at.ident.span;
  return token(apostrophe).token(ident);
}

Builder& Builder::append_substituted(const Token* tokens, std::uint32_t first,
                                     std::uint32_t last,
                                     const tokens::Substitution* subs,
                                     std::size_t n) {
  // Sizing and copying must get the same range and substitutions, since the copy fills exactly the
  // room made here.
  const std::size_t size = tokens::substituted_size(first, last, subs, n);
  Token* to = out_.tokens.extend(size);
  tokens::copy_substituted(tokens, first, last, subs, n, to);
  return *this;
}

// Only call-site spans are replaced, so tokens that already carry a source position keep it.
Builder& Builder::place_since(std::size_t from, tokens::Span at) {
  const tokens::Span span = tokens::located_at(at);
  Token* const end = out_.tokens.data() + size();
  // Group contents follow their header in the same buffer, so this flat loop reaches nested tokens
  // too.
  for (Token* t = out_.tokens.data() + from; t < end; ++t) {
    if (t->span == tokens::kCallSite) t->span = span;
    if (t->kind != tokens::Kind::Group) continue;
    if (t->span_open == tokens::kCallSite) t->span_open = span;
    if (t->span_close == tokens::kCallSite) t->span_close = span;
  }
  return *this;
}

}  // namespace zarn::quote
