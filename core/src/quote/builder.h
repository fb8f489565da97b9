// The token builder the impl shapes are written with: each call appends one
// piece of Rust (a word, a run of punctuation, a lifetime, a delimited group,
// a printed syntax node, a separated list) so that shape code reads close to
// the Rust it produces. Every token it makes itself carries the call-site span.
#ifndef ZARN_QUOTE_BUILDER_H_
#define ZARN_QUOTE_BUILDER_H_

#include <cstddef>
#include <string_view>
#include <utility>

#include "syntax/print.h"
#include "syntax/tree.h"
#include "tokens/token.h"

namespace zarn::quote {

using tokens::Delimiter;
using tokens::Token;
using tokens::TokenStream;

class Builder {
 public:
  // Appends to `out`, which must outlive the builder.
  explicit Builder(TokenStream& out) : out_(out) {}

  // One identifier or keyword. `text` must outlive the stream: a string
  // literal, input text or text stored in the call's arena. A text starting
  // with `r#` becomes a raw identifier.
  Builder& ident(std::string_view text) {
    out_.push(tokens::make_ident(text));
    return *this;
  }

  // A run of punctuation characters written together, such as "::", "->",
  // "=>" or "&": every character but the last is joint to the next, the last
  // is alone. Separate marks take separate calls.
  Builder& punct(std::string_view marks);

  // `'name`: the lifetime's own tokens (an apostrophe joint to the name).
  Builder& lifetime(const syntax::Lifetime& lt) {
    out_.push(lt.apostrophe);
    out_.push(lt.ident);
    return *this;
  }

  // `'static`, with the call-site span.
  Builder& static_lifetime();

  // A token taken as it stands, with its own span.
  Builder& token(const Token& token) {
    out_.push(token);
    return *this;
  }

  // A delimited group whose contents are whatever `fill(*this)` appends.
  template <class Fill>
  Builder& group(Delimiter delimiter, Fill&& fill) {
    std::size_t at = out_.open_group(tokens::make_group(delimiter));
    fill(*this);
    out_.close_group(at);
    return *this;
  }

  // A syntax node printed as it was parsed (its own tokens and spans).
  template <class Node>
  Builder& append(const Node& node) {
    syntax::print(node, out_);
    return *this;
  }

  // Another stream's token trees as they are.
  Builder& append_stream(const TokenStream& stream) {
    out_.append(stream);
    return *this;
  }

  // Every item of `items` printed with `each(*this, item)`, with the
  // punctuation `sep` between two items and none after the last.
  template <class Range, class Each>
  Builder& separated(const Range& items, std::string_view sep, Each&& each) {
    bool first = true;
    for (const auto& item : items) {
      if (!first) punct(sep);
      first = false;
      each(*this, item);
    }
    return *this;
  }

  // The same with every item printed as a syntax node.
  template <class Range>
  Builder& separated(const Range& items, std::string_view sep) {
    return separated(items, sep,
                     [](Builder& b, const auto& item) { b.append(item); });
  }

  // Every item printed with `each`, each one followed by `sep`.
  template <class Range, class Each>
  Builder& terminated(const Range& items, std::string_view sep, Each&& each) {
    for (const auto& item : items) {
      each(*this, item);
      punct(sep);
    }
    return *this;
  }

  TokenStream& stream() { return out_; }

 private:
  TokenStream& out_;
};

}  // namespace zarn::quote

#endif  // ZARN_QUOTE_BUILDER_H_
