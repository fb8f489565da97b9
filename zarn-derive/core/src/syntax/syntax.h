// The syntax-tree facility in one include: nodes (tree.h, ty.h, expr.h,
// item.h), the parser entry points, printing, and both traversals.
#ifndef ZARN_SYNTAX_SYNTAX_H_
#define ZARN_SYNTAX_SYNTAX_H_

#include "syntax/expr.h"
#include "syntax/fold.h"
#include "syntax/item.h"
#include "syntax/print.h"
#include "syntax/tree.h"
#include "syntax/ty.h"
#include "syntax/visit.h"

#endif  // ZARN_SYNTAX_SYNTAX_H_
