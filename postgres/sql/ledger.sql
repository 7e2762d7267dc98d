-- One seeded ledger converted by `selvaran batch` and by the extension, on
-- the exact engine, on the double engine, and (its BGN to EUR payments) by
-- the payments rule: the same amounts, cut-off parts, phases and codes.
\getenv dir SELVARAN_TEST_DIR
SELECT :'dir' || '/ledger.csv' AS ledger, :'dir' || '/payments.csv' AS payments,
       :'dir' || '/exact.csv' AS exact, :'dir' || '/double.csv' AS double,
       :'dir' || '/bg-payments.csv' AS bg_payments \gset
SELECT setseed(0.17);
CREATE TABLE ledger AS
SELECT i AS line,
       round(((random() - 0.3) * 10 ^ (1 + floor(random() * 7)))::numeric, 2) AS amount,
       (ARRAY['EUR', 'DEM', 'FRF', 'ITL', 'BEF', 'NLG', 'BGN', 'HRK', 'USD', 'JPY'])
         [1 + floor(random() * 10)::int] AS from_code,
       (ARRAY['EUR', 'DEM', 'ITL', 'BGN', 'HRK', 'USD'])[1 + floor(random() * 6)::int] AS to_code,
       date '1998-01-01' + floor(random() * 10957)::int AS booking_date,
       CASE WHEN random() < 0.9 THEN round((0.5 + random() * 150)::numeric, 4) END AS rate_from,
       CASE WHEN random() < 0.9 THEN round((0.5 + random() * 150)::numeric, 4) END AS rate_to
FROM generate_series(1, 3000) AS i;
CREATE TABLE payments AS
SELECT i AS line, round(((random() - 0.2) * 5000)::numeric, 2) AS amount,
       'BGN'::text AS from_code, 'EUR'::text AS to_code,
       date '2026-01-01' + floor(random() * 730)::int AS booking_date,
       NULL::numeric AS rate_from, NULL::numeric AS rate_to
FROM generate_series(1, 500) AS i;

COPY (SELECT line, amount, from_code AS "from", to_code AS "to",
             to_char(booking_date, 'YYYYMMDD') AS date, rate_from, rate_to
      FROM ledger ORDER BY line) TO :'ledger' WITH (FORMAT csv, HEADER);
COPY (SELECT line, amount, from_code AS "from", to_code AS "to",
             to_char(booking_date, 'YYYYMMDD') AS date, rate_from, rate_to
      FROM payments ORDER BY line) TO :'payments' WITH (FORMAT csv, HEADER);
\! cd "$SELVARAN_TEST_DIR" && ./selvaran batch --jobs 2 --data MIRVA.DAT ledger.csv exact.csv 2>/dev/null; echo "exact: exit status $?"
\! cd "$SELVARAN_TEST_DIR" && ./selvaran batch --jobs 2 --data MIRVA.DAT --double ledger.csv double.csv 2>/dev/null; echo "double: exit status $?"
\! cd "$SELVARAN_TEST_DIR" && ./selvaran batch --jobs 2 --data MIRVA.DAT --rounding bg-payments payments.csv bg-payments.csv 2>/dev/null; echo "bg-payments: exit status $?"

CREATE TABLE batch_result (
  line integer, amount text, "from" text, "to" text, date text, rate_from text, rate_to text,
  converted text, round_diff text, phase text, code integer);
CREATE TABLE runs (run text, engine text, rounding text, rows_from text);
INSERT INTO runs VALUES ('exact', 'exact', 'half-away', 'ledger'),
  ('double', 'double', 'half-away', 'ledger'), ('bg-payments', 'exact', 'bg-payments', 'payments');
ALTER TABLE batch_result ADD COLUMN run text;
COPY batch_result (line, amount, "from", "to", date, rate_from, rate_to, converted, round_diff,
                   phase, code) FROM :'exact' WITH (FORMAT csv, HEADER);
UPDATE batch_result SET run = 'exact' WHERE run IS NULL;
COPY batch_result (line, amount, "from", "to", date, rate_from, rate_to, converted, round_diff,
                   phase, code) FROM :'double' WITH (FORMAT csv, HEADER);
UPDATE batch_result SET run = 'double' WHERE run IS NULL;
COPY batch_result (line, amount, "from", "to", date, rate_from, rate_to, converted, round_diff,
                   phase, code) FROM :'bg_payments' WITH (FORMAT csv, HEADER);
UPDATE batch_result SET run = 'bg-payments' WHERE run IS NULL;
CREATE VIEW inputs AS
SELECT 'ledger' AS rows_from, * FROM ledger UNION ALL SELECT 'payments', * FROM payments;

-- Every row of each run is there; the rows reach conversions and refusals.
SELECT r.run, count(i.line) AS input_lines, count(b.line) AS batch_lines,
       count(*) FILTER (WHERE b.code = 0) > count(*) / 2 AS mostly_converted
FROM runs r JOIN inputs i USING (rows_from) FULL JOIN batch_result b USING (run, line)
GROUP BY r.run ORDER BY r.run;
SELECT count(DISTINCT code) > 1 AS several_codes FROM batch_result WHERE run = 'exact';
-- The rows where the extension and the tool differ: none.
SELECT r.run, i.line, b.converted, b.round_diff, b.phase, b.code, c.*
FROM runs r JOIN inputs i USING (rows_from) JOIN batch_result b USING (run, line),
LATERAL selvaran.conversion(i.amount, i.from_code, i.to_code, i.booking_date,
                            i.rate_from, i.rate_to, r.engine, r.rounding) AS c
WHERE c.code IS DISTINCT FROM b.code
   OR c.amount IS DISTINCT FROM nullif(b.converted, '')::numeric
   OR c.cut_off IS DISTINCT FROM nullif(b.round_diff, '')::numeric
   OR c.phase IS DISTINCT FROM nullif(b.phase, '');
-- convert() raises where conversion() gives a code, else it agrees.
SELECT count(*) AS converted_rows_differing
FROM runs r JOIN inputs i USING (rows_from) JOIN batch_result b USING (run, line)
WHERE b.code = 0 AND selvaran.convert(i.amount, i.from_code, i.to_code, i.booking_date,
                                      i.rate_from, i.rate_to, r.engine, r.rounding)
                     <> b.converted::numeric;
-- The payments rule raises some of them by a cent.
SELECT count(*) FILTER (WHERE abs(p - h) = 0.01) > 0 AS some_raised,
       count(*) FILTER (WHERE abs(p - h) > 0.01) AS more_than_a_cent
FROM (SELECT selvaran.convert(amount, from_code, to_code, booking_date,
                              rounding => 'bg-payments') AS p,
             selvaran.convert(amount, from_code, to_code, booking_date) AS h
      FROM payments) AS both_rules;
