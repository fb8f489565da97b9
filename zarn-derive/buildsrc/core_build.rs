//! Compiles the C++ core (the files `core/sources.txt` lists) into a static
//! library and tells cargo how to link it. Every build script that needs the
//! core (the derive, the bridge's echo crate, zarn-expand) uses this module
//! with `#[path]`, so that there is one copy of the rules.
//!
//! The tools and their flags follow the conventions of cargo's C/C++
//! helpers. A proc macro runs inside the compiler, so the target is the
//! host, and each setting is the first of `VAR_<target>`,
//! `VAR_<target_with_underscores>`, `HOST_VAR` and `VAR` that is set:
//! - `CXX`, the compiler, with any wrapper before it (`ccache g++`); else
//!   `cl.exe` for an MSVC target and `c++` for every other;
//! - `CXXFLAGS`, added after ours, so that they can override them;
//! - `AR`, the archiver; else `lib.exe` beside `cl.exe`, `llvm-lib` beside
//!   `clang-cl`, and `ar` for the GCC-style compilers;
//! - `CXXSTDLIB`, the C++ runtime to link (empty for none); else none for
//!   MSVC, which links its own, `c++` where the system's runtime is LLVM's,
//!   `c++_shared` on Android and `stdc++` elsewhere.
//!
//! The optimisation level is cargo's (`OPT_LEVEL`): proc macros build at 0
//! unless the user's profile says otherwise.
//!
//! This file is compiled before any C++ can start, in every clean build of a
//! user's crate, and every generic function of the standard library that it
//! instantiates is compiled with it (each in a codegen unit of its own when,
//! as for a path dependency, cargo compiles the script incrementally). So it
//! keeps to loops over slices, `String` and `Vec<String>`: no sorting, no
//! collecting iterator chains, no substring searches. That took its compile
//! from 0.48 s to 0.38 s in the marginal build of docs/performance.md.

use std::path::{Path, PathBuf};
use std::process::{Child, Command, Output, Stdio};

/// The GCC-style optimisation flags at cargo's opt-level 0, the level proc
/// macros build at unless the user's profile says otherwise (`./x` compiles
/// the C++ suites and benchmarks with the same flags):
/// - `-Og` with the two kinds of inlining it leaves out (a static function
///   into its only caller, small functions into their callers), which make
///   g++'s code smaller and about 5 % faster for no slower compile;
/// - `-fno-inline-functions`, which g++ already implies at `-Og` (the object
///   is the same), and which keeps clang, for which `-Og` is `-O1`, from
///   inlining functions not marked `inline`: its compile of the core takes
///   1.6 s of CPU instead of 3.6 s, for 9 µs an item instead of 4;
/// - clang lacks the first two and would warn, which the last flag turns off
///   (g++ takes it silently).
const OPT_LEVEL_0: &str = "-Og -finline-functions-called-once -finline-small-functions -fno-inline-functions -Wno-ignored-optimization-argument";

/// The bytes of source that g++ compiles in the time a unity unit spends on
/// starting the compiler and parsing the headers every file includes:
/// the derive's files (168 kB) take 0.64 s in one unit, only their includes
/// 0.027 s. Measure both again when the headers change.
const HEADER_COST_BYTES: u64 = 7_400;

/// Which of the core's translation units a build script compiles (each build
/// script names one of the two).
#[allow(dead_code)]
pub enum Units<'a> {
    /// The derive's: every section of sources.txt but `[tools]`.
    Derive,
    /// Everything in sources.txt, then these files of a tool (relative to
    /// the core's folder), for a program that links the lexer and printer.
    Tool(&'a [&'a str]),
}

/// Builds the chosen units of `<core>/sources.txt` into a static library in
/// OUT_DIR and prints cargo's link and rerun lines; on failure, prints one
/// message that says what was run and how to choose another tool, and ends
/// the build script.
pub fn build_core(core: &Path, units: Units) {
    match build(core, &units, &|name| std::env::var(name).ok()) {
        Ok(lines) => print!("{lines}"),
        Err(message) => {
            eprintln!("zarn-derive: {message}");
            std::process::exit(1);
        }
    }
}

