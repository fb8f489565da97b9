// Trees as text, and the structural check that tests and fuzzers run over
// every tree the parser builds.
#include "syntax/dump.h"

#include <vector>

namespace zarn::syntax {

namespace {

const char* open_text(tokens::Delimiter d) {
  switch (d) {
    case tokens::Delimiter::Parenthesis:
      return "(";
    case tokens::Delimiter::Brace:
      return "{";
    case tokens::Delimiter::Bracket:
      return "[";
    case tokens::Delimiter::None:
      return "«";
  }
  return "«";
}

const char* close_text(tokens::Delimiter d) {
  switch (d) {
    case tokens::Delimiter::Parenthesis:
      return ")";
    case tokens::Delimiter::Brace:
      return "}";
    case tokens::Delimiter::Bracket:
      return "]";
    case tokens::Delimiter::None:
      return "»";
  }
  return "»";
}

// The texts of tokens [first, last), a group's delimiters around its
// contents, a blank between tokens except after a joint punctuation mark.
void append_tokens(const Token* tokens, TokenIndex first, TokenIndex last,
                   std::string& out) {
  struct Open {
    TokenIndex end;
    tokens::Delimiter delimiter;
  };
  std::vector<Open> open;
  bool glue = true;  // No blank before the first token.
  auto word = [&](std::string_view text) {
    if (!glue) out += ' ';
    out += text;
    glue = false;
  };
  for (TokenIndex i = first; i < last; ++i) {
    while (!open.empty() && open.back().end == i) {
      word(close_text(open.back().delimiter));
      open.pop_back();
    }
    const Token& t = tokens[value_of(i)];
    if (t.kind == tokens::Kind::Group) {
      word(open_text(t.delimiter));
      open.push_back({i + 1 + t.extent, t.delimiter});
    } else {
      word(t.text);
      glue =
          t.kind == tokens::Kind::Punct && t.spacing == tokens::Spacing::Joint;
    }
  }
  while (!open.empty()) {
    word(close_text(open.back().delimiter));
    open.pop_back();
  }
}

}  // namespace

std::string dump(const Tree& tree) {
  return tree.empty() ? std::string() : dump(tree, kRoot);
}

std::string dump(const Tree& tree, NodeId n) {
  std::string out;
  std::vector<NodeId> ends;  // Of the nodes enclosing the current one.
  for (NodeId i = n; i < tree.end(n); ++i) {
    while (!ends.empty() && ends.back() <= i) ends.pop_back();
    out.append(2 * ends.size(), ' ');
    const Node& node = tree.at(i);
    out += kind_name(node.kind);
    if (node.flags) out += " f=" + std::to_string(node.flags);
    if (node.aux) out += " a=" + std::to_string(node.aux);
    out += ':';
    if (node.first < node.last) out += ' ';
    append_tokens(tree.tokens(), node.first, node.last, out);
    out += '\n';
    ends.push_back(tree.end(i));
  }
  return out;
}

std::string check_tree(const Tree& tree, std::size_t token_count) {
  if (tree.empty()) return "the tree has no nodes";
  const Token* tokens = tree.tokens();
  // The end of the run of siblings each token is in: its group's end, or
  // the stream's.
  const TokenIndex stream_end{static_cast<std::uint32_t>(token_count)};
  std::vector<TokenIndex> run_end(token_count);
  {
    std::vector<TokenIndex> open;
    for (TokenIndex i{0}; i < stream_end; ++i) {
      while (!open.empty() && open.back() == i) open.pop_back();
      run_end[value_of(i)] = open.empty() ? stream_end : open.back();
      if (tokens[value_of(i)].kind == tokens::Kind::Group) {
        open.push_back(i + 1 + tokens[value_of(i)].extent);
      }
    }
  }
  auto where = [&](NodeId i) {
    return std::string(kind_name(tree.kind(i))) + " at node " +
           std::to_string(value_of(i));
  };
  const Node& root = tree.at(kRoot);
  if (root.first != TokenIndex{0} || root.last != stream_end) {
    return where(kRoot) + " does not cover the whole stream";
  }
  if (tree.end(kRoot) != tree.end()) return "the root does not hold every node";
  // Walk in preorder with the enclosing nodes on a stack; each entry keeps
  // where the next child may start.
  struct Open {
    NodeId end;
    TokenIndex last;
    TokenIndex next;  // First token a next child may cover.
  };
  std::vector<Open> open;
  for (NodeId i = kRoot; i < tree.end(); ++i) {
    while (!open.empty() && open.back().end <= i) open.pop_back();
    const Node& node = tree.at(i);
    if (tree.end(i) > tree.end() ||
        (!open.empty() && tree.end(i) > open.back().end)) {
      return where(i) + " has more descendants than its parent";
    }
    if (node.first >= node.last) return where(i) + " covers no token";
    if (node.last > stream_end) return where(i) + " ends past the stream";
    if (!open.empty()) {
      if (node.first < open.back().next || node.last > open.back().last) {
        return where(i) + " is not inside its parent after its siblings";
      }
      open.back().next = node.last;
    }
    // Whole token trees: stepping over siblings from the first token must
    // land on the last without leaving the group the first token is in.
    TokenIndex j = node.first;
    const TokenIndex limit = run_end[value_of(node.first)];
    while (j < node.last && j < limit) {
      j += 1 + (tokens[value_of(j)].kind == tokens::Kind::Group
                    ? tokens[value_of(j)].extent
                    : 0);
    }
    if (j != node.last || node.last > limit) {
      return where(i) + " does not cover whole token trees";
    }
    open.push_back({tree.end(i), node.last, node.first});
  }
  return "";
}

}  // namespace zarn::syntax
