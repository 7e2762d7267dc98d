#!/usr/bin/env python3
"""Checks the exact conversion against Python's decimal module.

Builds a rate table and a list of conversion cases (random ones from a
fixed seed, and constructed ties and near-ties in every selection number),
runs them through the case runner, computes the expected result of every
case with decimal arithmetic and reports each case where the two disagree.

The expected results follow the conversion rules directly: the amount and
market rates as the decimals written, a fixed rate as its Kurs text over
10^7, the euro amount between two national currencies rounded to three
decimals, the result to the target's unit (no decimals for a table entry
whose Anzahl_NKS is "0", else hundredths), halves away from zero, and the
part cut off in units of 10^-10, rounded the same way.

Quotients are taken to 200 significant digits and then rounded half up.
For these inputs a quotient's denominator has fewer than 60 digits, so a
quotient that is not itself a tie at ten or fewer decimals lies more than
10^-60 from every tie, far beyond the 200-digit error: the second rounding
is the correct rounding of the exact quotient. Products are exact.

Usage: oracle.py RUNNER [--seed N] [--random N]
"""

import argparse
import random
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, ROUND_HALF_UP, Context, Decimal, localcontext
from fractions import Fraction

MAX_AMOUNT_DIGITS = 28
MAX_RATE_DIGITS = 19
# Magnitudes from here on are out of the exact range (code 464).
RANGE_LIMIT = Decimal(10) ** 28
# Characters a result text may have, its terminator not counted.
TEXT_CAPACITY = 31
KURS_DECIMALS = 7

# (code, Kurs text, Anzahl_NKS). ZER and ZTW are listed with the zero rate,
# TNY and BIG have the smallest and the largest rate the text holds.
TABLE = [
    ("DEM", "+00019558300", "2"),
    ("FRF", "+00065595700", "2"),
    ("ITL", "+19362700000", "0"),
    ("IEP", "+00007875640", "2"),
    ("ESP", "+01663860000", "0"),
    ("GRD", "+03407500000", "0"),
    ("XTR", "+00030000000", "2"),
    ("ZER", "+00000000000", "0"),
    ("ZTW", "+00000000000", "2"),
    ("TNY", "+00000000001", "2"),
    ("BIG", "+99999999999", "0"),
]
FIXED = [code for code, kurs, _ in TABLE if int(kurs) != 0]
NOT_FIXED = ["ZER", "ZTW", "USD", "GBP"]
SELECTIONS = [0, 1, 2, 10, 11, 12, 20, 21, 22]


def context():
    return Context(prec=200, rounding=ROUND_HALF_EVEN, Emax=10**6, Emin=-(10**6))


def fixed_rate(code):
    for entry_code, kurs, _ in TABLE:
        if entry_code == code:
            return Decimal(kurs).scaleb(-KURS_DECIMALS)
    return None


def whole_units(code):
    for entry_code, _, nks in TABLE:
        if entry_code == code:
            return nks == "0"
    return False


def has_fixed_rate(code):
    rate = fixed_rate(code)
    return rate is not None and rate != 0


def digits_of(value):
    """Integer digits from the first non-zero one plus decimals to the last
    non-zero one."""
    if value == 0:
        return 0
    _, digits, exponent = value.as_tuple()
    digits = list(digits)
    while digits and digits[-1] == 0:
        digits.pop()
        exponent += 1
    return max(len(digits) + exponent, 0) + max(-exponent, 0)


def half_up(value, places):
    return value.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)


def expected(case):
    source, amount_text, target, rate1_text, rate2_text = case
    with localcontext(context()):
        amount = Decimal(amount_text)
        rate1 = Decimal(rate1_text)
        rate2 = Decimal(rate2_text)
        if digits_of(amount) > MAX_AMOUNT_DIGITS:
            return "refused amount"
        if digits_of(rate1) > MAX_RATE_DIGITS:
            return "refused rate1"
        if digits_of(rate2) > MAX_RATE_DIGITS:
            return "refused rate2"

        source_class = 0 if source == "EUR" else (1 if has_fixed_rate(source) else 2)
        target_class = 0 if target == "EUR" else (1 if has_fixed_rate(target) else 2)
        selection = 10 * source_class + target_class
        if selection in (2, 12) and rate2 == 0:
            return "463 _ 0"
        if selection in (20, 21) and rate1 == 0:
            return "463 _ 0"
        if selection == 22 and (rate1 == 0 or rate2 == 0):
            return "463 _ 0"

        def euro(divisor):
            quotient = amount / divisor
            return None if abs(quotient) >= RANGE_LIMIT else half_up(quotient, 3)

        second = fixed_rate(target) if target_class == 1 else rate2
        if selection == 0:
            value = amount
        elif selection in (1, 2):
            value = amount * second
        elif selection == 10:
            value = amount / fixed_rate(source)
        elif selection == 20:
            value = amount / rate1
        else:
            euro_amount = euro(fixed_rate(source) if source_class == 1 else rate1)
            if euro_amount is None:
                return "464 _ 0"
            value = euro_amount * second
        if abs(value) >= RANGE_LIMIT:
            return "464 _ 0"

        decimals = 0 if target_class != 0 and whole_units(target) else 2
        counted = value.scaleb(decimals)
        rounded = half_up(counted, 0)
        cut = half_up((counted - rounded).scaleb(10 - decimals), 0)
        amount_out = format(rounded, "f") + ("e-2" if decimals == 2 else "")
        round_diff = format(cut, "f") + "e-10"
        if len(amount_out) > TEXT_CAPACITY or len(round_diff) > TEXT_CAPACITY:
            return "464 _ 0"
        return f"0 {amount_out} {round_diff}"


