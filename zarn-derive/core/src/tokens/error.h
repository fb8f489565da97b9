// Errors reported to the user: one or more messages, each with a start and an
// end span, and their token form, a `::core::compile_error!{"..."}` per
// message.
#ifndef ZARN_TOKENS_ERROR_H_
#define ZARN_TOKENS_ERROR_H_

#include "tokens/text.h"
#include "tokens/token.h"

namespace zarn::tokens {

class Error {
 public:
  struct Message {
    Span start = kCallSite;
    Span end = kCallSite;
    Text text;
    bool operator==(const Message&) const = default;
  };
  // The messages in the order they were added; valid until the error
  // changes.
  struct Messages {
    const Message* data;
    std::size_t count;
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Message& operator[](std::size_t i) const { return data[i]; }
    const Message& front() const { return data[0]; }
    const Message* begin() const { return data; }
    const Message* end() const { return data + count; }
  };

  Error() = default;
  Error(Span span, Text text) { add(span, span, tokens::move(text)); }
  Error(Span start, Span end, Text text) {
    add(start, end, tokens::move(text));
  }
  Error(const Error& other) { *this = other; }
  Error(Error&& other) noexcept { *this = tokens::move(other); }
  Error& operator=(const Error& other);
  Error& operator=(Error&& other) noexcept;
  ~Error() { delete[] messages_; }

  void add(Span start, Span end, Text text);
  void combine(Error other);
  bool empty() const { return size_ == 0; }
  Messages messages() const { return {messages_, size_}; }
  // The first message, or empty.
  tokens::Str text() const;

  // `::core::compile_error! { "message" }` per message: the path tokens and
  // `!` carry the start span, the brace group and the literal the end span.
  // The literal's text is stored in `arena`.
  void to_compile_error(TokenStream& out, Arena& arena) const;

  bool operator==(const Error& other) const;

 private:
  // new[]-allocated room for cap_ messages, of which the first size_ are set
  // (an error rarely holds more than one).
  Message* messages_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

// The text of a Rust string literal with this value: quotes added, and `"`,
// `\`, control characters and NUL escaped.
Text string_literal(tokens::Str value);

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_ERROR_H_
