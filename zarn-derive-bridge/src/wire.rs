// The bridge between the host's token streams and the C++ core, and the only
// file of the derive with `unsafe`. A stream is flattened into preorder records plus one
// text arena (the form core/include/zarn/abi.h describes), handed to
// `zarn_entry` once, and the answer is rebuilt into host tokens. Both walks
// use explicit stacks, so nesting depth costs no native stack.

use proc_macro::{
    token_stream, Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree,
};
use std::fmt::Write as _;
use std::os::raw::{c_char, c_void};
use std::str::FromStr as _;

/// What the core does with the tokens.
pub enum Op {
    /// Expands `#[derive(Zarnable)]`.
    Derive = 0,
    /// Sends the tokens back unchanged (the bridge's own tests).
    Echo = 1,
}

const STATUS_OK: i32 = 0;

const KIND_IDENT: u8 = 0;
const KIND_PUNCT: u8 = 1;
const KIND_LITERAL: u8 = 2;
const KIND_GROUP: u8 = 3;
const FLAG_RAW: u8 = 1;
const FLAG_JOINT: u8 = 1;

/// `zarn_token` of abi.h, field for field.
#[repr(C)]
#[derive(Clone, Copy)]
struct RawToken {
    kind: u8,
    flags: u8,
    reserved: u16,
    span: u32,
    a: u32,
    b: u32,
    c: u32,
}

/// `zarn_output` of abi.h, field for field.
#[repr(C)]
struct RawOutput {
    tokens: *const RawToken,
    n_tokens: usize,
    text: *const c_char,
    n_text: usize,
    message: *const c_char,
    n_message: usize,
    owner: *mut c_void,
}

extern "C" {
    fn zarn_entry(
        op: u32,
        tokens: *const RawToken,
        n_tokens: usize,
        text: *const c_char,
        n_text: usize,
        out: *mut RawOutput,
    ) -> i32;
    fn zarn_output_free(out: *mut RawOutput);
}

/// Runs `op` on `input` in the core and returns the answer as host tokens.
/// Panics with the core's message when the core answers with a panic, and
/// with a description when its answer is malformed.
///
/// Every output token tree that equals an input tree (same span handle, same
/// text, spacing or delimiter, and for a group the same contents) is the
/// host's original object again: cheaper than building it, and the only way
/// on stable Rust to keep a group's opening and closing spans, which
/// `Group::set_span` cannot set apart. An answer equal to the whole input is
/// the input stream itself; only that keeps the invisible groups of its top
/// level parsed as one unit, since the compiler treats an invisible group
/// that a proc macro hands back as transparent.
pub fn call(op: Op, input: TokenStream) -> TokenStream {
    call_with(op, input, Reuse::Equal)
}

/// Whether the answer reuses the input's token objects.
#[derive(Clone, Copy)]
pub enum Reuse {
    /// Trees equal to input trees are the input objects (what `call` does).
    Equal,
    /// Every tree is built anew from the records, so that the bridge tests
    /// exercise every constructor.
    Never,
}

/// `call`, choosing whether the answer reuses the input's token objects.
pub fn call_with(op: Op, input: TokenStream, reuse: Reuse) -> TokenStream {
    let mut input_side = Flattened::new();
    let reusing = matches!(reuse, Reuse::Equal);
    let whole = if reusing { Some(input.clone()) } else { None };
    input_side.flatten(input);

    let mut out = RawOutput {
        tokens: std::ptr::null(),
        n_tokens: 0,
        text: std::ptr::null(),
        n_text: 0,
        message: std::ptr::null(),
        n_message: 0,
        owner: std::ptr::null_mut(),
    };
    // SAFETY: the record and text pointers come from live Vec buffers of
    // exactly the given lengths, which the core only reads and only during
    // the call; `out` is a valid, exclusive zarn_output. The core catches
    // everything it throws and never calls back into Rust, so nothing unwinds
    // through this frame.
    let status = unsafe {
        zarn_entry(
            op as u32,
            input_side.records.as_ptr(),
            input_side.records.len(),
            input_side.text.as_ptr().cast(),
            input_side.text.len(),
            &mut out,
        )
    };
    // What the answer holds is copied into Vecs of the shim's own and the
    // core's memory freed before any of it is checked, so that no panic below
    // leaves it behind.
    if status != STATUS_OK {
        // SAFETY: zarn_entry filled `out`, which is freed once, right after.
        let message = unsafe { copy_bytes(out.message, out.n_message) };
        unsafe { zarn_output_free(&mut out) };
        let Some(message) = message else {
            malformed(0, "text pointer null")
        };
        panic!("{}", String::from_utf8_lossy(&message));
    }
    // SAFETY: as above.
    let (records, text) = unsafe {
        (
            copy_records(out.tokens, out.n_tokens),
            copy_bytes(out.text, out.n_text),
        )
    };
    unsafe { zarn_output_free(&mut out) };
    let Some(mut records) = records else {
        malformed(0, "record pointer null or misaligned")
    };
    let Some(text) = text else {
        malformed(0, "text pointer null")
    };
    if std::str::from_utf8(&text).is_err() {
        malformed(0, "text arena is not UTF-8");
    }
    input_side.rebuild(&mut records, &text, whole)
}

