// Errors reported to the user: one or more messages, each with a start and an
// end span, and their token form, a `::core::compile_error!{"..."}` per message.
#ifndef ZARN_TOKENS_ERROR_H_
#define ZARN_TOKENS_ERROR_H_

#include <string>
#include <vector>

#include "tokens/token.h"

namespace zarn::tokens {

class Error {
 public:
  struct Message {
    Span start = kCallSite;
    Span end = kCallSite;
    std::string text;
    bool operator==(const Message&) const = default;
  };

  Error() = default;
  Error(Span span, std::string text) { add(span, span, std::move(text)); }
  Error(Span start, Span end, std::string text) {
    add(start, end, std::move(text));
  }

  void add(Span start, Span end, std::string text) {
    messages_.push_back(Message{start, end, std::move(text)});
  }
  void combine(Error other) {
    for (auto& m : other.messages_) messages_.push_back(std::move(m));
  }
  bool empty() const { return messages_.empty(); }
  const std::vector<Message>& messages() const { return messages_; }
  // The first message, or empty.
  const std::string& text() const;

  // `::core::compile_error! { "message" }` per message: the path tokens and
  // `!` carry the start span, the brace group and the literal the end span.
  // The literal's text is stored in `arena`.
  void to_compile_error(TokenStream& out, Arena& arena) const;

  bool operator==(const Error&) const = default;

 private:
  std::vector<Message> messages_;
};

// The text of a Rust string literal with this value: quotes added, and `"`,
// `\`, control characters and NUL escaped.
std::string string_literal(std::string_view value);

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_ERROR_H_
