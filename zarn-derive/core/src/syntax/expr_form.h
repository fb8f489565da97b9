// ExprForm: what an Expr node was read as (its `aux`), listed with the
// children of each form in syntax/expr_form.def.
#ifndef ZARN_SYNTAX_EXPR_FORM_H_
#define ZARN_SYNTAX_EXPR_FORM_H_

#include <cstdint>

namespace zarn::syntax {

enum class ExprForm : std::uint16_t {
#define ZARN_EXPR_FORM(Name) Name,
#include "syntax/expr_form.def"
#undef ZARN_EXPR_FORM
};

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_EXPR_FORM_H_
