// Compiles the C++ core (the files core/sources.txt lists) into a static
// library and tells cargo how to link it. Shared through `include!` by every
// build script that needs the core (the derive, the bridge's echo crate,
// zarn-expand), so that there is one copy of the rules.
//
// The compiler is found as cargo's C/C++ helpers find it for the host:
// CXX_<triple>, CXX_<triple with underscores>, HOST_CXX, CXX, else `c++`; its
// flags, the archiver and the C++ runtime likewise from CXXFLAGS_*, AR_* and
// CXXSTDLIB_* (the first one set wins). A proc macro runs inside the
// compiler, so the triple is the host's.
//
// This file is compiled in every user's clean build, before any C++ can
// start, and cargo compiles a path dependency's build script with
// incremental compilation: there every standard module whose generic or
// inline code the script instantiates costs a codegen unit of its own, some
// 5 ms of CPU however little it holds. So the script keeps to what the
// standard library has compiled already:
// - all text is a Text, bytes pushed one at a time onto a Vec<u8> (String's
//   methods and the copying of whole slices instantiate the copying code and
//   its checks), read back through str::from_utf8;
// - a &str is only read through as_bytes, byte by byte: no ranges,
//   patterns, iterators or other str methods; loops are `while` over indices;
// - `match` stands in for the Option and Result adaptors; the only
//   formatting prints the cargo lines and the message of a failure;
// - the environment is read through vars_os and a file's size by reading
//   it, both compiled already, where var_os and Metadata::len are not;
// - an I/O error, a Command, a Child and the environment's iterator are
//   never dropped (they are moved into ManuallyDrop): their drop code (the
//   error's boxed payload, the command's environment map, the child's pipe
//   handles, the iterator's buffer) would cost more codegen units than the
//   rest of the script. Nothing is lost, as the script ends soon after. For
//   the same reason an error is formatted by value, never as `dyn Display`,
//   whose vtable holds the drop code.

use std::io::Error;
use std::mem::ManuallyDrop;
use std::path::Path;
use std::process::{Child, Command};

// -Og, chosen by measuring compile time against run time (g++ 12, all the
// derive's files in one unit): they compile in 0.5 s at -O0, 0.65 s at -Og
// and 1.25 s at -O1, and the core takes 2.8 us an item at -Og against 2.4 us
// at -O1. -Og leaves out two kinds of inlining that higher levels do, a static
// function into its only caller and small functions into their callers;
// asked for here, they make the code smaller and about 5 % faster and the
// compile no slower. clang lacks the first and would warn, so that warning
// is turned off, which g++ takes silently. Flags from CXXFLAGS come later
// and so can choose another level.
const OPT_LEVEL: &str = "-Og -finline-functions-called-once -finline-small-functions -Wno-ignored-optimization-argument";

/// The bytes of source that g++ compiles at OPT_LEVEL in the time that a
/// unity unit spends on starting the compiler and on the headers every file
/// includes: a unit of all the derive's files (168 kB) takes 0.64 s, a unit
/// of only their includes 0.027 s. Measure both again when the headers
/// change.
const HEADER_COST_BYTES: u64 = 7_400;

/// The flags every unit is compiled with after OPT_LEVEL, up to the core's
/// folder, which follows `-iquote` as one word of its own.
const FIXED_FLAGS: &str = "-std=c++20 -pipe -fPIC -fvisibility=hidden -fvisibility-inlines-hidden -iquote";

/// Which of the core's translation units a build script compiles.
pub enum Units<'a> {
    /// The derive's: every section of sources.txt but `[tools]`.
    Derive,
    /// Everything in sources.txt, then these files of a tool (relative to
    /// the core's folder), for a program that links the lexer and printer.
    Tool(&'a [&'a str]),
}

