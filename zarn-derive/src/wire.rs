// The bridge between the host's token streams and the C++ core, and the only
// module with `unsafe`. A stream is flattened into preorder records plus one
// text arena (the form core/include/zarn/abi.h describes), handed to
// `zarn_entry` once, and the answer is rebuilt into host tokens. Both walks
// use explicit stacks, so nesting depth costs no native stack.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::fmt::Write as _;
use std::os::raw::{c_char, c_void};

/// What the core does with the tokens.
#[derive(Clone, Copy)]
#[allow(dead_code)] // each crate that shares this module uses one of them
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

/// The host's punctuation characters, the only ones `Punct::new` takes.
const HOST_PUNCTS: &str = "=<>!~+-*/%^&|@.,;:#$?'";

/// HOST_PUNCTS as a table by ASCII code: one load per check, which matters
/// because proc macros are built without optimisation in debug builds.
const IS_HOST_PUNCT: [bool; 128] = {
    let mut table = [false; 128];
    let bytes = HOST_PUNCTS.as_bytes();
    let mut i = 0;
    while i < bytes.len() {
        table[bytes[i] as usize] = true;
        i += 1;
    }
    table
};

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
#[derive(Clone, Copy, PartialEq, Eq)]
#[allow(dead_code)] // `Never` serves the bridge tests only
pub enum Reuse {
    /// Trees equal to input trees are the input objects (what `call` does).
    Equal,
    /// Every tree is built anew from the records, so that the bridge tests
    /// exercise every constructor.
    Never,
}

pub fn call_with(op: Op, input: TokenStream, reuse: Reuse) -> TokenStream {
    let mut input_side = Flattened::new();
    let whole = if reuse == Reuse::Equal { Some(input.clone()) } else { None };
    input_side.flatten(input);

    let mut out = Output(RawOutput {
        tokens: std::ptr::null(),
        n_tokens: 0,
        text: std::ptr::null(),
        n_text: 0,
        message: std::ptr::null(),
        n_message: 0,
        owner: std::ptr::null_mut(),
    });
    // SAFETY: the record and text pointers come from live Vec/String buffers
    // of exactly the given lengths, which the core only reads and only during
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
            &mut out.0,
        )
    };
    if status != STATUS_OK {
        let message = String::from_utf8_lossy(out.bytes(out.0.message, out.0.n_message)).into_owned();
        drop(out);
        panic!("{}", message);
    }
    let records = out.records();
    let text = match std::str::from_utf8(out.bytes(out.0.text, out.0.n_text)) {
        Ok(text) => text,
        Err(_) => malformed(0, "text arena is not UTF-8"),
    };
    input_side.rebuild(records, text, reuse, whole)
}

/// Rebuilds a deliberately malformed answer, the `case`-th of a few faults
/// a buggy core could make, for the shim's own tests (the test echo macros
/// include this module): each must end in the panic of `malformed`.
#[allow(dead_code)]
pub fn rebuild_malformed(case: u32, input: TokenStream) -> TokenStream {
    let mut side = Flattened::new();
    side.flatten(input);
    let token = |kind: u8, flags: u8, span: u32, a: u32, b: u32| RawToken { kind, flags, reserved: 0, span, a, b, c: 0 };
    let records = match case {
        0 => vec![token(KIND_GROUP, 0, 0, 5, 0)],       // contents past the end
        1 => vec![token(KIND_IDENT, 0, 1 << 30, 0, 2)], // an unknown span handle
        2 => vec![token(KIND_IDENT, 0, 0, 1, 9)],       // text out of range
        _ => vec![token(200, 0, 0, 0, 0)],              // an unknown kind
    };
    side.rebuild(&records, "ab", Reuse::Never, None)
}

/// The core's answer; freed on drop, also when rebuilding panics.
struct Output(RawOutput);

impl Output {
    fn records(&self) -> &[RawToken] {
        let (ptr, n) = (self.0.tokens, self.0.n_tokens);
        if n == 0 {
            return &[];
        }
        if ptr.is_null() || ptr.align_offset(std::mem::align_of::<RawToken>()) != 0 {
            malformed(0, "record pointer null or misaligned");
        }
        // SAFETY: the core keeps n_tokens initialised, aligned (checked above)
        // records at `tokens` alive and unchanged until zarn_output_free,
        // which only Drop calls, after every borrow of `self` has ended.
        unsafe { std::slice::from_raw_parts(ptr, n) }
    }

    fn bytes(&self, ptr: *const c_char, n: usize) -> &[u8] {
        if n == 0 {
            return &[];
        }
        if ptr.is_null() {
            malformed(0, "text pointer null");
        }
        // SAFETY: as for records(); bytes have no alignment requirement.
        unsafe { std::slice::from_raw_parts(ptr.cast::<u8>(), n) }
    }
}

impl Drop for Output {
    fn drop(&mut self) {
        // SAFETY: self.0 was filled by zarn_entry and is freed exactly once,
        // here; zarn_output_free also accepts the zeroed struct.
        unsafe { zarn_output_free(&mut self.0) }
    }
}

