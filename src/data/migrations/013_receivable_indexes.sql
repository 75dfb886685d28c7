-- The twelve-month table: a room's bills whose rent period ends in one month (the money of
-- empty rooms, and of rents collected) found by range; the days from the start of each paid
-- period to its payment kept in the index, so that summing them over every contract reads the
-- index instead of working out two dates for each of the office's bills at every query.
CREATE INDEX cb_room_period_end ON cb (fw_code, zjyxq);
CREATE INDEX cb_contract_payment_days ON cb (fw_code, hth, isover, CAST(julianday(substr(cldate, 1, 10)) - julianday(substr(cb_update, 1, 10)) AS INTEGER));
