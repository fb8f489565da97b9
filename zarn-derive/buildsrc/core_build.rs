// Compiles the C++ core into a static library and tells cargo how to link it.
// Shared by every build script that needs the core (the derive crate, the
// bridge's echo crate, zarn-expand) through `include!`, so there is one copy
// of the rules.
//
// The compiler is looked up as cargo's C/C++ helpers do for the host:
// CXX_<triple>, CXX_<triple_with_underscores>, HOST_CXX, CXX, then `c++`;
// flags likewise from CXXFLAGS_*, HOST_CXXFLAGS, CXXFLAGS (the first one set
// wins). A proc macro runs in the compiler, so the triple is the host's.

use std::fs;
use std::io::Write;
use std::path::{Path, PathBuf};
use std::process::{self, Command, Stdio};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::time::SystemTime;

// -O1, chosen by measuring compile time against run time (g++ 12, 15 cores,
// unity units). A clean debug build of zarn-derive takes 3.8-5.5 s at -O1
// and 3.2-4.5 s at -Og with 15 jobs, 8-13 s and 7-9 s with two; one derive
// of a typical 72-token item costs 10 us in the core at -O1 and 17 us at -Og,
// 5 % and 8 % of the compiler's whole expansion of it, which at -Og is over
// the budget of 1.1 times the bridge's floor. The 0.3-2 s that -Og would save
// on a clean build pays for 50,000 to 250,000 derives. A mix (-O1 for the hot
// path, -Og elsewhere) was tried: with few jobs the extra units eat the gain.
// -O2 compiles twice as slowly as -O1; -O0 compiles no faster than -Og and
// runs ten times slower.
const OPT_LEVEL: &str = "-O1";

/// Which of the core's translation units a build script compiles.
pub enum Units<'a> {
    /// The derive's: every section of sources.txt but `[tools]`.
    Derive,
    /// Everything in sources.txt, then these files of a tool (relative to
    /// the core's folder), for a program that links the lexer and printer.
    Tool(&'a [&'a str]),
}