/// Builds the chosen units of `<core>/sources.txt` into `libzarn_core.a` in
/// OUT_DIR and prints the link and rerun lines. Exits the build script with a
/// message naming the compiler when it cannot be run or a unit does not
/// compile (the compiler's own errors come first).
///
/// The files are joined into unity units. Every unit parses the shared
/// headers again, so n units of W bytes in all take about H + W/n of wall
/// time and nH + W of CPU time, H being the headers' cost. CPU time counts
/// twice (in a clean build other crates compile at the same time, so the
/// core's extra CPU is their wall time): n = sqrt(W/2H) makes the sum least.
/// No more units than cargo gives jobs (NUM_JOBS); the files go largest
/// first to the smallest unit.
pub fn build_core(core: &Path, units: Units) {
    let core = match core.to_str() {
        Some(core) => core,
        None => fail(&["zarn-derive: the path of the C++ core's folder is not valid Unicode"]),
    };
    let out_dir = cargo_var("OUT_DIR");
    let triple = cargo_var("TARGET");
    let underscored = underscored(triple.as_str());
    let host = Host { triple: triple.as_str(), underscored: underscored.as_str() };
    // What cargo is told, printed only once the library is built.
    let mut lines = Text::of(&["cargo:rerun-if-changed=", core, "/sources.txt\ncargo:rerun-if-changed=", core, "/src\ncargo:rerun-if-changed=", core, "/include\n"]);
    let mut files = read_sources(core, &units, &mut lines);
    let count = place(files.as_mut_slice());
    compile(core, out_dir.as_str(), &host, files.as_slice(), count, &mut lines);
    archive(out_dir.as_str(), &host, count, &mut lines);
    lines.push_all(&["cargo:rustc-link-search=native=", out_dir.as_str(), "\ncargo:rustc-link-lib=static=zarn_core\n"]);
    // The C++ runtime, after the core that needs it: CXXSTDLIB if set (empty
    // for none), else the platform's.
    let runtime = setting(&host, "CXXSTDLIB", &mut lines);
    let mut runtime_name = runtime.value.as_str();
    if runtime.name.is_empty() && !contains(host.triple, "msvc") {
        let llvm = contains(host.triple, "apple") || contains(host.triple, "freebsd") || contains(host.triple, "openbsd");
        runtime_name = if llvm { "c++" } else { "stdc++" };
    }
    if byte_len(runtime_name) > 0 {
        lines.push_all(&["cargo:rustc-link-lib=", runtime_name, "\n"]);
    }
    tell_cargo(lines.as_str());
}

/// The host's triple, as cargo names it and with `_` for every `-` (as in
/// CXX_x86_64_unknown_linux_gnu).
struct Host<'a> {
    triple: &'a str,
    underscored: &'a str,
}

/// One file to compile: its path relative to the core's folder, its size in
/// bytes (0 if it cannot be read, which the compiler then reports) and its
/// unity unit, counted from 1 (0 until placed).
struct Source {
    path: Text,
    size: u64,
    unit: usize,
}

/// The files to compile, in order: the first word of every line of
/// sources.txt that is neither blank nor a comment, those of `# [tools]` (up
/// to the next `# [` line) only for a tool, then the tool's own.
fn read_sources(core: &str, units: &Units, lines: &mut Text) -> Vec<Source> {
    let list_path = Text::of(&[core, "/sources.txt"]);
    let list = match std::fs::read(list_path.as_str()) {
        Ok(bytes) => Text { bytes },
        Err(e) => fail_with(Some(ManuallyDrop::new(e)), &["zarn-derive: cannot read ", list_path.as_str(), ": "], &[]),
    };
    let list = match std::str::from_utf8(list.bytes.as_slice()) {
        Ok(list) => list,
        // The words of the I/O error that reading it as a String gives.
        Err(_) => fail(&["zarn-derive: cannot read ", list_path.as_str(), ": stream did not contain valid UTF-8"]),
    };
    let mut files: Vec<Source> = Vec::new();
    let mut in_tools = false;
    let mut start = 0;
    while start < byte_len(list) {
        let (line, next) = line_at(list, start);
        let line = line.as_str();
        start = next;
        if occurs_at(line, 0, "# [") {
            in_tools = occurs_at(line, 0, "# [tools]");
        } else if byte_len(line) > 0 && !occurs_at(line, 0, "#") && (!in_tools || matches!(units, Units::Tool(_))) {
            files.push(Source { path: word_at(line, 0).0, size: 0, unit: 0 });
        }
    }
    if let Units::Tool(extra) = units {
        lines.push_all(&["cargo:rerun-if-changed=", core, "/tools\n"]);
        let mut k = 0;
        while k < extra.len() {
            files.push(Source { path: Text::of(&[extra[k]]), size: 0, unit: 0 });
            k += 1;
        }
    }
    let sources = files.as_mut_slice();
    let mut k = 0;
    while k < sources.len() {
        // Read whole for its length (see the top of the file); the compiler
        // reads the same files a moment later.
        sources[k].size = match std::fs::read(Text::of(&[core, "/", sources[k].path.as_str()]).as_str()) {
            Ok(bytes) => bytes.len() as u64,
            Err(e) => {
                ignore(e);
                0
            }
        };
        k += 1;
    }
    files
}

