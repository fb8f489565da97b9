// The compile-fail and compile-pass fixtures. Every `fixtures/fail/*.rs` and
// `fixtures/pass/*.rs` becomes a binary of one generated package (so cargo
// checks them in parallel and builds the dependencies once) depending on
// zarn-derive, zarn, zarn-echo and zarn-flip. A fail fixture's errors,
// reduced to `file.rs:line:col: error[code]: message`, must equal its
// `.stderr` file; a pass fixture must check without any diagnostic.
// `ZARN_BLESS=1` rewrites the `.stderr` files. A first line
// `// edition:2018` picks the edition (default 2021). A line `// ui: labels`
// makes a fail fixture pin more than the short form: each error's secondary
// labels, as
// `  = label: file.rs:line:col: text`, and its notes and helps, as
// `  = note: text`. Each fixture needs a `fn main`.

use std::collections::BTreeMap;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

#[derive(Clone, Copy, PartialEq, Eq)]
enum Expect {
    Fail,
    Pass,
}

struct Fixture {
    path: PathBuf,
    /// The binary's name: `fail_` or `pass_` plus the file stem.
    bin: String,
    expect: Expect,
    edition: String,
    /// `// ui: labels`: labels and notes are part of the expected output.
    labels: bool,
}

#[test]
fn fixtures() {
    let ui = Path::new(env!("CARGO_MANIFEST_DIR"));
    let root = ui.join("../..").canonicalize().expect("workspace root");
    let mut fixtures = Vec::new();
    for (dir, expect) in [("fail", Expect::Fail), ("pass", Expect::Pass)] {
        fixtures.extend(list(&ui.join("fixtures").join(dir), expect));
    }
    if fixtures.is_empty() {
        eprintln!("no fixtures under tests/ui/fixtures");
        return;
    }

    let project = root.join("target/ui/project");
    fs::create_dir_all(&project).unwrap();
    fs::write(project.join("Cargo.toml"), manifest(&root, &fixtures)).unwrap();

    let output = Command::new(std::env::var("CARGO").unwrap_or_else(|_| "cargo".into()))
        .args(["check", "--offline", "--quiet", "--keep-going", "--bins"])
        .arg("--message-format=json-diagnostic-short")
        .current_dir(&project)
        .env("CARGO_TARGET_DIR", root.join("target/ui/target"))
        .env_remove("RUSTFLAGS")
        .output()
        .expect("cargo runs");
    let stdout = String::from_utf8_lossy(&output.stdout);
    let diagnostics = diagnostics_by_target(&stdout);

    let bless = std::env::var_os("ZARN_BLESS").is_some_and(|v| v == "1");
    let mut problems = Vec::new();
    for fixture in &fixtures {
        let found = diagnostics
            .get(&fixture.bin)
            .map(Vec::as_slice)
            .unwrap_or(&[]);
        let name = fixture.path.file_name().unwrap().to_string_lossy();
        match fixture.expect {
            Expect::Pass => {
                if !found.is_empty() {
                    problems.push(format!(
                        "{name}: expected no diagnostics, got:\n{}",
                        found.join("\n")
                    ));
                }
            }
            Expect::Fail => {
                let errors: Vec<&str> = found
                    .iter()
                    .map(String::as_str)
                    .filter(|d| {
                        if d.starts_with("  = label: ") || d.starts_with("  = note: ") {
                            return fixture.labels;
                        }
                        is_error(d) || d.starts_with("  = help: ")
                    })
                    .collect();
                let got = errors.iter().map(|d| format!("{d}\n")).collect::<String>();
                let stderr = fixture.path.with_extension("stderr");
                if errors.is_empty() {
                    problems.push(format!("{name}: expected compile errors, got none"));
                } else if bless {
                    fs::write(&stderr, &got).unwrap();
                } else {
                    let want = fs::read_to_string(&stderr).unwrap_or_default();
                    if want != got {
                        problems.push(format!(
                            "{name}: diagnostics differ from {}\n--- expected\n{want}--- got\n{got}",
                            stderr.file_name().unwrap().to_string_lossy()
                        ));
                    }
                }
            }
        }
    }
    // Diagnostics of anything but the fixtures: a dependency failed to build.
    for (target, found) in &diagnostics {
        if !fixtures.iter().any(|f| &f.bin == target) && found.iter().any(|d| is_error(d)) {
            problems.push(format!("{target} failed to build:\n{}", found.join("\n")));
        }
    }
    if diagnostics.is_empty() && !output.status.success() {
        problems.push(format!(
            "cargo check failed:\n{}",
            String::from_utf8_lossy(&output.stderr)
        ));
    }
    assert!(
        problems.is_empty(),
        "{} problem(s):\n\n{}",
        problems.len(),
        problems.join("\n\n")
    );
}

