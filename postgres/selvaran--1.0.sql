-- The functions of the extension selvaran, in its own schema.
\echo Use "CREATE EXTENSION selvaran" to load this file. \quit

CREATE FUNCTION @extschema@.convert(
    amount numeric,
    from_code text,
    to_code text,
    booking_date date,
    rate_from numeric DEFAULT NULL,
    rate_to numeric DEFAULT NULL,
    engine text DEFAULT 'exact',
    rounding text DEFAULT 'half-away')
RETURNS numeric
AS 'MODULE_PATHNAME', 'selvaran_convert'
LANGUAGE C STABLE PARALLEL SAFE;

COMMENT ON FUNCTION @extschema@.convert(numeric, text, text, date, numeric, numeric, text, text) IS
'amount converted from from_code to to_code as booked on booking_date, rounded to the target''s '
'minor unit; rate_from and rate_to are market rates in units per euro for currencies without a '
'fixed rate (NULL: none); engine ''exact'' (the legal result) or ''double'' (as TARVINEL); '
'rounding ''half-away'' or ''bg-payments''. A refused conversion raises SQLSTATE SV001.';

CREATE FUNCTION @extschema@.conversion(
    amount numeric,
    from_code text,
    to_code text,
    booking_date date,
    rate_from numeric DEFAULT NULL,
    rate_to numeric DEFAULT NULL,
    engine text DEFAULT 'exact',
    rounding text DEFAULT 'half-away',
    OUT amount numeric,
    OUT cut_off numeric,
    OUT phase text,
    OUT code integer)
RETURNS record
AS 'MODULE_PATHNAME', 'selvaran_conversion'
LANGUAGE C STABLE PARALLEL SAFE;

COMMENT ON FUNCTION @extschema@.conversion(numeric, text, text, date, numeric, numeric, text, text) IS
'the conversion of selvaran.convert with its cut-off part, phase and result code; a refused '
'conversion gives its code instead of raising.';
