-- The setting selvaran.steering_file: who may change it, and when a
-- change or a replaced file is seen.
\getenv dir SELVARAN_TEST_DIR
SELECT :'dir' || '/MIRVA.DAT' AS bundled, :'dir' || '/VARIANT.DAT' AS variant,
       :'dir' || '/current.DAT' AS current \gset
SELECT :'bundled' AS bundled_path \gset
-- The server's configuration names the bundled data; the built-in default
-- is the data installed with the tool.
SELECT current_setting('selvaran.steering_file') = :'bundled' AS from_configuration;
-- A changed setting counts from the next call: the variant has DEM at 2.
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
-- Now that the library is loaded, the setting is defined.
SELECT context, boot_val LIKE '/%/share/selvaran/MIRVA.DAT' AS installed_data
FROM pg_settings WHERE name = 'selvaran.steering_file';
SET selvaran.steering_file = :'variant';
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
SELECT set_config('selvaran.steering_file', :'bundled', false) IS NOT NULL AS changed,
       selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
-- Only absolute paths.
SET selvaran.steering_file = 'MIRVA.DAT';
SET selvaran.steering_file = '';

-- A file replaced between statements is read again, whether rewritten in
-- place with the same size or renamed over. The file is made old enough
-- first (two seconds after its last change), so that the data stay cached
-- across statements and only its identity tells the change.
\! f="$SELVARAN_TEST_DIR/current.DAT"; for i in $(seq 40); do [ $(( $(date +%s) - $(stat -c %Z "$f") )) -gt 2 ] && break; sleep 0.1; done
SET selvaran.steering_file = :'current';
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
\! [ $(stat -c %s "$SELVARAN_TEST_DIR/current.DAT") = $(stat -c %s "$SELVARAN_TEST_DIR/VARIANT.DAT") ] && echo "same size"
\! cp "$SELVARAN_TEST_DIR/VARIANT.DAT" "$SELVARAN_TEST_DIR/current.DAT"
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
\! cp "$SELVARAN_TEST_DIR/MIRVA.DAT" "$SELVARAN_TEST_DIR/next.DAT" && mv "$SELVARAN_TEST_DIR/next.DAT" "$SELVARAN_TEST_DIR/current.DAT"
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
-- Removed: 489 at the next statement.
\! rm "$SELVARAN_TEST_DIR/current.DAT"
SELECT (selvaran.conversion(100, 'DEM', 'EUR', '2001-12-31')).*;
\! cp "$SELVARAN_TEST_DIR/VARIANT.DAT" "$SELVARAN_TEST_DIR/current.DAT"
SELECT (selvaran.conversion(100, 'DEM', 'EUR', '2001-12-31')).*;

-- Replaced during a statement: the statement goes on with the file as it
-- read it, for dates it meets later too; the next one reads the new file.
-- Here the file is overwritten between the first uses of two booking dates.
CREATE FUNCTION pg_temp.overwrite(path text) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  EXECUTE format('COPY (SELECT 1) TO %L', path);
  RETURN true;
END $$;
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-30'),
       pg_temp.overwrite(:'current'),
       selvaran.convert(100, 'DEM', 'EUR', '2001-12-29');
-- The next statement reads the file as it is now.
SELECT (selvaran.conversion(100, 'DEM', 'EUR', '2001-12-29')).code;
RESET selvaran.steering_file;

-- An ordinary role cannot set it once the library is loaded...
CREATE ROLE selvaran_clerk LOGIN;
GRANT USAGE ON SCHEMA selvaran TO selvaran_clerk;
SET ROLE selvaran_clerk;
SET selvaran.steering_file = :'variant';
SELECT set_config('selvaran.steering_file', :'variant', false);
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
RESET ROLE;
-- ... nor by a placeholder before it is loaded: PostgreSQL applies the
-- placeholder with the role's rights when the library loads and refuses it.
\c - selvaran_clerk
ALTER ROLE selvaran_clerk SET selvaran.steering_file = :'variant';
SET selvaran.steering_file = :'variant';
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
SELECT current_setting('selvaran.steering_file') = :'bundled' AS from_configuration;
-- With the library preloaded for the session, the SET itself is refused.
\c - postgres
ALTER ROLE selvaran_clerk SET session_preload_libraries = 'selvaran';
\c - selvaran_clerk
SET selvaran.steering_file = :'variant';
SELECT selvaran.convert(100, 'DEM', 'EUR', '2001-12-31');
\c - postgres
DROP OWNED BY selvaran_clerk;
DROP ROLE selvaran_clerk;
