"a.OBJ",
"a.TSK",
,
,
;