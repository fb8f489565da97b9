// Run-time checks through the trait, shared by every edition's test target.

use super::shapes::*;
use std::borrow::Cow;
use std::cell::Cell;
use std::collections::HashMap;
use std::sync::Arc;
use zarn::Zarnable;

/// `transform` lends the value at any shorter lifetime.
fn borrow_short<'b, T: Zarnable<'b>>(value: &'b T) -> &'b T::Output {
    value.transform()
}

pub fn lifetime_free() {
    let mut c: Counter<u16> = Counter { count: 3 };
    assert_eq!(borrow_short(&c), &Counter { count: 3 });
    c.transform_mut(|c| c.count += 1);
    assert_eq!(c.count, 4);
    let owned = Counter::<u8> { count: 7 }.transform_owned();
    assert_eq!(unsafe { <Counter as Zarnable<'_>>::make(owned) }.count, 7);
    assert_eq!(Unit.transform_owned(), Unit);

    let mut calls = 0;
    let cb = Callback(|x: u32| x * 2);
    assert_eq!((cb.transform().0)(21), 42);
    let mut cb = Callback(5u32);
    cb.transform_mut(|c| c.0 += 1);
    calls += cb.0;
    assert_eq!(calls, 6);

    // Uninhabited types: the impls exist and type-check.
    let never: fn(Nothing) -> Nothing = Nothing::transform_owned;
    let _ = never;

    let b = BoundInBound(|x: &u8| *x + 1);
    assert_eq!((b.transform().0)(&1), 2);

    let mut o = Outcome::Output(1u8);
    o.transform_mut(|o| *o = Outcome::Output(2));
    assert_eq!(o.transform_owned(), Outcome::Output(2));
    assert_eq!(Outcome::<u8>::Nothing.transform_owned(), Outcome::Nothing);
}

pub fn covariant() {
    let source = String::from("short lived");
    let t: Token<'static> = Token {
        text: "static",
        line: 1,
    };
    // The Output form accepts shorter borrows.
    let mut short: Token<'_> = t.transform_owned();
    assert_eq!(short.text, "static");
    short.text = &source;
    assert_eq!(
        short,
        Token {
            text: "short lived",
            line: 1
        }
    );

    let t: Token<'static> = Token { text: "x", line: 2 };
    assert_eq!(borrow_short(&t).line, 2);

    let mut t: Token<'static> = Token { text: "y", line: 3 };
    t.transform_mut(|t| {
        t.line += 1;
        t.text = "z";
    });
    assert_eq!(t, Token { text: "z", line: 4 });

    let back: Token<'static> =
        unsafe { <Token<'static> as Zarnable<'_>>::make(Token { text: "m", line: 5 }) };
    assert_eq!(back.text, "m");

    let p: Pair<'static> = Pair("a", Some("b"));
    assert_eq!(p.transform_owned(), Pair("a", Some("b")));

    let s: Shape<'static> = Shape::Label {
        text: Cow::Borrowed("l"),
    };
    assert_eq!(
        borrow_short(&s),
        &Shape::Label {
            text: Cow::Borrowed("l")
        }
    );
    assert_eq!(Shape::Circle(1).transform_owned(), Shape::Circle(1));
    assert_eq!(Shape::Nothing.transform_owned(), Shape::Nothing);

    let b: Bounded<'static, String> = Bounded {
        t: "t".into(),
        u: (),
        s: "s",
    };
    assert_eq!(borrow_short(&b).t, "t");

    let r: Raw<'static, u8> = Raw { r#type: &9 };
    assert_eq!(*r.transform().r#type, 9);

    let m: FromMacro<'static> = FromMacro {
        field: Some("f"),
        line: 6,
    };
    assert_eq!(m.transform_owned().field, Some("f"));

    let w = BoundInWhere("w", |s: &str| s);
    assert_eq!((w.transform().1)("id"), "id");
    assert_eq!(w.transform().0, "w");

    let cbs: Callbacks<'static, u8, u16> = Callbacks("c", 1, 2);
    let cbs = cbs.transform_owned();
    assert_eq!((cbs.0, cbs.1, cbs.2), ("c", 1, 2));

    let _ = Marker(std::marker::PhantomData).transform_owned();

    let m: Matcher<'static, String> = Matcher {
        value: "abc".into(),
        pattern: "abc",
    };
    let mut short = m.transform_owned();
    assert!(short.value == short.pattern);
    short.pattern = &source;
    assert!(short.value != short.pattern);

    let keys = [1u8, 2];
    let k: Keyed<'static, u8, u16> = Keyed(&[3, 4], 5);
    let mut k = k.transform_owned();
    k.0 = &keys;
    assert_eq!(k, Keyed(&[1, 2], 5));

    static ONE: u8 = 1;
    let f: Fixed<'static, u8> = Fixed([&ONE, &ONE]);
    assert_eq!(*borrow_short(&f).0[1], 1);
    let f3: Fixed<'static, u8, 3> = Fixed([&ONE; 3]);
    assert_eq!(f3.transform_owned().0.len(), 3);

    let mut s: Step<'static> = Step::Output("out");
    s.transform_mut(|s| *s = Step::Input(7));
    assert_eq!(borrow_short(&s), &Step::Input(7));
}

