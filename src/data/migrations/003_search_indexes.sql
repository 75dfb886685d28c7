-- Indexes for the statements that every office runs often: a room's bills by tenant or lease
-- in month order (the newest paid bill, the bills of one lease), the rooms read in a month,
-- paid bills by payment date, and the rooms of a building in display order.
CREATE INDEX cb_fw_code_lxr ON cb (fw_code, lxr, thismonth);
CREATE INDEX cb_fw_code_hth ON cb (fw_code, hth, thismonth);
DROP INDEX IF EXISTS cb_thismonth;
CREATE INDEX cb_thismonth_fw_id ON cb (thismonth, fw_id);
CREATE INDEX cb_isover_cldate ON cb (isover, cldate);
CREATE INDEX baseinfo_flag_building ON baseinfo (flag, expand7, bm_id);
CREATE INDEX tf_tfdate ON tf (tfdate);
CREATE INDEX client_into_istrue ON client_into (istrue, fw_id);
