-- Display order of the twelve-month table's rows (each room, then its check-out and check-in
-- rows), and the payment date the journal selects paid bills by.
ALTER TABLE start_month_yw ADD COLUMN xh INTEGER;
CREATE INDEX cb_cldate ON cb (cldate);
CREATE INDEX client_into_kdrq ON client_into (kdrq);