/// Chooses the number of units and places every file in one; returns the
/// number.
fn place(files: &mut [Source]) -> usize {
    let mut total = 0;
    let mut k = 0;
    while k < files.len() {
        total += files[k].size;
        k += 1;
    }
    // n = sqrt(W/2H) rounded to the nearest whole number: the largest n with
    // (n - 1/2)^2 <= W/2H, that is (2n - 1)^2 H <= 2W. At least one unit, and
    // no more than jobs or (when there are any) files.
    let mut count: u64 = 1;
    while (2 * count + 1) * (2 * count + 1) * HEADER_COST_BYTES <= 2 * total {
        count += 1;
    }
    let jobs = match env_var("NUM_JOBS") {
        Some(jobs) => parse_count(jobs.as_str()),
        None => 1,
    };
    if count > jobs as u64 {
        count = jobs as u64;
    }
    let file_count = files.len() as u64;
    if count > file_count && file_count > 0 {
        count = file_count;
    }
    let count = count as usize;
    // The largest file not yet placed (the first of equals) goes to the unit
    // with the fewest bytes so far (the first of equals), until all are.
    let mut placed = 0;
    while placed < files.len() {
        let mut largest = usize::MAX;
        let mut k = 0;
        while k < files.len() {
            if files[k].unit == 0 && (largest == usize::MAX || files[k].size > files[largest].size) {
                largest = k;
            }
            k += 1;
        }
        let mut smallest = 1;
        let mut smallest_size = unit_size(files, 1);
        let mut u = 2;
        while u <= count {
            let size = unit_size(files, u);
            if size < smallest_size {
                smallest = u;
                smallest_size = size;
            }
            u += 1;
        }
        files[largest].unit = smallest;
        placed += 1;
    }
    count
}

/// Writes units 1 to `count` as `<out_dir>/unit_<u>.cpp` and compiles them
/// all at once (there are no more of them than jobs) into `unit_<u>.o`.
fn compile(core: &str, out_dir: &str, host: &Host, files: &[Source], count: usize, lines: &mut Text) {
    let cxx = setting(host, "CXX", lines);
    let cxx_words = if cxx.name.is_empty() { "c++" } else { cxx.value.as_str() };
    let (program, wrapper_start) = word_at(cxx_words, 0);
    let program = program.as_str();
    if byte_len(program) == 0 {
        fail(&["zarn-derive: ", cxx.name.as_str(), " is set but empty; set it to a C++ compiler such as g++ or clang++"]);
    }
    let include_src = Text::of(&["-I", core, "/src"]);
    let include_abi = Text::of(&["-I", core, "/include"]);
    let flags = setting(host, "CXXFLAGS", lines);

    let mut running: Vec<ManuallyDrop<Child>> = Vec::new();
    let mut u = 1;
    while u <= count {
        let mut unit = Text::of(&["// One unity unit of the C++ core, written by zarn-derive's build script.\n"]);
        let mut k = 0;
        while k < files.len() {
            if files[k].unit == u {
                unit.push_all(&["#include \"", files[k].path.as_str(), "\"\n"]);
            }
            k += 1;
        }
        let source = unit_path(out_dir, u, ".cpp");
        if let Err(e) = std::fs::write(source.as_str(), unit.bytes) {
            fail_with(Some(ManuallyDrop::new(e)), &["zarn-derive: ", source.as_str(), ": "], &[]);
        }
        // The compiler's own words (a wrapper's program), then the flags.
        let mut command = ManuallyDrop::new(Command::new(program));
        add_words(&mut command, cxx_words, wrapper_start);
        add_words(&mut command, OPT_LEVEL, 0);
        add_words(&mut command, FIXED_FLAGS, 0);
        command.arg(core).arg(include_src.as_str()).arg(include_abi.as_str());
        add_words(&mut command, flags.value.as_str(), 0);
        command.arg("-c").arg(source.as_str()).arg("-o").arg(unit_path(out_dir, u, ".o").as_str());
        match command.spawn() {
            Ok(child) => running.push(ManuallyDrop::new(child)),
            Err(e) => fail_compiler(Some(ManuallyDrop::new(e)), program, cxx.name.as_str(), host),
        }
        u += 1;
    }
    let mut compiled = true;
    let running = running.as_mut_slice();
    let mut k = 0;
    while k < running.len() {
        compiled &= succeeded(running[k].wait());
        k += 1;
    }
    if !compiled {
        fail_compiler(None, program, cxx.name.as_str(), host);
    }
}