/// The whole build, reading the environment through `env`: returns the lines
/// for cargo or the failure message.
pub(crate) fn build(
    core: &Path,
    units: &Units,
    env: &dyn Fn(&str) -> Option<String>,
) -> Result<String, String> {
    let target = cargo_var(env, "TARGET")?;
    let out_dir = PathBuf::from(cargo_var(env, "OUT_DIR")?);
    let settings = Settings::read(&target, env);
    let opt_level = env("OPT_LEVEL").unwrap_or_default();
    let toolchain = Toolchain::choose(&settings, &opt_level)?;

    let mut lines = String::new();
    let mut watched = vec!["sources.txt", "src", "include"];
    if let Units::Tool(_) = units {
        watched.push("tools");
    }
    for name in &watched {
        let path = core.join(name);
        lines += &format!("cargo:rerun-if-changed={}\n", path.display());
    }
    for name in &settings.names {
        lines += &format!("cargo:rerun-if-env-changed={name}\n");
    }

    let files = read_sources(core, units)?;
    let mut sizes = Vec::new();
    for file in &files {
        sizes.push(std::fs::metadata(core.join(file)).map_or(0, |m| m.len()));
    }
    let jobs = match env("NUM_JOBS") {
        Some(jobs) => jobs.parse().unwrap_or(1),
        None => 1,
    };
    let placement = place(&sizes, jobs);

    // Write and start every unit, then wait for them all: there are no more
    // units than jobs.
    let mut running = Vec::new();
    let mut objects = Vec::new();
    let count = placement.iter().max().map_or(0, |last| last + 1);
    for unit in 0..count {
        let mut text = String::from(
            "// A unity unit of the C++ core, written by zarn-derive's build script.\n",
        );
        for (file, &placed) in files.iter().zip(&placement) {
            if placed == unit {
                text += &format!("#include \"{file}\"\n");
            }
        }
        let name = format!("unit_{}", unit + 1);
        let source = out_dir.join(format!("{name}.cpp"));
        let object = out_dir.join(format!("{name}.{}", toolchain.object_extension()));
        if let Err(e) = std::fs::write(&source, text) {
            return Err(format!("cannot write {}: {e}", source.display()));
        }
        match toolchain.compile_command(core, &source, &object).spawn() {
            Ok(child) => running.push((name, child)),
            Err(e) => return Err(toolchain.cannot_run(&e.to_string())),
        }
        objects.push(object);
    }
    let mut failures = String::new();
    for (name, child) in running {
        if let Some(failure) = failure(child) {
            failures += &format!("{name}.cpp: {failure}\n");
        }
    }
    if !failures.is_empty() {
        return Err(toolchain.did_not_compile(&failures));
    }

    let library = out_dir.join(toolchain.library_file());
    // An archiver adds to an existing archive, which may hold units now gone.
    let _ = std::fs::remove_file(&library);
    match toolchain.archive_command(&library, &objects).output() {
        Ok(output) if output.status.success() => {}
        Ok(output) => return Err(toolchain.cannot_archive(&describe(&output))),
        Err(e) => return Err(toolchain.cannot_archive(&e.to_string())),
    }

    lines += &format!("cargo:rustc-link-search=native={}\n", out_dir.display());
    lines += "cargo:rustc-link-lib=static=zarn_core\n";
    if let Some(runtime) = &toolchain.runtime {
        lines += &format!("cargo:rustc-link-lib={runtime}\n");
    }
    Ok(lines)
}

/// A variable that cargo sets for every build script.
fn cargo_var(env: &dyn Fn(&str) -> Option<String>, name: &str) -> Result<String, String> {
    match env(name) {
        Some(value) => Ok(value),
        None => Err(format!("{name} is not set: run the build under cargo")),
    }
}

