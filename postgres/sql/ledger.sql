-- One seeded ledger converted by `selvaran batch --exact` and by the
-- extension: the same amounts, cut-off parts, phases and codes.
\getenv dir SELVARAN_TEST_DIR
SELECT :'dir' || '/ledger.csv' AS ledger, :'dir' || '/converted.csv' AS converted \gset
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

COPY (SELECT line, amount, from_code AS "from", to_code AS "to",
             to_char(booking_date, 'YYYYMMDD') AS date, rate_from, rate_to
      FROM ledger ORDER BY line) TO :'ledger' WITH (FORMAT csv, HEADER);
\! "$SELVARAN_TEST_DIR/selvaran" batch --exact --jobs 2 --data "$SELVARAN_TEST_DIR/MIRVA.DAT" "$SELVARAN_TEST_DIR/ledger.csv" "$SELVARAN_TEST_DIR/converted.csv" 2>/dev/null; echo "batch exit status $?"

CREATE TABLE batch_result (
  line integer, amount text, "from" text, "to" text, date text, rate_from text, rate_to text,
  converted text, round_diff text, phase text, code integer);
COPY batch_result FROM :'converted' WITH (FORMAT csv, HEADER);

-- Every row of the ledger is there and agrees.
SELECT count(l.line) AS ledger_lines, count(b.line) AS batch_lines,
       count(*) FILTER (WHERE b.code = 0) > 2000 AS mostly_converted,
       count(DISTINCT b.code) > 1 AS some_refused
FROM ledger l FULL JOIN batch_result b USING (line);
SELECT l.line, b.converted, b.round_diff, b.phase, b.code, c.*
FROM ledger l JOIN batch_result b USING (line),
LATERAL selvaran.conversion(l.amount, l.from_code, l.to_code, l.booking_date,
                            l.rate_from, l.rate_to) AS c
WHERE c.code IS DISTINCT FROM b.code
   OR c.amount IS DISTINCT FROM nullif(b.converted, '')::numeric
   OR c.cut_off IS DISTINCT FROM nullif(b.round_diff, '')::numeric
   OR c.phase IS DISTINCT FROM nullif(b.phase, '');
-- convert() raises where conversion() gives a code, else it agrees.
SELECT count(*) AS converted_rows_differing
FROM ledger l JOIN batch_result b USING (line)
WHERE b.code = 0 AND selvaran.convert(l.amount, l.from_code, l.to_code, l.booking_date,
                                      l.rate_from, l.rate_to) <> b.converted::numeric;