/// Builds the chosen units of `<core>/sources.txt` into `libzarn_core.a` in
/// OUT_DIR and emits the link and rerun lines. Exits the build script with a
/// message naming the compiler it tried when that compiler cannot be run or a
/// translation unit does not compile.
pub fn build_core(core: &Path, units: Units) {
    let out_dir = PathBuf::from(cargo_env("OUT_DIR"));
    // A proc macro is built for the host; TARGET is the host then.
    let triple = cargo_env("TARGET");

    let sources_txt = core.join("sources.txt");
    let mut sources = read_sources(&sources_txt, matches!(units, Units::Tool(_)));
    if let Units::Tool(files) = units {
        sources.extend(files.iter().map(|f| (f.to_string(), 10)));
    }
    // Cargo looks at every file below a directory it is told to watch.
    for watched in [sources_txt, core.join("src"), core.join("include")] {
        directive(format!("cargo:rerun-if-changed={}", watched.display()));
    }
    if matches!(units, Units::Tool(_)) {
        directive(format!("cargo:rerun-if-changed={}", core.join("tools").display()));
    }

    let (chosen_by, cxx) = match lookup(&triple, "CXX") {
        Some((name, value)) => (Some(name), value),
        None => (None, "c++".into()),
    };
    let mut cxx = command_words(&cxx);
    if cxx.is_empty() {
        let name = chosen_by.unwrap_or_default();
        fail(&format!("zarn-derive: {name} is set but empty; set it to a C++ compiler such as g++ or clang++"));
    }
    let compiler = Compiler { program: cxx.remove(0), chosen_by, triple: triple.clone() };
    let program = compiler.program.clone();
    let mut args = cxx;
    args.extend(
        [
            "-std=c++20",
            OPT_LEVEL,
            "-fPIC",
            "-fvisibility=hidden",
            "-fvisibility-inlines-hidden",
            "-Wall",
            "-Wextra",
        ]
        .map(String::from),
    );
    // The unity units include the sources as "src/...".
    args.push("-iquote".into());
    args.push(core.display().to_string());
    args.push(format!("-I{}", core.join("src").display()));
    args.push(format!("-I{}", core.join("include").display()));
    args.extend(command_words(&lookup(&triple, "CXXFLAGS").map(|(_, v)| v).unwrap_or_default()));

    compiler.check();

    let obj_dir = out_dir.join("zarn_core");
    fs::create_dir_all(&obj_dir).unwrap_or_else(|e| fail(&format!("zarn-derive: {}: {e}", obj_dir.display())));
    // Objects are reused only when built with the same command line.
    let stamp = obj_dir.join("command");
    let command_line = format!("{program} {}", args.join(" "));
    let same_command = fs::read_to_string(&stamp).is_ok_and(|s| s == command_line);

    let jobs = std::env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .unwrap_or(1)
        .clamp(1, sources.len().max(1));
    // One unity unit per job: the headers every file includes are parsed and
    // their templates instantiated once per unit instead of once per file.
    let units: Vec<PathBuf> = unity_units(&sources, jobs)
        .iter()
        .enumerate()
        .map(|(i, files)| write_unit(&obj_dir, i, files))
        .collect();
    let objects: Vec<PathBuf> = units.iter().map(|u| u.with_extension("o")).collect();
    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::<String>::new());
    let warnings = Mutex::new(Vec::<String>::new());
    std::thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                let Some(src) = units.get(i) else { break };
                let obj = &objects[i];
                let dep = obj.with_extension("d");
                if same_command && up_to_date(obj, &dep) {
                    continue;
                }
                let output = Command::new(&program)
                    .args(&args)
                    .arg("-MMD")
                    .arg("-MF")
                    .arg(&dep)
                    .arg("-c")
                    .arg(src)
                    .arg("-o")
                    .arg(obj)
                    .stdin(Stdio::null())
                    .output();
                match output {
                    Ok(o) if o.status.success() => {
                        let text = String::from_utf8_lossy(&o.stderr).into_owned();
                        if !text.trim().is_empty() {
                            warnings.lock().unwrap().push(text);
                        }
                    }
                    Ok(o) => failures.lock().unwrap().push(format!(
                        "{} ({}):\n{}",
                        src.display(),
                        o.status,
                        String::from_utf8_lossy(&o.stderr).trim_end()
                    )),
                    Err(e) => failures.lock().unwrap().push(format!("{}: {e}", src.display())),
                }
            });
        }
    });
    for text in warnings.into_inner().unwrap() {
        for line in text.lines() {
            directive(format!("cargo:warning={line}"));
        }
    }
    let failures = failures.into_inner().unwrap();
    if !failures.is_empty() {
        let _ = fs::remove_file(&stamp);
        let _ = writeln!(std::io::stderr(), "{}\n", failures.join("\n\n"));
        fail(&compiler.advice("did not compile the C++ core (the errors are above)"));
    }
    let _ = fs::write(&stamp, &command_line);

    let lib = out_dir.join("libzarn_core.a");
    let _ = fs::remove_file(&lib); // `ar` would keep members of removed sources
    let ar = command_words(&lookup(&triple, "AR").map_or_else(|| "ar".into(), |(_, v)| v));
    let (ar_program, ar_args) = ar.split_first().unwrap_or_else(|| fail("zarn-derive: AR is set but empty"));
    let status = Command::new(ar_program)
        .args(ar_args)
        .arg("crs")
        .arg(&lib)
        .args(&objects)
        .status()
        .unwrap_or_else(|e| fail(&format!("zarn-derive: cannot run {ar_program}: {e}")));
    if !status.success() {
        fail(&format!("zarn-derive: {ar_program} failed to archive the core"));
    }

    directive(format!("cargo:rustc-link-search=native={}", out_dir.display()));
    directive("cargo:rustc-link-lib=static=zarn_core".into());
    if let Some(runtime) = cxx_runtime(&triple) {
        directive(format!("cargo:rustc-link-lib={runtime}"));
    }
    for line in DIRECTIVES.lock().unwrap().drain(..) {
        println!("{line}");
    }
}

/// The lines for cargo, held back until the build has succeeded: a failed
/// build script is always rerun, and without them its output is just the
/// failure.
static DIRECTIVES: Mutex<Vec<String>> = Mutex::new(Vec::new());

fn directive(line: String) {
    DIRECTIVES.lock().unwrap().push(line);
}

/// The C++ runtime to link: CXXSTDLIB if set (empty for none), else the
/// one the platform's compilers use by default.
fn cxx_runtime(triple: &str) -> Option<String> {
    if let Some((_, lib)) = lookup(triple, "CXXSTDLIB") {
        return (!lib.is_empty()).then_some(lib);
    }
    let lib = if triple.contains("apple") || triple.contains("freebsd") || triple.contains("openbsd") {
        "c++"
    } else if triple.contains("msvc") {
        return None;
    } else {
        "stdc++"
    };
    Some(lib.into())
}

/// The C++ compiler a build runs, and which variable chose it.
struct Compiler {
    program: String,
    /// The variable that named it ("CXX", "CXX_x86_64-unknown-linux-gnu",
    /// ...), none for the default `c++`.
    chosen_by: Option<String>,
    triple: String,
}

impl Compiler {
    /// Fails early when the compiler cannot be started at all.
    fn check(&self) {
        let probe = Command::new(&self.program)
            .arg("--version")
            .stdin(Stdio::null())
            .stdout(Stdio::null())
            .stderr(Stdio::null())
            .status();
        if let Err(e) = probe {
            fail(&self.advice(&format!("could not be run ({e})")));
        }
    }

    /// The closing message of a failed build: the compiler, what chose it,
    /// what went wrong, and how to choose another.
    fn advice(&self, what: &str) -> String {
        format!(
            "zarn-derive: the C++ compiler `{}` ({}) {what}.\n\
             zarn-derive compiles its C++ core with a C++20 compiler (g++ 12 or clang 14 and later).\n\
             Install one, or choose it with CXX=<compiler> (for example CXX=clang++), or CXX_{} for this target only.",
            self.program,
            match &self.chosen_by {
                Some(name) => format!("from {name}"),
                None => "the default, as no CXX variable is set".into(),
            },
            self.triple.replace('-', "_"),
        )
    }
}