/// The files to compile, relative to the core's folder: those sources.txt
/// lists, then a tool's own.
fn read_sources(core: &Path, units: &Units) -> Result<Vec<String>, String> {
    let path = core.join("sources.txt");
    let list = match std::fs::read_to_string(&path) {
        Ok(list) => list,
        Err(e) => return Err(format!("cannot read {}: {e}", path.display())),
    };
    let mut files = parse_sources(&list, matches!(units, Units::Tool(_)));
    if let Units::Tool(extra) = units {
        for file in *extra {
            files.push(file.to_string());
        }
    }
    Ok(files)
}

/// The first word of every line of sources.txt that is neither blank nor a
/// comment; those of the `# [tools]` section (up to the next `# [` line) only
/// `with_tools`.
pub(crate) fn parse_sources(list: &str, with_tools: bool) -> Vec<String> {
    let mut in_tools = false;
    let mut files = Vec::new();
    for line in list.lines() {
        let line = line.trim();
        if let Some(section) = line.strip_prefix("# [") {
            in_tools = section.starts_with("tools]");
        } else if line.starts_with('#') || (in_tools && !with_tools) {
            continue;
        } else if let Some(file) = line.split_whitespace().next() {
            files.push(file.to_string());
        }
    }
    files
}

/// Places the files, given their sizes, in unity units: returns each file's
/// unit, counted from 0.
///
/// Every unit parses the shared headers again, so n units of W bytes in all
/// take about H + W/n of wall time and nH + W of CPU time, H being the
/// headers' cost. CPU time counts twice (in a clean build other crates
/// compile at the same time, so the core's extra CPU is their wall time):
/// n = sqrt(W/2H) makes the sum least. At least one unit, no more than jobs
/// or files; each file, largest first (the first of equals), goes to the unit
/// with the fewest bytes so far (the first of equals).
pub(crate) fn place(sizes: &[u64], jobs: usize) -> Vec<usize> {
    let total: u64 = sizes.iter().sum();
    // n = sqrt(W/2H) rounded: the largest n with (2n - 1)^2 H <= 2W.
    let mut count = 1;
    while (2 * count + 1) * (2 * count + 1) * HEADER_COST_BYTES <= 2 * total {
        count += 1;
    }
    let count = (count as usize).min(jobs).min(sizes.len()).max(1);
    let mut unit_bytes = vec![0; count];
    let mut placement = vec![usize::MAX; sizes.len()];
    for _ in sizes {
        let mut largest = usize::MAX;
        for (file, &size) in sizes.iter().enumerate() {
            if placement[file] == usize::MAX && (largest == usize::MAX || size > sizes[largest]) {
                largest = file;
            }
        }
        let mut lightest = 0;
        for (unit, &bytes) in unit_bytes.iter().enumerate() {
            if bytes < unit_bytes[lightest] {
                lightest = unit;
            }
        }
        unit_bytes[lightest] += sizes[largest];
        placement[largest] = lightest;
    }
    placement
}

/// The settings read from the environment for one target: each the name of
/// the variable it came from and its value.
pub(crate) struct Settings {
    target: String,
    /// The variables of every setting, in the order they are looked up: a
    /// change to any of them reruns the build.
    names: Vec<String>,
    cxx: Option<(String, String)>,
    cxxflags: Option<(String, String)>,
    ar: Option<(String, String)>,
    cxxstdlib: Option<(String, String)>,
    crt_static: bool,
}

