// Every platform's path through the build rules, end to end: the rules run
// as a build script runs, for a target, with stand-ins for the compiler and
// the archiver. A stand-in records its name and arguments and writes the file
// it is asked for, so that each step's output feeds the next. The stand-ins
// are shell scripts, so the tests run where there is a POSIX shell.
#![cfg(unix)]

use std::collections::BTreeMap;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};
use std::sync::OnceLock;

const STAND_IN: &str = r#"#!/bin/sh
# Records its name and arguments, one a line; checks that the files it is
# to read exist; writes the file it is asked to write.
printf '%s\n' "${0##*/}" "$@" > "$STANDIN_LOG/$$"
out= next=
for arg; do
  if [ -n "$next" ]; then out=$arg next=; continue; fi
  case $arg in
    -o|crs) next=1 ;;
    /Fo*) out=${arg#/Fo} ;;
    /OUT:*) out=${arg#/OUT:} ;;
    /Tp*) [ -f "${arg#/Tp}" ] || { echo "stand-in: no ${arg#/Tp}" >&2; exit 1; } ;;
    *.cpp|*.o|*.obj) [ -f "$arg" ] || { echo "stand-in: no $arg" >&2; exit 1; } ;;
  esac
done
[ -n "$out" ] || { echo "stand-in: no output file named" >&2; exit 1; }
: > "$out"
"#;

/// A compiler that rejects everything, as a compiler reports an error.
const FAILING: &str = "#!/bin/sh\necho 'unit_1.cpp:1:1: error: stand-in refuses' >&2\nexit 1\n";

/// Names and values: stand-in tools and their scripts, or variables.
type Pairs<'a> = &'a [(&'a str, &'a str)];

/// One run of the build rules in a folder of its own.
struct Run {
    dir: PathBuf,
    output: Output,
}

impl Run {
    /// Runs the rules for `target` with the stand-ins `tools` (names in the
    /// folder `bin`, which leads PATH) and the variables `vars`, in which
    /// `{bin}` stands for that folder.
    fn new(name: &str, target: &str, tools: &[(&str, &str)], vars: &[(&str, &str)]) -> Run {
        let dir = Path::new(env!("CARGO_TARGET_TMPDIR"))
            .join("standin")
            .join(name);
        let _ = std::fs::remove_dir_all(&dir);
        for sub in ["bin", "out", "log"] {
            std::fs::create_dir_all(dir.join(sub)).unwrap();
        }
        let bin = dir.join("bin");
        let scripts = scripts();
        for (tool, script) in tools {
            let target = if *script == STAND_IN {
                &scripts[0]
            } else {
                &scripts[1]
            };
            std::os::unix::fs::symlink(target, bin.join(tool)).unwrap();
        }
        let path = format!(
            "{}:{}",
            bin.display(),
            std::env::var("PATH").unwrap_or_default()
        );
        let mut command = Command::new(env!("CARGO_BIN_EXE_core-build"));
        command
            .env_clear()
            .env("PATH", path)
            .env("TARGET", target)
            .env("OUT_DIR", dir.join("out"))
            .env("NUM_JOBS", "4")
            .env("OPT_LEVEL", "0")
            .env("STANDIN_LOG", dir.join("log"));
        for (key, value) in vars {
            command.env(key, value.replace("{bin}", &bin.display().to_string()));
        }
        let output = command.output().unwrap();
        Run { dir, output }
    }

    fn stdout(&self) -> String {
        String::from_utf8_lossy(&self.output.stdout).into_owned()
    }

    fn stderr(&self) -> String {
        String::from_utf8_lossy(&self.output.stderr).into_owned()
    }

    /// The recorded calls: the tool's name and its arguments.
    fn calls(&self) -> Vec<(String, Vec<String>)> {
        let mut calls: Vec<_> = std::fs::read_dir(self.dir.join("log"))
            .unwrap()
            .map(|entry| {
                let text = std::fs::read_to_string(entry.unwrap().path()).unwrap();
                let mut lines = text.lines().map(String::from);
                (lines.next().unwrap(), lines.collect())
            })
            .collect();
        calls.sort();
        calls
    }