/// The first of VAR_<triple>, VAR_<triple with underscores>, HOST_VAR, VAR that
/// is set, with its name; each is announced to cargo so a change reruns the
/// build.
fn lookup(triple: &str, var: &str) -> Option<(String, String)> {
    let names = [
        format!("{var}_{triple}"),
        format!("{var}_{}", triple.replace('-', "_")),
        format!("HOST_{var}"),
        var.to_string(),
    ];
    names.into_iter().find_map(|name| {
        directive(format!("cargo:rerun-if-env-changed={name}"));
        std::env::var(&name).ok().map(|value| (name, value))
    })
}

/// A variable cargo always sets for a build script.
fn cargo_env(name: &str) -> String {
    std::env::var(name).unwrap_or_else(|_| fail(&format!("zarn-derive: {name} is not set; run this build script through cargo")))
}

fn command_words(text: &str) -> Vec<String> {
    text.split_whitespace().map(String::from).collect()
}

/// The comment line after which sources.txt lists units that only the
/// command-line tool and the tests link; the derive skips them up to the next
/// `# [` section line.
const TOOLS_SECTION: &str = "# [tools]";

/// The translation units with their cost figures, in the order they are
/// listed: one path per line, optionally followed by a number (10 when
/// missing); `#` lines and blanks are skipped, and so is the tools section
/// unless `with_tools`.
fn read_sources(list: &Path, with_tools: bool) -> Vec<(String, u32)> {
    let text = fs::read_to_string(list)
        .unwrap_or_else(|e| fail(&format!("zarn-derive: cannot read {}: {e}", list.display())));
    let mut in_tools = false;
    let mut sources = Vec::new();
    for line in text.lines().map(str::trim) {
        if line.starts_with("# [") {
            in_tools = line.starts_with(TOOLS_SECTION);
        } else if !line.is_empty() && !line.starts_with('#') && (with_tools || !in_tools) {
            let mut words = line.split_whitespace();
            let path = words.next().unwrap_or_default().to_string();
            let cost = words.next().and_then(|w| w.parse().ok()).unwrap_or(10);
            sources.push((path, cost));
        }
    }
    sources
}

/// Deals the sources into `count` units: heaviest first, each to the unit
/// with the least cost so far (ties to the first). Every unit keeps its files
/// in list order, so the same list and count always give the same units.
fn unity_units(sources: &[(String, u32)], count: usize) -> Vec<Vec<&str>> {
    let mut order: Vec<usize> = (0..sources.len()).collect();
    order.sort_by_key(|&i| std::cmp::Reverse(sources[i].1));
    let mut load = vec![0u64; count];
    let mut members: Vec<Vec<usize>> = vec![Vec::new(); count];
    for i in order {
        let unit = (0..count).min_by_key(|&u| load[u]).unwrap_or(0);
        load[unit] += u64::from(sources[i].1.max(1));
        members[unit].push(i);
    }
    members
        .into_iter()
        .filter(|m| !m.is_empty())
        .map(|mut m| {
            m.sort_unstable();
            m.into_iter().map(|i| sources[i].0.as_str()).collect()
        })
        .collect()
}

/// Writes `unit_<index>.cpp`, which includes `files`, unless it already has
/// that text (its time stamp then keeps the object up to date).
fn write_unit(obj_dir: &Path, index: usize, files: &[&str]) -> PathBuf {
    let path = obj_dir.join(format!("unit_{index}.cpp"));
    let mut text = String::from("// Written by zarn-derive's build script: one unity unit of the C++ core.\n");
    for file in files {
        text.push_str(&format!("#include \"{}\"\n", file.replace('\\', "/")));
    }
    if fs::read_to_string(&path).ok().as_deref() != Some(text.as_str()) {
        fs::write(&path, &text).unwrap_or_else(|e| fail(&format!("zarn-derive: {}: {e}", path.display())));
    }
    path
}

/// Whether `obj` is newer than its source and every header its dependency
/// file lists.
fn up_to_date(obj: &Path, dep: &Path) -> bool {
    let Some(built) = mtime(obj) else { return false };
    let Ok(deps) = fs::read_to_string(dep) else { return false };
    // "obj.o: a.cpp b.h \\\n c.h"; the first word is the target. Paths with
    // blanks are escaped as "\ ", which never occurs in this tree; such a
    // file just fails the lookup and is rebuilt.
    let mut words = deps.split_whitespace().filter(|w| *w != "\\");
    words.next();
    words.all(|w| mtime(Path::new(w)).is_some_and(|t| t <= built))
}

fn mtime(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

fn fail(message: &str) -> ! {
    let _ = writeln!(std::io::stderr(), "{message}");
    process::exit(1);
}