/// Archives the `count` units' objects into `<out_dir>/libzarn_core.a`.
fn archive(out_dir: &str, host: &Host, count: usize, lines: &mut Text) {
    let lib = Text::of(&[out_dir, "/libzarn_core.a"]);
    // `ar` would keep the members of units now gone.
    if let Err(e) = std::fs::remove_file(lib.as_str()) {
        ignore(e);
    }
    let ar = setting(host, "AR", lines);
    let ar_words = if ar.name.is_empty() { "ar" } else { ar.value.as_str() };
    let (ar_program, ar_start) = word_at(ar_words, 0);
    let ar_program = if ar_program.is_empty() { "ar" } else { ar_program.as_str() };
    let mut command = ManuallyDrop::new(Command::new(ar_program));
    add_words(&mut command, ar_words, ar_start);
    command.arg("crs").arg(lib.as_str());
    let mut u = 1;
    while u <= count {
        command.arg(unit_path(out_dir, u, ".o").as_str());
        u += 1;
    }
    if !succeeded(command.status()) {
        fail(&["zarn-derive: `", ar_program, "` could not archive the C++ core"]);
    }
}

/// The bytes placed so far in unit `u`.
fn unit_size(files: &[Source], u: usize) -> u64 {
    let mut size = 0;
    let mut k = 0;
    while k < files.len() {
        if files[k].unit == u {
            size += files[k].size;
        }
        k += 1;
    }
    size
}

/// `<out_dir>/unit_<u><extension>`.
fn unit_path(out_dir: &str, u: usize, extension: &str) -> Text {
    let mut path = Text::of(&[out_dir, "/unit_"]);
    path.push_number(u);
    path.push(extension);
    path
}

/// Growable text, kept as UTF-8 bytes: only whole characters are appended.
struct Text {
    bytes: Vec<u8>,
}

impl Text {
    /// The parts one after another.
    fn of(parts: &[&str]) -> Text {
        let mut text = Text { bytes: Vec::new() };
        text.push_all(parts);
        text
    }

    fn push(&mut self, part: &str) {
        self.push_range(part, 0, byte_len(part));
    }

    /// Appends the bytes from `start` to `end` of `text`, which fall between
    /// characters.
    fn push_range(&mut self, text: &str, start: usize, end: usize) {
        let bytes = text.as_bytes();
        let mut k = start;
        while k < end {
            self.bytes.push(bytes[k]);
            k += 1;
        }
    }

    fn push_all(&mut self, parts: &[&str]) {
        let mut k = 0;
        while k < parts.len() {
            self.push(parts[k]);
            k += 1;
        }
    }

    /// Appends `n` in decimal.
    fn push_number(&mut self, n: usize) {
        if n >= 10 {
            self.push_number(n / 10);
        }
        self.bytes.push(b'0' + (n % 10) as u8);
    }

    fn is_empty(&self) -> bool {
        self.bytes.len() == 0
    }

    fn as_str(&self) -> &str {
        // Checked on every read, which costs nothing next to running the
        // compiler and needs no unsafe code.
        match std::str::from_utf8(self.bytes.as_slice()) {
            Ok(text) => text,
            Err(_) => unreachable!(),
        }
    }
}

/// `triple` with `_` for every `-`.
fn underscored(triple: &str) -> Text {
    let bytes = triple.as_bytes();
    let mut text = Text::of(&[]);
    let mut k = 0;
    while k < bytes.len() {
        text.bytes.push(if bytes[k] == b'-' { b'_' } else { bytes[k] });
        k += 1;
    }
    text
}