fn list(dir: &Path, expect: Expect) -> Vec<Fixture> {
    let Ok(entries) = fs::read_dir(dir) else {
        return Vec::new();
    };
    let mut paths: Vec<PathBuf> = entries
        .flatten()
        .map(|e| e.path())
        .filter(|p| p.extension().is_some_and(|e| e == "rs"))
        .collect();
    paths.sort();
    paths
        .into_iter()
        .map(|path| {
            let stem = path
                .file_stem()
                .unwrap()
                .to_string_lossy()
                .replace('-', "_");
            let prefix = if expect == Expect::Fail {
                "fail"
            } else {
                "pass"
            };
            let source = fs::read_to_string(&path).unwrap_or_default();
            let edition = source
                .lines()
                .next()
                .and_then(|l| l.trim().strip_prefix("// edition:"))
                .map_or("2021".to_string(), |e| e.trim().to_string());
            let labels = source.lines().any(|l| l.trim() == "// ui: labels");
            Fixture {
                bin: format!("{prefix}_{stem}"),
                path,
                expect,
                edition,
                labels,
            }
        })
        .collect()
}

fn manifest(root: &Path, fixtures: &[Fixture]) -> String {
    let mut m = format!(
        "[package]\nname = \"zarn-ui-fixtures\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\nautobins = false\n\n\
         [dependencies]\nzarn-derive = {{ path = {:?} }}\nzarn = {{ path = {:?} }}\nzarn-echo = {{ path = {:?} }}\n\
         zarn-flip = {{ path = {:?} }}\n\n\
         [workspace]\n",
        root.join("zarn-derive").display().to_string(),
        root.join("zarn").display().to_string(),
        root.join("tests/echo").display().to_string(),
        root.join("tests/flip").display().to_string(),
    );
    for f in fixtures {
        m += &format!(
            "\n[[bin]]\nname = {:?}\npath = {:?}\nedition = {:?}\ntest = false\nbench = false\n",
            f.bin,
            f.path.display().to_string(),
            f.edition
        );
    }
    m
}

fn is_error(diagnostic: &str) -> bool {
    diagnostic
        .split_once(": ")
        .is_some_and(|(_, rest)| rest.starts_with("error"))
}

/// Each target's diagnostics, normalised, from cargo's JSON messages.
fn diagnostics_by_target(stdout: &str) -> BTreeMap<String, Vec<String>> {
    let mut out: BTreeMap<String, Vec<String>> = BTreeMap::new();
    for line in stdout
        .lines()
        .filter(|l| l.contains("\"reason\":\"compiler-message\""))
    {
        let Some(target) = line
            .find("\"target\":{")
            .and_then(|at| json_string_after(&line[at..], "\"name\":"))
        else {
            continue;
        };
        // The message's own rendering is its last field; children have null.
        let Some(rendered) = line
            .rfind("\"rendered\":\"")
            .and_then(|i| json_string(&line[i + 11..]))
        else {
            continue;
        };
        let entry = out.entry(target.clone()).or_default();
        entry.extend(rendered.lines().filter_map(normalise));
        // The short rendering drops the children; keep a panicking macro's
        // payload (`= help: message: ...`), which is what the user reads.
        let children = line.find("\"children\":[").map_or("", |at| &line[at..]);
        let mut rest = children;
        while let Some(at) = rest.find("\"message\":\"message: ") {
            rest = &rest[at + 10..];
            if let Some(text) = json_string(rest) {
                entry.push(format!("  = help: {text}"));
            }
        }
        // The labels and notes the short rendering drops, kept only for
        // fixtures that ask for them (`// ui: labels`).
        if let Some(message) = line
            .find("\"message\":{")
            .and_then(|at| Json::parse(&line[at + 10..]))
        {
            if message.get("level").and_then(Json::as_str) == Some("error") {
                entry.extend(labels_and_notes(&message));
            }
        }
    }
    out
}

/// `  = label: file.rs:line:col: text` for each labelled secondary span of
/// a diagnostic, then `  = note: text` for each child (note or help).
fn labels_and_notes(message: &Json) -> Vec<String> {
    let mut lines = Vec::new();
    for span in message.get("spans").map_or(&[][..], Json::items) {
        let (Some(label), Some(Json::Bool(false))) = (
            span.get("label").and_then(Json::as_str),
            span.get("is_primary"),
        ) else {
            continue;
        };
        let file = span.get("file_name").and_then(Json::as_str).unwrap_or("");
        let file = file.rsplit(['/', '\\']).next().unwrap_or(file);
        let number = |key: &str| {
            span.get(key)
                .and_then(Json::as_str)
                .unwrap_or("?")
                .to_string()
        };
        lines.push(format!(
            "  = label: {file}:{}:{}: {label}",
            number("line_start"),
            number("column_start")
        ));
    }
    for child in message.get("children").map_or(&[][..], Json::items) {
        match child.get("message").and_then(Json::as_str) {
            Some(text) if !text.starts_with("message: ") => lines.push(format!("  = note: {text}")),
            _ => {}
        }
    }
    lines
}