# --- case generation -------------------------------------------------------


def digit_string(rng, count, nonzero_first=True, nonzero_last=True):
    digits = [rng.choice("0123456789") for _ in range(count)]
    if count and nonzero_first:
        digits[0] = rng.choice("123456789")
    if count and nonzero_last:
        digits[-1] = rng.choice("123456789")
    return "".join(digits)


def random_text(rng, max_digits):
    """A decimal text of random shape, now and then one digit over the limit."""
    total = rng.randint(1, max_digits + (1 if rng.random() < 0.05 else 0))
    integer_digits = rng.randint(0, total)
    decimals = total - integer_digits
    integer = digit_string(rng, integer_digits, nonzero_last=False) or "0"
    fraction = digit_string(rng, decimals, nonzero_first=False)
    sign = rng.choice(["", "", "", "-", "+"])
    shape = rng.random()
    if shape < 0.6 or not fraction:
        text = integer + ("." + fraction if fraction else "")
        if shape < 0.1:
            text = "000" + text + ("00" if fraction else "")
    else:
        # The same value in exponent form: all digits behind the point.
        mantissa = (integer.lstrip("0") or "0") + fraction
        exponent = len(integer.lstrip("0")) - len(mantissa)
        text = mantissa + "e" + str(exponent)
    return sign + text


def random_rate(rng):
    roll = rng.random()
    if roll < 0.04:
        return rng.choice(["0", "0.000", "-0", "0e5"])
    if roll < 0.5:
        # Rates as quoted: six significant figures around 1 to 10000.
        value = Decimal(rng.randint(100000, 999999)).scaleb(-rng.randint(0, 8))
        return ("-" if rng.random() < 0.03 else "") + format(value, "f")
    return random_text(rng, MAX_RATE_DIGITS)


def code_of_class(rng, klass):
    if klass == 0:
        return "EUR"
    return rng.choice(FIXED if klass == 1 else NOT_FIXED)


