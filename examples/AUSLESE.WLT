# An evolving world that selects: creatures that gather light divide (ABWANNTEILEN), every second
# child is a mutant, the rest starve. See the species picture (F10) as the light seekers spread.
zufall 7
wert EVOLUTIONSART 1
wert ABWANNTEILEN 6000
wert VERANDHAUFIG 2
wert ENERGIEVERLOREN 20
wert ALARM 20000
lampe 500 500
lampe 1500 500
quorb LIEBE 450 450 0 3000
quorb LIEBE 1550 550 180 3000
quorb ANGREIF 700 300 90 3000
quorb FEIGLING 1300 700 270 3000
