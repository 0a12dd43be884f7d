// SPDX-License-Identifier: MIT
#![forbid(unsafe_code)]

// first, second, third, least, greatest: one call a line.
const CALLS: &str = include_str!("../calls.txt");

#[test]
fn least_and_greatest() {
    let mut calls = 0;
    for line in CALLS.lines() {
        let fields: Vec<&str> = line.split_whitespace().collect();
        if fields.first().map_or(true, |field| field.starts_with('#')) {
            continue;
        }
        let call: Vec<i32> = fields.iter().map(|field| field.parse().unwrap()).collect();
        let call: [i32; 5] = call.try_into().expect(line);
        let [first, second, third, least, greatest] = call;
        let answer = (
            extremes::minimum(first, second, third),
            extremes::maximum(first, second, third),
        );
        assert_eq!(
            answer,
            (least, greatest),
            "{}, {}, {}",
            first,
            second,
            third
        );
        calls += 1;
    }
    assert!(calls > 0, "calls.txt: no calls");
}
