-- The tables on a database server that collects the runs and re-addressing journals of several
-- benches. Each bench only adds rows: a run's uid and a row's number make each row unique, so a
-- row sent twice is stored once.
CREATE TABLE IF NOT EXISTS zorbit_runs (
  uid CHAR(36) CHARACTER SET ascii NOT NULL PRIMARY KEY,
  bench VARCHAR(255) NOT NULL,
  started_ms BIGINT NOT NULL,
  address SMALLINT NOT NULL,
  product_code VARCHAR(255) NOT NULL,
  range_min DOUBLE NOT NULL,
  range_max DOUBLE NOT NULL,
  pressure_mode SMALLINT NOT NULL,
  calibration_date VARCHAR(64) NOT NULL,
  adapter_serial VARCHAR(64) NOT NULL,
  interval_ms INT NOT NULL,
  program_version VARCHAR(64) NOT NULL,
  received TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS zorbit_run_ends (
  run_uid CHAR(36) CHARACTER SET ascii NOT NULL PRIMARY KEY,
  ended_ms BIGINT NOT NULL,
  row_count BIGINT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS zorbit_rows (
  run_uid CHAR(36) CHARACTER SET ascii NOT NULL,
  n BIGINT NOT NULL,
  t_ms BIGINT NOT NULL,
  pressure_raw SMALLINT UNSIGNED NOT NULL,
  temperature_raw SMALLINT UNSIGNED NOT NULL,
  PRIMARY KEY (run_uid, n)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS zorbit_breaks (
  run_uid CHAR(36) CHARACTER SET ascii NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (run_uid, n)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;

CREATE TABLE IF NOT EXISTS zorbit_journal (
  line_sha1 CHAR(40) CHARACTER SET ascii NOT NULL PRIMARY KEY,
  bench VARCHAR(255) NOT NULL,
  line_time VARCHAR(64) NOT NULL,
  user_name VARCHAR(255) NOT NULL,
  host_name VARCHAR(255) NOT NULL,
  adapter_serial VARCHAR(64) NOT NULL,
  product_code VARCHAR(255) NOT NULL,
  old_address VARCHAR(16) NOT NULL,
  new_address VARCHAR(16) NOT NULL,
  page_before VARCHAR(16) NOT NULL,
  page_after VARCHAR(16) NOT NULL,
  outcome VARCHAR(32) NOT NULL,
  failed_step VARCHAR(255) NOT NULL,
  procedure_name VARCHAR(32) NOT NULL,
  before_image VARCHAR(255) NOT NULL,
  after_image VARCHAR(255) NOT NULL,
  received TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_bin;