/// The length of `text` in bytes. str's own len is an inline function,
/// which would cost this script a codegen unit; as_bytes is always inlined.
#[allow(clippy::needless_as_bytes)]
fn byte_len(text: &str) -> usize {
    text.as_bytes().len()
}

/// Whether `byte` is white space. Only ASCII white space separates the words
/// of sources.txt and of the variables.
fn is_space(byte: u8) -> bool {
    byte == b' ' || byte == b'\t' || byte == b'\n' || byte == b'\r' || byte == 0x0b || byte == 0x0c
}

/// The line of `text` that starts at byte `start`, without the white space
/// at either end, and the byte where the next line starts.
fn line_at(text: &str, start: usize) -> (Text, usize) {
    let bytes = text.as_bytes();
    let mut end = start;
    while end < bytes.len() && bytes[end] != b'\n' {
        end += 1;
    }
    let next = if end < bytes.len() { end + 1 } else { end };
    let mut first = start;
    while first < end && is_space(bytes[first]) {
        first += 1;
    }
    while end > first && is_space(bytes[end - 1]) {
        end -= 1;
    }
    let mut line = Text::of(&[]);
    line.push_range(text, first, end);
    (line, next)
}

/// The first white-space-separated word of `text` from byte `start` on (""
/// if none), and the byte after it.
fn word_at(text: &str, start: usize) -> (Text, usize) {
    let bytes = text.as_bytes();
    let mut first = start;
    while first < bytes.len() && is_space(bytes[first]) {
        first += 1;
    }
    let mut end = first;
    while end < bytes.len() && !is_space(bytes[end]) {
        end += 1;
    }
    let mut word = Text::of(&[]);
    word.push_range(text, first, end);
    (word, end)
}

/// Adds every white-space-separated word of `words` from byte `start` on to
/// `command`.
fn add_words(command: &mut Command, words: &str, start: usize) {
    let mut start = start;
    loop {
        let (word, end) = word_at(words, start);
        if word.is_empty() {
            return;
        }
        command.arg(word.as_str());
        start = end;
    }
}

/// Whether `part` occurs in `text` at byte `at`.
fn occurs_at(text: &str, at: usize, part: &str) -> bool {
    let (text, part) = (text.as_bytes(), part.as_bytes());
    if at + part.len() > text.len() {
        return false;
    }
    let mut k = 0;
    while k < part.len() {
        if text[at + k] != part[k] {
            return false;
        }
        k += 1;
    }
    true
}

/// Whether `part` occurs anywhere in `text`.
fn contains(text: &str, part: &str) -> bool {
    let mut at = 0;
    while at + byte_len(part) <= byte_len(text) {
        if occurs_at(text, at, part) {
            return true;
        }
        at += 1;
    }
    false
}

/// NUM_JOBS as a number: 1 unless it is a decimal number of at least 1
/// (with or without a `+`, as integers parse).
fn parse_count(text: &str) -> usize {
    let bytes = text.as_bytes();
    let mut n: usize = 0;
    let mut k = match bytes {
        [b'+', ..] => 1,
        _ => 0,
    };
    while k < bytes.len() {
        let digit = match bytes[k] {
            b'0'..=b'9' => (bytes[k] - b'0') as usize,
            _ => return 1,
        };
        if n > (usize::MAX - digit) / 10 {
            return 1;
        }
        n = n * 10 + digit;
        k += 1;
    }
    if n == 0 {
        1
    } else {
        n
    }
}

/// The value of the environment variable `name`, if it is set and Unicode
/// (as env::var finds it), looked up through vars_os (see the top of the
/// file).
fn env_var(name: &str) -> Option<Text> {
    let mut vars = ManuallyDrop::new(std::env::vars_os());
    loop {
        match vars.next() {
            Some((key, value)) => {
                if same_name(key.into_encoded_bytes().as_slice(), name.as_bytes()) {
                    let bytes = value.into_encoded_bytes();
                    return match std::str::from_utf8(bytes.as_slice()) {
                        Ok(_) => Some(Text { bytes }),
                        Err(_) => None,
                    };
                }
            }
            None => return None,
        }
    }
}

