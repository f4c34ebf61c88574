"@TMP@~~$$frame1.OBJ",
"@TMP@~~$$frame1.TSK",
,
,
"@TMP@~Temp.a"+
"Servo.lib"+
;