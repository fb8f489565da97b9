// The host round trip's cost, measured while this file compiles (a proc
// macro can only be timed inside the compiler): run it with
// `cargo test --release -p zarn-bridge-tests --test host_round_trip -- --ignored --nocapture`.
use zarn_echo::echo_bench;

#[echo_bench(500)]
#[allow(dead_code)]
pub struct Item<'a, T: Clone>
where
    T: Default,
{
    pub field_0: Vec<Option<&'a T>>,
    pub field_1: Vec<Option<&'a T>>,
    pub field_2: Vec<Option<&'a T>>,
    pub field_3: Vec<Option<&'a T>>,
    pub field_4: Vec<Option<&'a T>>,
    pub field_5: Vec<Option<&'a T>>,
    pub field_6: Vec<Option<&'a T>>,
    pub field_7: Vec<Option<&'a T>>,
    pub field_8: Vec<Option<&'a T>>,
    pub field_9: Vec<Option<&'a T>>,
    pub field_10: Vec<Option<&'a T>>,
    pub field_11: Vec<Option<&'a T>>,
    pub field_12: Vec<Option<&'a T>>,
    pub field_13: Vec<Option<&'a T>>,
    pub field_14: Vec<Option<&'a T>>,
    pub field_15: Vec<Option<&'a T>>,
    pub field_16: Vec<Option<&'a T>>,
    pub field_17: Vec<Option<&'a T>>,
    pub field_18: Vec<Option<&'a T>>,
    pub field_19: Vec<Option<&'a T>>,
    pub field_20: Vec<Option<&'a T>>,
}

#[test]
#[ignore = "prints a figure measured at compile time"]
fn host_round_trip() {
    println!(
        "host round trip of a {}-token item: {} ns reusing unchanged trees, {} ns building every tree",
        ECHO_BENCH_TOKENS, ECHO_BENCH_REUSE_NS, ECHO_BENCH_REBUILD_NS
    );
}