def codes_for(rng, selection):
    return code_of_class(rng, selection // 10), code_of_class(rng, selection % 10)


def plain(value):
    return format(value.normalize(context()), "f")


def as_decimal(fraction):
    """The decimal of a fraction whose denominator has no prime but 2 and 5."""
    with localcontext(context()):
        return Decimal(fraction.numerator) / Decimal(fraction.denominator)


def random_tie(rng, places):
    """A value exactly halfway between two neighbours at `places` decimals."""
    magnitude = rng.choice([0, 1, 7, 12, 123, 4567, 99999, 10**9 + 7])
    value = Fraction(2 * magnitude + 1, 2 * 10**places)
    return -value if rng.random() < 0.3 else value


def odd_part(rate):
    """The part of a rate's coefficient without the factors 2 and 5."""
    coefficient = abs(Fraction(rate)).numerator
    while coefficient % 2 == 0:
        coefficient //= 2
    while coefficient % 5 == 0:
        coefficient //= 5
    return coefficient


def tie_over(rng, rate, places, largest=101):
    """A tie t at `places` decimals such that t / rate is a finite decimal."""
    odd = odd_part(rate) * (2 * rng.randint(0, largest // 2) + 1)
    value = Fraction(odd * 5, 10 ** (places + 1))
    return -value if rng.random() < 0.3 else value


def nudge(value, rng, digits):
    """value moved by one unit of the last digit an amount may still have."""
    with localcontext(context()):
        step = Decimal(1).scaleb(-(digits - max(value.adjusted() + 1, 0)))
        return value + step if rng.random() < 0.5 else value - step


def random_rate_plain(rng):
    value = Decimal(rng.randint(100000, 999999)).scaleb(-rng.randint(0, 8))
    return format(value, "f")


def constructed_cases(rng, per_selection):
    """Ties and near-ties at the rounding of the result and of the euro amount."""
    cases = []
    for selection in SELECTIONS:
        made = 0
        while made < per_selection:
            source, target = codes_for(rng, selection)
            rate1 = random_rate_plain(rng) if selection // 10 == 2 else "0"
            rate2 = random_rate_plain(rng) if selection % 10 == 2 else "0"
            places = 0 if selection % 10 != 0 and whole_units(target) else 2
            first = None  # the rate the first leg divides by
            if selection // 10 == 1:
                first = fixed_rate(source)
            elif selection // 10 == 2:
                first = Decimal(rate1)
            last = None  # the rate the last leg multiplies by
            if selection % 10 == 1:
                last = fixed_rate(target)
            elif selection % 10 == 2:
                last = Decimal(rate2)

            if selection == 0:
                amount = as_decimal(random_tie(rng, places))
            elif selection in (1, 2):
                amount = as_decimal(tie_over(rng, last, places) / Fraction(last))
            elif selection in (10, 20):
                amount = as_decimal(random_tie(rng, places) * Fraction(first))
            elif rng.random() < 0.5:
                # The euro amount is a tie at three decimals.
                amount = as_decimal(random_tie(rng, 3) * Fraction(first))
            else:
                # The euro amount times the last rate is a tie at the target's unit.
                euro = tie_over(rng, last, places) / Fraction(last)
                if euro.denominator > 1000 or 1000 % euro.denominator:
                    continue
                amount = as_decimal(euro * Fraction(first))
            if digits_of(amount) > MAX_AMOUNT_DIGITS:
                continue
            cases.append((source, plain(amount), target, rate1, rate2))
            near = nudge(amount, rng, MAX_AMOUNT_DIGITS)
            if digits_of(near) <= MAX_AMOUNT_DIGITS:
                cases.append((source, plain(near), target, rate1, rate2))
            made += 1
    return cases


def deep_cases(rng, count):
    """Values that lie at or next to a half of 10^-10, where the cut-off part
    is rounded: products and quotients whose exact digits run to 28 and more
    decimals, so that the arithmetic keeps a rest below its last unit."""
    cases = []
    while len(cases) < count:
        selection = rng.choice([1, 2, 10, 20])
        source, target = codes_for(rng, selection)
        rate = Decimal(rng.choice(["1.25", "0.5", "0.128", "2.5", "0.0016", "1.95583", "0.787564"]))
        if selection == 1:
            rate = fixed_rate(target)
        elif selection == 10:
            rate = fixed_rate(source)
        rate1 = format(rate, "f") if selection == 20 else "0"
        rate2 = format(rate, "f") if selection == 2 else "0"
        if selection in (1, 2):
            amount = as_decimal(tie_over(rng, rate, 10, 10**9) / Fraction(rate))
        else:
            amount = as_decimal(random_tie(rng, 10) * Fraction(rate) * rng.randint(1, 10**6))
        near = nudge(amount, rng, MAX_AMOUNT_DIGITS)
        for value in (amount, near):
            if digits_of(value) <= MAX_AMOUNT_DIGITS:
                cases.append((source, plain(value), target, rate1, rate2))
    return cases


def random_cases(rng, count):
    cases = []
    for _ in range(count):
        selection = rng.choice(SELECTIONS)
        source, target = codes_for(rng, selection)
        amount = random_text(rng, MAX_AMOUNT_DIGITS)
        if rng.random() < 0.3:
            amount = format(Decimal(rng.randint(-10**9, 10**9)).scaleb(-2), "f")
        cases.append((source, amount, target, random_rate(rng), random_rate(rng)))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runner")
    parser.add_argument("--seed", type=int, default=20240607)
    parser.add_argument("--random", type=int, default=30000)
    parser.add_argument("--ties", type=int, default=400, help="constructed ties per selection")
    parser.add_argument("--deep", type=int, default=4000, help="ties at the cut-off part")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    cases = constructed_cases(rng, args.ties) + deep_cases(rng, args.deep)
    cases += random_cases(rng, args.random)
    lines = [f"rate {code} {kurs} {nks}" for code, kurs, nks in TABLE]
    lines += ["convert " + " ".join(case) for case in cases]
    run = subprocess.run([args.runner], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True)
    results = run.stdout.splitlines()
    if len(results) != len(cases):
        print(f"runner gave {len(results)} results for {len(cases)} cases", file=sys.stderr)
        return 1

    failures = 0
    counts = {}
    for case, got in zip(cases, results):
        want = expected(case)
        counts[want.split()[0]] = counts.get(want.split()[0], 0) + 1
        if got != want:
            failures += 1
            if failures <= 20:
                print(f"MISMATCH {' '.join(case)}: exact gave '{got}', decimal gives '{want}'")
    summary = ", ".join(f"{code}: {n}" for code, n in sorted(counts.items()))
    print(f"{len(cases)} cases ({summary}); {failures} disagree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