/// Rebuilds a deliberately malformed answer, the `case`-th of a few faults
/// a buggy core could make, for the shim's own tests (the test echo macros
/// call it): each must end in the panic of `malformed`.
pub fn rebuild_malformed(case: u32, input: TokenStream) -> TokenStream {
    let mut side = Flattened::new();
    side.flatten(input);
    let (kind, span, a, b) = match case {
        0 => (KIND_GROUP, 0, 5, 0),       // contents past the end
        1 => (KIND_IDENT, 1 << 29, 0, 2), // an unknown span handle
        2 => (KIND_IDENT, 0, 1, 9),       // text out of range
        _ => (200, 0, 0, 0),              // an unknown kind
    };
    let record = RawToken {
        kind,
        flags: 0,
        reserved: 0,
        span,
        a,
        b,
        c: 0,
    };
    side.rebuild(&mut [record], b"ab", None)
}

/// A copy of the `n` records at `ptr`, or None when `ptr` is null or
/// misaligned (and `n` is not 0).
///
/// # Safety
/// Unless null or misaligned, `ptr` points to `n` initialised records that
/// stay alive and unchanged during the call.
unsafe fn copy_records(ptr: *const RawToken, n: usize) -> Option<Vec<RawToken>> {
    if n == 0 {
        return Some(Vec::new());
    }
    if ptr.is_null() || !ptr.is_aligned() {
        return None;
    }
    // SAFETY: the caller keeps the n records valid; `ptr` is non-null and
    // aligned.
    Some(unsafe { std::slice::from_raw_parts(ptr, n) }.to_vec())
}

/// A copy of the `n` bytes at `ptr`, or None when `ptr` is null (and `n` is
/// not 0).
///
/// # Safety
/// Unless null, `ptr` points to `n` initialised bytes that stay alive and
/// unchanged during the call.
unsafe fn copy_bytes(ptr: *const c_char, n: usize) -> Option<Vec<u8>> {
    if n == 0 {
        return Some(Vec::new());
    }
    if ptr.is_null() {
        return None;
    }
    // SAFETY: as for copy_records; bytes have no alignment requirement.
    Some(unsafe { std::slice::from_raw_parts(ptr.cast::<u8>(), n) }.to_vec())
}

fn malformed(index: usize, what: &str) -> ! {
    panic!("zarn-derive: malformed answer from the C++ core at record {index}: {what}")
}

fn too_large() -> ! {
    panic!("zarn-derive: the item is too large for the C++ core (over 4 GiB of tokens or text)")
}

/// What a span handle stands for: its span and, for the handle of a whole
/// token tree, its input record.
struct Origin {
    span: Span,
    record: u32,
}

/// `Origin::record` of a handle that names no record (the call site, and a
/// group's opening and closing delimiter).
const NO_RECORD: u32 = u32::MAX;

/// `RawToken::reserved` in the shim's copy of an answer, which the core
/// leaves 0: marks a record whose whole token tree repeats an input tree
/// (see `Flattened::mark_unchanged`).
const UNCHANGED: u16 = 1;

/// A group being read by `flatten`: its contents still to read and the
/// index of its header record (`usize::MAX` for the input stream itself).
struct Open {
    rest: token_stream::IntoIter,
    header: usize,
}

/// A group being built by `rebuild` (or the answer itself, at the root): its
/// trees so far, the record index its contents end at, and its delimiter and
/// span.
struct Frame {
    trees: Vec<TokenTree>,
    end: usize,
    delimiter: Delimiter,
    span: Span,
}

