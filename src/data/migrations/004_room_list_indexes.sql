-- Room lists are ordered by the display order and the building view picks one building's
-- rooms; both read the rooms in index order instead of sorting or scanning every record.
CREATE INDEX baseinfo_flag_bm_id ON baseinfo (flag, bm_id);
CREATE INDEX baseinfo_flag_expand7 ON baseinfo (flag, expand7);
