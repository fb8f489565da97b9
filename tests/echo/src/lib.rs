//! Proc macros for testing the bridge: each sends its input through the C++
//! core's echo operation (decode, encode, nothing else) and back, over the
//! same bridge crate as the derive.
//!
//! - `#[echo]` returns the item as the round trip left it.
//! - `#[echo_check]` also compares the result with the original, token by
//!   token: kinds, texts, spacing, delimiters and spans (by their debug form,
//!   which shows the byte range). A difference becomes a compile error at the
//!   original token. It checks two round trips: the shim's own, which hands
//!   back the host's objects for unchanged trees, and one that builds every
//!   tree anew, where only a group's opening and closing spans may differ
//!   (stable Rust cannot set them apart from the whole span). `#[echo_check(none_groups = N)]` also demands at least N
//!   invisible groups in the input, so a test cannot silently stop covering
//!   them.
//! - `#[echo_error]` returns the item and a `compile_error!` placed at the
//!   span of the item's last identifier as copied back from the core, so a
//!   test can see where that span points.
//! - `echo_tokens!{...}` is the function-like form of `#[echo]`.

use proc_macro::{Delimiter, Group, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use zarn_derive_bridge as wire;

#[proc_macro_attribute]
pub fn echo(_args: TokenStream, item: TokenStream) -> TokenStream {
    wire::call(wire::Op::Echo, item)
}

#[proc_macro]
pub fn echo_tokens(input: TokenStream) -> TokenStream {
    wire::call(wire::Op::Echo, input)
}

/// `echo_malformed!(N)`: rebuilds the N-th malformed answer (see
/// `zarn_derive_bridge::rebuild_malformed`); the expansion must fail with the shim's message.
#[proc_macro]
pub fn echo_malformed(input: TokenStream) -> TokenStream {
    let case = input.to_string().trim().parse().unwrap_or(0);
    wire::rebuild_malformed(case, TokenStream::new())
}

#[proc_macro_attribute]
pub fn echo_check(args: TokenStream, item: TokenStream) -> TokenStream {
    let want_none_groups = match parse_none_groups(args) {
        Ok(n) => n,
        Err(message) => return compile_error(Span::call_site(), &message),
    };
    let original = describe(item.clone(), DelimiterSpans::Compare);
    let none_groups = original
        .iter()
        .filter(|t| t.text.starts_with("group None"))
        .count();
    if none_groups < want_none_groups {
        return compile_error(
            Span::call_site(),
            &format!("echo_check: expected at least {want_none_groups} invisible groups, found {none_groups}"),
        );
    }
    let rebuilt = wire::call_with(wire::Op::Echo, item.clone(), wire::Reuse::Never);
    if let Err(error) = compare(
        &describe(item.clone(), DelimiterSpans::Skip),
        &describe(rebuilt, DelimiterSpans::Skip),
        "rebuilt",
    ) {
        return error;
    }
    let result = wire::call(wire::Op::Echo, item);
    match compare(
        &original,
        &describe(result.clone(), DelimiterSpans::Compare),
        "reused",
    ) {
        Ok(()) => result,
        Err(error) => error,
    }
}

/// A compile error at the first difference between two descriptions.
fn compare(original: &[Described], copied: &[Described], how: &str) -> Result<(), TokenStream> {
    for (i, want) in original.iter().enumerate() {
        match copied.get(i) {
            Some(got) if got.text == want.text => {}
            Some(got) => {
                return Err(compile_error(
                    want.span,
                    &format!(
                        "echo_check ({how}): token {i} differs: sent `{}`, got `{}`",
                        want.text, got.text
                    ),
                ))
            }
            None => {
                return Err(compile_error(
                    want.span,
                    &format!("echo_check ({how}): token {i} `{}` missing", want.text),
                ))
            }
        }
    }
    match copied.get(original.len()) {
        Some(extra) => Err(compile_error(
            extra.span,
            &format!(
                "echo_check ({how}): unexpected extra token `{}`",
                extra.text
            ),
        )),
        None => Ok(()),
    }
}

#[proc_macro_attribute]
pub fn echo_error(_args: TokenStream, item: TokenStream) -> TokenStream {
    let result = wire::call(wire::Op::Echo, item);
    let last_ident = describe(result.clone(), DelimiterSpans::Skip)
        .into_iter()
        .rev()
        .find(|t| t.text.starts_with("ident "));
    let mut out = result;
    if let Some(ident) = last_ident {
        let name = ident
            .text
            .trim_start_matches("ident ")
            .split(" at ")
            .next()
            .unwrap_or_default();
        out.extend(compile_error(
            ident.span,
            &format!("echo_error: `{name}` as copied back"),
        ));
    }
    out
}

/// `none_groups = N`, or nothing (0).
fn parse_none_groups(args: TokenStream) -> Result<usize, String> {
    let trees: Vec<TokenTree> = args.into_iter().collect();
    match trees.as_slice() {
        [] => Ok(0),
        [TokenTree::Ident(key), TokenTree::Punct(eq), TokenTree::Literal(n)]
            if key.to_string() == "none_groups" && eq.as_char() == '=' =>
        {
            n.to_string()
                .parse()
                .map_err(|_| "echo_check: none_groups takes an integer".to_string())
        }
        _ => Err("echo_check: expected nothing or `none_groups = N`".to_string()),
    }
}

/// One token tree, or the end of a group, in a form that compares exactly.
struct Described {
    text: String,
    span: Span,
}

#[derive(Clone, Copy, PartialEq)]
enum DelimiterSpans {
    Compare,
    Skip,
}

/// Every token tree of the stream in preorder, with group ends marked.
/// Iterative: the bridge tests nest groups thousands deep.
fn describe(stream: TokenStream, delimiter_spans: DelimiterSpans) -> Vec<Described> {
    let mut out = Vec::new();
    let mut stack = vec![stream.into_iter()];
    while let Some(iter) = stack.last_mut() {
        let Some(tree) = iter.next() else {
            stack.pop();
            if !stack.is_empty() {
                out.push(Described {
                    text: "end".into(),
                    span: Span::call_site(),
                });
            }
            continue;
        };
        let (text, span) = match &tree {
            TokenTree::Ident(ident) => (format!("ident {ident}"), ident.span()),
            TokenTree::Punct(punct) => {
                let spacing = if punct.spacing() == Spacing::Joint {
                    "joint"
                } else {
                    "alone"
                };
                (format!("punct {} {spacing}", punct.as_char()), punct.span())
            }
            TokenTree::Literal(literal) => (format!("literal {literal}"), literal.span()),
            TokenTree::Group(group) if delimiter_spans == DelimiterSpans::Compare => (
                format!(
                    "group {:?} open {:?} close {:?}",
                    group.delimiter(),
                    group.span_open(),
                    group.span_close()
                ),
                group.span(),
            ),
            TokenTree::Group(group) => (format!("group {:?}", group.delimiter()), group.span()),
        };
        let text = format!("{text} at {span:?}");
        out.push(Described { text, span });
        if let TokenTree::Group(group) = tree {
            stack.push(group.stream().into_iter());
        }
    }
    out
}

/// `::core::compile_error! { "message" }` at `span`.
fn compile_error(span: Span, message: &str) -> TokenStream {
    let punct = |c, spacing| {
        let mut p = Punct::new(c, spacing);
        p.set_span(span);
        TokenTree::Punct(p)
    };
    let ident = |name| TokenTree::Ident(proc_macro::Ident::new(name, span));
    let mut literal = Literal::string(message);
    literal.set_span(span);
    let mut group = Group::new(Delimiter::Brace, TokenTree::Literal(literal).into());
    group.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        ident("core"),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        ident("compile_error"),
        punct('!', Spacing::Alone),
        TokenTree::Group(group),
    ]
    .into_iter()
    .collect()
}

