/* The C ABI between the Rust proc-macro shim and the C++ core: one entry that
 * takes a token stream as flat records plus a text arena and answers the same
 * form, or a panic message for the shim to raise. C only, so that both sides
 * read one contract.
 */
#ifndef ZARN_ABI_H_
#define ZARN_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Operations of zarn_entry. */
enum {
  /* Expand `#[derive(Zarnable)]` for the item the records hold. */
  ZARN_OP_DERIVE = 0,
  /* Decode the records and encode the decoded stream again, nothing else:
   * lets tests prove that a round trip through the core is exact. */
  ZARN_OP_ECHO = 1
};

/* Status returned by zarn_entry. */
enum {
  /* zarn_output holds the resulting token stream. */
  ZARN_STATUS_OK = 0,
  /* zarn_output holds a message; the shim panics with it. Used for inputs
   * the core refuses by design (a union), for broken invariants, for
   * malformed records, for running out of memory and for internal faults. */
  ZARN_STATUS_PANIC = 1
};

/* zarn_token.kind */
enum {
  ZARN_KIND_IDENT = 0,
  ZARN_KIND_PUNCT = 1,
  ZARN_KIND_LITERAL = 2,
  ZARN_KIND_GROUP = 3
};

/* zarn_token.flags for an identifier: written as `r#name`. */
#define ZARN_FLAG_RAW 1u
/* zarn_token.flags for punctuation: joined to the next token (the host's
 * Spacing::Joint); clear means Spacing::Alone. */
#define ZARN_FLAG_JOINT 1u

/* zarn_token.flags for a group: its delimiter, one of these values. */
enum {
  ZARN_DELIM_PARENTHESIS = 0,
  ZARN_DELIM_BRACE = 1,
  ZARN_DELIM_BRACKET = 2,
  /* The invisible delimiter, e.g. around a `$t:ty` from macro_rules!. */
  ZARN_DELIM_NONE = 3
};

/* One token tree header. A stream is a run of records in preorder: a group's
 * record is followed directly by the records of its contents, and `a` counts
 * them at every depth, so the next sibling of the group at index i is at
 * i + 1 + a.
 *
 * Spans are handles that only the producer of the records interprets; 0 is
 * the call site. The shim numbers every input token, and every input group
 * with three handles (whole group, opening and closing delimiter), all below
 * 2^30. An output record's handle is an input handle k (or 0) in its low 30
 * bits, and its two high bits say how the token resolves:
 *   0  as input token k (its own hygiene and edition), or the call site;
 *   1  the derive's call-site resolution, located at token k
 *      (`Span::call_site().located_at(span_k)`): a position for errors that
 *      takes nothing else from the user's token;
 *   2  mixed-site hygiene located at token k (`Span::mixed_site()`, located
 *      at span_k), plainly mixed-site with k = 0: the derive's own locals.
 * 3 is not a valid pair of high bits.
 *
 *   kind      flags            a                  b                  c
 *   IDENT     ZARN_FLAG_RAW    text offset        text length        0
 *   PUNCT     ZARN_FLAG_JOINT  the character      0                  0
 *   LITERAL   0                text offset        text length        0
 *   GROUP     ZARN_DELIM_*     records inside     span of the opener span of
 * the closer
 *
 * Texts are UTF-8 slices of the arena that travels with the records: an
 * identifier as written (with its `r#` when raw), a literal's exact source
 * text (quotes, prefixes, escapes and suffix included). A punctuation
 * character is one of the host's: = < > ! ~ + - * / % ^ & | @ . , ; : # $ ? '
 * Unused fields are 0.
 */
typedef struct zarn_token {
  uint8_t kind;
  uint8_t flags;
  uint16_t reserved; /* 0 */
  uint32_t span;     /* for a group, the whole group */
  uint32_t a;
  uint32_t b;
  uint32_t c;
} zarn_token;

/* The answer of zarn_entry. On ZARN_STATUS_OK, `tokens`/`text` hold the
 * resulting stream in the record form above (message empty); on
 * ZARN_STATUS_PANIC, `message` holds UTF-8 text (tokens empty). Pointers may
 * be NULL when their length is 0. Everything is owned by the core and stays
 * valid until zarn_output_free; the caller must not write through it. */
typedef struct zarn_output {
  const zarn_token* tokens;
  size_t n_tokens;
  const char* text;
  size_t n_text;
  const char* message;
  size_t n_message;
  void* owner; /* the core's allocation, or NULL when nothing is owned */
} zarn_output;

/* Runs one operation on a token stream and fills `*out` (always, whatever the
 * status). `tokens`/`text` are only read, only during the call; they may be
 * NULL when their length is 0. Records are checked before use: bad extents,
 * texts out of range, unknown kinds or characters give ZARN_STATUS_PANIC with
 * a message, never a read out of bounds. Nothing unwinds out of this
 * function, and it never calls back into the caller. Safe to call from many
 * threads at once: the core keeps no state between calls. Returns
 * ZARN_STATUS_OK or ZARN_STATUS_PANIC; an unknown `op` is a panic. A NULL
 * `out` returns ZARN_STATUS_PANIC and does nothing else. */
int32_t zarn_entry(uint32_t op, const zarn_token* tokens, size_t n_tokens,
                   const char* text, size_t n_text, zarn_output* out);

/* Releases what zarn_entry put in `*out` and zeroes it. Call exactly once per
 * filled zarn_output; calling it again on the zeroed struct, or on NULL, does
 * nothing. */
void zarn_output_free(zarn_output* out);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZARN_ABI_H_ */
