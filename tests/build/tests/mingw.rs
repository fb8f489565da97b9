// The derive's C++ core cross-compiled for Windows with the real MinGW-w64
// compiler, through the build rules: every unit compiles, warning-free, into
// an archive of Windows objects that defines the C entry. Needs the Debian
// package g++-mingw-w64-x86-64-posix, which `./x test` installs and runs this
// with (`--ignored`).
use std::path::Path;
use std::process::Command;

#[test]
#[ignore = "needs the MinGW-w64 cross compiler; ./x test runs it"]
fn mingw_cross_compiles_every_unit() {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("mingw");
    let _ = std::fs::remove_dir_all(&dir);
    std::fs::create_dir_all(&dir).unwrap();
    let output = Command::new(env!("CARGO_BIN_EXE_core-build"))
        .env_clear()
        .env("PATH", std::env::var("PATH").unwrap_or_default())
        .env("TARGET", "x86_64-pc-windows-gnu")
        .env("OUT_DIR", &dir)
        .env("NUM_JOBS", "16")
        .env("OPT_LEVEL", "0")
        .env("CXX", "x86_64-w64-mingw32-g++-posix")
        .env("CXXFLAGS", "-Wall -Wextra -Werror")
        .env("AR", "x86_64-w64-mingw32-ar")
        .output()
        .unwrap();
    let stderr = String::from_utf8_lossy(&output.stderr);
    assert!(output.status.success(), "{stderr}");
    assert!(String::from_utf8_lossy(&output.stdout).contains("cargo:rustc-link-lib=stdc++\n"));

    let library = dir.join("libzarn_core.a");
    let objdump = Command::new("x86_64-w64-mingw32-objdump")
        .arg("-f")
        .arg(&library)
        .output()
        .unwrap();
    let headers = String::from_utf8_lossy(&objdump.stdout);
    let units = std::fs::read_dir(&dir)
        .unwrap()
        .filter(|entry| {
            entry
                .as_ref()
                .unwrap()
                .path()
                .extension()
                .is_some_and(|e| e == "cpp")
        })
        .count();
    assert!(units > 1, "{units} units");
    assert_eq!(
        headers.matches("file format pe-x86-64").count(),
        units,
        "{headers}"
    );

    let nm = Command::new("x86_64-w64-mingw32-nm")
        .arg("--defined-only")
        .arg(&library)
        .output()
        .unwrap();
    let symbols = String::from_utf8_lossy(&nm.stdout);
    for entry in ["zarn_entry", "zarn_output_free"] {
        assert!(
            symbols
                .lines()
                .any(|line| line.ends_with(&format!(" T {entry}"))),
            "{entry} not defined:\n{symbols}"
        );
    }
}
