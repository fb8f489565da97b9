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

use std::fmt::Write as _;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Output, Stdio};

/// The GCC-style optimisation flags at cargo's opt-level 0, the level proc
/// macros build at unless the user's profile says otherwise (`./x` compiles
/// the C++ suites and benchmarks with the same flags). `-Og` with the two
/// kinds of inlining it leaves out (a static function into its only caller,
/// small functions into their callers), which make the code smaller and
/// about 5 % faster for no slower compile; clang lacks the first and would
/// warn, which the last flag turns off (g++ takes it silently).
const OPT_LEVEL_0: &str =
    "-Og -finline-functions-called-once -finline-small-functions -Wno-ignored-optimization-argument";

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
    let env = |name: &str| std::env::var(name).ok();
    match build(core, &units, &env) {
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
    let cargo_var =
        |name: &str| env(name).ok_or(format!("{name} is not set: run the build under cargo"));
    let target = cargo_var("TARGET")?;
    let out_dir = PathBuf::from(cargo_var("OUT_DIR")?);
    let settings = Settings::read(&target, env);
    let toolchain = Toolchain::choose(&settings, env("OPT_LEVEL").as_deref().unwrap_or("0"))?;

    let mut lines = String::new();
    for watched in ["sources.txt", "src", "include"] {
        writeln!(
            lines,
            "cargo:rerun-if-changed={}",
            core.join(watched).display()
        )
        .unwrap();
    }
    if let Units::Tool(_) = units {
        writeln!(
            lines,
            "cargo:rerun-if-changed={}",
            core.join("tools").display()
        )
        .unwrap();
    }
    for name in settings.watched() {
        writeln!(lines, "cargo:rerun-if-env-changed={name}").unwrap();
    }

    let files = read_sources(core, units)?;
    let sizes: Vec<u64> = files
        .iter()
        .map(|file| std::fs::metadata(core.join(file)).map_or(0, |m| m.len()))
        .collect();
    let jobs = env("NUM_JOBS").and_then(|n| n.parse().ok()).unwrap_or(1);
    let placement = place(&sizes, jobs);
    let mut unit_files = vec![Vec::new(); placement.iter().max().map_or(0, |&u| u + 1)];
    for (file, &unit) in files.iter().zip(&placement) {
        unit_files[unit].push(file.as_str());
    }

    let mut objects = Vec::new();
    let mut running = Vec::new();
    for (u, unit) in unit_files.iter().enumerate() {
        let source = out_dir.join(format!("unit_{}.cpp", u + 1));
        let object = out_dir.join(format!("unit_{}.{}", u + 1, toolchain.object_extension()));
        let text: String = unit
            .iter()
            .map(|file| format!("#include \"{file}\"\n"))
            .collect();
        std::fs::write(
            &source,
            format!(
                "// A unity unit of the C++ core, written by zarn-derive's build script.\n{text}"
            ),
        )
        .map_err(|e| format!("cannot write {}: {e}", source.display()))?;
        let mut command = toolchain.compile_command(core, &source, &object);
        let child = command.spawn().map_err(|e| toolchain.cannot_run(&e))?;
        running.push((source, child));
        objects.push(object);
    }
    let failures: Vec<String> = running
        .into_iter()
        .filter_map(|(source, child)| failure(child, &source))
        .collect();
    if !failures.is_empty() {
        return Err(toolchain.did_not_compile(&failures));
    }

    let library = out_dir.join(toolchain.library_file());
    // An archiver adds to an existing archive, which may hold units now gone.
    let _ = std::fs::remove_file(&library);
    let mut command = toolchain.archive_command(&library, &objects);
    let archived = command
        .output()
        .map_err(|e| toolchain.cannot_archive(&e.to_string()))?;
    if !archived.status.success() {
        return Err(toolchain.cannot_archive(&describe(&archived)));
    }

    writeln!(
        lines,
        "cargo:rustc-link-search=native={}",
        out_dir.display()
    )
    .unwrap();
    writeln!(lines, "cargo:rustc-link-lib=static=zarn_core").unwrap();
    if let Some(runtime) = &toolchain.runtime {
        writeln!(lines, "cargo:rustc-link-lib={runtime}").unwrap();
    }
    Ok(lines)
}

