// The bodies of the three fuzz targets (lexer, parser, whole C entry) and the
// byte encoding of token streams they share. The libFuzzer mains and the
// corpus replay test call exactly these functions, so a checked-in input
// replays the same path the fuzzer took.
#ifndef ZARN_FUZZ_FUZZ_TARGETS_H_
#define ZARN_FUZZ_FUZZ_TARGETS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "abi/wire.h"
#include "derive/derive.h"
#include "lex/lexer.h"
#include "syntax/dump.h"
#include "syntax/parse.h"
#include "tokens/print.h"
#include "tokens/token.h"
#include "zarn/abi.h"

namespace zarn::fuzz {

using tokens::Delimiter;
using tokens::Kind;
using tokens::Spacing;
using tokens::Token;
using tokens::TokenStream;

// ---------------------------------------------------------------------------
// Byte encoding of a token stream. Every byte string decodes to a well-formed
// flat stream (extents always balanced), but to any shape: invisible groups
// anywhere, identifiers with arbitrary text, punctuation the lexer would
// never join, nesting of any depth. A token starts with a tag byte; its low
// three bits pick the kind, the high bits carry flags:
//   0 word      index byte into kWords; flag 1: raw (`r#` prefix)
//   1 ident     length byte, then that many text bytes; flag 1: raw
//   2 punct     index byte into kPuncts; flag 1: joint
//   3 literal   index byte into kLiterals
//   4 literal   length byte, then text bytes
//   5 open      a group; flags & 3 is the delimiter
//   6 close     the innermost open group (ignored at top level)
//   7 lifetime  a joint `'` then the word of the index byte
// Missing bytes read as 0; groups still open at the end are closed. Empty
// texts become "x", since the host never hands over an empty token. Every
// token gets its own span handle (a group three), counting from 1.

inline constexpr std::string_view kWords[] = {
    "struct",
    "enum",
    "union",
    "where",
    "for",
    "pub",
    "crate",
    "super",
    "self",
    "Self",
    "in",
    "impl",
    "dyn",
    "fn",
    "unsafe",
    "extern",
    "const",
    "mut",
    "ref",
    "as",
    "static",
    "move",
    "async",
    "mod",
    "type",
    "trait",
    "use",
    "let",
    "if",
    "else",
    "match",
    "loop",
    "while",
    "return",
    "break",
    "continue",
    "true",
    "false",
    "derive",
    "zarn",
    "prove_covariance_manually",
    "Zarnable",
    "T",
    "U",
    "a",
    "b",
    "_",
    "Cell",
    "PhantomData",
    "Option",
    "Box",
    "Fn",
    "FnOnce",
    "FnMut",
    "i32",
    "u8",
    "str",
    "doc",
    "cfg",
    "repr",
    "macro_rules",
    "await",
    "yield",
    "default",
    "Send",
    "Sized",
    "zarn_",
    "C",
    "raw",
    "safe",
    "use",
    "gen",
    "try",
    "x",
    "y",
    "core",
    "std",
};
inline constexpr std::string_view kPuncts = "=<>!~+-*/%^&|@.,;:#$?'";
inline constexpr std::string_view kLiterals[] = {
    "0",        "1u8",      "\"s\"",  "'c'", "b'x'",        "1.5e3",
    "r#\"x\"#", "b\"x\"",   "c\"x\"", "-1",  "0x_ff_usize", "1e",
    "'\\u{0}'", "\"\\\"\"", "br\"\"", "2.",  "\"\"",
};

template <class T, std::size_t N>
constexpr std::size_t count_of(const T (&)[N]) {
  return N;
}

// Reads bytes one at a time; past the end every byte is 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  bool at_end() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  // `n` bytes (fewer at the end), viewed in place.
  std::string_view text(std::size_t n) {
    std::size_t take = n < size_ - pos_ ? n : size_ - pos_;
    if (pos_ >= size_) take = 0;
    std::string_view s(reinterpret_cast<const char*>(data_ + pos_), take);
    pos_ += take;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Decodes the rest of `in` as a token stream. Texts that are not in the fixed
// tables are stored in `arena`.
inline TokenStream build_stream(ByteReader& in, tokens::Arena& arena) {
  TokenStream s;
  std::vector<std::size_t> open;
  tokens::Span next_span = 1;
  auto word = [&](std::uint8_t index) {
    return kWords[index % count_of(kWords)];
  };
  auto text_or_x = [&](std::string_view t) {
    return t.empty() ? tokens::Str("x") : arena.store(t);
  };
  auto raw_ident = [&](std::string_view name, bool raw) {
    Token t = tokens::make_ident(
        raw ? arena.store("r#" + std::string(name)) : tokens::Str(name),
        next_span++);
    t.raw = raw;
    return t;
  };
  while (!in.at_end()) {
    std::uint8_t tag = in.byte();
    std::uint8_t flags = tag >> 3;
    switch (tag & 7) {
      case 0:
        s.push(raw_ident(word(in.byte()), flags & 1));
        break;
      case 1: {
        std::string_view t = text_or_x(in.text(in.byte()));
        s.push(raw_ident(t, flags & 1));
        break;
      }
      case 2: {
        char c = kPuncts[in.byte() % kPuncts.size()];
        s.push(tokens::make_punct(
            c, flags & 1 ? Spacing::Joint : Spacing::Alone, next_span++));
        break;
      }
      case 3:
        s.push(tokens::make_literal(kLiterals[in.byte() % count_of(kLiterals)],
                                    next_span++));
        break;
      case 4:
        s.push(
            tokens::make_literal(text_or_x(in.text(in.byte())), next_span++));
        break;
      case 5: {
        Token g =
            tokens::make_group(static_cast<Delimiter>(flags & 3), next_span++);
        g.span_open = next_span++;
        g.span_close = next_span++;
        open.push_back(s.open_group(g));
        break;
      }
      case 6:
        if (!open.empty()) {
          s.close_group(open.back());
          open.pop_back();
        }
        break;
      case 7:
        s.push(tokens::make_punct('\'', Spacing::Joint, next_span++));
        s.push(tokens::make_ident(word(in.byte()), next_span++));
        break;
    }
  }
  while (!open.empty()) {
    s.close_group(open.back());
    open.pop_back();
  }
  return s;
}

// The bytes that build_stream turns back into `stream`'s tokens (spans aside:
// those are renumbered). For seeding the corpora from real items.
inline std::string stream_bytes(const TokenStream& stream) {
  std::string out;
  std::vector<std::size_t> ends;  // Where each open group's contents end.
  auto push = [&](unsigned b) { out.push_back(static_cast<char>(b)); };
  auto word_index = [](std::string_view w) -> int {
    for (std::size_t i = 0; i < count_of(kWords); ++i) {
      if (kWords[i] == w) return static_cast<int>(i);
    }
    return -1;
  };
  auto free_text = [&](unsigned tag, std::string_view t) {
    if (t.size() > 255) t = t.substr(0, 255);
    push(tag);
    push(static_cast<unsigned>(t.size()));
    out.append(t);
  };
  for (std::size_t i = 0; i < stream.size(); ++i) {
    while (!ends.empty() && ends.back() == i) {
      push(6);
      ends.pop_back();
    }
    const Token& t = stream.tokens[i];
    switch (t.kind) {
      case Kind::Ident: {
        unsigned raw = t.raw ? 8 : 0;
        if (int w = word_index(t.plain()); w >= 0) {
          push(0 | raw);
          push(static_cast<unsigned>(w));
        } else {
          free_text(1 | raw, t.plain());
        }
        break;
      }
      case Kind::Punct:
        push(t.spacing == Spacing::Joint ? 2 | 8 : 2);
        push(static_cast<unsigned>(kPuncts.find(t.ch())));
        break;
      case Kind::Literal:
        free_text(4, t.text);
        break;
      case Kind::Group:
        push(5 | static_cast<unsigned>(t.delimiter) << 3);
        ends.push_back(i + 1 + t.extent);
        break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Checks shared by the targets. Each returns what went wrong, or "" when the
// property holds.

// Every span handle in `stream`, group delimiters included.
inline std::unordered_set<tokens::Span> spans_of(const TokenStream& stream) {
  std::unordered_set<tokens::Span> spans;
  for (const Token& t : stream.tokens) {
    spans.insert(t.span);
    if (t.kind == Kind::Group) {
      spans.insert(t.span_open);
      spans.insert(t.span_close);
    }
  }
  return spans;
}

// The output only carries the call site or spans it was handed, each maybe
// with the high bits that give it the derive's resolution (tokens::Span).
inline std::string check_spans_from(const TokenStream& output,
                                    const TokenStream& input) {
  std::unordered_set<tokens::Span> known = spans_of(input);
  known.insert(tokens::kCallSite);
  std::unordered_set<tokens::Span> known_index;
  for (tokens::Span span : known) known_index.insert(tokens::span_index(span));
  auto is_known = [&](tokens::Span span) {
    if (known.count(span) != 0) return true;
    const tokens::Span kind = span & ~tokens::kSpanIndex;
    return (kind == tokens::kLocated || kind == tokens::kMixed) &&
           known_index.count(tokens::span_index(span)) != 0;
  };
  for (const Token& t : output.tokens) {
    bool ok = is_known(t.span);
    if (t.kind == Kind::Group) {
      ok = ok && is_known(t.span_open) && is_known(t.span_close);
    }
    if (!ok) return "output carries a span the input did not have";
  }
  return "";
}

// Runs the derive on a stream and checks that the answer could go to the
// host: a panic with a message, or tokens that encode, with known spans.
inline std::string check_derive(const TokenStream& item) {
  tokens::Arena arena;
  derive::Expansion expansion = derive::zarnable_derive(item, arena);
  if (expansion.panicked) {
    if (expansion.panic_message.empty()) return "panic without a message";
    return "";
  }
  if (expansion.tokens.empty()) return "derive answered nothing";
  abi::Encoded encoded;
  if (tokens::Text e = abi::encode(expansion.tokens, encoded); !e.empty()) {
    return "derive output does not encode: " + std::string(e.view());
  }
  return check_spans_from(expansion.tokens, item);
}

// ---------------------------------------------------------------------------
// Target: the lexer on arbitrary text. Whatever lexes must print back to
// source that lexes to the same tokens (spans aside; a joint `/` may come
// back alone, see to_source), and must go through the derive.
inline std::string fuzz_lexer(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  tokens::Arena arena;
  lex::LexResult first = lex::lex(source, arena);
  if (!first.ok()) {
    if (!first.tokens.empty()) return "failed lex returned tokens";
    return "";
  }
  std::string printed = tokens::to_source(first.tokens);
  lex::LexResult second = lex::lex(printed, arena);
  if (!second.ok())
    return "printed source does not lex: " + std::string(second.error.text());
  if (second.tokens.size() != first.tokens.size()) {
    return "printed source lexes to a different number of tokens";
  }
  for (std::size_t i = 0; i < first.tokens.size(); ++i) {
    const Token& a = first.tokens.tokens[i];
    const Token& b = second.tokens.tokens[i];
    bool slash_split =
        a.is_punct('/') && b.is_punct('/') && a.spacing == Spacing::Joint;
    if (a.kind != b.kind || a.text != b.text || a.raw != b.raw ||
        a.extent != b.extent ||
        (a.kind == Kind::Group && a.delimiter != b.delimiter) ||
        (a.kind == Kind::Punct && a.spacing != b.spacing && !slash_split)) {
      return "token " + std::to_string(i) + " changed through to_source";
    }
  }
  return check_derive(first.tokens);
}

// ---------------------------------------------------------------------------
// Target: the parser on streams built from bytes. A stream that parses as a
// derive input must give a sound tree (check_tree: the root covers every
// token, every node whole token trees inside its parent's), print back to
// itself exactly (spans included) and parse again, from a copy, to the same
// nodes; the type and where-predicate entry points must give sound trees
// that print back; and the derive must answer something the host can take.

inline bool same_nodes(const syntax::Tree& a, const syntax::Tree& b) {
  if (a.size() != b.size()) return false;
  for (syntax::NodeId i = syntax::kRoot; i < a.end(); ++i) {
    const syntax::Node& x = a.at(i);
    const syntax::Node& y = b.at(i);
    if (x.kind != y.kind || x.flags != y.flags || x.aux != y.aux ||
        x.size != y.size || x.first != y.first || x.last != y.last) {
      return false;
    }
  }
  return true;
}

// The parser's properties on one stream, without the derive.
inline std::string check_parse(const TokenStream& stream) {
  using Entry = bool (*)(const TokenStream&, syntax::Tree&, tokens::Error&);
  struct Target {
    const char* what;
    Entry parse;
  };
  constexpr Target kEntries[] = {
      {"derive input", syntax::parse_derive_input},
      {"type", syntax::parse_type_tokens},
      {"where predicate", syntax::parse_where_predicate},
  };
  for (const Target& entry : kEntries) {
    syntax::Tree tree;
    tokens::Error error;
    if (!entry.parse(stream, tree, error)) {
      if (error.empty()) return std::string(entry.what) + ": no error";
      continue;
    }
    if (std::string e = syntax::check_tree(tree, stream.size()); !e.empty()) {
      return std::string(entry.what) + " tree: " + e;
    }
    TokenStream printed;
    tree.print(syntax::kRoot, printed);
    if (!(printed == stream)) {
      return std::string(entry.what) + " does not print back";
    }
    syntax::Tree again;
    if (!entry.parse(printed, again, error) || !same_nodes(again, tree)) {
      return std::string("printed ") + entry.what +
             " does not parse to the same tree";
    }
  }
  return "";
}

inline std::string fuzz_parser(const std::uint8_t* data, std::size_t size) {
  tokens::Arena arena;
  ByteReader in(data, size);
  TokenStream stream = build_stream(in, arena);
  if (std::string problem = check_parse(stream); !problem.empty()) {
    return problem;
  }
  return check_derive(stream);
}

// ---------------------------------------------------------------------------
// Target: zarn_entry on records, as the shim would call it and as a broken
// shim might. The first byte picks the operation (low two bits: derive, echo,
// or an unknown one) and the mode (bit 2):
//   raw         two bytes give the arena's length; that many bytes are the
//               arena, the rest is cut into 20-byte records taken as they
//               are: almost always malformed.
//   structured  one byte gives k (k & 3 corruptions of 9 bytes each: record
//               index, field, value); the rest is a stream in the byte
//               encoding above, encoded as the shim would, then corrupted.
// Whatever the records, the entry must answer a panic with a message or a
// stream that decodes; malformed records must be a panic; an unknown
// operation a panic; echo must give back the stream it was given; a derive
// only spans it was given.
inline std::string fuzz_entry(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  std::uint8_t mode = in.byte();
  std::uint32_t op = mode & 3;
  if (op == 2) op = 0x7fff0002u;
  bool raw = mode & 4;

  std::vector<zarn_token> records;
  std::string text;
  tokens::Arena arena;
  if (raw) {
    std::size_t n_text = static_cast<std::size_t>(in.byte()) << 8 | in.byte();
    text = std::string(in.text(n_text));
    std::string_view rest = in.text(size);
    records.resize(rest.size() / sizeof(zarn_token));
    if (!records.empty()) {
      std::memcpy(records.data(), rest.data(),
                  records.size() * sizeof(zarn_token));
    }
  } else {
    struct Corruption {
      std::uint16_t index;
      std::uint8_t field;
      std::uint32_t value;
    };
    std::vector<Corruption> corruptions(in.byte() & 3);
    for (Corruption& c : corruptions) {
      c.index = static_cast<std::uint16_t>(in.byte() << 8 | in.byte());
      c.field = in.byte();
      c.value = in.u32();
      in.byte();
      in.byte();
    }
    abi::Encoded encoded;
    if (!abi::encode(build_stream(in, arena), encoded).empty()) return "";
    records.assign(encoded.records.begin(), encoded.records.end());
    text.assign(encoded.text.begin(), encoded.text.end());
    for (const Corruption& c : corruptions) {
      if (records.empty()) break;
      zarn_token& r = records[c.index % records.size()];
      switch (c.field % 7) {
        case 0:
          r.kind = static_cast<std::uint8_t>(c.value);
          break;
        case 1:
          r.flags = static_cast<std::uint8_t>(c.value);
          break;
        case 2:
          r.reserved = static_cast<std::uint16_t>(c.value);
          break;
        case 3:
          r.span = c.value;
          break;
        case 4:
          r.a = c.value;
          break;
        case 5:
          r.b = c.value;
          break;
        case 6:
          r.c = c.value;
          break;
      }
    }
  }

  // Empty inputs go over as null pointers, as the ABI allows.
  const zarn_token* rec_ptr = records.empty() ? nullptr : records.data();
  const char* text_ptr = text.empty() ? nullptr : text.data();
  TokenStream input;
  bool well_formed =
      abi::decode(rec_ptr, records.size(), text_ptr, text.size(), input)
          .empty();

  zarn_output out;
  std::int32_t status =
      zarn_entry(op, rec_ptr, records.size(), text_ptr, text.size(), &out);
  std::string problem;
  TokenStream answer;
  if (status == ZARN_STATUS_PANIC) {
    if (out.n_message == 0 || out.message == nullptr) {
      problem = "panic without a message";
    } else if (out.n_tokens != 0 || out.n_text != 0) {
      problem = "panic with tokens";
    }
  } else if (status != ZARN_STATUS_OK) {
    problem = "unknown status";
  } else if (!well_formed) {
    problem = "malformed records accepted";
  } else if (op > ZARN_OP_ECHO) {
    problem = "unknown operation accepted";
  } else if (tokens::Text e = abi::decode(out.tokens, out.n_tokens, out.text,
                                          out.n_text, answer);
             !e.empty()) {
    problem = "answer does not decode: " + std::string(e.view());
  } else if (op == ZARN_OP_ECHO && !(answer == input)) {
    problem = "echo changed the stream";
  } else if (op == ZARN_OP_DERIVE) {
    problem = check_spans_from(answer, input);
  }
  zarn_output_free(&out);
  zarn_output_free(&out);  // Freeing the zeroed struct again is allowed.
  return problem;
}

}  // namespace zarn::fuzz

#endif  // ZARN_FUZZ_FUZZ_TARGETS_H_
