-- Lease switches for hot water, electricity and gas beside isls; the check-out penalty the
-- journal sums; the audit trail.
ALTER TABLE client_into ADD COLUMN isrs BOOLEAN DEFAULT 0;
ALTER TABLE client_into ADD COLUMN isdf BOOLEAN DEFAULT 0;
ALTER TABLE client_into ADD COLUMN ismq BOOLEAN DEFAULT 0;
ALTER TABLE tf ADD COLUMN wyj REAL DEFAULT 0;
CREATE TABLE audit_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at DATETEXT NOT NULL,
    operator TEXT,
    action TEXT NOT NULL,
    tablename TEXT,
    record_id TEXT,
    changes TEXT
);
CREATE INDEX audit_log_at ON audit_log (at);
CREATE INDEX audit_log_record ON audit_log (tablename, record_id);
