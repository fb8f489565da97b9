// Compile-error tokens and string literal escaping.
#include "tokens/error.h"

namespace zarn::tokens {

// Keeps the array already allocated and refills it through add, which grows it only when needed.
// The copy constructor also comes through here, starting from an empty error.
Error& Error::operator=(const Error& other) {
  if (this != &other) {
    size_ = 0;
    for (const Message& m : other.messages()) add(m.start, m.end, m.text);
  }
  return *this;
}

Error& Error::operator=(Error&& other) noexcept {
  // Without this test a self-move would delete the messages and then null the pointer to them.
  if (this != &other) {
    delete[] messages_;
    messages_ = other.messages_;
    size_ = other.size_;
    cap_ = other.cap_;
    // Ownership has passed to this error, so the destructor of `other` must find nothing to
    // delete.
    other.messages_ = nullptr;
    other.size_ = other.cap_ = 0;
  }
  return *this;
}

void Error::add(Span start, Span end, Text text) {
  if (size_ == cap_) {
    // Capacity goes 0, 1, 2, 4, so a single message allocates room for just one.
    std::size_t cap = cap_ == 0 ? 1 : 2 * cap_;
    Message* grown = new Message[cap];
    for (std::size_t i = 0; i < size_; ++i) {
      grown[i] = tokens::move(messages_[i]);
    }
    delete[] messages_;
    messages_ = grown;
    cap_ = cap;
  }
  messages_[size_++] = Message{start, end, tokens::move(text)};
}

// `other` is taken by value, so its texts can be moved out, and combining an error with itself
// appends a copy of its messages.
void Error::combine(Error other) {
  for (std::size_t i = 0; i < other.size_; ++i) {
    Message& m = other.messages_[i];
    add(m.start, m.end, tokens::move(m.text));
  }
}

tokens::Str Error::text() const {
  return size_ == 0 ? tokens::Str() : messages_[0].text.view();
}

bool Error::operator==(const Error& other) const {
  if (size_ != other.size_) return false;
  for (std::size_t i = 0; i < size_; ++i) {
    if (!(messages_[i] == other.messages_[i])) return false;
  }
  return true;
}

// The tokens are located at the message's span but keep the derive's own
// resolution: with the user's span, `::core` would resolve by the user's
// edition (from the crate root in 2015) and lints would take the call for
// the user's code.
void Error::to_compile_error(TokenStream& out, Arena& arena) const {
  // An error without messages emits no tokens.
  for (const Message& m : messages()) {
    const Span start = located_at(m.start);
    const Span end = located_at(m.end);
    out.push(make_punct(':', Spacing::Joint, start));
    out.push(make_punct(':', Spacing::Alone, start));
    out.push(make_ident("core", start));
    out.push(make_punct(':', Spacing::Joint, start));
    out.push(make_punct(':', Spacing::Alone, start));
    out.push(make_ident("compile_error", start));
    out.push(make_punct('!', Spacing::Alone, start));
    // The header's extent is set by close_group, here to 1 for the lone literal.
    std::size_t g = out.open_group(make_group(Delimiter::Brace, end));
    // string_literal returns a temporary, so the token refers to the copy in `arena`, which must
    // outlive it.
    out.push(make_literal(arena.store(string_literal(m.text)), end));
    out.close_group(g);
  }
}

Text string_literal(tokens::Str value) {
  static const char kHex[] = "0123456789abcdef";
  Text out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  for (char c : value) {
    // Where char is signed, UTF-8 bytes are negative and would pass the `< 0x20` test below.
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // Byte 0x1b gives `\x1b`: the high digit is 1, the low one 11, or `b`.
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