impl Settings {
    pub(crate) fn read(target: &str, env: &dyn Fn(&str) -> Option<String>) -> Settings {
        let mut names = Vec::new();
        let underscored = target.replace('-', "_");
        let mut setting = |var: &str| {
            let mut found = None;
            for name in [
                format!("{var}_{target}"),
                format!("{var}_{underscored}"),
                format!("HOST_{var}"),
                var.to_string(),
            ] {
                if found.is_none() {
                    if let Some(value) = env(&name) {
                        found = Some((name.clone(), value));
                    }
                }
                names.push(name);
            }
            found
        };
        let cxx = setting("CXX");
        let cxxflags = setting("CXXFLAGS");
        let ar = setting("AR");
        let cxxstdlib = setting("CXXSTDLIB");
        let crt_static = match env("CARGO_CFG_TARGET_FEATURE") {
            Some(features) => features.split(',').any(|feature| feature == "crt-static"),
            None => false,
        };
        Settings {
            target: target.to_string(),
            names,
            cxx,
            cxxflags,
            ar,
            cxxstdlib,
            crt_static,
        }
    }
}

/// The two command lines a C++ compiler may speak.
#[derive(Clone, Copy, Debug, PartialEq)]
pub(crate) enum Flavor {
    /// g++, clang++ and everything that takes their flags.
    Gnu,
    /// MSVC's `cl.exe` and `clang-cl`.
    Msvc,
}

/// The compiler, archiver and flags for one target.
pub(crate) struct Toolchain {
    target: String,
    /// The compiler's program and the words that follow it (a wrapper's
    /// compiler, flags written into CXX).
    pub(crate) compiler: Vec<String>,
    /// Where the compiler came from, for a message.
    origin: String,
    pub(crate) flavor: Flavor,
    /// Every flag but the include paths, the input and the output.
    pub(crate) flags: Vec<String>,
    pub(crate) archiver: Vec<String>,
    archiver_flavor: Flavor,
    /// The C++ runtime to link, if any.
    pub(crate) runtime: Option<String>,
}

impl Toolchain {
    pub(crate) fn choose(settings: &Settings, opt_level: &str) -> Result<Toolchain, String> {
        let target = settings.target.as_str();
        let msvc_target = target.ends_with("-msvc");
        let (compiler, origin) = match &settings.cxx {
            Some((name, value)) => {
                if value.trim().is_empty() {
                    return Err(format!(
                        "{name} is set but empty; set it to a C++ compiler such as g++ or clang++"
                    ));
                }
                (words(value), format!("`{}` (from {name})", value.trim()))
            }
            None => {
                let default = if msvc_target { "cl.exe" } else { "c++" };
                let origin = format!(
                    "`{default}` (the default for {target}, as none of CXX_{target}, CXX_{}, \
                     HOST_CXX and CXX is set)",
                    target.replace('-', "_")
                );
                (words(default), origin)
            }
        };
        // The compiler is the last word that is not a flag: `ccache g++`.
        let mut program = compiler[0].as_str();
        for word in &compiler {
            if !word.starts_with('-') {
                program = word;
            }
        }
        let program_name = tool_name(program);
        let flavor = match program_name.as_str() {
            "cl" | "clang-cl" => Flavor::Msvc,
            _ => Flavor::Gnu,
        };

        let mut flags = Vec::new();
        match flavor {
            Flavor::Msvc => {
                // /EHsc: only C++ functions throw, which holds, as the C entry
                // catches everything.
                add_words(&mut flags, "/nologo /std:c++20 /EHsc /utf-8");
                add_words(&mut flags, if settings.crt_static { "/MT" } else { "/MD" });
                // The core runs in every expansion, so it is optimised at
                // cargo's level 0 too, as with g++ (where -O0 makes it four
                // times slower); /O1 is the lighter of MSVC's two levels.
                add_words(
                    &mut flags,
                    match opt_level {
                        "" | "0" | "1" | "s" | "z" => "/O1",
                        _ => "/O2",
                    },
                );
            }
            Flavor::Gnu => {
                add_words(
                    &mut flags,
                    match opt_level {
                        "" | "0" => OPT_LEVEL_0,
                        "1" => "-O1",
                        "s" | "z" => "-Os",
                        _ => "-O2",
                    },
                );
                add_words(&mut flags, "-std=c++20 -pipe");
                // Windows code is position independent and its exports are
                // chosen one by one, so the two flags mean nothing there and
                // MinGW's g++ warns at -fPIC.
                if !target_has(target, "windows") {
                    add_words(
                        &mut flags,
                        "-fPIC -fvisibility=hidden -fvisibility-inlines-hidden",
                    );
                }
            }
        }
        if let Some((_, value)) = &settings.cxxflags {
            add_words(&mut flags, value);
        }

        let (archiver, archiver_flavor) = match &settings.ar {
            Some((_, value)) if !value.trim().is_empty() => {
                let archiver = words(value);
                let flavor = match tool_name(&archiver[0]).as_str() {
                    "lib" | "llvm-lib" => Flavor::Msvc,
                    _ => Flavor::Gnu,
                };
                (archiver, flavor)
            }
            _ if flavor == Flavor::Msvc => {
                let lib = if program_name == "clang-cl" {
                    "llvm-lib"
                } else {
                    "lib"
                };
                (vec![beside(program, lib)], Flavor::Msvc)
            }
            _ => (words("ar"), Flavor::Gnu),
        };

        let runtime = match &settings.cxxstdlib {
            Some((_, value)) if value.trim().is_empty() => None,
            Some((_, value)) => Some(value.trim()),
            None if msvc_target => None,
            None if target_has(target, "apple")
                || target_has(target, "freebsd")
                || target_has(target, "openbsd") =>
            {
                Some("c++")
            }
            None if target_has(target, "android") || target_has(target, "androideabi") => {
                Some("c++_shared")
            }
            None => Some("stdc++"),
        };

        Ok(Toolchain {
            target: target.to_string(),
            compiler,
            origin,
            flavor,
            flags,
            archiver,
            archiver_flavor,
            runtime: runtime.map(str::to_string),
        })
    }

