// EntryCall: the C entry driven on a token stream as the shim drives it. Only
// the tools and the tests link this file; the derive's own caller is the
// shim.
#include <string_view>
#include <utility>

#include "abi/wire.h"

namespace zarn::abi {

EntryCall::EntryCall(std::uint32_t op, const tokens::TokenStream& input) {
  Encoded encoded;
  if (tokens::Text error = encode(input, encoded); !error.empty()) {
    message_ = "input cannot be encoded: ";
    message_ += error;
    return;
  }
  int32_t status =
      zarn_entry(op, encoded.records.data(), encoded.records.size(),
                 encoded.text.data(), encoded.text.size(), &out_);
  if (status != ZARN_STATUS_OK) {
    message_ = std::string_view(out_.message, out_.n_message);
    if (message_.empty()) message_ = "panicked without a message";
    return;
  }
  if (tokens::Text error =
          decode(out_.tokens, out_.n_tokens, out_.text, out_.n_text, tokens_);
      !error.empty()) {
    message_ = "malformed answer from the core: ";
    message_ += error;
    tokens_.tokens.clear();
  }
}

EntryCall::~EntryCall() { zarn_output_free(&out_); }

EntryCall::EntryCall(EntryCall&& other) noexcept
    : out_(std::exchange(other.out_, zarn_output{})),
      tokens_(std::move(other.tokens_)),
      message_(std::move(other.message_)) {}

EntryCall& EntryCall::operator=(EntryCall&& other) noexcept {
  if (this != &other) {
    zarn_output_free(&out_);
    out_ = std::exchange(other.out_, zarn_output{});
    tokens_ = std::move(other.tokens_);
    message_ = std::move(other.message_);
  }
  return *this;
}

}  // namespace zarn::abi
