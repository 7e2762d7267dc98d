-- The conversions of the library's manual, on both engines, and the NULLs.
CREATE EXTENSION selvaran;
\dx+ selvaran

-- The examples of the header (the result and the part cut off), and a
-- fixed currency to itself, triangulated through the euro like any other.
SELECT t.*, c.*
FROM (VALUES
  (2.331, 'EUR', 'EUR', date '2001-12-31'),
  (7.4, 'ITL', 'ITL', date '2001-12-31'),
  (-0.125, 'EUR', 'EUR', date '2001-12-31'),
  (100, 'DEM', 'EUR', date '2001-12-31'),
  (100, 'DEM', 'ITL', date '2001-12-31'),
  (-0.001, 'EUR', 'EUR', date '2001-12-31')
) AS t(input, from_code, to_code, booking_date),
LATERAL selvaran.conversion(input, from_code, to_code, booking_date) AS c;

-- The legal result by default; the double engine gives TARVINEL's texts.
SELECT selvaran.convert(9500, 'EUR', 'DEM', '2001-12-31') AS exact,
       selvaran.convert(9500, 'EUR', 'DEM', '2001-12-31', engine => 'double') AS double;
SELECT (selvaran.conversion(9500, 'EUR', 'DEM', '2001-12-31', engine => 'double')).*;

-- Every row of the selection table, on both engines: euro, fixed and
-- market currencies as source and target.
SELECT from_code, to_code, engine,
       selvaran.convert(1000, from_code, to_code, '2026-03-15', 1.08, 157.5, engine) AS converted
FROM unnest(ARRAY['EUR', 'DEM', 'USD']) AS f(from_code),
     unnest(ARRAY['EUR', 'BGN', 'JPY']) AS t(to_code),
     unnest(ARRAY['exact', 'double']) AS e(engine)
ORDER BY 1, 2, 3;

-- A currency has its fixed rate from its accession date on: BGN before
-- 2026 is a market currency and needs a rate.
SELECT booking_date, (selvaran.conversion(100, 'BGN', 'EUR', booking_date)).*
FROM unnest(ARRAY[date '2025-12-31', date '2026-01-01']) AS d(booking_date);
SELECT selvaran.convert(100, 'BGN', 'EUR', '2025-12-31', rate_from => 1.9558);
-- Before the dual period nothing has a fixed rate.
SELECT (selvaran.conversion(100, 'DEM', 'EUR', '1998-12-31')).*;
-- Codes are taken in either case.
SELECT selvaran.convert(100, 'dem', 'eur', '2001-12-31');
-- Whole units for a currency without them; large and tiny amounts.
SELECT selvaran.convert(1, 'EUR', 'ITL', '2001-12-31'),
       selvaran.convert(123456789012345678.12, 'EUR', 'EUR', '2001-12-31'),
       selvaran.convert(0.004999, 'EUR', 'EUR', '2001-12-31'),
       selvaran.convert(-0.005, 'EUR', 'EUR', '2001-12-31');

-- Bulgaria's rule for payments from BGN to EUR: a third decimal other than
-- 0 raises the cut to the next cent, away from zero.
SELECT input, rounding, c.*
FROM unnest(ARRAY[2000, 1000.29, -2000, 1.95583, 0.01]) AS a(input),
     unnest(ARRAY['half-away', 'bg-payments']) AS r(rounding),
     LATERAL selvaran.conversion(input, 'BGN', 'EUR', '2026-03-15', rounding => rounding) AS c
ORDER BY 1, 2;

-- NULL amount, code or date: NULL; a NULL or zero market rate: no rate.
SELECT selvaran.convert(NULL, 'DEM', 'EUR', '2001-12-31') IS NULL AS amount,
       selvaran.convert(1, NULL, 'EUR', '2001-12-31') IS NULL AS from_code,
       selvaran.convert(1, 'DEM', NULL, '2001-12-31') IS NULL AS to_code,
       selvaran.convert(1, 'DEM', 'EUR', NULL) IS NULL AS booking_date,
       selvaran.conversion(NULL, 'DEM', 'EUR', '2001-12-31') IS NULL AS conversion;
SELECT (selvaran.conversion(100, 'USD', 'EUR', '2001-12-31', NULL, NULL)).*;
SELECT (selvaran.conversion(100, 'USD', 'EUR', '2001-12-31', 0, NULL)).*;
-- A rate the path does not use is ignored.
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31', 5, 7);

-- Declared STABLE and PARALLEL SAFE, not STRICT.
SELECT proname, provolatile, proparallel, proisstrict
FROM pg_proc WHERE pronamespace = 'selvaran'::regnamespace ORDER BY 1;
