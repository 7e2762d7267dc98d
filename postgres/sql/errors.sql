-- Arguments the functions refuse, and the conversions the library refuses.
-- Not finite, too many digits.
SELECT selvaran.convert('NaN', 'DEM', 'EUR', '2001-12-31');
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert('Infinity', 'DEM', 'EUR', '2001-12-31');
SELECT selvaran.convert('-Infinity', 'DEM', 'EUR', '2001-12-31');
SELECT selvaran.convert(12345678901234567890123456789, 'EUR', 'EUR', '2001-12-31');
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert(0.12345678901234567890123456789, 'EUR', 'EUR', '2001-12-31');
SELECT selvaran.convert(1e1000, 'EUR', 'EUR', '2001-12-31');
SELECT selvaran.convert(12345678901234567890123456789, 'EUR', 'EUR', '2001-12-31',
                        engine => 'double');
-- 28 digits pass; trailing zeros do not count.
SELECT selvaran.convert(1234567890123456789012345.678, 'EUR', 'EUR', '2001-12-31');
SELECT selvaran.convert(1.50000000000000000000000000000000, 'EUR', 'EUR', '2001-12-31');
-- Dates.
SELECT selvaran.convert(1, 'DEM', 'EUR', 'infinity');
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert(1, 'DEM', 'EUR', '-infinity');
SELECT selvaran.convert(1, 'DEM', 'EUR', '10000-01-01');
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert(1, 'DEM', 'EUR', '0001-01-01 BC');
-- Codes.
SELECT selvaran.convert(1, 'DM', 'EUR', '2001-12-31');
SELECT selvaran.convert(1, 'DEM', 'EURO', '2001-12-31');
SELECT selvaran.convert(1, 'D1M', 'EUR', '2001-12-31');
SELECT selvaran.convert(1, '', 'EUR', '2001-12-31');
-- Market rates.
SELECT selvaran.convert(1, 'USD', 'EUR', '2001-12-31', -1.1);
SELECT selvaran.convert(1, 'EUR', 'USD', '2001-12-31', NULL, 'NaN');
SELECT selvaran.convert(1, 'EUR', 'USD', '2001-12-31', NULL, 'Infinity');
SELECT selvaran.convert(1, 'USD', 'EUR', '2001-12-31', 1.234567890123456789012);
SELECT selvaran.convert(1, 'USD', 'EUR', '2001-12-31', 1.234567890123456789012,
                        engine => 'double');
-- Engine and rounding rule.
SELECT selvaran.convert(1, 'DEM', 'EUR', '2001-12-31', engine => 'float');
SELECT selvaran.convert(1, 'DEM', 'EUR', '2001-12-31', engine => NULL);
SELECT selvaran.convert(1, 'DEM', 'EUR', '2001-12-31', rounding => 'half-even');
SELECT selvaran.convert(1, 'DEM', 'EUR', '2001-12-31', rounding => NULL);
-- The payments rule covers BGN to EUR on the exact engine only.
SELECT selvaran.convert(2000, 'EUR', 'BGN', '2026-03-15', rounding => 'bg-payments');
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert(2000, 'BGN', 'EUR', '2026-03-15', engine => 'double',
                        rounding => 'bg-payments');

-- The library's refusals: SQLSTATE SV001 with its code and name.
SELECT selvaran.convert(100, 'USD', 'EUR', '2001-12-31');
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert(100, 'EUR', 'USD', '2001-12-31');
SELECT selvaran.convert(100, 'USD', 'JPY', '2001-12-31', 1.1);
\echo :LAST_ERROR_SQLSTATE
SELECT selvaran.convert(9999999999999999999999999999, 'EUR', 'ITL', '2001-12-31');
SELECT selvaran.convert(9999999999999999999999999999, 'EUR', 'ITL', '2001-12-31',
                        engine => 'double');
\echo :LAST_ERROR_SQLSTATE
-- conversion() reports them as codes instead.
SELECT t.*, engine, c.*
FROM (VALUES
  (100, 'USD', 'EUR'), (100, 'EUR', 'USD'), (100, 'USD', 'JPY'),
  (9999999999999999999999999999, 'EUR', 'ITL')
) AS t(input, from_code, to_code),
unnest(ARRAY['exact', 'double']) AS e(engine),
LATERAL selvaran.conversion(input, from_code, to_code, '2001-12-31', engine => engine) AS c
ORDER BY 2, 3, 4;

-- A missing file: 489, from either function; nothing was loaded.
SET selvaran.steering_file = '/nonexistent/MIRVA.DAT';
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
\echo :LAST_ERROR_SQLSTATE
SELECT (selvaran.conversion(100, 'DEM', 'EUR', '2001-12-31')).*;
-- A file that is not steering data.
\getenv dir SELVARAN_TEST_DIR
SELECT :'dir' || '/variant.toml' AS not_steering_data \gset
SET selvaran.steering_file = :'not_steering_data';
SELECT (selvaran.conversion(100, 'DEM', 'EUR', '2001-12-31')).*;
RESET selvaran.steering_file;
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
