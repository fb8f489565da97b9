// The record form of a token stream (see zarn/abi.h) and the token model,
// both ways: decode checks every record before trusting it, encode checks
// that the host can take every token. Also EntryCall, which drives the C
// entry on a token stream exactly as the Rust shim does.
#ifndef ZARN_ABI_WIRE_H_
#define ZARN_ABI_WIRE_H_

#include <cstddef>
#include <cstdint>

#include "tokens/text.h"
#include "tokens/token.h"
#include "zarn/abi.h"

namespace zarn::abi {

using tokens::is_host_punct;

// Decodes `n` records into `out` (replaced; reserved once, no allocation per
// token). Identifier and literal texts view `text`, which must outlive `out`.
// Returns what is wrong with the records (a kind, flag or character out of
// range, a text past the arena, a group reaching past its parent), with `out`
// left empty, or an empty string when they are well formed.
[[nodiscard]] tokens::Text decode(const zarn_token* records, std::size_t n,
                                  const char* text, std::size_t n_text,
                                  tokens::TokenStream& out);

// A stream in record form, with the arena its records point into.
struct Encoded {
  tokens::Buffer<zarn_token> records;
  tokens::Buffer<char> text;
};

// Encodes `stream` into `out` (replaced), copying every text into out.text.
// Returns why the stream cannot go to the host (a punctuation character it
// does not accept, an empty identifier or literal, a raw identifier without
// `r#`, a group extent past its parent, an arena over 4 GiB), or an empty
// string on success.
[[nodiscard]] tokens::Text encode(const tokens::TokenStream& stream,
                                  Encoded& out);

// One call of zarn_entry on a token stream, encoded as the shim would, with
// its answer decoded. Owns the core's output, which the answer's texts view;
// move-only. For zarn-expand and tests.
class EntryCall {
 public:
  EntryCall(std::uint32_t op, const tokens::TokenStream& input);
  ~EntryCall();
  EntryCall(EntryCall&& other) noexcept;
  EntryCall& operator=(EntryCall&& other) noexcept;
  EntryCall(const EntryCall&) = delete;
  EntryCall& operator=(const EntryCall&) = delete;

  // True when the core answered with a panic, or the answer did not decode.
  bool panicked() const { return !message_.empty(); }
  // The panic message; empty when the call succeeded.
  tokens::Str message() const { return message_.view(); }
  // The answer; empty when panicked.
  const tokens::TokenStream& tokens() const { return tokens_; }

 private:
  zarn_output out_{};
  tokens::TokenStream tokens_;
  tokens::Text message_;
};

}  // namespace zarn::abi

#endif  // ZARN_ABI_WIRE_H_