    /// Asserts the run succeeded; returns the arguments of every compile and
    /// those of the one archive.
    fn succeeded(&self, compiler: &str, archiver: &str) -> (Vec<Vec<String>>, Vec<String>) {
        assert!(self.output.status.success(), "{}", self.stderr());
        let calls = self.calls();
        let compiles: Vec<_> = calls
            .iter()
            .filter(|(tool, _)| tool == compiler)
            .map(|(_, args)| args.clone())
            .collect();
        let archives: Vec<_> = calls
            .iter()
            .filter(|(tool, _)| tool == archiver)
            .map(|(_, args)| args.clone())
            .collect();
        assert_eq!(compiles.len() + archives.len(), calls.len(), "{calls:?}");
        assert_eq!(archives.len(), 1, "{calls:?}");
        assert!(
            compiles.len() > 1,
            "four jobs compile the derive in more than one unit: {calls:?}"
        );
        self.units_hold_every_file_once();
        (compiles, archives[0].clone())
    }

    /// The unity units written to OUT_DIR include each of the derive's files
    /// exactly once.
    fn units_hold_every_file_once(&self) {
        let mut included = BTreeMap::new();
        for entry in std::fs::read_dir(self.dir.join("out")).unwrap() {
            let path = entry.unwrap().path();
            if path.extension().is_some_and(|e| e == "cpp") {
                for line in std::fs::read_to_string(&path).unwrap().lines() {
                    if let Some(file) = line
                        .strip_prefix("#include \"")
                        .and_then(|l| l.strip_suffix('"'))
                    {
                        *included.entry(file.to_string()).or_insert(0) += 1;
                    }
                }
            }
        }
        let list = std::fs::read_to_string(concat!(
            env!("CARGO_MANIFEST_DIR"),
            "/../../zarn-derive/core/sources.txt"
        ))
        .unwrap();
        let derive_files = list
            .split("# [derive]")
            .nth(1)
            .unwrap()
            .lines()
            .skip(1) // the rest of the section's line
            .filter_map(|line| line.split_whitespace().next())
            .filter(|word| !word.starts_with('#'));
        let expected: BTreeMap<String, i32> =
            derive_files.map(|file| (file.to_string(), 1)).collect();
        assert_eq!(included, expected);
    }
}

/// The two scripts, written once before any test starts a process: a
/// script written while another thread forks can be held open in the child,
/// and running it then fails with "text file busy". Each stand-in is a link to
/// one of them, named as the tool.
fn scripts() -> &'static [PathBuf; 2] {
    static SCRIPTS: OnceLock<[PathBuf; 2]> = OnceLock::new();
    SCRIPTS.get_or_init(|| {
        use std::os::unix::fs::PermissionsExt;
        let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("standin-scripts");
        std::fs::create_dir_all(&dir).unwrap();
        [("stand-in", STAND_IN), ("failing", FAILING)].map(|(name, text)| {
            let path = dir.join(name);
            std::fs::write(&path, text).unwrap();
            std::fs::set_permissions(&path, std::fs::Permissions::from_mode(0o755)).unwrap();
            path
        })
    })
}

/// `flags` appear in `args` in this order.
fn assert_in_order(args: &[String], flags: &[&str]) {
    let mut rest = args.iter();
    for flag in flags {
        assert!(
            rest.any(|arg| arg == flag),
            "{flag} missing or out of order in {args:?}"
        );
    }
}

fn assert_absent(args: &[String], flags: &[&str]) {
    for flag in flags {
        assert!(!args.iter().any(|arg| arg == flag), "{flag} in {args:?}");
    }
}