/// The files to compile, relative to the core's folder: the first word of
/// every line of sources.txt that is neither blank nor a comment (those of
/// the `# [tools]` section, up to the next `# [` line, only for a tool), then
/// the tool's own.
fn read_sources(core: &Path, units: &Units) -> Result<Vec<String>, String> {
    let list_path = core.join("sources.txt");
    let list = std::fs::read_to_string(&list_path)
        .map_err(|e| format!("cannot read {}: {e}", list_path.display()))?;
    let with_tools = matches!(units, Units::Tool(_));
    let mut files = parse_sources(&list, with_tools);
    if let Units::Tool(extra) = units {
        files.extend(extra.iter().map(|file| file.to_string()));
    }
    Ok(files)
}

/// The files sources.txt lists, with or without its `[tools]` section.
pub(crate) fn parse_sources(list: &str, with_tools: bool) -> Vec<String> {
    let mut in_tools = false;
    let mut files = Vec::new();
    for line in list.lines().map(str::trim) {
        if let Some(section) = line.strip_prefix("# [") {
            in_tools = section.starts_with("tools]");
        } else if !line.is_empty() && !line.starts_with('#') && (with_tools || !in_tools) {
            files.extend(line.split_whitespace().next().map(String::from));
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
/// or files; each file, largest first, goes to the unit with the fewest bytes
/// so far (the first of equals).
pub(crate) fn place(sizes: &[u64], jobs: usize) -> Vec<usize> {
    let total: u64 = sizes.iter().sum();
    // n = sqrt(W/2H) rounded: the largest n with (2n - 1)^2 H <= 2W.
    let mut count = 1;
    while (2 * count + 1) * (2 * count + 1) * HEADER_COST_BYTES <= 2 * total {
        count += 1;
    }
    let count = (count as usize).min(jobs).min(sizes.len()).max(1);
    let mut order: Vec<usize> = (0..sizes.len()).collect();
    // Stable, so that equal sizes keep the list's order.
    order.sort_by_key(|&file| std::cmp::Reverse(sizes[file]));
    let mut unit_bytes = vec![0; count];
    let mut placement = vec![0; sizes.len()];
    for file in order {
        let smallest = (0..count).min_by_key(|&u| unit_bytes[u]).unwrap_or(0);
        unit_bytes[smallest] += sizes[file];
        placement[file] = smallest;
    }
    placement
}

/// The settings read from the environment for one target.
pub(crate) struct Settings {
    target: String,
    /// The variables of every setting, in the order they are looked up.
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
        let mut setting = |var: &str| {
            let candidates = [
                format!("{var}_{target}"),
                format!("{var}_{}", target.replace('-', "_")),
                format!("HOST_{var}"),
                var.to_string(),
            ];
            let found = candidates
                .iter()
                .find_map(|name| Some((name.clone(), env(name)?)));
            names.extend(candidates);
            found
        };
        let cxx = setting("CXX");
        let cxxflags = setting("CXXFLAGS");
        let ar = setting("AR");
        let cxxstdlib = setting("CXXSTDLIB");
        let crt_static = env("CARGO_CFG_TARGET_FEATURE")
            .is_some_and(|features| features.split(',').any(|f| f == "crt-static"));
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

    /// The variables whose change must rerun the build.
    fn watched(&self) -> &[String] {
        &self.names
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
#[derive(Debug)]
pub(crate) struct Toolchain {
    target: String,
    /// The compiler's program and the words that follow it (a wrapper's
    /// compiler, flags written into CXX).
    pub(crate) compiler: Vec<String>,
    /// The variable the compiler came from, if any.
    compiler_var: Option<String>,
    pub(crate) flavor: Flavor,
    /// Every flag but the input and the output.
    pub(crate) flags: Vec<String>,
    pub(crate) archiver: Vec<String>,
    archiver_flavor: Flavor,
    /// The C++ runtime to link, if any.
    pub(crate) runtime: Option<String>,
}

impl Toolchain {
    pub(crate) fn choose(settings: &Settings, opt_level: &str) -> Result<Toolchain, String> {
        let target = settings.target.as_str();
        let msvc_target = target.contains("msvc");
        let (compiler, compiler_var) = match &settings.cxx {
            Some((name, value)) => {
                let words: Vec<String> = value.split_whitespace().map(String::from).collect();
                if words.is_empty() {
                    return Err(format!(
                        "{name} is set but empty; set it to a C++ compiler such as g++ or clang++"
                    ));
                }
                (words, Some(name.clone()))
            }
            None => (
                vec![if msvc_target { "cl.exe" } else { "c++" }.to_string()],
                None,
            ),
        };
        // The compiler is the last word that is not a flag: `ccache g++`.
        let program = compiler
            .iter()
            .rev()
            .find(|word| !word.starts_with('-'))
            .unwrap_or(&compiler[0]);
        let program_name = tool_name(program);
        let flavor = if program_name == "cl" || program_name == "clang-cl" {
            Flavor::Msvc
        } else {
            Flavor::Gnu
        };

        let mut flags = Vec::new();
        match flavor {
            Flavor::Msvc => {
                let opt = match opt_level {
                    "0" => "/Od",
                    "s" | "z" | "1" => "/O1",
                    _ => "/O2",
                };
                let crt = if settings.crt_static { "/MT" } else { "/MD" };
                // /EHsc: only C++ functions throw, which holds, as the C entry
                // catches everything.
                flags.extend(
                    ["/nologo", "/std:c++20", "/EHsc", "/utf-8", crt, opt].map(String::from),
                );
            }
            Flavor::Gnu => {
                let opt = match opt_level {
                    "0" => OPT_LEVEL_0,
                    "1" => "-O1",
                    "s" | "z" => "-Os",
                    _ => "-O2",
                };
                flags.extend(opt.split_whitespace().map(String::from));
                flags.extend(["-std=c++20", "-pipe"].map(String::from));
                // Windows code is position independent and its exports are
                // chosen one by one, so the two flags mean nothing there and
                // MinGW's g++ warns at -fPIC.
                if !target.contains("windows") {
                    flags.extend(
                        [
                            "-fPIC",
                            "-fvisibility=hidden",
                            "-fvisibility-inlines-hidden",
                        ]
                        .map(String::from),
                    );
                }
            }
        }
        if let Some((_, value)) = &settings.cxxflags {
            flags.extend(value.split_whitespace().map(String::from));
        }

        let (archiver, archiver_flavor) = match &settings.ar {
            Some((_, value)) if !value.trim().is_empty() => {
                let words: Vec<String> = value.split_whitespace().map(String::from).collect();
                let name = tool_name(&words[0]);
                let flavor = if name == "lib" || name == "llvm-lib" {
                    Flavor::Msvc
                } else {
                    Flavor::Gnu
                };
                (words, flavor)
            }
            _ => match flavor {
                Flavor::Msvc => {
                    let lib = if program_name == "clang-cl" {
                        "llvm-lib"
                    } else {
                        "lib"
                    };
                    (vec![beside(program, lib)], Flavor::Msvc)
                }
                Flavor::Gnu => (vec!["ar".to_string()], Flavor::Gnu),
            },
        };

        let runtime = match &settings.cxxstdlib {
            Some((_, value)) => Some(value.trim().to_string()).filter(|v| !v.is_empty()),
            None if msvc_target => None,
            None if ["apple", "freebsd", "openbsd"]
                .iter()
                .any(|os| target.contains(os)) =>
            {
                Some("c++".to_string())
            }
            None if target.contains("android") => Some("c++_shared".to_string()),
            None => Some("stdc++".to_string()),
        };

        Ok(Toolchain {
            target: target.to_string(),
            compiler,
            compiler_var,
            flavor,
            flags,
            archiver,
            archiver_flavor,
            runtime,
        })
    }

    fn object_extension(&self) -> &'static str {
        match self.flavor {
            Flavor::Msvc => "obj",
            Flavor::Gnu => "o",
        }
    }

    fn library_file(&self) -> &'static str {
        match self.archiver_flavor {
            Flavor::Msvc => "zarn_core.lib",
            Flavor::Gnu => "libzarn_core.a",
        }
    }

    /// The command that compiles one unity unit. Its files are named from
    /// the core's folder, which is on the include path with the two the
    /// core's own includes start from.
    pub(crate) fn compile_command(&self, core: &Path, source: &Path, object: &Path) -> Command {
        let mut command = Command::new(&self.compiler[0]);
        command.args(&self.compiler[1..]);
        let (include_unit, include) = match self.flavor {
            Flavor::Msvc => ("/I", "/I"),
            Flavor::Gnu => ("-iquote", "-I"),
        };
        // Ours first, so that the user's CXXFLAGS (at the end of `flags`)
        // come after them and win.
        command.arg(include_unit).arg(core);
        command.arg(include).arg(core.join("src"));
        command.arg(include).arg(core.join("include"));
        command.args(&self.flags);
        match self.flavor {
            Flavor::Msvc => {
                command
                    .arg("/c")
                    .arg(source)
                    .arg(format!("/Fo{}", object.display()));
            }
            Flavor::Gnu => {
                command.arg("-c").arg(source).arg("-o").arg(object);
            }
        }
        command
            .stdin(Stdio::null())
            .stdout(Stdio::piped())
            .stderr(Stdio::piped());
        command
    }

    /// The command that archives the objects into `library`.
    pub(crate) fn archive_command(&self, library: &Path, objects: &[PathBuf]) -> Command {
        let mut command = Command::new(&self.archiver[0]);
        command.args(&self.archiver[1..]);
        match self.archiver_flavor {
            Flavor::Msvc => {
                command
                    .arg("/nologo")
                    .arg(format!("/OUT:{}", library.display()));
            }
            Flavor::Gnu => {
                command.arg("crs").arg(library);
            }
        }
        command.args(objects).stdin(Stdio::null());
        command
    }

    /// Where the compiler came from, for a message.
    fn origin(&self) -> String {
        match &self.compiler_var {
            Some(var) => format!("`{}` (from {var})", self.compiler.join(" ")),
            None => format!(
                "`{}` (the default for {}, as none of CXX_{}, CXX_{}, HOST_CXX and CXX is set)",
                self.compiler[0],
                self.target,
                self.target,
                self.target.replace('-', "_"),
            ),
        }
    }

    /// What the user can do about a compiler that fails.
    fn advice(&self) -> String {
        let choose = format!(
            "set CXX to the compiler's name or path (or CXX_{} for this target only)",
            self.target.replace('-', "_")
        );
        if self.target.contains("msvc") {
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

    fn cannot_run(&self, error: &std::io::Error) -> String {
        format!(
            "could not run the C++ compiler {}: {error}.\n{}",
            self.origin(),
            self.advice()
        )
    }

    fn did_not_compile(&self, failures: &[String]) -> String {
        format!(
            "the C++ compiler {} did not compile the C++ core.\n{}\n{}",
            self.origin(),
            failures.join("\n"),
            self.advice()
        )
    }

    fn cannot_archive(&self, error: &str) -> String {
        format!(
            "the archiver `{}` could not archive the C++ core: {error}\nSet AR to another \
             archiver (lib.exe or llvm-lib for MSVC, ar elsewhere).",
            self.archiver.join(" ")
        )
    }
}

/// Waits for one compile: `None` if it succeeded, else what it printed.
fn failure(child: Child, source: &Path) -> Option<String> {
    let name = source.file_name().unwrap_or_default().to_string_lossy();
    match child.wait_with_output() {
        Ok(output) if output.status.success() => None,
        Ok(output) => Some(format!("{name}: {}", describe(&output))),
        Err(e) => Some(format!("{name}: {e}")),
    }
}

/// How a tool ended and what it printed, or that it printed nothing.
fn describe(output: &Output) -> String {
    let printed = format!(
        "{}{}",
        String::from_utf8_lossy(&output.stdout),
        String::from_utf8_lossy(&output.stderr)
    );
    if printed.trim().is_empty() {
        format!("{} and printed nothing.", output.status)
    } else {
        format!("{}; it printed:\n{}", output.status, printed.trim_end())
    }
}

/// A tool's name without its folder and a `.exe` in any case: `cl` for
/// `C:\VS\bin\CL.EXE`.
fn tool_name(program: &str) -> String {
    let name = program
        .rsplit(['/', '\\'])
        .next()
        .unwrap_or(program)
        .to_ascii_lowercase();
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