/// Just enough JSON for the compiler's messages. Numbers are kept as text.
enum Json {
    Null,
    Bool(bool),
    Text(String),
    List(Vec<Json>),
    Object(Vec<(String, Json)>),
}

impl Json {
    /// The value that `text` starts with; what follows it is ignored.
    fn parse(text: &str) -> Option<Json> {
        Json::value(&mut text.trim_start())
    }

    fn value(rest: &mut &str) -> Option<Json> {
        *rest = rest.trim_start();
        let value = match rest.chars().next()? {
            '"' => {
                let text = json_string(rest)?;
                *rest = skip_string(rest)?;
                Json::Text(text)
            }
            '[' | '{' => {
                let object = rest.starts_with('{');
                *rest = &rest[1..];
                let mut items = Vec::new();
                let mut fields = Vec::new();
                loop {
                    *rest = rest.trim_start();
                    if let Some(after) = rest.strip_prefix(if object { '}' } else { ']' }) {
                        *rest = after;
                        break;
                    }
                    if let Some(after) = rest.strip_prefix(',') {
                        *rest = after.trim_start();
                    }
                    if object {
                        let key = json_string(rest)?;
                        *rest = skip_string(rest)?.trim_start().strip_prefix(':')?;
                        fields.push((key, Json::value(rest)?));
                    } else {
                        items.push(Json::value(rest)?);
                    }
                }
                if object {
                    Json::Object(fields)
                } else {
                    Json::List(items)
                }
            }
            _ => {
                let end = rest.find([',', ']', '}']).unwrap_or(rest.len());
                let word = rest[..end].trim();
                *rest = &rest[end..];
                match word {
                    "null" => Json::Null,
                    "true" => Json::Bool(true),
                    "false" => Json::Bool(false),
                    number => Json::Text(number.to_string()),
                }
            }
        };
        Some(value)
    }

    fn get(&self, key: &str) -> Option<&Json> {
        match self {
            Json::Object(fields) => fields.iter().find(|(k, _)| k == key).map(|(_, v)| v),
            _ => None,
        }
    }

    fn items(&self) -> &[Json] {
        match self {
            Json::List(items) => items,
            _ => &[],
        }
    }

    fn as_str(&self) -> Option<&str> {
        match self {
            Json::Text(text) => Some(text),
            _ => None,
        }
    }
}

/// `text` after the JSON string it starts with.
fn skip_string(text: &str) -> Option<&str> {
    let mut escaped = false;
    for (i, c) in text.char_indices().skip(1) {
        match c {
            _ if escaped => escaped = false,
            '\\' => escaped = true,
            '"' => return Some(&text[i + 1..]),
            _ => {}
        }
    }
    None
}

/// `/abs/path/name.rs:3:5: error[E0277]: message` -> `name.rs:3:5: error[E0277]: message`.
/// Summary lines ("aborting due to ...", "N warnings emitted") give None.
fn normalise(line: &str) -> Option<String> {
    let line = line.trim_end();
    if line.is_empty()
        || line.starts_with("error: aborting due to")
        || (line.starts_with("warning:") && line.ends_with("emitted"))
    {
        return None;
    }
    match line.find(".rs:") {
        Some(i) if !line[..i].contains(' ') => {
            let start = line[..i].rfind(['/', '\\']).map_or(0, |s| s + 1);
            Some(line[start..].to_string())
        }
        _ => Some(line.to_string()),
    }
}

/// The JSON string right after the first `key` in `text`.
fn json_string_after(text: &str, key: &str) -> Option<String> {
    let at = text.find(key)? + key.len();
    json_string(&text[at..])
}

/// Decodes the JSON string that `text` starts with.
fn json_string(text: &str) -> Option<String> {
    let mut chars = text.strip_prefix('"')?.chars();
    let mut out = String::new();
    loop {
        match chars.next()? {
            '"' => return Some(out),
            '\\' => match chars.next()? {
                'n' => out.push('\n'),
                't' => out.push('\t'),
                'r' => out.push('\r'),
                'b' => out.push('\u{8}'),
                'f' => out.push('\u{c}'),
                'u' => {
                    let hex: String = chars.by_ref().take(4).collect();
                    let mut code = u32::from_str_radix(&hex, 16).ok()?;
                    if (0xd800..0xdc00).contains(&code) {
                        // A surrogate pair: `\uD83D\uDE00`.
                        let low: String = chars.by_ref().skip(2).take(4).collect();
                        let low = u32::from_str_radix(&low, 16).ok()?;
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    }
                    out.push(char::from_u32(code)?);
                }
                other => out.push(other),
            },
            c => out.push(c),
        }
    }
}