/// `#[echo_bench(N)]`: times N round trips of the item through the core (the
/// shim's whole work: flatten, call, rebuild), once reusing unchanged trees
/// and once building every tree, and appends the mean nanoseconds per call as
/// `ECHO_BENCH_REUSE_NS` and `ECHO_BENCH_REBUILD_NS`, plus the item's token
/// count as `ECHO_BENCH_TOKENS`. The figures are measured while the crate
/// compiles; a test can only print them.
#[proc_macro_attribute]
pub fn echo_bench(args: TokenStream, item: TokenStream) -> TokenStream {
    let iterations: u32 = args.to_string().trim().parse().unwrap_or(100).max(1);
    let tokens = describe(item.clone(), DelimiterSpans::Skip)
        .iter()
        .filter(|d| d.text != "end")
        .count();
    let time = |reuse| {
        let start = std::time::Instant::now();
        for _ in 0..iterations {
            drop(wire::call_with(wire::Op::Echo, item.clone(), reuse));
        }
        start.elapsed().as_nanos() / u128::from(iterations)
    };
    let reuse = time(wire::Reuse::Equal);
    let rebuild = time(wire::Reuse::Never);
    let mut out = item;
    let consts: TokenStream = format!(
        "pub const ECHO_BENCH_REUSE_NS: u128 = {reuse}; pub const ECHO_BENCH_REBUILD_NS: u128 = {rebuild}; \
         pub const ECHO_BENCH_TOKENS: usize = {tokens};"
    )
    .parse()
    .unwrap();
    out.extend(consts);
    out
}
