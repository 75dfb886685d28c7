-- Display order of the twelve-month table's rows (each room, then its check-out and check-in
-- rows); the payment and first charge dates the journal selects by; the bills of a room's
-- contract with the columns the twelve-month table reads, so that it reads the index alone.
ALTER TABLE start_month_yw ADD COLUMN xh INTEGER;
CREATE INDEX cb_cldate ON cb (cldate);
CREATE INDEX client_into_kdrq ON client_into (kdrq);
CREATE INDEX cb_room_contract ON cb (fw_code, hth, isover, thismonth, cb_update, zjyxq, fwzj, cldate);