/// The link lines: the archive, then the runtime when there is one.
fn assert_links(run: &Run, runtime: Option<&str>) {
    let out = run.dir.join("out");
    let mut expected = format!(
        "cargo:rustc-link-search=native={}\ncargo:rustc-link-lib=static=zarn_core\n",
        out.display()
    );
    if let Some(runtime) = runtime {
        expected += &format!("cargo:rustc-link-lib={runtime}\n");
    }
    assert!(run.stdout().ends_with(&expected), "{}", run.stdout());
    for var in ["CXX", "HOST_CXXFLAGS", "AR", "CXXSTDLIB"] {
        let line = format!("cargo:rerun-if-env-changed={var}\n");
        assert!(run.stdout().contains(&line), "{}", run.stdout());
    }
}

#[test]
fn msvc_with_cl_from_path() {
    let run = Run::new(
        "msvc-cl",
        "x86_64-pc-windows-msvc",
        &[("cl.exe", STAND_IN), ("lib.exe", STAND_IN)],
        &[],
    );
    let (compiles, archive) = run.succeeded("cl.exe", "lib.exe");
    let out = run.dir.join("out");
    for args in &compiles {
        assert_in_order(
            args,
            &["/nologo", "/std:c++20", "/EHsc", "/MD", "/O1", "/c"],
        );
        assert!(
            args.last()
                .unwrap()
                .starts_with(&format!("/Fo{}", out.join("unit_").display())),
            "{args:?}"
        );
        assert!(args.last().unwrap().ends_with(".obj"), "{args:?}");
        assert_absent(args, &["-c", "-o", "-fPIC", "-std=c++20", "-iquote"]);
        assert!(
            args.iter()
                .any(|arg| arg.starts_with("/Tp") && arg.ends_with(".cpp")),
            "{args:?}"
        );
    }
    assert_eq!(
        archive[..2],
        [
            "/nologo".to_string(),
            format!("/OUT:{}", out.join("zarn_core.lib").display())
        ]
    );
    assert_eq!(archive.len(), 2 + compiles.len());
    assert!(out.join("zarn_core.lib").exists());
    assert_links(&run, None);
}

#[test]
fn msvc_with_clang_cl_and_a_static_runtime() {
    let run = Run::new(
        "msvc-clang-cl",
        "x86_64-pc-windows-msvc",
        &[("clang-cl", STAND_IN), ("llvm-lib", STAND_IN)],
        &[
            ("CXX", "{bin}/clang-cl"),
            ("CARGO_CFG_TARGET_FEATURE", "crt-static"),
            ("CXXFLAGS", "/W4"),
        ],
    );
    let (compiles, archive) = run.succeeded("clang-cl", "llvm-lib");
    for args in &compiles {
        assert_in_order(
            args,
            &["/nologo", "/std:c++20", "/EHsc", "/MT", "/O1", "/W4", "/c"],
        );
        assert_absent(args, &["/MD"]);
    }
    assert!(archive[1].ends_with("zarn_core.lib"), "{archive:?}");
    assert_links(&run, None);
}

/// A GCC-style compiler for an MSVC target (clang++ with its own `--target`)
/// gets GCC-style flags, and the archive the name MSVC's linker looks for.
#[test]
fn msvc_target_with_a_gnu_style_compiler() {
    let run = Run::new(
        "msvc-clang",
        "x86_64-pc-windows-msvc",
        &[("clang++", STAND_IN), ("llvm-ar", STAND_IN)],
        &[
            ("CXX", "clang++ --target=x86_64-pc-windows-msvc"),
            ("AR", "llvm-ar"),
        ],
    );
    let (compiles, archive) = run.succeeded("clang++", "llvm-ar");
    for args in &compiles {
        assert_in_order(
            args,
            &["--target=x86_64-pc-windows-msvc", "-Og", "-std=c++20", "-c"],
        );
        assert_absent(args, &["-fPIC", "/nologo"]);
    }
    assert_eq!(archive[0], "crs");
    assert!(archive[1].ends_with("zarn_core.lib"), "{archive:?}");
    assert_links(&run, None);
}