/// The input in record form, and the tables that map its handles back.
struct Flattened {
    records: Vec<RawToken>,
    /// The host's token tree of each record, at the same index.
    trees: Vec<TokenTree>,
    /// The texts of identifiers and literals, which records point into.
    text: String,
    /// Indexed by span handle; 0 is the call site.
    origins: Vec<Origin>,
}

impl Flattened {
    fn new() -> Self {
        let mut origins = Vec::with_capacity(256);
        origins.push(Origin {
            span: Span::call_site(),
            record: NO_RECORD,
        });
        Flattened {
            records: Vec::with_capacity(256),
            trees: Vec::with_capacity(256),
            text: String::with_capacity(2048),
            origins,
        }
    }

    /// A new handle for `span`, the span of the tree of input record
    /// `record` or of no tree (NO_RECORD).
    fn handle(&mut self, span: Span, record: u32) -> u32 {
        let handle = self.origins.len();
        if handle > SPAN_INDEX as usize {
            too_large();
        }
        self.origins.push(Origin { span, record });
        handle as u32
    }

    /// Appends the token tree's text to the arena and returns (start, len).
    fn write_text(&mut self, tree: &dyn std::fmt::Display) -> (u32, u32) {
        let start = self.text.len();
        // Writing to a String cannot fail.
        let _ = write!(self.text, "{tree}");
        let end = self.text.len();
        if end > u32::MAX as usize {
            too_large();
        }
        (start as u32, (end - start) as u32)
    }

    fn flatten(&mut self, input: TokenStream) {
        let mut stack = Vec::with_capacity(16);
        stack.push(Open {
            rest: input.into_iter(),
            header: usize::MAX,
        });
        while !stack.is_empty() {
            let top = stack.len() - 1;
            let open = &mut stack[top];
            let tree = match open.rest.next() {
                Some(tree) => tree,
                None => {
                    let header = open.header;
                    stack.truncate(top);
                    if header != usize::MAX {
                        let extent = self.records.len() - header - 1;
                        if extent > u32::MAX as usize {
                            too_large();
                        }
                        self.records[header].a = extent as u32;
                    }
                    continue;
                }
            };
            // The tree's record comes next, at `index`; its handle is that of
            // the whole tree (for a group, of the whole group).
            let index = self.records.len() as u32;
            let mut record = RawToken {
                kind: 0,
                flags: 0,
                reserved: 0,
                span: self.handle(tree.span(), index),
                a: 0,
                b: 0,
                c: 0,
            };
            let contents = match &tree {
                TokenTree::Ident(ident) => {
                    let (start, len) = self.write_text(ident);
                    let text = self.text.as_bytes();
                    let raw = len >= 2
                        && text[start as usize] == b'r'
                        && text[start as usize + 1] == b'#';
                    record.kind = KIND_IDENT;
                    record.flags = if raw { FLAG_RAW } else { 0 };
                    record.a = start;
                    record.b = len;
                    None
                }
                TokenTree::Punct(punct) => {
                    record.kind = KIND_PUNCT;
                    record.flags = match punct.spacing() {
                        Spacing::Joint => FLAG_JOINT,
                        Spacing::Alone => 0,
                    };
                    record.a = punct.as_char() as u32;
                    None
                }
                TokenTree::Literal(literal) => {
                    let (start, len) = self.write_text(literal);
                    record.kind = KIND_LITERAL;
                    record.a = start;
                    record.b = len;
                    None
                }
                TokenTree::Group(group) => {
                    record.kind = KIND_GROUP;
                    record.flags = match group.delimiter() {
                        Delimiter::Parenthesis => 0,
                        Delimiter::Brace => 1,
                        Delimiter::Bracket => 2,
                        Delimiter::None => 3,
                    };
                    record.b = self.handle(group.span_open(), NO_RECORD);
                    record.c = self.handle(group.span_close(), NO_RECORD);
                    Some(group.stream().into_iter())
                }
            };
            self.records.push(record);
            self.trees.push(tree);
            if let Some(rest) = contents {
                stack.push(Open {
                    rest,
                    header: index as usize,
                });
            }
        }
    }

