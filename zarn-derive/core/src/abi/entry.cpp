// The extern "C" entry: decode, run the operation, encode the answer into one
// allocation the caller frees with zarn_output_free. Everything the core may
// throw (std::bad_alloc above all) is caught here and becomes a panic message.
#include <new>

#include "abi/wire.h"
#include "base/compiler.h"
#include "derive/derive.h"
#include "tokens/scratch.h"
#include "tokens/str.h"
#include "zarn/abi.h"

namespace zarn::abi {
namespace {

// What zarn_output.owner points to: the answer, whichever form it takes.
struct Owned {
  Encoded encoded;
  tokens::Text message;
};

// Used when even the message cannot be allocated.
constexpr tokens::Str kOutOfMemory =
    "zarn-derive: out of memory in the C++ core";

// Replaces whatever `out` holds by the message `prefix` + `detail`, in a new
// allocation; never throws.
int32_t fill_panic(zarn_output* out, tokens::Str prefix,
                   tokens::Str detail = {}) noexcept {
  zarn_output_free(out);
  try {
    Owned* owned = new Owned;
    out->owner = owned;
    owned->message.reserve(prefix.size() + detail.size());
    owned->message.append(prefix).append(detail);
    out->message = owned->message.data();
    out->n_message = owned->message.size();
  } catch (...) {
    // The Owned, if any, is still freed by zarn_output_free.
    out->message = kOutOfMemory.data();
    out->n_message = kOutOfMemory.size();
  }
  return ZARN_STATUS_PANIC;
}

// The scratch block of a call: room for what a typical item needs (its
// tokens, tree, structure and answer), on the stack of the call. Under
// AddressSanitizer the call takes all its memory from the heap instead, where
// the sanitizer sees the bounds of every block.
constexpr std::size_t kScratchBytes = 32 * 1024;
constexpr bool kHeapOnly = ZARN_ADDRESS_SANITIZER;

int32_t run(uint32_t op, const zarn_token* records, size_t n_records,
            const char* text, size_t n_text, zarn_output* out) {
  // Everything the call makes takes its memory from `block` while there is
  // room. The answer outlives the call, so it is made from the heap: each
  // return below stops the taking first. `scratch` is set up before the
  // objects that use it, so it goes after them.
  alignas(16) char block[kScratchBytes];
  tokens::Scratch scratch(block, kHeapOnly ? 0 : sizeof block);
  auto panic = [&](tokens::Str prefix, tokens::Str detail = {}) {
    scratch.stop_taking();
    return fill_panic(out, prefix, detail);
  };
  tokens::TokenStream input;
  if (tokens::Text error = decode(records, n_records, text, n_text, input);
      !error.empty()) {
    return panic(
        "zarn-derive: malformed token buffer from the proc-macro shim: ",
        error);
  }
  tokens::Arena arena;
  derive::Expansion expansion;
  const tokens::TokenStream* answer = &input;
  switch (op) {
    case ZARN_OP_DERIVE:
      expansion = derive::zarnable_derive(input, arena);
      if (expansion.panicked) return panic(expansion.panic_message);
      answer = &expansion.tokens;
      break;
    case ZARN_OP_ECHO:
      break;
    default:
      tokens::Text number;
      number.append_number(op);
      return panic("zarn-derive: unknown operation ", number);
  }
  scratch.stop_taking();
  Owned* owned = new Owned;
  out->owner = owned;  // Released by zarn_output_free, also after a throw.
  if (tokens::Text error = encode(*answer, owned->encoded); !error.empty()) {
    return fill_panic(out,
                      "zarn-derive: internal error, the core produced a "
                      "token the host cannot take: ",
                      error);
  }
  out->tokens = owned->encoded.records.data();
  out->n_tokens = owned->encoded.records.size();
  out->text = owned->encoded.text.data();
  out->n_text = owned->encoded.text.size();
  return ZARN_STATUS_OK;
}

}  // namespace
}  // namespace zarn::abi

extern "C" ZARN_EXPORT int32_t zarn_entry(uint32_t op, const zarn_token* tokens,
                                          size_t n_tokens, const char* text,
                                          size_t n_text, zarn_output* out) {
  using zarn::abi::fill_panic;
  if (out == nullptr) return ZARN_STATUS_PANIC;
  *out = zarn_output{};
  try {
    return zarn::abi::run(op, tokens, n_tokens, text, n_text, out);
  } catch (const std::bad_alloc&) {
    return fill_panic(out, zarn::abi::kOutOfMemory);
  } catch (const std::exception& e) {
    return fill_panic(
        out, "zarn-derive: internal error in the C++ core: ", e.what());
  } catch (...) {
    return fill_panic(out, "zarn-derive: internal error in the C++ core");
  }
}

extern "C" ZARN_EXPORT void zarn_output_free(zarn_output* out) {
  if (out == nullptr) return;
  delete static_cast<zarn::abi::Owned*>(out->owner);
  *out = zarn_output{};
}