fn malformed(index: usize, what: &str) -> ! {
    panic!("zarn-derive: malformed answer from the C++ core at record {index}: {what}")
}

/// What a span handle stands for: its span and, for the handle of a whole
/// token tree, the host's object and its input record.
struct Origin {
    span: Span,
    tree: Option<TokenTree>,
    record: u32,
}

/// `Origin::record` of a handle that names no record (the call site, and a
/// group's opening and closing delimiter).
const NO_RECORD: u32 = u32::MAX;

/// The input in record form, and the table that maps its handles back.
struct Flattened {
    records: Vec<RawToken>,
    text: String,
    /// Indexed by span handle; 0 is the call site.
    origins: Vec<Origin>,
}

impl Flattened {
    fn new() -> Self {
        let mut origins = Vec::with_capacity(256);
        origins.push(Origin { span: Span::call_site(), tree: None, record: NO_RECORD });
        Flattened { records: Vec::with_capacity(256), text: String::with_capacity(2048), origins }
    }

    /// A new handle for `span`; `tree` is the token tree it is the span of,
    /// if any, whose record comes next.
    fn handle(&mut self, span: Span, tree: Option<TokenTree>) -> u32 {
        let handle = u32::try_from(self.origins.len()).unwrap_or_else(|_| too_large());
        let record = if tree.is_some() { self.records.len() as u32 } else { NO_RECORD };
        self.origins.push(Origin { span, tree, record });
        handle
    }

    /// Appends the token tree's text to the arena and returns (start, len).
    fn write_text(&mut self, tree: &dyn std::fmt::Display) -> (u32, u32) {
        let start = self.text.len();
        let _ = write!(self.text, "{tree}");
        let end = u32::try_from(self.text.len()).unwrap_or_else(|_| too_large());
        (start as u32, end - start as u32)
    }

    fn flatten(&mut self, input: TokenStream) {
        // Each open group: its contents still to read and its header record.
        let mut stack = vec![(input.into_iter(), usize::MAX)];
        while let Some((iter, header)) = stack.last_mut() {
            let Some(tree) = iter.next() else {
                let header = *header;
                stack.pop();
                if header != usize::MAX {
                    let extent = self.records.len() - header - 1;
                    self.records[header].a = u32::try_from(extent).unwrap_or_else(|_| too_large());
                }
                continue;
            };
            let mut record = RawToken { kind: 0, flags: 0, reserved: 0, span: 0, a: 0, b: 0, c: 0 };
            match tree {
                TokenTree::Ident(ident) => {
                    let (start, len) = self.write_text(&ident);
                    record.kind = KIND_IDENT;
                    record.flags = if self.text[start as usize..].starts_with("r#") { FLAG_RAW } else { 0 };
                    record.span = self.handle(ident.span(), Some(ident.into()));
                    record.a = start;
                    record.b = len;
                }
                TokenTree::Punct(punct) => {
                    record.kind = KIND_PUNCT;
                    record.flags = if punct.spacing() == Spacing::Joint { FLAG_JOINT } else { 0 };
                    record.a = punct.as_char() as u32;
                    record.span = self.handle(punct.span(), Some(punct.into()));
                }
                TokenTree::Literal(literal) => {
                    let (start, len) = self.write_text(&literal);
                    record.kind = KIND_LITERAL;
                    record.span = self.handle(literal.span(), Some(literal.into()));
                    record.a = start;
                    record.b = len;
                }
                TokenTree::Group(group) => {
                    record.kind = KIND_GROUP;
                    record.flags = match group.delimiter() {
                        Delimiter::Parenthesis => 0,
                        Delimiter::Brace => 1,
                        Delimiter::Bracket => 2,
                        Delimiter::None => 3,
                    };
                    let (whole, open, close) = (group.span(), group.span_open(), group.span_close());
                    let contents = group.stream().into_iter();
                    record.span = self.handle(whole, Some(group.into()));
                    record.b = self.handle(open, None);
                    record.c = self.handle(close, None);
                    self.records.push(record);
                    stack.push((contents, self.records.len() - 1));
                    continue;
                }
            }
            self.records.push(record);
        }
    }

    /// The input record that output record `r` repeats exactly (same kind,
    /// flags, span handle, text or character, extent and delimiter spans),
    /// if any.
    fn same_as_input(&self, r: &RawToken, text: &str) -> Option<usize> {
        // Written as plain comparisons and indexing: this runs for every
        // output token in unoptimised builds.
        let handle = r.span as usize;
        if handle >= self.origins.len() {
            return None;
        }
        let k = self.origins[handle].record;
        if k as usize >= self.records.len() {
            return None;
        }
        let input = &self.records[k as usize];
        let same = input.kind == r.kind
            && input.flags == r.flags
            && match r.kind {
                KIND_IDENT | KIND_LITERAL => {
                    let (start, len) = (r.a as usize, r.b as usize);
                    let (in_start, in_len) = (input.a as usize, input.b as usize);
                    text.get(start..start + len) == self.text.get(in_start..in_start + in_len)
                }
                _ => input.a == r.a && input.b == r.b && input.c == r.c,
            };
        same.then_some(k as usize)
    }