    /// The input record that output record `r` repeats exactly (same kind,
    /// flags, span handle, text or character, extent and delimiter spans),
    /// if any.
    fn same_as_input(&self, r: &RawToken, text: &[u8]) -> Option<usize> {
        // Plain comparisons and indexing: this runs for every output token,
        // in the unoptimised builds proc macros get by default, where each
        // Option or slice adaptor is a call.
        let handle = r.span as usize;
        if handle >= self.origins.len() {
            return None;
        }
        let k = self.origins[handle].record as usize;
        if k >= self.records.len() {
            return None;
        }
        let input = &self.records[k];
        if input.kind != r.kind || input.flags != r.flags {
            return None;
        }
        let same = match r.kind {
            KIND_IDENT | KIND_LITERAL => {
                // The input's text is a whole token of a UTF-8 arena, so
                // equal bytes are also an output range at character
                // boundaries.
                let (start, len) = (r.a as usize, r.b as usize);
                let in_start = input.a as usize;
                len == input.b as usize
                    && start <= text.len()
                    && len <= text.len() - start
                    && text[start..start + len] == self.text.as_bytes()[in_start..in_start + len]
            }
            _ => input.a == r.a && input.b == r.b && input.c == r.c,
        };
        if same {
            Some(k)
        } else {
            None
        }
    }

    /// Marks with UNCHANGED each output record whose whole token tree
    /// repeats an input tree, in one backward pass, and returns whether the
    /// whole answer repeats the whole input. A record's run is how many
    /// records from it on repeat the input records from its counterpart on,
    /// in order; its tree is unchanged when the run covers its contents.
    fn mark_unchanged(&self, records: &mut [RawToken], text: &[u8]) -> bool {
        // The run and the counterpart (usize::MAX for none) of records[i + 1].
        let mut run = 0;
        let mut next = usize::MAX;
        for i in (0..records.len()).rev() {
            let here = match self.same_as_input(&records[i], text) {
                Some(k) => k,
                None => usize::MAX,
            };
            run = if here == usize::MAX {
                0
            } else if next != usize::MAX && next == here + 1 {
                run + 1
            } else {
                1
            };
            let r = &mut records[i];
            let extent = if r.kind == KIND_GROUP {
                r.a as usize
            } else {
                0
            };
            r.reserved = if run > extent { UNCHANGED } else { 0 };
            next = here;
        }
        // `run` and `next` are now those of the first record, which must
        // repeat the first input record (unless the answer is empty).
        records.len() == self.records.len()
            && run == records.len()
            && (next == 0 || records.is_empty())
    }

    /// Rebuilds the core's answer, checking every record against the arena,
    /// the handle table and its enclosing group. `whole` is the input stream
    /// when trees equal to the input's are to be reused.
    fn rebuild(
        &self,
        records: &mut [RawToken],
        text: &[u8],
        whole: Option<TokenStream>,
    ) -> TokenStream {
        let reusing = whole.is_some();
        if let Some(whole) = whole {
            if self.mark_unchanged(records, text) {
                return whole;
            }
        }
        let records: &[RawToken] = records;
        let root = Frame {
            trees: Vec::new(),
            end: records.len(),
            delimiter: Delimiter::None,
            span: Span::call_site(),
        };
        let mut stack = Vec::with_capacity(16);
        stack.push(root);
        // The end of the innermost open group (the root's end at the root).
        let mut frame_end = records.len();
        let mut last_located = None;
        let mut i = 0;
        while i < records.len() {
            while i == frame_end && stack.len() > 1 {
                close(&mut stack);
                frame_end = stack[stack.len() - 1].end;
            }
            let r = &records[i];
            let extent = if r.kind == KIND_GROUP {
                r.a as usize
            } else {
                0
            };
            if extent > frame_end - i - 1 {
                malformed(i, "group extends past its parent");
            }
            if reusing && r.reserved == UNCHANGED {
                // Marked only with a counterpart, so the handle names a record.
                let record = self.origins[r.span as usize].record as usize;
                let top = stack.len() - 1;
                stack[top].trees.push(self.trees[record].clone());
                i += 1 + extent;
                continue;
            }
            let span = self.span(r.span, i, &mut last_located);
            let tree = match r.kind {
                KIND_IDENT => {
                    let s = text_of(text, r, i);
                    if r.flags & FLAG_RAW != 0 {
                        let Some(plain) = s.strip_prefix("r#") else {
                            malformed(i, "raw identifier without `r#`")
                        };
                        TokenTree::Ident(Ident::new_raw(plain, span))
                    } else {
                        TokenTree::Ident(Ident::new(s, span))
                    }
                }
                KIND_PUNCT => {
                    if r.a >= 128 || !is_host_punct(r.a as u8) {
                        malformed(i, "not a punctuation character");
                    }
                    let ch = r.a as u8 as char;
                    let spacing = if r.flags & FLAG_JOINT != 0 {
                        Spacing::Joint
                    } else {
                        Spacing::Alone
                    };
                    let mut punct = Punct::new(ch, spacing);
                    punct.set_span(span);
                    TokenTree::Punct(punct)
                }
                KIND_LITERAL => {
                    let s = text_of(text, r, i);
                    let Ok(mut literal) = Literal::from_str(s) else {
                        panic!("zarn-derive: the C++ core produced an invalid literal `{s}`")
                    };
                    literal.set_span(span);
                    TokenTree::Literal(literal)
                }
                KIND_GROUP => {
                    let delimiter = match r.flags {
                        0 => Delimiter::Parenthesis,
                        1 => Delimiter::Brace,
                        2 => Delimiter::Bracket,
                        3 => Delimiter::None,
                        _ => malformed(i, "unknown delimiter"),
                    };
                    frame_end = i + 1 + extent;
                    stack.push(Frame {
                        trees: Vec::new(),
                        end: frame_end,
                        delimiter,
                        span,
                    });
                    i += 1;
                    continue;
                }
                _ => malformed(i, "unknown kind"),
            };
            let top = stack.len() - 1;
            stack[top].trees.push(tree);
            i += 1;
        }
        while stack.len() > 1 {
            close(&mut stack);
        }
        match stack.pop() {
            Some(root) => root.trees.into_iter().collect(),
            None => TokenStream::new(),
        }
    }