    fn object_extension(&self) -> &'static str {
        match self.flavor {
            Flavor::Msvc => "obj",
            Flavor::Gnu => "o",
        }
    }

    /// The archive's name as the target's linker looks for it: an MSVC
    /// target's links `zarn_core.lib` whichever archiver wrote it.
    fn library_file(&self) -> &'static str {
        if self.target.ends_with("-msvc") {
            "zarn_core.lib"
        } else {
            "libzarn_core.a"
        }
    }

    /// The command that compiles one unity unit, its output captured. The
    /// unit names its files from the core's folder, which is on the include
    /// path with the two folders the core's own includes start from.
    fn compile_command(&self, core: &Path, source: &Path, object: &Path) -> Command {
        let mut command = Command::new(&self.compiler[0]);
        for word in &self.compiler[1..] {
            command.arg(word);
        }
        let (include_unit, include) = match self.flavor {
            Flavor::Msvc => ("/I", "/I"),
            Flavor::Gnu => ("-iquote", "-I"),
        };
        command.arg(include_unit).arg(core);
        command.arg(include).arg(core.join("src"));
        command.arg(include).arg(core.join("include"));
        // Ours, then the user's CXXFLAGS, which come last and so win.
        for flag in &self.flags {
            command.arg(flag);
        }
        match self.flavor {
            // /Tp names the source as C++, so that clang-cl on a Unix host
            // does not take a path that starts with `/` for an option.
            Flavor::Msvc => command
                .arg("/c")
                .arg(format!("/Tp{}", source.display()))
                .arg(format!("/Fo{}", object.display())),
            Flavor::Gnu => command.arg("-c").arg(source).arg("-o").arg(object),
        };
        command
            .stdin(Stdio::null())
            .stdout(Stdio::piped())
            .stderr(Stdio::piped());
        command
    }

    /// The command that archives the objects into `library`.
    fn archive_command(&self, library: &Path, objects: &[PathBuf]) -> Command {
        let mut command = Command::new(&self.archiver[0]);
        for word in &self.archiver[1..] {
            command.arg(word);
        }
        match self.archiver_flavor {
            Flavor::Msvc => command
                .arg("/nologo")
                .arg(format!("/OUT:{}", library.display())),
            Flavor::Gnu => command.arg("crs").arg(library),
        };
        for object in objects {
            command.arg(object);
        }
        command.stdin(Stdio::null());
        command
    }

    /// What the user can do about a compiler that fails.
    fn advice(&self) -> String {
        let choose = format!(
            "set CXX to the compiler's name or path (or CXX_{} for this target only)",
            self.target.replace('-', "_")
        );
        if self.target.ends_with("-msvc") {
            format!(
                "zarn-derive compiles its C++ core with a C++20 compiler: run the build from a \
                 Developer Command Prompt for Visual Studio 2019 16.11 or later (which puts \
                 cl.exe and lib.exe on PATH), or {choose}, e.g. clang-cl."
            )
        } else {
            format!(
                "zarn-derive compiles its C++ core with a C++20 compiler (g++ 12 or clang 14 \
                 and later): install one, or {choose}, e.g. CXX=clang++."
            )
        }
    }

    fn cannot_run(&self, error: &str) -> String {
        format!(
            "could not run the C++ compiler {}: {error}.\n{}",
            self.origin,
            self.advice()
        )
    }

    fn did_not_compile(&self, failures: &str) -> String {
        format!(
            "the C++ compiler {} did not compile the C++ core.\n{failures}{}",
            self.origin,
            self.advice()
        )
    }

    fn cannot_archive(&self, error: &str) -> String {
        format!(
            "the archiver `{}` could not archive the C++ core: {error}\nSet AR to another \
             archiver (lib.exe or llvm-lib for MSVC, ar elsewhere).",
            self.archiver[0]
        )
    }
}

