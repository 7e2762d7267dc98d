-- Conversions in parallel workers: each worker loads and checks the file
-- on its own; the results equal the leader's.
CREATE TABLE bookings AS
SELECT i AS id,
       round((i * 7919 % 100000)::numeric / 100 - 200, 2) AS amount,
       (ARRAY['DEM', 'FRF', 'ITL', 'EUR', 'BGN', 'USD'])[1 + i % 6] AS from_code,
       (ARRAY['EUR', 'DEM', 'ITL', 'BGN'])[1 + (i / 6) % 4] AS to_code,
       date '1998-06-01' + (i * 104729 % 10500) AS booking_date,
       CASE WHEN i % 6 = 5 THEN 1.1 + (i % 13) / 100.0 END AS rate_from
FROM generate_series(1, 20000) AS i;
ANALYZE bookings;

CREATE TABLE serial_result AS
SELECT id, c.* FROM bookings,
LATERAL selvaran.conversion(amount, from_code, to_code, booking_date, rate_from) AS c;

SET force_parallel_mode = regress;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
EXPLAIN (COSTS OFF)
SELECT id, selvaran.convert(amount, from_code, to_code, booking_date, rate_from)
FROM bookings WHERE from_code <> 'USD';
CREATE TABLE parallel_result AS
SELECT id, c.* FROM bookings,
LATERAL selvaran.conversion(amount, from_code, to_code, booking_date, rate_from) AS c;
SELECT count(*) AS rows_differing
FROM serial_result s FULL JOIN parallel_result p USING (id)
WHERE (s.amount, s.cut_off, s.phase, s.code) IS DISTINCT FROM (p.amount, p.cut_off, p.phase, p.code);
SELECT sum(selvaran.convert(b.amount, from_code, to_code, booking_date, rate_from)) =
       sum(s.amount) AS sums_agree
FROM bookings b JOIN serial_result s USING (id) WHERE s.code = 0;
-- Workers take the leader's setting.
\getenv dir SELVARAN_TEST_DIR
SELECT :'dir' || '/VARIANT.DAT' AS variant \gset
SET selvaran.steering_file = :'variant';
SELECT DISTINCT selvaran.convert(100, 'DEM', 'EUR', booking_date)
FROM bookings WHERE booking_date BETWEEN '2001-01-01' AND '2001-12-31';
RESET selvaran.steering_file;
-- A refusal in a worker reaches the client with its SQLSTATE.
\set VERBOSITY sqlstate
SELECT count(selvaran.convert(amount, from_code, to_code, booking_date)) FROM bookings;
\set VERBOSITY default