    /// The host's span for span handle `handle` of output record `i`: the
    /// one place where a handle becomes a span. The low 30 bits index the
    /// handle table, the two high bits say whose resolution the token takes
    /// (abi.h). `last` holds the previous located handle and its span: tokens
    /// located at one user token come in runs, and each `located_at` is a
    /// call into the compiler.
    fn span(&self, handle: u32, i: usize, last: &mut Option<(u32, Span)>) -> Span {
        let Some(origin) = self.origins.get((handle & SPAN_INDEX) as usize) else {
            malformed(i, "unknown span handle");
        };
        let kind = handle >> 30;
        if kind == 0 {
            return origin.span;
        }
        if let Some((previous, span)) = *last {
            if previous == handle {
                return span;
            }
        }
        let span = match kind {
            1 => Span::call_site().located_at(origin.span),
            2 if handle & SPAN_INDEX == 0 => Span::mixed_site(),
            2 => Span::mixed_site().located_at(origin.span),
            _ => malformed(i, "unknown span handle"),
        };
        *last = Some((handle, span));
        span
    }
}

/// The index bits of a span handle; input handles stay below it.
const SPAN_INDEX: u32 = (1 << 30) - 1;

/// Closes the innermost open group, which becomes a tree of its parent's.
/// The root frame stays: only called with a group open above it.
fn close(stack: &mut Vec<Frame>) {
    if let Some(frame) = stack.pop() {
        let mut group = Group::new(frame.delimiter, frame.trees.into_iter().collect());
        group.set_span(frame.span);
        let top = stack.len() - 1;
        stack[top].trees.push(TokenTree::Group(group));
    }
}

/// The text of output record `r` (the `i`-th): a non-empty range of the
/// arena at character boundaries.
fn text_of<'t>(text: &'t [u8], r: &RawToken, i: usize) -> &'t str {
    match text_at(text, r.a as usize, r.b as usize) {
        Some(s) if r.b != 0 => s,
        _ => malformed(i, "text out of range, empty or not at a character boundary"),
    }
}

/// The `len` bytes of the UTF-8 arena `text` from `start`, if they are in
/// range and start and end at character boundaries (a range of valid UTF-8
/// is valid UTF-8 exactly when both its ends are boundaries).
fn text_at(text: &[u8], start: usize, len: usize) -> Option<&str> {
    if start > text.len() || len > text.len() - start {
        return None;
    }
    std::str::from_utf8(&text[start..start + len]).ok()
}

/// Whether `c` is one of the host's punctuation characters, the only ones
/// `Punct::new` takes.
fn is_host_punct(c: u8) -> bool {
    matches!(
        c,
        b'=' | b'<'
            | b'>'
            | b'!'
            | b'~'
            | b'+'
            | b'-'
            | b'*'
            | b'/'
            | b'%'
            | b'^'
            | b'&'
            | b'|'
            | b'@'
            | b'.'
            | b','
            | b';'
            | b':'
            | b'#'
            | b'$'
            | b'?'
            | b'\''
    )
}