    /// For each output record, how many records from it on repeat the input
    /// records from its counterpart on, in order. A group whose run covers
    /// its contents is the input group unchanged. One backward pass.
    fn runs(&self, records: &[RawToken], text: &str) -> Vec<u32> {
        let mut runs = vec![0u32; records.len()];
        // Counterpart of records[i + 1], or usize::MAX for none.
        let mut next = usize::MAX;
        let mut i = records.len();
        while i > 0 {
            i -= 1;
            let here = match self.same_as_input(&records[i], text) {
                Some(k) => k,
                None => usize::MAX,
            };
            if here != usize::MAX {
                runs[i] = if next != usize::MAX && next == here + 1 { runs[i + 1] + 1 } else { 1 };
            }
            next = here;
        }
        runs
    }

    /// Rebuilds the core's answer, checking every record against the arena,
    /// the handle table and its enclosing group.
    fn rebuild(&self, records: &[RawToken], text: &str, reuse: Reuse, whole: Option<TokenStream>) -> TokenStream {
        struct Frame {
            trees: Vec<TokenTree>,
            end: usize,
            delimiter: Delimiter,
            span: Span,
        }
        fn close(stack: &mut Vec<Frame>) {
            let frame = stack.pop().expect("a group frame is open");
            let mut group = Group::new(frame.delimiter, frame.trees.into_iter().collect());
            group.set_span(frame.span);
            stack.last_mut().expect("the root frame stays").trees.push(group.into());
        }

        let runs = if reuse == Reuse::Equal { self.runs(records, text) } else { Vec::new() };
        if let Some(whole) = whole {
            let unchanged = records.len() == self.records.len()
                && (records.is_empty()
                    || (runs[0] as usize == records.len() && self.same_as_input(&records[0], text) == Some(0)));
            if unchanged {
                return whole;
            }
        }
        let root = Frame {
            trees: Vec::new(),
            end: records.len(),
            delimiter: Delimiter::None,
            span: Span::call_site(),
        };
        // The loop is written with plain indexing and locals rather than
        // iterator and Option adaptors: proc macros run unoptimised in debug
        // builds, where every adaptor is a call.
        let mut stack = vec![root];
        // The end of the innermost open group (the root's end at the root).
        let mut frame_end = records.len();
        let reusing = !runs.is_empty();
        let mut i = 0;
        while i < records.len() {
            while i == frame_end && stack.len() > 1 {
                close(&mut stack);
                frame_end = stack[stack.len() - 1].end;
            }
            let r = &records[i];
            let extent = if r.kind == KIND_GROUP { r.a as usize } else { 0 };
            if extent > frame_end - i - 1 {
                malformed(i, "group extends past its parent");
            }
            if r.span as usize >= self.origins.len() {
                malformed(i, "unknown span handle");
            }
            let origin = &self.origins[r.span as usize];
            if reusing && runs[i] as usize > extent {
                if let Some(tree) = &origin.tree {
                    let top = stack.len() - 1;
                    stack[top].trees.push(tree.clone());
                    i += 1 + extent;
                    continue;
                }
            }
            let span = origin.span;
            let text_of = |r: &RawToken| -> &str {
                let start = r.a as usize;
                let end = start + r.b as usize;
                if r.b == 0 || end > text.len() || !text.is_char_boundary(start) || !text.is_char_boundary(end) {
                    malformed(i, "text out of range, empty or not at a character boundary");
                }
                &text[start..end]
            };
            let tree: TokenTree = match r.kind {
                KIND_IDENT => {
                    let s = text_of(r);
                    if r.flags & FLAG_RAW != 0 {
                        let plain = s.strip_prefix("r#").unwrap_or_else(|| malformed(i, "raw identifier without `r#`"));
                        Ident::new_raw(plain, span).into()
                    } else {
                        Ident::new(s, span).into()
                    }
                }
                KIND_PUNCT => {
                    if r.a >= 128 || !IS_HOST_PUNCT[r.a as usize] {
                        malformed(i, "not a punctuation character");
                    }
                    let ch = r.a as u8 as char;
                    let spacing = if r.flags & FLAG_JOINT != 0 { Spacing::Joint } else { Spacing::Alone };
                    let mut punct = Punct::new(ch, spacing);
                    punct.set_span(span);
                    punct.into()
                }
                KIND_LITERAL => {
                    let s = text_of(r);
                    let mut literal: Literal = s
                        .parse()
                        .unwrap_or_else(|_| panic!("zarn-derive: the C++ core produced an invalid literal `{s}`"));
                    literal.set_span(span);
                    literal.into()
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
                    stack.push(Frame { trees: Vec::new(), end: frame_end, delimiter, span });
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
        stack.pop().map(|root| root.trees.into_iter().collect()).unwrap_or_default()
    }
}

fn too_large() -> ! {
    panic!("zarn-derive: the item is too large for the C++ core (over 4 GiB of tokens or text)")
}