/// Whether an environment variable named `key` is the one named `name`:
/// byte for byte, but on Windows, where names ignore case, an ASCII letter
/// also matches its other case. (u8's own ASCII checks are inline functions,
/// each a codegen unit here.)
#[allow(clippy::manual_is_ascii_check)]
fn same_name(key: &[u8], name: &[u8]) -> bool {
    if key.len() != name.len() {
        return false;
    }
    let mut k = 0;
    while k < key.len() {
        let folded = key[k] | 0x20;
        if key[k] != name[k] && !(cfg!(windows) && matches!(folded, b'a'..=b'z') && folded == name[k] | 0x20) {
            return false;
        }
        k += 1;
    }
    true
}

/// A variable that cargo sets for every build script.
fn cargo_var(name: &str) -> Text {
    match env_var(name) {
        Some(value) => value,
        None => fail(&["zarn-derive: ", name, " is not set: the build script runs under cargo, which sets it"]),
    }
}

/// The variable a setting came from, and its value; both are empty when
/// none of its variables is set.
struct Setting {
    name: Text,
    value: Text,
}

/// The first of VAR_<triple>, VAR_<triple with underscores>, HOST_VAR, VAR
/// that is set; all four are announced to cargo so that setting any of them
/// reruns the build.
fn setting(host: &Host, var: &str, lines: &mut Text) -> Setting {
    let mut found = Setting { name: Text::of(&[]), value: Text::of(&[]) };
    let mut k = 0;
    while k < 4 {
        let name = match k {
            0 => Text::of(&[var, "_", host.triple]),
            1 => Text::of(&[var, "_", host.underscored]),
            2 => Text::of(&["HOST_", var]),
            _ => Text::of(&[var]),
        };
        lines.push_all(&["cargo:rerun-if-env-changed=", name.as_str(), "\n"]);
        if found.name.is_empty() {
            if let Some(value) = env_var(name.as_str()) {
                found = Setting { name, value };
            }
        }
        k += 1;
    }
    found
}

/// Whether a program ran and exited with success.
fn succeeded(status: std::io::Result<std::process::ExitStatus>) -> bool {
    match status {
        Ok(status) => status.success(),
        Err(e) => {
            ignore(e);
            false
        }
    }
}

/// Sets aside an error that needs no message, without dropping it (see the
/// top of the file).
fn ignore(error: Error) {
    let _ = ManuallyDrop::new(error);
}

/// Prints `lines` for cargo to read.
fn tell_cargo(lines: &str) {
    print!("{lines}");
}

/// Ends the build script with the parts of a message.
fn fail(parts: &[&str]) -> ! {
    fail_with(None, parts, &[])
}

/// Ends the build script for a C++ compiler that could not be run (with the
/// error) or did not compile the core: names it and how it was chosen, and
/// says how to choose another.
fn fail_compiler(error: Option<ManuallyDrop<Error>>, program: &str, cxx_name: &str, host: &Host) -> ! {
    let mut before = Text::of(&["zarn-derive: the C++ compiler `", program, "` ("]);
    if byte_len(cxx_name) == 0 {
        before.push("the default, as no CXX variable is set");
    } else {
        before.push_all(&["from ", cxx_name]);
    }
    let mut after = Text::of(&[]);
    match error {
        Some(_) => {
            before.push(") could not be run (");
            after.push(").");
        }
        None => before.push(") did not compile the C++ core (the errors are above)."),
    }
    after.push_all(&[
        "\nzarn-derive compiles its C++ core with a C++20 compiler (g++ 12 or clang 14 and later).\n",
        "Install one, or choose it with CXX=<compiler> (for example CXX=clang++), or CXX_",
        host.underscored,
        " for this target only.",
    ]);
    fail_with(error, &[before.as_str()], &[after.as_str()])
}

/// Ends the build script with the parts `before`, the error's own words if
/// there is one, then the parts `after`. The error comes wrapped, so that no
/// unwinding path of the caller drops it while working out the other
/// arguments, and is formatted by value (see the top of the file).
fn fail_with(error: Option<ManuallyDrop<Error>>, before: &[&str], after: &[&str]) -> ! {
    let (before, after) = (Text::of(before), Text::of(after));
    match error {
        Some(error) => eprintln!("{}{}{}", before.as_str(), *error, after.as_str()),
        None => eprintln!("{}{}", before.as_str(), after.as_str()),
    }
    std::process::exit(1)
}