pub fn manual() {
    let tokens = vec![Token { text: "a", line: 1 }, Token { text: "b", line: 2 }];
    let index: Index<'static> = Index {
        tokens,
        first: Some(Box::new(Token { text: "a", line: 1 })),
        name: Cow::Borrowed("index"),
        nested: &"nested",
        count: 2,
    };
    let lent = borrow_short(&index);
    assert_eq!(lent.tokens[1].text, "b");
    assert_eq!(*lent.nested, "nested");

    let local = String::from("local");
    let mut short = index.transform_owned();
    short.name = Cow::Borrowed(&local);
    short.tokens.push(Token {
        text: &local,
        line: 3,
    });
    assert_eq!(short.tokens.len(), 3);
    assert_eq!(short.name, "local");

    let mut index: Index<'static> = unsafe {
        <Index<'static> as Zarnable<'_>>::make(Index {
            tokens: vec![],
            first: None,
            name: Cow::Owned("owned".into()),
            nested: &"n",
            count: 0,
        })
    };
    index.transform_mut(|i| i.count += 10);
    assert_eq!(index.count, 10);

    let e: Entry<'static, u8> = Entry::Items {
        list: vec![&1, &2],
        extra: 3,
    };
    match borrow_short(&e) {
        Entry::Items { list, extra } => assert_eq!((list.len(), *extra), (2, 3)),
        _ => unreachable!(),
    }
    assert_eq!(
        Entry::<u8>::Pair("p", 1).transform_owned(),
        Entry::Pair("p", 1)
    );
    assert_eq!(Entry::<u8>::Empty.transform_owned(), Entry::Empty);

    let f = BoundInField { f: |x| x, s: "s" };
    assert_eq!(*(f.transform().f)(&4), 4);

    let m: ManualFromMacro<'static> = ManualFromMacro {
        field: vec![Token { text: "m", line: 1 }],
        other: 1,
    };
    assert_eq!(m.transform_owned().field[0].text, "m");

    let f: ManualFixed<'static, 2> = ManualFixed {
        first: Some("f"),
        counts: [1, 2],
    };
    assert_eq!(borrow_short(&f).counts, [1, 2]);
    let mut short = f.transform_owned();
    short.first = Some(&local);
    assert_eq!(short.first, Some("local"));

    let s: ManualStep<'static> = ManualStep::Output(vec![Token { text: "o", line: 1 }]);
    let ManualStep::Output(tokens) = s.transform_owned();
    assert_eq!(tokens[0].text, "o");

    // Fields spelled with `Self` hold the shorter lifetime once shortened.
    let list: List<'static> = List {
        head: "a",
        tail: Some(Box::new(List {
            head: "b",
            tail: None,
        })),
    };
    assert_eq!(borrow_short(&list).tail.as_ref().map(|t| t.head), Some("b"));
    let local = String::from("c");
    let mut short = list.transform_owned();
    short.tail.as_mut().unwrap().tail = Some(Box::new(List {
        head: &local,
        tail: None,
    }));
    let tail = short.tail.unwrap().tail.unwrap();
    assert_eq!((tail.head, tail.tail), ("c", None));

    let labelled: Labelled<'static> = Labelled {
        name: Some("n"),
        names: vec![None],
        count: 1,
    };
    assert_eq!(borrow_short(&labelled).name, Some("n"));
    let mut short = labelled.transform_owned();
    short.names.push(Some(&local));
    assert_eq!(
        (short.names.len(), short.names[1], short.count),
        (2, Some("c"), 1)
    );
}

pub fn std_fields() {
    fn token(text: &str, line: u32) -> Token<'_> {
        Token { text, line }
    }
    let parsed: Parsed<'static> = Parsed {
        by_name: HashMap::from([("main", token("fn main", 1))]),
        span: (1, "fn", Some(token("fn", 1))),
        lines: ["fn main() {}", ""],
        shared: Arc::new(token("shared", 2)),
        hits: Cell::new(0),
    };
    let lent = borrow_short(&parsed);
    lent.hits.set(lent.hits.get() + 1);
    assert_eq!(lent.by_name["main"].line, 1);
    assert_eq!(
        (lent.span.1, lent.lines[0], lent.shared.text),
        ("fn", "fn main() {}", "shared")
    );

    let local = String::from("local");
    let shared = Arc::clone(&parsed.shared);
    let mut short = parsed.transform_owned();
    short.by_name.insert(&local, token(&local, 3));
    short.span = (3, &local, None);
    short.lines[1] = &local;
    assert_eq!(short.hits.get(), 1);
    assert_eq!(short.by_name[local.as_str()].text, "local");
    drop(short);
    assert_eq!(Arc::strong_count(&shared), 1);

    let mut named: Named<'static> = Named {
        by_name: HashMap::from([("a", token("a", 1))]),
        shared: Arc::from([token("s", 1)]),
    };
    named.transform_mut(|n| {
        n.by_name.insert("b", Token { text: "b", line: 2 });
    });
    let named = named.transform_owned();
    assert_eq!((named.by_name.len(), named.shared[0].text), (2, "s"));
}
