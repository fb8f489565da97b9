// Builds what macro_rules! hands a derive: a token stream in which chosen
// identifiers are replaced by invisible groups holding a fragment (`$t:ty`,
// `$e:expr`, `$l:lifetime`, `$m:meta`, `$v:vis`).
#ifndef ZARN_TESTS_SPLICE_H_
#define ZARN_TESTS_SPLICE_H_

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "tokens/token.h"

namespace zarn::test {

// Replaces every identifier `name` of `in` by an invisible group holding
// `content` (the group takes the identifier's span).
inline tokens::TokenStream splice(const tokens::TokenStream& in,
                                  std::string_view name,
                                  const tokens::TokenStream& content) {
  tokens::TokenStream out;
  std::vector<std::pair<std::size_t, std::size_t>> open;  // (out at, in end)
  for (std::size_t i = 0; i <= in.size(); ++i) {
    while (!open.empty() && open.back().second == i) {
      out.close_group(open.back().first);
      open.pop_back();
    }
    if (i == in.size()) break;
    const tokens::Token& t = in.tokens[i];
    if (t.kind == tokens::Kind::Group) {
      open.push_back({out.open_group(t), i + 1 + t.extent});
    } else if (t.is_ident() && t.text == name) {
      std::size_t at =
          out.open_group(tokens::make_group(tokens::Delimiter::None, t.span));
      out.append(content);
      out.close_group(at);
    } else {
      out.push(t);
    }
  }
  return out;
}

}  // namespace zarn::test

#endif  // ZARN_TESTS_SPLICE_H_