#[test]
fn apple_with_libcxx() {
    let run = Run::new(
        "apple",
        "aarch64-apple-darwin",
        &[("c++", STAND_IN), ("ar", STAND_IN)],
        &[("OPT_LEVEL", "3")],
    );
    let (compiles, archive) = run.succeeded("c++", "ar");
    for args in &compiles {
        assert_in_order(
            args,
            &[
                "-iquote",
                "-I",
                "-I",
                "-O2",
                "-std=c++20",
                "-fPIC",
                "-fvisibility=hidden",
                "-c",
            ],
        );
        assert_eq!(args[args.len() - 2], "-o");
        assert!(args.last().unwrap().ends_with(".o"));
    }
    assert_eq!(archive[0], "crs");
    assert!(archive[1].ends_with("libzarn_core.a"));
    assert_links(&run, Some("c++"));
}

#[test]
fn mingw_with_gcc() {
    let run = Run::new(
        "mingw",
        "x86_64-pc-windows-gnu",
        &[
            ("x86_64-w64-mingw32-g++", STAND_IN),
            ("x86_64-w64-mingw32-ar", STAND_IN),
        ],
        &[
            ("CXX_x86_64_pc_windows_gnu", "x86_64-w64-mingw32-g++"),
            ("AR", "x86_64-w64-mingw32-ar"),
        ],
    );
    let (compiles, archive) = run.succeeded("x86_64-w64-mingw32-g++", "x86_64-w64-mingw32-ar");
    for args in &compiles {
        assert_in_order(args, &["-std=c++20", "-c"]);
        assert_absent(args, &["-fPIC", "-fvisibility=hidden"]);
    }
    assert!(archive[1].ends_with("libzarn_core.a"));
    assert_links(&run, Some("stdc++"));
}

/// What the build prints when the compiler is missing or fails: what was
/// run, where it came from, what it printed (and only that), what to do.
#[test]
fn failures_say_what_was_run_and_what_to_do() {
    // Name, target, stand-ins, variables, what the message must say.
    let cases: &[(&str, &str, Pairs, Pairs, &[&str])] = &[
        (
            "silent-failure",
            "x86_64-unknown-linux-gnu",
            &[],
            &[("CXX", "false")],
            &["`false` (from CXX) did not compile", "exit status: 1 and printed nothing", "set CXX"],
        ),
        (
            "compile-error",
            "x86_64-unknown-linux-gnu",
            &[("broken-c++", FAILING)],
            &[("HOST_CXX", "broken-c++")],
            &["`broken-c++` (from HOST_CXX) did not compile", "it printed:\nunit_1.cpp:1:1: error: stand-in refuses"],
        ),
        (
            "missing",
            "x86_64-unknown-linux-gnu",
            &[],
            &[("CXX", "no-such-c++ -O2")],
            &["could not run the C++ compiler `no-such-c++ -O2` (from CXX)", "g++ 12 or clang 14"],
        ),
        (
            "no-developer-prompt",
            "x86_64-pc-windows-msvc",
            &[],
            &[],
            &[
                "`cl.exe` (the default for x86_64-pc-windows-msvc, as none of CXX_x86_64-pc-windows-msvc",
                "Developer Command Prompt",
            ],
        ),
        (
            "archiver-fails",
            "x86_64-unknown-linux-gnu",
            &[("c++", STAND_IN)],
            &[("AR", "false")],
            &["the archiver `false` could not archive the C++ core: exit status: 1 and printed nothing"],
        ),
    ];
    for (name, target, tools, vars, expected) in cases {
        let run = Run::new(name, target, tools, vars);
        assert!(!run.output.status.success(), "{name}");
        let stderr = run.stderr();
        assert!(stderr.starts_with("zarn-derive: "), "{name}: {stderr}");
        for part in *expected {
            assert!(stderr.contains(part), "{name}: {part:?} not in\n{stderr}");
        }
        assert!(!stderr.contains("above"), "{name}: {stderr}");
        assert!(run.stdout().is_empty(), "{name}: no cargo lines on failure");
    }
}