/// Waits for one compile: `None` if it succeeded, else how it ended and what
/// it printed.
fn failure(child: Child) -> Option<String> {
    match child.wait_with_output() {
        Ok(output) if output.status.success() => None,
        Ok(output) => Some(describe(&output)),
        Err(e) => Some(e.to_string()),
    }
}

/// How a tool ended and what it printed, or that it printed nothing.
fn describe(output: &Output) -> String {
    let mut printed = String::from_utf8_lossy(&output.stdout).into_owned();
    printed += &String::from_utf8_lossy(&output.stderr);
    let printed = printed.trim_end();
    if printed.trim_start().is_empty() {
        format!("{} and printed nothing.", output.status)
    } else {
        format!("{}; it printed:\n{printed}", output.status)
    }
}

/// The white-space-separated words of `text`.
fn words(text: &str) -> Vec<String> {
    let mut list = Vec::new();
    add_words(&mut list, text);
    list
}

fn add_words(list: &mut Vec<String>, text: &str) {
    for word in text.split_whitespace() {
        list.push(word.to_string());
    }
}

/// Whether `part` is one of the dash-separated parts of the target triple
/// (`windows` of `x86_64-pc-windows-gnu`).
fn target_has(target: &str, part: &str) -> bool {
    target.split('-').any(|p| p == part)
}

/// A tool's name without its folder and a `.exe` in any case: `cl` for
/// `C:\VS\bin\CL.EXE`.
fn tool_name(program: &str) -> String {
    let name = match program.rfind(['/', '\\']) {
        Some(end) => &program[end + 1..],
        None => program,
    };
    let name = name.to_ascii_lowercase();
    match name.strip_suffix(".exe") {
        Some(stem) => stem.to_string(),
        None => name,
    }
}

/// `tool` in the folder of `program` when `program` names one, else `tool`
/// alone, to be found on PATH; with `.exe` when `program` has it.
fn beside(program: &str, tool: &str) -> String {
    let exe = if program.to_ascii_lowercase().ends_with(".exe") {
        ".exe"
    } else {
        ""
    };
    match program.rfind(['/', '\\']) {
        Some(end) => format!("{}{tool}{exe}", &program[..=end]),
        None => format!("{tool}{exe}"),
    }
}
