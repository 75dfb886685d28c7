-- Indexes for the home page, which repairs and counts at every login and every return to its
-- first page. The repairs look only at the rows they would change, so they cost nothing when
-- there is nothing to repair; the counters read the rooms from one index.
CREATE INDEX baseinfo_room_no_order ON baseinfo (flag) WHERE bm_id IS NULL;
CREATE INDEX baseinfo_room_no_paid_until ON baseinfo (flag, expand10) WHERE zjyxq IS NULL;
CREATE INDEX client_into_no_current_paid_until ON client_into (id) WHERE zjyxq_zx IS NULL;
CREATE INDEX client_into_no_first_charge ON client_into (id) WHERE kdrq IS NULL;
CREATE INDEX client_into_active_code ON client_into (fw_code, id) WHERE istrue = 1;
CREATE INDEX baseinfo_flag_let ON baseinfo (flag, expand10, zjyxq);
-- The newest valid bill of a room and month, where the next reading starts.
CREATE INDEX cb_fw_id_month ON cb (fw_id, thismonth, istrue, id);
-- The rooms read this month, from the index alone.
CREATE INDEX cb_month_fw_id ON cb (thismonth, fw_id);
