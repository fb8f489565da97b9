//! `#[derive(Zarnable)]` on one type of each impl shape, then every trait
//! function called at run time: a cache keeps `'static` values and lends them
//! out at the lifetime of a request.

use std::borrow::Cow;
use zarn::Zarnable;
use zarn_derive::Zarnable;

/// No lifetime: `Output` is the type itself.
#[derive(Zarnable, Debug)]
struct Stats {
    hits: u32,
}

/// One lifetime, covariant: the compiler checks the whole type.
#[derive(Zarnable, Debug)]
struct Word<'a> {
    text: &'a str,
    weight: u8,
}

/// One lifetime hidden inside containers: checked field by field.
#[derive(Zarnable, Debug)]
#[zarn(prove_covariance_manually)]
struct Dictionary<'a> {
    words: Vec<Word<'a>>,
    title: Cow<'a, str>,
    stats: Stats,
}

/// Lends the cached value at the caller's (shorter) lifetime.
fn lend<'b, T: Zarnable<'b>>(value: &'b T) -> &'b T::Output {
    value.transform()
}

fn main() {
    let mut cache: Dictionary<'static> = Dictionary {
        words: vec![Word {
            text: "zarn",
            weight: 3,
        }],
        title: Cow::Borrowed("cached"),
        stats: Stats { hits: 0 },
    };

    // transform: borrow at a shorter lifetime.
    let view = lend(&cache);
    println!(
        "transform:       {} word(s) of weight {} in {:?}",
        view.words.len(),
        view.words.iter().map(|w| u32::from(w.weight)).sum::<u32>(),
        view.title
    );

    // transform_mut: the callback may change the value, but cannot keep
    // anything borrowed for less than 'static inside it.
    cache.transform_mut(|d| {
        d.stats.hits += 1;
        d.words.push(Word {
            text: "derive",
            weight: 1,
        });
    });
    println!(
        "transform_mut:   hits = {}, words = {:?}",
        cache.stats.hits,
        cache.words.iter().map(|w| w.text).collect::<Vec<_>>()
    );

    let mut stats = Stats { hits: 41 };
    stats.transform_mut(|s| s.hits += 1);
    println!("transform_mut:   {stats:?} (lifetime-free, an identity)");

    // transform_owned: the Output form accepts borrows of a local string.
    let request = String::from("short-lived request text");
    let mut word = Word {
        text: "static",
        weight: 2,
    }
    .transform_owned();
    word.text = &request;
    println!("transform_owned: {word:?}");
    let mut dict = cache.transform_owned();
    dict.title = Cow::Borrowed(&request[..11]);
    println!("transform_owned: dictionary now titled {:?}", dict.title);

    // make: back to the 'static form. Sound here because nothing short-lived
    // is left inside.
    dict.title = Cow::Owned("restored".to_string());
    let restored: Dictionary<'static> = unsafe { Dictionary::make(dict) };
    println!(
        "make:            {:?} with {} word(s)",
        restored.title,
        restored.words.len()
    );
    let word: Word<'static> = unsafe {
        Word::make(Word {
            text: "again",
            weight: 4,
        })
    };
    println!("make:            {word:?}");
}
