IGOR
WAVES/O twoth, yobs, ycal, delta, bg
BEGIN
 10.0 100 90 10 5
NaN NaN NaN NaN NaN
 10.1 110 100 10 5
 10.2 120 115 5 5
END
WAVES/O xphase_1
BEGIN
 10.05 -5
END
WAVES/O xphase_2
BEGIN
 10.12 -6
 10.18 -6
END
WAVES/B/O h_1
BEGIN
  1   1   0
END
WAVES/B/O h_2
BEGIN
  2   0   0
  1  -1   1
END
WAVES Excrg1
BEGIN
 45.0 -5
 40.0 -5
END
X Display yobs vs twoth
